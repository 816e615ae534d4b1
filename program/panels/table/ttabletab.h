#pragma once
// The Table tab: the current object's generation options (vgTable) and, beside it, its
// table-specific page options with "Use global settings" (vgTableOptions). Every change is
// written to the object at once; LoadTableOptions loads both grids from the current object.
#include <QWidget>
#include <functional>

#include "libs/ui/tmadeonuse.h"

class TAppState;
class TPropertyGrid;
class TPropertyRow;

class TTableTab : public TMadeOnUse<QWidget> {
  Q_OBJECT
 public:
  TTableTab(TAppState& AState, QWidget* AParent);

  // Loads both grids from the current object, then its Master/Detail list; nothing happens
  // without one.
  void LoadTableOptions();
  // The Master/Detail list of the current object, which the main window's dock shows; APlain
  // (no report of a kind) says whether its grid and commands are enabled.
  std::function<void(bool APlain)> LoadMasterDetail;
  // The multi-language property editor on a property (the Caption and Page labels buttons).
  std::function<void(int AId)> ShowPropertyEditor;
  // An edit changed the object of this name (empty: every object): the object tree's
  // pictures and the table grid's rows show it.
  std::function<void(const QString& AName)> ObjectChanged;
  // The "Table-specific Options" panel shown or hidden (the toolbar's command).
  void SetOptionsShown(bool AShown);
  bool OptionsShown() const { return FOptionsShown; }

  // The grids are made when the tab is first shown or reached through one of its functions.
  TPropertyGrid* vgTable() const { return Reached(FTable); }
  TPropertyGrid* vgTableOptions() const { return Reached(FOptions); }

  // The write-backs, from the grids' change events.
  void vgTableEditValueChanged(TPropertyRow* ARow);
  void vgTableOptionsEditValueChanged(TPropertyRow* ARow);
  // The Filter row's button: the filter editor on the current object.
  void EditFilter();
  void EditSort();
  // The Page labels row's button: the multi-page dialog on the current object's pages.
  void EditPageLabels();

 private:
  void MakeContent() override;
  void BuildTableRows();
  void BuildOptionRows();
  void EnableOptionCategories(bool AEnabled);
  TPropertyRow* OptionCategory(const char* ACaption) const;

  TAppState& FState;
  TPropertyGrid* FTable = nullptr;
  TPropertyGrid* FOptions = nullptr;
  bool FLoading = false;
  bool FOptionsShown = true;
};
