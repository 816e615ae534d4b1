#pragma once
// One earlier version of the project file, as the history lists it.
#include "projectmodel/core/tprojectbackups.h"

class TModelBackup {
 public:
  explicit TModelBackup(TModelBackupInfo AInfo) : FInfo(std::move(AInfo)) {}
  QString Id() const { return FInfo.Id; }
  QString Name() const { return FInfo.Name; }
  QString Date() const { return FInfo.Date; }

 private:
  TModelBackupInfo FInfo;
};
