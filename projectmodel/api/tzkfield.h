/*
 * Expands props_field.def and the field's member rows into a wrapper over _TZKField that inherits
 * its base's constructors.
 */
#pragma once
// A field.
#include "projectmodel/api/tzkwrapper.h"

class TZKField : public TZKWrapper<_TZKField> {
 public:
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/api/props_field.def"
#undef PM_PROP
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZKField
#include "projectmodel/api/tzkrows.inc"
#undef TZK_CONTEXT
};
