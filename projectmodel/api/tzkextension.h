/*
 * Generates the wrapper over _TZKExtension; a row added to props_extension.def reaches wrapper and
 * interface without an edit here.
 */
#pragma once
// An extension of the project.
#include "projectmodel/api/tzkwrapper.h"

class TZKExtension : public TZKWrapper<_TZKExtension> {
 public:
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/api/props_extension.def"
#undef PM_PROP
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZKExtension
#include "projectmodel/api/tzkrows.inc"
#undef TZK_CONTEXT
};
