// The object commands in the real window on a real SQLite database: properties, removing
// views, custom views, reports, files and custom fields, invalid objects, free names.
#include <QAction>
#include <QLineEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include "program/shell/apptest.h"
#include "sqlitefile.h"
#include "program/dialogs/tfrmdashboard.h"
#include "program/dialogs/tfrmsetting.h"
#include "libs/ui/tpropertygrid.h"
#include "libs/ui/tpropgridrow.h"
#include "program/panels/database/tdatabasetab.h"
#include "program/panels/database/tfrmproperties.h"
#include "program/panels/database/tobjectcommands.h"
#include "program/panels/database/tobjecttreedock.h"
#include "program/core/ttablegridrows.h"
#include "libs/datamodule/tdmunidac.h"
#include "program/panels/grids/tfieldgridrules.h"
#include "program/panels/grids/tgridpage.h"
#include "libs/ui/ticontable.h"
#include "libs/ui/ttreegrid.h"
#include "libs/ui/ttreegridmodel.h"

namespace {

// Lists the first-column texts of the direct children, in child order, so an index found in this
// list can be passed to Child(). A null parent gives an empty list, because the loop tests the
// pointer before it asks for the child count.
QStringList Texts(const TTreeGridNode* AParent) {
  QStringList texts;
  for (int i = 0; AParent && i < AParent->ChildCount(); ++i) texts << AParent->Child(i)->Text(0);
  return texts;
}

// Every test starts from a fresh SQLite file, a data module, the main window and one connected
// database. A test queues its answers in Dialogs, calls a command handler or triggers its action,
// then compares the places that must agree: the project model, State->ObjectNames, the tree and,
// where the command touches it, the database file.
class ObjectCommandsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    File = FDir.path() + "/shop.db";
    // The tables and the view exist before the connect further down, as the tests expect them in
    // the tree without any further import.
    ASSERT_EQ(RunSqlite(File, {"CREATE TABLE orders (id INTEGER PRIMARY KEY, customer VARCHAR(40))",
                               "CREATE TABLE items (id INTEGER PRIMARY KEY, order_id INTEGER, price REAL)",
                               "CREATE VIEW big AS SELECT id FROM orders WHERE id > 10"}),
              QStringList());
    State->dmUniDac = std::make_unique<TdmUniDac>();
    Form = &Create();
    auto* tab = Find<TDatabaseTab>("tabDatabase");
    tab->cbDbType->setCurrentText("SQLite");
    tab->FileOpenEdit->setEditText(File);
    // The handler is called directly, after the type and the file are set in the tab. If the
    // connect fails, the assertion after it prints the collected messages, which tell why.
    Form->BtnConnectClick();
    ASSERT_EQ(State->ProjectModel.DatabaseCount(), 1) << Dialogs->MessageTexts().join(" | ").toStdString();
    // Tests compare the complete list of messages, so whatever the connect reported must not
    // remain in it.
    Dialogs->Clear();
  }
  TObjectTreeDock* Tree() { return Window->findChild<TObjectTreeDock*>(); }
  TTreeGridNode* Folder(const QString& ACaption) { return Tree()->FolderNode(ACaption); }
  // Returns null when the folder or the object is missing. Letter case is ignored, so this proves
  // that an object is there but not how it is spelled; tests that care about the spelling compare
  // Texts() or TableName().
  TTreeGridNode* Node(const QString& AFolder, const QString& AName) {
    TTreeGridNode* folder = Folder(AFolder);
    return folder ? Tree()->TreeModel()->FindChild(folder, AName, Qt::CaseInsensitive) : nullptr;
  }
  // Selects a node quietly (the window's selection handling moves the focus on to the
  // field grid's row) and makes its object current as the handling would.
  void Select(TTreeGridNode* ANode) {
    // A failed ASSERT leaves only this helper, not the test that called it; the failure is
    // recorded and the test goes on. The same holds for the other helpers that assert.
    ASSERT_TRUE(ANode);
    // Level 1 is a folder, 2 an object and 3 a field of an object. For a field the object is the
    // parent node, and the field's name goes along as the third argument of the selection.
    const TTreeGridNode* object = ANode->Level() == 3 ? ANode->Parent() : ANode;
    Tree()->SelectQuietly(object->Parent()->Text(0), object->Text(0), ANode->Level() == 3 ? ANode->Text(0) : QString());
    // For a folder the call above took the folder for an object under its own parent. This second
    // call, with the caption alone, selects the folder itself.
    if (ANode->Level() == 1) Tree()->SelectQuietly(ANode->Text(0));
    ASSERT_EQ(Tree()->SelectedNode(), ANode);
    // Called for its effect, not its result: asking the database for the table by name makes it
    // the current one. It has to come before the field is made current within that table.
    if (ANode->Level() >= 2) State->Project.Database().Table(object->Text(0));
    if (ANode->Level() == 3) State->Project.Database().Table(object->Text(0)).Fields().SetCurrent(ANode->Text(0));
  }
  void Select(const QString& AFolder, const QString& AName) {
    ASSERT_TRUE(Node(AFolder, AName)) << AFolder.toStdString() << "/" << AName.toStdString();
    Select(Node(AFolder, AName));
  }
  // Item() gives an object that converts to false when the name is unknown, so this reads the
  // project only and says nothing of the tree or the database.
  bool InModel(const QString& AName) { return bool(State->Project.Database().Tables().Item(AName)); }
  // Adds a custom view through the component and shows it in the tree.
  void AddCustomView(const QString& AName, const QString& ASql) {
    ASSERT_TRUE(State->ProjectModel.AddCustomView(AName, ASql, false)) << State->ProjectModel.LastError().toStdString();
    Form->BrowseData();
  }
  QTemporaryDir FDir;
  QString File;
  TMainForm* Form = nullptr;
};

}  // namespace

