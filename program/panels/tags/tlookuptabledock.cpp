#include "program/panels/tags/tlookuptabledock.h"

TLookupTableDock::TLookupTableDock(TAppState&, QWidget* AParent)
    : TPanelDock("dpLookupTable", tr("Lookup Table"), AParent) {}
