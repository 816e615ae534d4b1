#pragma once
// The objects of the database, in display order; the current object by name.
#include "projectmodel/wrappers/tzkwrapper.h"
#include "projectmodel/wrappers/tzktable.h"

class TZKTables : public TZKWrapper<_TZKTables> {
 public:
  using TZKWrapper::TZKWrapper;
  int Count() const;
  TZKTable Item(const QString& AName) const;
  TZKTable ItemByIndex(int AIndex) const;
  QString CurrentTableName() const;
  void SetCurrent(const QString& AName) const;
  bool Remove(const QString& AName) const;
  bool Rename(const QString& AOld, const QString& ANew) const;
};
