// The object tree and the table grid's rows: the project's objects by kind with their
// pictures, boxes and fields, the selection, the state boxes, the context menu, the order
// and the loaded-tables filter, all on the real component.
#include <QAction>
#include <algorithm>
#include <QMainWindow>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest/QTest>

#include "program/core/objectkinds.h"
#include "program/panels/database/tobjecttreedock.h"
#include "program/core/ttablegridrows.h"
#include "projectmodel/api/tzkconnectionvalues.h"
#include "support/appfixture.h"
#include "libs/ui/ticontable.h"
#include "libs/ui/ttreegrid.h"

namespace {

using ObjectTreeTest = TAppFixture;

QStringList Texts(const TTreeGridNode* AParent) {
  QStringList texts;
  for (int i = 0; i < AParent->ChildCount(); ++i) texts << AParent->Child(i)->Text(0);
  return texts;
}

// A project with an object of every kind: tables, a view, custom views (one in error),
// reports of each report type, a custom file and linked tables (one in error).
QByteArray EveryKindProject() {
  return testsupport::ProjectXml(
      "Kinds", {"orders:TABLE=id:3:0:4:pk,customer:202:50,hidden:3", "items:TABLE=line:3", "totals:VIEW=n:3",
                "picked:CUSTOMVIEW=a:3", "broken:CUSTOMVIEW=", "sales:REPORT=region:202:20,amount:5",
                "cross:REPORT=r:3,c:3,v:5,x:3,y:3", "board:REPORT=", "odd:REPORT=", "letter:REPORT=",
                "remote:LINKTABLE=k:3", "gone:LINKTABLE="});
}

class KindsTest : public TAppFixture {
 protected:
  void SetUp() override {
    TAppFixture::SetUp();
    OpenInComponent(ProjectsFile("Kinds.vnx", EveryKindProject()));
    Db = State->Project.Database();
    Tables = Db.Tables();
    Tables.Item("broken").SetStatusText("the statement does not run");
    Tables.Item("sales").SetReportType("summary");
    Tables.Item("cross").SetReportType("crosstab");
    Tables.Item("board").SetReportType("dashboard");
    Tables.Item("odd").SetReportType("Summary");  // not one of the four: exact comparison
    Tables.Item("letter").SetReportType("custom");
    Tables.Item("gone").SetStatusText("the source is missing");
    Tables.Item("orders").Fields().Item("hidden").SetAvailable(false);
    Tables.Item("items").SetGenerate(false);
  }
  TZKDatabase Db;
  TZKTables Tables;
};

}  // namespace

TEST_F(KindsTest, KindCodesFoldersAndPictures) {
  struct TCase {
    const char* Name;
    int Kind, Folder, Picture;
  };
  const TCase cases[] = {{"orders", okTable, 0, picTable},          {"totals", okView, 1, picView},
                         {"picked", okCustomView, 2, picCustomView}, {"broken", okCustomView, 2, picInvalidCustomView},
                         {"sales", okSummary, 3, picSummaryReport},  {"cross", okCrosstab, 3, picCrosstabReport},
                         {"board", okDashboard, 3, picDashboardReport}, {"odd", okOther, 3, picReport},
                         {"letter", okCustomFile, 4, picCustomFile}, {"remote", okLinkTable, 5, picLinkedTable}};
  for (const TCase& c : cases) {
    TZKTable table = Tables.Item(c.Name);
    EXPECT_EQ(ObjectKind(table), c.Kind) << c.Name;
    EXPECT_EQ(ObjectFolder(table), c.Folder) << c.Name;
    EXPECT_EQ(ObjectPicture(table), c.Picture) << c.Name;
  }
  // Invalid reports; a single blank counts as a status text.
  Tables.Item("sales").SetStatusText(" ");
  Tables.Item("cross").SetStatusText("x");
  EXPECT_EQ(GetReportImageIndex(Tables.Item("sales")), picInvalidSummaryReport);
  EXPECT_EQ(GetReportImageIndex(Tables.Item("cross")), picInvalidCrosstabReport);
  EXPECT_EQ(GetReportImageIndex(Tables.Item("orders")), picReport);
  EXPECT_EQ(GetReportType(Tables.Item("orders")), 0);
  EXPECT_TRUE(IsSummaryReport(Tables.Item("sales")));
  EXPECT_FALSE(IsSummaryReport(Tables.Item("odd")));
  EXPECT_TRUE(IsCustomReport(Tables.Item("letter")) && IsDashboardReport(Tables.Item("board")));
  // The report type alone decides a detail-summary field, whatever the type tag.
  TZKTable orders = Tables.Item("orders");
  orders.SetReportType("summary");
  EXPECT_FALSE(IsSummaryReport(orders));
  orders.Fields().Item("customer").SetGroupSeq(1);
  EXPECT_TRUE(IsDetailSummaryField(orders, orders.Fields().Item("customer")));
  orders.Fields().Item("id").SetList(false);
  EXPECT_FALSE(IsDetailSummaryField(orders, orders.Fields().Item("id")));
  orders.Fields().Item("id").SetList(true);
  EXPECT_TRUE(IsDetailSummaryField(orders, orders.Fields().Item("id")));
}

