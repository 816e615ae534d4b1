#pragma once
// The View Tag panel beside the grid page: how the current field is shown on the view and
// list pages.
#include "libs/ui/tpaneldock.h"

class TAppState;

class TViewTagDock : public TPanelDock {
  Q_OBJECT
 public:
  TViewTagDock(TAppState& AState, QWidget* AParent);
};
