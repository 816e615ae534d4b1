// The multi-language property editor on the real component: the way to the option while the
// project is not multi-language, the property tree and its rows per property, texts per
// language written through the caption store and kept through save and open, reset, the
// customised marks, the project's languages as columns, find, import and export.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "program/shell/apptest.h"
#include "program/panels/html/thtmlgeneralpage.h"
#include "program/panels/html/thtmltab.h"
#include "program/panels/options/toptionstab.h"
#include "program/dialogs/tfrmsetting.h"
#include "program/editors/tfrmcaptions.h"
#include "program/panels/grids/tgridpage.h"
#include "support/testsupport.h"
#include "libs/ui/tpropertygrid.h"
#include "libs/ui/ttreegrid.h"
#include "libs/ui/ttreegridmodel.h"

namespace {

// Compared in full with the message shown, so a change of the wording in the program has to be
// made here too.
const QString kRefusal =
    "Multi-Language is not enabled. It must be enabled if you want to use Multi-Language Property Editor to set the "
    "properties.";

// Joins the text without escaping, so the arguments must not hold quotes, ampersands or angle
// brackets. The id is the key that texts are stored under, the name shows in the language dialog,
// and the description becomes the column caption in the editor.
QByteArray LanguageXml(const QString& AId, const QString& AName, const QString& ADesc) {
  return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><qz-language id=\"" + AId + "\" name=\"" + AName + "\" desc=\"" +
          ADesc + "\"><phrase id=\"AddBtn\" value=\"x\"/></qz-language>")
      .toUtf8();
}

// The grid as text: one line per row, indented by level, "text[picture]", then "|cell" per
// language on rows that have cells.
QStringList Dump(const TfrmCaptions& ADialog) {
  QStringList lines;
  for (TTreeGridNode* node : ADialog.GridModel()->AllRows()) {
    QString line = QString(node->Level() * 2, u' ') + node->Text(0) + "[" + QString::number(node->Picture) + "]";
    // A row that only groups others has no property behind its cells and ends after the picture,
    // as in "orders[0]". A row with empty cells still gets its bars, as in "customers[6]||", so
    // the two cases stay apart in a comparison.
    if (ADialog.CellProp(node, 1))
      for (int c = 1; c < ADialog.GridModel()->ColumnCount(); ++c) line += "|" + node->Text(c);
    lines << line;
  }
  return lines;
}

// Column 0 is the column of row names; the languages start at 1.
QStringList Columns(const TfrmCaptions& ADialog) {
  QStringList captions;
  for (int c = 0; c < ADialog.GridModel()->ColumnCount(); ++c) captions << ADialog.GridModel()->Column(c).Caption;
  return captions;
}

// Goes down one level per entry and matches letter case exactly. An unknown entry gives null, and
// an empty path gives the root.
TTreeGridNode* Row(const TfrmCaptions& ADialog, const QStringList& APath) {
  TTreeGridNode* node = ADialog.GridModel()->Root();
  for (const QString& text : APath) {
    node = ADialog.GridModel()->FindChild(node, text, Qt::CaseSensitive);
    if (!node) return nullptr;
  }
  return node;
}

// Types a text into a cell the way the in-place editor commits it.
bool Edit(const TfrmCaptions& ADialog, const QStringList& APath, int AColumn, const QString& AText) {
  TTreeGridNode* node = Row(ADialog, APath);
  if (!node) return false;
  const QModelIndex index = ADialog.GridModel()->IndexOf(node, AColumn);
  // A view asks the flags before it opens an editor, so they are asked here too; calling setData
  // alone would skip that step. The false result is what lets a test show that a cell takes no
  // text.
  if (!(ADialog.GridModel()->flags(index) & Qt::ItemIsEditable)) return false;
  return ADialog.GridModel()->setData(index, AText, Qt::EditRole);
}

