// The table grid on the real component: toggles with their couplings, refusals and
// warnings, folder toggles, the one default object, text cells and their editing rights,
// the refresh, the keyboard and the drag order through save and open.
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QtTest/QTest>

#include "gridfixture.h"
#include "libs/platform/text/textroutines.h"
#include "program/dialogs/tfrmrptwiz.h"
#include "program/panels/grids/ttablegridrules.h"

namespace {

using TableGridTest = GridFixture;

}  // namespace

TEST_F(TableGridTest, RowTogglesAndTheirCouplings) {
  TTreeGridNode* orders = Row(0, 0);
  TZKTable table = Tables.Item("orders");
  struct TCase {
    int Column;
    QString Cell;    // what the cell read before the click
    QString Property;
    bool Expected;
  };
  // Add and Copy: Copy on brings Add; Add off takes Copy; empty cells: "switch on from
  // False only" columns go off, "switch off from True only" columns go on.
  const QList<TCase> cases = {
      {colTableCopy, "False", "Copy", true},      {colTableAdd, "True", "Add", false},
      {colInlineCopy, "False", "InlineCopy", true}, {colInlineAdd, "True", "InlineAdd", false},
      {colTableAdd, "", "Add", false},            {colTableQuickSearch, "", "QuickSearch", true},
      {colTableViewModal, "False", "ViewModal", true}, {colTableEdit, "False", "Edit", true},
      {colDetailRecordCount, "True", "DetailRecordCount", false}, {colSequenceNo, "False", "SequenceNo", true},
  };
  for (const TCase& c : cases) {
    Grid().SetCell(orders, c.Column, c.Cell);
    Click(orders, c.Column);
    EXPECT_EQ(table.GetProperty(c.Property).toBool(), c.Expected) << c.Property.toStdString();
    EXPECT_EQ(orders->Text(c.Column), BoolToText(c.Expected)) << c.Property.toStdString();
  }
  // The couplings held: Copy on had switched Add on, Add off then took Copy off.
  EXPECT_FALSE(table.Copy());
  EXPECT_FALSE(table.InlineCopy());
  Grid().SetCell(orders, colTableCopy, "False");
  Click(orders, colTableCopy);
  EXPECT_TRUE(table.Add() && table.Copy());
  EXPECT_EQ(orders->Text(colTableAdd), "True");
  // The folder cells of both columns follow: items has neither.
  Tables.Item("items").SetAdd(false);
  Grid().SetCell(Row(0, 1), colTableAdd, "False");
  Grid().SetCell(Row(0, 1), colTableCopy, "False");
  UpdateFolderRows(&Grid(), colTableAdd);
  EXPECT_EQ(Folder(0)->Text(colTableAdd), MixedCheckValue);
  Click(Row(0, 1), colTableCopy);
  EXPECT_EQ(Folder(0)->Text(colTableAdd), "True");
  EXPECT_EQ(Folder(0)->Text(colTableCopy), "True");
  // The model's current table is back where it was.
  Tables.SetCurrent("totals");
  Click(orders, colTableView);
  EXPECT_EQ(Tables.CurrentTableName(), "totals");
}

