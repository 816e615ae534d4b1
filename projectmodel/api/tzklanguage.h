#pragma once
// The caption store of a multi-language project.
#include "projectmodel/api/tzkwrapper.h"

class TZKLanguage : public TZKWrapper<_TZKLanguage> {
 public:
  using TZKWrapper::TZKWrapper;
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZKLanguage
#include "projectmodel/api/tzkrows.inc"
#undef TZK_CONTEXT
};
