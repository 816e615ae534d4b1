#pragma once
// The fields of an object, in display order; the current field by name. Item by name or
// 1-based position.
#include "projectmodel/api/tzkwrapper.h"
#include "projectmodel/api/tzkfield.h"

class TZKFields : public TZKCollection<_TZKFields, TZKField> {
 public:
  using TZKCollection::TZKCollection;
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZKFields
#include "projectmodel/api/tzkrows.inc"
#undef TZK_CONTEXT
};