TEST_F(ObjectCommandsTest, DroppingAViewAsksThenDropsItInTheDatabaseAndTheProject) {
  Select("Views", "big");
  // The answer is queued before the command runs, because the handler puts its question and takes
  // the answer within the call below.
  Dialogs->AnswerMessage(mrNo);
  Form->dxBarBtnDeleteCustomViewClick();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Are you sure you want to delete 'big'?"});
  EXPECT_EQ(Dialogs->Prompts().first().Type, mtConfirmation);
  EXPECT_EQ(Dialogs->Prompts().first().Buttons, mbYes | mbNo);
  EXPECT_TRUE(Node("Views", "big"));
  // Asks the database file itself, so a view that was dropped in spite of the No would show even
  // if the tree and the project still had it.
  EXPECT_EQ(RunSqlite(File, {"SELECT name FROM sqlite_master WHERE type = 'view'"}), QStringList{"big"});

  // A DROP the database refuses (the view went behind the program's back) keeps the tree.
  ASSERT_EQ(RunSqlite(File, {"DROP VIEW big"}), QStringList());
  Dialogs->Clear();
  Dialogs->AnswerMessage(mrYes);
  Form->dxBarBtnDeleteCustomViewClick();
  // The question comes first and the database's refusal second. The refusal starts with the name
  // of the view.
  ASSERT_EQ(Dialogs->MessageTexts().size(), 2);
  EXPECT_TRUE(Dialogs->MessageTexts().last().startsWith("big: ")) << Dialogs->MessageTexts().last().toStdString();
  EXPECT_TRUE(Node("Views", "big"));
  EXPECT_TRUE(InModel("big"));
  // The capitals are deliberate: the list of names finds an entry in any letter case.
  EXPECT_GE(State->ObjectNames.IndexOf("BIG"), 0);

  // The view is made again so that the third attempt can succeed. The tree and the project kept
  // their entry after the refused DROP, so nothing needs to be reloaded or selected again.
  ASSERT_EQ(RunSqlite(File, {"CREATE VIEW big AS SELECT id FROM orders"}), QStringList());
  Dialogs->Clear();
  Dialogs->AnswerMessage(mrYes);
  Form->dxBarBtnDeleteCustomViewClick();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Are you sure you want to delete 'big'?"});
  EXPECT_FALSE(Node("Views", "big"));
  EXPECT_FALSE(InModel("big"));
  EXPECT_LT(State->ObjectNames.IndexOf("big"), 0);
  // count(*) gives one row even when there are no views, so the expected result is the text "0"
  // and not an empty list.
  EXPECT_EQ(RunSqlite(File, {"SELECT count(*) FROM sqlite_master WHERE type = 'view'"}), QStringList{"0"});
}

TEST_F(ObjectCommandsTest, DeletingACustomViewOrAReportTakesItsRelationshipsAlong) {
  AddCustomView("CV1", "SELECT o.id, o.customer, i.price * 2 AS doubled FROM orders o JOIN items i ON i.order_id = o.id");
  // The report takes CV1 as its source table, so deleting CV1 later leaves a report whose source
  // is gone.
  ASSERT_TRUE(State->ProjectModel.AddReport("Sales", "CV1")) << State->ProjectModel.LastError().toStdString();
  // The type is set before BrowseData builds the tree, which then picks the summary picture that
  // is checked below.
  State->Project.Database().Tables().Item("Sales").SetReportType("summary");
  Form->BrowseData();
  // CV1 is the master in the first relationship and the detail in the second, while the third does
  // not involve it. Deleting CV1 must remove the first two and leave the third.
  ASSERT_TRUE(State->Project.AddRelationship("CV1", "items"));
  ASSERT_TRUE(State->Project.AddRelationship("orders", "CV1"));
  ASSERT_TRUE(State->Project.AddRelationship("orders", "items"));
  ASSERT_EQ(State->Project.RelationshipCount(), 3);
  EXPECT_EQ(Node("Reports", "Sales")->Picture, picSummaryReport);
  // A menu item that opens it, and one that opens another object.
  for (const auto& [id, url] : {std::pair{31, "CV1"}, std::pair{32, "orders"}}) {
    // Item 31 points to CV1 and item 32 to orders. The link is the Url, so only 31 may go when CV1
    // is deleted.
    TZKMenuItemValues item;
    item.Id = id;
    item.Text = url;
    item.Url = url;
    ASSERT_TRUE(State->Project.AddMenuItem(item)) << State->ProjectModel.LastError().toStdString();
  }

  Select("Custom Views", "CV1");
  Dialogs->AnswerMessage(mrYes);
  Form->dxBarBtnDeleteCustomViewClick();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Are you sure you want to delete 'CV1'?"});
  EXPECT_FALSE(Node("Custom Views", "CV1"));
  EXPECT_FALSE(InModel("CV1"));
  // Relationships are counted from 1, so the one that is left is read as Relationship(1).
  ASSERT_EQ(State->Project.RelationshipCount(), 1);
  EXPECT_EQ(State->Project.Relationship(1).MasterTable(), "orders");
  EXPECT_EQ(State->Project.Relationship(1).DetailTable(), "items");
  EXPECT_FALSE(State->Project.HasMenuItem(31));
  EXPECT_TRUE(State->Project.HasMenuItem(32));
  // The report on it stays, its source now gone from the names, and shows as invalid.
  ASSERT_TRUE(Node("Reports", "Sales"));
  // The report still carries the name CV1 as its source; it is the list of names that no longer
  // has it. The status text and the invalid picture follow from that mismatch.
  EXPECT_LT(State->ObjectNames.IndexOf(State->Project.Database().Tables().Item("Sales").SourceTable()), 0);
  EXPECT_EQ(State->Project.Database().Tables().Item("Sales").StatusText(), "Source table CV1 not found");
  EXPECT_EQ(Node("Reports", "Sales")->Picture, picInvalidSummaryReport);

  // A report goes the same way; anything but No goes on.
  Select("Reports", "Sales");
  Dialogs->Clear();
  Dialogs->AnswerMessage(mrCancel);
  Form->dxBarBtnDeleteCustomViewClick();
  EXPECT_FALSE(Node("Reports", "Sales"));
  EXPECT_FALSE(InModel("Sales"));
  // Nothing left in the queue shows that the question was really asked and took the Cancel, so the
  // report was not deleted without asking.
  EXPECT_EQ(Dialogs->Unanswered(), 0);
}

