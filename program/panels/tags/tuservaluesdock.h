#pragma once
// The User Values panel below the tag panels: the current field's own list of values and
// labels, written back to the field after every change. Moving or removing rows carries the
// labels' translations along.
#include <QList>
#include <functional>

#include "libs/ui/tmadeonuse.h"
#include "libs/ui/tpaneldock.h"
#include "program/core/tuservalues.h"

class QAction;
class QTreeWidget;
class TAppState;

class TUserValuesDock : public TMadeOnUse<TPanelDock> {
  Q_OBJECT
 public:
  TUserValuesDock(TAppState& AState, QWidget* AParent);

  // Fills the list from the current field.
  void LoadUserValues();
  // Writes the list back to the current field.
  void UpdateUserValues();

  void dxBarBtnAddClick();
  void dxBarBtnRemoveClick();
  void dxBarBtnUpClick();
  void dxBarDownClick();
  void dxBarBtnTranslateClick();

  // The list and its buttons are made when the panel is first shown or reached through one of
  // its functions.
  QTreeWidget* List() const { return Reached(tlUserValues); }
  // Opens the multi-language property editor on a property id (the main window sets it).
  std::function<void(int)> OnShowPropertyEditor;

 private:
  void MakeContent() override;
  QList<TUserValue> Rows() const;
  void ShowRows(const QList<TUserValue>& ARows, int AFocus);
  void Store(QList<TUserValue> ARows);
  int FocusedRow() const;

  TAppState& FState;
  QTreeWidget* tlUserValues = nullptr;
  // The places the rows were read from, by row, and how many items the field held.
  QList<int> FPlaces;
  int FStoredCount = 0;
  bool FLoading = false;
};
