#include "libs/ui/ttreegrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>

namespace {

// Column headers with the band captions drawn in a row above them.
class TBandHeader : public QHeaderView {
 public:
  explicit TBandHeader(QWidget* AParent) : QHeaderView(Qt::Horizontal, AParent) {
    setSectionsClickable(false);
    setSectionsMovable(false);
    setHighlightSections(false);
  }
  TTreeGridModel* Grid() const { return qobject_cast<TTreeGridModel*>(model()); }
  bool HasBands() const { return Grid() && Grid()->BandCount() > 0; }

  QSize sizeHint() const override {
    QSize size = QHeaderView::sizeHint();
    if (HasBands()) size.setHeight(size.height() * 2);
    return size;
  }

 protected:
  void paintSection(QPainter* APainter, const QRect& ARect, int ALogical) const override {
    if (!HasBands()) return QHeaderView::paintSection(APainter, ARect, ALogical);
    const int half = ARect.height() / 2;
    QHeaderView::paintSection(APainter, ARect.adjusted(0, half, 0, 0), ALogical);
  }

  void paintEvent(QPaintEvent* AEvent) override {
    QHeaderView::paintEvent(AEvent);
    if (!HasBands()) return;
    QPainter painter(viewport());
    const int half = viewport()->height() / 2;
    // One box per run of visible columns of the same band.
    int start = -1, band = -1, left = 0, right = 0;
    auto flush = [&] {
      if (start < 0 || band < 0 || band >= Grid()->BandCount()) return;
      QStyleOptionHeader option;
      initStyleOption(&option);
      option.rect = QRect(left, 0, right - left, half);
      option.text = Grid()->Band(band).Caption;
      option.textAlignment = Qt::AlignCenter;
      option.section = start;
      style()->drawControl(QStyle::CE_Header, &option, &painter, this);
    };
    for (int visual = 0; visual < count(); ++visual) {
      const int logical = logicalIndex(visual);
      if (isSectionHidden(logical)) continue;
      const int b = Grid()->Column(logical).Band;
      const int x = sectionViewportPosition(logical);
      if (b != band || start < 0) {
        flush();
        start = logical;
        band = b;
        left = x;
      }
      right = x + sectionSize(logical);
    }
    flush();
  }
};

// A text editor with a button at its right, for the cells that open a dialog.
class TButtonEdit : public QWidget {
 public:
  TButtonEdit(QWidget* AParent, const QString& AButtonText) : QWidget(AParent), Edit(new QLineEdit(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Edit);
    Button = new QToolButton(this);
    Button->setText(AButtonText);
    layout->addWidget(Button);
    setFocusProxy(Edit);
  }
  QLineEdit* Edit;
  QToolButton* Button;
};

}  // namespace

TTreeGridDelegate::TTreeGridDelegate(TTreeGrid* AGrid) : QStyledItemDelegate(AGrid), FGrid(AGrid) {}

QWidget* TTreeGridDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                                         const QModelIndex& AIndex) const {
  TTreeGridModel* model = FGrid->GridModel();
  const TGridColumn& column = model->Column(AIndex.column());
  TTreeGridNode* node = model->NodeOf(AIndex);
  QWidget* editor = nullptr;
  switch (column.Kind) {
    case TGridColumnKind::Button:
    case TGridColumnKind::Ellipsis: {
      auto* edit = new TButtonEdit(AParent, column.Kind == TGridColumnKind::Ellipsis ? "..." : QStringLiteral("\u2026"));
      // Enter, Esc and leaving the cell are seen in the text part; they act on the whole editor.
      edit->Edit->installEventFilter(const_cast<TTreeGridDelegate*>(this));
      const int id = column.Id;
      connect(edit->Button, &QToolButton::clicked, FGrid, [grid = FGrid, node, id] { emit grid->ButtonClicked(node, id); });
      editor = edit;
      break;
    }
    case TGridColumnKind::List:
    case TGridColumnKind::FixedList: {
      auto* combo = new QComboBox(AParent);
      combo->setEditable(column.Kind == TGridColumnKind::List);
      combo->addItems(column.Items);
      const int id = column.Id;
      // A choice is written at once, as a drop-down's close does.
      connect(combo, &QComboBox::activated, FGrid, [this, combo, node, id] {
        emit const_cast<TTreeGridDelegate*>(this)->commitData(combo);
        emit FGrid->ListCloseUp(node, id, combo->currentText());
      });
      editor = combo;
      break;
    }
    case TGridColumnKind::Spin: {
      auto* spin = new QSpinBox(AParent);
      spin->setRange(-1000000, 1000000);
      editor = spin;
      break;
    }
    default:
      editor = QStyledItemDelegate::createEditor(AParent, AOption, AIndex);
  }
  FEditor = editor;
  return editor;
}

