#include "libs/platform/shell/shellroutines.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// A text with a scheme of two letters or more is an address; anything else is a path.
QUrl TargetUrl(const QString& fileOrAddress) {
  const QUrl url(fileOrAddress, QUrl::TolerantMode);
  if (url.isValid() && url.scheme().size() >= 2 && !QFileInfo::exists(fileOrAddress)) return url;
  return QUrl::fromLocalFile(QFileInfo(fileOrAddress).absoluteFilePath());
}

bool IsZombie(const QString& procDir) {
  QFile stat(procDir + QLatin1String("/stat"));
  if (!stat.open(QIODevice::ReadOnly)) return true;  // gone meanwhile
  const QByteArray text = stat.readAll();
  const qsizetype close = text.lastIndexOf(')');
  if (close < 0 || close + 2 >= text.size()) return false;
  const char state = text[close + 2];
  return state == 'Z' || state == 'X';
}

}  // namespace

bool ShellOpen(const QString& fileOrAddress) {
  if (fileOrAddress.isEmpty()) return false;
  const QUrl url = TargetUrl(fileOrAddress);
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    return QDesktopServices::openUrl(url);
  // An absolute path or a URL with a scheme: never taken as an option of xdg-open.
  const QString argument = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
  return QProcess::startDetached(QStringLiteral("xdg-open"), {argument});
}

bool ShellOpenWatched(const QString& fileOrAddress, std::function<void(const QString& why)> AFailed, int AWatchMs) {
  if (fileOrAddress.isEmpty()) return false;
  const QUrl url = TargetUrl(fileOrAddress);
  const QString argument = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
  // No parent: the process object goes when the opener has ended, never while it runs (that
  // would kill it, and with it a browser it keeps in its foreground).
  auto* opener = new QProcess();
  opener->setProcessChannelMode(QProcess::MergedChannels);
  opener->setStandardInputFile(QProcess::nullDevice());
  auto started = std::make_shared<QElapsedTimer>();
  auto tail = std::make_shared<QByteArray>();
  QObject::connect(opener, &QProcess::readyRead, opener, [opener, tail] {
    tail->append(opener->readAll());
    if (tail->size() > 4096) tail->remove(0, tail->size() - 4096);
  });
  QObject::connect(opener, &QProcess::finished, opener,
                   [opener, tail, started, AWatchMs, AFailed = std::move(AFailed)](int code, QProcess::ExitStatus status) {
                     tail->append(opener->readAll());
                     opener->deleteLater();
                     if ((code == 0 && status == QProcess::NormalExit) || started->elapsed() > AWatchMs || !AFailed) return;
                     QStringList lines = QString::fromLocal8Bit(*tail).split(u'\n', Qt::SkipEmptyParts);
                     for (QString& line : lines) line = line.trimmed();
                     lines.removeAll(QString());
                     while (lines.size() > 3) lines.removeFirst();
                     AFailed(!lines.isEmpty() ? lines.join(QLatin1Char(' '))
                             : status == QProcess::CrashExit ? QStringLiteral("the opener ended abnormally")
                                                             : QStringLiteral("the opener ended with exit code %1").arg(code));
                   });
  started->start();
  opener->start(QStringLiteral("xdg-open"), {argument});
  if (opener->waitForStarted(5000)) return true;
  delete opener;
  return false;
}

bool WindowPlatformAvailable() {
  const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
  const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  const QString named = qEnvironmentVariable("QT_QPA_PLATFORM");
  if (named.trimmed().isEmpty()) return x11 || wayland;
  for (const QString& entry : named.split(u';', Qt::SkipEmptyParts)) {
    const QString platform = entry.section(u':', 0, 0).trimmed();
    if (platform == QLatin1String("xcb")) {
      if (x11) return true;
    } else if (platform.startsWith(QLatin1String("wayland"))) {
      if (wayland) return true;
    } else if (!platform.isEmpty()) {
      return true;  // offscreen, minimal, vnc, eglfs, ...: no display server to find
    }
  }
  return false;
}

