#pragma once
// The Master/Detail dock panel: the relationships the current table takes part in, each
// row's flags written at once, "Move up"/"Move down" swapping the sequence of two rows, the
// join preview under each row, and "Modify..." opening the diagram (through the hook the main
// window sets, since the dialog lives above the panels).
#include <QList>
#include <functional>

#include "libs/ui/tpaneldock.h"
#include "program/core/trelationshiprows.h"

class QAction;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TAppState;

class TMasterDetailDock : public TPanelDock {
  Q_OBJECT
 public:
  TMasterDetailDock(TAppState& AState, QWidget* AParent);

  // The diagram for a table: given its relationships, answers true on OK with those drawn.
  std::function<bool(const QString& ATable, const QList<TRelationship>& ACurrent, QList<TRelationship>& AResult)>
      EditRelationships;

  // The current table's relationships again.
  void Load();
  void MoveRow(int ADelta);
  void Modify();

  QTreeWidget* Grid() const { return FGrid; }
  QAction* MoveUpAction() const { return FUp; }
  QAction* MoveDownAction() const { return FDown; }
  QAction* ModifyAction() const { return FModify; }
  QLabel* Hint() const { return FHint; }
  const TRelationshipRows& Rows() const { return FRows; }

 private:
  void Fill(int AFocus);
  void ItemChanged(QTreeWidgetItem* AItem, int AColumn);
  void UpdateActions();
  void UpdateHint();
  int FocusedRow() const;
  QString Quotes() const;

  TAppState& FState;
  TRelationshipRows FRows;
  QString FTable;
  // The identifier quotes the previews were drawn with.
  QString FQuotes;
  bool FFilled = false;
  QTreeWidget* FGrid;
  QAction* FUp;
  QAction* FDown;
  QAction* FModify;
  QLabel* FHint;
  bool FFilling = false;
};