TEST_F(TableGridTest, RefusalsWarningsAndTheGenerateError) {
  Messages->Take();
  // Reports and custom files keep only Generate, Caption, Default, Filter and Sort.
  TZKTable sales = Tables.Item("sales");
  const bool add = sales.Add();
  Click(Row(3, 0), colTableAdd);
  Click(Folder(3), colTableEdit);
  Click(Row(4, 0), colTableView);
  EXPECT_EQ(Messages->Take(), (QStringList{"The setting is not applicable to reports.",
                                           "The setting is not applicable to reports.",
                                           "The setting is not applicable to Custom Files."}));
  EXPECT_EQ(sales.Add(), add);
  Click(Row(3, 0), colGenerate);
  EXPECT_FALSE(sales.Generate());
  Click(Row(3, 0), colFilter);
  EXPECT_EQ(Messages->Take(), QStringList{"Report does not support Filter, but you can setup Filter in the source table."});
  Click(Row(2, 0), colTableSort);
  EXPECT_EQ(Messages->Take(), QStringList{"Custom View does not support Sort, you should use an ORDER BY clause in your SQL."});

  // Warnings never block.
  struct TCase {
    int Folder, Row, Column;
    QString Starts;  // the message's start, empty for none
  };
  const QList<TCase> cases = {
      {1, 0, colTableAdd, "Databases usually do not allow updates to a view"},
      {2, 0, colTableDelete, "Databases usually do not allow updates to a view"},
      {0, 0, colTableAdd, ""},
      {0, 0, colEmailOnAdd, "Make sure you have enter both sender and recipient email addresses"},
      {0, 0, colAuditTrail, "By default the Audit Trail feature writes audit record to a file"},
      {0, 0, colTableAddCaptcha, "This feature requires CAPTCHA extension"},
      {0, 0, colTableMultiUpdate, "Please select at least one field for Multi-Update"},
  };
  for (const TCase& c : cases) {
    TTreeGridNode* row = Row(c.Folder, c.Row);
    Grid().SetCell(row, c.Column, "False");
    Click(row, c.Column);
    EXPECT_EQ(row->Text(c.Column), "True") << c.Column;
    const QStringList shown = Messages->Take();
    if (c.Starts.isEmpty()) {
      EXPECT_TRUE(shown.isEmpty()) << c.Column;
    } else {
      ASSERT_EQ(shown.size(), 1) << c.Column;
      EXPECT_TRUE(shown.first().startsWith(c.Starts)) << shown.first().toStdString();
    }
  }
  // With the addresses, the audit folder and a multi-update field, no warnings.
  State->Project.SetFromEmail("a@example.org");
  State->Project.SetToEmail("b@example.org");
  State->Project.SetAuditTrailFolder("logs/");
  Tables.Item("orders").Fields().Item("total").SetMultiUpdate(true);
  for (int column : {colEmailOnEdit, colAuditTrail, colTableMultiUpdate}) {
    Grid().SetCell(Row(0, 0), column, "False");
    Click(Row(0, 0), column);
  }
  EXPECT_TRUE(Messages->Take().isEmpty());
  // Generate on an object whose model reports a generate error: shown, and switched on.
  Tables.Item("items").SetGenerateError("no key field");
  Tables.Item("items").SetGenerate(false);
  Grid().SetCell(Row(0, 1), colGenerate, "False");
  Click(Row(0, 1), colGenerate);
  EXPECT_EQ(Messages->Take(), QStringList{"no key field"});
  EXPECT_TRUE(Tables.Item("items").Generate());
  EXPECT_EQ(Tree->FolderNode("Tables")->Child(1)->StatePicture, 1);  // the tree's box follows
}

TEST_F(TableGridTest, FolderTogglesSetTheWholeFolder) {
  Tables.Item("orders").SetEdit(true);
  Tables.Item("items").SetEdit(false);
  Page->TableRules().RefreshAllRows();
  ASSERT_EQ(Folder(0)->Text(colTableEdit), MixedCheckValue);
  Tables.SetCurrent("totals");
  Click(Folder(0), colTableEdit);  // mixed: all on
  EXPECT_TRUE(Tables.Item("orders").Edit() && Tables.Item("items").Edit());
  EXPECT_EQ(Folder(0)->Text(colTableEdit), "True");
  Click(Folder(0), colTableEdit);  // all on: all off
  EXPECT_FALSE(Tables.Item("orders").Edit() || Tables.Item("items").Edit());
  EXPECT_EQ(Row(0, 1)->Text(colTableEdit), "False");
  EXPECT_EQ(Tables.CurrentTableName(), "totals");
  // Copy for the folder brings Add along, and the Add folder cell follows.
  Grid().SetCell(Folder(0), colTableCopy, "False");
  Click(Folder(0), colTableCopy);
  EXPECT_TRUE(Tables.Item("items").Add() && Tables.Item("items").Copy());
  EXPECT_EQ(Folder(0)->Text(colTableAdd), "True");
  // The view warning on folder level only for views and custom views.
  Messages->Take();
  Grid().SetCell(Folder(1), colTableDelete, "False");
  Grid().SetCell(Folder(5), colTableDelete, "False");
  Click(Folder(1), colTableDelete);
  Click(Folder(5), colTableDelete);
  const QStringList shown = Messages->Take();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown.first().startsWith("Databases usually do not allow updates to a view"));
  // Generate for a folder: the tree's boxes follow.
  Click(Folder(0), colGenerate);
  EXPECT_FALSE(Tables.Item("orders").Generate());
  EXPECT_EQ(Tree->FolderNode("Tables")->Child(0)->StatePicture, 2);
  // A column outside the check set does nothing on a folder.
  Click(Folder(0), colDefault);
  EXPECT_FALSE(Tables.Item("orders").Default());
}

