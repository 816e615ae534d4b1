// The Table tab on the real component: the object's options and its page options read from and
// written to the project, the filter editor's drop and the multi-page dialog.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>

#include "libs/ui/tpropertygrid.h"
#include "libs/ui/tqzmessageboxdlg.h"
#include "program/core/tpropertyops.h"
#include "program/dialogs/tfrmmultipage.h"
#include "program/dialogs/tsqlbuilderform.h"
#include "program/panels/table/ttabletab.h"
#include "support/appfixture.h"
#include "support/shownmessages.h"

namespace {

// Runs the Table tab, the filter editor and the page-label dialog against a project written to
// disk for each test. A test makes an object current, calls LoadTableOptions to fill the two
// grids, posts values into rows and then reads the project object back. The tab, the dialogs and
// the fixture share one State, so the current object has to be set before a load. Answers to
// dialogs and message boxes are queued before the call that opens them, because that call does not
// return until it is answered. The kinds fixture reuses these helpers on a project with tables,
// views and reports.
class TableTabTest : public TAppFixture {
 protected:
  // The base SetUp comes first because State and the project folder are used right after it.
  void SetUp() override {
    TAppFixture::SetUp();
    // Each string is one object: name and kind, then its fields after the equals sign. The tasks
    // table has a key field, while notes and people have none, which the export test relies on.
    OpenInComponent(ProjectsFile("Tasks.vnx", testsupport::ProjectXml("Tasks", {"tasks:TABLE=id:3:0:4:pk,title:202:40,state:202:20",
                                                                               "notes:TABLE=body:202:40",
                                                                               "people:TABLE=name:202:40"})));
    // A fatal failure here stops SetUp, and googletest then skips the test body, so no test works
    // on an empty project.
    ASSERT_TRUE(State->Project);
    State->ObjectNames.Clear();
    for (const char* name : {"tasks", "notes", "people"}) State->ObjectNames.Add(name, 0);
  }
  // Looking the table up through LoadedDatabase also makes it the current one, which the second
  // check confirms. LoadTableOptions depends on that, so tests call this even where they ignore
  // the returned object.
  TZKTable Current(const QString& AName) {
    const TZKDatabase db = State->LoadedDatabase();
    EXPECT_TRUE(db);
    // With no database an empty object is returned, so the checks report the failure instead of a
    // call on nothing.
    const TZKTable t = db ? db.Table(AName) : TZKTable();
    EXPECT_TRUE(State->Current.GetCurrentTable() && State->Current.GetCurrentTable().TableName() == AName);
    return t;
  }
  // Takes the row by its name and posts the value as an edit, so the tab's own handlers convert
  // and store it.
  static void Post(TPropertyGrid* AGrid, const QString& ARow, const QVariant& AValue) {
    TPropertyRow* row = AGrid->RowByName(ARow);
    // An ASSERT leaves only this helper: the test goes on after a failed post, and its later
    // expectations may then fail as well.
    ASSERT_TRUE(row) << ARow.toStdString();
    ASSERT_TRUE(AGrid->PostValue(row, AValue));
  }
};

TEST_F(TableTabTest, TheGridsAreMadeWhenAnObjectIsLoaded) {
  TTableTab tab(*State, nullptr);
  // No grid exists after construction alone; the first LoadTableOptions makes it. Code that
  // reaches for the grid's rows must therefore load an object first.
  EXPECT_EQ(tab.findChild<TPropertyGrid*>("vgTable"), nullptr);
  Current("tasks");
  tab.LoadTableOptions();
  EXPECT_EQ(tab.findChild<TPropertyGrid*>("vgTable"), tab.vgTable());
  EXPECT_EQ(tab.vgTable()->RowByName("vgrTableName")->Text(), "tasks");
}

TEST_F(TableTabTest, ShowsAndWritesTheObjectsOptions) {
  TTableTab tab(*State, nullptr);
  // The object is a handle on the project's data: values set here are seen by the tab, and what
  // the tab posts below is read back through the same variable.
  TZKTable tasks = Current("tasks");
  tasks.SetInlineEdit(true);
  tasks.SetReturnOnEdit("_VIEW");
  tasks.SetReturnOnAdd("Orders?x=1");
  tasks.SetRecPerPage(15);
  // With the global options off, the page options grid shows the table's own values, here the 15
  // records per page set just above.
  tasks.SetUseGlobalTableOptions(false);
  tab.LoadTableOptions();
  TPropertyGrid* g = tab.vgTable();
  EXPECT_EQ(g->RowByName("vgrTableName")->Text(), "tasks");
  EXPECT_TRUE(g->RowByName("vgrTblInlineEdit")->Value().toBool());
  EXPECT_FALSE(g->RowByName("vgrTblGridAdd")->Value().toBool());
  // The stored token _VIEW is shown as the caption "View Page". Text that is no known token, such
  // as Orders?x=1, is shown as it is.
  EXPECT_EQ(g->RowByName("vgrReturnOnEdit")->Text(), "View Page");
  EXPECT_EQ(g->RowByName("vgrReturnOnAdd")->Text(), "Orders?x=1") << "a typed page passes unchanged";
  EXPECT_EQ(tab.vgTableOptions()->RowByName("vgrRecPerPage")->Value().toInt(), 15);

  Post(g, "vgrTblGridAdd", true);
  Post(g, "vgrTblCheckConcurrentUpdate", true);
  // Posted in lower case, the caption still finds its token and _GRIDADD is stored. The next post,
  // my/page, matches no caption and is stored as typed.
  Post(g, "vgrReturnOnGridAdd", "list page (grid-add)");
  Post(g, "vgrReturnOnEdit", "my/page");
  EXPECT_TRUE(tasks.GridAdd());
  EXPECT_TRUE(tasks.CheckConflicts());
  EXPECT_EQ(tasks.ReturnOnGridAdd(), "_GRIDADD");
  EXPECT_EQ(tasks.ReturnOnEdit(), "my/page");
  TPropertyGrid* o = tab.vgTableOptions();
  // The blanks around each size are dropped on the way in, so " 10, 20 ,50 " is stored as
  // 10,20,50.
  Post(o, "vgrPageSizes", " 10, 20 ,50 ");
  // The row takes the caption but the table keeps a number: "Multiple column" is stored as 2, and
  // so is NextPrev for the pager.
  Post(o, "vgrSortType", "Multiple column");
  Post(o, "vgrPagerStyle", "NextPrev");
  EXPECT_EQ(tasks.PageSizes(), "10,20,50");
  EXPECT_EQ(tasks.SortType(), 2);
  EXPECT_EQ(tasks.PagerStyle(), 2);
}

TEST_F(TableTabTest, MakingAnObjectTheDefaultClearsTheOthersAndKeepsItCurrent) {
  TTableTab tab(*State, nullptr);
  // Another object is the default beforehand, so the post below has something to clear. Without it
  // the loop at the end could pass even if the old default were left standing.
  State->Project.Database().Tables().Item("people").SetDefault(true);
  TZKTable notes = Current("notes");
  tab.LoadTableOptions();
  Post(tab.vgTable(), "vgrTblDefault", true);
  // Clearing the flag on the other objects must not leave one of them current, since the tab's
  // next edit goes to an object of the project.
  EXPECT_EQ(State->Current.GetCurrentTable().TableName(), "notes");
  // A later edit reaches the object shown, not the last one visited.
  Post(tab.vgTable(), "vgrTblInlineAdd", true);
  const TZKTables all = State->Project.Database().Tables();
  // The project's collections count from 1, so the loop runs up to and including Count.
  for (int i = 1; i <= all.Count(); ++i) {
    const TZKTable t = all.ItemByIndex(i);
    // Comparing with the name test checks both sides at once: notes must have the flag and the
    // other two must not.
    EXPECT_EQ(t.Default(), t.TableName() == "notes") << t.TableName().toStdString();
    EXPECT_EQ(t.InlineAdd(), t.TableName() == "notes") << t.TableName().toStdString();
  }
}

TEST_F(TableTabTest, UseGlobalSettingsCopiesTheGlobalOnesWhenAskedAndKeyLessTablesGetNoSelectedExport) {
  TTableTab tab(*State, nullptr);
  TZKTable notes = Current("notes");
  tab.LoadTableOptions();
  // A newly opened table follows the global options. This is the starting point the ticking and
  // unticking below needs, so the test stops if it does not hold.
  ASSERT_TRUE(notes.UseGlobalTableOptions());
  // With a difference unticking asks; No keeps the table's own values, Yes copies the global ones.
  State->Project.SetRecPerPage(50);
  State->Project.SetExportType("SELECTED");
  // No has to come before Yes: after No the table still has its own 20 records per page, which
  // differs from the global 50, so the second round asks again. After Yes the values are equal.
  for (const int answer : {int(mrNo), int(mrYes)}) {
    // Ticked again in each round, so that the post of false is a real change.
    Post(tab.vgTableOptions(), "vgrUseGlobal", true);
    // The answer is queued before the post, because the question comes up while the value is being
    // posted.
    Dialogs->AnswerMessage(answer);
    Post(tab.vgTableOptions(), "vgrUseGlobal", false);
    EXPECT_FALSE(notes.UseGlobalTableOptions());
    // The list of message texts grows over the whole test, so the question of this round is its
    // last entry.
    EXPECT_EQ(Dialogs->MessageTexts().value(Dialogs->MessageTexts().size() - 1),
              "Do you want to copy global settings as table-specific settings?");
    EXPECT_EQ(notes.RecPerPage(), answer == mrYes ? 50 : 20);
  }
  // Yes copied the global SELECTED as well, but notes has no key field, so the copy ends as PAGE.
  EXPECT_EQ(notes.ExportType(), "PAGE") << "a table without key fields cannot keep 'Selected records'";
  EXPECT_EQ(tab.vgTableOptions()->RowByName("vgrRecPerPage")->Value().toInt(), 50) << "reloaded";
  // Equal to the global options now (the export type aside, made equal): unticking asks nothing.
  State->Project.SetExportType("PAGE");
  // The count is taken before the two posts and compared after them, since the earlier questions
  // are still in the list.
  const qsizetype asked = Dialogs->MessageTexts().size();
  Post(tab.vgTableOptions(), "vgrUseGlobal", true);
  Post(tab.vgTableOptions(), "vgrUseGlobal", false);
  EXPECT_EQ(Dialogs->MessageTexts().size(), asked);

  // Choosing "Selected records" there: message 40, and "Current page" is stored.
  TqzMessageBoxDlg box;
  // The show-again messages go through this box. It is a local object, so State must let go of it
  // before the test returns.
  State->MessageBoxDlg = &box;
  // The flag says that message 40 is still wanted; the dialog below is expected exactly once.
  State->ShowAgainFlags[40] = true;
  int shown = 0;
  // The handler presses the box's own OK button, so the result comes from the button's code and
  // not from a number made up here.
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
  // Reset before the local box is destroyed, or State would be left with a dangling pointer.
  State->MessageBoxDlg = nullptr;
}

TEST_F(TableTabTest, TheFilterEditorInsertsADroppedFieldQuotedAndMakesItAStringOnlyAtTheStart) {
  // A name, the opening and closing quote of the database, whether the drop is at the very start,
  // the script language, and the text expected. Quoting doubles a closing quote inside the name:
  // a]b between brackets becomes [a]]b].
  struct Case {
    const char* name;
    const char* start;
    const char* end;
    // At the start the quoted name is also put in a string of the language. With double quotes as
    // the database's quote, state becomes "\"state\"" in C# and """state""" in VB.
    bool atStart;
    const char* language;
    const char* text;
  } cases[] = {
      {"state", "`", "`", false, "C#", "`state`"},
      {"a]b", "[", "]", false, "C#", "[a]]b]"},
      // Inside the filter nothing is escaped: the user writes the string around it.
      {"say \"hi\"", "\"", "\"", false, "C#", R"("say ""hi""")"},
      {"back\\slash", "`", "`", false, "C#", R"(`back\slash`)"},
      // At the very start the name opens the string: its quotes escaped for the language, a
      // backslash left as it is.
      {"state", "\"", "\"", true, "C#", R"("\"state\"")"},
      {"back\\slash", "`", "`", true, "C#", R"("`back\slash`")"},
      {"state", "\"", "\"", true, "VB", R"("""state""")"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TSQLBuilderForm::DroppedText(c.name, c.start, c.end, c.atStart, c.language), QString(c.text)) << c.name;

  Current("tasks");
  TSQLBuilderForm form(*State, nullptr);
  // FormShow reads the table name to fill the field tree, so it is set first. FormShow is called
  // directly because the form is not shown in this part.
  form.FTableName = "tasks";
  form.FormShow();
  // Fatal, because the next line takes the first item and the ones after it use that pointer.
  ASSERT_EQ(form.tlWhereFlds()->topLevelItemCount(), 1);
  QTreeWidgetItem* root = form.tlWhereFlds()->topLevelItem(0);
  QStringList fields;
  for (int i = 0; i < root->childCount(); ++i) fields << root->child(i)->text(0);
  // One child for each field, in the order of the table's definition.
  EXPECT_EQ(fields, (QStringList{"id", "title", "state"}));
  EXPECT_FALSE(root->icon(0).isNull()) << "the table's picture";
  EXPECT_FALSE(root->child(0)->icon(0).isNull()) << "a field's picture";
  // Dropped inside the filter: quoted only; at its start: the string's opening part.
  form.mmWhere()->setPlainText("\" = 'open'\"");
  form.DropField("state", 1);
  EXPECT_EQ(form.mmWhere()->toPlainText(), R"(""state" = 'open'")");
  // The drop was at position 1 and the quoted name has 7 characters, so the caret stands at 8 and
  // typing goes on behind the field.
  EXPECT_EQ(form.mmWhere()->textCursor().position(), 8) << "the caret right after the field";
  form.mmWhere()->setPlainText(" = 'open'\"");
  form.DropField("state", 0);
  EXPECT_EQ(form.mmWhere()->toPlainText(), R"("\"state\"" = 'open'")");
  // No position under the mouse: the field replaces the filter.
  form.DropField("title", -1);
  EXPECT_EQ(form.mmWhere()->toPlainText(), R"("title")");
  form.DropField("", 0);
  EXPECT_EQ(form.mmWhere()->toPlainText(), R"("title")") << "the table itself inserts nothing";
  // Enter does not break the line.
  form.mmWhere()->setFocus();
  QTest::keyClick(form.mmWhere(), Qt::Key_Return);
  EXPECT_EQ(form.mmWhere()->toPlainText(), R"("title")");
  // From the Filter row: the text on OK, trimmed, is the object's filter, with the note; Cancel keeps it.
  TqzMessageBoxDlg box;
  State->MessageBoxDlg = &box;
  // The guard is declared after the box and so runs before the box is destroyed, also when the
  // test is left early.
  auto noBox = qScopeGuard([this] { State->MessageBoxDlg = nullptr; });
  TTableTab tab(*State, nullptr);
  tab.LoadTableOptions();
  // OK comes first and stores a filter; the Cancel round then has to find that filter untouched,
  // and "discarded" must appear nowhere.
  for (const bool ok : {true, false}) {
    Dialogs->AnswerDialog([ok](QDialog& ADialog) {
      auto* dlg = qobject_cast<TSQLBuilderForm*>(&ADialog);
      // The editor has to open on the current object, whose name the tab hands over before the
      // dialog runs.
      EXPECT_TRUE(dlg && dlg->FTableName == "tasks");
      if (dlg) dlg->mmWhere()->setPlainText(ok ? "  \"state = 'open'\"  " : "\"discarded\"");
      return int(ok ? QDialog::Accepted : QDialog::Rejected);
    });
    // Set up before EditFilter, since the note comes up during that call.
    TShownMessages shown(*Dialogs, ok ? 1 : 0);
    tab.EditFilter();
    EXPECT_EQ(shown.Take(), ok ? QStringList{"Make sure that 'Filter' is a valid C# expression. If it is a string, it must be "
                                             "double-quoted."}
                               : QStringList{}) << "the note follows OK only";
    // Read from the loaded database again, so the check covers what the project holds; the next
    // line checks that the row was refreshed too.
    EXPECT_EQ(State->LoadedDatabase().Tables().Item("tasks").Filter(), "\"state = 'open'\"");
    EXPECT_EQ(tab.vgTable()->RowByName("vgrTblFilter")->Text(), "\"state = 'open'\"");
  }
  // A table not among the objects lists nothing.
  form.FTableName = "missing";
  // The second FormShow also shows that the tree is emptied first: the fields of tasks listed
  // earlier must be gone.
  form.FormShow();
  EXPECT_EQ(form.tlWhereFlds()->topLevelItemCount(), 0);
}

TEST_F(TableTabTest, PageCountClampsThePageNumbersMultiPageTakesThemAsStoredAndTheLabelsRoundTrip) {
  TZKTable tasks = Current("tasks");
  const TZKFields fields = tasks.Fields();
  // The count and the multi-page answer are checked apart because they treat odd numbers
  // differently. With 1, 7, 1 the 7 is more than the three fields and the count stays 1, yet the
  // object is multi-page. Negative numbers give a count of 0.
  struct Case {
    QList<int> pages;  // of id, title, state
    int count;
    // True exactly in the cases where the three stored numbers differ: 3, 3, 3 is not multi-page
    // although its count is 3, and -1, 0, 0 is although its count is 0.
    bool multi;
  } cases[] = {{{1, 1, 1}, 1, false}, {{1, 2, 2}, 2, true}, {{1, 7, 1}, 1, true},  {{-1, 0, 0}, 0, true},
               {{2, 9, 2}, 2, true},   {{3, 3, 3}, 3, false}, {{0, 0, 0}, 0, false}, {{-2, -2, -2}, 0, false},
               {{0, 1, 1}, 1, true}};
  for (const Case& c : cases) {
    // The fields count from 1 and the list of pages from 0, hence i + 1.
    for (int i = 0; i < 3; ++i) fields.ItemByIndex(i + 1).SetPageNo(c.pages[i]);
    EXPECT_EQ(GetPageCount(tasks), c.count) << c.pages[0] << c.pages[1] << c.pages[2];
    EXPECT_EQ(IsMultiPage(tasks), c.multi) << c.pages[0] << c.pages[1] << c.pages[2];
  }
  fields.ItemByIndex(1).SetPageNo(1);
  fields.ItemByIndex(2).SetPageNo(2);
  fields.ItemByIndex(3).SetPageNo(2);
  // One label for two pages: the second page has none of its own and is shown as "Page 2".
  tasks.SetMultiPageLabels("Basics");
  TTableTab tab(*State, nullptr);
  tab.LoadTableOptions();
  EXPECT_EQ(tab.vgTable()->RowByName("vgrMultiPageLabels")->Text(), "Basics,Page 2");
  Dialogs->AnswerDialog([](QDialog& ADialog) {
    auto* list = ADialog.findChild<QTreeWidget*>("tlCaption");
    EXPECT_EQ(list->topLevelItemCount(), 2);
    // Items and columns count from 0, so this is the label column of the second page. The quotes
    // in the text test the storing below.
    list->topLevelItem(1)->setText(1, "More \"details\"");
    return int(QDialog::Accepted);
  });
  tab.EditPageLabels();
  // Stored labels are joined by a bar, and one that contains quotes is put in quotes with the
  // inner ones doubled. The row shows them plain, joined by a comma.
  EXPECT_EQ(tasks.MultiPageLabels(), R"(Basics|"More ""details""")");
  EXPECT_EQ(tab.vgTable()->RowByName("vgrMultiPageLabels")->Text(), "Basics,More \"details\"");
}

}  // namespace

// The Master/Detail list is loaded last, for the object the grids show, enabled for a plain object only.
TEST_F(TableTabTest, LoadsTheMasterDetailListLastAndEnablesItForAPlainObjectOnly) {
  // Opens a second project in place of the one from SetUp, so the object names are filled anew as
  // well.
  OpenInComponent(ProjectsFile("Sales.vnx", testsupport::ProjectXml("Sales", {"orders:TABLE=id:3:0:4:pk,region:202:20",
                                                                             "sales:REPORT=region:202:20,amount:5"})));
  ASSERT_TRUE(State->Project);
  State->ObjectNames.Clear();
  for (const char* name : {"orders", "sales"}) State->ObjectNames.Add(name, 0);
  State->Project.Database().Tables().Item("sales").SetReportType("summary");
  TTableTab tab(*State, nullptr);
  QStringList loads;
  // The callback reads the name from the grid at the moment it is called. Had it run before the
  // grid was filled, the name noted would be wrong or the row missing.
  tab.LoadMasterDetail = [&](bool APlain) {
    loads << tab.vgTable()->RowByName("vgrTableName")->Text() + (APlain ? " plain" : " report");
  };
  for (const char* name : {"orders", "sales"}) {
    Current(name);
    tab.LoadTableOptions();
  }
  EXPECT_EQ(loads, (QStringList{"orders plain", "sales report"}));
}

namespace {

// A row is seen when it and its category are shown.
bool Seen(TPropertyGrid* AGrid, const char* AName) {
  // A missing row also answers false, which a check for a hidden row would accept; the expectation
  // here makes a misspelt or removed row fail anyway.
  TPropertyRow* row = AGrid->RowByName(AName);
  EXPECT_TRUE(row) << AName;
  // A row without a parent is judged by its own flag alone.
  return row && row->Visible() && (!row->Parent() || row->Parent()->Visible());
}

// The project of every kind of object: the Table tab shows each its rows.
class TableTabKindsTest : public TableTabTest {
 protected:
  // Calls the base of the base on purpose: the SetUp of TableTabTest would first open the Tasks
  // project, which these tests do not use.
  void SetUp() override {
    TAppFixture::SetUp();
    QByteArray xml = testsupport::ProjectXml(
        "Kinds", {"users:TABLE=id:3:0:4:pk,name:202:40", "orders:TABLE=id:3:0:4:pk", "totals:VIEW=n:3",
                  "picked:CUSTOMVIEW=a:3", "sales:REPORT=region:202:20", "matrix:REPORT=region:202:20",
                  "board:REPORT=", "letter:REPORT="});
    // Adds the report type to each report's XML before the file is written. The search text must
    // match the generated attributes exactly, as a replace that finds nothing reports no error and
    // the object would stay without its type.
    for (const auto& [name, type] : {std::pair{"sales", "summary"}, {"matrix", "crosstab"}, {"board", "dashboard"}, {"letter", "custom"}})
      xml.replace(QString(R"(TableName="%1" TableType="REPORT")").arg(name).toUtf8(),
                  QString(R"(TableName="%1" TableType="REPORT" ReportType="%2")").arg(name, type).toUtf8());
    OpenInComponent(ProjectsFile("Kinds.vnx", xml));
    ASSERT_TRUE(State->Project);
    State->ObjectNames.Clear();
    for (const char* name : {"users", "orders", "totals", "picked", "sales", "matrix", "board", "letter"}) State->ObjectNames.Add(name, 0);
    // Making users the security table is what gives it the registration rows; orders, a table with
    // a key as well, must not show them.
    State->Project.SetSecurityTable("users");
    Tab = std::make_unique<TTableTab>(*State, nullptr);
  }
  // The object becomes current first because LoadTableOptions fills the grids from the current
  // one.
  void Load(const char* AName) {
    State->Project.Database().Tables().SetCurrent(AName);
    Tab->LoadTableOptions();
  }
  std::unique_ptr<TTableTab> Tab;
};

}  // namespace

TEST_F(TableTabKindsTest, EveryRowIsThereAndShownForTheKindsItAppliesTo) {
  const char* const always[] = {"vgrTableName", "vgrTblGen", "vgrTblCaption", "vgrTblDefault"};
  // Shown for tables, views and custom views, and hidden for the four kinds of report.
  const char* const plainOnly[] = {
      "vgrTblFilter", "vgrTblDetailAdd", "vgrTblDetailEdit", "vgrTblDetailView", "vgrTblShowMultipleDetails",
      "vgrTblDetailShowCount", "vgrTblBasicSearch", "vgrTblBasicSearchDefault", "vgrBasicSearchType", "vgrTblSearch",
      "vgrTblModalSearch", "vgrTblSearchHighlight", "vgrTblAuditTrail", "vgrTblSendMailOnAdd", "vgrTblSendMailOnEdit",
      "vgrTblSendMailOnDelete", "vgrTblMultiPageType", "vgrMultiPageLabels", "vgrReturnOnAdd", "vgrReturnOnGridEdit"};
  const char* const searchRows[] = {"vgrTblExtendedBasicSearch", "vgrTblExtSearchFldPerRow"};
  const char* const reportRows[] = {"vgrTblExportPageBreakCount", "vgrTblShowReport", "vgrTblRptShowPageTotal",
                                    "vgrTblRptShowGrandTotal", "vgrShowCompactSummaryFooter", "vgrShowGroupHeaderAsRow"};
  TPropertyGrid* g = nullptr;
  // One line for each object with the groups of rows it should show. Summary and crosstab reports
  // share the report and search rows, while a dashboard shows none of the groups and a custom
  // report only the layout row.
  struct Kind {
    const char* name;
    bool plain, search, report, summary, crosstab, sort, layout, registration;
  } kinds[] = {
      {"users", true, true, false, false, false, true, false, true},
      {"orders", true, true, false, false, false, true, false, false},
      {"totals", true, true, false, false, false, true, false, false},
      {"picked", true, true, false, false, false, false, false, false},
      {"sales", false, true, true, true, false, true, false, false},
      {"matrix", false, true, true, false, true, true, false, false},
      {"board", false, false, false, false, false, false, false, false},
      {"letter", false, false, false, false, false, false, true, false},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    Load(k.name);
    g = Tab->vgTable();
    for (const char* row : always) EXPECT_TRUE(Seen(g, row)) << row;
    // Compared with the flag, so a row that wrongly stays visible from the object loaded before
    // fails just like one that is hidden.
    for (const char* row : plainOnly) EXPECT_EQ(Seen(g, row), k.plain) << row;
    for (const char* row : searchRows) EXPECT_EQ(Seen(g, row), k.search) << row;
    for (const char* row : reportRows) EXPECT_EQ(Seen(g, row), k.report) << row;
    EXPECT_EQ(Seen(g, "vgrTblRptShowDetails"), k.summary);
    EXPECT_EQ(Seen(g, "vgrTblRptShowSummaryView"), k.summary);
    EXPECT_EQ(Seen(g, "vgrTblRowSum"), k.crosstab);
    EXPECT_EQ(Seen(g, "vgrTableSort"), k.sort);
    EXPECT_EQ(Seen(g, "vgrIncludeFiles"), k.layout);
    EXPECT_EQ(Seen(g, "vgrRegisterMultiPage"), k.registration);
    EXPECT_EQ(Seen(g, "vgrReturnOnRegister"), k.registration);
    // Requires search criteria goes with the report settings of a report.
    EXPECT_EQ(Seen(g, "vgrTblShowBlankListPage"), k.plain || k.report);
    // The row is moved between categories on loading, not just hidden: it must be under catReport
    // for the two report kinds and back under catList for the others.
    EXPECT_EQ(g->RowByName("vgrTblShowBlankListPage")->Parent()->Name(), k.report ? "catReport" : "catList");
    // Present, and never shown.
    EXPECT_FALSE(Seen(g, "vgrOutputFolder"));
    EXPECT_FALSE(Seen(g, "vgrTblGenReport"));
    // The page options: the report paging for reports, the list, view and edit pages for plain objects.
    TPropertyGrid* o = Tab->vgTableOptions();
    EXPECT_EQ(Seen(o, "vgrGroupPerPage"), k.report);
    EXPECT_EQ(Seen(o, "vgrGroupPageSizes"), k.report);
    EXPECT_EQ(Seen(o, "vgrRecPerPage"), k.plain);
    EXPECT_EQ(Seen(o, "vgrExportCSV"), k.plain);
    EXPECT_EQ(Seen(o, "vgrExportPrint"), k.plain || k.report);
    // The dashboard and the custom report are left out, having neither list page nor report paging
    // for these rows to belong to.
    if (k.plain || k.report) {
      EXPECT_EQ(o->RowByName("vgrSortType")->Parent()->Caption(), k.report ? "Reports" : "List Page");
      EXPECT_EQ(o->RowByName("vgrExportType")->Parent()->Caption(), k.report ? "Reports" : "List Page");
    }
  }
  Load("letter");
  EXPECT_EQ(Tab->vgTable()->RowByName("vgrIncludeFiles")->Caption(), "Use layout");
  EXPECT_EQ(Tab->vgTable()->RowByName("vgrTblDetailView")->Caption(), "Master/Detail View (as Detail)");
}

TEST_F(TableTabKindsTest, TheNewRowsStoreTheirPropertiesAndTellWhatChanged) {
  QStringList changed;
  // Collects the name passed on each edit; an empty name stands for a change that may touch
  // several objects.
  Tab->ObjectChanged = [&](const QString& AName) { changed << AName; };
  Load("users");
  // The pointer is kept across the later loads, so the tab has to refill this grid and not make a
  // new one.
  TPropertyGrid* g = Tab->vgTable();
  const TZKTable users = State->Project.Database().Tables().Item("users");
  ASSERT_EQ(g->RowByName("vgrBasicSearchType")->Text(), "Exact match");
  Post(g, "vgrBasicSearchType", "All words");
  EXPECT_EQ(users.SearchType(), "AND");
  Post(g, "vgrBasicSearchType", "Exact match");
  // Exact match is stored as an empty text, so going back to it clears the AND of the choice
  // before.
  EXPECT_EQ(users.SearchType(), "");
  Post(g, "vgrTblExtSearchFldPerRow", 3);
  EXPECT_EQ(users.SearchFieldsPerRow(), 3);
  Post(g, "vgrTblDetailView", true);
  Post(g, "vgrTblSendMailOnEdit", true);
  Post(g, "vgrTblAuditTrail", true);
  EXPECT_TRUE(users.DetailView());
  EXPECT_TRUE(users.EmailOnEdit());
  EXPECT_TRUE(users.AuditTrail());
  Post(g, "vgrRegisterMultiPage", true);
  Post(g, "vgrReturnOnRegister", "View Page");
  // The two registration rows belong to the project and not to the table, though they are shown
  // among the table's rows.
  EXPECT_TRUE(State->Project.RegisterMultiPage());
  EXPECT_EQ(State->Project.ReturnOnRegister(), "_VIEW");
  Post(g, "vgrTblGen", false);
  EXPECT_FALSE(users.Generate());
  EXPECT_EQ(changed.last(), "users") << "the tree and the table grid show each edit";
  Post(g, "vgrTblDefault", true);
  EXPECT_EQ(changed.last(), "") << "every object's Default may have changed";
  // Loaded again so that the rows are filled from the stored values and not from what was just
  // posted.
  Load("users");
  EXPECT_EQ(g->RowByName("vgrReturnOnRegister")->Text(), "View Page");
  EXPECT_TRUE(g->RowByName("vgrRegisterMultiPage")->Value().toBool());
  EXPECT_EQ(g->RowByName("vgrTblExtSearchFldPerRow")->Value().toInt(), 3);

  // A report's own rows, and the page options' report paging.
  Load("sales");
  const TZKTable sales = State->Project.Database().Tables().Item("sales");
  Post(g, "vgrShowGroupHeaderAsRow", true);
  Post(g, "vgrShowCompactSummaryFooter", true);
  Post(g, "vgrTblRptShowGrandTotal", true);
  EXPECT_TRUE(sales.ShowGroupHeaderAsRow());
  EXPECT_TRUE(sales.ShowCompactSummaryFooter());
  EXPECT_TRUE(sales.GrandSummary());
  // The report gets its own page options before the reload, so that the two posts below go to the
  // report and not to the global options.
  sales.SetUseGlobalTableOptions(false);
  Load("sales");
  Post(Tab->vgTableOptions(), "vgrGroupPerPage", 7);
  Post(Tab->vgTableOptions(), "vgrGroupPageSizes", "5, 10");
  EXPECT_EQ(sales.GroupPerPage(), 7);
  EXPECT_EQ(sales.GroupPageSizes(), "5,10");
  Load("letter");
  Post(g, "vgrIncludeFiles", false);
  EXPECT_FALSE(State->Project.Database().Tables().Item("letter").IncludeCommonFiles());
}

TEST_F(TableTabKindsTest, TheButtonsOpenTheirEditorsAndPdfWarns) {
  QList<int> asked;
  Tab->ShowPropertyEditor = [&](int AId) { asked << AId; };
  Load("orders");
  // Emitting the signal stands for a click, with the row and the index of its button. The caption
  // row asks for editor 1, and the second button of the labels row for editor 15.
  emit Tab->vgTable()->ButtonClicked(Tab->vgTable()->RowByName("vgrTblCaption"), 0);
  emit Tab->vgTable()->ButtonClicked(Tab->vgTable()->RowByName("vgrMultiPageLabels"), 1);
  EXPECT_EQ(asked, (QList<int>{1, 15}));
  EXPECT_EQ(Tab->vgTable()->RowByName("vgrMultiPageLabels")->ButtonCount(), 2);
  // The PDF row warns once it is ticked, while its message is still wanted.
  TqzMessageBoxDlg box;
  State->MessageBoxDlg = &box;
  TShownMessages messages(*Dialogs);
  // The PDF row is then the table's own, and the value is read back from orders at the end.
  State->Project.Database().Tables().Item("orders").SetUseGlobalTableOptions(false);
  Load("orders");
  Post(Tab->vgTableOptions(), "vgrExportPDF", true);
  EXPECT_EQ(messages.Take(), QStringList{"Note that this feature requires PDF Export extension, click Tools->Extensions from the "
                                         "main menu to enable."});
  Post(Tab->vgTableOptions(), "vgrExportPDF", false);
  // Take hands out the messages since the last call, so an empty list means that unticking added
  // none.
  EXPECT_EQ(messages.Take(), QStringList{});
  EXPECT_FALSE(State->Project.Database().Tables().Item("orders").ExportPDF());
  State->MessageBoxDlg = nullptr;
}