TEST_F(KindsTest, CrosstabFieldPredicates) {
  TZKTable cross = Tables.Item("cross");
  TZKFields fields = cross.Fields();
  struct TCase {
    const char* Field;
    int Row, Column, Value;
    bool Extended;
    bool Crosstab, IsRow, IsColumn, IsSummary, NotCrosstab;
  };
  const TCase cases[] = {
      {"r", 6, 0, 0, false, true, true, false, false, false},
      {"c", 0, 1, 0, false, true, false, true, false, false},
      {"v", 0, 0, 2, false, true, false, false, true, false},
      {"x", 7, 2, 0, true, true, false, false, false, false},  // only its extended-search part
      {"y", 0, 2, 0, false, false, false, false, false, true},
  };
  for (const TCase& c : cases) {
    TZKField field = fields.Item(c.Field);
    field.SetCrosstabRowId(c.Row);
    field.SetCrosstabColumnId(c.Column);
    field.SetCrosstabValueId(c.Value);
    field.SetExtendedSearch(c.Extended);
    EXPECT_EQ(IsCrosstabField(cross, field), c.Crosstab) << c.Field;
    EXPECT_EQ(IsCrosstabRowField(cross, field), c.IsRow) << c.Field;
    EXPECT_EQ(IsCrosstabColumnField(cross, field), c.IsColumn) << c.Field;
    EXPECT_EQ(IsCrosstabSummaryField(cross, field), c.IsSummary) << c.Field;
    EXPECT_EQ(IsNotCrosstabField(cross, field), c.NotCrosstab) << c.Field;
  }
  // Not a crosstab report: no field is a crosstab field nor a field it leaves out.
  TZKTable sales = Tables.Item("sales");
  EXPECT_FALSE(IsCrosstabField(sales, sales.Fields().Item("region")));
  EXPECT_FALSE(IsNotCrosstabField(sales, sales.Fields().Item("region")));
}

TEST_F(KindsTest, BrowseDataBuildsTreeAndObjectNames) {
  TObjectTreeDock dock(*State, nullptr);
  dock.BrowseData();
  TTreeGridNode* root = dock.RootNode();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Text(0), "shop.db");
  EXPECT_EQ(root->Picture, picDatabase);
  EXPECT_EQ(Texts(root), (QStringList{"Tables", "Views", "Custom Views", "Reports", "Custom Files", "Linked Tables"}));
  const QList<int> folderPictures = {34, 35, 70, 68, 119, 121};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(root->Child(i)->Picture, folderPictures.at(i));
  EXPECT_EQ(Texts(root->Child(0)), (QStringList{"orders", "items"}));
  EXPECT_EQ(Texts(root->Child(3)), (QStringList{"sales", "cross", "board", "odd"}));
  EXPECT_EQ(Texts(root->Child(4)), QStringList{"letter"});
  TTreeGridNode* orders = root->Child(0)->Child(0);
  EXPECT_EQ(Texts(orders), (QStringList{"id", "customer"}));  // "hidden" is not available
  EXPECT_EQ(orders->Child(0)->Picture, picKeyField);
  EXPECT_EQ(orders->Child(1)->Picture, picField);
  EXPECT_EQ(orders->StatePicture, 1);
  EXPECT_EQ(root->Child(0)->Child(1)->StatePicture, 2);
  EXPECT_FALSE(root->Child(5)->Child(1)->Enabled);  // the linked table in error is greyed
  EXPECT_TRUE(root->Child(5)->Child(0)->Enabled);
  EXPECT_EQ(dock.Tree()->isExpanded(dock.TreeModel()->IndexOf(root->Child(0))), true);
  EXPECT_EQ(dock.Tree()->isExpanded(dock.TreeModel()->IndexOf(orders)), false);

  const QList<QPair<QString, int>> kinds = {{"ORDERS", 1}, {"totals", 2}, {"broken", 3}, {"sales", 7},
                                            {"cross", 8},  {"board", 9},  {"odd", 0},    {"letter", 5},
                                            {"gone", 6}};
  ASSERT_EQ(State->ObjectNames.Count(), 12);
  for (const auto& [name, kind] : kinds)
    EXPECT_EQ(State->ObjectNames.Kind(State->ObjectNames.IndexOf(name)), kind) << name.toStdString();
}

