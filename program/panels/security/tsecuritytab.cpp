#include "program/panels/security/tsecuritytab.h"

TSecurityTab::TSecurityTab(TAppState&, QWidget* AParent) : QWidget(AParent) { setObjectName("tabSecurity"); }
