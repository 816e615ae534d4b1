// The field grid on the real component: its fill by type, updatability and report kind,
// the key list, the refusals and warnings, the edit tag rule, select all, the aggregate
// box, the keyboard and the field order.
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QtTest/QTest>

#include "gridfixture.h"
#include "program/dialogs/tfrmdrilldown.h"
#include "program/dialogs/tfrmsetting.h"
#include "libs/platform/text/textroutines.h"
#include "projectmodel/api/tzkconnectionvalues.h"
#include "support/testsupport.h"
#include "libs/ui/ticontable.h"

namespace {

class FieldGridTest : public GridFixture {
 protected:
  void Select(const QString& AFolder, const QString& AObject, const QString& AField = {}) {
    TTreeGridNode* node = Tree->TreeModel()->FindChild(Tree->FolderNode(AFolder), AObject, Qt::CaseSensitive);
    if (!AField.isEmpty()) node = Tree->TreeModel()->FindChild(node, AField, Qt::CaseSensitive);
    ASSERT_NE(node, nullptr);
    Tree->SelectNode(node);
  }
  void Click(const QString& AField, int AColumn) { Page->FieldRules().CellClicked(FieldRow(AField), AColumn); }
  TZKField Field(const QString& ATable, const QString& AName) { return Tables.Item(ATable).Fields().Item(AName); }
  bool TabShown(TGridPage::TTab ATab) { return Page->findChild<QTabWidget*>("pcGrid")->isTabVisible(ATab); }
};

QStringList Column(TTreeGridModel& AGrid, int AColumn) {
  QStringList texts;
  for (int i = 0; i < AGrid.RowCount(); ++i) texts << AGrid.Root()->Child(i)->Text(AColumn);
  return texts;
}

}  // namespace

TEST_F(FieldGridTest, FillsByTypeAndUpdatability) {
  Field("orders", "customer").SetEditTag("NO");
  Field("orders", "customer").SetViewTag("");
  Select("Tables", "orders");
  TTreeGridModel& grid = Page->FieldModel();
  EXPECT_EQ(Column(grid, colFieldName), (QStringList{"id", "customer", "photo", "total", "calc", "blob"}));
  // The database's own type names; a field read without one shows its type's description,
  // never an ADO name.
  EXPECT_EQ(Column(grid, colDataType), (QStringList{"INTEGER", "varchar", "Binary value", "4-Byte Real", "4-Byte integer",
                                                    "Binary value"}));
  EXPECT_EQ(Column(grid, colSize), (QStringList{"", "50", "", "", "", ""}));
  EXPECT_EQ(Column(grid, colPrimaryKey), (QStringList{"True", "False", "", "False", "False", ""}));
  EXPECT_EQ(grid.Root()->Child(0)->Picture, picKeyField);
  EXPECT_EQ(grid.Root()->Child(1)->Picture, picField);
  // Not updatable: Add and Multi-Update empty; an expression keeps Edit.
  EXPECT_EQ(FieldRow("calc")->Text(colAdd), "");
  EXPECT_EQ(FieldRow("calc")->Text(colMultiUpdate), "");
  EXPECT_NE(FieldRow("calc")->Text(colEdit), "");
  // Unsupported types for search: the search cells read empty.
  for (int column : {colSearch, colQuickSearch, colExtendedSearch, colSearchOperator})
    EXPECT_EQ(FieldRow("blob")->Text(column), "") << column;
  EXPECT_NE(FieldRow("customer")->Text(colSearch), "");
  EXPECT_EQ(FieldRow("customer")->Text(colEditTag), "");  // "NO"
  EXPECT_EQ(FieldRow("customer")->Text(colViewTag), "FORMATTED TEXT");
  EXPECT_FALSE(grid.flags(grid.IndexOf(FieldRow("blob"), colSearchOperator)) & Qt::ItemIsEditable);
  EXPECT_TRUE(grid.flags(grid.IndexOf(FieldRow("customer"), colSearchOperator)) & Qt::ItemIsEditable);
  // The field that is not available sits in the other grid.
  ASSERT_EQ(Page->UnsupportedModel().RowCount(), 1);
  EXPECT_EQ(Page->UnsupportedModel().Root()->Child(0)->Text(colFieldName), "odd");
  EXPECT_EQ(Page->UnsupportedModel().Root()->Child(0)->Text(colDataType), "(Unknown)");
  // The first row is focused and its field current; the object's tabs are shown.
  EXPECT_EQ(Tables.Item("orders").Fields().CurrentFieldName(), "id");
  EXPECT_TRUE(TabShown(TGridPage::gtFields) && TabShown(TGridPage::gtTable) && TabShown(TGridPage::gtUnsupported));
  EXPECT_FALSE(TabShown(TGridPage::gtTables) || TabShown(TGridPage::gtCharts));
  EXPECT_EQ(Page->TableOptionsName(), "orders");
  // A field node: its row gets the focus, without a refill.
  TTreeGridNode* first = grid.Root()->Child(0);
  Select("Tables", "orders", "total");
  EXPECT_EQ(Page->FieldGrid()->FocusedNode(), FieldRow("total"));
  EXPECT_EQ(grid.Root()->Child(0), first);
  EXPECT_EQ(Tables.Item("orders").Fields().CurrentFieldName(), "total");
  // The grid's focus selects the field's node in the tree.
  Page->FieldGrid()->FocusNode(FieldRow("customer"), colFieldName);
  EXPECT_EQ(Tree->SelectedNode()->Text(0), "customer");
  // A folder shows the table grid only.
  Tree->SelectNode(Tree->FolderNode("Views"));
  EXPECT_TRUE(TabShown(TGridPage::gtTables));
  EXPECT_FALSE(TabShown(TGridPage::gtFields) || TabShown(TGridPage::gtTable));
}

