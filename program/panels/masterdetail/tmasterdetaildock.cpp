#include "program/panels/masterdetail/tmasterdetaildock.h"

TMasterDetailDock::TMasterDetailDock(TAppState&, QWidget* AParent)
    : TPanelDock("dpMasterDetail", tr("Master/Detail"), AParent) {}
