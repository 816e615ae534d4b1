// Custom views and database views from the tree's commands in the real window on a real
// SQLite database: the editor's checks, adding, editing, creating and converting.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include "program/shell/apptest.h"
#include "serverkinds.h"
#include "sqlitefile.h"
#include "libs/schemaengine/scratchdb.h"
#include "support/testsupport.h"
#include "program/panels/database/tcustomviewcommands.h"
#include "program/panels/database/tdatabasetab.h"
#include "program/panels/database/tfrmquerybuilder.h"
#include "program/panels/database/tobjecttreedock.h"
#include "libs/datamodule/tdmunidac.h"
#include "libs/ui/ttreegrid.h"
#include "libs/ui/ttreegridmodel.h"

namespace {

// Item numbers run from 1 to Count(), not from 0. A field collection that tests false ends the
// loop before Count() is called, so the result is then an empty list and the names come in field
// order otherwise.
QStringList FieldNames(const TZKTable& ATable) {
  QStringList names;
  const TZKFields fields = ATable.Fields();
  for (int i = 1; fields && i <= fields.Count(); ++i) names << fields.ItemByIndex(i).FieldName();
  return names;
}

// The third column is a computed one that exists in neither table, so a test that finds id,
// customer and doubled knows the fields came from describing the statement, not from copying a
// table's columns.
constexpr const char* kJoin =
    "SELECT o.id, o.customer, i.price * 2 AS doubled FROM orders o JOIN items i ON i.order_id = o.id";

// Each test starts connected to a fresh file holding two empty tables, orders and items, with no
// view of either sort. Counts in the tests build on that: one added custom view makes three
// objects.
class CustomViewsTest : public AppTest {
 protected:
  // The order matters: the tables are created before the connect button is pressed, so the
  // connection finds them, and the data module is in place before the window is created. The
  // messages of connecting are cleared last, so that a test sees only its own.
  void SetUp() override {
    AppTest::SetUp();
    File = FDir.path() + "/shop.db";
    // RunSqlite works on the file directly, outside the window. It gives values back as strings,
    // and statements that yield nothing are expected to give an empty list.
    ASSERT_EQ(RunSqlite(File, {"CREATE TABLE orders (id INTEGER PRIMARY KEY, customer VARCHAR(40))",
                               "CREATE TABLE items (id INTEGER PRIMARY KEY, order_id INTEGER, price REAL)"}),
              QStringList());
    State->dmUniDac = std::make_unique<TdmUniDac>();
    Form = &Create();
    auto* tab = Find<TDatabaseTab>("tabDatabase");
    tab->cbDbType->setCurrentText("SQLite");
    tab->FileOpenEdit->setEditText(File);
    Form->BtnConnectClick();
    ASSERT_EQ(State->ProjectModel.DatabaseCount(), 1) << Dialogs->MessageTexts().join(" | ").toStdString();
    Dialogs->Clear();
    // With this flag on, adding a custom view first opens a box that suggests a database view.
    // That box would use up the answer queued for the editor, so only the tests about the
    // suggestion turn it on again.
    State->ShowAgainFlags[42] = false;
  }
  TObjectTreeDock* Tree() { return Window->findChild<TObjectTreeDock*>(); }
  // The name is matched without regard to letter case, and a missing folder or node gives null. A
  // test that cares about the exact case must therefore also compare the node's Text(0).
  TTreeGridNode* Node(const QString& AFolder, const QString& AName) {
    TTreeGridNode* folder = Tree()->FolderNode(AFolder);
    return folder ? Tree()->TreeModel()->FindChild(folder, AName, Qt::CaseInsensitive) : nullptr;
  }
  // The commands act on the selected node, so this runs before each of them. The ASSERT leaves
  // only this helper when the node is missing; the calling test goes on.
  void Select(const QString& AFolder, const QString& AName) {
    ASSERT_TRUE(Node(AFolder, AName)) << AFolder.toStdString() << "/" << AName.toStdString();
    Tree()->SelectQuietly(AFolder, AName, QString());
    // The returned table is dropped because the call is made for its effect: Table() makes the
    // object the project's current one, whereas the lookup in Object() goes through
    // Tables().Item().
    State->Project.Database().Table(AName);
  }
  // Gives a handle that tests false when there is no such object. The lookup ignores letter case,
  // as "cv1" also finds an object named CV1, so exact names are checked through TableName().
  TZKTable Object(const QString& AName) { return State->Project.Database().Tables().Item(AName); }
  // Answers the editor: for each try a name and statement are typed and OK pressed; the
  // editor's answer after the last try (Cancel when it stayed open).
  void AnswerEditor(QList<QPair<QString, QString>> ATries, QStringList* AStart = nullptr) {
    // The answer is only queued here and runs when an action opens the dialog, so this must be
    // called before trigger(). The tries are captured by value for that reason, while the list
    // behind AStart must still exist at that time.
    Dialogs->AnswerDialog([this, ATries, AStart](QDialog& ADlg) {
      auto* qb = qobject_cast<TfrmQueryBuilder*>(&ADlg);
      // Some other dialog in the editor's place is rejected and uses up the answer. AStart then
      // stays unfilled, which makes the test's check of the starting values fail.
      if (!qb) return int(QDialog::Rejected);
      // The tests read these by position: 0 is the title, 1 the offered name, 2 the statement and
      // 3 whether the name can be edited. They are taken before typing, so they show what the
      // editor opened with.
      if (AStart) *AStart = {qb->windowTitle(), qb->Name(), qb->memSQL->toPlainText(),
                             qb->edName->isEnabled() ? "enabled" : "disabled"};
      for (const auto& [name, sql] : ATries) {
        qb->edName->setText(name);
        qb->memSQL->setPlainText(sql);
        qb->OKClick();
        // OKClick sets the result to Accepted only when the input was taken. After a refusal the
        // same dialog is still open, and the next try types over the rejected values.
        if (qb->result() == QDialog::Accepted) return int(QDialog::Accepted);
      }
      // Reached when every try was refused, and at once for an empty list of tries, which is how
      // the tests press Cancel.
      return int(QDialog::Rejected);
    });
  }
  QTemporaryDir FDir;
  QString File;
  TMainForm* Form = nullptr;
};

}  // namespace

