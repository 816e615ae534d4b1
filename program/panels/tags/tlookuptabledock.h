#pragma once
// The Lookup Table panel below the tag panels: the table the current field takes its values
// from.
#include "libs/ui/tpaneldock.h"

class TAppState;

class TLookupTableDock : public TPanelDock {
  Q_OBJECT
 public:
  TLookupTableDock(TAppState& AState, QWidget* AParent);
};