void TTreeGridDelegate::setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const {
  const QString text = AIndex.data(Qt::EditRole).toString();
  if (auto* edit = dynamic_cast<TButtonEdit*>(AEditor)) edit->Edit->setText(text);
  else if (auto* combo = qobject_cast<QComboBox*>(AEditor)) {
    const int at = combo->findText(text);
    if (at >= 0) combo->setCurrentIndex(at);
    else if (combo->isEditable()) combo->setEditText(text);
  } else if (auto* spin = qobject_cast<QSpinBox*>(AEditor)) spin->setValue(text.toInt());
  else QStyledItemDelegate::setEditorData(AEditor, AIndex);
}

void TTreeGridDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const {
  if (auto* edit = dynamic_cast<TButtonEdit*>(AEditor)) AModel->setData(AIndex, edit->Edit->text(), Qt::EditRole);
  else if (auto* combo = qobject_cast<QComboBox*>(AEditor)) AModel->setData(AIndex, combo->currentText(), Qt::EditRole);
  else if (auto* spin = qobject_cast<QSpinBox*>(AEditor)) AModel->setData(AIndex, QString::number(spin->value()), Qt::EditRole);
  else QStyledItemDelegate::setModelData(AEditor, AModel, AIndex);
}

QSize TTreeGridDelegate::sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const {
  // The view measures a row by the cells in view only, so a row is as tall as its tallest
  // form of cell (text, picture and check box together) whichever columns are scrolled in.
  QSize size = QStyledItemDelegate::sizeHint(AOption, AIndex);
  QStyleOptionViewItem tallest(AOption);
  tallest.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration |
                      QStyleOptionViewItem::HasCheckIndicator;
  tallest.text = QStringLiteral("Xg");
  const QWidget* widget = AOption.widget;
  const QStyle* style = widget ? widget->style() : QApplication::style();
  size.setHeight(style->sizeFromContents(QStyle::CT_ItemViewItem, &tallest, QSize(), widget).height());
  return size;
}

void TTreeGridDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const {
  QStyleOptionViewItem option(AOption);
  initStyleOption(&option, AIndex);
  if (FGrid->GridModel()->Column(AIndex.column()).Kind == TGridColumnKind::Check &&
      AIndex.data(Qt::CheckStateRole).isValid()) {
    // A check cell shows its box alone, centred.
    option.features &= ~QStyleOptionViewItem::HasDisplay;
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, APainter, option.widget);
    QStyleOptionViewItem box(option);
    const QRect check = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, option.widget);
    box.rect = QRect(option.rect.center() - QPoint(check.width() / 2, check.height() / 2), check.size());
    box.state &= ~QStyle::State_HasFocus;
    box.state |= option.checkState == Qt::Checked   ? QStyle::State_On
                 : option.checkState == Qt::Unchecked ? QStyle::State_Off
                                                      : QStyle::State_NoChange;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, APainter, option.widget);
    return;
  }
  if (AIndex.column() == 0 && (AIndex.data(Qt::UserRole).toInt() == 4 || AIndex.data(Qt::UserRole).toInt() == 5)) {
    // A highlighted state box: the row is drawn as under the mouse.
    QStyleOptionViewItem hot(AOption);
    hot.state |= QStyle::State_MouseOver;
    return QStyledItemDelegate::paint(APainter, hot, AIndex);
  }
  QStyledItemDelegate::paint(APainter, AOption, AIndex);
}

