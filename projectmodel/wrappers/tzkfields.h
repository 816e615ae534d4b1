#pragma once
// The fields of an object, in display order; the current field by name.
#include "projectmodel/wrappers/tzkwrapper.h"
#include "projectmodel/wrappers/tzkfield.h"

class TZKFields : public TZKWrapper<_TZKFields> {
 public:
  using TZKWrapper::TZKWrapper;
  int Count() const;
  TZKField Item(const QString& AName) const;
  TZKField Item(int APosition) const;  // 1-based
  TZKField ItemByIndex(int AIndex) const;
  QString CurrentFieldName() const;
  void SetCurrent(const QString& AName) const;
  bool Exists(const QString& AName) const;
};