TEST_F(FieldGridTest, ReportModeForSummaryReportsAndTabsByKind) {
  Select("Reports", "sales");
  TTreeGridModel& grid = Page->FieldModel();
  EXPECT_TRUE(Page->FieldRules().ReportMode());
  EXPECT_EQ(grid.Column(colList).Caption, "Show");
  EXPECT_EQ(grid.Band(fbList).Caption, "Report Page");
  EXPECT_EQ(grid.Band(fbSearch).Caption, "Report (Extended Search)");
  EXPECT_TRUE(grid.Band(fbDrilldown).Visible);
  EXPECT_FALSE(grid.Band(fbEdit).Visible);
  EXPECT_TRUE(Page->FieldGrid()->isColumnHidden(colPageNo));
  EXPECT_TRUE(Page->FieldGrid()->isColumnHidden(colTitle));  // its band is hidden
  EXPECT_TRUE(TabShown(TGridPage::gtCharts) && TabShown(TGridPage::gtFields));
  Select("Custom Files", "letter");
  EXPECT_FALSE(TabShown(TGridPage::gtFields) || TabShown(TGridPage::gtCharts));
  Select("Tables", "orders");
  EXPECT_EQ(grid.Column(colList).Caption, "List");
  EXPECT_EQ(grid.Band(fbList).Caption, "List Page");
  EXPECT_FALSE(grid.Band(fbDrilldown).Visible);
  EXPECT_FALSE(Page->FieldGrid()->isColumnHidden(colPageNo));
  EXPECT_FALSE(Page->FieldGrid()->isColumnHidden(colTitle));
  // A crosstab: List opens the report's editor instead of toggling, and select all is off.
  Tables.Item("sales").SetReportType("crosstab");
  Select("Reports", "sales");
  QSignalSpy editor(Page.get(), &TGridPage::CommandTriggered);
  const bool list = Field("sales", "region").List();
  Click("region", colList);
  EXPECT_EQ(Field("sales", "region").List(), list);
  ASSERT_EQ(editor.count(), 1);
  EXPECT_EQ(editor.at(0).at(0).value<TActionId>(), actEditReport);
  // Search does not apply to a value field of the crosstab: its empty cell ignores a click.
  Field("sales", "amount").SetCrosstabValueId(1);
  Field("sales", "amount").SetSearch(true);
  Page->FillFieldGrid("sales", true);
  ASSERT_EQ(FieldRow("amount")->Text(colSearch), "");
  Click("amount", colSearch);
  EXPECT_TRUE(Field("sales", "amount").Search());
  EXPECT_EQ(FieldRow("amount")->Text(colSearch), "");
  // Ext. Search decides the field's report settings rows: the tag panels are rebuilt.
  QSignalSpy rebuilt(Page.get(), &TGridPage::FieldTagsChanged);
  Page->FieldGrid()->FocusNode(FieldRow("region"), colExtendedSearch);
  emit Page->FieldGrid()->CellClicked(FieldRow("region"), colExtendedSearch);
  ASSERT_EQ(rebuilt.count(), 1);
  EXPECT_EQ(rebuilt.at(0).at(2).toString(), FieldRow("region")->Text(colDataType));
  EXPECT_FALSE(Page->FieldRules().SetAllEnabled(colList));
  EXPECT_TRUE(Page->FieldRules().SetAllEnabled(colView));
  EXPECT_FALSE(Page->FieldRules().SetAllEnabled(colCaption));
}

