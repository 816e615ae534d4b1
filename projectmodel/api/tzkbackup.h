#pragma once
// One earlier version of the project file.
#include "projectmodel/api/tzkwrapper.h"

class TZKBackup : public TZKWrapper<_TZKBackup> {
 public:
  using TZKWrapper::TZKWrapper;
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZKBackup
#include "projectmodel/api/tzkrows.inc"
#undef TZK_CONTEXT
};