TEST_F(CustomViewsTest, TheEditorsChecksRefuseWithTheirTextsAndKeepItOpen) {
  ASSERT_TRUE(State->ProjectModel.AddCustomView("CV1", "SELECT id FROM orders", false));
  // The custom view was added straight to the model, not by a command, so the window has to show
  // the project anew before its commands are used.
  Form->BrowseData();
  struct TCase {
    QString Name, Sql, Error;
  };
  // Each case has one fault only. A name of blanks counts as none, "cv1" collides with CV1 despite
  // its letter case, and a statement of just blanks, line breaks and a semicolon counts as empty.
  const QList<TCase> cases = {
      {"  ", "SELECT id FROM orders", "Please enter name for the Custom View."},
      {"a\"b", "SELECT id FROM orders", "Custom View name must not contain non-alphanumeric characters."},
      {"cv1", "SELECT id FROM orders", "The name \"cv1\" already exists."},
      {"Fresh", " ;\r\n\t", "Please enter SELECT statement for the Custom View."},
  };
  for (const TCase& c : cases) {
    Dialogs->Clear();
    AnswerEditor({{c.Name, c.Sql}});
    Form->Action(actAddCustomView)->trigger();
    // Comparing with a list of one also proves that no second message followed the first.
    EXPECT_EQ(Dialogs->MessageTexts(), QStringList{c.Error}) << c.Name.toStdString();
    EXPECT_FALSE(Object("Fresh")) << c.Name.toStdString();
  }
  // A statement that changes data is refused by the model with its own message.
  Dialogs->Clear();
  // The statement is not empty and the name is free, so the editor's own checks let it through and
  // the refusal comes from a later step.
  AnswerEditor({{"Fresh", "DELETE FROM orders"}});
  Form->Action(actAddCustomView)->trigger();
  ASSERT_EQ(Dialogs->MessageTexts().size(), 1);
  EXPECT_TRUE(Dialogs->MessageTexts().first().startsWith("Cannot describe custom view Fresh: it is not a SELECT statement"))
      << Dialogs->MessageTexts().first().toStdString();
  EXPECT_FALSE(Object("Fresh"));
  EXPECT_FALSE(Node("Custom Views", "Fresh"));
}

TEST_F(CustomViewsTest, AddingACustomViewDescribesItsFieldsAndShowsItsNode) {
  QStringList start;
  // The statement is typed with a trailing blank, semicolon and line break, yet the stored one
  // must equal kJoin exactly: the ending is cut off before it is saved.
  AnswerEditor({{"Sales", QString(kJoin) + " ;\n"}}, &start);
  Form->Action(actAddCustomView)->trigger();
  EXPECT_EQ(start, (QStringList{"Custom View - CustomView1", "CustomView1", "", "enabled"}));
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty()) << Dialogs->MessageTexts().join(" | ").toStdString();
  const TZKTable sales = Object("Sales");
  ASSERT_TRUE(sales);
  EXPECT_EQ(sales.TableType(), "CUSTOMVIEW");
  EXPECT_EQ(sales.CustomViewStatement(), kJoin);
  EXPECT_EQ(FieldNames(sales), (QStringList{"id", "customer", "doubled"}));
  ASSERT_TRUE(Node("Custom Views", "Sales"));
  // The selection lands on the new node, and stays there while the grid focuses a field.
  EXPECT_EQ(Tree()->SelectedNode(), Node("Custom Views", "Sales"));
  // Nothing was made in the database.
  EXPECT_EQ(RunSqlite(File, {"SELECT count(*) FROM sqlite_master WHERE type = 'view'"}), QStringList{"0"});
  // Cancel adds nothing; the next free name is offered.
  Dialogs->Clear();
  AnswerEditor({}, &start);
  Form->Action(actAddCustomView)->trigger();
  // The custom view was saved as Sales, so CustomView1 was never taken and is offered again.
  EXPECT_EQ(start.value(1), "CustomView1");
  // The three are orders, items and Sales.
  EXPECT_EQ(State->Project.Database().Tables().Count(), 3);
}