TEST_F(FieldGridTest, PrimaryKeyFollowsTheKeyList) {
  Select("Tables", "orders");
  TZKTable orders = Tables.Item("orders");
  orders.SetKeyFields("id");
  Messages->Take();
  Click("customer", colPrimaryKey);
  EXPECT_EQ(Messages->Take(), QStringList{"Please make sure the primary key is unique."});
  EXPECT_EQ(orders.KeyFields(), "id,customer");
  EXPECT_TRUE(Field("orders", "customer").PrimaryKey());
  EXPECT_EQ(FieldRow("customer")->Picture, picKeyField);
  EXPECT_EQ(Tree->FolderNode("Tables")->Child(0)->Child(1)->Picture, picKeyField);
  AddKeyField(orders, "CUSTOMER");  // already there, whatever its case
  EXPECT_EQ(orders.KeyFields(), "id,customer");
  Click("id", colPrimaryKey);
  EXPECT_TRUE(Messages->Take().isEmpty());  // another key is left
  Click("customer", colPrimaryKey);
  EXPECT_EQ(Messages->Take(), QStringList{"If no primary key is defined, only add/list/search page will be generated."});
  EXPECT_EQ(orders.KeyFields(), "");
  EXPECT_FALSE(HasKeyFields(orders));
  EXPECT_EQ(FieldRow("customer")->Text(colPrimaryKey), "False");
  EXPECT_EQ(Tree->FolderNode("Tables")->Child(0)->Child(1)->Picture, picField);
  Click("blob", colPrimaryKey);
  EXPECT_EQ(Messages->Take(), QStringList{"This field should not be used as primary key."});
  EXPECT_FALSE(Field("orders", "blob").PrimaryKey());
  // A key-capable row whose cell reads neither "True" nor "False" takes the removal branch, and
  // a simple column's empty cell is switched off.
  orders.SetKeyFields("id");
  Page->FieldModel().SetCell(FieldRow("id"), colPrimaryKey, "");
  Click("id", colPrimaryKey);
  EXPECT_EQ(Messages->Take(), QStringList{"If no primary key is defined, only add/list/search page will be generated."});
  EXPECT_EQ(orders.KeyFields(), "");
  EXPECT_EQ(FieldRow("id")->Text(colPrimaryKey), "False");
  Field("orders", "customer").SetView(true);
  Page->FieldModel().SetCell(FieldRow("customer"), colView, "");
  Click("customer", colView);
  EXPECT_FALSE(Field("orders", "customer").View());
  EXPECT_EQ(FieldRow("customer")->Text(colView), "False");
}

TEST_F(FieldGridTest, TogglesRefusalsAndWarnings) {
  Select("Tables", "orders");
  Messages->Take();
  // An expression that is not updatable: Edit yes, Add and Multi-Update no.
  Page->FieldModel().SetCell(FieldRow("calc"), colEdit, "False");
  Click("calc", colEdit);
  EXPECT_TRUE(Field("orders", "calc").Edit());
  const bool add = Field("orders", "calc").Add();
  Click("calc", colAdd);
  Click("calc", colMultiUpdate);
  EXPECT_EQ(Messages->Take(), (QStringList{"This field is not updatable.", "This field is not updatable."}));
  EXPECT_EQ(Field("orders", "calc").Add(), add);
  // Plain toggles and the type checks.
  struct TCase {
    const char* Field;
    int Column;
    const char* Property;
    bool Changes;
  };
  const TCase cases[] = {{"customer", colExport, "Export", true},      {"customer", colWrap, "Wrap", true},
                         {"customer", colQuickSearch, "QuickSearch", true}, {"photo", colQuickSearch, "QuickSearch", false},
                         {"blob", colSearch, "Search", false},          {"total", colSearch, "Search", true},
                         {"blob", colExtendedSearch, "ExtendedSearch", false}, {"id", colDrilldownParameter, "DrilldownParameter", true}};
  for (const TCase& c : cases) {
    const bool before = Field("orders", c.Field).GetProperty(c.Property).toBool();
    Page->FieldModel().SetCell(FieldRow(c.Field), c.Column, BoolToText(before));
    Click(c.Field, c.Column);
    EXPECT_EQ(Field("orders", c.Field).GetProperty(c.Property).toBool(), c.Changes ? !before : before)
        << c.Field << " " << c.Property;
  }
  // On a view, switching an updating page on warns.
  Select("Views", "totals");
  Messages->Take();
  Page->FieldModel().SetCell(FieldRow("n"), colEdit, "False");
  Click("n", colEdit);
  const QStringList shown = Messages->Take();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown.first().startsWith("Databases usually do not allow updates to a view"));
}

TEST_F(FieldGridTest, EditTagRule) {
  Select("Tables", "orders");
  State->Project.SetUploadPath("");
  struct TCase {
    const char* Field;
    QString Value;
    bool Edit;
    bool Accepted;
    QString Stored;
    QString Message;  // start of the message shown, empty for none
  };
  const QList<TCase> cases = {
      {"customer", "FILE", true, true, "FILE", "Make sure you have entered the \"Upload folder\" setting"},
      {"blob", "TEXT", true, false, "", "The Edit Tag value \"TEXT\" is not applicable to the field \"blob\"."},
      {"blob", "FILE", true, true, "FILE", ""},
      {"total", "FILE", true, false, "FILE", "The Edit Tag value \"FILE\" is not applicable to the field \"total\"."},
      {"customer", "", true, false, "FILE", "The Edit Tag value \"\" is not applicable to the field \"customer\"."},
      {"customer", "", false, true, "NO", ""},
      {"calc", "SELECT", true, true, "SELECT", "This field is not updatable. Edit Tag will be used in search forms only."},
  };
  Field("orders", "total").SetEditTag("FILE");
  for (const TCase& c : cases) {
    TZKField field = Field("orders", c.Field);
    field.SetEdit(c.Edit);
    Tables.Item("orders").Fields().SetCurrent(c.Field);
    const QString before = field.EditTag();
    Messages->Take();
    EXPECT_EQ(Page->FieldRules().EditTagChosen(FieldRow(c.Field), c.Value), c.Accepted) << c.Field;
    EXPECT_EQ(field.EditTag(), c.Accepted ? c.Stored : before) << c.Field;
    const QStringList shown = Messages->Take();
    if (c.Message.isEmpty()) {
      EXPECT_TRUE(shown.isEmpty()) << c.Field << " " << shown.join("|").toStdString();
    } else {
      ASSERT_EQ(shown.size(), 1) << c.Field;
      EXPECT_TRUE(shown.first().startsWith(c.Message)) << shown.first().toStdString();
    }
    if (!c.Accepted) {  // the cell shows the kept tag
      EXPECT_EQ(FieldRow(c.Field)->Text(colEditTag), before == "NO" ? QString() : before) << c.Field;
    }
  }
  EXPECT_EQ(Field("orders", "customer").FileNameFld(), "customer");
  EXPECT_EQ(Field("orders", "blob").FileNameFld(), "");
  // With an upload folder, FILE on a text field warns no more.
  Field("orders", "customer").SetUploadFolder("up/");
  Field("orders", "customer").SetEdit(true);
  Messages->Take();
  EXPECT_TRUE(Page->FieldRules().EditTagChosen(FieldRow("customer"), "FILE"));
  EXPECT_TRUE(Messages->Take().isEmpty());
  // Through the cell: the choice is written and checked once.
  Page->FieldModel().setData(Page->FieldModel().IndexOf(FieldRow("blob"), colEditTag), "TEXTAREA", Qt::EditRole);
  EXPECT_EQ(Field("orders", "blob").EditTag(), "FILE");
  EXPECT_EQ(FieldRow("blob")->Text(colEditTag), "FILE");
  EXPECT_EQ(Messages->Take().size(), 1);
}