// Opens the project Shop in the main window for each test, with three language files in a base
// folder under Home(). Making the project multi-language is a separate step, because one test
// needs the option off.
class CaptionsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Form = &Create();
    Base = Home() + "/base/";
    QDir().mkpath(Base + "languages");
    State->BaseFolder = Base;
    testsupport::WriteAll(Base + "languages/english.xml", LanguageXml("en-US", "English", "English (US)"));
    testsupport::WriteAll(Base + "languages/german.xml", LanguageXml("de-DE", "Deutsch", "Deutsch (DE)"));
    testsupport::WriteAll(Base + "languages/french.xml", LanguageXml("fr-FR", "Francais", "Francais (FR)"));
    // One object of each kind, which gives the row pictures expected below: 0 for the table, 6 for
    // the view, 8 for the report and 19 for the linked table. The report has no fields, so it
    // never gets rows under it in the field properties.
    File = ProjectsFile("Shop.vnx", testsupport::ProjectXml(
                                        "Shop", {"orders:TABLE=id:3:0:4:pk,customer:202:50,status:202:10",
                                                 "customers:VIEW=id:3,name:202:50", "sales:REPORT=",
                                                 "remote:LINKTABLE=code:202:5"}));
    Form->OpenProjFile(File, false);
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a project
    // that did not open.
    ASSERT_EQ(State->ProjectName(), "Shop");
  }
  // Multi-language with English and German, chosen in Tools > Languages.
  void MakeMultiLanguage() {
    State->Project.SetMultiLanguage(true);
    // The handler is queued before the action is triggered, because the dialog opens and closes
    // within trigger().
    Dialogs->AnswerDialog([](QDialog& ADialog) {
      auto* dlg = qobject_cast<TfrmSetting*>(&ADialog);
      if (!dlg) return int(QDialog::Rejected);
      // Posts a value to each row, so the outcome does not depend on which languages were ticked
      // when the dialog opened.
      for (TPropertyRow* row : dlg->vgSetting()->Rows())
        dlg->vgSetting()->PostValue(row, row->Caption() == "Francais" ? "False" : "True");
      return int(QDialog::Accepted);
    });
    Form->Action(actLanguages)->trigger();
    // The project keeps the languages as a comma-separated list of file names, not of ids such as
    // de-DE.
    ASSERT_EQ(State->Project.Languages(), "english.xml,german.xml");
  }
  // Looked up again on each call, so a test that reopens the project does not go on with a table
  // from before.
  TZKTable Table(const QString& AName) const { return State->Project.Database().Tables().Item(AName); }
  TZKLanguage Store() const { return State->Project.Language(); }
  // The editor opened by the main window on property AId; AHandler looks at it while it runs.
  void Open(int AId, const std::function<void(TfrmCaptions&)>& AHandler) {
    // Without this flag a dialog that never opened would go unnoticed, since the checks in the
    // handler would simply not run.
    bool ran = false;
    // Capturing by reference is enough here, because the handler runs inside the
    // ShowPropertyEditor call below, while the locals still exist.
    Dialogs->AnswerDialog([&](QDialog& ADialog) {
      auto* dlg = qobject_cast<TfrmCaptions*>(&ADialog);
      EXPECT_NE(dlg, nullptr) << ADialog.metaObject()->className();
      if (!dlg) return int(QDialog::Rejected);
      ran = true;
      AHandler(*dlg);
      return int(QDialog::Rejected);
    });
    Form->ShowPropertyEditor(AId);
    EXPECT_TRUE(ran);
  }
  TMainForm* Form = nullptr;
  QString Base;
  QString File;
};

}  // namespace

TEST_F(CaptionsTest, CaptionsEntryRefusesWithoutMultiLanguageAndLeadsToTheOption) {
  State->Project.SetMultiLanguage(false);
  // From the Tools menu and from a caption button of the grids: the same refusal.
  Form->ToolsMenuPopup();
  // The item stays enabled with the option off, because choosing it is what leads the user to the
  // option.
  ASSERT_TRUE(Form->Action(actMultiLangEditor)->isEnabled());
  Form->Action(actMultiLangEditor)->trigger();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{kRefusal});
  EXPECT_EQ(Dialogs->Prompts().last().Type, mtError);
  EXPECT_FALSE(Form->GridPageShown());
  EXPECT_EQ(Form->CurrentSettingsTab(), Find<TOptionsTab>());
  EXPECT_EQ(Find<TOptionsTab>()->CurrentPage(), TOptionsTab::opGeneral);

  // The option's row gets the focus (from another page of the tab).
  Find<TOptionsTab>()->ShowPage(TOptionsTab::opEmail);
  TPropertyGrid* grid = Find<TOptionsTab>()->Grid(TOptionsTab::opGeneral);
  ASSERT_NE(grid->RowByCaption("Multi-language"), nullptr);
  // Moves the focus off the option's row, so the next refusal has to bring back both the page and
  // the row.
  grid->SetFocusedRow(grid->Rows().first());
  Find<TGridPage>()->ShowPropertyEditor(4);
  EXPECT_EQ(Dialogs->MessageTexts(), (QStringList{kRefusal, kRefusal}));
  EXPECT_EQ(Find<TOptionsTab>()->CurrentPage(), TOptionsTab::opGeneral);
  ASSERT_NE(grid->FocusedRow(), nullptr);
  EXPECT_EQ(grid->FocusedRow()->Caption(), "Multi-language");
  EXPECT_EQ(grid->FocusedRow()->Name(), "chkMultiLang");
  // Only messages may have been shown: the refusal comes before any dialog is opened.
  for (const auto& prompt : Dialogs->Prompts()) EXPECT_NE(prompt.Kind, TScriptedDialogService::dkDialog);
}

