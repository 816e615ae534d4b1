/*
 * Keeps a template zip unpacked in its cache folder and says whether that had to be done now.
 * Ensure opens the zip, lets NeedsUnpacking compare it with the stamp file in the folder, and
 * extracts only when needed. The stamp is both the record of the unpacked version and, by its file
 * time, of the moment of unpacking, so it has to be written after the extraction.
 */
#include "projectmodel/core/ttemplatecache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "libs/platform/files/tzipreader.h"
#include "libs/platform/text/versionroutines.h"
#include "projectmodel/api/templatecachefolder.h"

namespace {

// The zip reader's problem in the words the generation reports.
QString ProblemText(const QString& AZip, const TZipProblem& AProblem) {
  // Shared by the cases that differ only in what is wrong with the entry.
  const auto holds = [&](const QString& AWhat) {
    return QStringLiteral("The template %1 holds %2: %3").arg(AZip, AWhat, AProblem.Entry);
  };
  switch (AProblem.Kind) {
    case TZipProblem::Missing: return QStringLiteral("%1 does not exist.").arg(AZip);
    case TZipProblem::Unreadable: return QStringLiteral("The template %1 cannot be read: %2").arg(AZip, AProblem.Detail);
    case TZipProblem::Unnamed: return holds(QStringLiteral("an entry without a name"));
    case TZipProblem::AbsolutePath: return holds(QStringLiteral("an absolute path"));
    case TZipProblem::LeavesFolder: return holds(QStringLiteral("a path leaving the folder"));
    case TZipProblem::Link: return holds(QStringLiteral("a symbolic link"));
    case TZipProblem::Special: return holds(QStringLiteral("a device file"));
    case TZipProblem::Duplicate: return holds(QStringLiteral("a name given twice"));
    case TZipProblem::Encrypted: return holds(QStringLiteral("an encrypted entry"));
    case TZipProblem::Damaged:
      return QStringLiteral("The template %1 is damaged at %2: %3").arg(AZip, AProblem.Entry, AProblem.Detail);
    case TZipProblem::CannotWrite: return QStringLiteral("Cannot write %1: %2").arg(AProblem.Path, AProblem.Detail);
    default: return QStringLiteral("The template %1 is refused: %2").arg(AZip, AProblem.Text());
  }
}

bool NeedsUnpacking(const QString& AZip, const QString& AFolder, const QString& AVersion) {
  const QFileInfo Stamp(AFolder + QLatin1Char('/') + TTemplateCache::StampName());
  // A missing folder or stamp, and below a stamp that cannot be opened, count as not unpacked.
  if (!QFileInfo(AFolder).isDir() || !Stamp.isFile()) return true;
  QFile F(Stamp.filePath());
  if (!F.open(QIODevice::ReadOnly)) return true;
  const QString Unpacked = QString::fromUtf8(F.readAll()).trimmed();
  // Only a higher version decides here; an equal or lower one leaves it to the file times.
  if (VersionToNumber(AVersion) > VersionToNumber(Unpacked)) return true;
  return QFileInfo(AZip).lastModified() > Stamp.lastModified();
}

}  // namespace

QString TTemplateCache::FolderOf(const QString& ATemplateFile) { return TemplateCacheFolderOf(ATemplateFile); }

bool TTemplateCache::ReadComment(const QString& AZip, QString& AComment, QString& AError) {
  TZipReader Zip;
  if (!Zip.Open(AZip)) {
    AError = ProblemText(AZip, Zip.Problem());
    return false;
  }
  AComment = Zip.Comment();
  return true;
}

bool TTemplateCache::Ensure(const QString& AZip, QString& AFolder, bool& AUnpacked, QString& AError) {
  AUnpacked = false;
  AFolder = FolderOf(AZip);
  if (AFolder.isEmpty()) {
    AError = QStringLiteral("Please specify template file.");
    return false;
  }
  // Opened even when the cache turns out to be current, because the version is in the zip; an
  // unreadable zip therefore fails although a cache exists.
  TZipReader Zip;
  if (!Zip.Open(AZip)) {
    AError = ProblemText(AZip, Zip.Problem());
    return false;
  }
  const QString Version = Zip.Comment();
  if (!NeedsUnpacking(AZip, AFolder, Version)) return true;

  // The whole cache is replaced, so that files the new template dropped go too.
  TZipExtractOptions Options;
  Options.Replace = true;
  if (Zip.Extract(AFolder, Options) < 0) {
    AError = ProblemText(AZip, Zip.Problem());
    return false;
  }
  // Written last: a cache without it is unpacked again next time.
  QFile Stamp(AFolder + QLatin1Char('/') + StampName());
  // The flush brings a write error out here, since write alone may only fill the buffer. The line
  // end added here is trimmed when NeedsUnpacking reads the version.
  if (!Stamp.open(QIODevice::WriteOnly) || Stamp.write(Version.toUtf8() + '\n') < 0 || !Stamp.flush()) {
    AError = QStringLiteral("Cannot write %1: %2").arg(Stamp.fileName(), Stamp.errorString());
    return false;
  }
  AUnpacked = true;
  return true;
}