TEST_F(ObjectCommandsTest, CustomFieldsGoFromTheTreeAndFromTheGridsSelection) {
  ASSERT_TRUE(State->ProjectModel.AddCustomField("items", "total", "price * 2"));
  ASSERT_TRUE(State->ProjectModel.AddCustomField("items", "half", "price / 2"));
  ASSERT_TRUE(State->ProjectModel.AddCustomField("items", "net", "price - 1"));
  // The fields were added through the component, which leaves the tree as it was; BrowseData
  // brings them in as nodes.
  Form->BrowseData();
  TTreeGridNode* items = Node("Tables", "items");
  ASSERT_TRUE(items);
  ASSERT_TRUE(Texts(items).contains("total")) << Texts(items).join(",").toStdString();
  Select(items->Child(Texts(items).indexOf("total")));
  Form->dxBarBtnDeleteCustomFieldClick();
  EXPECT_TRUE(Dialogs->Prompts().isEmpty());  // the tree's command does not ask
  // The node is looked up again, since the command has changed the tree under the pointer taken
  // before it.
  items = Node("Tables", "items");
  EXPECT_FALSE(Texts(items).contains("total")) << Texts(items).join(",").toStdString();
  EXPECT_FALSE(State->Project.Database().Tables().Item("items").Fields().Item("total"));

  // The grid's command asks; Cancel keeps, OK deletes every selected one.
  Select(items);
  Dialogs->AnswerMessage(mrCancel);
  // This handler gets the field names as an argument and does not read them from the grid. How the
  // grid's selection becomes such a list is covered by the test of the field grid's menu.
  Form->dxBarBtnDeleteCustomFieldsClick({"half", "net"});
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Delete selected Custom Field(s)?"});
  EXPECT_EQ(Dialogs->Prompts().first().Buttons, mbOK | mbCancel);
  EXPECT_TRUE(State->Project.Database().Tables().Item("items").Fields().Item("half"));
  Dialogs->AnswerMessage(mrOK);
  Form->dxBarBtnDeleteCustomFieldsClick({"half", "net"});
  const TZKFields fields = State->Project.Database().Tables().Item("items").Fields();
  EXPECT_FALSE(fields.Item("half"));
  EXPECT_FALSE(fields.Item("net"));
  EXPECT_TRUE(fields.Item("price"));
  // The exact list shows that the table's own columns survive in their order and that no node of a
  // deleted field stays behind.
  EXPECT_EQ(Texts(Node("Tables", "items")), (QStringList{"id", "order_id", "price"}));
}

TEST_F(ObjectCommandsTest, InvalidObjectsAreAskedForOneByOne) {
  // Nothing invalid: nothing asked.
  Form->dxBarBtnDeleteInvalidObjectsClick();
  EXPECT_TRUE(Dialogs->Prompts().isEmpty());

  AddCustomView("Bad1", "SELECT id FROM orders");
  AddCustomView("Bad2", "SELECT customer FROM orders");
  AddCustomView("Good", "SELECT id FROM items");
  // The custom views keep their statement in the project, and it goes on naming orders. The rename
  // therefore breaks Bad1 and Bad2, while Good reads items and stays valid.
  ASSERT_EQ(RunSqlite(File, {"ALTER TABLE orders RENAME TO old_orders"}), QStringList());
  // The rename happened outside the program, so the views are refreshed to make the project notice
  // it. The error then stands in the status text, which is empty for a valid object.
  for (const char* name : {"Bad1", "Bad2"}) State->ProjectModel.RefreshCustomView(name);
  ASSERT_FALSE(State->Project.Database().Tables().Item("Bad1").StatusText().isEmpty());
  ASSERT_FALSE(State->Project.Database().Tables().Item("Bad2").StatusText().isEmpty());
  ASSERT_TRUE(State->Project.Database().Tables().Item("Good").StatusText().isEmpty());
  Form->BrowseData();

  // Answers are used in the order they were queued: No for Bad1, then Yes for Bad2. A No skips
  // that one object and does not end the run.
  Dialogs->AnswerMessage(mrNo);
  Dialogs->AnswerMessage(mrYes);
  Form->dxBarBtnDeleteInvalidObjectsClick();
  // Exactly two questions are expected, so a question about the valid view Good would fail the
  // test here.
  EXPECT_EQ(Dialogs->MessageTexts(),
            (QStringList{"Are you sure you want to delete 'Bad1'?", "Are you sure you want to delete 'Bad2'?"}));
  EXPECT_TRUE(InModel("Bad1"));
  EXPECT_TRUE(Node("Custom Views", "Bad1"));
  EXPECT_FALSE(InModel("Bad2"));
  EXPECT_FALSE(Node("Custom Views", "Bad2"));
  EXPECT_LT(State->ObjectNames.IndexOf("bad2"), 0);
  EXPECT_TRUE(Node("Custom Views", "Good"));
}

