#include "libs/ui/tpropertygrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

#include "libs/ui/tdialogservice.h"
#include "libs/ui/tpropeditorfactory.h"
#include "libs/ui/tpropertybinding.h"
#include "libs/ui/tpropgrideditor.h"

namespace {
constexpr int kRowRole = Qt::UserRole + 1;

bool IsNullValue(const QVariant& value) { return !value.isValid() || value.isNull(); }
bool SameValue(const QVariant& a, const QVariant& b) {
  const bool null = IsNullValue(a);
  return null == IsNullValue(b) && (null || a == b);
}
// An open editor over a cell that draws a check mark covers the whole cell, check mark and
// all: left where the text would start, it stood beside the cell's own mark and a ticked row
// showed two. Other editors start after the cell's picture (a colour's swatch stays in view).
class TPropGridDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override {
    if (index.data(Qt::CheckStateRole).isValid())
      editor->setGeometry(option.rect);
    else
      QStyledItemDelegate::updateEditorGeometry(editor, option, index);
  }
};
}  // namespace

// The tree under the grid: tells the grid of focus moves and of clicks on a row picture.
//
// A tree out of sight (the grids of the pages not shown, every grid while the window is
// built) is laid out once, when it is next painted or asked where a row is, as after rows
// are added: its rows are not measured at every change, and the category rows' first
// columns are spanned at that layout rather than each with a layout of its own. The rest of
// its geometry (header, editor) follows when it is shown.
//
// Its style sheet (silver grid lines) is set at that layout too, or when it is first shown:
// a style sheet restyles and polishes the tree and every widget in it, which the grids that
// are never shown (most pages of the main window) do not need. The rows are measured and
// painted only with it.
class TPropGridTree : public QTreeWidget {
 public:
  explicit TPropGridTree(TPropertyGrid* grid) : QTreeWidget(grid), FGrid(grid) {
    setItemDelegate(new TPropGridDelegate(this));
  }

  QModelIndex IndexOf(QTreeWidgetItem* item) const { return indexFromItem(item, 0); }

  void ApplyLook() {
    if (FLookApplied) return;
    FLookApplied = true;
    // A style sheet on the items needs the selection colours spelled out.
    setStyleSheet(QStringLiteral(
        "QTreeView::item { border-bottom: 1px solid silver; }"
        "QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }"));
  }

  // The item's first column spans the row.
  void SpanFirstColumn(QTreeWidgetItem* item) {
    if (item->isFirstColumnSpanned()) return;
    if (isVisible()) {
      item->setFirstColumnSpanned(true);
      return;
    }
    const QPersistentModelIndex index(indexFromItem(item));
    if (!FSpans.contains(index)) FSpans << index;
    scheduleDelayedItemsLayout();
  }

