#include "libs/platform/files/tprivatefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "libs/platform/files/tatomicfile.h"

namespace {

QString Octal(mode_t mode) { return QStringLiteral("%1").arg(uint(mode & 07777), 4, 8, QLatin1Char('0')); }

bool OwnedRight(uid_t uid, TPrivateFile::TOwner owner) {
  return uid == ::geteuid() || (owner == TPrivateFile::OwnerUserOrRoot && uid == 0);
}

// What stands under the name (not followed) may be read or replaced: a regular file of the
// owner. A link is refused whatever it names: it may point at another user's file, or name
// one not there yet that a write would create.
bool CheckEntry(const struct stat& st, TPrivateFile::TOwner owner, QString& error) {
  if (S_ISLNK(st.st_mode)) {
    error = QStringLiteral("it is a symbolic link, which is not followed");
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = QStringLiteral("it is not a regular file");
    return false;
  }
  if (!OwnedRight(st.st_uid, owner)) {
    error = QStringLiteral("it belongs to another user (uid %1)").arg(st.st_uid);
    return false;
  }
  return true;
}

QString FolderOf(const QString& fileName) { return QFileInfo(fileName).absolutePath(); }

}  // namespace

bool TPrivateFile::CheckFolder(const QString& folder, QString& error) {
  struct stat st;
  if (::stat(QFile::encodeName(folder).constData(), &st) != 0) {
    error = QStringLiteral("the folder \"%1\" cannot be read: %2").arg(folder, qt_error_string(errno));
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = QStringLiteral("\"%1\" is not a folder").arg(folder);
    return false;
  }
  if (!OwnedRight(st.st_uid, OwnerUserOrRoot)) {
    error = QStringLiteral("the folder \"%1\" belongs to another user (uid %2)").arg(folder).arg(st.st_uid);
    return false;
  }
  // Whoever may write in the folder may put a link or a file of their own in the file's place.
  if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    error = QStringLiteral("the folder \"%1\" may be written by others than its owner (mode %2)").arg(folder, Octal(st.st_mode));
    return false;
  }
  return true;
}

bool TPrivateFile::EnsureFolder(const QString& folder, int folderMode, QString& error) {
  const QByteArray path = QFile::encodeName(folder);
  struct stat st;
  if (::stat(path.constData(), &st) != 0 && errno == ENOENT) {
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QDir().mkpath(parent) || (::mkdir(path.constData(), mode_t(folderMode)) != 0 && errno != EEXIST)) {
      error = QStringLiteral("the folder \"%1\" cannot be created: %2").arg(folder, qt_error_string(errno));
      return false;
    }
    // The umask may have taken bits the folder is meant to have; never more than asked.
    ::chmod(path.constData(), mode_t(folderMode));
  }
  return CheckFolder(folder, error);
}

int TPrivateFile::Open(const QString& fileName, TOwner owner, struct stat& opened, bool& exists, QString& error) {
  exists = false;
  const QString folder = FolderOf(fileName);
  if (!QFileInfo(folder).exists()) return -1;
  if (!CheckFolder(folder, error)) return -1;
  // Not blocking: a FIFO in the file's place would hold the open until someone writes to it.
  const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int code = errno;
    if (code == ENOENT) return -1;
    exists = true;
    error = code == ELOOP ? QStringLiteral("it is a symbolic link, which is not followed") : qt_error_string(code);
    return -1;
  }
  exists = true;
  if (::fstat(fd, &opened) != 0 || !CheckEntry(opened, owner, error)) {
    if (error.isEmpty()) error = qt_error_string(errno);
    ::close(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    error = qt_error_string(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

bool TPrivateFile::Read(const QString& fileName, TOwner owner, QByteArray& data, bool& exists, QString& error) {
  data.clear();
  struct stat st;
  const int fd = Open(fileName, owner, st, exists, error);
  if (fd < 0) return error.isEmpty();
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    error = file.errorString();
    return false;
  }
  data = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    error = file.errorString();
    data.clear();
    return false;
  }
  return true;
}

bool TPrivateFile::Write(const QString& fileName, TOwner owner, const QByteArray& data, int mode, int folderMode,
                         QString& error) {
  if (!EnsureFolder(FolderOf(fileName), folderMode, error)) return false;
  struct stat st;
  if (::lstat(QFile::encodeName(fileName).constData(), &st) == 0) {
    if (!CheckEntry(st, owner, error)) return false;
  } else if (errno != ENOENT) {
    error = qt_error_string(errno);
    return false;
  }
  // The folder is the owner's alone, so nothing else can stand in the name's place meanwhile.
  return TAtomicFile::Write(fileName, data, error, mode);
}