TEST_F(ObjectCommandsTest, PropertiesShowTheStatementAndTheError) {
  AddCustomView("Picked", "SELECT id FROM items");
  // Breaks the custom view after it was added, so that it has both a statement and an error to
  // show.
  ASSERT_EQ(RunSqlite(File, {"ALTER TABLE items RENAME TO gone"}), QStringList());
  State->ProjectModel.RefreshCustomView("Picked");
  const QString error = State->Project.Database().Tables().Item("Picked").StatusText();
  ASSERT_FALSE(error.isEmpty());
  Form->BrowseData();
  struct TShown {
    QString Name, Sql, Error;
  } shown;
  // Copies the texts while the dialog is open and then closes it with Rejected. The cast to a
  // reference throws if another kind of dialog appears, so a wrong dialog cannot pass as an empty
  // one.
  auto answer = [&](QDialog& ADialog) {
    auto& d = dynamic_cast<TfrmProperties&>(ADialog);
    shown = {d.lblName->text(), d.memSQL->toPlainText(), d.memError->toPlainText()};
    return int(QDialog::Rejected);
  };
  // The three kinds differ in what they can show: a table has no statement and no error, the
  // broken custom view has both, and the database view has its SELECT without the CREATE VIEW in
  // front.
  const struct {
    const char* Folder;
    const char* Name;
    QString Sql, Error;
  } cases[] = {{"Tables", "orders", "", ""},
               {"Custom Views", "Picked", "SELECT id FROM items", error},
               {"Views", "big", "SELECT id FROM orders WHERE id > 10", ""}};
  for (const auto& c : cases) {
    Select(c.Folder, c.Name);
    Dialogs->Clear();
    Dialogs->AnswerDialog(answer);
    Form->dxBarBtnPropertiesClick();
    // Without this check a dialog that never opened would go unnoticed as such, because shown
    // would still hold the texts of the round before.
    EXPECT_EQ(Dialogs->Unanswered(), 0) << c.Name << Dialogs->MessageTexts().join("|").toStdString();
    EXPECT_EQ(shown.Name, c.Name);
    // simplified() folds line breaks and runs of blanks into single blanks, so the layout the
    // dialog gives the statement does not matter.
    EXPECT_EQ(shown.Sql.simplified().toStdString(), c.Sql.toStdString()) << c.Name;
    EXPECT_EQ(shown.Error.toStdString(), c.Error.toStdString()) << c.Name;
  }
  // A folder selected: no dialog.
  Select(Folder("Tables"));
  Dialogs->Clear();
  Form->dxBarBtnPropertiesClick();
  EXPECT_TRUE(Dialogs->Prompts().isEmpty());
}

TEST_F(ObjectCommandsTest, NewNamesNeverClashInAnyLetterCase) {
  // The number is appended even when the plain name is free, and counting starts at 1.
  EXPECT_EQ(Form->GetNewName("CustomView"), "CustomView1");
  AddCustomView("CustomView1", "SELECT id FROM orders");
  AddCustomView("customview2", "SELECT id FROM items");
  // CustomView1 is taken, and customview2 blocks CustomView2 although its letter case differs, so
  // 3 is the first free number.
  EXPECT_EQ(Form->GetNewName("CustomView"), "CustomView3");
  // Only the numbered name has to be free: orders exists, but ORDERS1 does not.
  EXPECT_EQ(Form->GetNewName("ORDERS"), "ORDERS1");
  AddCustomView("VIEW1", "SELECT 1 AS one");
  ASSERT_GE(State->ObjectNames.IndexOf("view1"), 0);
  EXPECT_EQ(Form->GetNewName("View"), "View2");
}

namespace {

// Answers the settings dialog: AFill sets its rows by id, then OK runs the dialog's checks;
// a refused OK cancels. What the dialog showed is kept in AShown.
struct TSettingAnswer {
  // Makes the nested braces in the tests work: the outer pair calls this constructor, the next one
  // is the map and the inner ones are its pairs of row id and value. The remaining members start
  // empty and are filled when the dialog is answered.
  TSettingAnswer(QMap<QString, QVariant> AValues = {}) : Values(std::move(AValues)) {}
  QMap<QString, QVariant> Values;
  QString Title;
  QStringList Rows;          // visible rows' ids
  QStringList ReadOnlyRows;  // ids of read-only rows
  // The text of every row that is not a category, hidden ones included, as it stood before Values
  // were written into the dialog.
  QMap<QString, QString> Preset;
  QStringList Checked;  // ids of ticked rows
};

// Only queues the answer; the lambda runs later, when a command opens the dialog. It holds AAnswer
// by reference, so the caller's object must outlive that command, and its recorded members can be
// read only afterwards.
void AnswerSetting(TScriptedDialogService& ADialogs, TSettingAnswer& AAnswer) {
  ADialogs.AnswerDialog([&AAnswer](QDialog& ADialog) {
    auto* dlg = qobject_cast<TfrmSetting*>(&ADialog);
    EXPECT_TRUE(dlg);
    // EXPECT_TRUE does not stop the function, and ASSERT_TRUE cannot be used in a lambda that
    // returns a value, so the null pointer needs its own way out.
    if (!dlg) return int(QDialog::Rejected);
    AAnswer.Title = dlg->windowTitle();
    for (TPropertyRow* row : dlg->vgSetting()->Rows()) {
      if (row->IsCategory()) continue;
      if (row->Visible()) AAnswer.Rows << row->Name();
      if (row->ReadOnly()) AAnswer.ReadOnlyRows << row->Name();
      AAnswer.Preset[row->Name()] = row->Text();
      if (row->IsChecked()) AAnswer.Checked << row->Name();
    }
    // The values go in after the loop above has recorded the rows, so Preset and Checked describe
    // the dialog as it opened. An id that has no row is passed over.
    for (auto it = AAnswer.Values.cbegin(); it != AAnswer.Values.cend(); ++it)
      if (TPropertyRow* row = dlg->vgSetting()->RowByName(it.key())) row->SetValue(it.value());
    return dlg->CheckInput() ? int(QDialog::Accepted) : int(QDialog::Rejected);
  });
}

}  // namespace