  void doItemsLayout() override {
    ApplyLook();
    for (const QPersistentModelIndex& index : std::exchange(FSpans, {}))
      if (index.isValid()) setFirstColumnSpanned(index.row(), index.parent(), true);
    QTreeWidget::doItemsLayout();
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::Show) {
      ApplyLook();
      if (FGeometriesPending) updateGeometries();
    }
    return QTreeWidget::event(event);
  }
  void updateGeometries() override {
    FGeometriesPending = !isVisible();
    if (!FGeometriesPending) QTreeWidget::updateGeometries();
  }
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override {
    // With a layout to come the tree skips measuring the rows changed.
    if (!isVisible()) scheduleDelayedItemsLayout();
    QTreeWidget::dataChanged(topLeft, bottomRight, roles);
  }
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
    QTreeWidget::currentChanged(current, previous);
    FGrid->CurrentChanged(itemFromIndex(current), itemFromIndex(previous));
  }
  void mousePressEvent(QMouseEvent* event) override {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && index.column() == 0 && event->button() == Qt::LeftButton) {
      QTreeWidgetItem* item = itemFromIndex(index);
      const QRect rect = visualRect(index);
      if (item && !item->icon(0).isNull() &&
          event->position().x() < rect.left() + iconSize().width() + 6 &&
          event->position().x() >= rect.left()) {
        QTreeWidget::mousePressEvent(event);
        FGrid->ImageClicked(item);
        return;
      }
    }
    QWidget* before = index.isValid() ? indexWidget(index.siblingAtColumn(1)) : nullptr;
    QTreeWidget::mousePressEvent(event);
    // The press that focuses a check box row opens its editor under the mouse: the click is
    // the box's, so that one click ticks it (the tree keeps the mouse until the release).
    FClickedBox = nullptr;
    if (event->button() != Qt::LeftButton || !index.isValid() || index.column() != 1) return;
    TPropGridEditor* editor = FGrid->Editor();
    if (!editor || editor == before || indexWidget(index) != editor) return;
    if (auto* box = qobject_cast<QCheckBox*>(editor->Input()); box && box->isEnabled()) {
      editor->setGeometry(visualRect(index));  // as the next layout places it
      if (editor->layout()) editor->layout()->activate();
      FClickedBox = box;
      ForwardMouse(event);
    }
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (FClickedBox && event->button() == Qt::LeftButton) {
      ForwardMouse(event);
      FClickedBox = nullptr;
      return;
    }
    QTreeWidget::mouseReleaseEvent(event);
  }

 private:
  void ForwardMouse(QMouseEvent* event) {
    const QPointF local = FClickedBox->mapFrom(viewport(), event->position().toPoint());
    QMouseEvent forwarded(event->type(), local, event->scenePosition(), event->globalPosition(),
                          event->button(), event->buttons(), event->modifiers());
    QCoreApplication::sendEvent(FClickedBox, &forwarded);
  }

  TPropertyGrid* FGrid;
  QPointer<QCheckBox> FClickedBox;
  QList<QPersistentModelIndex> FSpans;
  bool FLookApplied = false;
  bool FGeometriesPending = false;
};

EPropertyGridError::EPropertyGridError(const QString& message)
    : ECorvaneError(message), FMessage(message) {}

TPropertyGrid::TPropertyGrid(QWidget* parent) : QWidget(parent), FTree(new TPropGridTree(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FTree);
  FTree->setColumnCount(2);
  FTree->setHeaderHidden(true);
  FTree->setRootIsDecorated(true);
  FTree->setUniformRowHeights(false);
  FTree->setSelectionMode(QAbstractItemView::SingleSelection);
  FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FTree->setIndentation(12);
  FTree->setIconSize(QSize(16, 16));
  FTree->header()->setStretchLastSection(true);
  FTree->header()->setSectionResizeMode(0, QHeaderView::Interactive);
  SetHeaderWidth(200);
  setFocusProxy(FTree);
}

TPropertyGrid::~TPropertyGrid() {
  DestroyEditor();
  // The rows point at items the tree deletes: drop the rows first.
  FRows.clear();
}

QTreeWidget* TPropertyGrid::Tree() const { return FTree; }

TPropertyRow* TPropertyGrid::NewRow(const QString& name, const QString& caption, bool category,
                                    TPropertyRow* parent) {
  static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  if (!name.isEmpty() && !identifier.match(name).hasMatch())
    throw EPropertyGridError(QStringLiteral("'%1' is not a valid component name").arg(name));
  if (!name.isEmpty() && RowByName(name))
    throw EPropertyGridError(QStringLiteral("A component named %1 already exists").arg(name));
  auto* item = new QTreeWidgetItem();
  // Check marks in the value column only show the value: the in-place editor changes it.
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  std::unique_ptr<TPropertyRow> row(new TPropertyRow(this, category, name, item));
  item->setData(0, kRowRole, QVariant::fromValue(static_cast<void*>(row.get())));
  if (parent) {
    parent->FItem->addChild(item);
    parent->FItem->setExpanded(true);
  } else {
    FTree->addTopLevelItem(item);
  }
  row->FCaption = caption;
  TPropertyRow* result = row.get();
  FRows.push_back(std::move(row));
  result->Refresh();
  return result;
}

