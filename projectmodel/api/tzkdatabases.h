#pragma once
// The linked databases: Item by 1-based position, ItemById by id.
#include "projectmodel/api/tzkwrapper.h"
#include "projectmodel/api/tzklinkdatabase.h"

class TZKDatabases : public TZKCollection<_TZKDatabases, TZKLinkDatabase> {
 public:
  using TZKCollection::TZKCollection;
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZKDatabases
#include "projectmodel/api/tzkrows.inc"
#undef TZK_CONTEXT
};
