/*
 * Names the tab widget so it can be found by object name.
 */
#include "features/tsecuritytab.h"

TSecurityTab::TSecurityTab(TAppState&, QWidget* AParent) : QWidget(AParent) { setObjectName("tabSecurity"); }
