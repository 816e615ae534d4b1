/*
 * Wraps _TZKChart by expanding the same props_chart.def that declares the interface, so accessors
 * and interface methods stay in step.
 */
#pragma once
// A chart.
#include "projectmodel/api/tzkwrapper.h"
#include "projectmodel/api/tzkfilelist.h"

class TZKChart : public TZKWrapper<_TZKChart> {
 public:
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/api/props_chart.def"
#undef PM_PROP
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZKChart
#include "projectmodel/api/tzkrows.inc"
#undef TZK_CONTEXT
};
