#pragma once
// The project's database. Table by name or 1-based position makes the object current (a
// null wrapper when not found); TableByIndex (1-based) leaves the current object alone.
#include "projectmodel/api/tzkwrapper.h"
#include "projectmodel/api/tzktables.h"
#include "projectmodel/api/tzktable.h"

class TZKDatabase : public TZKWrapper<_TZKDatabase> {
 public:
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/api/props_database.def"
#undef PM_PROP
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZKDatabase
#include "projectmodel/api/tzkrows.inc"
#undef TZK_CONTEXT
};
