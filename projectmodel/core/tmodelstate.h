#pragma once
// What every object of one component shares: the error texts of the last operation, the
// modified flag, the counter that tells collections their display order may have changed, the
// versions of the history listed last and the count of writes.
#include <QString>
#include <QVector>
#include <memory>

#include "projectmodel/core/tprojectbackups.h"

struct TModelState {
  QString LastError;
  QString LastWarning;
  bool Modified = false;
  quint64 OrderGeneration = 0;
  QVector<TModelBackupInfo> Backups;

  // Every value an object is given and every member a list gains or loses counts one: what was
  // worked out from the project still holds while the count is the same. Counted by the one
  // way objects and lists are written (TModelWritten), never by hand.
  quint64 Writes() const { return FWrites; }

  // Every operation starts here: the texts of the previous one are gone.
  void Begin() {
    LastError.clear();
    LastWarning.clear();
  }
  bool Fail(const QString& AError) {
    LastError = AError;
    return false;
  }
  // 1-based, of the last listing; null (with LastError) when out of range.
  const TModelBackupInfo* Backup(int AIndex) {
    if (AIndex < 1 || AIndex > Backups.size()) {
      Fail(QStringLiteral("There is no backup %1").arg(AIndex));
      return nullptr;
    }
    return &Backups[AIndex - 1];
  }

 private:
  template <class T>
  friend class TModelWritten;
  quint64 CountWrite() { return ++FWrites; }
  quint64 FWrites = 0;
};
using TModelStatePtr = std::shared_ptr<TModelState>;