bool TTreeGridDelegate::eventFilter(QObject* AObject, QEvent* AEvent) {
  if (auto* line = qobject_cast<QLineEdit*>(AObject))
    if (auto* edit = dynamic_cast<TButtonEdit*>(line->parentWidget())) {
      // Keys the text part leaves alone (Enter, Esc) travel on to the whole editor, where the
      // view's own filter sees them: handling them here too would commit and close the editor
      // twice, the second time after the view let it go. Only what stops at the text part
      // (leaving it, Tab) is handled here. An editor that was closed already hears nothing more.
      if (edit != FEditor) return false;
      const bool stopsHere = AEvent->type() == QEvent::FocusOut ||
                             (AEvent->type() == QEvent::KeyPress &&
                              (static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_Tab ||
                               static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_Backtab));
      return stopsHere && QStyledItemDelegate::eventFilter(edit, AEvent);
    }
  return QStyledItemDelegate::eventFilter(AObject, AEvent);
}

bool TTreeGridDelegate::Post() {
  QWidget* editor = FEditor;
  if (!editor) return false;
  emit commitData(editor);
  FEditor = nullptr;
  emit closeEditor(editor, QAbstractItemDelegate::NoHint);
  return true;
}

void TTreeGridDelegate::Cancel() {
  QWidget* editor = FEditor;
  if (!editor) return;
  FEditor = nullptr;
  emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

TTreeGrid::TTreeGrid(QWidget* AParent) : QTreeView(AParent), FDelegate(new TTreeGridDelegate(this)) {
  setHeader(new TBandHeader(this));
  setItemDelegate(FDelegate);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(false);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                  QAbstractItemView::SelectedClicked);
  setDragDropMode(QAbstractItemView::InternalMove);
  setDefaultDropAction(Qt::MoveAction);
  setDragEnabled(false);
  header()->setStretchLastSection(false);
}

TTreeGrid::TTreeGrid(TTreeGrid* AMain) : TTreeGrid(static_cast<QWidget*>(AMain)) {
  FMain = AMain;
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The keys stay with the grid, which hands the editing of this column back here.
  setFocusProxy(AMain);
  for (auto signal : {&TTreeGrid::CellClicked, &TTreeGrid::ButtonClicked, &TTreeGrid::NodeDoubleClicked})
    connect(this, signal, AMain, signal);
  connect(this, &TTreeGrid::ListCloseUp, AMain, &TTreeGrid::ListCloseUp);
  connect(this, &TTreeGrid::EditorClosed, AMain, &TTreeGrid::EditorClosed);
  connect(this, &TTreeGrid::RowsDropped, AMain, &TTreeGrid::RowsDropped);
  // Menus open as if asked for on the grid at the same place.
  connect(this, &QWidget::customContextMenuRequested, AMain, [this](const QPoint& APos) {
    emit FMain->customContextMenuRequested(FMain->viewport()->mapFromGlobal(viewport()->mapToGlobal(APos)));
  });
  connect(header(), &QWidget::customContextMenuRequested, AMain, [this](const QPoint& APos) {
    emit FMain->header()->customContextMenuRequested(FMain->header()->mapFromGlobal(header()->mapToGlobal(APos)));
  });
  // Both parts are one width, one scroll position and one folding.
  connect(header(), &QHeaderView::sectionResized, AMain, [this](int ALogical, int, int ASize) {
    if (ALogical == FMain->FrozenColumn()) FMain->setColumnWidth(ALogical, ASize);
  });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, AMain->verticalScrollBar(), &QScrollBar::setValue);
  connect(AMain->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
  connect(this, &QTreeView::expanded, AMain, [this](const QModelIndex& I) { FMain->expand(I); });
  connect(this, &QTreeView::collapsed, AMain, [this](const QModelIndex& I) { FMain->collapse(I); });
  connect(AMain, &QTreeView::expanded, this, [this](const QModelIndex& I) { expand(I); });
  connect(AMain, &QTreeView::collapsed, this, [this](const QModelIndex& I) { collapse(I); });
}

