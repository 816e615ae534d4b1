#include "libs/ui/tpropgridrow.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include "libs/ui/tpropeditorfactory.h"
#include "libs/ui/tpropertybinding.h"
#include "libs/ui/tpropertygrid.h"
#include "libs/ui/tpropgrideditor.h"

TPropertyRow::TPropertyRow(TPropertyGrid* grid, bool category, const QString& name,
                           QTreeWidgetItem* item)
    : FGrid(grid), FCategory(category), FName(name), FItem(item) {}

TPropertyRow::~TPropertyRow() = default;

void TPropertyRow::SetCaption(const QString& caption) {
  FCaption = caption;
  Refresh();
}

void TPropertyRow::SetHint(const QString& hint) {
  FHint = hint;
  Refresh();
}

void TPropertyRow::SetValue(const QVariant& value) {
  FValue = value;
  FUnwritten = false;
  Refresh();
  if (FGrid->Editor() && FGrid->FocusedRow() == this) FGrid->CancelEditor();
}

void TPropertyRow::Bind(std::unique_ptr<TPropertyBinding> binding) {
  FBinding = std::move(binding);
  FUnwritten = false;
  if (FBinding) SetValue(FBinding->Read());
}

void TPropertyRow::SetKind(TPropEditorKind kind) {
  if (FKind == kind) return;
  TPropEditorFactory::Instance().Kind(kind);  // raises for a kind nobody registered
  FKind = kind;
  FGrid->RowChanged(this);
}

void TPropertyRow::SetItems(const QStringList& items) {
  if (items == FItems) return;  // the same choices: the open editor stays as it is
  FItems = items;
  FGrid->RowChanged(this);
}

void TPropertyRow::SetMin(std::optional<double> value) {
  FMin = value;
  FGrid->RowChanged(this);
}

void TPropertyRow::SetMax(std::optional<double> value) {
  FMax = value;
  FGrid->RowChanged(this);
}

void TPropertyRow::SetCheckValues(const QVariant& checked, const QVariant& unchecked) {
  FChecked = checked;
  FUnchecked = unchecked;
  Refresh();
}

bool TPropertyRow::IsCheckedValue(const QVariant& value) const {
  if (!value.isValid() || value.isNull()) return false;
  if (FChecked.typeId() == QMetaType::Bool) return value.toBool();
  return value.toString().compare(FChecked.toString(), Qt::CaseInsensitive) == 0;
}

void TPropertyRow::SetButtonCount(int count) {
  FButtonCount = qBound(0, count, 2);
  FGrid->RowChanged(this);
}

void TPropertyRow::SetReadOnly(bool value) {
  FReadOnly = value;
  FGrid->RowChanged(this);
}

bool TPropertyRow::Enabled() const {
  for (const TPropertyRow* row = this; row; row = row->Parent())
    if (!row->FEnabled) return false;
  return true;
}

void TPropertyRow::SetEnabled(bool value) {
  FEnabled = value;
  FGrid->RowChanged(this);
}

void TPropertyRow::SetMaxLength(int length) {
  FMaxLength = qMax(0, length);
  FGrid->RowChanged(this);
}

void TPropertyRow::SetNullColorText(const QString& text) {
  FNullColorText = text;
  Refresh();
}

void TPropertyRow::SetHeight(int height) {
  FHeight = height;
  Refresh();
}

void TPropertyRow::SetImageIndex(int index) {
  FImageIndex = index;
  Refresh();
}

void TPropertyRow::SetVisible(bool visible) {
  // The item shows what the row says (Refresh keeps it so): a row that changes changes its
  // item, without asking the view (which looks the item up among its hidden ones).
  const bool changed = FVisible != visible;
  FVisible = visible;
  // A hidden branch keeps no editor: what it holds is posted first.
  if (!visible && FGrid->Editor()) {
    for (const TPropertyRow* row = FGrid->Editor()->Row(); row; row = row->Parent()) {
      if (row != this) continue;
      FGrid->PostEditor();
      FGrid->DestroyEditor();
      break;
    }
  }
  if (FItem->treeWidget() && !FPlace.isValid()) FPlace = FGrid->IndexOf(FItem);
  if (changed || FItem->isHidden() != !visible) FItem->setHidden(!visible);
}

bool TPropertyRow::Expanded() const { return FItem->isExpanded(); }

void TPropertyRow::SetExpanded(bool expanded) { FItem->setExpanded(expanded); }

TPropertyRow* TPropertyRow::Parent() const { return FGrid->RowOf(FItem->parent()); }

