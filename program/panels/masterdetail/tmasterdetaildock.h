#pragma once
// The Master/Detail dock panel: the relationships the current table takes part in; its list
// comes with the relationship issue.
#include "libs/ui/tpaneldock.h"

class TAppState;

class TMasterDetailDock : public TPanelDock {
  Q_OBJECT
 public:
  TMasterDetailDock(TAppState& AState, QWidget* AParent);
};
