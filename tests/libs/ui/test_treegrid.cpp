// The tree grid's model and view: checked by Qt's model tester through fills, moves and
// removals, check cells and their mixed state, bands that hide their columns, the drop rule,
// a frozen first column that edits its cells where they are seen.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "libs/ui/ttreegrid.h"

namespace {

QList<TGridColumn> Columns() {
  QList<TGridColumn> columns;
  const QList<QPair<QString, TGridColumnKind>> defs = {
      {"Name", TGridColumnKind::ReadOnly}, {"On", TGridColumnKind::Check}, {"Text", TGridColumnKind::Text}};
  for (int i = 0; i < defs.size(); ++i) {
    TGridColumn c;
    c.Id = i;
    c.Caption = defs.at(i).first;
    c.Kind = defs.at(i).second;
    c.Band = i == 0 ? 0 : 1;
    columns << c;
  }
  return columns;
}

QStringList Names(const TTreeGridNode* AParent) {
  QStringList names;
  for (int i = 0; i < AParent->ChildCount(); ++i) names << AParent->Child(i)->Text(0);
  return names;
}

}  // namespace

TEST(TreeGridModel, PassesTheModelTesterThroughFillsMovesAndRemovals) {
  TTreeGridModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.SetColumns(Columns(), {{"Head", true}, {"Body", true}});
  model.BeginUpdate();
  TTreeGridNode* folder = model.AddRow(nullptr, "folder");
  folder->Folder = true;
  for (const char* name : {"a", "b", "c", "d"}) model.SetCell(model.AddRow(folder, name), 1, "True");
  model.EndUpdate();
  EXPECT_EQ(model.rowCount(model.IndexOf(folder)), 4);
  TTreeGridNode* b = folder->Child(1);
  EXPECT_EQ(model.parent(model.IndexOf(b, 2)), model.IndexOf(folder));
  // Outside an update every change is told at once.
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  model.SetCell(b, 1, "False");
  EXPECT_EQ(changed.count(), 1);
  model.SetCell(b, 1, "False");  // the same text tells nothing
  EXPECT_EQ(changed.count(), 1);
  model.MoveRow(b, 4);
  EXPECT_EQ(Names(folder), (QStringList{"a", "c", "d", "b"}));
  EXPECT_EQ(b->Row(), 3);
  model.MoveRow(b, 0);
  EXPECT_EQ(Names(folder), (QStringList{"b", "a", "c", "d"}));
  EXPECT_EQ(model.index(2, 0, model.IndexOf(folder)).data().toString(), "c");
  // One row goes, the rows after it move up.
  TTreeGridNode* c = folder->Child(2);
  model.DeleteRow(folder->Child(1));
  EXPECT_EQ(Names(folder), (QStringList{"b", "c", "d"}));
  EXPECT_EQ(c->Row(), 1);
  EXPECT_EQ(model.index(1, 0, model.IndexOf(folder)).data().toString(), "c");
  // A rebuild lets the views go at once and has them start over when it ends.
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  QSignalSpy rebuilt(&model, &TTreeGridModel::StructureRebuilt);
  model.BeginRebuild();
  EXPECT_EQ(reset.count(), 1);
  model.DeleteRow(c);
  model.AddRow(folder, "c2");
  model.EndUpdate();
  EXPECT_EQ(reset.count(), 2);
  EXPECT_EQ(rebuilt.count(), 1);
  EXPECT_EQ(Names(folder), (QStringList{"b", "d", "c2"}));
  model.AddRow(folder, "e");
  model.DeleteChildren(folder);
  EXPECT_EQ(model.rowCount(model.IndexOf(folder)), 0);
  model.Clear();
  EXPECT_EQ(model.RowCount(), 0);
}