TEST_F(CaptionsTest, CaptionsEntryOpensOnTheNodeOfTheId) {
  MakeMultiLanguage();
  // The ids are not positions in the tree: 15 is the second node and 19 the eleventh. The caption
  // of the first column follows the kind of object the property belongs to.
  const struct {
    int Id;
    const char* Caption;
    const char* FirstColumn;
  } cases[] = {{1, "Table Captions", "Table"},    {15, "Table Page Names", "Table/Field"},
               {9, "Menu Text", "Menu"},          {19, "Field Display Field #4", "Table/Field"},
               {7, "Site Title", "Property"},     {13, "Chart Primary Y Axis Title", "Chart"},
               {6, "Field User Values", "Table/Field"}};
  for (const auto& c : cases) {
    Open(c.Id, [&](TfrmCaptions& ADialog) {
      EXPECT_EQ(ADialog.PropertyId(), c.Id);
      ASSERT_NE(ADialog.tvProperty()->currentItem(), nullptr);
      EXPECT_EQ(ADialog.tvProperty()->currentItem()->text(0), c.Caption);
      EXPECT_EQ(ADialog.windowTitle(), QString("Multi-Language Property Editor (%1)").arg(c.Caption));
      EXPECT_EQ(Columns(ADialog), (QStringList{c.FirstColumn, "English (US)", "Deutsch (DE)"}));
    });
  }
  // An id without a property: nothing is selected, the grid stays empty.
  Open(0, [](TfrmCaptions& ADialog) {
    EXPECT_EQ(ADialog.PropertyId(), 0);
    EXPECT_EQ(ADialog.GridModel()->RowCount(), 0);
  });
  // The Tools item opens it on the table captions; the tree lists the properties in its order.
  Dialogs->AnswerDialog([](QDialog& ADialog) {
    auto& dlg = static_cast<TfrmCaptions&>(ADialog);
    QStringList nodes;
    for (int i = 0; i < dlg.tvProperty()->topLevelItemCount(); ++i) nodes << dlg.tvProperty()->topLevelItem(i)->text(0);
    EXPECT_EQ(nodes, (QStringList{"Table Captions", "Table Page Names", "Field Captions", "Field Edit Tag Title",
                                  "Field Error Message", "Field Image Tag Alt", "Field User Values",
                                  "Field Display Field #1", "Field Display Field #2", "Field Display Field #3",
                                  "Field Display Field #4", "Chart Caption", "Chart X Axis Title",
                                  "Chart Y Axis Title", "Chart Primary Y Axis Title", "Chart Secondary Y Axis Title",
                                  "Menu Text", "Site Title", "Site Footer Text"}));
    EXPECT_EQ(dlg.PropertyId(), 1);
    return int(QDialog::Rejected);
  });
  Form->Action(actMultiLangEditor)->trigger();
  // The handler casts without asking, so the class of the dialog is checked here by name.
  EXPECT_EQ(Dialogs->Prompts().last().DialogClass, "TfrmCaptions");
  EXPECT_EQ(Dialogs->Unanswered(), 0);
}

