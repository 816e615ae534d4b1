#pragma once
// A project object: table, view, custom view, report, custom file or linked table.
#include "projectmodel/wrappers/tzkwrapper.h"
#include "projectmodel/wrappers/tzkfields.h"
#include "projectmodel/wrappers/tzkcharts.h"
#include "projectmodel/wrappers/tzkfilelist.h"
#include "projectmodel/wrappers/tzkdashboarditem.h"

class TZKTable : public TZKWrapper<_TZKTable> {
 public:
  using ItfType = _TZKTable;
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/core/props_table.def"
#undef PM_PROP
  TZKFields Fields() const;
  TZKCharts Charts() const;
  TZKFileList FileList() const;
  int DashboardItemCount() const;
  TZKDashboardItem DashboardItem(int AIndex) const;  // 1-based
  bool AddDashboardItem(const QString& AName, const QString& AKind, const QString& ATable, const QString& AChart,
                        int AWidth, int AHeight) const;
  bool DeleteDashboardItem(int AIndex) const;
  QVariant GetProperty(const QString& AName) const;
  bool SetProperty(const QString& AName, const QVariant& AValue) const;
};