TEST_F(FieldGridTest, SelectAllKeepsToEligibleFields) {
  Select("Tables", "orders");
  for (const char* name : {"blob", "photo"}) Field("orders", name).SetSearch(false);
  Page->FieldRules().SetAll(colSearch, true);
  EXPECT_EQ(Column(Page->FieldModel(), colSearch), (QStringList{"True", "True", "", "True", "True", ""}));
  EXPECT_FALSE(Field("orders", "blob").Search());
  EXPECT_FALSE(Field("orders", "photo").Search());
  EXPECT_TRUE(Field("orders", "total").Search());
  // Edit: as a click allows it, updatable or an expression.
  Page->FieldRules().SetAll(colEdit, false);
  EXPECT_EQ(Column(Page->FieldModel(), colEdit), (QStringList{"False", "False", "False", "False", "False", "False"}));
  EXPECT_FALSE(Field("orders", "calc").Edit());
  Page->FieldRules().SetAll(colAdd, true);
  EXPECT_EQ(FieldRow("calc")->Text(colAdd), "");
  EXPECT_TRUE(Field("orders", "photo").Add());
}

TEST_F(FieldGridTest, RowMenuFollowsTheSelection) {
  Select("Tables", "orders");
  Field("orders", "calc").SetExpression("id * 2");
  Field("orders", "total").SetExpression(" amount ");
  TTreeGrid* grid = Page->FieldGrid();
  grid->FocusNode(FieldRow("calc"), colFieldName);  // several rows only on the name column
  using TIds = QList<TActionId>;
  auto states = [&] {
    TIds on;
    const QMap<TActionId, bool> all = Page->FieldRules().RowMenuStates(grid->SelectedNodes());
    for (TActionId id : {actSetFieldProp, actDeleteCustomFields, actEditCustomField})
      if (all.value(id)) on << id;
    return on;
  };
  EXPECT_EQ(states(), (TIds{actSetFieldProp, actDeleteCustomFields, actEditCustomField}));
  grid->selectionModel()->select(Page->FieldModel().IndexOf(FieldRow("total")),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
  EXPECT_EQ(states(), (TIds{actSetFieldProp, actDeleteCustomFields}));
  grid->selectionModel()->select(Page->FieldModel().IndexOf(FieldRow("id")),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
  EXPECT_EQ(states(), TIds{actSetFieldProp});  // "id" has no expression
  grid->clearSelection();
  EXPECT_EQ(states(), TIds{});
}

TEST_F(FieldGridTest, TextCellsAggregateAndNotes) {
  Select("Tables", "orders");
  Tables.Item("orders").Fields().SetCurrent("customer");
  TTreeGridModel& grid = Page->FieldModel();
  grid.setData(grid.IndexOf(FieldRow("customer"), colCaption), "Customer", Qt::EditRole);
  grid.setData(grid.IndexOf(FieldRow("customer"), colPageNo), "2", Qt::EditRole);
  grid.setData(grid.IndexOf(FieldRow("customer"), colWidth), "120px", Qt::EditRole);
  EXPECT_EQ(Field("orders", "customer").Caption(), "Customer");
  EXPECT_EQ(Field("orders", "customer").PageNo(), 2);
  EXPECT_EQ(Field("orders", "customer").ColumnWidth(), "120px");
  Messages->Take();
  Page->FieldRules().ListCloseUp(FieldRow("customer"), colAggregate, "TOTAL");
  EXPECT_EQ(Messages->Take(),
            QStringList{"The aggregate value \"TOTAL\" is not applicable to the field \"customer\"."});
  EXPECT_EQ(Field("orders", "customer").Aggregate(), "TOTAL");  // the value stays
  Page->FieldRules().ListCloseUp(FieldRow("customer"), colAggregate, "COUNT");
  Page->FieldRules().ListCloseUp(FieldRow("total"), colAggregate, "AVERAGE");
  EXPECT_TRUE(Messages->Take().isEmpty());
  Page->FieldModel().SetCell(FieldRow("customer"), colSearchDefaultValue2, "Now()");
  Page->FieldRules().Edited(FieldRow("customer"), colSearchDefaultValue2);
  EXPECT_EQ(Messages->Take(), QStringList{"Make sure that 'Search default value 2' is a valid C# expression. If it is a "
                                          "string, it must be double-quoted."});
}

TEST_F(FieldGridTest, KeyboardAndFieldOrder) {
  Select("Tables", "orders");
  TTreeGrid* grid = Page->FieldGrid();
  Page->findChild<QTabWidget*>("pcGrid")->setCurrentIndex(TGridPage::gtFields);
  Page->resize(900, 400);
  Page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Page.get()));
  grid->setFocus();
  const bool list = Field("orders", "customer").List();
  grid->FocusNode(FieldRow("customer"), colList);
  QTest::keyClick(grid, Qt::Key_Space);
  EXPECT_EQ(Field("orders", "customer").List(), !list);
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(Tables.Item("orders").Fields().CurrentFieldName(), "photo");
  // A text typed in a cell is written before the grid is refilled.
  grid->FocusNode(FieldRow("photo"), colDefaultValue);
  QTest::keyClick(grid, Qt::Key_F2);
  QTest::keyClicks(QApplication::focusWidget(), "none");
  Page->FillFieldGrid("orders", true);
  EXPECT_EQ(Field("orders", "photo").DefaultValue(), "none");
  // Dragging a field to the end: every field renumbered, the unavailable one last.
  ASSERT_TRUE(TTreeGrid::DropRows(&Page->FieldModel(), {FieldRow("id")}, nullptr));
  Page->tlFieldsEndDrag();
  EXPECT_FALSE(Tree->TreeUpdating);
  QStringList order;
  TZKFields fields = Tables.Item("orders").Fields();
  for (int i = 1; i <= fields.Count(); ++i) order << fields.ItemByIndex(i).FieldName();
  EXPECT_EQ(order, (QStringList{"customer", "photo", "total", "calc", "blob", "id", "odd"}));
  EXPECT_EQ(fields.Item("odd").DisplayOrder(), 7);
}

