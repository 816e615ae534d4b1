#pragma once
// The View Tag panel beside the grid page: how the current field is shown on the view and
// list pages.
#include "libs/ui/tpaneldock.h"

class TAppState;

class TViewTagDock : public TPanelDock {
  Q_OBJECT
 public:
  TViewTagDock(TAppState& AState, QWidget* AParent);
  // The stored settings of a custom view tag as the extensions dialog reads them: the older
  // keys "location" and "location_field" of the settings object become "address" and
  // "address_field". Only the object's own keys: a nested value of the same name is data.
  // Text that is no JSON object is handed on as it stands.
  static QString DialogSettings(const QString& AStored);
};