TEST_F(TableGridTest, OneDefaultObjectPerProject) {
  // One object hidden from the grid still loses its default.
  Tables.Item("remote").SetDefault(true);
  Grid().DeleteChildren(Folder(5));
  Click(Row(0, 1), colDefault);
  EXPECT_TRUE(Tables.Item("items").Default());
  EXPECT_FALSE(Tables.Item("remote").Default());
  Click(Row(1, 0), colDefault);
  EXPECT_TRUE(Tables.Item("totals").Default());
  EXPECT_FALSE(Tables.Item("items").Default());
  EXPECT_EQ(Row(0, 1)->Text(colDefault), "False");
  EXPECT_EQ(Row(1, 0)->Text(colDefault), "True");
  Click(Row(1, 0), colDefault);  // off again: none is the default
  EXPECT_FALSE(Tables.Item("totals").Default());
}

TEST_F(TableGridTest, TextCellsAndTheirEditingRights) {
  TTableGridRules& rules = Page->TableRules();
  struct TCase {
    int Folder, Row;  // Row -1: the folder row
    bool Caption, Filter, Sort, SearchDefault;
  };
  const QList<TCase> cases = {{0, 0, true, true, true, true},    {0, -1, false, false, false, true},
                              {2, 0, true, false, false, true},  {3, 0, true, false, true, false},
                              {3, -1, false, false, false, false}, {4, 0, true, false, false, false},
                              {5, 0, true, true, true, true}};
  for (const TCase& c : cases) {
    TTreeGridNode* row = c.Row < 0 ? Folder(c.Folder) : Row(c.Folder, c.Row);
    EXPECT_EQ(rules.CellEditable(row, colTableCaption), c.Caption) << c.Folder << c.Row;
    EXPECT_EQ(rules.CellEditable(row, colFilter), c.Filter) << c.Folder << c.Row;
    EXPECT_EQ(rules.CellEditable(row, colTableSort), c.Sort) << c.Folder << c.Row;
    EXPECT_EQ(rules.CellEditable(row, colTableSearchDefault), c.SearchDefault) << c.Folder << c.Row;
    EXPECT_EQ(rules.CellEditable(row, colTableSearchFieldsPerRow), c.SearchDefault) << c.Folder << c.Row;
    EXPECT_FALSE(rules.CellEditable(row, colTableName));
    EXPECT_FALSE(rules.CellEditable(row, colTableAdd));
  }
  TZKTable orders = Tables.Item("orders");
  TTreeGridModel& grid = Grid();
  const QModelIndex caption = grid.IndexOf(Row(0, 0), colTableCaption);
  EXPECT_TRUE(grid.flags(caption) & Qt::ItemIsEditable);
  EXPECT_FALSE(grid.flags(grid.IndexOf(Folder(0), colTableCaption)) & Qt::ItemIsEditable);
  grid.setData(caption, "Orders & more", Qt::EditRole);
  grid.setData(grid.IndexOf(Row(0, 0), colFilter), "total > 5", Qt::EditRole);
  grid.setData(grid.IndexOf(Row(0, 0), colTableSearchDefault), "\"x\"", Qt::EditRole);
  grid.setData(grid.IndexOf(Row(0, 0), colTableSearchFieldsPerRow), "4", Qt::EditRole);
  EXPECT_EQ(orders.Caption(), "Orders & more");
  EXPECT_EQ(orders.Filter(), "total > 5");
  EXPECT_EQ(orders.SearchDefault(), "\"x\"");
  EXPECT_EQ(orders.SearchFieldsPerRow(), 4);
  grid.setData(grid.IndexOf(Row(0, 0), colTableSearchFieldsPerRow), "four", Qt::EditRole);
  EXPECT_EQ(orders.SearchFieldsPerRow(), 0);
  EXPECT_EQ(Row(0, 0)->Text(colTableSearchFieldsPerRow), "0");
  // The note after the search default value; none for an empty text.
  Messages->Take();
  rules.Edited(Row(0, 0), colTableSearchDefault);
  EXPECT_EQ(Messages->Take(),
            QStringList{"Make sure that 'Default value' is a valid C# expression. If it is a string, it must be "
                        "double-quoted."});
  rules.Edited(Row(0, 1), colTableSearchDefault);
  EXPECT_TRUE(Messages->Take().isEmpty());
  // A row whose object the model lost gets no edit.
  Tables.Remove("items");
  grid.setData(grid.IndexOf(Row(0, 1), colTableCaption), "gone", Qt::EditRole);
  EXPECT_EQ(Row(0, 1)->Text(colTableCaption), "gone");
}

