#pragma once
// A file list of the project, an object or a chart.
#include "projectmodel/wrappers/tzkwrapper.h"
#include "projectmodel/wrappers/tzkfileitem.h"

class TZKFileList : public TZKWrapper<_TZKFileList> {
 public:
  using TZKWrapper::TZKWrapper;
  int Count() const;
  TZKFileItem Item(int APosition) const;  // 1-based
  TZKFileItem Item(const QString& AFileId) const;
};
