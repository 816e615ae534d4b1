// The Table tab on the real component: the object's options and its page options read from and
// written to the project, the filter editor's drop and the multi-page dialog.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "libs/ui/tpropertygrid.h"
#include "libs/ui/tqzmessageboxdlg.h"
#include "program/core/tpropertyops.h"
#include "program/dialogs/tfrmmultipage.h"
#include "program/dialogs/tsqlbuilderform.h"
#include "program/panels/table/ttabletab.h"
#include "support/appfixture.h"

namespace {

class TableTabTest : public TAppFixture {
 protected:
  void SetUp() override {
    TAppFixture::SetUp();
    OpenInComponent(ProjectsFile("Tasks.vnx", testsupport::ProjectXml("Tasks", {"tasks:TABLE=id:3:0:4:pk,title:202:40,state:202:20",
                                                                               "notes:TABLE=body:202:40",
                                                                               "people:TABLE=name:202:40"})));
    ASSERT_TRUE(State->Project);
    State->ObjectNames.Clear();
    for (const char* name : {"tasks", "notes", "people"}) State->ObjectNames.Add(name, 0);
  }
  TZKTable Current(const QString& AName) {
    const TZKDatabase db = State->LoadedDatabase();
    EXPECT_TRUE(db);
    const TZKTable t = db ? db.Table(AName) : TZKTable();
    EXPECT_TRUE(State->Current.GetCurrentTable() && State->Current.GetCurrentTable().TableName() == AName);
    return t;
  }
  static void Post(TPropertyGrid* AGrid, const QString& ARow, const QVariant& AValue) {
    TPropertyRow* row = AGrid->RowByName(ARow);
    ASSERT_TRUE(row) << ARow.toStdString();
    ASSERT_TRUE(AGrid->PostValue(row, AValue));
  }
};

TEST_F(TableTabTest, TheGridsAreMadeWhenAnObjectIsLoaded) {
  TTableTab tab(*State, nullptr);
  EXPECT_EQ(tab.findChild<TPropertyGrid*>("vgTable"), nullptr);
  Current("tasks");
  tab.LoadTableOptions();
  EXPECT_EQ(tab.findChild<TPropertyGrid*>("vgTable"), tab.vgTable());
  EXPECT_EQ(tab.vgTable()->RowByName("vgrTableName")->Text(), "tasks");
}

TEST_F(TableTabTest, ShowsAndWritesTheObjectsOptions) {
  TTableTab tab(*State, nullptr);
  TZKTable tasks = Current("tasks");
  tasks.SetInlineEdit(true);
  tasks.SetReturnOnEdit("_VIEW");
  tasks.SetReturnOnAdd("Orders?x=1");
  tasks.SetRecPerPage(15);
  tasks.SetUseGlobalTableOptions(false);
  tab.LoadTableOptions();
  TPropertyGrid* g = tab.vgTable();
  EXPECT_EQ(g->RowByName("vgrTableName")->Text(), "tasks");
  EXPECT_TRUE(g->RowByName("vgrTblInlineEdit")->Value().toBool());
  EXPECT_FALSE(g->RowByName("vgrTblGridAdd")->Value().toBool());
  EXPECT_EQ(g->RowByName("vgrReturnOnEdit")->Text(), "View Page");
  EXPECT_EQ(g->RowByName("vgrReturnOnAdd")->Text(), "Orders?x=1") << "a typed page passes unchanged";
  EXPECT_EQ(tab.vgTableOptions()->RowByName("vgrRecPerPage")->Value().toInt(), 15);

  Post(g, "vgrTblGridAdd", true);
  Post(g, "vgrTblCheckConcurrentUpdate", true);
  Post(g, "vgrReturnOnGridAdd", "list page (grid-add)");
  Post(g, "vgrReturnOnEdit", "my/page");
  EXPECT_TRUE(tasks.GridAdd());
  EXPECT_TRUE(tasks.CheckConflicts());
  EXPECT_EQ(tasks.ReturnOnGridAdd(), "_GRIDADD");
  EXPECT_EQ(tasks.ReturnOnEdit(), "my/page");
  TPropertyGrid* o = tab.vgTableOptions();
  Post(o, "vgrPageSizes", " 10, 20 ,50 ");
  Post(o, "vgrSortType", "Multiple column");
  Post(o, "vgrPagerStyle", "NextPrev");
  EXPECT_EQ(tasks.PageSizes(), "10,20,50");
  EXPECT_EQ(tasks.SortType(), 2);
  EXPECT_EQ(tasks.PagerStyle(), 2);
}

TEST_F(TableTabTest, MakingAnObjectTheDefaultClearsTheOthersAndKeepsItCurrent) {
  TTableTab tab(*State, nullptr);
  State->Project.Database().Tables().Item("people").SetDefault(true);
  TZKTable notes = Current("notes");
  tab.LoadTableOptions();
  Post(tab.vgTable(), "vgrTblDefault", true);
  EXPECT_EQ(State->Current.GetCurrentTable().TableName(), "notes");
  // A later edit reaches the object shown, not the last one visited.
  Post(tab.vgTable(), "vgrTblInlineAdd", true);
  const TZKTables all = State->Project.Database().Tables();
  for (int i = 1; i <= all.Count(); ++i) {
    const TZKTable t = all.ItemByIndex(i);
    EXPECT_EQ(t.Default(), t.TableName() == "notes") << t.TableName().toStdString();
    EXPECT_EQ(t.InlineAdd(), t.TableName() == "notes") << t.TableName().toStdString();
  }
}

TEST_F(TableTabTest, UseGlobalSettingsCopiesTheGlobalOnesWhenAskedAndKeyLessTablesGetNoSelectedExport) {
  TTableTab tab(*State, nullptr);
  TZKTable notes = Current("notes");
  tab.LoadTableOptions();
  ASSERT_TRUE(notes.UseGlobalTableOptions());
  // With a difference unticking asks; No keeps the table's own values, Yes copies the global ones.
  State->Project.SetRecPerPage(50);
  State->Project.SetExportType("SELECTED");
  for (const int answer : {int(mrNo), int(mrYes)}) {
    Post(tab.vgTableOptions(), "vgrUseGlobal", true);
    Dialogs->AnswerMessage(answer);
    Post(tab.vgTableOptions(), "vgrUseGlobal", false);
    EXPECT_FALSE(notes.UseGlobalTableOptions());
    EXPECT_EQ(Dialogs->MessageTexts().value(Dialogs->MessageTexts().size() - 1),
              "Do you want to copy global settings as table-specific settings?");
    EXPECT_EQ(notes.RecPerPage(), answer == mrYes ? 50 : 20);
  }
  EXPECT_EQ(notes.ExportType(), "PAGE") << "a table without key fields cannot keep 'Selected records'";
  EXPECT_EQ(tab.vgTableOptions()->RowByName("vgrRecPerPage")->Value().toInt(), 50) << "reloaded";
  // Equal to the global options now (the export type aside, made equal): unticking asks nothing.
  State->Project.SetExportType("PAGE");
  const qsizetype asked = Dialogs->MessageTexts().size();
  Post(tab.vgTableOptions(), "vgrUseGlobal", true);
  Post(tab.vgTableOptions(), "vgrUseGlobal", false);
  EXPECT_EQ(Dialogs->MessageTexts().size(), asked);

  // Choosing "Selected records" there: message 40, and "Current page" is stored.
  TqzMessageBoxDlg box;
  State->MessageBoxDlg = &box;
  State->ShowAgainFlags[40] = true;
  int shown = 0;
  Dialogs->AnswerDialog([&](QDialog& ADialog) {
    ++shown;
    ADialog.findChild<QPushButton*>("OK")->click();
    return ADialog.result();
  });
  Post(tab.vgTableOptions(), "vgrExportType", "Selected records");
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(box.DlgType, mtWarning);
  EXPECT_EQ(notes.ExportType(), "PAGE");
  EXPECT_EQ(tab.vgTableOptions()->RowByName("vgrExportType")->Text(), "Current page");
  State->MessageBoxDlg = nullptr;
}

TEST_F(TableTabTest, TheFilterEditorInsertsADroppedFieldQuotedAndEscapedAtTheCaret) {
  struct Case {
    const char* name;
    const char* start;
    const char* end;
    bool atStart;
    const char* language;
    const char* text;
  } cases[] = {
      {"state", "`", "`", false, "C#", "`state`"},
      {"a]b", "[", "]", false, "C#", "[a]]b]"},
      {"say \"hi\"", "\"", "\"", false, "C#", R"(\"say \"\"hi\"\"\")"},
      {"back\\slash", "`", "`", false, "C#", R"(`back\\slash`)"},
      {"state", "\"", "\"", true, "C#", R"("\"state\"")"},
      {"state", "\"", "\"", true, "VB", R"("""state""")"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TSQLBuilderForm::DroppedText(c.name, c.start, c.end, c.atStart, c.language), QString(c.text)) << c.name;

  Current("tasks");
  TSQLBuilderForm form(*State, nullptr);
  form.FTableName = "tasks";
  form.FormShow();
  ASSERT_EQ(form.tlWhereFlds()->topLevelItemCount(), 1);
  QTreeWidgetItem* root = form.tlWhereFlds()->topLevelItem(0);
  QStringList fields;
  for (int i = 0; i < root->childCount(); ++i) fields << root->child(i)->text(0);
  EXPECT_EQ(fields, (QStringList{"id", "title", "state"}));
  // No position under the mouse: the field goes in at the caret, the filter stays.
  form.mmWhere()->setPlainText("\" = 'open'\"");
  QTextCursor caret = form.mmWhere()->textCursor();
  caret.setPosition(1);
  form.mmWhere()->setTextCursor(caret);
  form.DropField("state", -1);
  EXPECT_EQ(form.mmWhere()->toPlainText(), R"("\"state\" = 'open'")");
  form.DropField("", 0);
  EXPECT_EQ(form.mmWhere()->toPlainText(), R"("\"state\" = 'open'")") << "the table itself inserts nothing";
  // From the Filter row: the text on OK, trimmed, is the object's filter; Cancel keeps it.
  TTableTab tab(*State, nullptr);
  tab.LoadTableOptions();
  for (const bool ok : {true, false}) {
    Dialogs->AnswerDialog([ok](QDialog& ADialog) {
      auto* dlg = qobject_cast<TSQLBuilderForm*>(&ADialog);
      EXPECT_TRUE(dlg && dlg->FTableName == "tasks");
      if (dlg) dlg->mmWhere()->setPlainText(ok ? "  \"state = 'open'\"  " : "\"discarded\"");
      return int(ok ? QDialog::Accepted : QDialog::Rejected);
    });
    tab.EditFilter();
    EXPECT_EQ(State->LoadedDatabase().Tables().Item("tasks").Filter(), "\"state = 'open'\"");
    EXPECT_EQ(tab.vgTable()->RowByName("vgrTblFilter")->Text(), "\"state = 'open'\"");
  }
  // A table not among the objects lists nothing.
  form.FTableName = "missing";
  form.FormShow();
  EXPECT_EQ(form.tlWhereFlds()->topLevelItemCount(), 0);
}

TEST_F(TableTabTest, PageCountAndMultiPageReadPageNumbersByOneRuleAndTheLabelsRoundTrip) {
  TZKTable tasks = Current("tasks");
  const TZKFields fields = tasks.Fields();
  struct Case {
    QList<int> pages;  // of id, title, state
    int count;
    bool multi;
  } cases[] = {{{1, 1, 1}, 1, false}, {{1, 2, 2}, 2, true}, {{1, 7, 1}, 1, false},
               {{-1, 0, 0}, 0, false}, {{2, 9, 2}, 2, true}, {{3, 3, 3}, 3, false}};
  for (const Case& c : cases) {
    for (int i = 0; i < 3; ++i) fields.ItemByIndex(i + 1).SetPageNo(c.pages[i]);
    EXPECT_EQ(GetPageCount(tasks), c.count) << c.pages[0] << c.pages[1] << c.pages[2];
    EXPECT_EQ(IsMultiPage(tasks), c.multi) << c.pages[0] << c.pages[1] << c.pages[2];
  }
  fields.ItemByIndex(1).SetPageNo(1);
  fields.ItemByIndex(2).SetPageNo(2);
  fields.ItemByIndex(3).SetPageNo(2);
  tasks.SetMultiPageLabels("Basics");
  TTableTab tab(*State, nullptr);
  tab.LoadTableOptions();
  EXPECT_EQ(tab.vgTable()->RowByName("vgrMultiPageLabels")->Text(), "Basics,Page 2");
  Dialogs->AnswerDialog([](QDialog& ADialog) {
    auto* list = ADialog.findChild<QTreeWidget*>("tlCaption");
    EXPECT_EQ(list->topLevelItemCount(), 2);
    list->topLevelItem(1)->setText(1, "More \"details\"");
    return int(QDialog::Accepted);
  });
  tab.EditPageLabels();
  EXPECT_EQ(tasks.MultiPageLabels(), R"(Basics|"More ""details""")");
  EXPECT_EQ(tab.vgTable()->RowByName("vgrMultiPageLabels")->Text(), "Basics,More \"details\"");
}

}  // namespace

// The Master/Detail list is loaded last, for the object the grids show, enabled for a plain object only.
TEST_F(TableTabTest, LoadsTheMasterDetailListLastAndEnablesItForAPlainObjectOnly) {
  OpenInComponent(ProjectsFile("Sales.vnx", testsupport::ProjectXml("Sales", {"orders:TABLE=id:3:0:4:pk,region:202:20",
                                                                             "sales:REPORT=region:202:20,amount:5"})));
  ASSERT_TRUE(State->Project);
  State->ObjectNames.Clear();
  for (const char* name : {"orders", "sales"}) State->ObjectNames.Add(name, 0);
  State->Project.Database().Tables().Item("sales").SetReportType("summary");
  TTableTab tab(*State, nullptr);
  QStringList loads;
  tab.LoadMasterDetail = [&](bool APlain) {
    loads << tab.vgTable()->RowByName("vgrTableName")->Text() + (APlain ? " plain" : " report");
  };
  for (const char* name : {"orders", "sales"}) {
    Current(name);
    tab.LoadTableOptions();
  }
  EXPECT_EQ(loads, (QStringList{"orders plain", "sales report"}));
}