TEST_F(FieldGridTest, TheDetailReportCellLinksTheFieldThroughTheDrillDownDialog) {
  Select("Reports", "sales", "region");
  Dialogs->Clear();  // the message boxes' answers first: this dialog is answered here
  Dialogs->AnswerDialog([](QDialog& D) {
    auto& F = static_cast<TfrmDrillDown&>(D);
    F.cbDetailReport->setCurrentText("orders");
    F.CellBox(0, 0)->setCurrentText("region");
    F.CellBox(0, 1)->setCurrentText("customer");
    F.accept();
    return F.result();
  });
  Tables.Item("orders").SetGenerate(false);
  Page->FieldButtonClicked(FieldRow("region"), colDetailReport);
  EXPECT_EQ(Field("sales", "region").DetailReport(), "orders");
  EXPECT_EQ(Field("sales", "region").DrilldownSourceFields(), "region");
  EXPECT_EQ(Field("sales", "region").DrilldownTargetFields(), "customer");
  EXPECT_TRUE(Field("orders", "customer").DrilldownParameter());
  EXPECT_TRUE(Tables.Item("orders").Generate());
  EXPECT_EQ(FieldRow("region")->Text(colDetailReport), "orders");
}

namespace {

// Runs statements on a PostgreSQL database of the test server.
QString RunPg(const testsupport::ServerFacts& AFacts, const QString& ADatabase, const QStringList& AStatements) {
  return testsupport::RunStatements(AFacts, "QPSQL", ADatabase, AStatements);
}

// A new project connected to a database of a test server.
class ServerGridTest : public TAppFixture {
 protected:
  bool ConnectProject(const testsupport::ServerFacts& AFacts, const QString& ADbType, const QString& ADatabase) {
    CreateComponent();
    if (!State->ProjectModel.NewProject("Grids")) return false;
    State->FetchProject();
    State->SetProjectName("Grids");
    TZKConnectionValues values;
    values.DbName = ADatabase;
    values.DbType = ADbType;
    values.DbHost = AFacts.host;
    values.DbPort = QString::number(AFacts.port);
    values.DbUID = AFacts.user;
    values.DbPWD = AFacts.password;
    if (!State->ProjectModel.Connect(values)) return false;
    State->FetchProject();
    return true;
  }
};

using PgGridTest = ServerGridTest;
using MySqlGridTest = ServerGridTest;

}  // namespace