bool MoveToTrash(const QString& path, QString* pathInTrash) {
  // QFile::moveToTrash does not create the user's data folder; without it, it "succeeds"
  // with a relative path, having moved the file into the working folder.
  const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (!dataHome.isEmpty()) QDir().mkpath(dataHome);
  QString trashed;
  bool ok = QFile::moveToTrash(path, &trashed);
  if (ok && QDir::isRelativePath(trashed)) {
    const QString stray = QFileInfo(trashed).absoluteFilePath();
    QDir().rename(stray, path);
    QFile::remove(QFileInfo(stray).absolutePath() + QLatin1String("/../info/") + QFileInfo(stray).fileName() +
                  QLatin1String(".trashinfo"));
    ok = false;
  }
  if (pathInTrash) *pathInTrash = ok ? trashed : QString();
  return ok;
}

QString DocumentsFolder() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

QString AppDataFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1String("/Corvane");
}

QString TempFolder() {
  // QDir::tempPath() is empty when TMPDIR names a folder that does not exist.
  const QString temp = QDir::tempPath();
  return temp.isEmpty() ? QStringLiteral("/tmp") : temp;
}

QString ProgramFolder() {
  if (QCoreApplication::instance() != nullptr) return QCoreApplication::applicationDirPath();
  // No application object (a library loaded into another program): ask the kernel.
  const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
  return QFileInfo(exe).absolutePath();
}

QString DefaultBaseFolder(const QString& programFolder, const QString& sourceFolder) {
  const QString installed = QDir::cleanPath(programFolder + QLatin1String("/../share/corvane"));
  if (QFileInfo(installed).isDir()) return installed;
  if (!sourceFolder.isEmpty()) {
    const QString inSource = QDir::cleanPath(sourceFolder + QLatin1String("/basefolder"));
    if (QFileInfo(inSource).isDir()) return inSource;
  }
  return installed;
}

QString DefaultBaseFolder() {
  QString source = qEnvironmentVariable("CORVANE_SOURCE_DIR");
  if (source.isEmpty()) source = QStringLiteral(CORVANE_SHELL_SOURCE_DIR);
  return DefaultBaseFolder(ProgramFolder(), source);
}

QString DefaultTemplateFile(const QString& baseFolder) {
  const QString name = QStringLiteral("template/aspnet20200.zip");
  const QString inBase = QDir::cleanPath(baseFolder + QLatin1Char('/') + name);
  if (QFileInfo(inBase).isFile()) return inBase;
  const QString built = QDir::cleanPath(QStringLiteral(CORVANE_SHELL_BINARY_DIR) + QLatin1Char('/') + name);
  if (QFileInfo(built).isFile()) return built;
  return inBase;
}

int CountProcesses(const QString& executableName) {
  if (executableName.isEmpty()) return 0;
  // The kernel keeps only the first 15 characters of a process's name.
  const QString shortName = executableName.left(15);
  int count = 0;
  const QDir proc(QStringLiteral("/proc"));
  const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool numeric = false;
    entry.toLongLong(&numeric);
    if (!numeric) continue;
    const QString dir = proc.filePath(entry);
    bool match = false;
    // The executable's own name, where we may read it (our own processes).
    const QString exe = QFile::symLinkTarget(dir + QLatin1String("/exe"));
    if (!exe.isEmpty() && QFileInfo(exe).fileName().compare(executableName, Qt::CaseInsensitive) == 0)
      match = true;
    if (!match) {
      QFile comm(dir + QLatin1String("/comm"));
      if (comm.open(QIODevice::ReadOnly)) {
        const QString name = QString::fromUtf8(comm.readAll()).trimmed();
        match = name.compare(shortName, Qt::CaseInsensitive) == 0;
      }
    }
    if (match && !IsZombie(dir)) ++count;
  }
  return count;
}
