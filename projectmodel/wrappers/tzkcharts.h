#pragma once
// The charts of an object; fetching one by name makes it current.
#include "projectmodel/wrappers/tzkwrapper.h"
#include "projectmodel/wrappers/tzkchart.h"

class TZKCharts : public TZKWrapper<_TZKCharts> {
 public:
  using TZKWrapper::TZKWrapper;
  int Count() const;
  // Makes the chart current; a null wrapper when there is none of that name.
  TZKChart Item(const QString& AName) const;
  TZKChart ItemByIndex(int AIndex) const;
  QString CurrentChartName() const;
  bool Exists(const QString& AName) const;
  // Charts of this collection's table.
  bool Remove(const QString& AName) const;
  bool Rename(const QString& AOld, const QString& ANew) const;
  // Charts of the named table, as the chart editors pass them.
  bool Remove(const QString& ATable, const QString& AName) const;
  bool Rename(const QString& ATable, const QString& AOld, const QString& ANew) const;
};