TEST_F(CaptionsTest, CaptionsGridRowsFollowTheProperty) {
  MakeMultiLanguage();
  const TZKTable orders = Table("orders");
  orders.SetCaption("Orders");
  orders.Fields().Item("customer").SetCaption("Customer");
  // Bars part the pairs, and a comma parts value and caption. Quotes and &#44; are two ways to
  // keep a comma inside a caption: the rows show "In, active" and "Extra,s".
  orders.Fields().Item("status").SetUserValues("A,Active|I,\"In, active\"|broken||X,Extra&#44;s");
  orders.Fields().Item("id").SetPageNo(1);
  orders.Fields().Item("customer").SetPageNo(2);
  orders.Fields().Item("status").SetPageNo(2);
  // Blanks part the labels and quotes hold one together, so page 1 is Main and page 2 is Second
  // page.
  orders.SetMultiPageLabels("Main \"Second page\"");
  ASSERT_TRUE(State->Model().AddChart("Chart1", "customers"));
  Table("customers").Charts().Item("Chart1").SetProperty("ChartXAxisName", "Names");
  State->Model().SetSetting("BodyTitle", "My Shop");
  const TZKLanguage store = Store();
  store.SetTableCaption("de-DE", "orders", "TblCaption", "Bestellungen");
  // The number at the end is that of the user value. 4 is X, so its German cell shows Extras while
  // the English one keeps the project's Extra,s.
  store.SetFieldCaption("de-DE", "orders", "status", "FldTagCaption4", "Extras");
  // Here the number is the page. English shows Details on page 2, and German falls back to the
  // label Second page.
  store.SetTableCaption("en-US", "orders", "TblPageCaption2", "Details");
  store.SetProjectCaption("de-DE", "BodyTitle", "Mein Laden");

  // An expected row reads name[picture]|English|German. A cell without a stored text shows the
  // project's own value, and stays empty if there is none: customer gives Customer twice, id gives
  // two empty cells. Orders has a German text, so its row reads Orders and Bestellungen.
  const struct {
    int Id;
    QStringList Rows;
  } cases[] = {
      {1, {"orders[0]|Orders|Bestellungen", "customers[6]||", "sales[8]||", "remote[19]||"}},
      {2,
       {"orders[0]", "  id[1]||", "  customer[1]|Customer|Customer", "  status[1]||", "customers[6]", "  id[1]||",
        "  name[1]||", "sales[8]", "remote[19]", "  code[1]||"}},
      // The third item is no pair (no row, but it keeps its number) and the empty one is
      // dropped: the last pair is number 4.
      {6, {"orders[0]", "  status[1]", "    A[9]|Active|Active", "    I[9]|In, active|In, active",
           "    X[9]|Extra,s|Extras", "customers[6]", "sales[8]", "remote[19]"}},
      {15, {"orders[0]", "  Page 1[10]|Main|Main", "  Page 2[10]|Details|Second page"}},
      {11, {"customers[6]", "  Chart1[15]|Names|Names"}},
      {7, {"Site Title[9]|My Shop|Mein Laden"}},
  };
  for (const auto& c : cases) {
    // Which objects are listed depends on the property. Number 6 keeps sales and remote with
    // nothing under them, while 15 and 11 list only the table that has pages or a chart.
    Open(c.Id, [&](TfrmCaptions& ADialog) { EXPECT_EQ(Dump(ADialog), c.Rows) << "property " << c.Id; });
  }
}

TEST_F(CaptionsTest, CaptionsMenuRowsNestUnderTheirParents) {
  MakeMultiLanguage();
  const auto add = [&](int AId, const QString& AText, int AParent, bool AShow = true, const QString& ASource = {}) {
    TZKMenuItemValues v;
    v.Id = AId;
    v.Text = AText;
    v.ParentId = AParent;
    v.Show = AShow;
    v.Source = ASource;
    // The order follows the id, so the expected rows do not depend on how equal positions would be
    // sorted.
    v.DisplayOrder = AId;
    // A failed ASSERT in a lambda leaves only the lambda. The test itself goes on with the item
    // missing and then fails in the comparison of the rows.
    ASSERT_TRUE(State->Project.AddMenuItem(v)) << State->Project.LastError().toStdString();
  };
  // -1 as the parent puts an item at the top level.
  add(31, "Reports", -1);
  // This source gives the row picture 5, where the other items get 4.
  add(32, "Sales", 31, true, "{REL}");
  // An item that is not shown gets no row, so Hidden is absent from the expected list.
  add(33, "Hidden", 31, false);
  add(34, "Home", -1);
  add(35, "Monthly", 32);
  Store().SetMenuCaption("de-DE", "35", "MenuText", "Monatlich");
  Open(9, [&](TfrmCaptions& ADialog) {
    EXPECT_EQ(Dump(ADialog), (QStringList{"Reports[4]|Reports|Reports", "  Sales[5]|Sales|Sales",
                                          "    Monthly[4]|Monthly|Monatlich", "Home[4]|Home|Home"}));
    // Column 2 is German. The cell's key is the menu item's id as text, the same "35" the caption
    // was stored under.
    EXPECT_EQ(ADialog.CellProp(Row(ADialog, {"Reports", "Sales", "Monthly"}), 2)->PropId, "35");
  });
}

