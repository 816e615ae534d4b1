#pragma once
// A field list of a pair (available and selected fields) whose items are dragged: dropped on
// the partner list they move as its buttons move them, dropped within the list the focused
// item moves to the drop position. A drag of more than one item shows a cursor of its own.
#include <QListWidget>
#include <functional>

class TFieldDragList : public QListWidget {
  Q_OBJECT
 public:
  explicit TFieldDragList(QWidget* AParent = nullptr);

  // The other list of the pair, and what a drop of its items does (the buttons' move).
  void SetPartner(QListWidget* APartner, std::function<void()> AMoveFromPartner);
  // A drop from ASource before row ARow (-1: after the last item). Drops from lists other
  // than this one and its partner are refused (false).
  bool DropFrom(QObject* ASource, int ARow);

 protected:
  void startDrag(Qt::DropActions ASupportedActions) override;
  void dragEnterEvent(QDragEnterEvent* AEvent) override;
  void dragMoveEvent(QDragMoveEvent* AEvent) override;
  void dropEvent(QDropEvent* AEvent) override;

 private:
  QListWidget* FPartner = nullptr;
  std::function<void()> FMoveFromPartner;
};
