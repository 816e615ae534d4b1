#include "libs/platform/files/tatomicfile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <dirent.h>
#include <climits>
#include <fcntl.h>
#include <signal.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// No write of ours takes this long; a temporary file this old is left over even when its pid
// now names another, living process.
constexpr qint64 kStaleSeconds = 3600;

const QRegularExpression& TemporaryPattern() {
  static const QRegularExpression pattern(QStringLiteral("^\\..*\\.corvane-(\\d{1,10})-[A-Za-z0-9]{6}\\.tmp$"));
  return pattern;
}

// ".<name>.corvane-<pid>-<random>.tmp": hidden, beside the target, never taken for a file of
// the target's kind (no project or settings file ends in .tmp). The name part is cut so that the
// whole stays within a file name's length.
QString TemporaryName(const QString& targetName) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QString random;
  for (int i = 0; i < 6; ++i) random += QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(62)]);
  return QStringLiteral(".%1.corvane-%2-%3.tmp").arg(targetName.left(40), QString::number(::getpid()), random);
}

// The file a link points to is the one replaced, as an editor would; but only a link of the
// user's own or of the folder's owner (the kernel's rule for links in shared folders): one that
// another user planted in a folder others may write would have the write land where that user
// chose.
bool Resolve(const QString& fileName, QString& target, QString& error) {
  const QFileInfo info(fileName);
  if (!info.isSymLink()) {
    target = info.absoluteFilePath();
    return true;
  }
  struct stat link, folder;
  if (::lstat(QFile::encodeName(info.absoluteFilePath()).constData(), &link) != 0 ||
      ::stat(QFile::encodeName(info.absolutePath()).constData(), &folder) != 0) {
    error = qt_error_string(errno);
    return false;
  }
  if (link.st_uid != ::geteuid() && link.st_uid != folder.st_uid) {
    error = QStringLiteral("it is a symbolic link of another user (uid %1), which is not followed").arg(link.st_uid);
    return false;
  }
  target = info.canonicalFilePath();
  if (target.isEmpty()) target = QFileInfo(info.symLinkTarget()).absoluteFilePath();
  return true;
}

bool WriterGone(qint64 pid) {
  if (pid <= 0 || pid > INT_MAX) return true;
  return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

bool TAtomicFile::IsTemporaryName(const QString& name, qint64* pid) {
  const QRegularExpressionMatch match = TemporaryPattern().match(name);
  if (!match.hasMatch()) return false;
  if (pid) *pid = match.captured(1).toLongLong();
  return true;
}

void TAtomicFile::RemoveStale(const QString& folder) {
  // Read as the system lists it: a shared folder (the temporary one) may hold thousands of
  // entries, and only the few hidden ones ending in ".tmp" are looked at closer.
  const QByteArray path = QFile::encodeName(folder);
  DIR* dir = ::opendir(path.constData());
  if (!dir) return;
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name.size() < 5 || name.front() != '.' || !name.ends_with(".tmp")) continue;
    qint64 pid = 0;
    if (!IsTemporaryName(QFile::decodeName(entry->d_name), &pid)) continue;
    struct stat st;
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    const bool old = now - qint64(st.st_mtime) > kStaleSeconds;
    // One of this process's writers may be at work on it right now.
    const bool ours = pid == qint64(::getpid());
    // Best effort: a file another user left in a shared folder may not be ours to remove.
    if (old || (!ours && WriterGone(pid))) ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

bool TAtomicFile::Write(const QString& fileName, const QByteArray& data, QString& error, int mode) {
  QString target;
  if (!Resolve(fileName, target, error)) return false;
  const QString folder = QFileInfo(target).absolutePath();
  RemoveStale(folder);
  const QByteArray targetPath = QFile::encodeName(target);

  struct stat old;
  const bool exists = ::stat(targetPath.constData(), &old) == 0;
  const int finalMode = mode != KeepMode ? mode : exists ? int(old.st_mode & 07777) : KeepMode;
  // Owner-only while it is written; a new file of the default mode takes the umask as it is made.
  const mode_t createMode = finalMode == KeepMode ? 0666 : 0600;

  QByteArray temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = QFile::encodeName(folder + QLatin1Char('/') + TemporaryName(QFileInfo(target).fileName()));
    fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
    if (fd < 0 && (errno != EEXIST || attempt >= 20)) {
      error = qt_error_string(errno);
      return false;
    }
  }
  // Every failure from here on: the temporary file goes, the old file stays as it was.
  const auto fail = [&](int code) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.constData());
    error = qt_error_string(code);
    return false;
  };

  const char* p = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, size_t(left));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno);
    if (n == 0) return fail(ENOSPC);  // a regular file takes nothing more only when it is full
    p += n;
    left -= n;
  }
  if (finalMode != KeepMode && ::fchmod(fd, mode_t(finalMode)) != 0) return fail(errno);
  if (::fsync(fd) != 0) return fail(errno);
  const int closed = ::close(fd);
  fd = -1;  // closed even when close reports an error
  if (closed != 0) return fail(errno);
  if (::rename(temp.constData(), targetPath.constData()) != 0) return fail(errno);

  // The rename itself is on disk only once the folder is. A folder that cannot be opened for
  // reading cannot be synced; file systems that cannot sync folders answer EINVAL.
  const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    const int synced = ::fsync(dirFd);
    const int code = errno;
    ::close(dirFd);
    if (synced != 0 && code != EINVAL) {
      error = qt_error_string(code);
      return false;
    }
  }
  return true;
}
