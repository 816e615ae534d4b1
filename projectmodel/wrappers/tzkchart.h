/*
 * Wraps one chart; most members come from the included lists.
 */
#pragma once
// A chart.
#include "projectmodel/wrappers/tzkwrapper.h"
#include "projectmodel/wrappers/tzkfilelist.h"

class TZKChart : public TZKWrapper<_TZKChart> {
 public:
  using TZKWrapper::TZKWrapper;
// Expands once for each PM_PROP entry in the chart's list.
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/core/props_chart.def"
#undef PM_PROP
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZKChart
#include "projectmodel/com/tzkrows.inc"
#undef TZK_CONTEXT
};
