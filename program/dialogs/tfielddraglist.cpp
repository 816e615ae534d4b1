#include "program/dialogs/tfielddraglist.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QPainter>
#include <QPixmap>

TFieldDragList::TFieldDragList(QWidget* AParent) : QListWidget(AParent) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::MoveAction);
}

void TFieldDragList::SetPartner(QListWidget* APartner, std::function<void()> AMoveFromPartner) {
  FPartner = APartner;
  FMoveFromPartner = std::move(AMoveFromPartner);
}

bool TFieldDragList::DropFrom(QObject* ASource, int ARow) {
  if (ASource && ASource == FPartner) {
    if (FMoveFromPartner) FMoveFromPartner();
    return true;
  }
  if (ASource != this) return false;
  const int from = currentRow();
  if (from < 0) return true;
  int to = ARow < 0 || ARow > count() ? count() : ARow;
  if (to > from) --to;  // the item leaves its own place first
  if (to != from) {
    QListWidgetItem* item = takeItem(from);
    insertItem(to, item);
    setCurrentItem(item);
  }
  return true;
}

void TFieldDragList::startDrag(Qt::DropActions ASupportedActions) {
  const QList<QListWidgetItem*> items = selectedItems();
  if (items.isEmpty()) return;
  auto* drag = new QDrag(this);
  drag->setMimeData(mimeData(items));
  if (items.size() > 1) {
    // Two stacked sheets: more than one field is carried.
    QPixmap cursor(24, 24);
    cursor.fill(Qt::transparent);
    QPainter p(&cursor);
    p.setPen(palette().color(QPalette::WindowText));
    p.setBrush(palette().color(QPalette::Base));
    p.drawRect(7, 7, 14, 14);
    p.drawRect(3, 3, 14, 14);
    p.end();
    drag->setDragCursor(cursor, Qt::MoveAction);
  }
  drag->exec(ASupportedActions | Qt::MoveAction, Qt::MoveAction);
}

namespace {

// Items of the list itself or of its partner are taken; anything else is not.
void AcceptFrom(QDragMoveEvent* AEvent, const QObject* AList, const QObject* APartner) {
  if (AEvent->source() == AList || (APartner && AEvent->source() == APartner)) {
    AEvent->setDropAction(Qt::MoveAction);
    AEvent->accept();
  } else {
    AEvent->ignore();
  }
}

}  // namespace

void TFieldDragList::dragEnterEvent(QDragEnterEvent* AEvent) { AcceptFrom(AEvent, this, FPartner); }

void TFieldDragList::dragMoveEvent(QDragMoveEvent* AEvent) {
  QListWidget::dragMoveEvent(AEvent);  // the drop indicator
  AcceptFrom(AEvent, this, FPartner);
}

void TFieldDragList::dropEvent(QDropEvent* AEvent) {
  const QModelIndex at = indexAt(AEvent->position().toPoint());
  int row = at.isValid() ? at.row() : -1;
  if (at.isValid() && dropIndicatorPosition() == QAbstractItemView::BelowItem) ++row;
  if (!DropFrom(AEvent->source(), row)) return AEvent->ignore();
  // The items are moved here; a move action would have the view remove them from the source
  // a second time.
  AEvent->setDropAction(Qt::CopyAction);
  AEvent->accept();
}