void TTreeGrid::FreezeFirstColumn() {
  if (FFreeze || FMain) return;
  FFreeze = true;
  connect(header(), &QHeaderView::sectionResized, this, [this](int ALogical) {
    if (ALogical == FrozenColumn()) PlaceFrozen();
  });
  connect(header(), &QHeaderView::sectionMoved, this, &TTreeGrid::ApplyColumns);
  if (isVisible()) Frozen();
}

TTreeGrid* TTreeGrid::Frozen() const {
  if (!FFreeze || FFrozen) return FFrozen;
  auto* self = const_cast<TTreeGrid*>(this);
  self->FFrozen = new TTreeGrid(self);
  if (FModel) {
    FFrozen->SetGridModel(FModel);
    FFrozen->setSelectionModel(selectionModel());
    // The folding the grid has now, which its rows' flags need not tell yet.
    FFrozen->ApplyExpansion(this);
  }
  self->PlaceFrozen();
  return FFrozen;
}

int TTreeGrid::FrozenColumn() const {
  if (FMain) return FMain->FrozenColumn();
  if (!FFreeze) return -1;
  for (int visual = 0; visual < header()->count(); ++visual)
    if (!header()->isSectionHidden(header()->logicalIndex(visual))) return header()->logicalIndex(visual);
  return -1;
}

bool TTreeGrid::FrozenShown() const { return Frozen() && !FFrozen->isHidden(); }

int TTreeGrid::HeaderColumnAt(const QPoint& APoint) const {
  if (FrozenShown() && APoint.x() < FFrozen->width()) return FrozenColumn();
  return header()->logicalIndexAt(APoint);
}

void TTreeGrid::FollowMain() {
  if (!FMain) return;
  setSelectionMode(FMain->selectionMode());
  setSelectionBehavior(FMain->selectionBehavior());
  setEditTriggers(FMain->editTriggers());
  setDragDropMode(FMain->dragDropMode());  // before the drag switch, which it sets too
  setDragEnabled(FMain->dragEnabled());
  setDefaultDropAction(FMain->defaultDropAction());
  setRootIsDecorated(FMain->rootIsDecorated());
  setItemsExpandable(FMain->itemsExpandable());
  setExpandsOnDoubleClick(FMain->expandsOnDoubleClick());
  setIndentation(FMain->indentation());
  setIconSize(FMain->iconSize());
  setContextMenuPolicy(FMain->contextMenuPolicy());
  header()->setContextMenuPolicy(FMain->header()->contextMenuPolicy());
}

void TTreeGrid::PlaceFrozen() {
  if (!FFrozen) return;
  const int frozen = FrozenColumn();
  if (frozen < 0 || !FModel) return FFrozen->hide();
  FFrozen->FollowMain();
  for (int i = 0; i < FModel->ColumnCount(); ++i) FFrozen->setColumnHidden(i, i != frozen);
  FFrozen->setColumnWidth(frozen, columnWidth(frozen));
  const QRect area = viewport()->geometry();
  const int top = header()->isHidden() ? area.top() : header()->geometry().top();
  FFrozen->setGeometry(area.left(), top, std::min(columnWidth(frozen), area.width()), area.bottom() + 1 - top);
  FFrozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
  FFrozen->show();
  FFrozen->raise();
}

void TTreeGrid::updateGeometries() {
  // Out of sight (the grids of the pages not shown, every grid while the window is built) the
  // header, the scroll bars and the frozen part wait for the grid to be shown: the header
  // measures every column for them.
  FGeometriesPending = !isVisible();
  if (FGeometriesPending) return;
  QTreeView::updateGeometries();
  if (FMain) verticalScrollBar()->setValue(FMain->verticalScrollBar()->value());
  PlaceFrozen();
}

