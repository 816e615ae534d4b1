#pragma once
// A custom script or code template.
#include "projectmodel/api/tzkwrapper.h"

class TZKScript : public TZKWrapper<_TZKScript> {
 public:
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/api/props_script.def"
#undef PM_PROP
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZKScript
#include "projectmodel/api/tzkrows.inc"
#undef TZK_CONTEXT
};