TEST_F(PgGridTest, GridsFillFromAPostgreSqlDatabase) {
  const auto facts = testsupport::PostgreSQL();
  REQUIRE_SERVER(facts, "PostgreSQL");
  const QString name = QString("grids_%1").arg(QCoreApplication::applicationPid());
  ASSERT_EQ(RunPg(facts, facts.database, {"DROP DATABASE IF EXISTS " + name, "CREATE DATABASE " + name}), "");
  auto drop = qScopeGuard([&] { RunPg(facts, facts.database, {"DROP DATABASE IF EXISTS " + name}); });
  ASSERT_EQ(RunPg(facts, name,
                  {"CREATE TABLE \"Order\" (id SERIAL PRIMARY KEY, customer VARCHAR(40) NOT NULL, photo BYTEA, "
                   "placed DATE)",
                   "CREATE TABLE line (order_id INTEGER, qty INTEGER)",
                   "CREATE VIEW big AS SELECT id, customer FROM \"Order\""}),
            "");
  ASSERT_TRUE(ConnectProject(facts, "PostgreSQL", name)) << State->ProjectModel.LastError().toStdString();
  TGridPage page(*State, nullptr);
  TObjectTreeDock tree(*State, nullptr);
  page.SetObjectTree(&tree);
  tree.BrowseData();
  EXPECT_EQ(tree.RootNode()->Text(0), name);
  TTreeGridNode* order = tree.TreeModel()->FindChild(tree.FolderNode("Tables"), "Order", Qt::CaseSensitive);
  ASSERT_NE(order, nullptr);
  EXPECT_NE(tree.TreeModel()->FindChild(tree.FolderNode("Views"), "big", Qt::CaseSensitive), nullptr);
  EXPECT_EQ(order->Child(0)->Picture, picKeyField);
  // Selecting it fills the field grid with the server's types.
  tree.SelectNode(order);
  TTreeGridModel& fields = page.FieldModel();
  ASSERT_EQ(fields.RowCount(), 4);
  EXPECT_EQ(fields.Root()->Child(0)->Text(colPrimaryKey), "True");
  // The types as PostgreSQL names them.
  EXPECT_EQ(fields.Root()->Child(1)->Text(colDataType), "varchar");
  EXPECT_EQ(fields.Root()->Child(1)->Text(colSize), "40");
  EXPECT_EQ(fields.Root()->Child(2)->Text(colDataType), "bytea");
  EXPECT_EQ(fields.Root()->Child(3)->Text(colDataType), "date");
  EXPECT_EQ(fields.Root()->Child(2)->Text(colSearch), "");
  // The sort clause quotes as PostgreSQL does.
  TZKTable table = State->Project.Database().Tables().Item("Order");
  table.Fields().Item("customer").SetSortSeq(1);
  table.Fields().Item("customer").SetSortOrder("ASC");
  page.ShowTableGrid();
  TTreeGridNode* row = FindObjectRow(page.TableGridModel(), "Tables", "Order");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Text(colTableSort), "\"customer\" ASC");
  // A toggle in the table grid reaches the component.
  page.TableGridModel()->SetCell(row, colTableAdd, "False");
  page.TableRules().CellClicked(row, colTableAdd);
  EXPECT_TRUE(table.Add());
  State->ProjectModel.ClearProject();
}

// On MySQL an ENUM, SET or YEAR column cannot be a key: its Primary Key cell is empty although
// its type would be key-capable; a VARCHAR beside it can be one.
TEST_F(MySqlGridTest, EnumSetAndYearColumnsOfferNoKey) {
  const auto facts = testsupport::MariaDB();
  REQUIRE_SERVER(facts, "MariaDB");
  const QString name = QString("grids_%1").arg(QCoreApplication::applicationPid());
  auto run = [&](const QString& ADatabase, const QStringList& AStatements) {
    return testsupport::RunStatements(facts, "QMYSQL", ADatabase, AStatements);
  };
  ASSERT_EQ(run(facts.database, {"DROP DATABASE IF EXISTS " + name, "CREATE DATABASE " + name}), "");
  auto drop = qScopeGuard([&] { run(facts.database, {"DROP DATABASE IF EXISTS " + name}); });
  ASSERT_EQ(run(name, {"CREATE TABLE item (id INT PRIMARY KEY, kind ENUM('a','b'), tags SET('x','y'), "
                       "made YEAR, label VARCHAR(20))"}),
            "");
  ASSERT_TRUE(ConnectProject(facts, "MySQL", name)) << State->ProjectModel.LastError().toStdString();
  TGridPage page(*State, nullptr);
  TObjectTreeDock tree(*State, nullptr);
  page.SetObjectTree(&tree);
  tree.BrowseData();
  TTreeGridNode* item = tree.TreeModel()->FindChild(tree.FolderNode("Tables"), "item", Qt::CaseSensitive);
  ASSERT_NE(item, nullptr);
  tree.SelectNode(item);
  TTreeGridModel& fields = page.FieldModel();
  QStringList keys;
  for (int i = 0; i < fields.RowCount(); ++i)
    keys << fields.Root()->Child(i)->Text(colFieldName) + "=" + fields.Root()->Child(i)->Text(colPrimaryKey);
  EXPECT_EQ(keys, (QStringList{"id=True", "kind=", "tags=", "made=", "label=False"}));
  State->ProjectModel.ClearProject();
}

