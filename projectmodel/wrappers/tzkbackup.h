#pragma once
// One earlier version of the project file.
#include "projectmodel/wrappers/tzkwrapper.h"

class TZKBackup : public TZKWrapper<_TZKBackup> {
 public:
  using TZKWrapper::TZKWrapper;
  QString Id() const;
  QString Name() const;
  QString Date() const;
};
