#pragma once
// The project's history: earlier versions of a project file, kept in the folder "History"
// beside it as "<name>_<yyyyMMdd_HHmmss_zzz>.vnx", newest first.
#include <QByteArray>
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
  // The project file as it stands, to be kept once it is replaced; AExists false (and true
  // answered) when there is none yet.
  static bool ReadCurrent(const QString& AProjectFile, QByteArray& AOld, bool& AExists, QString& AError);
  // Keeps AOld, an earlier version of the project file, in the history and at most AMaxCount
  // versions in all.
  static bool Keep(const QString& AProjectFile, const QByteArray& AOld, int AMaxCount, QString& AError);
  static QVector<TModelBackupInfo> List(const QString& AProjectFile, int AMaxCount);
  // The path of a listed backup, empty when AId names none of this project's backups.
  static QString PathOf(const QString& AProjectFile, const QString& AId);
};