TEST_F(CustomViewsTest, EditingACustomViewRenamesItAndPointsItsReportsAtTheNewName) {
  ASSERT_TRUE(State->ProjectModel.AddCustomView("CV1", "SELECT id FROM orders", false));
  // A report sits in the same collection as tables and views and holds its source by name, so a
  // rename that missed it would leave it pointing at CV1, which no longer exists.
  ASSERT_TRUE(State->ProjectModel.AddReport("Sales", "CV1")) << State->ProjectModel.LastError().toStdString();
  Form->BrowseData();

  // Unchanged name and statement: nothing changes.
  Select("Custom Views", "CV1");
  QStringList start;
  // Pressing OK with the object's own name must not count as a collision with itself.
  AnswerEditor({{"CV1", "SELECT id FROM orders"}}, &start);
  Form->Action(actEditCustomView)->trigger();
  EXPECT_EQ(start, (QStringList{"Custom View - CV1", "CV1", "SELECT id FROM orders", "enabled"}));
  EXPECT_TRUE(Object("CV1"));
  EXPECT_EQ(Object("Sales").SourceTable(), "CV1");

  Select("Custom Views", "CV1");
  AnswerEditor({{"CV2", "SELECT id, customer FROM orders"}});
  Form->Action(actEditCustomView)->trigger();
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty()) << Dialogs->MessageTexts().join(" | ").toStdString();
  EXPECT_FALSE(Object("CV1"));
  const TZKTable cv2 = Object("CV2");
  ASSERT_TRUE(cv2);
  EXPECT_EQ(cv2.CustomViewStatement(), "SELECT id, customer FROM orders");
  EXPECT_EQ(FieldNames(cv2), (QStringList{"id", "customer"}));
  EXPECT_EQ(Object("Sales").SourceTable(), "CV2");
  EXPECT_TRUE(Node("Custom Views", "CV2"));
  EXPECT_FALSE(Node("Custom Views", "CV1"));
  // The list of object names is kept apart from the model and the tree, so it is checked
  // separately. IndexOf gives a negative number for a name that is not in it.
  EXPECT_GE(State->ObjectNames.IndexOf("CV2"), 0);
  EXPECT_LT(State->ObjectNames.IndexOf("CV1"), 0);

  // A statement that no longer describes leaves the custom view with the error as its status.
  Select("Custom Views", "CV2");
  AnswerEditor({{"CV2", "SELECT nothing_here FROM orders"}});
  Form->Action(actEditCustomView)->trigger();
  EXPECT_FALSE(Object("CV2").StatusText().isEmpty());
}

TEST_F(CustomViewsTest, CreatingAndAlteringADatabaseView) {
  QStringList start;
  AnswerEditor({{"Big", "SELECT id FROM orders WHERE id > 10"}}, &start);
  Form->Action(actAddView)->trigger();
  EXPECT_EQ(start, (QStringList{"View - View1", "View1", "", "enabled"}));
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty()) << Dialogs->MessageTexts().join(" | ").toStdString();
  // The file itself is asked, because this is the difference from a custom view, which leaves
  // sqlite_master untouched.
  EXPECT_EQ(RunSqlite(File, {"SELECT name FROM sqlite_master WHERE type = 'view'"}), QStringList{"Big"});
  ASSERT_TRUE(Object("Big"));
  EXPECT_EQ(Object("Big").TableType(), "VIEW");
  EXPECT_TRUE(Node("Views", "Big"));

  // Alter: the name box is locked, the definition is read back, the new one replaces it.
  Select("Views", "Big");
  AnswerEditor({{"Big", "SELECT id, customer FROM orders"}}, &start);
  Form->Action(actAlterView)->trigger();
  EXPECT_EQ(start.value(0), "View - Big");
  EXPECT_EQ(start.value(3), "disabled");
  // Only a part of the definition is looked for, so the test does not depend on how the text that
  // is read back is laid out.
  EXPECT_TRUE(start.value(2).contains("id > 10")) << start.value(2).toStdString();
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty()) << Dialogs->MessageTexts().join(" | ").toStdString();
  EXPECT_EQ(FieldNames(Object("Big")), (QStringList{"id", "customer"}));
  // Running the altered view shows that the database can use it. The answer is 0 because orders
  // has no rows.
  EXPECT_EQ(RunSqlite(File, {"SELECT count(*) FROM Big"}), QStringList{"0"});

  // A view the database refuses keeps the editor open with the database's message.
  Dialogs->Clear();
  // SQLite accepts CREATE VIEW over a missing table and complains only when the view is read. The
  // last check of this test therefore matters: the list of views must still hold Big alone, with
  // no trace of Broken.
  AnswerEditor({{"Broken", "SELECT nope FROM missing_table"}});
  Form->Action(actAddView)->trigger();
  ASSERT_EQ(Dialogs->MessageTexts().size(), 1);
  EXPECT_TRUE(Dialogs->MessageTexts().first().contains("no such table: main.missing_table"))
      << Dialogs->MessageTexts().first().toStdString();
  EXPECT_FALSE(Object("Broken"));
  EXPECT_EQ(RunSqlite(File, {"SELECT name FROM sqlite_master WHERE type = 'view'"}), QStringList{"Big"});
}

