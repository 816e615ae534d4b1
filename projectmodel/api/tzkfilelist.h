#pragma once
// A file list of the project, an object or a chart: Item by 1-based position or by FileId.
#include "projectmodel/api/tzkwrapper.h"
#include "projectmodel/api/tzkfileitem.h"

class TZKFileList : public TZKCollection<_TZKFileList, TZKFileItem> {
 public:
  using TZKCollection::TZKCollection;
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZKFileList
#include "projectmodel/api/tzkrows.inc"
#undef TZK_CONTEXT
};