TEST_F(KindsTest, GridRowsMirrorTheObjectsAndFoldersAggregate) {
  Tables.Item("sales").SetAdd(true);
  Tables.Item("orders").SetAdd(true);
  Tables.Item("items").SetAdd(false);
  Tables.Item("orders").SetSearchDefault("x");
  Tables.Item("orders").SetSearchFieldsPerRow(3);
  Tables.Item("sales").SetSearchFieldsPerRow(5);
  Tables.Item("orders").SetCaption("Orders");
  // Sequence No. is not gated, but it does not apply to reports: a report reads False however
  // it is set, a view and a linked table (it applies to them) read what they hold.
  for (const char* name : {"sales", "cross", "totals", "remote"}) Tables.Item(name).SetSequenceNo(true);
  TObjectTreeDock dock(*State, nullptr);
  TTreeGridModel& grid = *dock.TableGridModel();
  dock.BrowseData();
  ASSERT_EQ(grid.RowCount(), 6);
  TTreeGridNode* tables = grid.Root()->Child(0);
  TTreeGridNode* reports = grid.Root()->Child(3);
  TTreeGridNode* orders = tables->Child(0);
  TTreeGridNode* sales = reports->Child(0);
  EXPECT_TRUE(tables->Folder);
  EXPECT_EQ(orders->Text(colTableName), "orders");
  EXPECT_EQ(orders->Text(colTableCaption), "Orders");
  EXPECT_EQ(orders->Text(colTableAdd), "True");
  EXPECT_EQ(orders->Text(colTableSearchDefault), "x");
  EXPECT_EQ(orders->Text(colTableSearchFieldsPerRow), "3");
  EXPECT_EQ(orders->Picture, picTable);
  EXPECT_EQ(sales->Text(colTableAdd), "False");  // gated for reports
  EXPECT_EQ(sales->Text(colTableSearchFieldsPerRow), "0");
  EXPECT_EQ(sales->Text(colGenerate), "True");
  EXPECT_EQ(sales->Text(colSequenceNo), "False");
  EXPECT_EQ(FindObjectRow(&grid, "Reports", "cross")->Text(colSequenceNo), "False");
  EXPECT_EQ(FindObjectRow(&grid, "Views", "totals")->Text(colSequenceNo), "True");
  EXPECT_EQ(FindObjectRow(&grid, "Linked Tables", "remote")->Text(colSequenceNo), "True");
  EXPECT_EQ(orders->Text(colSequenceNo), "False");
  EXPECT_EQ(grid.Root()->Child(4)->Child(0)->Picture, picCustomFile);
  // Add: one of two tables -> mixed; Generate: one of two -> mixed; all reports generated.
  EXPECT_EQ(tables->Text(colTableAdd), MixedCheckValue);
  EXPECT_EQ(tables->Text(colGenerate), MixedCheckValue);
  EXPECT_EQ(reports->Text(colGenerate), "True");
  EXPECT_EQ(reports->Text(colTableAdd), "False");
  EXPECT_EQ(grid.data(grid.IndexOf(tables, colTableAdd), Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);
  EXPECT_EQ(grid.data(grid.IndexOf(orders, colTableSearch), Qt::CheckStateRole), QVariant());  // not written
  EXPECT_EQ(grid.data(grid.IndexOf(tables, colDefault), Qt::CheckStateRole), QVariant());  // a folder has no default
  EXPECT_TRUE(grid.data(grid.IndexOf(orders, colDefault), Qt::CheckStateRole).isValid());

  // A custom view whose statement fails: its row's picture follows, its node keeps its own.
  TZKTable picked = Tables.Item("picked");
  picked.SetStatusText("bad");
  TTreeGridNode* pickedNode = dock.FolderNode("Custom Views")->Child(0);
  dock.RefreshObjectRow(picked, pickedNode, grid.Root()->Child(2)->Child(0));
  EXPECT_EQ(grid.Root()->Child(2)->Child(0)->Picture, picInvalidCustomView);
  EXPECT_EQ(pickedNode->Picture, picCustomView);
  dock.RefreshObjectRow(TZKTable(), pickedNode, nullptr);  // nothing without both

  // An empty project database: the root and six empty folders, all reading "False".
  OpenInComponent(ProjectsFile("Empty.vnx", testsupport::ProjectXml("Empty", {"x:TABLE="})));
  State->Project.Database().Tables().Remove("x");
  dock.BrowseData();
  EXPECT_EQ(dock.RootNode()->ChildCount(), 6);
  for (int f = 0; f < 6; ++f)
    for (int column : TableCheckColumns())
      EXPECT_EQ(grid.Root()->Child(f)->Text(column), "False") << f << " " << column;
  EXPECT_EQ(State->ObjectNames.Count(), 0);
}

TEST_F(KindsTest, SelectionMakesObjectsAndFieldsCurrentUnlessRefused) {
  TObjectTreeDock dock(*State, nullptr);
  dock.BrowseData();
  QSignalSpy settings(&dock, &TObjectTreeDock::SettingsPageRequested);
  TTreeGridNode* orders = dock.FolderNode("Tables")->Child(0);
  TTreeGridNode* totals = dock.FolderNode("Views")->Child(0);
  dock.SelectNode(totals);
  EXPECT_EQ(Tables.CurrentTableName(), "totals");
  EXPECT_FALSE(dock.TreeUpdating);  // cleared when the handling ends
  dock.SelectNode(orders->Child(1));
  EXPECT_EQ(Tables.CurrentTableName(), "orders");
  EXPECT_EQ(Tables.Item("orders").Fields().CurrentFieldName(), "customer");
  dock.SelectNode(dock.FolderNode("Reports"));  // a folder moves nothing
  EXPECT_EQ(Tables.CurrentTableName(), "orders");
  dock.SelectNode(dock.RootNode());
  EXPECT_EQ(settings.count(), 1);
  // While the grids are being filled, an object cannot be selected; a folder can.
  dock.SelectNode(orders);
  dock.TreeUpdating = true;
  dock.SelectNode(totals);
  EXPECT_EQ(dock.SelectedNode(), orders);
  EXPECT_EQ(Tables.CurrentTableName(), "orders");
  dock.SelectNode(dock.FolderNode("Views"));
  EXPECT_EQ(dock.SelectedNode(), dock.FolderNode("Views"));
  dock.TreeUpdating = false;
  // A name the object list does not know stops the handling.
  State->ObjectNames.Delete(State->ObjectNames.IndexOf("totals"));
  dock.SelectNode(totals);
  EXPECT_EQ(Tables.CurrentTableName(), "orders");
}

TEST_F(KindsTest, StateBoxesToggleAndFollowTheModel) {
  TObjectTreeDock dock(*State, nullptr);
  dock.BrowseData();
  TTreeGridModel& grid = *dock.TableGridModel();
  TTreeGridNode* orders = dock.FolderNode("Tables")->Child(0);
  TTreeGridNode* items = dock.FolderNode("Tables")->Child(1);
  TTreeGridNode* ordersRow = grid.Root()->Child(0)->Child(0);
  dock.StateBoxClicked(orders);
  EXPECT_FALSE(Tables.Item("orders").Generate());
  EXPECT_EQ(orders->StatePicture, 2);
  EXPECT_EQ(ordersRow->Text(colGenerate), "False");  // the grid never shows an old value
  EXPECT_EQ(grid.Root()->Child(0)->Text(colGenerate), "False");  // neither table generated now
  dock.StateBoxClicked(items);
  EXPECT_TRUE(Tables.Item("items").Generate());
  EXPECT_EQ(items->StatePicture, 1);
  dock.StateBoxClicked(dock.FolderNode("Tables"));  // a folder has no box
  // The boxes follow the model: one name, all, a name no node carries.
  Tables.Item("orders").SetGenerate(true);
  Tables.Item("items").SetGenerate(false);
  dock.UpdateGenerateStates("items");
  EXPECT_EQ(orders->StatePicture, 2);
  EXPECT_EQ(items->StatePicture, 2);
  dock.UpdateGenerateStates("nothing");
  EXPECT_EQ(orders->StatePicture, 2);
  dock.UpdateGenerateStates("");
  EXPECT_EQ(orders->StatePicture, 1);
  // A node whose object is gone loses its box.
  Tables.Remove("items");
  dock.UpdateGenerateStates("");
  EXPECT_EQ(items->StatePicture, -1);
  EXPECT_TRUE(dock.HasTableGen());
  for (int i = 1; i <= Tables.Count(); ++i) Tables.ItemByIndex(i).SetGenerate(false);
  EXPECT_FALSE(dock.HasTableGen());
}

TEST_F(KindsTest, StateBoxClickOnTheViewTogglesOnlyOnTheBox) {
  QMainWindow window;
  auto* dock = new TObjectTreeDock(*State, &window);
  window.addDockWidget(Qt::LeftDockWidgetArea, dock);
  window.resize(600, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  dock->BrowseData();
  TTreeGridNode* orders = dock->FolderNode("Tables")->Child(0);
  const QRect rect = dock->Tree()->visualRect(dock->TreeModel()->IndexOf(orders));
  ASSERT_TRUE(rect.isValid());
  // On the text: selects, does not toggle.
  QTest::mouseClick(dock->Tree()->viewport(), Qt::LeftButton, {}, rect.center() + QPoint(rect.width() / 4, 0));
  EXPECT_TRUE(Tables.Item("orders").Generate());
  EXPECT_EQ(dock->SelectedNode(), orders);
  // On the box: toggles.
  QStyleOptionViewItem option;
  option.initFrom(dock->Tree());
  option.rect = rect;
  option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  const QRect box = dock->Tree()->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, dock->Tree());
  QTest::mouseClick(dock->Tree()->viewport(), Qt::LeftButton, {}, box.center());
  EXPECT_FALSE(Tables.Item("orders").Generate());
  EXPECT_EQ(orders->StatePicture % 3, 2);
  // Over the box it shows highlighted; away from it, plain again.
  dock->TreeView1MouseMove(box.center());
  EXPECT_EQ(orders->StatePicture, 5);
  EXPECT_EQ(dock->HotStateNode(), orders);
  dock->UpdateGenerateStates("");  // a highlighted box is left alone
  EXPECT_EQ(orders->StatePicture, 5);
  dock->StateBoxClicked(orders);
  EXPECT_EQ(orders->StatePicture, 4);
  dock->TreeView1MouseMove(rect.center() + QPoint(rect.width() / 4, 0));
  EXPECT_EQ(orders->StatePicture, 1);
  EXPECT_EQ(dock->HotStateNode(), nullptr);
  dock->TreeView1MouseMove(box.center());
  dock->BrowseData();  // the tree's nodes go: the node is forgotten
  EXPECT_EQ(dock->HotStateNode(), nullptr);
}

TEST_F(KindsTest, HintsAndContextMenuStates) {
  TObjectTreeDock dock(*State, nullptr);
  dock.BrowseData();
  Tables.Item("totals").SetStatusText("views get no hint");
  EXPECT_EQ(dock.TreeView1Hint(dock.FolderNode("Custom Views")->Child(1)), "Error: the statement does not run");
  EXPECT_EQ(dock.TreeView1Hint(dock.FolderNode("Linked Tables")->Child(1)), "Error: the source is missing");
  EXPECT_EQ(dock.TreeView1Hint(dock.FolderNode("Custom Views")->Child(0)), "");
  EXPECT_EQ(dock.TreeView1Hint(dock.FolderNode("Views")->Child(0)), "");
  EXPECT_EQ(dock.TreeView1Hint(dock.FolderNode("Views")), "");

  using TIds = QList<TActionId>;
  const TIds allAdds = {actAddView, actAddCustomView, actAddReport, actAddReportC, actAddReportD, actAddFile, actAddLinkTable};
  struct TCase {
    QString Folder;
    int Object;  // -1: the folder itself
    TIds On;
  };
  const TIds common = allAdds + TIds{actDeleteInvalidObjects};
  const TIds object = common + TIds{actSyncTable, actAddCustomField, actProperties};
  const QList<TCase> cases = {
      {"Tables", -1, common},
      {"Tables", 0, object},
      {"Views", 0, object + TIds{actAlterView, actDeleteView}},
      {"Custom Views", 1, object + TIds{actDeleteCustomView, actEditCustomView, actConvertCustomView}},
      {"Reports", 0, object + TIds{actDeleteReport, actEditReport}},
      {"Custom Files", 0, object + TIds{actDeleteFile, actEditFile}},
      {"Linked Tables", 0, object + TIds{actDeleteLinkTable}},
  };
  for (const TCase& c : cases) {
    TTreeGridNode* folder = dock.FolderNode(c.Folder);
    dock.SelectNode(c.Object < 0 ? folder : folder->Child(c.Object));
    TIds on;
    const QMap<TActionId, bool> states = dock.TreeViewPopupStates();
    for (auto it = states.begin(); it != states.end(); ++it)
      if (it.value()) on << it.key();
    std::sort(on.begin(), on.end());
    TIds expected = c.On;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(on, expected) << c.Folder.toStdString() << " " << c.Object;
  }
  // A field node: the custom-field commands only for a custom field.
  TTreeGridNode* customer = dock.FolderNode("Tables")->Child(0)->Child(1);
  dock.SelectNode(customer);
  EXPECT_FALSE(dock.TreeViewPopupStates().value(actEditCustomField));
  EXPECT_FALSE(dock.TreeViewPopupStates().value(actProperties));
  Tables.Item("orders").Fields().Item("customer").SetExpression("  upper(name) ");
  EXPECT_TRUE(dock.TreeViewPopupStates().value(actEditCustomField));
  EXPECT_TRUE(dock.TreeViewPopupStates().value(actDeleteCustomField));
  dock.SelectNode(dock.RootNode());
  EXPECT_TRUE(dock.TreeViewPopupStates().value(actProperties));
  // Without an invalid object the clean-up command is off.
  Tables.Remove("broken");
  Tables.Remove("gone");
  dock.BrowseData();
  EXPECT_FALSE(dock.TreeViewPopupStates().value(actDeleteInvalidObjects));
}

TEST_F(KindsTest, TreeFollowsTheModelsOrder) {
  TObjectTreeDock dock(*State, nullptr);
  dock.BrowseData();
  // Reports and custom files share a type tag; each folder moves only its own objects.
  Tables.Item("odd").SetDisplayOrder(0);
  Tables.Item("letter").SetDisplayOrder(-1);
  Tables.Item("items").SetDisplayOrder(-2);
  dock.UpdateTreeViewOrder("Reports");
  EXPECT_EQ(Texts(dock.FolderNode("Reports")), (QStringList{"odd", "sales", "cross", "board"}));
  EXPECT_EQ(Texts(dock.FolderNode("Tables")), (QStringList{"orders", "items"}));  // not asked
  dock.UpdateTreeViewOrder("Tables");
  EXPECT_EQ(Texts(dock.FolderNode("Tables")), (QStringList{"items", "orders"}));
  dock.UpdateTreeViewOrder("Nothing");
  // The fields of the selected object.
  TTreeGridNode* orders = dock.FolderNode("Tables")->Child(1);
  dock.SelectNode(orders);
  Tables.Item("orders").Fields().Item("customer").SetDisplayOrder(0);
  Tables.Item("orders").Fields().SetCurrent("id");
  dock.UpdateTreeViewOrder("FIELD");
  EXPECT_EQ(Texts(orders), (QStringList{"customer", "id"}));
  ASSERT_TRUE(dock.SelectedNode());
  EXPECT_EQ(dock.SelectedNode(), orders->Child(1)) << "the current field's node";
}

TEST_F(KindsTest, SortingAlphabeticallyAsksFirst) {
  TObjectTreeDock dock(*State, nullptr);
  dock.BrowseData();
  Dialogs->AnswerMessage(mrNo);
  dock.dxBarBtnSortTablesClick();
  EXPECT_EQ(Tables.ItemByIndex(1).TableName(), "orders");
  ASSERT_EQ(Dialogs->MessageTexts().size(), 1);
  EXPECT_EQ(Dialogs->MessageTexts().first(),
            "Are you sure you want to sort the tables alphabetically? Existing display order of tables will be lost.\r\n"
            "Fields and menu items will NOT be affected. This action cannot be undone.");
  Dialogs->AnswerMessage(mrYes);
  dock.dxBarBtnSortTablesClick();
  QStringList names;
  for (int i = 1; i <= Tables.Count(); ++i) names << Tables.ItemByIndex(i).TableName();
  EXPECT_EQ(names, (QStringList{"board", "broken", "cross", "gone", "items", "letter", "odd", "orders", "picked",
                                "remote", "sales", "totals"}));
  EXPECT_EQ(Texts(dock.FolderNode("Tables")), (QStringList{"items", "orders"}));
  EXPECT_EQ(dock.SelectedNode(), dock.RootNode());
}

TEST_F(KindsTest, SortClauseQuotesAndOrders) {
  TZKFields fields = Tables.Item("cross").Fields();
  EXPECT_EQ(GetTableSortClause(Tables.Item("cross"), "[", "]"), "");
  fields.Item("v").SetSortSeq(5);
  fields.Item("v").SetSortOrder("DESC");
  fields.Item("c").SetSortSeq(2);
  fields.Item("c").SetSortOrder("ASC");
  fields.Item("x").SetSortSeq(2);  // a second field of a position is ignored
  fields.Item("y").SetSortSeq(7);  // out of range
  EXPECT_EQ(GetTableSortClause(Tables.Item("cross"), "[", "]"), "[c] ASC, [v] DESC");
  EXPECT_EQ(GetTableSortClause(Tables.Item("cross"), "`", "`"), "`c` ASC, `v` DESC");
  EXPECT_EQ(GetTableSortClause(Tables.Item("cross"), "", ""), "c ASC, v DESC");
  EXPECT_EQ(GetTableSortClause(TZKTable(), "[", "]"), "");
}

namespace {

// A project on a real SQLite file whose schemas are read on demand.
class DynamicLoadTest : public TAppFixture {
 protected:
  void SetUp() override {
    TAppFixture::SetUp();
    Path = Home() + "/dyn.db";
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dynload");
      db.setDatabaseName(Path);
      ASSERT_TRUE(db.open());
      for (const char* sql : {"CREATE TABLE alpha (id INTEGER PRIMARY KEY, name TEXT)", "CREATE TABLE beta (b INTEGER)",
                              "CREATE TABLE gamma (g INTEGER)", "CREATE VIEW vw AS SELECT id FROM alpha"}) {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
      }
      db.close();
    }
    QSqlDatabase::removeDatabase("dynload");
    CreateComponent();
    ASSERT_TRUE(State->ProjectModel.NewProject("Dyn"));
    State->FetchProject();
    State->SetProjectName("Dyn");
    State->Project.SetDynamicLoad(true);
    TZKConnectionValues values;
    values.DbName = "DYN.DB";
    values.DbType = "SQLITE";
    values.DbPhyPath = Path;
    ASSERT_TRUE(State->ProjectModel.Connect(values)) << State->ProjectModel.LastError().toStdString();
    State->FetchProject();
  }
  QString Path;
};

}  // namespace