TEST(TreeGridModel, AllRowsInDisplayOrderAndTheFirstMatchingRow) {
  TTreeGridModel model;
  model.SetColumns(Columns());
  TTreeGridNode* first = model.AddRow(nullptr, "first");
  TTreeGridNode* inner = model.AddRow(first, "inner");
  model.AddRow(inner, "deep");
  model.AddRow(first, "sibling");
  model.AddRow(nullptr, "second");
  QStringList order;
  for (const TTreeGridNode* node : model.AllRows()) order << node->Text(0);
  EXPECT_EQ(order, (QStringList{"first", "inner", "deep", "sibling", "second"}));
  model.SetCell(model.Root()->Child(1), 2, "x");
  model.SetCell(inner->Child(0), 2, "x");
  // Depth first: the nested row comes before the later top-level one.
  const TTreeGridNode* found = model.FindRow([](const TTreeGridNode* ANode) { return ANode->Text(2) == "x"; });
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Text(0), "deep");
  EXPECT_EQ(model.FindRow([](const TTreeGridNode* ANode) { return ANode->Text(0) == "none"; }), nullptr);
  // A matching parent comes before its matching child.
  model.SetCell(inner, 2, "x");
  EXPECT_EQ(model.FindRow([](const TTreeGridNode* ANode) { return ANode->Text(2) == "x"; }), inner);
  model.SetCell(first, 2, "x");
  EXPECT_EQ(model.FindRow([](const TTreeGridNode* ANode) { return ANode->Text(2) == "x"; }), first);
}