bool TTreeGrid::event(QEvent* AEvent) {
  if (AEvent->type() == QEvent::Show) {
    Frozen();
    if (FGeometriesPending) updateGeometries();
  }
  return QTreeView::event(AEvent);
}

bool TTreeGrid::viewportEvent(QEvent* AEvent) {
  switch (AEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::DragEnter:
    case QEvent::ContextMenu:
      FollowMain();  // the grid's owner switches selection and dragging by the focused column
      break;
    default:
      break;
  }
  return QTreeView::viewportEvent(AEvent);
}

bool TTreeGrid::edit(const QModelIndex& AIndex, EditTrigger ATrigger, QEvent* AEvent) {
  // The frozen column's cells are edited where they are seen.
  if (FrozenShown() && AIndex.isValid() && AIndex.column() == FrozenColumn()) {
    FFrozen->FollowMain();
    return FFrozen->edit(AIndex, ATrigger, AEvent);
  }
  return QTreeView::edit(AIndex, ATrigger, AEvent);
}

void TTreeGrid::scrollTo(const QModelIndex& AIndex, ScrollHint AHint) {
  const int sideways = horizontalScrollBar()->value();
  QTreeView::scrollTo(AIndex, AHint);
  if (!FrozenShown() || !AIndex.isValid()) return;
  // The column that stays is always in view: its cells scroll only up and down.
  if (AIndex.column() == FrozenColumn()) return horizontalScrollBar()->setValue(sideways);
  // A cell brought into view must not lie under the column that stays.
  const int covered = FFrozen->width() - visualRect(AIndex).left();
  if (covered > 0) horizontalScrollBar()->setValue(horizontalScrollBar()->value() - covered);
}

void TTreeGrid::SetGridModel(TTreeGridModel* AModel) {
  FModel = AModel;
  setModel(AModel);
  if (FFrozen) {
    FFrozen->SetGridModel(AModel);
    FFrozen->setSelectionModel(selectionModel());
  }
  connect(AModel, &TTreeGridModel::ColumnsChanged, this, &TTreeGrid::ApplyColumns);
  connect(AModel, &TTreeGridModel::StructureRebuilt, this, [this] { ApplyExpansion(); });
  // The view drops its editors itself when rows go; the delegate then forgets its own.
  connect(AModel, &QAbstractItemModel::modelAboutToBeReset, this, [this] { FDelegate->Forget(); });
  connect(AModel, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { FDelegate->Forget(); });
  connect(this, &QTreeView::expanded, this, [this](const QModelIndex& I) {
    if (auto* n = FModel->NodeOf(I)) n->Expanded = true;
  });
  connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& I) {
    if (auto* n = FModel->NodeOf(I)) n->Expanded = false;
  });
  ApplyColumns();
}

void TTreeGrid::ApplyColumns() {
  if (FMain) return FMain->PlaceFrozen();  // the frozen part shows the one column the grid says
  if (!FModel) return;
  for (int i = 0; i < FModel->ColumnCount(); ++i) {
    const TGridColumn& column = FModel->Column(i);
    const bool bandVisible = column.Band >= FModel->BandCount() || FModel->Band(column.Band).Visible;
    setColumnHidden(i, !(column.Visible && bandVisible));
  }
  header()->viewport()->update();
  header()->updateGeometry();
  PlaceFrozen();
}

void TTreeGrid::ApplyExpansion(const QTreeView* AFrom) {
  // Depth first, each row before its rows; a row without rows of its own has no folding (a
  // large tree is mostly such rows).
  const auto apply = [&](const auto& AApply, const TTreeGridNode* AParent) -> void {
    for (int i = 0; i < AParent->ChildCount(); ++i) {
      const TTreeGridNode* node = AParent->Child(i);
      if (node->ChildCount() == 0) continue;
      const QModelIndex index = FModel->IndexOf(node);
      setExpanded(index, AFrom ? AFrom->isExpanded(index) : node->Expanded);
      AApply(AApply, node);
    }
  };
  apply(apply, FModel->Root());
}