TEST_F(ObjectCommandsTest, CustomFieldsAreAddedWithCaptionAndExpressionAndEdited) {
  // No current table: no dialog.
  State->Project.Database().Tables().SetCurrent(QString());
  // The check applies only if clearing the current table really leaves none; otherwise the block
  // is skipped.
  if (!State->Current.GetCurrentTable()) {
    Form->dxBarBtnAddCustomFieldClick();
    EXPECT_TRUE(Dialogs->Prompts().isEmpty());
  }
  Select("Tables", "items");
  // Refusals keep the field away, with the dialog's texts.
  const struct {
    const char* Name;
    QString Message;
  } refusals[] = {{"", "Please enter field name."},
                  {"two words", "Invalid field name. Please use alphanumeric characters only."},
                  {"PRICE", "Field 'PRICE' already exists."}};
  for (const auto& r : refusals) {
    Dialogs->Clear();
    // The expression is valid in each round, which leaves the name as the only reason for a
    // refusal.
    TSettingAnswer answer{{{"FldName", r.Name}, {"FldSQL", "price * 2"}}};
    AnswerSetting(*Dialogs, answer);
    Form->dxBarBtnAddCustomFieldClick();
    EXPECT_EQ(Dialogs->MessageTexts(), QStringList{r.Message}) << r.Name;
  }
  // Still the three columns the table was created with: id, order_id and price.
  EXPECT_EQ(State->Project.Database().Tables().Item("items").Fields().Count(), 3);

  Dialogs->Clear();
  // The blanks around the name and the caption are part of the test: " gross " must arrive as
  // "gross" and " Gross price " as "Gross price".
  TSettingAnswer add{{{"FldName", " gross "}, {"FldCaption", " Gross price "}, {"FldSQL", "price * 1.2"}}};
  AnswerSetting(*Dialogs, add);
  Form->dxBarBtnAddCustomFieldClick();
  EXPECT_EQ(add.Title, "Add Custom Field");
  EXPECT_EQ(add.Rows, (QStringList{"FldName", "FldCaption", "FldSQL"}));
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty()) << Dialogs->MessageTexts().join("|").toStdString();
  TZKField gross = State->Project.Database().Tables().Item("items").Fields().Item("gross");
  ASSERT_TRUE(gross);
  EXPECT_EQ(gross.Caption(), "Gross price");
  EXPECT_EQ(gross.Expression(), "price * 1.2");
  EXPECT_TRUE(Texts(Node("Tables", "items")).contains("gross")) << Texts(Node("Tables", "items")).join(",").toStdString();

  // Edit: the name shown read-only, no caption row, the expression changed.
  Select(Node("Tables", "items")->Child(Texts(Node("Tables", "items")).indexOf("gross")));
  Dialogs->Clear();
  // Only the expression is given, as the name row is read-only here and the caption has no visible
  // row. The caption must come through the edit unchanged, which the last check confirms.
  TSettingAnswer edit{{{"FldSQL", "price * 1.25"}}};
  AnswerSetting(*Dialogs, edit);
  Form->dxBarBtnEditCustomFieldClick();
  EXPECT_EQ(edit.Title, "Edit Custom Field");
  EXPECT_EQ(edit.Rows, (QStringList{"FldName", "FldSQL"}));
  EXPECT_EQ(edit.ReadOnlyRows, QStringList{"FldName"});
  EXPECT_EQ(edit.Preset.value("FldName"), "gross");
  EXPECT_EQ(edit.Preset.value("FldSQL"), "price * 1.2");
  EXPECT_EQ(State->Project.Database().Tables().Item("items").Fields().Item("gross").Expression(), "price * 1.25");
  EXPECT_EQ(State->Project.Database().Tables().Item("items").Fields().Item("gross").Caption(), "Gross price");
}

TEST_F(ObjectCommandsTest, ACustomFileIsAReportOfTypeCustomShownUnderCustomFiles) {
  Dialogs->Clear();
  TSettingAnswer bad{{{"FileName", "no/slash"}}};
  AnswerSetting(*Dialogs, bad);
  Form->dxBarBtnAddFileClick();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Invalid file name. Please use alphanumeric characters only."});
  Dialogs->Clear();
  // The file would share its name with the table orders. Files and tables draw on one set of
  // names, compared without regard to letter case.
  TSettingAnswer taken{{{"FileName", "ORDERS"}}};
  AnswerSetting(*Dialogs, taken);
  Form->dxBarBtnAddFileClick();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"File name already exists."});

  Dialogs->Clear();
  TSettingAnswer add{{{"FileName", "about"}, {"Caption", " About us "}, {"IncludeFiles", "False"}}};
  AnswerSetting(*Dialogs, add);
  Form->dxBarBtnAddFileClick();
  EXPECT_EQ(add.Title, "Custom File");
  // The tick is recorded before "False" is written into the row, so this is the dialog's default,
  // while IncludeCommonFiles() below reflects the changed value.
  EXPECT_EQ(add.Checked, QStringList{"IncludeFiles"});  // ticked at first
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty()) << Dialogs->MessageTexts().join("|").toStdString();
  const TZKTable about = State->Project.Database().Tables().Item("about");
  ASSERT_TRUE(about);
  EXPECT_EQ(about.TableType(), "REPORT");
  EXPECT_EQ(about.ReportType(), "custom");
  EXPECT_EQ(about.Caption(), "About us");
  EXPECT_FALSE(about.IncludeCommonFiles());
  ASSERT_TRUE(Node("Custom Files", "about"));
  // The command moves the selection to the new file by itself; the test selected nothing.
  EXPECT_EQ(Tree()->SelectedNode(), Node("Custom Files", "about"));
  EXPECT_GE(State->ObjectNames.IndexOf("ABOUT"), 0);

  // And it goes with Delete File.
  Select("Custom Files", "about");
  Dialogs->Clear();
  Dialogs->AnswerMessage(mrYes);
  Form->dxBarBtnDeleteFileClick();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Are you sure you want to delete 'about'?"});
  EXPECT_FALSE(InModel("about"));
  EXPECT_FALSE(Node("Custom Files", "about"));
  EXPECT_LT(State->ObjectNames.IndexOf("about"), 0);
}