TPropertyRow* TPropertyGrid::AddCategory(const QString& name, const QString& caption,
                                         TPropertyRow* parent) {
  return NewRow(name, caption, true, parent);
}

TPropertyRow* TPropertyGrid::AddRow(const QString& name, const QString& caption,
                                    TPropEditorKind kind, TPropertyRow* parent) {
  const int height = TPropEditorFactory::Instance().Kind(kind).DefaultHeight();  // raises for an unknown kind
  TPropertyRow* row = NewRow(name, caption, false, parent);
  row->FKind = kind;
  row->FHeight = height;
  row->Refresh();
  return row;
}

TPropertyRow* TPropertyGrid::AddBoundRow(std::unique_ptr<TPropertyBinding> binding, TPropertyRow* parent) {
  if (!binding) throw EPropertyGridError(QStringLiteral("A bound row needs a binding"));
  TPropertyRow* row = AddRow(binding->Name(), binding->Caption(), binding->Kind(), parent);
  try {
    if (binding->ReadOnly()) row->SetReadOnly(true);
    row->Bind(std::move(binding));
  } catch (...) {
    DeleteRow(row);  // no half-made row stays behind; the caller gets the failure
    throw;
  }
  return row;
}

QList<TPropertyRow*> TPropertyGrid::AddBoundRows(std::vector<std::unique_ptr<TPropertyBinding>> bindings,
                                                 TPropertyRow* parent) {
  QList<TPropertyRow*> rows;
  for (auto& binding : bindings) rows << AddBoundRow(std::move(binding), parent);
  return rows;
}

TPropertyRow* TPropertyGrid::RowOf(QTreeWidgetItem* item) const {
  return item ? static_cast<TPropertyRow*>(item->data(0, kRowRole).value<void*>()) : nullptr;
}

void TPropertyGrid::DeleteRow(TPropertyRow* row) {
  if (!row) return;
  QList<TPropertyRow*> doomed{row};
  for (int i = 0; i < doomed.size(); ++i) doomed << doomed[i]->Children();
  if (FEditor && doomed.contains(FEditor->Row())) DestroyEditor();
  FRestoring = true;
  delete row->FItem;  // takes the child items with it
  FRestoring = false;
  std::erase_if(FPendingRows, [&](const TPropertyRow* r) { return doomed.contains(r); });
  std::erase_if(FRows, [&](const std::unique_ptr<TPropertyRow>& r) { return doomed.contains(r.get()); });
}

void TPropertyGrid::Clear() {
  DestroyEditor();
  FRestoring = true;
  FTree->clear();
  FRestoring = false;
  FPendingRows.clear();
  FRows.clear();
  FRefused = false;
}

TPropertyRow* TPropertyGrid::RowByName(const QString& name) const {
  if (name.isEmpty()) return nullptr;
  for (const auto& row : FRows)
    if (row->FName == name) return row.get();
  return nullptr;
}

TPropertyRow* TPropertyGrid::RowByCaption(const QString& caption) const {
  for (TPropertyRow* row : Rows())
    if (row->FCaption == caption) return row;
  return nullptr;
}

QList<TPropertyRow*> TPropertyGrid::Rows() const {
  QList<TPropertyRow*> rows;
  for (QTreeWidgetItemIterator it(FTree); *it; ++it) rows << RowOf(*it);
  return rows;
}

QList<TPropertyRow*> TPropertyGrid::TopRows() const {
  QList<TPropertyRow*> rows;
  for (int i = 0; i < FTree->topLevelItemCount(); ++i) rows << RowOf(FTree->topLevelItem(i));
  return rows;
}

TPropertyRow* TPropertyGrid::FocusedRow() const { return RowOf(FTree->currentItem()); }

