// The Tables grid as a user sees it in a shown window: the name column stays in place while
// the others scroll sideways and takes the clicks, scrolling and folding of its rows; rows
// keep one height whichever columns are in view; the last column can be scrolled into view;
// editing a caption leaves no editor behind; what the tabs out of sight hold is made when
// their tab is first shown.
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest/QTest>

#include "gridfixture.h"

namespace {

QStringList GWarnings;
void KeepWarning(QtMsgType AType, const QMessageLogContext&, const QString& AText) {
  if (AType != QtDebugMsg && AType != QtInfoMsg) GWarnings << AText;
}

class GridViewTest : public GridFixture {
 protected:
  void SetUp() override {
    GridFixture::SetUp();
    Page->resize(640, 220);
    Page->show();
    Page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Page.get()));
    Page->ShowTableGrid();
    QCoreApplication::processEvents();
  }
  TTreeGrid* View() { return Page->TableGrid(); }
  void ScrollSideways(int AValue) {
    View()->horizontalScrollBar()->setValue(AValue);
    QCoreApplication::processEvents();
  }
  // The view that shows what is at APoint of the grid's viewport, and that point in its own.
  QTreeView* ViewAt(const QPoint& APoint, QPoint* ALocal) {
    const QPoint inGrid = View()->viewport()->mapTo(View(), APoint);
    QWidget* hit = View()->childAt(inGrid);
    auto* view = hit ? qobject_cast<QTreeView*>(hit->parentWidget()) : nullptr;
    if (view) *ALocal = hit->mapFrom(View(), inGrid);
    return view;
  }
  int LastColumn() {
    for (int visual = View()->header()->count() - 1; visual >= 0; --visual) {
      const int logical = View()->header()->logicalIndex(visual);
      if (!View()->isColumnHidden(logical)) return logical;
    }
    return -1;
  }
};

}  // namespace

TEST_F(GridViewTest, TheNameColumnStaysWhileTheOthersScroll) {
  TTreeGrid* grid = View();
  TTreeGridNode* orders = Row(0, 0);
  const QRect row = grid->visualRect(Grid().IndexOf(orders, colGenerate));
  ASSERT_TRUE(row.isValid());
  ScrollSideways(grid->horizontalScrollBar()->maximum());
  ASSERT_GT(grid->horizontalScrollBar()->value(), 0);
  QPoint local;
  QTreeView* view = ViewAt(QPoint(grid->columnWidth(colTableName) / 2, row.center().y()), &local);
  ASSERT_NE(view, nullptr);
  const QModelIndex shown = view->indexAt(local);
  EXPECT_EQ(shown.column(), colTableName);
  EXPECT_EQ(Grid().NodeOf(shown), orders);
  // The cells beside it are the grid's own, scrolled.
  QPoint beside;
  EXPECT_EQ(ViewAt(QPoint(grid->viewport()->width() - 5, row.center().y()), &beside), grid);

  // A click on the name selects the row in the grid and is told by the grid.
  QSignalSpy clicked(grid, &TTreeGrid::CellClicked);
  TTreeGridNode* items = Row(0, 1);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(Grid().IndexOf(items)).center());
  EXPECT_EQ(grid->FocusedNode(), items);
  EXPECT_EQ(grid->FocusedColumn(), colTableName);
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked.at(0).at(1).toInt(), colTableName);
  EXPECT_EQ(grid->horizontalScrollBar()->value(), grid->horizontalScrollBar()->maximum());  // no jump sideways

  // Both parts scroll down together and fold the same rows, at the same heights.
  ASSERT_GT(grid->verticalScrollBar()->maximum(), 0);
  grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
  QCoreApplication::processEvents();
  QModelIndex bottom = Grid().IndexOf(Folder(0), LastColumn());
  while (grid->indexBelow(bottom).isValid()) bottom = grid->indexBelow(bottom);
  const QRect bottomRect = grid->visualRect(bottom);
  ASSERT_TRUE(grid->viewport()->rect().contains(bottomRect.center()));
  EXPECT_EQ(Grid().NodeOf(view->indexAt(QPoint(local.x(), bottomRect.center().y()))), Grid().NodeOf(bottom));
  EXPECT_EQ(view->visualRect(bottom.siblingAtColumn(colTableName)).height(), bottomRect.height());
  grid->verticalScrollBar()->setValue(0);
  QCoreApplication::processEvents();
  view->collapse(Grid().IndexOf(Folder(0)));
  EXPECT_FALSE(grid->isExpanded(Grid().IndexOf(Folder(0))));
  EXPECT_FALSE(Folder(0)->Expanded);
  grid->expand(Grid().IndexOf(Folder(0)));
  EXPECT_TRUE(view->isExpanded(Grid().IndexOf(Folder(0))));
  // A wider name column widens the part that stays.
  grid->setColumnWidth(colTableName, 150);
  QCoreApplication::processEvents();
  EXPECT_EQ(ViewAt(QPoint(140, row.center().y()), &local), view);
  // Its header opens the grid's header menu, on the name column.
  auto* menu = Page->findChild<QMenu*>("TableGridPopupMenu");
  ASSERT_NE(menu, nullptr);
  const QPoint at(10, view->header()->height() - 4);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->header()->viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(view->header()->viewport(), &event);
  EXPECT_TRUE(menu->isVisible());
  EXPECT_EQ(menu->property("column").toInt(), colTableName);
  menu->hide();
}