TEST_F(ObjectCommandsTest, TheFieldGridsMenuDeletesTheSelectedCustomFields) {
  for (const char* name : {"a1", "b2", "c3"}) ASSERT_TRUE(State->ProjectModel.AddCustomField("items", name, "price + 1"));
  Form->BrowseData();
  // Calls the tree's change handler directly, because the quiet selection used elsewhere in these
  // tests would not load the table's fields into the grid.
  Tree()->TreeView1Change(Node("Tables", "items"));
  TTreeGrid* grid = Find<TGridPage>()->FieldGrid();
  auto* model = static_cast<TTreeGridModel*>(grid->model());
  // Loading the fields may leave a row selected, and that row would be deleted along with the
  // wanted ones.
  grid->selectionModel()->clearSelection();
  // Picks a1 and c3 but not b2 between them, so the command has to work with a selection that has
  // a gap.
  for (int i = 0; i < model->Root()->ChildCount(); ++i) {
    TTreeGridNode* row = model->Root()->Child(i);
    if (row->Text(colFieldName) == "c3" || row->Text(colFieldName) == "a1")
      grid->selectionModel()->select(model->IndexOf(row), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  ASSERT_EQ(Form->SelectedFieldNames().size(), 2);
  Dialogs->AnswerMessage(mrOK);
  Form->Action(actDeleteCustomFields)->trigger();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Delete selected Custom Field(s)?"});
  const TZKFields fields = State->Project.Database().Tables().Item("items").Fields();
  EXPECT_FALSE(fields.Item("a1"));
  EXPECT_TRUE(fields.Item("b2"));
  EXPECT_FALSE(fields.Item("c3"));
}

TEST_F(ObjectCommandsTest, EditingACustomFileRenamesItInAnyLetterCaseButNotOntoAnotherName) {
  ASSERT_TRUE(State->ProjectModel.AddReport("about", QString()));
  TZKTable about = State->Project.Database().Tables().Item("about");
  // The setters act on the project's own object, not on a detached copy: after BrowseData both
  // reports stand under Custom Files because of the type set here.
  about.SetReportType("custom");
  about.SetCaption("About");
  about.SetIncludeCommonFiles(false);
  ASSERT_TRUE(State->ProjectModel.AddReport("contact", QString()));
  State->Project.Database().Tables().Item("contact").SetReportType("custom");
  Form->BrowseData();
  // Through the tree's context menu, as the user starts it.
  auto edit = [&](TSettingAnswer& AAnswer, const QString& AFile = "about") {
    Select("Custom Files", AFile);
    Dialogs->Clear();
    AnswerSetting(*Dialogs, AAnswer);
    // The popup handler runs before the actions are looked at, as it does when the user opens the
    // menu, so their enabled state fits the selected file.
    Tree()->TreeViewPopupMenuPopup();
    for (QAction* action : Tree()->PopupActions())
      if (action->objectName() == "dxBarBtnEditFile") {
        EXPECT_TRUE(action->isEnabled());
        action->trigger();
      }
  };
  // Only a custom file is edited here.
  Select("Tables", "orders");
  Form->Action(actEditFile)->trigger();
  EXPECT_TRUE(Dialogs->Prompts().isEmpty());
  // Names of other objects, in any letter case, are refused with the dialog's text.
  for (const char* taken : {"orders", "CONTACT", "Big"}) {
    // The three names belong to a table, to the other custom file and to a database view, so the
    // check has to look beyond the custom files.
    TSettingAnswer answer{{{"FileName", taken}}};
    edit(answer);
    EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"File name already exists."}) << taken;
    EXPECT_TRUE(Node("Custom Files", "about")) << taken;
  }
  TSettingAnswer invalid{{{"FileName", "a/b"}}};
  edit(invalid);
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Invalid file name. Please use alphanumeric characters only."});

  // Unchanged name: the caption and the layout change, the name stays everywhere.
  TSettingAnswer same{{{"FileName", "about"}, {"Caption", " About us "}, {"IncludeFiles", "True"}}};
  // The file's own name must not count as taken, or no caption could be changed without also
  // renaming the file.
  edit(same);
  EXPECT_EQ(same.Title, "Custom File");
  EXPECT_EQ(same.Preset.value("FileName"), "about");
  EXPECT_EQ(same.Preset.value("Caption"), "About");
  EXPECT_FALSE(same.Checked.contains("IncludeFiles"));
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty()) << Dialogs->MessageTexts().join("|").toStdString();
  about = State->Project.Database().Tables().Item("about");
  EXPECT_EQ(about.TableName(), "about");
  EXPECT_EQ(about.Caption(), "About us");
  EXPECT_TRUE(about.IncludeCommonFiles());
  EXPECT_EQ(Texts(Folder("Custom Files")), (QStringList{"about", "contact"}));

  // Only the letter case changes: a rename in the model, the names, the tree and the grid.
  TSettingAnswer upper{{{"FileName", "About"}}};
  edit(upper);
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty()) << Dialogs->MessageTexts().join("|").toStdString();
  about = State->Project.Database().Tables().Item("about");
  ASSERT_TRUE(about);
  EXPECT_EQ(about.TableName(), "About");
  EXPECT_EQ(about.ReportType(), "custom");
  EXPECT_EQ(Texts(Folder("Custom Files")), (QStringList{"About", "contact"}));
  const int index = State->ObjectNames.IndexOf("about");
  ASSERT_GE(index, 0);
  // The entry is found with the old spelling, since the lookup ignores letter case; only the
  // stored name shows that the rename to "About" arrived.
  EXPECT_EQ(State->ObjectNames.Name(index), "About");
  EXPECT_EQ(State->ObjectNames.Kind(index), 5);
  const TTreeGridNode* row = FindObjectRow(Tree()->TableGridModel(), "Custom Files", "about");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->Text(colTableName), "About");
  EXPECT_EQ(Tree()->SelectedNode(), Node("Custom Files", "About"));
  EXPECT_EQ(State->Current.GetCurrentTable().TableName(), "About");

  // A new name; the other file keeps its own.
  TSettingAnswer info{{{"FileName", " info "}}};
  // The file is selected by its new spelling. Just the name is given, with blanks that must be
  // trimmed, so the caption "About us" has to survive the rename.
  edit(info, "About");
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty()) << Dialogs->MessageTexts().join("|").toStdString();
  EXPECT_FALSE(InModel("About"));
  ASSERT_TRUE(InModel("info"));
  EXPECT_EQ(State->Project.Database().Tables().Item("info").Caption(), "About us");
  // The renamed file keeps its place: info stays ahead of contact, although sorting by name would
  // swap them.
  EXPECT_EQ(Texts(Folder("Custom Files")), (QStringList{"info", "contact"}));
  EXPECT_LT(State->ObjectNames.IndexOf("about"), 0);

  // Cancel changes nothing.
  Select("Custom Files", "info");
  Dialogs->Clear();
  Dialogs->AnswerDialog([](QDialog& ADialog) {
    // The new name is typed in before the dialog is rejected, so the test would notice if the
    // command took over the rows in spite of the Cancel.
    if (TPropertyRow* row = qobject_cast<TfrmSetting*>(&ADialog)->vgSetting()->RowByName("FileName")) row->SetValue("gone");
    return int(QDialog::Rejected);
  });
  Form->Action(actEditFile)->trigger();
  EXPECT_TRUE(InModel("info"));
  EXPECT_FALSE(InModel("gone"));
}

