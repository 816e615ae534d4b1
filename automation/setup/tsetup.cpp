/*
 * Registers the component library with the registration tool and opens the folders the program
 * writes into to a group of users. All paths are derived from the folder this library was loaded
 * from, which must end in a slash because names are appended to it directly. Install registers
 * first and grants the rights afterwards; Uninstall only takes the registration back and leaves
 * the group and the rights in place. Failures here go to Report instead of being returned to the
 * caller.
 */
#include "automation/setup/tsetup.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>
#include <dlfcn.h>
#include <grp.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

namespace corvsetup {

namespace {
const char kComponent[] = "libcorvn17.so";

// Its address lies inside this library, so dladdr finds the file of the library and not that of
// the program that loaded it.
void Anchor() {}
}  // namespace

// Empty when the loader cannot name the file; otherwise absolute and ending in a slash.
QString GetOwnFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&Anchor), &info) == 0 || !info.dli_fname) return QString();
  return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + QLatin1Char('/');
}

// From "/usr/lib/corvane/" this gives "/usr/bin/corvregsvr". The dots are resolved in the text
// alone, without following links on disk.
QString GetRegSvrPath(const QString& AOwnFolder) {
  return QDir::cleanPath(AOwnFolder + QStringLiteral("../../bin/corvregsvr"));
}

QString GetBaseFolder(const QString& AOwnFolder) {
  // cleanPath drops a trailing slash, so it is put back for the callers that append a name.
  return QDir::cleanPath(AOwnFolder + QStringLiteral("../../share/corvane")) + QLatin1Char('/');
}

QStringList WritableFolders() {
  return {QStringLiteral("node/node_modules"), QStringLiteral("template"), QStringLiteral("locales"),
          QStringLiteral("languages"), QStringLiteral("extensions")};
}

void Report(const QString& AText) {
  const QByteArray Text = AText.toLocal8Bit();
  std::fprintf(stderr, "corvane setup: %s\n", Text.constData());
  openlog("corvane-setup", LOG_PID, LOG_USER);
  // The text is passed as an argument, not as the format, so a percent sign in a path or message
  // is printed as it is.
  syslog(LOG_ERR, "%s", Text.constData());
  closelog();
}

// False means only that the program did not start; the two results are then left untouched. A
// program that ran and failed still returns true, so callers must look at AExitCode, which is -1
// after a crash. Standard error is merged into AOutput, so a tool's complaint can be reported.
bool RunAndWait(const QString& AProgram, const QStringList& AArguments, QString& AOutput, int& AExitCode) {
  QProcess P;
  P.setProcessChannelMode(QProcess::MergedChannels);
  P.start(AProgram, AArguments);
  if (!P.waitForStarted(30000)) return false;
  // Waits without a time limit once the program has started.
  P.waitForFinished(-1);
  AOutput = QString::fromLocal8Bit(P.readAll()).trimmed();
  AExitCode = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
  return true;
}

namespace {

// The users' group, setgid and group-writable; false with the reason.
bool Grant(const QString& APath, bool AIsDir, gid_t AGroup, QString& AWhy) {
  const QByteArray Path = QFile::encodeName(APath);
  struct stat St {};
  if (lstat(Path.constData(), &St) != 0) {
    AWhy = QString::fromLocal8Bit(strerror(errno));
    return false;
  }
  if (S_ISLNK(St.st_mode)) return true;  // a link inside is left alone, never followed
  // The user id -1 leaves the owner as it is; only the group changes.
  if (St.st_gid != AGroup && lchown(Path.constData(), uid_t(-1), AGroup) != 0) {
    AWhy = QString::fromLocal8Bit(strerror(errno));
    return false;
  }
  mode_t Mode = St.st_mode & 07777;
  // Bits are only added: a folder of 0755 becomes 2775, a file of 0644 becomes 0664, and a file of
  // 0755 keeps its execute bits as 0775. The setgid bit on a folder makes new entries inherit its
  // group.
  Mode |= AIsDir ? (S_ISGID | S_IRWXU | S_IRWXG | S_IROTH | S_IXOTH) : (S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH);
  if ((St.st_mode & 07777) != Mode && chmod(Path.constData(), Mode) != 0) {
    AWhy = QString::fromLocal8Bit(strerror(errno));
    return false;
  }
  return true;
}

// AGid is set only when the group exists. The entry belongs to the C library and may be
// overwritten by the next lookup, so the number is copied at once.
bool FindGroup(const QString& AName, gid_t& AGid) {
  const group* G = getgrnam(AName.toLocal8Bit().constData());
  if (G) AGid = G->gr_gid;
  return G != nullptr;
}

}  // namespace

