/*
 * Wraps the root interface; its methods are declared by the included rows.
 */
#pragma once
// The component's root object.
#include "projectmodel/wrappers/tzkwrapper.h"
#include "projectmodel/wrappers/tzkproject.h"
#include "projectmodel/wrappers/tzkmenus.h"
#include "projectmodel/wrappers/tzkscriptkey.h"
#include "projectmodel/core/tzkconnectionvalues.h"

class TZK : public TZKWrapper<_TZK> {
 public:
  using TZKWrapper::TZKWrapper;
// Both names are set before the include, whose rows expand with them.
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZK
#include "projectmodel/com/tzkrows.inc"
#undef TZK_CONTEXT
};