TEST_F(ObjectCommandsTest, SelectingAnObjectKeepsItsNodeSelectedWhileTheFieldGridFocusesItsFirstRow) {
  TTreeGrid* fields = Find<TGridPage>()->FieldGrid();
  auto* model = static_cast<TTreeGridModel*>(fields->model());
  for (const auto& [folder, name, first] : {std::tuple{"Tables", "items", "id"}, std::tuple{"Views", "big", "id"},
                                            std::tuple{"Tables", "orders", "id"}}) {
    // Unlike the quiet helper of the fixture, SelectNode sets off the window's own handling. The
    // grid then focuses its first row, and that must not pull the tree on to the field's node.
    Tree()->SelectNode(Node(folder, name));
    EXPECT_EQ(Tree()->SelectedNode(), Node(folder, name)) << name;
    ASSERT_TRUE(State->Current.GetCurrentTable()) << name;
    EXPECT_EQ(State->Current.GetCurrentTable().TableName(), name);
    // The grid shows the object's fields with the first one focused and current.
    ASSERT_TRUE(fields->FocusedNode()) << name;
    EXPECT_EQ(fields->FocusedNode()->Text(colFieldName), first) << name;
    EXPECT_EQ(State->Current.GetCurrentField().FieldName(), first) << name;
  }
  // A field node stays the selected one, its field current.
  TTreeGridNode* items = Node("Tables", "items");
  TTreeGridNode* price = Tree()->TreeModel()->FindChild(items, "price", Qt::CaseInsensitive);
  ASSERT_TRUE(price);
  Tree()->SelectNode(price);
  EXPECT_EQ(Tree()->SelectedNode(), price);
  EXPECT_EQ(State->Current.GetCurrentField().FieldName(), "price");
  EXPECT_EQ(fields->FocusedNode()->Text(colFieldName), "price");
  // The refresh of synchronising makes the field nodes anew: the object they stood for stays
  // selected, so the command finds it again.
  Form->dxBarBtnSyncTableClick(false);
  EXPECT_EQ(Tree()->SelectedNode(), Node("Tables", "items"));
  // The second run starts with the object selected and not one of its fields, and must end in the
  // same place.
  Form->dxBarBtnSyncTableClick(false);
  EXPECT_EQ(Tree()->SelectedNode(), Node("Tables", "items"));
  // Synchronising replaced the field nodes, so the earlier price pointer must not be used any
  // more.
  price = Tree()->TreeModel()->FindChild(Node("Tables", "items"), "price", Qt::CaseInsensitive);
  ASSERT_TRUE(price);
  Tree()->SelectNode(price);
  // The user focusing a row of the field grid still moves the tree to that field.
  TTreeGridNode* orderId = model->FindChild(nullptr, "order_id", Qt::CaseSensitive);
  ASSERT_TRUE(orderId);
  fields->FocusNode(orderId, colFieldName);
  // Looks below the items pointer taken before synchronising, which relies on the object's node
  // staying the same while its field nodes are made anew.
  EXPECT_EQ(Tree()->SelectedNode(), Tree()->TreeModel()->FindChild(items, "order_id", Qt::CaseInsensitive));
  EXPECT_EQ(State->Current.GetCurrentField().FieldName(), "order_id");
}