TEST_F(CaptionsTest, CaptionsLanguagesAreTheProjectsLanguages) {
  MakeMultiLanguage();
  Open(2, [&](TfrmCaptions& ADialog) {
    ASSERT_EQ(ADialog.Languages().size(), 2);
    EXPECT_EQ(ADialog.Languages().at(0).Id, "en-US");
    EXPECT_EQ(ADialog.Languages().at(1).XmlFile, "german.xml");
    EXPECT_EQ(ADialog.CellProp(Row(ADialog, {"orders", "id"}), 2)->LangId, "de-DE");
  });
  // The columns do not follow this list: french.xml stands second here but becomes column 1. By id
  // or by caption German would come first in both projects, while the order of the file names fits
  // both.
  State->Project.SetLanguages("german.xml,french.xml");
  Open(2, [&](TfrmCaptions& ADialog) {
    EXPECT_EQ(Columns(ADialog), (QStringList{"Table/Field", "Francais (FR)", "Deutsch (DE)"}));
    EXPECT_EQ(ADialog.CellProp(Row(ADialog, {"orders", "id"}), 1)->LangId, "fr-FR");
  });
}

TEST_F(CaptionsTest, CaptionsEditedTextsAreWrittenAfterTheQuestionAndSurviveSaveAndOpen) {
  MakeMultiLanguage();
  Table("orders").Fields().Item("customer").SetTitle("Buyer");
  Open(3, [&](TfrmCaptions& ADialog) {
    // Object rows and the first column take no text.
    EXPECT_FALSE(Edit(ADialog, {"orders"}, 1, "x"));
    EXPECT_FALSE(Edit(ADialog, {"orders", "customer"}, 0, "x"));
    ASSERT_TRUE(Edit(ADialog, {"orders", "customer"}, 2, "Käufer"));
    // No: nothing is written, and the next property loads.
    Dialogs->AnswerMessage(mrNo);
    // The name is found without regard to letter case. The question names the property being left,
    // not the one being opened, and comes before the new rows are loaded.
    ADialog.SelectProperty("field captions");
    EXPECT_EQ(Dialogs->MessageTexts().last(), "Save the changes for Field Edit Tag Title?");
    EXPECT_EQ(Store().GetFieldCaption("de-DE", "orders", "customer", "FldTitle"), QString());
    EXPECT_EQ(ADialog.PropertyId(), 2);

    ADialog.SelectProperty("Field Edit Tag Title");
    ASSERT_TRUE(Edit(ADialog, {"orders", "customer"}, 2, "Käufer"));
    ASSERT_TRUE(Edit(ADialog, {"customers", "name"}, 1, "Full name"));
    Dialogs->AnswerMessage(mrYes);
    // Closing the dialog counts as leaving the property, so the button brings up the same question
    // as choosing another node.
    ADialog.findChild<QPushButton*>("Close")->click();
  });
  // Asked once per leaving, however many cells changed.
  EXPECT_EQ(Dialogs->MessageTexts(), (QStringList{"Save the changes for Field Edit Tag Title?",
                                                  "Save the changes for Field Edit Tag Title?"}));
  // Every cell of the property is written, the unchanged ones with what they showed.
  EXPECT_EQ(Store().GetFieldCaption("de-DE", "orders", "customer", "FldTitle"), "Käufer");
  // The English cell was never edited. It showed the field's own title, Buyer, and that text is
  // now stored for English.
  EXPECT_EQ(Store().GetFieldCaption("en-US", "orders", "customer", "FldTitle"), "Buyer");
  EXPECT_EQ(Store().GetFieldCaption("en-US", "customers", "name", "FldTitle"), "Full name");
  // The field has no title and the cell was left empty. An empty result reads the same whether an
  // empty text or nothing at all was stored.
  EXPECT_EQ(Store().GetFieldCaption("de-DE", "customers", "name", "FldTitle"), QString());
  EXPECT_EQ(Table("orders").Fields().Item("customer").Title(), "Buyer");  // the field's own value stays

  ASSERT_TRUE(State->Model().Save(File)) << State->Project.LastError().toStdString();
  ASSERT_TRUE(State->Model().Open(File, false)) << State->Project.LastError().toStdString();
  // The project was reopened through the model and not through the main window's OpenProjFile, so
  // the state is refreshed by hand before the editor opens.
  State->FetchProject();
  Open(3, [&](TfrmCaptions& ADialog) {
    EXPECT_EQ(Row(ADialog, {"orders", "customer"})->Text(2), "Käufer");
    EXPECT_EQ(Row(ADialog, {"customers", "name"})->Text(1), "Full name");
    // Unchanged: closing asks nothing.
    const int asked = int(Dialogs->MessageTexts().size());
    ADialog.findChild<QPushButton*>("Close")->click();
    EXPECT_EQ(Dialogs->MessageTexts().size(), asked);
  });
}

