#pragma once
// The extensions of the project, by name.
#include "projectmodel/api/tzkwrapper.h"
#include "projectmodel/api/tzkextension.h"

class TZKExtensions : public TZKCollection<_TZKExtensions, TZKExtension> {
 public:
  using TZKCollection::TZKCollection;
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZKExtensions
#include "projectmodel/api/tzkrows.inc"
#undef TZK_CONTEXT
};