bool TPropertyGrid::SetFocusedRow(TPropertyRow* row) {
  if (row == FocusedRow()) {
    if (row && !row->IsCategory() && !FEditor) OpenEditor(row);
    if (row) FTree->scrollToItem(row->FItem);
    return true;
  }
  if (FEditor && !CloseEditor()) return false;
  FTree->setCurrentItem(row ? row->FItem : nullptr, 1);
  if (row) FTree->scrollToItem(row->FItem);
  return FocusedRow() == row;
}

void TPropertyGrid::BeginUpdate() { ++FUpdateCount; }

void TPropertyGrid::EndUpdate() {
  if (FUpdateCount == 0 || --FUpdateCount > 0) return;
  const std::vector<TPropertyRow*> rows = std::exchange(FPendingRows, {});
  for (TPropertyRow* row : rows) {
    row->FPending = false;
    row->Refresh();
  }
}

int TPropertyGrid::HeaderWidth() const { return FTree->header()->sectionSize(0); }

void TPropertyGrid::SetHeaderWidth(int width) {
  FTree->header()->resizeSection(0, width);
  FTree->setMinimumWidth(width + FMinValueWidth);
}

void TPropertyGrid::SetMinValueWidth(int width) {
  FMinValueWidth = width;
  FTree->setMinimumWidth(HeaderWidth() + width);
}

QVariant TPropertyGrid::EditorValue() const {
  if (FEditor) return FEditor->Value();
  TPropertyRow* row = FocusedRow();
  return row ? row->Value() : QVariant();
}

bool TPropertyGrid::PostValue(TPropertyRow* row, const QVariant& value, bool finished) {
  if (!row || row->IsCategory() || row->ReadOnly() || !row->Enabled()) return false;
  if (OnValidate) {
    QString message;
    if (!OnValidate(row, value, message)) {
      FRefused = true;
      emit ValidationRefused(row, message);
      return false;
    }
  }
  // Editors may report one change twice (a list's choice, a spin's typed number): a value
  // the row already holds is no change.
  if (FRefused || !SameValue(value, row->FValue)) {
    FRefused = false;
    row->FValue = value;
    row->FUnwritten = row->FBinding != nullptr;
    row->Refresh();
    emit EditValueChanged(row);
  }
  if (finished && row->FUnwritten && !FDeferredWrites) WriteBinding(row);
  return true;
}

