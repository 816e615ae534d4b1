/*
 * Wraps the _TZK interface; the component's root has no property table, so its declarations come
 * from the member rows TZK_CURRENT selects.
 */
#pragma once
// The component's root object.
#include "projectmodel/api/tzkwrapper.h"
#include "projectmodel/api/tzkproject.h"
#include "projectmodel/api/tzkmenus.h"
#include "projectmodel/api/tzkscriptkey.h"
#include "projectmodel/api/tzkconnectionvalues.h"

class TZK : public TZKWrapper<_TZK> {
 public:
  using TZKWrapper::TZKWrapper;
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZK
#include "projectmodel/api/tzkrows.inc"
#undef TZK_CONTEXT
};