TEST(TreeGridModel, CheckCellsMixedStateAndEditing) {
  TTreeGridModel model;
  model.SetColumns(Columns());
  TTreeGridNode* folder = model.AddRow(nullptr, "folder");
  folder->Folder = true;
  TTreeGridNode* row = model.AddRow(folder, "row");
  struct TCase {
    TTreeGridNode* Node;
    QString Text;
    QVariant State;
  };
  const QList<TCase> cases = {{row, "True", int(Qt::Checked)},     {row, "False", int(Qt::Unchecked)},
                              {row, "", QVariant()},               {folder, "", int(Qt::PartiallyChecked)},
                              {folder, "True", int(Qt::Checked)}};
  for (const TCase& c : cases) {
    model.SetCell(c.Node, 1, c.Text);
    const QVariant state = model.data(model.IndexOf(c.Node, 1), Qt::CheckStateRole);
    EXPECT_EQ(state.isValid() ? QVariant(state.toInt()) : QVariant(), c.State) << c.Text.toStdString();
    EXPECT_FALSE(model.data(model.IndexOf(c.Node, 1), Qt::DisplayRole).isValid());
  }
  // Check cells are never edited in place; text cells by the owner's rule.
  EXPECT_FALSE(model.flags(model.IndexOf(row, 1)) & Qt::ItemIsEditable);
  EXPECT_FALSE(model.flags(model.IndexOf(row, 0)) & Qt::ItemIsEditable);
  EXPECT_TRUE(model.flags(model.IndexOf(row, 2)) & Qt::ItemIsEditable);
  model.CellEditable = [](const TTreeGridNode* ANode, int) { return ANode->Level() > 0; };
  EXPECT_FALSE(model.flags(model.IndexOf(folder, 2)) & Qt::ItemIsEditable);
  QSignalSpy edited(&model, &TTreeGridModel::CellEdited);
  EXPECT_TRUE(model.setData(model.IndexOf(row, 2), "typed", Qt::EditRole));
  ASSERT_EQ(edited.count(), 1);
  EXPECT_EQ(edited.at(0).at(2).toString(), "typed");
  EXPECT_EQ(row->Text(2), "typed");
  // The state box of a tree node sits in its first column.
  row->StatePicture = 2;
  EXPECT_EQ(model.data(model.IndexOf(row, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

TEST(TreeGrid, BandsHideTheirColumnsAndDropsStayInTheirFolder) {
  TTreeGridModel model;
  model.SetColumns(Columns(), {{"Head", true}, {"Body", true}});
  TTreeGrid grid;
  grid.SetGridModel(&model);
  model.SetBandVisible(1, false);
  EXPECT_TRUE(grid.isColumnHidden(1) && grid.isColumnHidden(2));
  EXPECT_FALSE(grid.isColumnHidden(0));
  model.SetBandVisible(1, true);
  model.SetColumnVisible(2, false);
  EXPECT_FALSE(grid.isColumnHidden(1));
  EXPECT_TRUE(grid.isColumnHidden(2));
  EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), "Body: On");

  TTreeGridNode* one = model.AddRow(nullptr, "one");
  TTreeGridNode* two = model.AddRow(nullptr, "two");
  for (const char* name : {"a", "b", "c"}) model.AddRow(one, name);
  model.AddRow(two, "x");
  TTreeGridNode* a = one->Child(0);
  TTreeGridNode* c = one->Child(2);
  EXPECT_FALSE(TTreeGrid::DropRows(&model, {a}, two->Child(0)));   // another folder
  EXPECT_FALSE(TTreeGrid::DropRows(&model, {a, two->Child(0)}, nullptr));  // rows of two folders
  EXPECT_FALSE(TTreeGrid::DropRows(&model, {a, one->Child(1), c}, nullptr));  // the whole folder
  EXPECT_TRUE(TTreeGrid::DropRows(&model, {a}, nullptr));
  EXPECT_EQ(Names(one), (QStringList{"b", "c", "a"}));
  EXPECT_TRUE(TTreeGrid::DropRows(&model, {a, c}, one->Child(0)));  // before b, in grid order
  EXPECT_EQ(Names(one), (QStringList{"c", "a", "b"}));
}

TEST(TreeGrid, AFrozenFirstColumnEditsItsCellsWhereTheyAreSeen) {
  TTreeGridModel model;
  QList<TGridColumn> columns = Columns();
  columns[0].Kind = TGridColumnKind::Text;  // a name that is typed in place
  for (int i = 3; i < 12; ++i) columns << GridColumn(i, "More", "More", 1, TGridColumnKind::Text);
  model.SetColumns(columns);
  for (const char* name : {"alpha", "beta", "gamma"}) model.AddRow(nullptr, name);
  TTreeGrid grid;
  grid.SetGridModel(&model);
  grid.FreezeFirstColumn();
  for (int i = 0; i < model.ColumnCount(); ++i) grid.setColumnWidth(i, 90);
  grid.resize(300, 200);
  grid.show();
  grid.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
  ASSERT_GT(grid.horizontalScrollBar()->value(), 0);
  EXPECT_EQ(grid.FrozenColumn(), 0);
  EXPECT_EQ(grid.HeaderColumnAt(QPoint(10, 5)), 0);
  EXPECT_EQ(grid.HeaderColumnAt(QPoint(grid.viewport()->width() - 5, 5)), 11);
  grid.setFocus();
  grid.FocusNode(model.Root()->Child(1), 0);
  EXPECT_EQ(grid.horizontalScrollBar()->value(), grid.horizontalScrollBar()->maximum());
  QSignalSpy edited(&model, &TTreeGridModel::CellEdited);
  QTest::keyClick(&grid, Qt::Key_F2);
  ASSERT_TRUE(grid.Editing());
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  // The editor lies over the column that stays, not under it in the scrolled part.
  EXPECT_FALSE(grid.viewport()->isAncestorOf(editor));
  EXPECT_LT(editor->mapTo(&grid, QPoint(0, 0)).x(), 90);
  editor->selectAll();
  QTest::keyClicks(editor, "delta");
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_FALSE(grid.Editing());
  EXPECT_EQ(model.Root()->Child(1)->Text(0), "delta");
  EXPECT_EQ(edited.count(), 1);
  // A move to another cell writes what was typed there first.
  QTest::keyClick(&grid, Qt::Key_F2);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
  QTest::keyClicks(QApplication::focusWidget(), "!");
  grid.FocusNode(model.Root()->Child(2), 2);
  EXPECT_EQ(model.Root()->Child(1)->Text(0), "delta!");
  EXPECT_FALSE(grid.Editing());
}

// A grid filled while out of sight (its header, scroll bars and frozen column waiting for
// it to be shown) looks, once shown, as one filled in sight.
TEST(TreeGrid, AGridFilledOutOfSightLooksAsOneFilledInSight) {
  QList<TGridColumn> columns = Columns();
  for (int i = 3; i < 12; ++i) columns << GridColumn(i, "More", "More", 1, TGridColumnKind::Text);
  TTreeGridModel seenModel, unseenModel;
  TTreeGrid seen, unseen;
  const auto fill = [&](TTreeGridModel& AModel, TTreeGrid& AGrid) {
    AModel.SetColumns(columns);
    AGrid.SetGridModel(&AModel);
    AGrid.FreezeFirstColumn();
    for (int i = 0; i < 40; ++i) AModel.AddRow(nullptr, QStringLiteral("row %1").arg(i));
    for (int i = 0; i < AModel.ColumnCount(); ++i) AGrid.setColumnWidth(i, 60 + i);
  };
  for (TTreeGrid* grid : {&seen, &unseen}) grid->resize(300, 200);
  seen.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&seen));
  fill(seenModel, seen);
  fill(unseenModel, unseen);
  QCoreApplication::processEvents();
  unseen.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&unseen));
  QCoreApplication::processEvents();
  EXPECT_EQ(unseen.verticalScrollBar()->maximum(), seen.verticalScrollBar()->maximum());
  EXPECT_EQ(unseen.horizontalScrollBar()->maximum(), seen.horizontalScrollBar()->maximum());
  EXPECT_EQ(unseen.header()->geometry(), seen.header()->geometry());
  EXPECT_EQ(unseen.HeaderColumnAt(QPoint(10, 5)), 0);
  EXPECT_EQ(unseen.grab().toImage(), seen.grab().toImage());
}