QString UsersGroup() {
  // An empty variable counts as unset.
  const QString Name = qEnvironmentVariable("CORVANE_SETUP_GROUP");
  return Name.isEmpty() ? QStringLiteral("corvane") : Name;
}

bool EnsureGroup(const QString& AName, unsigned& AGid, QString& AWhy) {
  gid_t Gid = 0;
  if (!FindGroup(AName, Gid)) {
    QString Output;
    int Exit = 0;
    // The "--" keeps a group name that begins with a dash from being read as an option.
    if (!RunAndWait(QStringLiteral("/usr/sbin/groupadd"), {QStringLiteral("--system"), QStringLiteral("--"), AName}, Output, Exit)) {
      AWhy = QStringLiteral("/usr/sbin/groupadd cannot be started");
      return false;
    }
    // A second lookup decides, not the exit code, so a group that someone else made in the
    // meantime also counts as success.
    if (!FindGroup(AName, Gid)) {
      AWhy = Output.isEmpty() ? QStringLiteral("groupadd ended with exit code %1").arg(Exit) : Output;
      return false;
    }
  }
  AGid = Gid;
  return true;
}

void GrantFolderRights(const QString& AOwnFolder) {
  // The node program is Debian's own (/usr/bin/node), readable and runnable by everyone: it
  // needs no grant.
  const QString GroupName = UsersGroup();
  unsigned Gid = 0;
  QString Missing;
  if (!EnsureGroup(GroupName, Gid, Missing)) {
    Report(QStringLiteral("The group %1 does not exist and cannot be made (%2): the folders the program writes "
                          "into are not granted to the program's users.")
               .arg(GroupName, Missing));
    return;
  }
  const gid_t Group = gid_t(Gid);
  const QString Base = GetBaseFolder(AOwnFolder);
  for (const QString& F : WritableFolders()) {
    // In the package the base folder stays read-only: each of these is a link to a folder
    // under /var/lib/corvane.
    const QFileInfo Link(Base + F);
    // A link is resolved first, because Grant leaves links untouched. A dangling link resolves to
    // an empty path and is reported as not found.
    const QString Target = Link.isSymLink() ? Link.canonicalFilePath() : Link.absoluteFilePath();
    if (Target.isEmpty() || !QFileInfo(Target).isDir()) {
      Report(QStringLiteral("%1 not found.").arg(Link.absoluteFilePath()));
      continue;
    }
    QString Why;
    // The iterator below lists only what lies inside the folder, so the folder itself is granted
    // here.
    bool Ok = Grant(Target, true, Group, Why);
    QDirIterator It(Target, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // The first failure ends the work on this folder, with its reason in Why; the remaining
    // folders are still tried. Linked folders are not entered, since the iterator is not told to
    // follow links.
    while (Ok && It.hasNext()) {
      It.next();
      const QFileInfo I = It.fileInfo();
      // isDir also answers true for a link to a folder, hence the second test.
      Ok = Grant(I.absoluteFilePath(), I.isDir() && !I.isSymLink(), Group, Why);
    }
    if (!Ok) Report(QStringLiteral("Cannot grant the rights on %1: %2").arg(Target, Why));
  }
}

void Install(const QString& AOwnFolder) {
  const QString RegSvr = GetRegSvrPath(AOwnFolder);
  // Without the tool the whole step ends here, the folder rights included; a missing component
  // further down is only reported.
  if (!QFileInfo(RegSvr).isFile()) {
    Report(RegSvr + QStringLiteral(" not found."));
    return;
  }
  const QString Component = AOwnFolder + QLatin1String(kComponent);
  if (QFileInfo(Component).isFile()) {
    QString Output;
    int Exit = 0;
    if (!RunAndWait(RegSvr, {QStringLiteral("/machine"), Component}, Output, Exit))
      Report(QStringLiteral("Failed to register %1.").arg(QLatin1String(kComponent)));
    else if (Exit != 0)
      // The tool started but did not register: say so rather than pass it over.
      Report(QStringLiteral("Failed to register %1: %2").arg(QLatin1String(kComponent), Output));
  } else {
    Report(Component + QStringLiteral(" not found."));
  }
  // Reached whether or not the registration succeeded.
  GrantFolderRights(AOwnFolder);
}

void Uninstall(const QString& AOwnFolder) {
  const QString RegSvr = GetRegSvrPath(AOwnFolder);
  const QString Component = AOwnFolder + QLatin1String(kComponent);
  // With the tool or the component gone there is nothing to run, and the step ends without a
  // report.
  if (!QFileInfo(RegSvr).isFile() || !QFileInfo(Component).isFile()) return;
  QString Output;
  int Exit = 0;
  RunAndWait(RegSvr, {QStringLiteral("/u"), QStringLiteral("/machine"), Component}, Output, Exit);
}

}  // namespace corvsetup