bool TPropertyGrid::WriteBinding(TPropertyRow* row) {
  row->FUnwritten = false;
  if (!row->FBinding) return true;
  QString error;
  try {
    if (row->FBinding->Write(row->FValue, error)) return true;
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  if (error.isEmpty()) error = tr("The value of %1 was not taken.").arg(row->Caption());
  DialogService().MessageDlg(error, mtError, mbOK);
  ShowStoredValue(row);
  return false;
}

void TPropertyGrid::ShowStoredValue(TPropertyRow* row) {
  row->FUnwritten = false;
  QVariant stored;
  try {
    stored = row->FBinding->Read();
  } catch (const std::exception& e) {
    DialogService().MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
    return;
  }
  const bool changed = !SameValue(stored, row->FValue);
  row->FValue = stored;
  row->Refresh();
  if (FEditor && FEditor->Row() == row) FEditor->Show(stored);
  if (changed) emit EditValueChanged(row);
}

bool TPropertyGrid::ApplyBindings() {
  if (!CloseEditor()) return false;
  for (TPropertyRow* row : Rows()) {
    if (!row->FBinding || row->ReadOnly()) continue;
    if (!WriteBinding(row)) {
      SetFocusedRow(row);
      return false;
    }
  }
  return true;
}

bool TPropertyGrid::PostEditor() {
  if (!FEditor) return true;
  TPropertyRow* row = FEditor->Row();
  if (FEditor->ReadOnly()) return true;
  const QVariant value = FEditor->Value();
  bool posted = !FRefused;
  // Every editor but those that post when editing ends posted its changes already.
  if (FEditor->ValueEditor().PostsWhenEditingEnds()
          ? value.toString() != row->Text() || (row->IsNull() && !value.toString().isEmpty())
          : FRefused)
    posted = PostValue(row, value);
  if (posted && row->FUnwritten && !FDeferredWrites) WriteBinding(row);
  return posted;
}

bool TPropertyGrid::CloseEditor() {
  if (!FEditor) return true;
  if (!PostEditor()) {
    FEditor->FocusInput();
    return false;
  }
  TPropertyRow* row = FEditor->Row();
  DestroyEditor();
  emit Edited(row);
  return true;
}

void TPropertyGrid::CancelEditor() {
  if (!FEditor) return;
  FRefused = false;
  TPropertyRow* row = FEditor->Row();
  // What the user typed into a bound row and did not write yet is abandoned too.
  if (row->FUnwritten && !FDeferredWrites)
    ShowStoredValue(row);
  else
    FEditor->Show(row->Value());
}

void TPropertyGrid::DestroyEditor() {
  if (!FEditor) return;
  TPropGridEditor* editor = FEditor;
  FEditor = nullptr;
  FRefused = false;
  const bool hadFocus = editor->isAncestorOf(QApplication::focusWidget());
  FTree->removeItemWidget(editor->Row()->FItem, 1);
  if (hadFocus) FTree->setFocus(Qt::OtherFocusReason);
}

void TPropertyGrid::OpenEditor(TPropertyRow* row) {
  DestroyEditor();
  if (!row || row->IsCategory() || !row->Visible()) return;
  const bool allowed = !OnEditing || OnEditing(row);
  const bool readOnly = row->ReadOnly() || !row->Enabled() || !allowed;
  FEditor = new TPropGridEditor(this, row, readOnly, FTree);
  // The tree sizes a row to its widget's hint: a row of its own height keeps that height.
  if (row->Height() > 0) FEditor->setFixedHeight(row->Height());
  FTree->setItemWidget(row->FItem, 1, FEditor);
  if (FTree->hasFocus() || isAncestorOf(QApplication::focusWidget())) FEditor->FocusInput();
}

void TPropertyGrid::CurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
  if (FRestoring) return;
  TPropertyRow* row = RowOf(current);
  TPropertyRow* before = RowOf(previous);
  if (FEditor && FEditor->Row() != row) {
    if (!CloseEditor()) {
      // The refused value keeps its editor: the focus goes back to it.
      FRestoring = true;
      FTree->setCurrentItem(FEditor->Row()->FItem, 1);
      FRestoring = false;
      FEditor->FocusInput();
      return;
    }
  }
  if (row && !row->IsCategory()) OpenEditor(row);
  emit FocusedRowChanged(row, before);
}

void TPropertyGrid::RowChanged(TPropertyRow* row) {
  row->Refresh();
  for (TPropertyRow* child : row->Children()) child->Refresh();
  if (FEditor && FEditor->Row() == row) {
    OpenEditor(row);
  } else if (FEditor && row->IsCategory()) {
    // a branch was enabled or disabled: its editor follows
    OpenEditor(FEditor->Row());
  }
}

void TPropertyGrid::SpanFirstColumn(QTreeWidgetItem* item) { FTree->SpanFirstColumn(item); }

QModelIndex TPropertyGrid::IndexOf(QTreeWidgetItem* item) const { return FTree->IndexOf(item); }

void TPropertyGrid::ImageClicked(QTreeWidgetItem* item) {
  if (TPropertyRow* row = RowOf(item)) emit RowImageClicked(row);
}

void TPropertyGrid::EditorKeyNavigation(int key) {
  QTreeWidgetItem* current = FTree->currentItem();
  if (!current) return;
  QTreeWidgetItem* next = key == Qt::Key_Up ? FTree->itemAbove(current) : FTree->itemBelow(current);
  if (next) SetFocusedRow(RowOf(next));
}
