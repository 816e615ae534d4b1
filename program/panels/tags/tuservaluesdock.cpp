#include "program/panels/tags/tuservaluesdock.h"

TUserValuesDock::TUserValuesDock(TAppState&, QWidget* AParent)
    : TPanelDock("dpUserValues", tr("User Values"), AParent) {}
