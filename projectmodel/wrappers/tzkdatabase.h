#pragma once
// The project's database.
#include "projectmodel/wrappers/tzkwrapper.h"
#include "projectmodel/wrappers/tzktables.h"
#include "projectmodel/wrappers/tzktable.h"

class TZKDatabase : public TZKWrapper<_TZKDatabase> {
 public:
  using ItfType = _TZKDatabase;
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/core/props_database.def"
#undef PM_PROP
  TZKTables Tables() const;
  int TableCount() const;
  // By name or 1-based position: makes the object current. A null wrapper when not found.
  TZKTable Table(const QString& AName) const;
  TZKTable Table(int APosition) const;
  // 1-based; leaves the current object alone.
  TZKTable TableByIndex(int AIndex) const;
  bool IsLoaded(const QString& AName) const;
};
