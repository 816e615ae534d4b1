/*
 * Wraps a linked database; beyond the base class, its accessors come entirely from the property
 * table.
 */
#pragma once
// A linked database.
#include "projectmodel/wrappers/tzkwrapper.h"

class TZKLinkDatabase : public TZKWrapper<_TZKLinkDatabase> {
 public:
  using ItfType = _TZKLinkDatabase;
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/core/props_linkdatabase.def"
#undef PM_PROP
};
