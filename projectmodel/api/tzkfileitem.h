/*
 * Turns the rows of props_fileitem.def and the member table into a wrapper class over the
 * _TZKFileItem interface.
 */
#pragma once
// One entry of a file list.
#include "projectmodel/api/tzkwrapper.h"

class TZKFileItem : public TZKWrapper<_TZKFileItem> {
 public:
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/api/props_fileitem.def"
#undef PM_PROP
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZKFileItem
#include "projectmodel/api/tzkrows.inc"
#undef TZK_CONTEXT
};