TEST_F(CustomViewsTest, ConvertingACustomViewMakesItADatabaseView) {
  ASSERT_TRUE(State->ProjectModel.AddCustomView("CV1", kJoin, false));
  ASSERT_TRUE(State->ProjectModel.AddCustomView("Blank", "SELECT id FROM orders", false));
  // The blank statement is set on the object afterwards, past the describing that AddCustomView
  // does, as the aim is a custom view that could not have been added this way.
  Object("Blank").SetCustomViewStatement("   ");
  ASSERT_TRUE(State->ProjectModel.AddCustomView("Bad", "SELECT id FROM orders", false));
  Object("Bad").SetCustomViewStatement("SELECT gone FROM orders");
  // Setting the statement alone does not describe it. The refresh does, and records the failure as
  // the status that the conversion looks at.
  State->ProjectModel.RefreshCustomView("Bad");
  const QString badStatus = Object("Bad").StatusText();
  ASSERT_FALSE(badStatus.isEmpty());
  Form->BrowseData();

  Select("Custom Views", "Bad");
  Form->Action(actConvertCustomView)->trigger();
  // The one message is the refusal itself: a custom view in error is turned down without the
  // question whether to convert being asked.
  EXPECT_EQ(Dialogs->MessageTexts(),
            QStringList{"The Custom View has error, please fix it first.\r\n\r\nError: " + badStatus});
  Dialogs->Clear();
  Select("Custom Views", "Blank");
  Form->Action(actConvertCustomView)->trigger();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Missing SQL."});

  // Cancel on the question changes nothing.
  Dialogs->Clear();
  Select("Custom Views", "CV1");
  // The answer must be queued before the trigger, since the question is shown while the action
  // runs.
  Dialogs->AnswerMessage(mrCancel);
  Form->Action(actConvertCustomView)->trigger();
  EXPECT_EQ(Dialogs->MessageTexts(),
            QStringList{"Are you sure you want to convert Custom View 'CV1' to database view? This action cannot be undone."});
  EXPECT_EQ(Object("CV1").TableType(), "CUSTOMVIEW");

  Dialogs->Clear();
  Select("Custom Views", "CV1");
  Dialogs->AnswerMessage(mrOK);
  Form->Action(actConvertCustomView)->trigger();
  // The single message is the question. A second one would be an error from the conversion.
  EXPECT_EQ(Dialogs->MessageTexts().size(), 1) << Dialogs->MessageTexts().join(" | ").toStdString();
  EXPECT_EQ(RunSqlite(File, {"SELECT name FROM sqlite_master WHERE type = 'view'"}), QStringList{"CV1"});
  ASSERT_TRUE(Object("CV1"));
  EXPECT_EQ(Object("CV1").TableType(), "VIEW");
  EXPECT_EQ(FieldNames(Object("CV1")), (QStringList{"id", "customer", "doubled"}));
  EXPECT_TRUE(Node("Views", "CV1"));
  EXPECT_FALSE(Node("Custom Views", "CV1"));
  EXPECT_EQ(Tree()->SelectedNode(), Node("Views", "CV1"));
}

