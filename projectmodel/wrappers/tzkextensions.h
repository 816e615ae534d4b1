#pragma once
// The extensions of the project.
#include "projectmodel/wrappers/tzkwrapper.h"
#include "projectmodel/wrappers/tzkextension.h"

class TZKExtensions : public TZKWrapper<_TZKExtensions> {
 public:
  using TZKWrapper::TZKWrapper;
  int Count() const;
  TZKExtension Item(const QString& AName) const;
  bool Exists(const QString& AName) const;
};
