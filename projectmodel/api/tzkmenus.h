#pragma once
// The site menu's items: Item by 1-based position.
#include "projectmodel/api/tzkwrapper.h"
#include "projectmodel/api/tzkmenuitem.h"

class TZKMenus : public TZKCollection<_TZKMenus, TZKMenuItem> {
 public:
  using TZKCollection::TZKCollection;
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZKMenus
#include "projectmodel/api/tzkrows.inc"
#undef TZK_CONTEXT
};