TTreeGridNode* TTreeGrid::FocusedNode() const { return FModel ? FModel->NodeOf(currentIndex()) : nullptr; }
int TTreeGrid::FocusedColumn() const { return currentIndex().isValid() ? currentIndex().column() : -1; }

void TTreeGrid::FocusNode(TTreeGridNode* ANode, int AColumn, bool ANotify) {
  if (AColumn < 0) AColumn = std::max(0, FocusedColumn());
  const QModelIndex index = FModel->IndexOf(ANode, AColumn);
  FQuietFocus = !ANotify;
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  FQuietFocus = false;
  if (index.isValid()) scrollTo(index);
}

QList<TTreeGridNode*> TTreeGrid::SelectedNodes() const {
  QList<TTreeGridNode*> nodes;
  for (const QModelIndex& index : selectionModel()->selectedRows()) nodes << FModel->NodeOf(index);
  return nodes;
}

bool TTreeGrid::PostEditor() {
  const bool posted = FDelegate->Post();
  return (FFrozen && FFrozen->PostEditor()) || posted;
}
bool TTreeGrid::Editing() const { return FDelegate->Editor() != nullptr || (FFrozen && FFrozen->Editing()); }

void TTreeGrid::BestFitColumn(int AColumn) {
  if (AColumn >= 0 && !isColumnHidden(AColumn)) resizeColumnToContents(AColumn);
}

void TTreeGrid::GrowColumnToContents(int AColumn) {
  if (AColumn < 0 || isColumnHidden(AColumn)) return;
  const int needed = std::max(sizeHintForColumn(AColumn), header()->sectionSizeHint(AColumn));
  if (needed > columnWidth(AColumn)) setColumnWidth(AColumn, needed);
}

void TTreeGrid::BestFitAll() {
  for (int i = 0; FModel && i < FModel->ColumnCount(); ++i) BestFitColumn(i);
}

void TTreeGrid::AutoWidth() {
  // Spread the visible columns over the grid's width, keeping their proportions.
  int total = 0;
  for (int i = 0; i < header()->count(); ++i)
    if (!isColumnHidden(i)) total += columnWidth(i);
  const int width = viewport()->width();
  if (total <= 0 || width <= 0) return;
  for (int i = 0; i < header()->count(); ++i)
    if (!isColumnHidden(i)) setColumnWidth(i, std::max(16, columnWidth(i) * width / total));
}

void TTreeGrid::currentChanged(const QModelIndex& ACurrent, const QModelIndex& APrevious) {
  // Leaving a cell writes what was typed into it (the view commits the editor it leaves).
  QTreeView::currentChanged(ACurrent, APrevious);
  // The frozen part hears of the move after the grid: what was typed there is written first.
  if (FFrozen && ACurrent != APrevious) FFrozen->PostEditor();
  if (FQuietFocus || FMain) return;
  TTreeGridNode* previous = FModel ? FModel->NodeOf(APrevious) : nullptr;
  TTreeGridNode* current = FModel ? FModel->NodeOf(ACurrent) : nullptr;
  if (previous != current || !APrevious.isValid()) emit FocusedNodeChanged(previous, current);
  if (ACurrent.column() != APrevious.column() || !APrevious.isValid()) emit FocusedColumnChanged(ACurrent.column());
}

bool TTreeGrid::InIndent(const QModelIndex& AIndex, const QPoint& APoint) const {
  if (!AIndex.isValid()) return false;
  const QModelIndex first = AIndex.siblingAtColumn(0);
  return APoint.x() < visualRect(first).left() && header()->visualIndex(0) == 0;
}

void TTreeGrid::mouseReleaseEvent(QMouseEvent* AEvent) {
  QTreeView::mouseReleaseEvent(AEvent);
  if (AEvent->button() != Qt::LeftButton || !FModel) return;
  const QModelIndex index = indexAt(AEvent->position().toPoint());
  if (!index.isValid() || InIndent(index, AEvent->position().toPoint())) return;
  emit CellClicked(FModel->NodeOf(index), index.column());
}

