#pragma once
// The project's history: earlier versions of a project file, kept in the folder "History"
// beside it as "<name>_<yyyyMMdd_HHmmss_zzz>.vnx", newest first.
#include <QDateTime>
#include <QString>
#include <QVector>

struct TModelBackupInfo {
  QString Id;    // the backup's file name, without folder
  QString Name;  // the project name it was saved under
  QString Date;  // "yyyy-MM-dd HH:mm:ss"
};

class TProjectBackups {
 public:
  static QString Folder(const QString& AProjectFile);
  // Copies the existing project file into the history and keeps at most AMaxCount versions.
  // True when there was nothing to keep.
  static bool Keep(const QString& AProjectFile, int AMaxCount, QString& AError);
  static QVector<TModelBackupInfo> List(const QString& AProjectFile, int AMaxCount);
  // The path of a listed backup, empty when AId names none of this project's backups.
  static QString PathOf(const QString& AProjectFile, const QString& AId);
};