TEST_F(FieldGridTest, TheOperatorColumnsOfferWhatTheFocusedFieldIsSearchedBy) {
  Select("Tables", "orders");
  TTreeGridModel& grid = Page->FieldModel();
  struct Case {
    const char* field;
    bool like;
  } cases[] = {{"customer", true}, {"total", false}, {"customer", true}};
  for (const Case& c : cases) {
    Page->FocusFieldRow(c.field);
    const QStringList first = grid.Column(colSearchOperator).Items, second = grid.Column(colSearchOperator2).Items;
    EXPECT_EQ(first.value(0), "USER SELECT") << c.field;
    EXPECT_EQ(first.contains("LIKE"), c.like) << c.field;
    EXPECT_TRUE(first.contains("BETWEEN")) << c.field;
    EXPECT_FALSE(second.contains("BETWEEN")) << c.field;
    EXPECT_EQ(second.value(0), "") << c.field;
  }
}

// "Set field properties...": the settings ticked in the dialog go to every selected field, by the
// names the component takes; what is not ticked, and the fields not selected, stay as they were.
TEST_F(FieldGridTest, SetFieldPropertiesWritesTheTickedSettingsToTheSelectedFields) {
  State->BaseFolder = testsupport::SourceDir() + "/basefolder/";
  Select("Tables", "orders");
  TTreeGrid* grid = Page->FieldGrid();
  grid->FocusNode(FieldRow("customer"), colFieldName);
  grid->selectionModel()->select(Page->FieldModel().IndexOf(FieldRow("total")),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
  ASSERT_EQ(grid->SelectedNodes().size(), 2);
  QString title;
  // The dialog is the first one this test answers.
  Messages.reset();
  Dialogs->Clear();
  Dialogs->AnswerDialog([&](QDialog& ADialog) {
    auto* dlg = qobject_cast<TfrmSetting*>(&ADialog);
    if (!dlg) return int(QDialog::Rejected);
    title = dlg->windowTitle();
    EXPECT_GE(dlg->vgSetting()->HeaderWidth(), 300);
    TPropertyGrid* rows = dlg->vgSetting();
    const auto tick = [&](const char* AName, const QVariant& AValue, bool ATicked) {
      TPropertyRow* row = rows->RowByName(AName);
      ASSERT_TRUE(row) << AName;
      row->SetValue(AValue);
      row->SetImageIndex(ATicked ? TfrmSetting::imgChecked : TfrmSetting::imgUnchecked);
    };
    tick("FldCaption", "Shared caption", true);
    tick("ValidateRequired", "True", true);
    tick("List", "False", true);
    tick("InputTagSize", 12, true);
    // A value typed and unticked again is not written.
    tick("View", "False", false);
    return int(QDialog::Accepted);
  });
  Page->dxBarBtnSetFieldPropClick();
  EXPECT_EQ(title, "Set Field Properties for Selected Fields");
  for (const char* name : {"customer", "total"}) {
    SCOPED_TRACE(name);
    TZKField f = Field("orders", name);
    EXPECT_EQ(f.Caption(), "Shared caption");
    EXPECT_TRUE(f.ValidateRequired());
    EXPECT_FALSE(f.List());
    EXPECT_EQ(f.GetProperty("InputTagSize").toInt(), 12);
    EXPECT_TRUE(f.View());
  }
  TZKField id = Field("orders", "id");
  EXPECT_NE(id.Caption(), "Shared caption");
  EXPECT_TRUE(id.List());
  // The grid shows the values written, its rows kept.
  EXPECT_EQ(FieldRow("customer")->Text(colList), "False");
  EXPECT_EQ(FieldRow("id")->Text(colList), "True");
}

TEST_F(FieldGridTest, ClickedTicksOfSeveralFieldsStayAndADoubleClickOpensTheEditTagList) {
  Select("Tables", "orders");
  TTreeGrid* grid = Page->FieldGrid();
  Page->findChild<QTabWidget*>("pcGrid")->setCurrentIndex(TGridPage::gtFields);
  Page->resize(1200, 400);
  Page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Page.get()));
  Messages->Take();
  auto cellCentre = [&](const QString& AField, int AColumn) {
    const QModelIndex index = Page->FieldModel().IndexOf(FieldRow(AField), AColumn);
    grid->scrollTo(index);
    return grid->visualRect(index).center();
  };
  // Quick Search ticked on one field, then on another, by the mouse: both stay ticked.
  for (const char* name : {"customer", "total", "id"}) Field("orders", name).SetProperty("QuickSearch", false);
  Page->FillFieldGrid("orders", true);
  for (const char* name : {"customer", "total", "id"}) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(name, colQuickSearch));
    QApplication::processEvents();
  }
  for (const char* name : {"customer", "total", "id"}) {
    EXPECT_TRUE(Field("orders", name).GetProperty("QuickSearch").toBool()) << name;
    EXPECT_EQ(FieldRow(name)->Text(colQuickSearch), "True") << name;
  }
  // And they are drawn ticked: the cells of the earlier fields look alike, and unlike a box
  // not ticked.
  ASSERT_EQ(FieldRow("calc")->Text(colQuickSearch), "False");
  QApplication::processEvents();
  const auto look = [&](const char* AName) {
    const QModelIndex index = Page->FieldModel().IndexOf(FieldRow(AName), colQuickSearch);
    return grid->viewport()->grab(grid->visualRect(index)).toImage();
  };
  EXPECT_EQ(look("customer"), look("total"));
  EXPECT_NE(look("customer"), look("calc"));
  // A double click on the Edit Tag cell of a field not focused before opens its list.
  Field("orders", "customer").SetEdit(true);
  Page->FillFieldGrid("orders", true);
  grid->FocusNode(FieldRow("id"), colFieldName);
  const QPoint tag = cellCentre("customer", colEditTag);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, tag);
  QApplication::processEvents();
  EXPECT_TRUE(grid->Editing());
  EXPECT_EQ(grid->currentIndex(), Page->FieldModel().IndexOf(FieldRow("customer"), colEditTag));
  EXPECT_NE(qobject_cast<QComboBox*>(QApplication::focusWidget()), nullptr);
}