TEST_F(TableGridTest, RefreshReadsTheModelAndFocusesTheCurrentRow) {
  Tables.Item("orders").SetEdit(true);
  Tables.Item("orders").SetSearchDefault("new");
  Tables.Item("orders").Fields().Item("customer").SetSortSeq(1);
  Tables.Item("orders").Fields().Item("customer").SetSortOrder("DESC");
  Tables.SetCurrent("totals");
  Page->ShowTableGrid();
  EXPECT_EQ(Row(0, 0)->Text(colTableEdit), "True");
  EXPECT_EQ(Row(0, 0)->Text(colTableSort), "\"customer\" DESC");
  EXPECT_EQ(Row(0, 0)->Text(colTableSearchDefault), "");  // the builder's value stays
  EXPECT_EQ(Page->TableGrid()->FocusedNode(), Row(1, 0));
  EXPECT_EQ(Page->TableOptionsName(), "totals");
  EXPECT_EQ(Page->CurrentTab(), TGridPage::gtTables);
  // The grid's focus makes its object current and selects it in the tree.
  Page->TableGrid()->FocusNode(Row(0, 1), colTableName);
  EXPECT_EQ(Tables.CurrentTableName(), "items");
  EXPECT_EQ(Tree->SelectedNode(), Tree->FolderNode("Tables")->Child(1));
  // Multi-row selection and dragging only on the name column.
  Page->TableGrid()->FocusNode(Row(0, 1), colTableAdd);
  EXPECT_EQ(Page->TableGrid()->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_FALSE(Page->TableGrid()->dragEnabled());
  Page->TableGrid()->FocusNode(Row(0, 1), colTableName);
  EXPECT_EQ(Page->TableGrid()->selectionMode(), QAbstractItemView::ExtendedSelection);
}

TEST_F(TableGridTest, KeyboardEditingChangesTheComponent) {
  TTreeGrid* grid = Page->TableGrid();
  Page->resize(900, 400);
  Page->show();
  Page->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Page.get()));
  grid->setFocus();
  TZKTable orders = Tables.Item("orders");
  // Space on a check cell toggles it.
  const bool view = orders.View();
  grid->FocusNode(Row(0, 0), colTableView);
  QTest::keyClick(grid, Qt::Key_Space);
  EXPECT_EQ(orders.View(), !view);
  // F2 edits the caption, Enter writes it.
  grid->FocusNode(Row(0, 0), colTableCaption);
  QTest::keyClick(grid, Qt::Key_F2);
  ASSERT_TRUE(grid->Editing());
  QWidget* editor = QApplication::focusWidget();
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, "Bestellungen");
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();  // the view closes its editor after the key
  EXPECT_EQ(orders.Caption(), "Bestellungen");
  // Esc drops what was typed.
  QTest::keyClick(grid, Qt::Key_F2);
  QTest::keyClicks(QApplication::focusWidget(), "xyz");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_EQ(orders.Caption(), "Bestellungen");
  // An edit is written when the cell loses the focus (arrow away) and before a refresh.
  QTest::keyClick(grid, Qt::Key_F2);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
  QTest::keyClicks(QApplication::focusWidget(), "!");
  grid->FocusNode(Row(0, 1), colTableCaption);
  EXPECT_EQ(orders.Caption(), "Bestellungen!");
  QTest::keyClick(grid, Qt::Key_F2);
  QTest::keyClicks(QApplication::focusWidget(), "Lines");
  Page->ShowTableGrid();
  EXPECT_TRUE(Tables.Item("items").Caption().endsWith("Lines"));
  // Typing on the name column searches the names.
  grid->FocusNode(Row(0, 0), colTableName);
  grid->keyboardSearch("it");
  EXPECT_EQ(grid->FocusedNode(), Row(0, 1));
}

