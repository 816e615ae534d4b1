#include "program/panels/tags/tviewtagdock.h"

TViewTagDock::TViewTagDock(TAppState&, QWidget* AParent) : TPanelDock("dpViewTag", tr("View Tag"), AParent) {}
