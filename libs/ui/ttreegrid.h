#pragma once
// The tree grid view over a TTreeGridModel: band captions over the column headers, check
// cells that the owner toggles (a click or the space key tells CellClicked; the cell itself
// never changes by the view), in-place editors by column kind (F2, Enter, typing or a double
// click open them; Esc cancels; leaving the cell writes), incremental search on the first
// column, row and state pictures, dragging rows inside their folder, best fit, and on demand
// a first column that stays in place while the others scroll sideways.
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>

#include "libs/ui/ttreegridmodel.h"

class TTreeGrid;

class TTreeGridDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit TTreeGridDelegate(TTreeGrid* AGrid);
  QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
  void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override;
  void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override;
  void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
  QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
  QWidget* Editor() const { return FEditor; }
  // Writes the open editor's value to the model and closes it; false when none was open.
  bool Post();
  // Closes the open editor without writing.
  void Cancel();
  void Forget() { FEditor = nullptr; }

 protected:
  bool eventFilter(QObject* AObject, QEvent* AEvent) override;

 private:
  TTreeGrid* FGrid;
  mutable QPointer<QWidget> FEditor;
};

class TTreeGrid : public QTreeView {
  Q_OBJECT
 public:
  explicit TTreeGrid(QWidget* AParent = nullptr);
  void SetGridModel(TTreeGridModel* AModel);
  // Keeps the first visible column in place while the others scroll sideways: a second view
  // over that column, sharing the model and the selection, lies over the grid's left edge and
  // takes the clicks, drops, folding and editing of that column. On a grid out of sight that
  // view is made when the grid is first shown, or first needs it.
  void FreezeFirstColumn();
  // The column that stays (-1: none, or nothing is frozen).
  int FrozenColumn() const;
  // The column under APoint of the header (the column that stays where it covers the header).
  int HeaderColumnAt(const QPoint& APoint) const;
  TTreeGridModel* GridModel() const { return FModel; }

  TTreeGridNode* FocusedNode() const;
  int FocusedColumn() const;
  // Focuses a cell (column -1 keeps the focused column); ANotify false keeps FocusedNodeChanged quiet.
  void FocusNode(TTreeGridNode* ANode, int AColumn = -1, bool ANotify = true);
  QList<TTreeGridNode*> SelectedNodes() const;  // in selection order
  // Writes an open in-place editor's value to the model (before a sort, a switch of
  // object, a save): no edit is lost.
  bool PostEditor();
  bool Editing() const;  // in either part of the grid
  void BestFitColumn(int AColumn);
  // Widens the column to its contents when they need more room; never narrows it.
  void GrowColumnToContents(int AColumn);
  void BestFitAll();
  void AutoWidth();
  // Expands or collapses every node as its Expanded flag says, or as AFrom shows it.
  void ApplyExpansion(const QTreeView* AFrom = nullptr);
  int Tag = 0;

  // The drop rule: where dragged rows go. ATarget null means the empty area below the rows
  // (the end of the first row's folder); else the rows go before ATarget, in its folder only.
  // Answers false (nothing moved) when the rows are not all of one folder, ATarget lies in
  // another, or every row of the folder is dragged to the end.
  static bool DropRows(TTreeGridModel* AModel, const QList<TTreeGridNode*>& ARows, TTreeGridNode* ATarget);

  using QTreeView::edit;
  void scrollTo(const QModelIndex& AIndex, ScrollHint AHint = EnsureVisible) override;

 signals:
  void CellClicked(TTreeGridNode* ANode, int AColumn);
  void ButtonClicked(TTreeGridNode* ANode, int AColumn);
  void ListCloseUp(TTreeGridNode* ANode, int AColumn, const QString& AText);
  void FocusedNodeChanged(TTreeGridNode* APrevious, TTreeGridNode* ANode);
  void FocusedColumnChanged(int AColumn);
  void EditorClosed(TTreeGridNode* ANode, int AColumn);
  void RowsDropped();
  void NodeDoubleClicked(TTreeGridNode* ANode, int AColumn);

 protected:
  void currentChanged(const QModelIndex& ACurrent, const QModelIndex& APrevious) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void dragMoveEvent(QDragMoveEvent* AEvent) override;
  void dropEvent(QDropEvent* AEvent) override;
  void closeEditor(QWidget* AEditor, QAbstractItemDelegate::EndEditHint AHint) override;
  bool edit(const QModelIndex& AIndex, EditTrigger ATrigger, QEvent* AEvent) override;
  void updateGeometries() override;
  bool event(QEvent* AEvent) override;
  bool viewportEvent(QEvent* AEvent) override;

 private:
  friend class TTreeGridDelegate;
  // The part of AMain that stays in place.
  explicit TTreeGrid(TTreeGrid* AMain);
  void ApplyColumns();
  // The frozen part: takes the settings of the grid it belongs to that may change at any time.
  void FollowMain();
  void PlaceFrozen();
  // The frozen part, made now if the first column is to stay and it is not made yet.
  TTreeGrid* Frozen() const;
  bool OwnDrag(const QObject* ASource) const;
  bool FrozenShown() const;
  // The drop target under APoint: true when a drop is allowed there.
  bool DropTarget(const QPoint& APoint, TTreeGridNode** ATarget) const;
  bool InIndent(const QModelIndex& AIndex, const QPoint& APoint) const;
  TTreeGridModel* FModel = nullptr;
  TTreeGridDelegate* FDelegate;
  bool FQuietFocus = false;
  TTreeGrid* FMain = nullptr;    // on the frozen part: the grid it belongs to
  TTreeGrid* FFrozen = nullptr;  // on a grid with a frozen first column, once made
  bool FFreeze = false;          // the first column stays (FreezeFirstColumn)
  bool FGeometriesPending = false;  // see updateGeometries
};
