/*
 * Builds the accessors over _TZKDashboardItem from props_dashboarditem.def, then adds the
 * member-table rows that TZK_CURRENT selects.
 */
#pragma once
// One item of a dashboard report.
#include "projectmodel/api/tzkwrapper.h"

class TZKDashboardItem : public TZKWrapper<_TZKDashboardItem> {
 public:
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/api/props_dashboarditem.def"
#undef PM_PROP
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZKDashboardItem
#include "projectmodel/api/tzkrows.inc"
#undef TZK_CONTEXT
};