TEST_F(CaptionsTest, CaptionsChartMenuAndProjectTextsGoToTheirStores) {
  MakeMultiLanguage();
  ASSERT_TRUE(State->Model().AddChart("Totals", "orders"));
  TZKMenuItemValues v;
  v.Id = 7;
  v.Text = "Orders";
  ASSERT_TRUE(State->Project.AddMenuItem(v));
  Open(10, [&](TfrmCaptions& ADialog) {
    ASSERT_TRUE(Edit(ADialog, {"orders", "Totals"}, 2, "Summen"));
    // Each Yes is queued just before the step that uses it: the two changes of property take one
    // each, and reject() takes the last. Without them the edits would not reach the store.
    Dialogs->AnswerMessage(mrYes);
    ADialog.SelectProperty("Menu Text");
    ASSERT_TRUE(Edit(ADialog, {"Orders"}, 2, "Bestellungen"));
    Dialogs->AnswerMessage(mrYes);
    ADialog.SelectProperty("Site Footer Text");
    ASSERT_TRUE(Edit(ADialog, {"Site Footer Text"}, 1, "(c) Shop"));
    Dialogs->AnswerMessage(mrYes);
    ADialog.reject();
  });
  EXPECT_EQ(Store().GetChartCaption("de-DE", "orders", "Totals", "ChartCaption"), "Summen");
  EXPECT_EQ(Store().GetMenuCaption("de-DE", "7", "MenuText"), "Bestellungen");
  // The English text was not edited; it is the menu item's own text, written along with the German
  // one.
  EXPECT_EQ(Store().GetMenuCaption("en-US", "7", "MenuText"), "Orders");
  EXPECT_EQ(Store().GetProjectCaption("en-US", "FooterText"), "(c) Shop");
}

TEST_F(CaptionsTest, CaptionsResetDropsTheCustomisedTextsAndTheMark) {
  MakeMultiLanguage();
  const TZKLanguage store = Store();
  store.SetTableCaption("de-DE", "orders", "TblCaption", "Bestellungen");
  store.SetTableCaption("en-US", "customers", "TblCaption", "Clients");
  store.SetTableCaption("de-DE", "orders", "TblPageCaption1", "Haupt");
  store.SetTableCaption("de-DE", "orders", "TblPageCaption2", "Mehr");
  // There is no number 3. This gap is where the reset of the page names stops, so Vier is still
  // there at the end.
  store.SetTableCaption("de-DE", "orders", "TblPageCaption4", "Vier");
  store.SetFieldCaption("en-US", "orders", "id", "FldAlt", "Number");
  Open(1, [&](TfrmCaptions& ADialog) {
    // Bold marks a property with stored texts, whatever language or table they belong to. An
    // unknown caption gives false too, so a misspelt name would go unnoticed in the EXPECT_FALSE
    // checks.
    const auto bold = [&](const QString& ACaption) {
      for (int i = 0; i < ADialog.tvProperty()->topLevelItemCount(); ++i)
        if (ADialog.tvProperty()->topLevelItem(i)->text(0) == ACaption)
          return ADialog.tvProperty()->topLevelItem(i)->font(0).bold();
      return false;
    };
    EXPECT_TRUE(bold("Table Captions"));
    EXPECT_TRUE(bold("Table Page Names"));
    EXPECT_TRUE(bold("Field Image Tag Alt"));
    EXPECT_FALSE(bold("Field Captions"));
    EXPECT_FALSE(bold("Menu Text"));

    // Cancel keeps them.
    Dialogs->AnswerMessage(mrCancel);
    ADialog.Action("miReset")->trigger();
    EXPECT_EQ(Dialogs->MessageTexts().last(), "Reset all unicode phrases for 'Table Captions'? This action cannot be undone.");
    EXPECT_EQ(Row(ADialog, {"orders"})->Text(2), "Bestellungen");

    Dialogs->AnswerMessage(mrOK);
    ADialog.Action("miReset")->trigger();
    // One reset clears the property for all its tables and languages: the German text of orders
    // goes, and so does the English one of customers.
    EXPECT_EQ(store.GetTableCaption("de-DE", "orders", "TblCaption"), QString());
    EXPECT_EQ(store.GetTableCaption("en-US", "customers", "TblCaption"), QString());
    // The table has no caption of its own in this project, so no fallback fills the cell after the
    // reload.
    EXPECT_EQ(Row(ADialog, {"orders"})->Text(2), QString());  // reloaded
    EXPECT_FALSE(bold("Table Captions"));
    // The action does not depend on the mark and stays enabled when nothing is left to reset.
    EXPECT_TRUE(ADialog.Action("miReset")->isEnabled());

    // Numbered page names: up to the first number without texts.
    ADialog.SelectProperty("Table Page Names");
    Dialogs->AnswerMessage(mrOK);
    ADialog.Action("miReset")->trigger();
    EXPECT_EQ(Dialogs->MessageTexts().last(), "Reset all unicode phrases for 'Table Page Names'? This action cannot be undone.");
    EXPECT_EQ(store.GetTableCaption("de-DE", "orders", "TblPageCaption2"), QString());
    EXPECT_EQ(store.GetTableCaption("de-DE", "orders", "TblPageCaption4"), "Vier");
    // The mark goes although number 4 is still stored, because the texts are looked for from
    // number 1 up to the first gap.
    EXPECT_FALSE(bold("Table Page Names"));
    // The reset touches only the chosen property, so the text of this one and its mark remain.
    EXPECT_TRUE(bold("Field Image Tag Alt"));
    ADialog.reject();
  });
  EXPECT_EQ(Dialogs->Unanswered(), 0);
}

