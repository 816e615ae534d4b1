#pragma once
// A file list of the project, an object or a chart: Item by 1-based position or by FileId.
#include "projectmodel/wrappers/tzkwrapper.h"
#include "projectmodel/wrappers/tzkfileitem.h"

class TZKFileList : public TZKCollection<_TZKFileList, TZKFileItem> {
 public:
  using TZKCollection::TZKCollection;
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZKFileList
#include "projectmodel/com/tzkrows.inc"
#undef TZK_CONTEXT
};