// The part that stays of a grid frozen out of sight is made when the grid is first shown, or
// when a function needs it before: folded as the grid is then, on the grid's selection, and
// in step with it from there.
TEST(TreeGrid, TheFrozenPartOfAGridOutOfSightIsMadeWhenShownOrNeeded) {
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "shown" : "needed");
    TTreeGridModel model;
    QList<TGridColumn> columns = Columns();
    for (int i = 3; i < 12; ++i) columns << GridColumn(i, "More", "More", 1, TGridColumnKind::Text);
    model.SetColumns(columns);
    TTreeGridNode* folder = model.AddRow(nullptr, "folder");
    for (int i = 0; i < 30; ++i) model.AddRow(folder, QStringLiteral("row %1").arg(i));
    model.AddRow(nullptr, "other")->Folder = true;
    model.AddRow(model.Root()->Child(1), "inside");
    TTreeGrid grid;
    grid.SetGridModel(&model);
    grid.resize(300, 200);
    grid.FreezeFirstColumn();
    EXPECT_TRUE(grid.findChildren<TTreeGrid*>().isEmpty());
    EXPECT_EQ(grid.FrozenColumn(), 0);
    const QModelIndex folderIndex = model.IndexOf(folder);
    grid.expand(folderIndex);  // before the part is made
    if (shown) {
      grid.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    } else {
      grid.HeaderColumnAt(QPoint(5, 5));
    }
    const QList<TTreeGrid*> parts = grid.findChildren<TTreeGrid*>();
    ASSERT_EQ(parts.size(), 1);
    TTreeGrid* part = parts.first();
    EXPECT_TRUE(part->isExpanded(folderIndex));
    EXPECT_FALSE(part->isExpanded(model.IndexOf(model.Root()->Child(1))));
    EXPECT_EQ(part->selectionModel(), grid.selectionModel());
    for (int i = 0; i < model.ColumnCount(); ++i) EXPECT_EQ(part->isColumnHidden(i), i != 0) << i;
    if (!shown) {
      grid.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
      EXPECT_EQ(grid.findChildren<TTreeGrid*>().size(), 1);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(part->isVisible());
    EXPECT_EQ(part->geometry().left(), grid.viewport()->geometry().left());
    ASSERT_GT(grid.verticalScrollBar()->maximum(), 0);
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    EXPECT_EQ(part->verticalScrollBar()->value(), grid.verticalScrollBar()->value());
    part->collapse(folderIndex);
    EXPECT_FALSE(grid.isExpanded(folderIndex));
    EXPECT_FALSE(folder->Expanded);
  }
}
