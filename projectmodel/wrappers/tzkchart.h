#pragma once
// A chart.
#include "projectmodel/wrappers/tzkwrapper.h"
#include "projectmodel/wrappers/tzkfilelist.h"

class TZKChart : public TZKWrapper<_TZKChart> {
 public:
  using ItfType = _TZKChart;
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/core/props_chart.def"
#undef PM_PROP
  TZKFileList FileList() const;
  QVariant GetProperty(const QString& AName) const;
  bool SetProperty(const QString& AName, const QVariant& AValue) const;
};
