#pragma once
// The Lookup Table panel below the tag panels: where the current field takes its options from
// (table, link field, display fields 1-4, parent and filter pairs, order, filter, distinct,
// allow add, auto fill, sort/search), written back as each row's value is posted.
#include "libs/ui/tmadeonuse.h"
#include "libs/ui/tpaneldock.h"

class QAction;
class TAppState;
class TPropertyGrid;
class TPropertyRow;
class TZKField;

class TLookupTableDock : public TMadeOnUse<TPanelDock> {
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

  // "Child lookup fields...": the children of the current field edited in one dialog.
  void dxBarBtnLookupAdvancedClick();
  // "Select Fields to Add": the lookup table's fields its add-option form offers.
  void vgrAllowAddEditPropertiesButtonClick();
  // "Select Fields to Auto-Fill": the target and source field pairs of the current field.
  void vgrAutoFillEditPropertiesButtonClick();
  // The Filter row's button: the filter editor on the lookup table and the row's filter.
  void vgrLinkFilterEditPropertiesButtonClick();

  // The grid and its buttons are made when the panel is first shown or reached through one
  // of its functions.
  TPropertyGrid* Grid() const { return Reached(vgLookupTable); }
  QAction* ChildLookupAction() const { return Reached(dxBarBtnLookupAdvanced); }
  QAction* FieldsToAddAction() const { return Reached(FFieldsToAdd); }
  QAction* AutoFillAction() const { return Reached(FAutoFill); }

 signals:
  // The children's edit tags may have changed (the field grid shows them again).
  void EditTagColumnChanged();
  // Allow sort/search changed what the field's operators may be: the field grid's operator
  // lists and cells follow.
  void SearchOperatorsChanged();
  // The multi-language property editor on property AId (the display fields' buttons, 16-19).
  void PropertyEditorRequested(int AId);

 private:
  void MakeContent() override;
  // Shows the rules' messages: the two lookup-filter notes as show-again messages (37, 25),
  // any other as a warning box.
  void ShowMessages(const QStringList& ATexts);
  void CheckEntry(TPropertyRow* ARow, const QString& AText);
  void RowButtonClicked(TPropertyRow* ARow);
  void ShowSortSearch(const TZKField& AField);

  TAppState& FState;
  TPropertyGrid* vgLookupTable = nullptr;
  QAction* dxBarBtnLookupAdvanced = nullptr;
  QAction* FFieldsToAdd = nullptr;
  QAction* FAutoFill = nullptr;
};
