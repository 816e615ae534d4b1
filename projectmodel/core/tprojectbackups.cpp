/*
 * Keeps stamped copies of a project file in a folder beside it, lists them and finds one by its
 * id. ReadCurrent fetches the bytes that Keep later stores, without passwords, before it deletes
 * the surplus copies. Keep, List and PathOf share BackupNames, so one name pattern and one order
 * decide what counts as a backup and which copies go.
 */
#include "projectmodel/core/tprojectbackups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "libs/platform/files/tatomicfile.h"
#include "projectmodel/core/tvnxfile.h"

namespace {
// Gives 19 characters, one for each letter of the format, which List relies on when it cuts the
// stamp out by this length. The pattern in BackupNames must change along with it.
const QString StampFormat = QStringLiteral("yyyyMMdd_HHmmss_zzz");

// An attribute of a password property (of any kind) with its value.
const QRegularExpression& SecretAttribute() {
  static const QRegularExpression Re = [] {
    QStringList Names;
    for (int K = 0; K < PmkCount; ++K) {
      const TModelPropTable& T = TModelPropTable::Of(TModelKind(K));
      for (int I = 0; I < T.Count(); ++I)
        if (T.At(I).Flags & PmSecret) Names.append(QRegularExpression::escape(T.Name(I)));
    }
    Names.removeDuplicates();
    return QRegularExpression(QStringLiteral("\\s(?:%1)\\s*=\\s*(?:\"[^\"]*\"|'[^']*')").arg(Names.join(QLatin1Char('|'))));
  }();
  return Re;
}

// The version to keep, without the passwords a file of an older format still holds in clear.
// Such a file is read and written again, which leaves them out and keeps all else; one that
// cannot be read loses the password attributes by their names.
QByteArray WithoutPasswords(const QByteArray& AData) {
  const QString Text = QString::fromUtf8(AData);
  // Data without such an attribute is kept byte for byte, with no parsing.
  if (!SecretAttribute().match(Text).hasMatch()) return AData;
  QString Error;
  // The fresh state keeps this reading apart from any open project. WriteProps then skips the
  // secret properties.
  if (const auto Project = TVnxFile::Read(AData, std::make_shared<TModelState>(), Error)) {
    QByteArray Written;
    if (TVnxFile::Write(*Project, Written, Error)) return Written;
  }
  return QString(Text).remove(SecretAttribute()).toUtf8();
}

QStringList BackupNames(const QString& AProjectFile) {
  const QString Base = QFileInfo(AProjectFile).completeBaseName();
  QDir D(TProjectBackups::Folder(AProjectFile));
  // The folder is shared by the projects beside it, so the whole name must match: "shop" does not
  // claim the copies of "shop_old".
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

bool TProjectBackups::ReadCurrent(const QString& AProjectFile, QByteArray& AOld, bool& AExists, QString& AError) {
  AOld.clear();
  AExists = QFileInfo::exists(AProjectFile);
  if (!AExists) return true;
  QFile Source(AProjectFile);
  if (Source.open(QIODevice::ReadOnly)) AOld = Source.readAll();
  // Checked after reading, since readAll also returns what it got before an error, and a cut-off
  // version must not enter the history.
  if (!Source.isOpen() || Source.error() != QFileDevice::NoError) {
    AError = QStringLiteral("Cannot read %1 for the history: %2").arg(AProjectFile, Source.errorString());
    return false;
  }
  return true;
}

bool TProjectBackups::Keep(const QString& AProjectFile, const QByteArray& AOld, int AMaxCount, QString& AError) {
  // Zero or less turns the history off; copies already there stay.
  if (AMaxCount <= 0) return true;
  const QString Dir = Folder(AProjectFile);
  if (!QDir().mkpath(Dir)) {
    AError = QStringLiteral("Cannot create the history folder %1").arg(Dir);
    return false;
  }
  const QString Base = QFileInfo(AProjectFile).completeBaseName();
  const QString Stamp = QDateTime::currentDateTime().toString(StampFormat);
  QString Target = Dir + QLatin1Char('/') + Base + QLatin1Char('_') + Stamp + QStringLiteral(".vnx");
  // Copies of the same millisecond get _1, _2 and so on. As "_" sorts after ".", a copy with a
  // suffix ranks as newer than the one without.
  for (int N = 1; QFileInfo::exists(Target); ++N)
    Target = Dir + QLatin1Char('/') + Base + QLatin1Char('_') + Stamp + QLatin1Char('_') + QString::number(N) + QStringLiteral(".vnx");
  // Owner-only: a history outlives the passwords' move out of the project file.
  QString Error;
  if (!TAtomicFile::Write(Target, WithoutPasswords(AOld), Error, 0600)) {
    AError = QStringLiteral("Cannot keep %1 in the history folder %2: %3").arg(AProjectFile, Dir, Error);
    return false;
  }
  // Pruned only after the new copy is written, so a failed write costs no older one. With a limit
  // of 3 and five names, indexes 3 and 4 go, the oldest.
  const QStringList Names = BackupNames(AProjectFile);
  for (int I = AMaxCount; I < Names.size(); ++I) QFile::remove(Dir + QLatin1Char('/') + Names[I]);
  return true;
}

QVector<TModelBackupInfo> TProjectBackups::List(const QString& AProjectFile, int AMaxCount) {
  QVector<TModelBackupInfo> Result;
  const QString Base = QFileInfo(AProjectFile).completeBaseName();
  for (const QString& N : BackupNames(AProjectFile)) {
    if (AMaxCount > 0 && Result.size() >= AMaxCount) break;
    // For the base "shop" this skips the five characters of "shop_" and takes 19, which leaves out
    // a suffix such as _1.
    const QString Stamp = N.mid(Base.size() + 1, StampFormat.size());
    const QDateTime At = QDateTime::fromString(Stamp, StampFormat);
    Result.append({N, Base, At.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
  }
  return Result;
}

QString TProjectBackups::PathOf(const QString& AProjectFile, const QString& AId) {
  // The id is compared with the names found, never put into a path itself, so one with folder
  // parts matches nothing.
  for (const QString& N : BackupNames(AProjectFile))
    if (N.compare(AId, Qt::CaseInsensitive) == 0) return Folder(AProjectFile) + QLatin1Char('/') + N;
  return QString();
}