QList<TPropertyRow*> TPropertyRow::Children() const {
  QList<TPropertyRow*> children;
  for (int i = 0; i < FItem->childCount(); ++i) children << FGrid->RowOf(FItem->child(i));
  return children;
}

int TPropertyRow::Index() const {
  QTreeWidgetItem* parent = FItem->parent();
  return parent ? parent->indexOfChild(FItem) : FItem->treeWidget()->indexOfTopLevelItem(FItem);
}

void TPropertyRow::MoveTo(TPropertyRow* parent, int index) {
  // A row cannot go under itself or under a row of its own branch: the branch would be cut
  // off from the tree.
  for (const TPropertyRow* up = parent; up; up = up->Parent())
    if (up == this) return;
  const auto inBranch = [this](const TPropertyRow* row) {
    for (; row; row = row->Parent())
      if (row == this) return true;
    return false;
  };
  // Item widgets do not survive a move: an editor in the branch is rebuilt afterwards, and
  // the focus stays where it was without the tree's passing moves being reported.
  TPropertyRow* focused = FGrid->FocusedRow();
  TPropertyRow* editing = FGrid->Editor() ? FGrid->Editor()->Row() : nullptr;
  if (editing && inBranch(editing))
    FGrid->DestroyEditor();
  else
    editing = nullptr;
  QList<QPair<QTreeWidgetItem*, bool>> expanded;
  for (QTreeWidgetItemIterator it(FItem); *it && (*it == FItem || inBranch(FGrid->RowOf(*it))); ++it)
    expanded.append({*it, (*it)->isExpanded()});

  QTreeWidget* tree = FItem->treeWidget();
  FGrid->FRestoring = true;
  QTreeWidgetItem* oldParent = FItem->parent();
  if (oldParent)
    oldParent->removeChild(FItem);
  else
    tree->takeTopLevelItem(tree->indexOfTopLevelItem(FItem));
  if (parent) {
    const int count = parent->FItem->childCount();
    parent->FItem->insertChild(index < 0 || index > count ? count : index, FItem);
    parent->FItem->setExpanded(true);
  } else {
    const int count = tree->topLevelItemCount();
    tree->insertTopLevelItem(index < 0 || index > count ? count : index, FItem);
  }
  for (const auto& [item, open] : expanded) item->setExpanded(open);
  tree->setCurrentItem(focused ? focused->FItem : nullptr, 1);
  FGrid->FRestoring = false;
  for (TPropertyRow* row : FGrid->Rows()) row->Refresh();
  if (editing) FGrid->OpenEditor(editing);
}

void TPropertyRow::Refresh() {
  if (!FItem->treeWidget()) return;
  // Inside BeginUpdate/EndUpdate the row is shown once, at the end.
  if (FGrid->FUpdateCount > 0) {
    if (!FPending) {
      FPending = true;
      FGrid->FPendingRows.push_back(this);
    }
    return;
  }
  // Each part is set only when it differs: an unchanged row neither lays the tree out again
  // (hiding and spanning do, even to the same state) nor repaints it.
  FItem->setText(0, FCaption);
  FItem->setToolTip(0, FHint);
  const QIcon icon = FImageIndex >= 0 ? FGrid->Image(FImageIndex) : QIcon();
  if (icon.cacheKey() != FItem->icon(0).cacheKey()) FItem->setIcon(0, icon);
  if (FItem->isHidden() != !FVisible) FItem->setHidden(!FVisible);
  const bool enabled = Enabled();
  const QBrush foreground = enabled ? QBrush() : QBrush(FItem->treeWidget()->palette().color(
                                                     QPalette::Disabled, QPalette::Text));
  FItem->setForeground(0, foreground);
  FItem->setForeground(1, foreground);
  if (FCategory) {
    QFont font = FItem->font(0);
    font.setBold(true);
    FItem->setFont(0, font);
    FGrid->SpanFirstColumn(FItem);
    FItem->setBackground(0, FItem->treeWidget()->palette().alternateBase());
    return;
  }
  FItem->setSizeHint(1, FHeight > 0 ? QSize(1, FHeight) : QSize());
  TPropCell cell;
  TPropEditorFactory::Instance().Kind(FKind).ShowInCell(*this, cell);
  FItem->setData(1, Qt::CheckStateRole, cell.Check ? QVariant(*cell.Check) : QVariant());
  if (cell.Icon.cacheKey() != FItem->icon(1).cacheKey()) FItem->setIcon(1, cell.Icon);
  FItem->setText(1, cell.Text);
}