void TTreeGrid::mouseDoubleClickEvent(QMouseEvent* AEvent) {
  QTreeView::mouseDoubleClickEvent(AEvent);
  const QModelIndex index = indexAt(AEvent->position().toPoint());
  if (index.isValid() && FModel) emit NodeDoubleClicked(FModel->NodeOf(index), index.column());
}

void TTreeGrid::keyPressEvent(QKeyEvent* AEvent) {
  const QModelIndex index = currentIndex();
  if (AEvent->key() == Qt::Key_Space && AEvent->modifiers() == Qt::NoModifier && index.isValid() && FModel &&
      FModel->Column(index.column()).Kind == TGridColumnKind::Check) {
    emit CellClicked(FModel->NodeOf(index), index.column());
    AEvent->accept();
    return;
  }
  QTreeView::keyPressEvent(AEvent);
}

void TTreeGrid::closeEditor(QWidget* AEditor, QAbstractItemDelegate::EndEditHint AHint) {
  const QModelIndex index = currentIndex();
  if (FDelegate->Editor() == AEditor) FDelegate->Forget();
  QTreeView::closeEditor(AEditor, AHint);
  if (FModel && index.isValid()) emit EditorClosed(FModel->NodeOf(index), index.column());
}

bool TTreeGrid::DropTarget(const QPoint& APoint, TTreeGridNode** ATarget) const {
  const QModelIndex index = indexAt(APoint);
  *ATarget = nullptr;
  if (!index.isValid()) return true;  // the empty area below the rows
  if (!InIndent(index, APoint)) return false;
  *ATarget = FModel->NodeOf(index);
  return true;
}

void TTreeGrid::dragMoveEvent(QDragMoveEvent* AEvent) {
  TTreeGridNode* target = nullptr;
  const QList<TTreeGridNode*> rows = SelectedNodes();
  const bool ok = OwnDrag(AEvent->source()) && !rows.isEmpty() && DropTarget(AEvent->position().toPoint(), &target) &&
                  (!target || target->Parent() == rows.first()->Parent());
  if (ok) AEvent->acceptProposedAction();
  else AEvent->ignore();
}

void TTreeGrid::dropEvent(QDropEvent* AEvent) {
  TTreeGridNode* target = nullptr;
  if (!OwnDrag(AEvent->source()) || !DropTarget(AEvent->position().toPoint(), &target)) return AEvent->ignore();
  AEvent->setDropAction(Qt::IgnoreAction);  // the rows move here, not by the model's own drop
  AEvent->accept();
  TTreeGrid* grid = FMain ? FMain : this;
  grid->Tag = 1;
  if (DropRows(FModel, SelectedNodes(), target)) emit RowsDropped();
  grid->Tag = 0;
}

bool TTreeGrid::OwnDrag(const QObject* ASource) const {
  // Rows dragged from either part of one grid.
  return ASource && (ASource == this || ASource == FFrozen || ASource == FMain);
}

bool TTreeGrid::DropRows(TTreeGridModel* AModel, const QList<TTreeGridNode*>& ARows, TTreeGridNode* ATarget) {
  if (ARows.isEmpty()) return false;
  TTreeGridNode* folder = ARows.first()->Parent();
  for (TTreeGridNode* row : ARows)
    if (row->Parent() != folder) return false;
  if (ATarget && (ATarget->Parent() != folder || ARows.contains(ATarget))) return false;
  if (!ATarget && ARows.size() == folder->ChildCount()) return false;
  QList<TTreeGridNode*> rows = ARows;
  if (ATarget)  // the rows keep their grid order, the lowest first
    std::sort(rows.begin(), rows.end(), [](auto* A, auto* B) { return A->Row() < B->Row(); });
  for (TTreeGridNode* row : rows) AModel->MoveRow(row, ATarget ? ATarget->Row() : folder->ChildCount());
  return true;
}
