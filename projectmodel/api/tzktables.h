#pragma once
// The objects of the database, in display order; the current object by name.
#include "projectmodel/api/tzkwrapper.h"
#include "projectmodel/api/tzktable.h"

class TZKTables : public TZKCollection<_TZKTables, TZKTable> {
 public:
  using TZKCollection::TZKCollection;
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZKTables
#include "projectmodel/api/tzkrows.inc"
#undef TZK_CONTEXT
};