// An object the model cannot read when it is selected: its error in a box, the object stays
// unread without fields, and the tree goes on working.
TEST_F(DynamicLoadTest, AnObjectThatCannotBeReadShowsTheModelsErrorAndKeepsNoFields) {
  TObjectTreeDock dock(*State, nullptr);
  dock.BrowseData();
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dropper");
    db.setDatabaseName(Path);
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("DROP TABLE gamma"));
    db.close();
  }
  QSqlDatabase::removeDatabase("dropper");
  Dialogs->Clear();
  Dialogs->AnswerMessage(mrOK);
  dock.SelectNode(dock.FolderNode("Tables")->Child(2));
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Cannot read gamma: it is not in the database"});
  EXPECT_FALSE(State->Project.Database().Tables().Item("gamma").Loaded());
  EXPECT_EQ(dock.FolderNode("Tables")->Child(2)->ChildCount(), 0);
  // Another object still loads on selection.
  dock.SelectNode(dock.FolderNode("Tables")->Child(1));
  EXPECT_EQ(Texts(dock.FolderNode("Tables")->Child(1)), QStringList{"b"});
}

TEST_F(DynamicLoadTest, LoadedTablesFilterAndLoadingOnSelection) {
  TObjectTreeDock dock(*State, nullptr);
  TZKTables tables = State->Project.Database().Tables();
  ASSERT_FALSE(tables.Item("beta").Loaded());
  EXPECT_FALSE(dock.IsShowLoadedTablesOnly());  // the setting is off
  dock.BrowseData();
  EXPECT_EQ(Texts(dock.FolderNode("Tables")), (QStringList{"alpha", "beta", "gamma"}));
  EXPECT_EQ(dock.FolderNode("Tables")->Child(1)->ChildCount(), 0);
  // Selecting a table not read yet reads it: its field nodes appear.
  dock.SelectNode(dock.FolderNode("Tables")->Child(1));
  EXPECT_TRUE(tables.Item("beta").Loaded());
  EXPECT_EQ(Texts(dock.FolderNode("Tables")->Child(1)), QStringList{"b"});
  EXPECT_EQ(dock.LoadedTables(false), "alpha\r\nbeta\r\ngamma\r\nvw\r\n");
  // The filter: only loaded objects.
  dock.dxBarBtnShowLoadedTablesOnlyClick(true);
  EXPECT_TRUE(dock.IsShowLoadedTablesOnly());
  EXPECT_EQ(Texts(dock.FolderNode("Tables")), QStringList{"beta"});
  EXPECT_EQ(dock.FolderNode("Views")->ChildCount(), 0);
  EXPECT_EQ(dock.SelectedNode(), dock.FolderNode("Tables")->Child(0));  // the current table again
  EXPECT_TRUE(dock.IsLoaded("beta"));
  EXPECT_FALSE(dock.IsLoaded("gamma"));
  EXPECT_EQ(dock.LoadedTables(true), "beta\r\n");
  // The setting read as a number or text; anything else is off.
  for (const auto& [value, on] : QList<QPair<QString, bool>>{{"1", true}, {"0", false}, {"TRUE", true}, {"yes", false}}) {
    State->ProjectModel.SetSetting("ShowLoadedTablesOnly", value);
    EXPECT_EQ(dock.IsShowLoadedTablesOnly(), on) << value.toStdString();
  }
  // Without dynamic loading the filter is never in force.
  State->Project.SetDynamicLoad(false);
  EXPECT_FALSE(dock.IsShowLoadedTablesOnly());
  EXPECT_TRUE(dock.IsLoaded("gamma"));
}

