#pragma once
// A linked database.
#include "projectmodel/api/tzkwrapper.h"

class TZKLinkDatabase : public TZKWrapper<_TZKLinkDatabase> {
 public:
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/api/props_linkdatabase.def"
#undef PM_PROP
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZKLinkDatabase
#include "projectmodel/api/tzkrows.inc"
#undef TZK_CONTEXT
};