// A database that keeps a new view's name in its own letter case (as one that folds names
// does): every place that named the custom view follows the view's name.
TEST_F(CustomViewsTest, AConversionThatChangesTheLetterCaseRepointsEveryReference) {
  ASSERT_TRUE(State->ProjectModel.AddCustomView("cv1", kJoin, false));
  ASSERT_TRUE(State->ProjectModel.AddReport("Sales", "cv1")) << State->ProjectModel.LastError().toStdString();
  TZKDatabase db = State->Project.Database();
  // From here to the relationships, one reference of each kind is set to the old name, so that a
  // kind the conversion forgets shows up as a leftover "cv1".
  State->Project.SetSecurityTable("cv1");
  State->Project.SetAuditTrailTable("cv1");
  db.SetUserLevelTable("cv1");
  db.SetUserLevelPrivTable("cv1");
  db.Tables().Item("orders").Fields().Item("customer").SetLinkTable("cv1");
  TZKRelationship master = State->Project.AddRelationship("cv1", "items");
  ASSERT_TRUE(master);
  master.AddFieldPair("id", "order_id");
  ASSERT_TRUE(State->Project.AddRelationship("orders", "cv1"));
  // This relationship does not involve the custom view and must come through unchanged.
  ASSERT_TRUE(State->Project.AddRelationship("orders", "items"));
  Form->BrowseData();

  // The command object is built by hand so that one hook can be replaced. The name is passed to
  // DoView by reference, so turning it to upper case there both creates the view as CV1 and
  // reports that name back to the command; the other hooks go to the form as they are.
  TCustomViewCommands::THooks hooks;
  hooks.DoView = [this](const QString& AAction, QString& AName, QString& ASql) {
    AName = AName.toUpper();
    return Form->DoView(AAction, AName, ASql);
  };
  hooks.ConnStr = [this] { return Form->GetConnStr(true); };
  hooks.GetNewName = [this](const QString& ABase) { return Form->GetNewName(ABase); };
  TCustomViewCommands commands(*State, *Tree(), hooks);
  Select("Custom Views", "cv1");
  Dialogs->AnswerMessage(mrOK);
  commands.dxBarBtnConvertCustomViewClick();
  EXPECT_EQ(Dialogs->MessageTexts().size(), 1) << Dialogs->MessageTexts().join(" | ").toStdString();
  EXPECT_EQ(RunSqlite(File, {"SELECT name FROM sqlite_master WHERE type = 'view'"}), QStringList{"CV1"});
  // Looking up the old spelling still finds the object, since the lookup ignores letter case. The
  // proof of the change is the TableName() check below.
  const TZKTable view = Object("cv1");
  ASSERT_TRUE(view);
  EXPECT_EQ(view.TableName(), "CV1");
  EXPECT_EQ(view.TableType(), "VIEW");
  EXPECT_EQ(State->Project.SecurityTable(), "CV1");
  EXPECT_EQ(State->Project.AuditTrailTable(), "CV1");
  EXPECT_EQ(db.UserLevelTable(), "CV1");
  EXPECT_EQ(db.UserLevelPrivTable(), "CV1");
  EXPECT_EQ(Object("Sales").SourceTable(), "CV1");
  EXPECT_EQ(Object("orders").Fields().Item("customer").LinkTable(), "CV1");
  QStringList pairs;
  for (int i = 1; i <= State->Project.RelationshipCount(); ++i) {
    const TZKRelationship r = State->Project.Relationship(i);
    pairs << r.MasterTable() + ">" + r.DetailTable();
  }
  // Sorting makes the comparison independent of the order of the relationships.
  pairs.sort();
  EXPECT_EQ(pairs, (QStringList{"CV1>items", "orders>CV1", "orders>items"}));
  // The first relationship added is still the first, and it must have kept its field pair:
  // changing the master's name may not cost it its fields.
  const TZKRelationship moved = State->Project.Relationship(1);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved.MasterTable(), "CV1");
  EXPECT_EQ(moved.FieldCount(), 1);
  EXPECT_EQ(moved.DetailField(1), "order_id");
  ASSERT_TRUE(Node("Views", "CV1"));
  // Node() would also find a node still labelled cv1, so the label itself is compared.
  EXPECT_EQ(Node("Views", "CV1")->Text(0), "CV1");
  EXPECT_EQ(Tree()->SelectedNode(), Node("Views", "CV1"));
  EXPECT_GE(State->ObjectNames.IndexOf("CV1"), 0);
  EXPECT_EQ(State->ObjectNames.Name(State->ObjectNames.IndexOf("CV1")), "CV1");
}