// The filter switched on over a current table not read yet: the first table the tree still
// shows is selected; with none left in "Tables" no object is selected.
TEST_F(DynamicLoadTest, TheFilterOverATableNotReadYetSelectsTheFirstTableShown) {
  TObjectTreeDock dock(*State, nullptr);
  TZKTables tables = State->Project.Database().Tables();
  dock.BrowseData();
  tables.SetCurrent("gamma");
  ASSERT_FALSE(tables.Item("gamma").Loaded());
  dock.dxBarBtnShowLoadedTablesOnlyClick(true);
  EXPECT_EQ(dock.FolderNode("Tables")->ChildCount(), 0);
  EXPECT_TRUE(!dock.SelectedNode() || dock.SelectedNode()->Level() < 2);

  State->ProjectModel.SetSetting("ShowLoadedTablesOnly", false);
  dock.BrowseData();
  dock.SelectNode(dock.FolderNode("Tables")->Child(1));  // reads beta
  ASSERT_TRUE(tables.Item("beta").Loaded());
  tables.SetCurrent("alpha");
  ASSERT_FALSE(tables.Item("alpha").Loaded());
  dock.dxBarBtnShowLoadedTablesOnlyClick(true);
  ASSERT_GT(dock.FolderNode("Tables")->ChildCount(), 0);
  EXPECT_EQ(dock.FolderNode("Tables")->Child(0)->Text(0), "beta");
  EXPECT_EQ(dock.SelectedNode(), dock.FolderNode("Tables")->Child(0));
}