TEST_F(GridViewTest, RowsKeepOneHeightWhicheverColumnsAreInView) {
  TTreeGrid* grid = View();
  const QModelIndex first = Grid().IndexOf(Folder(0), colGenerate);
  const int height = grid->visualRect(first).height();
  ASSERT_GT(height, 0);
  for (int value : {grid->horizontalScrollBar()->maximum() / 2, grid->horizontalScrollBar()->maximum()}) {
    ScrollSideways(value);
    // A change in the first row makes the view measure its rows again.
    Grid().SetCell(Folder(0), colTableCaption, QString::number(value));
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->visualRect(Grid().IndexOf(Row(0, 0), LastColumn())).height(), height) << value;
  }
}

TEST_F(GridViewTest, TheLastColumnCanBeScrolledIntoView) {
  TTreeGrid* grid = View();
  ScrollSideways(grid->horizontalScrollBar()->maximum());
  const int last = LastColumn();
  ASSERT_GE(last, 0);
  const int right = grid->columnViewportPosition(last) + grid->columnWidth(last);
  EXPECT_LE(right, grid->viewport()->width());
  EXPECT_GE(right, grid->viewport()->width() - 1);
}

TEST_F(GridViewTest, EditingACaptionLeavesNoEditorBehind) {
  TTreeGrid* grid = View();
  TZKTable orders = Tables.Item("orders");
  GWarnings.clear();
  const QtMessageHandler previous = qInstallMessageHandler(KeepWarning);
  grid->setFocus();
  // Enter writes, Esc drops, leaving the cell writes.
  for (const auto& [key, typed, caption] : {std::tuple{Qt::Key_Return, "Orders", "Orders"},
                                           std::tuple{Qt::Key_Escape, "Dropped", "Orders"},
                                           std::tuple{Qt::Key_Down, "Sales", "Sales"}}) {
    grid->FocusNode(Row(0, 0), colTableCaption);
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(grid->Editing() && editor);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, typed);
    QTest::keyClick(key == Qt::Key_Down ? static_cast<QWidget*>(grid) : editor, key);
    if (key == Qt::Key_Down) grid->FocusNode(Row(0, 1), colTableCaption);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(orders.Caption(), caption) << typed;
    EXPECT_FALSE(grid->Editing()) << typed;
  }
  qInstallMessageHandler(previous);
  EXPECT_EQ(GWarnings.join("\n").toStdString(), "");
}

// The Fields grid's part that stays and the Unsupported Fields grid are made when their tab is
// first shown; the Unsupported Fields grid then fits its columns to its rows.
TEST_F(GridViewTest, TheGridsOfTheTabsOutOfSightAreMadeWhenTheirTabIsShown) {
  auto* tabs = Page->findChild<QTabWidget*>("pcGrid");
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(View()->findChildren<TTreeGrid*>().size(), 1);
  EXPECT_TRUE(Page->FieldGrid()->findChildren<TTreeGrid*>().isEmpty());
  EXPECT_EQ(Page->findChild<TTreeGrid*>("UnSupFieldGrid"), nullptr);
  TTreeGridNode* orders = Tree->TreeModel()->FindChild(Tree->FolderNode("Tables"), "orders", Qt::CaseSensitive);
  ASSERT_NE(orders, nullptr);
  Tree->SelectNode(orders);
  ASSERT_EQ(Page->UnsupportedModel().RowCount(), 1);
  tabs->setCurrentIndex(TGridPage::gtFields);
  QCoreApplication::processEvents();
  const QList<TTreeGrid*> parts = Page->FieldGrid()->findChildren<TTreeGrid*>();
  ASSERT_EQ(parts.size(), 1);
  EXPECT_TRUE(parts.first()->isVisible());
  EXPECT_EQ(parts.first()->model(), &Page->FieldModel());
  EXPECT_EQ(parts.first()->selectionModel(), Page->FieldGrid()->selectionModel());

  tabs->setCurrentIndex(TGridPage::gtUnsupported);
  QCoreApplication::processEvents();
  auto* unsupported = Page->findChild<TTreeGrid*>("UnSupFieldGrid");
  ASSERT_NE(unsupported, nullptr);
  EXPECT_EQ(unsupported, Page->UnsupportedGrid());
  EXPECT_TRUE(unsupported->isVisible());
  EXPECT_EQ(unsupported->size(), tabs->currentWidget()->size());
  EXPECT_EQ(unsupported->model(), &Page->UnsupportedModel());
  ASSERT_GT(unsupported->visualRect(Page->UnsupportedModel().IndexOf(Page->UnsupportedModel().Root()->Child(0))).height(), 0);
  QList<int> fitted;
  for (int i = 0; i < Page->UnsupportedModel().ColumnCount(); ++i) fitted << unsupported->columnWidth(i);
  unsupported->BestFitAll();
  for (int i = 0; i < Page->UnsupportedModel().ColumnCount(); ++i) EXPECT_EQ(unsupported->columnWidth(i), fitted.at(i)) << i;
}

// Reached before its tab is shown, the Unsupported Fields grid is made on its model.
TEST_F(GridViewTest, TheUnsupportedFieldsGridIsMadeWhenReached) {
  EXPECT_EQ(Page->findChild<TTreeGrid*>("UnSupFieldGrid"), nullptr);
  TTreeGrid* unsupported = Page->UnsupportedGrid();
  ASSERT_NE(unsupported, nullptr);
  EXPECT_EQ(unsupported->objectName(), "UnSupFieldGrid");
  EXPECT_EQ(unsupported->model(), &Page->UnsupportedModel());
  EXPECT_EQ(unsupported->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_FALSE(unsupported->rootIsDecorated());
}