// Renaming in the editor: only the letter case, or onto a name in use (refused by the editor
// in any letter case, which stays open).
TEST_F(CustomViewsTest, EditingACustomViewsNameInLetterCaseOnlyAndOntoANameInUse) {
  ASSERT_TRUE(State->ProjectModel.AddCustomView("cv1", "SELECT id FROM orders", false));
  ASSERT_TRUE(State->ProjectModel.AddCustomView("Other", "SELECT id FROM items", false));
  ASSERT_TRUE(State->ProjectModel.AddReport("Sales", "cv1"));
  ASSERT_TRUE(State->Project.AddRelationship("cv1", "items"));
  Form->BrowseData();
  // The three names cover a table and another custom view, both in a different letter case, and a
  // report in its own. The message quotes the name as it was typed, not as it is stored.
  for (const char* taken : {"ORDERS", "other", "Sales"}) {
    Dialogs->Clear();
    Select("Custom Views", "cv1");
    AnswerEditor({{taken, "SELECT id FROM orders"}});
    Form->Action(actEditCustomView)->trigger();
    EXPECT_EQ(Dialogs->MessageTexts(), QStringList{QString("The name \"%1\" already exists.").arg(taken)}) << taken;
    EXPECT_EQ(Object("cv1").TableName(), "cv1") << taken;
  }
  Dialogs->Clear();
  Select("Custom Views", "cv1");
  // CV1 differs from the present name in letter case only. It must not be refused as taken,
  // although the check ignores case, and the report, the relationship, the node and the name list
  // must all take the new spelling.
  AnswerEditor({{"CV1", "SELECT id FROM orders"}});
  Form->Action(actEditCustomView)->trigger();
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty()) << Dialogs->MessageTexts().join(" | ").toStdString();
  ASSERT_TRUE(Object("cv1"));
  EXPECT_EQ(Object("cv1").TableName(), "CV1");
  EXPECT_EQ(Object("cv1").CustomViewStatement(), "SELECT id FROM orders");
  EXPECT_EQ(Object("Sales").SourceTable(), "CV1");
  EXPECT_EQ(State->Project.Relationship(1).MasterTable(), "CV1");
  ASSERT_TRUE(Node("Custom Views", "CV1"));
  EXPECT_EQ(Node("Custom Views", "CV1")->Text(0), "CV1");
  EXPECT_EQ(State->ObjectNames.Name(State->ObjectNames.IndexOf("cv1")), "CV1");
}

// The database refuses the statement as a view's (SQLite takes no parameters in one), though
// it describes as a query: a failed ALTER keeps the old view in the database (dropped and made
// again inside one transaction), the model, the reports and the current objects; a failed
// CREATE keeps the custom view.
TEST_F(CustomViewsTest, AViewStatementTheDatabaseRefusesChangesNothing) {
  const QString withParameter = "SELECT id, customer FROM orders WHERE id > ?";
  // The view is made in the file first and then entered in the project, so both sides know big
  // before the ALTER is tried.
  ASSERT_EQ(RunSqlite(File, {"CREATE VIEW big AS SELECT id FROM orders WHERE id > 10"}), QStringList());
  ASSERT_TRUE(State->ProjectModel.AddDatabaseView("big", "SELECT id FROM orders WHERE id > 10", false))
      << State->ProjectModel.LastError().toStdString();
  ASSERT_TRUE(State->ProjectModel.AddReport("BigReport", "big"));
  ASSERT_TRUE(State->ProjectModel.AddCustomView("cvp", "SELECT id FROM orders", false));
  Object("cvp").SetCustomViewStatement(withParameter);
  ASSERT_TRUE(State->ProjectModel.RefreshCustomView("cvp")) << State->ProjectModel.LastError().toStdString();
  // An empty status is needed here: with an error recorded, the conversion would stop at its own
  // check and the database would never be asked.
  ASSERT_EQ(Object("cvp").StatusText(), "");
  Form->BrowseData();

  Select("Views", "big");
  // The current table and field are set to something other than the selected view, so the checks
  // after the failed ALTER can tell whether the command put them back.
  TZKTable orders = State->Project.Database().Table("orders");
  orders.Fields().SetCurrent("customer");
  AnswerEditor({{"big", withParameter}});
  Form->Action(actAlterView)->trigger();
  ASSERT_EQ(Dialogs->MessageTexts().size(), 1) << Dialogs->MessageTexts().join(" | ").toStdString();
  EXPECT_TRUE(Dialogs->MessageTexts().first().startsWith("big: ")) << Dialogs->MessageTexts().first().toStdString();
  // The whole stored text is compared, which shows that the old definition is back, not merely
  // some view of that name.
  EXPECT_EQ(RunSqlite(File, {"SELECT sql FROM sqlite_master WHERE name = 'big'"}),
            QStringList{"CREATE VIEW big AS SELECT id FROM orders WHERE id > 10"});
  EXPECT_EQ(FieldNames(Object("big")), QStringList{"id"});
  EXPECT_EQ(Object("BigReport").SourceTable(), "big");
  EXPECT_TRUE(Node("Views", "big"));
  ASSERT_TRUE(State->Current.GetCurrentTable());
  EXPECT_EQ(State->Current.GetCurrentTable().TableName(), "orders");
  EXPECT_EQ(State->Current.GetCurrentField().FieldName(), "customer");

  Dialogs->Clear();
  Select("Custom Views", "cvp");
  Dialogs->AnswerMessage(mrOK);
  Form->Action(actConvertCustomView)->trigger();
  // The first message is the question, answered with OK, and the second is the database's refusal,
  // which starts with the view's name.
  ASSERT_EQ(Dialogs->MessageTexts().size(), 2) << Dialogs->MessageTexts().join(" | ").toStdString();
  EXPECT_TRUE(Dialogs->MessageTexts().last().startsWith("cvp: ")) << Dialogs->MessageTexts().last().toStdString();
  EXPECT_EQ(Object("cvp").TableType(), "CUSTOMVIEW");
  EXPECT_EQ(Object("cvp").CustomViewStatement(), withParameter);
  EXPECT_TRUE(Node("Custom Views", "cvp"));
  EXPECT_FALSE(Node("Views", "cvp"));
  EXPECT_EQ(RunSqlite(File, {"SELECT count(*) FROM sqlite_master WHERE name = 'cvp'"}), QStringList{"0"});
}

