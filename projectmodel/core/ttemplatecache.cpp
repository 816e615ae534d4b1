#include "projectmodel/core/ttemplatecache.h"

#include <sys/stat.h>
#include <zip.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

#include "libs/platform/text/versionroutines.h"

namespace {

struct TZipCloser {
  void operator()(zip_t* AZip) const { zip_discard(AZip); }
};
using TZipPtr = std::unique_ptr<zip_t, TZipCloser>;

struct TZipFileCloser {
  void operator()(zip_file_t* AFile) const { zip_fclose(AFile); }
};

QString ZipError(zip_t* AZip) { return QString::fromUtf8(zip_error_strerror(zip_get_error(AZip))); }

TZipPtr OpenZip(const QString& AZip, QString& AError) {
  if (!QFileInfo(AZip).isFile()) {
    AError = QStringLiteral("%1 does not exist.").arg(AZip);
    return nullptr;
  }
  int Code = 0;
  zip_t* Z = zip_open(QFile::encodeName(AZip).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &Code);
  if (!Z) {
    zip_error_t E;
    zip_error_init_with_code(&E, Code);
    AError = QStringLiteral("The template %1 cannot be read: %2").arg(AZip, QString::fromUtf8(zip_error_strerror(&E)));
    zip_error_fini(&E);
  }
  return TZipPtr(Z);
}

QString CommentOf(zip_t* AZip) {
  int Length = 0;
  const char* C = zip_get_archive_comment(AZip, &Length, ZIP_FL_ENC_GUESS);
  return C ? QString::fromUtf8(C, Length).trimmed() : QString();
}

// The entry's path relative to the folder, "/" separated, a folder entry ending in "/"; empty
// with AWhy when it would not stay inside the folder.
QString SafeEntryPath(const QString& AName, QString& AWhy) {
  QString N = AName;
  N.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (N.isEmpty()) {
    AWhy = QStringLiteral("an entry without a name");
    return QString();
  }
  if (N.startsWith(QLatin1Char('/')) || (N.size() >= 2 && N[1] == QLatin1Char(':'))) {
    AWhy = QStringLiteral("an absolute path");
    return QString();
  }
  const bool Folder = N.endsWith(QLatin1Char('/'));
  QStringList Parts;
  for (const QString& P : N.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (P == QLatin1String("..")) {
      AWhy = QStringLiteral("a path leaving the folder");
      return QString();
    }
    if (P != QLatin1String(".")) Parts << P;
  }
  if (Parts.isEmpty()) return QString();  // the folder itself
  return Parts.join(QLatin1Char('/')) + (Folder ? QStringLiteral("/") : QString());
}

// Writes every entry of the zip into AFolder; false with AError naming the entry.
bool Unpack(zip_t* AZip, const QString& AZipName, const QString& AFolder, QString& AError) {
  const zip_int64_t Count = zip_get_num_entries(AZip, 0);
  QByteArray Buffer(64 * 1024, Qt::Uninitialized);
  for (zip_int64_t I = 0; I < Count; ++I) {
    zip_stat_t St;
    zip_stat_init(&St);
    if (zip_stat_index(AZip, zip_uint64_t(I), 0, &St) != 0 || !(St.valid & ZIP_STAT_NAME)) {
      AError = QStringLiteral("The template %1 is damaged: %2").arg(AZipName, ZipError(AZip));
      return false;
    }
    const QString Name = QString::fromUtf8(zip_get_name(AZip, zip_uint64_t(I), ZIP_FL_ENC_GUESS));
    auto Refuse = [&](const QString& AWhy) {
      AError = QStringLiteral("The template %1 holds %2: %3").arg(AZipName, AWhy, Name);
      return false;
    };
    QString Why;
    const QString Path = SafeEntryPath(Name, Why);
    if (!Why.isEmpty()) return Refuse(Why);
    zip_uint8_t OpSys = 0;
    zip_uint32_t Attributes = 0;
    if (zip_file_get_external_attributes(AZip, zip_uint64_t(I), 0, &OpSys, &Attributes) == 0 &&
        OpSys == ZIP_OPSYS_UNIX) {
      const mode_t Mode = mode_t(Attributes >> 16);
      if (S_ISLNK(Mode)) return Refuse(QStringLiteral("a symbolic link"));
      if (S_ISCHR(Mode) || S_ISBLK(Mode) || S_ISFIFO(Mode) || S_ISSOCK(Mode)) return Refuse(QStringLiteral("a device file"));
    }
    if ((St.valid & ZIP_STAT_ENCRYPTION_METHOD) && St.encryption_method != ZIP_EM_NONE)
      return Refuse(QStringLiteral("an encrypted entry"));
    if (Path.isEmpty()) continue;
    const QString Target = AFolder + QLatin1Char('/') + Path;
    if (Path.endsWith(QLatin1Char('/'))) {
      if (!QDir().mkpath(Target)) return Refuse(QStringLiteral("a folder that cannot be made"));
      continue;
    }
    if (!QDir().mkpath(QFileInfo(Target).absolutePath())) return Refuse(QStringLiteral("a folder that cannot be made"));
    std::unique_ptr<zip_file_t, TZipFileCloser> In(zip_fopen_index(AZip, zip_uint64_t(I), 0));
    if (!In) {
      AError = QStringLiteral("The template %1 is damaged at %2: %3").arg(AZipName, Name, ZipError(AZip));
      return false;
    }
    QFile Out(Target);
    if (!Out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      AError = QStringLiteral("Cannot write %1: %2").arg(Target, Out.errorString());
      return false;
    }
    zip_uint64_t Total = 0;
    for (;;) {
      const zip_int64_t N = zip_fread(In.get(), Buffer.data(), zip_uint64_t(Buffer.size()));
      if (N < 0) {
        AError = QStringLiteral("The template %1 is damaged at %2: %3")
                     .arg(AZipName, Name, QString::fromUtf8(zip_error_strerror(zip_file_get_error(In.get()))));
        return false;
      }
      if (N == 0) break;
      if (Out.write(Buffer.constData(), N) != N) {
        AError = QStringLiteral("Cannot write %1: %2").arg(Target, Out.errorString());
        return false;
      }
      Total += zip_uint64_t(N);
    }
    if ((St.valid & ZIP_STAT_SIZE) && Total != St.size) {
      AError = QStringLiteral("The template %1 is damaged at %2: the entry is cut short").arg(AZipName, Name);
      return false;
    }
    if (!Out.flush()) {
      AError = QStringLiteral("Cannot write %1: %2").arg(Target, Out.errorString());
      return false;
    }
  }
  return true;
}

bool NeedsUnpacking(const QString& AZip, const QString& AFolder, const QString& AVersion) {
  const QFileInfo Stamp(AFolder + QLatin1Char('/') + TTemplateCache::StampName());
  if (!QFileInfo(AFolder).isDir() || !Stamp.isFile()) return true;
  QFile F(Stamp.filePath());
  if (!F.open(QIODevice::ReadOnly)) return true;
  const QString Unpacked = QString::fromUtf8(F.readAll()).trimmed();
  if (VersionToNumber(AVersion) > VersionToNumber(Unpacked)) return true;
  return QFileInfo(AZip).lastModified() > Stamp.lastModified();
}

}  // namespace