TEST_F(CaptionsTest, CaptionsFindMovesThroughTheFirstColumn) {
  MakeMultiLanguage();
  Open(2, [&](TfrmCaptions& ADialog) {
    // Finds part of a text without regard to letter case. Going down the rows, CUST first meets
    // the field customer under orders and then the view customers, which is the order miNextClick
    // follows.
    ADialog.miFindCurChange("CUST");
    EXPECT_TRUE(ADialog.Action("miNext")->isEnabled());
    ASSERT_NE(ADialog.Grid()->FocusedNode(), nullptr);
    EXPECT_EQ(ADialog.Grid()->FocusedNode(), Row(ADialog, {"orders", "customer"}));
    ADialog.miNextClick();
    EXPECT_EQ(ADialog.Grid()->FocusedNode(), Row(ADialog, {"customers"}));
    ADialog.miNextClick();  // no further match: stays
    EXPECT_EQ(ADialog.Grid()->FocusedNode(), Row(ADialog, {"customers"}));
    ADialog.miPrevClick();
    EXPECT_EQ(ADialog.Grid()->FocusedNode(), Row(ADialog, {"orders", "customer"}));
    // An empty text ends the search: it turns the step actions off and also takes the focus away
    // from the last match.
    ADialog.miFindCurChange("");
    EXPECT_FALSE(ADialog.Action("miPrev")->isEnabled());
    EXPECT_EQ(ADialog.Grid()->FocusedNode(), nullptr);
    ADialog.miFindCurChange("cod");
    EXPECT_EQ(ADialog.Grid()->FocusedNode(), Row(ADialog, {"remote", "code"}));
    // A text put into the box but not searched for is dropped on leaving it, and the last searched
    // text, cod, comes back.
    ADialog.edFind()->setText("typed");
    ADialog.miFindExit();
    EXPECT_EQ(ADialog.edFind()->text(), "cod");
  });
}

TEST_F(CaptionsTest, CaptionsDisplayFieldColumnsOfferTheLookupTablesFields) {
  MakeMultiLanguage();
  Table("orders").Fields().Item("customer").SetLinkTable("customers");
  Open(16, [&](TfrmCaptions& ADialog) {
    EXPECT_EQ(ADialog.GridModel()->Column(1).Kind, TGridColumnKind::List);
    // The choices belong to the columns but depend on the focused row, so moving the focus is what
    // refills them. customer is linked to customers and gets its fields, the same list in both
    // language columns; status has no link and gets none.
    ADialog.Grid()->FocusNode(Row(ADialog, {"orders", "customer"}), 1);
    const QStringList items = ADialog.GridModel()->Column(2).Items;
    // The leading empty entry lets the user clear a display field.
    EXPECT_EQ(items.value(0), QString());
    EXPECT_TRUE(items.contains("name")) << items.join(",").toStdString();
    EXPECT_EQ(ADialog.GridModel()->Column(1).Items, items);
    ADialog.Grid()->FocusNode(Row(ADialog, {"orders", "status"}), 1);
    EXPECT_TRUE(ADialog.GridModel()->Column(2).Items.isEmpty());
    // Filling the choices must not leave a bookmark of the current position behind.
    EXPECT_EQ(State->Current.BookmarkDepth(), 0);
  });
  Open(2, [&](TfrmCaptions& ADialog) { EXPECT_EQ(ADialog.GridModel()->Column(1).Kind, TGridColumnKind::Text); });
}

