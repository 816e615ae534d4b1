/*
 * Builds the wrapper's members from two included tables: the property accessors through PM_PROP,
 * the rest through rows included with TZK_CURRENT set to this class.
 */
#pragma once
// One item of a dashboard report.
#include "projectmodel/wrappers/tzkwrapper.h"

class TZKDashboardItem : public TZKWrapper<_TZKDashboardItem> {
 public:
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/core/props_dashboarditem.def"
#undef PM_PROP
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZKDashboardItem
#include "projectmodel/com/tzkrows.inc"
#undef TZK_CONTEXT
};
