#pragma once
// A project object: table, view, custom view, report, custom file or linked table.
#include "projectmodel/wrappers/tzkwrapper.h"
#include "projectmodel/wrappers/tzkfields.h"
#include "projectmodel/wrappers/tzkcharts.h"
#include "projectmodel/wrappers/tzkfilelist.h"
#include "projectmodel/wrappers/tzkdashboarditem.h"

class TZKTable : public TZKWrapper<_TZKTable> {
 public:
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/core/props_table.def"
#undef PM_PROP
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZKTable
#include "projectmodel/com/tzkrows.inc"
#undef TZK_CONTEXT
};