TEST_F(ObjectCommandsTest, ToolsSortTablesNumbersEveryKindInOneAlphabeticalSequence) {
  AddCustomView("alpha", "SELECT id FROM orders");
  ASSERT_TRUE(State->ProjectModel.AddReport("Zed", "orders"));
  ASSERT_TRUE(State->ProjectModel.AddReport("Contact", QString()));
  State->Project.Database().Tables().Item("Contact").SetReportType("custom");
  Form->BrowseData();
  // Reads the names by position, counted from 1, which is the order that the sort rewrites.
  auto order = [this] {
    QStringList names;
    const TZKTables tables = State->Project.Database().Tables();
    for (int i = 1; i <= tables.Count(); ++i) names << tables.ItemByIndex(i).TableName();
    return names;
  };
  const QStringList before = order();
  // The menu's popup handler sets whether its actions are enabled, so it has to run before the
  // state is read or the action triggered.
  Form->ToolsMenuPopup();
  ASSERT_TRUE(Form->Action(actSortTables)->isEnabled());
  // Brings up the grid page first, so that the checks can tell a refused sort, which leaves the
  // page as it is, from a completed one, which goes to the root node.
  Tree()->SelectNode(Node("Tables", "orders"));
  ASSERT_TRUE(Form->GridPageShown());
  Dialogs->AnswerMessage(mrNo);
  Form->Action(actSortTables)->trigger();
  EXPECT_EQ(Dialogs->MessageTexts(),
            QStringList{"Are you sure you want to sort the tables alphabetically? Existing display order of tables will "
                        "be lost.\r\nFields and menu items will NOT be affected. This action cannot be undone."});
  EXPECT_EQ(Dialogs->Prompts().first().Buttons, mbYes | mbNo);
  EXPECT_EQ(order(), before);
  EXPECT_TRUE(Form->GridPageShown());

  Dialogs->Clear();
  Dialogs->AnswerMessage(mrYes);
  Form->Action(actSortTables)->trigger();
  // Letter case is ignored: a plain comparison by character code would put Contact and Zed ahead
  // of alpha. Tables, views, reports and files share the one sequence, so Contact gets number 3.
  EXPECT_EQ(order(), (QStringList{"alpha", "big", "Contact", "items", "orders", "Zed"}));
  EXPECT_EQ(State->Project.Database().Tables().Item("Contact").DisplayOrder(), 3);
  EXPECT_EQ(Texts(Folder("Tables")), (QStringList{"items", "orders"}));
  EXPECT_EQ(Tree()->SelectedNode(), Tree()->RootNode());
  EXPECT_FALSE(Form->GridPageShown());  // the Settings page
  // Without a database the command is off.
  Form->RemoveDB(false);
  // The enabled state is renewed only when the menu opens, so the handler runs again after the
  // database was removed.
  Form->ToolsMenuPopup();
  EXPECT_FALSE(Form->Action(actSortTables)->isEnabled());
}

TEST_F(ObjectCommandsTest, EditingAFieldTheModelRefusesKeepsTheDialogsTextAndTheField) {
  // price is a column of the table and not a custom field. The dialog opens for it all the same,
  // and the refusal comes from the model once the dialog has been accepted.
  Select(Node("Tables", "items")->Child(Texts(Node("Tables", "items")).indexOf("price")));
  TSettingAnswer edit{{{"FldSQL", "price * 3"}}};
  AnswerSetting(*Dialogs, edit);
  Form->dxBarBtnEditCustomFieldClick();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Failed to edit Custom Field.\r\nprice is not a custom field"});
  EXPECT_EQ(State->Project.Database().Tables().Item("items").Fields().Item("price").Expression(), "");
  // Without a current field nothing is shown.
  Dialogs->Clear();
  // Makes items the current table and then clears its current field, so a table is there and just
  // the field is missing.
  State->Project.Database().Table("items").Fields().SetCurrent(QString());
  ASSERT_FALSE(State->Current.GetCurrentField());
  Form->dxBarBtnEditCustomFieldClick();
  EXPECT_TRUE(Dialogs->Prompts().isEmpty());
}

TEST_F(ObjectCommandsTest, ADashboardIsAddedSelectedAndRenamedInTheTree) {
  ASSERT_TRUE(State->ProjectModel.AddReport("Sales", "orders")) << State->ProjectModel.LastError().toStdString();
  const TZKTable sales = State->Project.Database().Tables().Item("Sales");
  sales.SetReportType("summary");
  sales.SetReportAvailable(true);
  // The chart belongs to the report Sales, and the dashboard row below refers to it as
  // "Sales|Chart1", the report first and the chart after the bar.
  ASSERT_TRUE(State->ProjectModel.AddChart("Chart1", "Sales"));
  Form->BrowseData();
  Select("Tables", "orders");
  Dialogs->AnswerDialog([](QDialog& ADialog) {
    auto& d = static_cast<TfrmDashboard&>(ADialog);
    EXPECT_EQ(d.NameText(), "Dashboard1");
    // Row 0 of the dialog becomes DashboardItem(1) of the report, as the items are counted from 1.
    // The width of 300 is read back after the rename.
    d.SetRow(0, "Sales|Chart1", "300", "200");
    // accept() takes the dialog's own way of closing, and its result is passed on instead of a
    // fixed value, so a dialog that does not accept is not reported as accepted.
    d.accept();
    return d.result();
  });
  Form->dxBarBtnAddReportDClick();
  ASSERT_TRUE(Node("Reports", "Dashboard1"));
  EXPECT_EQ(Tree()->SelectedNode(), Node("Reports", "Dashboard1"));
  const TZKTable board = State->Project.Database().Tables().Item("Dashboard1");
  EXPECT_EQ(board.ReportType(), "dashboard");
  EXPECT_EQ(board.Type(), "vertical");
  ASSERT_EQ(board.DashboardItemCount(), 1);
  EXPECT_EQ(board.DashboardItem(1).ChartName(), "Chart1");

  Select("Reports", "Dashboard1");
  Dialogs->AnswerDialog([](QDialog& ADialog) {
    auto& d = static_cast<TfrmDashboard&>(ADialog);
    d.edName->setText("Board");
    d.accept();
    return d.result();
  });
  Form->EditDashboardReport();
  EXPECT_FALSE(Node("Reports", "Dashboard1"));
  ASSERT_TRUE(Node("Reports", "Board"));
  const TZKTable renamed = State->Project.Database().Tables().Item("Board");
  // The rename must carry the items along: the new name still has its one chart with the width of
  // 300 given when the dashboard was added.
  ASSERT_EQ(renamed.DashboardItemCount(), 1);
  EXPECT_EQ(renamed.DashboardItem(1).Width(), 300);
}
