#pragma once
// The Lookup Table panel below the tag panels: where the current field takes its options from
// (table, link field, display fields 1-4, parent and filter pairs, order, filter, distinct,
// allow add, auto fill, sort/search), written back as each row's value is posted.
#include "libs/ui/tpaneldock.h"

class QAction;
class TAppState;
class TPropertyGrid;
class TPropertyRow;
class TZKField;

class TLookupTableDock : public TPanelDock {
  Q_OBJECT
 public:
  TLookupTableDock(TAppState& AState, QWidget* AParent);

  // Loads the rows for the current field.
  void LoadLookupTable();
  // Stores a posted row's value (the grid calls it for every posted value).
  void vgLookupTableEditValueChanged(TPropertyRow* ARow);
  // Fills the list of the row that gets the focus.
  void vgLookupTableItemChanged(TPropertyRow* ARow);
  // "Child lookup fields..." exactly when table, link field and display field #1 are set.
  void UpdateChildLookupButton(const TZKField& AField);

  TPropertyGrid* Grid() const { return vgLookupTable; }
  QAction* ChildLookupAction() const { return dxBarBtnLookupAdvanced; }

 private:
  void ShowMessages(const QStringList& ATexts, bool AInformation = false);
  void ShowSortSearch(const TZKField& AField);

  TAppState& FState;
  TPropertyGrid* vgLookupTable;
  QAction* dxBarBtnLookupAdvanced;
};