TEST_F(TableGridTest, DraggedOrderPersistsThroughSaveAndOpen) {
  // Equal orders must not hide the move.
  Tables.Item("orders").SetDisplayOrder(3);
  Tables.Item("items").SetDisplayOrder(3);
  Tree->BrowseData();
  const QString first = Row(0, 0)->Text(colTableName);
  Tables.SetCurrent(first);
  EXPECT_FALSE(TTreeGrid::DropRows(&Grid(), {Row(0, 0)}, Row(1, 0)));  // another folder
  EXPECT_FALSE(TTreeGrid::DropRows(&Grid(), {Row(0, 0), Row(0, 1)}, nullptr));  // the whole folder
  ASSERT_TRUE(TTreeGrid::DropRows(&Grid(), {Row(0, 0)}, nullptr));  // to the end of its folder
  Page->tlTablesEndDrag();
  const QString second = Row(0, 0)->Text(colTableName);
  EXPECT_EQ(Row(0, 1)->Text(colTableName), first);
  EXPECT_LT(Tables.Item(second).DisplayOrder(), Tables.Item(first).DisplayOrder());
  EXPECT_EQ(Tree->FolderNode("Tables")->Child(0)->Text(0), second);  // the tree follows
  const QString file = Home() + "/Moved.vnx";
  ASSERT_TRUE(State->ProjectModel.Save(file)) << State->ProjectModel.LastError().toStdString();
  ASSERT_TRUE(State->ProjectModel.Open(file, false));

  State->FetchProject();
  Tree->BrowseData();
  EXPECT_EQ(Tree->FolderNode("Tables")->Child(0)->Text(0), second);
  EXPECT_EQ(Tree->FolderNode("Tables")->Child(1)->Text(0), first);
}

TEST_F(TableGridTest, TheSortButtonEditsTheObjectsSortFieldsAndShowsTheirClause) {
  TTreeGridNode* orders = Grid().FindChild(Folder(0), "orders", Qt::CaseSensitive);
  ASSERT_NE(orders, nullptr);
  State->Project.Database().Table("orders");  // current
  Dialogs->Clear();  // the message boxes' answers first: this dialog is answered here
  Dialogs->AnswerDialog([](QDialog& D) {
    auto& W = static_cast<TfrmRptWiz&>(D);
    W.cbSort[0]->setCurrentText("customer");
    W.btnSortOrder[0]->click();
    W.accept();
    return W.result();
  });
  Page->TableButtonClicked(orders, colTableSort);
  EXPECT_EQ(Tables.Item("orders").Fields().Item("customer").SortSeq(), 1);
  EXPECT_EQ(Tables.Item("orders").Fields().Item("customer").SortOrder(), "DESC");
  EXPECT_TRUE(orders->Text(colTableSort).contains("customer")) << orders->Text(colTableSort).toStdString();
  EXPECT_TRUE(orders->Text(colTableSort).contains("DESC")) << orders->Text(colTableSort).toStdString();
}

// The header menu: its three width commands, "&Best fit column" only with a column focused.
TEST_F(TableGridTest, TheHeaderMenuFitsTheFocusedColumnOrAll) {
  auto* menu = Page->findChild<QMenu*>("TableGridPopupMenu");
  ASSERT_NE(menu, nullptr);
  QStringList texts;
  for (QAction* action : menu->actions()) texts << action->text();
  EXPECT_EQ(texts, (QStringList{"&Best fit column", "Best &fit all columns", "&Auto width"}));
  TTreeGrid* grid = Page->TableGrid();
  grid->setCurrentIndex(QModelIndex());
  emit menu->aboutToShow();
  EXPECT_FALSE(menu->actions().at(0)->isEnabled());
  grid->FocusNode(Row(0, 0), colTableCaption);
  emit menu->aboutToShow();
  EXPECT_TRUE(menu->actions().at(0)->isEnabled());
}

// A row whose name the model does not know keeps its cells through a refresh.
TEST_F(TableGridTest, TheRefreshLeavesARowTheModelDoesNotKnow) {
  TTreeGridNode* ghost = Grid().AddRow(Folder(0), "ghost");
  Grid().SetCell(ghost, colTableAdd, "True");
  Grid().SetCell(ghost, colTableCaption, "Kept");
  Tables.Item("orders").SetCaption("Fresh");
  Page->ShowTableGrid();
  EXPECT_EQ(ghost->Text(colTableAdd), "True");
  EXPECT_EQ(ghost->Text(colTableCaption), "Kept");
  EXPECT_EQ(FindObjectRow(&Grid(), "Tables", "orders")->Text(colTableCaption), "Fresh");
}
