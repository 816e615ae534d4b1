#pragma once
// The Master/Detail dialog: the project's objects on the left, dragged onto a diagram as boxes
// of their fields; a drag from a field of one box to a field of another draws a one-to-many
// link, and all links from one box to another make one relationship. The dock's grid fills it
// (AddLink) and reads it back after OK (GetRelationships).
#include <QDialog>
#include <QList>

#include "libs/canvas/tcanvasmodel.h"
#include "program/core/trelationshiprows.h"

class QAction;
class QTreeWidget;
class TAppState;
class TCanvasScene;
class TCanvasView;

// A table's first box, or its second (only the dialog's own table has one: it lets a table be
// master and detail of itself).
enum TItemType { itOriginal = 0, itDuplicate = 1 };

class TfrmRelationships : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmRelationships(TAppState& AState, QWidget* AParent = nullptr);
  ~TfrmRelationships() override;

  void SetCaption(const QString& AName);
  // The box of that name and type, added when missing (only for an object of the project; else 0).
  int AddTable(const QString& AName, TItemType AItemType);
  int FindTable(const QString& AName, TItemType AItemType) const;
  // Draws a relationship: its boxes and one link per field pair both lists have, carrying its
  // flags; a pair already drawn is not drawn again. Answers the last link it added (0 for none).
  int AddLink(const TRelationship& ARel);
  // One relationship per master/detail box pair, its fields in link order, double-quoted.
  void GetRelationships(QList<TRelationship>& AList) const;
  bool Execute();
  // "Modify..." of the Master/Detail dock: the dialog for ATable with ACurrent drawn (the table
  // alone when it has none); on OK true with the drawn relationships in AResult.
  static bool Edit(TAppState& AState, const QString& ATable, const QList<TRelationship>& ACurrent,
                   QList<TRelationship>& AResult, QWidget* AParent);

  // Dropping an object of the list: its first box, or for the dialog's own table its second.
  bool CanDropObject(const QString& AName) const;
  // Drawing a link by hand from the selected line to a line of another table's box.
  bool CanDrawLink(int ABeginBox, int ABeginLine, int AEndBox, int AEndLine) const;
  // "&Delete": what is selected, at once; "&Clear": every box.
  void DeleteSelected();
  void ClearDiagram();

  TCanvasModel& Diagram() { return FModel; }
  QTreeWidget* Tables() const { return FTables; }
  QAction* DeleteAction() const { return FDelete; }
  QAction* ClearAction() const { return FClear; }

 private:
  void FillTables();
  void UpdateActions();

  TAppState& FState;
  QString FTable;
  TCanvasModel FModel;
  TCanvasScene* FScene;
  TCanvasView* FView;
  QTreeWidget* FTables;
  QAction* FDelete;
  QAction* FClear;
};
