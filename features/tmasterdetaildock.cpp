/*
 * Passes the dock's identifier and its translatable title to TPanelDock.
 */
#include "features/tmasterdetaildock.h"

TMasterDetailDock::TMasterDetailDock(TAppState&, QWidget* AParent)
    : TPanelDock("dpMasterDetail", tr("Master/Detail"), AParent) {}
