#pragma once
// A project object: table, view, custom view, report, custom file or linked table.
#include "projectmodel/api/tzkwrapper.h"
#include "projectmodel/api/tzkfields.h"
#include "projectmodel/api/tzkcharts.h"
#include "projectmodel/api/tzkfilelist.h"
#include "projectmodel/api/tzkdashboarditem.h"

class TZKTable : public TZKWrapper<_TZKTable> {
 public:
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/api/props_table.def"
#undef PM_PROP
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZKTable
#include "projectmodel/api/tzkrows.inc"
#undef TZK_CONTEXT
};
