#pragma once
// A master/detail relationship and its field pairs (MasterField and DetailField 1-based).
#include "projectmodel/api/tzkwrapper.h"

class TZKRelationship : public TZKWrapper<_TZKRelationship> {
 public:
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/api/props_relationship.def"
#undef PM_PROP
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZKRelationship
#include "projectmodel/api/tzkrows.inc"
#undef TZK_CONTEXT
};