TEST_F(CustomViewsTest, AddCustomViewSuggestsADatabaseViewUntilSwitchedOff) {
  ASSERT_TRUE(State->MessageBoxDlg);
  State->ShowAgainFlags[42] = true;
  // Yes: the editor opens as the view editor.
  Dialogs->AnswerDialog([](QDialog& ADlg) {
    // Should the editor come up first, without the suggestion, it is rejected here. The answer
    // queued next then never runs, start stays empty and the title check fails.
    return qobject_cast<TfrmQueryBuilder*>(&ADlg) ? int(QDialog::Rejected) : int(mrYes);
  });
  QStringList start;
  AnswerEditor({}, &start);
  Form->Action(actAddCustomView)->trigger();
  EXPECT_EQ(start.value(0), "View - View1");
  // Answering Yes does not switch the suggestion off, so the second trigger below asks again.
  EXPECT_TRUE(State->ShowAgainFlags[42]);
  // No: the custom view editor.
  Dialogs->AnswerDialog([](QDialog&) { return int(mrNo); });
  AnswerEditor({}, &start);
  Form->Action(actAddCustomView)->trigger();
  EXPECT_EQ(start.value(0), "Custom View - CustomView1");
}

// MySQL before 5.0.1 has no views: the suggestion is not made there (a version that is no
// number counts as 0); every other kind and later versions get it.
TEST_F(CustomViewsTest, TheViewSuggestionFollowsTheServersVersionOnMySql) {
  TZKDatabase db = State->Project.Database();
  // The version is one number, major * 10000 + minor * 100 + patch: 5.0.1 is 50001 and 10.6.11 is
  // 100611. "5.7" is not in that form, so it counts as 0 and gets no suggestion.
  const struct {
    const char* ServerType;
    const char* Version;
    bool Asked;
  } cases[] = {{"MySQL", "50000", false}, {"MySQL", "50001", true}, {"MySQL", "", false},
               {"MySQL", "5.7", false},   {"MySQL", "100611", true}, {"SQLite", "", true}};
  for (const auto& c : cases) {
    // Only the project's record of the server changes, while the connection stays on the SQLite
    // file. That works because each editor is cancelled and no statement is run.
    db.SetServerType(c.ServerType);
    db.SetServerVersion(c.Version);
    State->ShowAgainFlags[42] = true;
    Dialogs->Clear();
    QStringList asked;
    // An answer is queued for the box only where one is expected. If the box came up uninvited, it
    // would use up the editor's answer and leave start empty; if it failed to come, an answer
    // would be left over and Pending() would not be 0.
    if (c.Asked)  // the suggestion's box, answered No
      Dialogs->AnswerDialog([&asked](QDialog& ADlg) {
        asked << ADlg.metaObject()->className();
        return qobject_cast<TfrmQueryBuilder*>(&ADlg) ? int(QDialog::Rejected) : int(mrNo);
      });
    QStringList start;
    AnswerEditor({}, &start);
    Form->Action(actAddCustomView)->trigger();
    EXPECT_EQ(Dialogs->Pending(), 0) << c.ServerType << " " << c.Version;
    if (c.Asked) {
      EXPECT_FALSE(asked.contains("TfrmQueryBuilder")) << c.ServerType << " " << c.Version;
    }
    EXPECT_EQ(start.value(0), "Custom View - CustomView1") << c.ServerType << " " << c.Version;
  }
}

// The same paths on the servers: their describe, their quoting and their view statements.
class ServerCustomViewsTest : public AppTest {};