TEST_F(CaptionsTest, CaptionsExportAndImportGoThroughFiles) {
  MakeMultiLanguage();
  Store().SetTableCaption("de-DE", "orders", "TblCaption", "Bestellungen");
  // The extension is replaced on export: the file dialog answers captions.txt, but captions.xml is
  // written and no .txt file appears.
  const QString target = Home() + "/captions.txt";
  Open(1, [&](TfrmCaptions& ADialog) {
    // An unsaved change is asked about before the export.
    ASSERT_TRUE(Edit(ADialog, {"sales"}, 1, "Sales"));
    // The question and the file dialog both come up within trigger(), so both answers have to be
    // waiting before it.
    Dialogs->AnswerMessage(mrYes);
    Dialogs->AnswerFile(target);
    ADialog.Action("miExport")->trigger();
    EXPECT_EQ(Dialogs->MessageTexts().last(), "Save the changes for Table Captions?");
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo::exists(Home() + "/captions.xml"));

    // Clears the stored table captions first, so the texts checked below can only come from the
    // imported file.
    Store().ResetTableCaption("TblCaption");
    Dialogs->AnswerFile(Home() + "/captions.xml");
    ADialog.Action("miImport")->trigger();
    // The rows are read again without choosing the property anew, so the import reloads the grid
    // by itself. Sales was typed just before the export, so finding it here shows that the change
    // was saved before the file was written.
    EXPECT_EQ(Row(ADialog, {"orders"})->Text(2), "Bestellungen");
    EXPECT_EQ(Row(ADialog, {"sales"})->Text(1), "Sales");

    Dialogs->AnswerFile(Home() + "/missing.xml");
    ADialog.Action("miImport")->trigger();
    EXPECT_EQ(Dialogs->MessageTexts().last(), "File " + Home() + "/missing.xml does not exists.");
    // The tag is never closed, so the file exists but cannot be parsed. That gives a message of
    // its own, different from the one for a missing file.
    testsupport::WriteAll(Home() + "/broken.xml", "<captions");
    Dialogs->AnswerFile(Home() + "/broken.xml");
    ADialog.Action("miImport")->trigger();
    EXPECT_EQ(Dialogs->MessageTexts().last(), "Failed to load " + Home() + "/broken.xml");
    EXPECT_EQ(Dialogs->Prompts().last().Type, mtError);
  });
}

TEST_F(CaptionsTest, CaptionsHtmlButtonsOpenTheSiteTextsWithTheProjectsValues) {
  MakeMultiLanguage();
  State->Project.SetHtmlTitle("Shop online");
  State->Project.SetFooterText("Since 1999");
  Store().SetProjectCaption("de-DE", "FooterText", "Seit 1999");
  // The footer has a German text in the store, so only its English cell shows the project's value.
  // The title has none, and Shop online fills both cells.
  const struct {
    const char* Button;
    int Id;
    const char* Row;
  } cases[] = {{"edFooterTextButton1", 8, "Site Footer Text[9]|Since 1999|Seit 1999"},
               {"EditHTMLTitleButton1", 7, "Site Title[9]|Shop online|Shop online"}};
  for (const auto& c : cases) {
    bool ran = false;
    Dialogs->AnswerDialog([&](QDialog& ADialog) {
      auto& dlg = static_cast<TfrmCaptions&>(ADialog);
      ran = true;
      EXPECT_EQ(dlg.PropertyId(), c.Id);
      EXPECT_EQ(Dump(dlg), QStringList{c.Row});
      return int(QDialog::Rejected);
    });
    // The button belongs to the General page's row, shown while the row is focused.
    THtmlTab* tab = Find<THtmlTab>();
    tab->TabHTMLShow();
    TPropertyGrid* grid = tab->General()->Grid();
    // Cuts the seven letters of Button1 to get the name of the row: edFooterTextButton1 belongs to
    // edFooterText, and EditHTMLTitleButton1 to EditHTMLTitle.
    ASSERT_TRUE(grid->SetFocusedRow(grid->RowByName(QString(c.Button).chopped(7))));
    QToolButton* button = Find<QToolButton>(c.Button);
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_TRUE(ran) << c.Button;
  }
  // A named setting of the same name comes first.
  State->Model().SetSetting("FooterText", "From the setting");
  // The setting replaces only the fallback. English changes from Since 1999 to its text, while
  // German keeps Seit 1999, because a text stored for the language wins over both.
  Open(8, [&](TfrmCaptions& ADialog) {
    EXPECT_EQ(Dump(ADialog), QStringList{"Site Footer Text[9]|From the setting|Seit 1999"});
  });
}
