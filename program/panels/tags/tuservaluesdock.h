#pragma once
// The User Values panel below the tag panels: the current field's own list of values and
// labels.
#include "libs/ui/tpaneldock.h"

class TAppState;

class TUserValuesDock : public TPanelDock {
  Q_OBJECT
 public:
  TUserValuesDock(TAppState& AState, QWidget* AParent);
};