TEST_F(ServerCustomViewsTest, AddRefuseCreateAndConvertOnTheServers) {
  // Each pass makes its own scratch database, window and connection, so the kinds do not share
  // objects.
  for (const TServerKind& k : ServerKinds()) {
    SCOPED_TRACE(k.Type);
    REQUIRE_SERVER(k.Facts, "the test");
    TScratchDb db(k.Driver, k.Facts, QString());
    // Both Error() and Exec() give an error text, and an empty one means success. The checks below
    // on the server side rest on this.
    ASSERT_EQ(db.Error(), "");
    ASSERT_EQ(db.Exec("CREATE TABLE orders (id INTEGER PRIMARY KEY, customer VARCHAR(40))"), "");
    ASSERT_EQ(db.Exec("CREATE TABLE items (id INTEGER PRIMARY KEY, order_id INTEGER, price REAL)"), "");
    State->dmUniDac = std::make_unique<TdmUniDac>();
    TMainForm& form = Create();
    auto* tab = Find<TDatabaseTab>("tabDatabase");
    tab->cbDbType->setCurrentText(k.Type);
    tab->cbDbServer->setEditText(k.Facts.host);
    tab->edDbPort->setText(QString::number(k.Facts.port));
    tab->edUID->setText(k.Facts.user);
    tab->edPWD->setText(k.Facts.password);
    tab->cbDbName->setEditText(db.Name());
    form.BtnConnectClick();
    ASSERT_EQ(State->ProjectModel.DatabaseCount(), 1) << Dialogs->MessageTexts().join(" | ").toStdString();
    State->ShowAgainFlags[42] = false;
    // Clears the earlier messages and queues one try at the editor. The name and statement are
    // copied into the inner function because it runs only when the action opens the dialog.
    auto answer = [&](const QString& AName, const QString& ASql) {
      Dialogs->Clear();
      Dialogs->AnswerDialog([AName, ASql](QDialog& ADlg) {
        auto* qb = qobject_cast<TfrmQueryBuilder*>(&ADlg);
        if (!qb) return int(QDialog::Rejected);
        qb->edName->setText(AName);
        qb->memSQL->setPlainText(ASql);
        qb->OKClick();
        return qb->result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
      });
    };
    answer("cv1", kJoin);
    form.Action(actAddCustomView)->trigger();
    EXPECT_TRUE(Dialogs->MessageTexts().isEmpty()) << Dialogs->MessageTexts().join(" | ").toStdString();
    TZKTable cv = State->Project.Database().Tables().Item("cv1");
    ASSERT_TRUE(cv);
    EXPECT_EQ(FieldNames(cv), (QStringList{"id", "customer", "doubled"}));

    answer("cv2", "DELETE FROM orders");
    form.Action(actAddCustomView)->trigger();
    ASSERT_EQ(Dialogs->MessageTexts().size(), 1);
    EXPECT_TRUE(Dialogs->MessageTexts().first().startsWith("Cannot describe custom view cv2: it is not a SELECT statement"))
        << Dialogs->MessageTexts().first().toStdString();
    EXPECT_FALSE(State->Project.Database().Tables().Item("cv2"));
    // A plain query must still succeed after the refused DELETE.
    EXPECT_EQ(db.Exec("SELECT 1"), "");

    answer("big", "SELECT id FROM orders WHERE id > 10");
    form.Action(actAddView)->trigger();
    EXPECT_TRUE(Dialogs->MessageTexts().isEmpty()) << Dialogs->MessageTexts().join(" | ").toStdString();
    ASSERT_TRUE(State->Project.Database().Tables().Item("big"));
    EXPECT_EQ(State->Project.Database().Tables().Item("big").TableType(), "VIEW");

    Dialogs->Clear();
    Window->findChild<TObjectTreeDock*>()->SelectQuietly("Custom Views", "cv1", QString());
    Dialogs->AnswerMessage(mrOK);
    form.Action(actConvertCustomView)->trigger();
    EXPECT_EQ(Dialogs->MessageTexts().size(), 1) << Dialogs->MessageTexts().join(" | ").toStdString();
    // The handle is fetched anew, since the one from before the conversion was taken while cv1 was
    // still a custom view.
    cv = State->Project.Database().Tables().Item("cv1");
    ASSERT_TRUE(cv);
    EXPECT_EQ(cv.TableType(), "VIEW");
    EXPECT_EQ(FieldNames(cv), (QStringList{"id", "customer", "doubled"}));
    EXPECT_EQ(db.Exec("SELECT * FROM cv1"), "");

    // Dropping the view: asked first, No keeps it; Yes drops it in the database and the project.
    auto* tree = Window->findChild<TObjectTreeDock*>();
    // The loop's own answer hides the function of the same name inside this block. No has to come
    // first, because Yes removes the view that the No pass checks.
    for (const int answer : {int(mrNo), int(mrYes)}) {
      Dialogs->Clear();
      tree->SelectQuietly("Views", "big", QString());
      Dialogs->AnswerMessage(answer);
      form.Action(actDeleteView)->trigger();
      EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Are you sure you want to delete 'big'?"});
      if (answer == mrNo) {
        EXPECT_TRUE(State->Project.Database().Tables().Item("big"));
        EXPECT_EQ(db.Exec("SELECT * FROM big"), "");
      }
    }
    EXPECT_FALSE(State->Project.Database().Tables().Item("big"));
    // An error is expected here: big is gone from the server, while cv1 beside it can still be
    // read.
    EXPECT_NE(db.Exec("SELECT * FROM big"), "");
    EXPECT_EQ(db.Exec("SELECT * FROM cv1"), "");
    // The window is closed before the pass ends, because db is destroyed there and the window is
    // still connected to that database. The form reference must not be used after this.
    Window.reset();
  }
}
