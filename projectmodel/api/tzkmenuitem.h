#pragma once
// An item of the site menu.
#include "projectmodel/api/tzkwrapper.h"

class TZKMenuItem : public TZKWrapper<_TZKMenuItem> {
 public:
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/api/props_menuitem.def"
#undef PM_PROP
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZKMenuItem
#include "projectmodel/api/tzkrows.inc"
#undef TZK_CONTEXT
};