QString TTemplateCache::FolderOf(const QString& ATemplateFile) {
  QString Name = ATemplateFile;
  Name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QString Base = QFileInfo(Name).completeBaseName();
  if (Base.isEmpty()) return QString();
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Corvane/") + Base;
}

bool TTemplateCache::ReadComment(const QString& AZip, QString& AComment, QString& AError) {
  const TZipPtr Z = OpenZip(AZip, AError);
  if (!Z) return false;
  AComment = CommentOf(Z.get());
  return true;
}

bool TTemplateCache::Ensure(const QString& AZip, QString& AFolder, bool& AUnpacked, QString& AError) {
  AUnpacked = false;
  AFolder = FolderOf(AZip);
  if (AFolder.isEmpty()) {
    AError = QStringLiteral("Please specify template file.");
    return false;
  }
  const TZipPtr Z = OpenZip(AZip, AError);
  if (!Z) return false;
  const QString Version = CommentOf(Z.get());
  if (!NeedsUnpacking(AZip, AFolder, Version)) return true;

  const QString Parent = QFileInfo(AFolder).absolutePath();
  if (!QDir().mkpath(Parent)) {
    AError = QStringLiteral("Cannot create the template cache folder %1").arg(Parent);
    return false;
  }
  // Beside the cache, so that the rename into place stays on one file system.
  QTemporaryDir Work(Parent + QStringLiteral("/.") + QFileInfo(AFolder).fileName() + QStringLiteral("-XXXXXX"));
  if (!Work.isValid()) {
    AError = QStringLiteral("Cannot create a folder in %1: %2").arg(Parent, Work.errorString());
    return false;
  }
  if (!Unpack(Z.get(), AZip, Work.path(), AError)) return false;
  QFile Stamp(Work.path() + QLatin1Char('/') + StampName());
  if (!Stamp.open(QIODevice::WriteOnly) || Stamp.write(Version.toUtf8() + '\n') < 0 || !Stamp.flush()) {
    AError = QStringLiteral("Cannot write %1: %2").arg(Stamp.fileName(), Stamp.errorString());
    return false;
  }
  Stamp.close();

  // The old cache steps aside first and comes back when the new one cannot take its place.
  QString Old;
  if (QFileInfo::exists(AFolder) || QFileInfo(AFolder).isSymLink()) {
    Old = Work.path() + QStringLiteral(".old");
    if (!QDir().rename(AFolder, Old)) {
      AError = QStringLiteral("Cannot replace the template cache %1").arg(AFolder);
      return false;
    }
  }
  if (!QDir().rename(Work.path(), AFolder)) {
    if (!Old.isEmpty()) QDir().rename(Old, AFolder);
    AError = QStringLiteral("Cannot replace the template cache %1").arg(AFolder);
    return false;
  }
  Work.setAutoRemove(false);
  if (!Old.isEmpty()) {
    // A cache that was a link goes as a link: what it points to is not ours.
    if (QFileInfo(Old).isSymLink()) QFile::remove(Old);
    else QDir(Old).removeRecursively();
  }
  AUnpacked = true;
  return true;
}