// The Edit Tag, View Tag and Aggregate lists drop down at the first click on a cell not
// focused before; a text cell opens no editor at its first click.
TEST_F(FieldGridTest, TheTagAndAggregateListsOpenAtTheFirstClick) {
  Field("orders", "customer").SetEdit(true);
  Select("Tables", "orders");
  TTreeGrid* grid = Page->FieldGrid();
  Page->findChild<QTabWidget*>("pcGrid")->setCurrentIndex(TGridPage::gtFields);
  Page->resize(1200, 400);
  Page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Page.get()));
  auto clickCell = [&](const QString& AField, int AColumn) {
    grid->PostEditor();
    grid->FocusNode(FieldRow("id"), colFieldName);
    const QModelIndex index = Page->FieldModel().IndexOf(FieldRow(AField), AColumn);
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    QApplication::processEvents();
  };
  auto droppedDown = [&] {
    for (QComboBox* list : grid->viewport()->findChildren<QComboBox*>())
      if (list->isVisible() && list->view()->isVisible()) {
        list->hidePopup();
        return true;
      }
    return false;
  };
  for (int column : {colEditTag, colViewTag, colAggregate}) {
    clickCell("customer", column);
    EXPECT_TRUE(grid->Editing()) << column;
    EXPECT_EQ(grid->currentIndex(), Page->FieldModel().IndexOf(FieldRow("customer"), column)) << column;
    EXPECT_TRUE(droppedDown()) << column;
  }
  for (int column : {colCaption, colDefaultValue}) {
    clickCell("customer", column);
    EXPECT_FALSE(grid->Editing()) << column;
    EXPECT_FALSE(droppedDown()) << column;
  }
}

// The Expression cell: a table's field shows its expression, a custom view's field the
// expression of the view's own SQL.
TEST_F(FieldGridTest, TheExpressionCellFollowsTheObjectsKind) {
  Field("orders", "calc").SetExpression("id * 2");
  Field("orders", "calc").SetCustomViewExpression("ignored");
  Select("Tables", "orders");
  EXPECT_EQ(FieldRow("calc")->Text(colExpression), "id * 2");
  EXPECT_EQ(FieldRow("customer")->Text(colExpression), "");
  Field("picked", "a").SetExpression("stale");
  Field("picked", "a").SetCustomViewExpression("x.a + 1");
  Select("Custom Views", "picked");
  EXPECT_EQ(FieldRow("a")->Text(colExpression), "x.a + 1");
}

namespace {

// Records the objects whose charts were loaded.
class TChartsSpy : public TChartsTabLink {
 public:
  void LoadCharts(const TZKTable& ATable) override { Loaded << ATable.TableName(); }
  void SetChartTypeItems(const QStringList&) override {}
  void ShowFirstChartPage() override {}
  QStringList Loaded;
};

}  // namespace

// A fill while the Charts tab is in front loads the object's charts; behind another tab it
// does not.
TEST_F(FieldGridTest, AFillLoadsTheChartsOnlyWhileTheirTabIsInFront) {
  static TChartsSpy charts;  // outlives the page, which keeps the link
  Page->SetChartsTab(new QWidget, &charts);
  Select("Reports", "sales");
  charts.Loaded.clear();
  auto* tabs = Page->findChild<QTabWidget*>("pcGrid");
  tabs->setCurrentIndex(TGridPage::gtFields);
  Page->FillFieldGrid("sales", true);
  EXPECT_TRUE(charts.Loaded.isEmpty());
  tabs->setCurrentIndex(TGridPage::gtCharts);
  ASSERT_EQ(Page->CurrentTab(), TGridPage::gtCharts);
  Page->FillFieldGrid("sales", true);
  EXPECT_EQ(charts.Loaded, QStringList{"sales"});
}

// An object without fields still refreshes the status bar after its fill; the fill of one
// with fields refreshes it through the focused first row.
TEST_F(FieldGridTest, AFillWithoutFieldsStillRefreshesTheStatusBar) {
  QSignalSpy moved(State.get(), &TAppState::CurrentObjectChanged);
  Page->FillFieldGrid("letter", true);
  EXPECT_EQ(Page->FieldModel().RowCount(), 0);
  EXPECT_GE(moved.count(), 1);
  EXPECT_EQ(Tables.CurrentTableName(), "letter");
}
