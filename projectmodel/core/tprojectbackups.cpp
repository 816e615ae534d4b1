#include "projectmodel/core/tprojectbackups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString StampFormat = QStringLiteral("yyyyMMdd_HHmmss_zzz");

QStringList BackupNames(const QString& AProjectFile) {
  const QString Base = QFileInfo(AProjectFile).completeBaseName();
  QDir D(TProjectBackups::Folder(AProjectFile));
  const QRegularExpression Re(QStringLiteral("^%1_(\\d{8}_\\d{6}_\\d{3})(_\\d+)?\\.vnx$")
                                  .arg(QRegularExpression::escape(Base)),
                              QRegularExpression::CaseInsensitiveOption);
  QStringList Result;
  for (const QString& N : D.entryList({QStringLiteral("*.vnx")}, QDir::Files))
    if (Re.match(N).hasMatch()) Result.append(N);
  // The stamp sorts as text; newest first.
  std::sort(Result.begin(), Result.end(), [](const QString& A, const QString& B) { return A.toLower() > B.toLower(); });
  return Result;
}
}  // namespace

QString TProjectBackups::Folder(const QString& AProjectFile) {
  return QFileInfo(AProjectFile).absolutePath() + QStringLiteral("/History");
}

bool TProjectBackups::Keep(const QString& AProjectFile, int AMaxCount, QString& AError) {
  if (!QFileInfo::exists(AProjectFile) || AMaxCount <= 0) return true;
  const QString Dir = Folder(AProjectFile);
  if (!QDir().mkpath(Dir)) {
    AError = QStringLiteral("Cannot create the history folder %1").arg(Dir);
    return false;
  }
  const QString Base = QFileInfo(AProjectFile).completeBaseName();
  const QString Stamp = QDateTime::currentDateTime().toString(StampFormat);
  QString Target = Dir + QLatin1Char('/') + Base + QLatin1Char('_') + Stamp + QStringLiteral(".vnx");
  for (int N = 1; QFileInfo::exists(Target); ++N)
    Target = Dir + QLatin1Char('/') + Base + QLatin1Char('_') + Stamp + QLatin1Char('_') + QString::number(N) + QStringLiteral(".vnx");
  if (!QFile::copy(AProjectFile, Target)) {
    AError = QStringLiteral("Cannot copy %1 into the history folder %2").arg(AProjectFile, Dir);
    return false;
  }
  const QStringList Names = BackupNames(AProjectFile);
  for (int I = AMaxCount; I < Names.size(); ++I) QFile::remove(Dir + QLatin1Char('/') + Names[I]);
  return true;
}

QVector<TModelBackupInfo> TProjectBackups::List(const QString& AProjectFile, int AMaxCount) {
  QVector<TModelBackupInfo> Result;
  const QString Base = QFileInfo(AProjectFile).completeBaseName();
  for (const QString& N : BackupNames(AProjectFile)) {
    if (AMaxCount > 0 && Result.size() >= AMaxCount) break;
    const QString Stamp = N.mid(Base.size() + 1, StampFormat.size());
    const QDateTime At = QDateTime::fromString(Stamp, StampFormat);
    Result.append({N, Base, At.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
  }
  return Result;
}

QString TProjectBackups::PathOf(const QString& AProjectFile, const QString& AId) {
  for (const QString& N : BackupNames(AProjectFile))
    if (N.compare(AId, Qt::CaseInsensitive) == 0) return Folder(AProjectFile) + QLatin1Char('/') + N;
  return QString();
}
