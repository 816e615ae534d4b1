#pragma once
// Files that hold what only their owner may read or change (the settings hives, the secrets
// file), in a folder that may sit where others can write. Such a file is read only when it is a
// regular file of its owner, never through a link, and never in a way that blocks (a FIFO in
// its place); its folder must be owned by the user or root and writable by nobody else, as ssh
// asks of its folder. Writes go through TAtomicFile after the same checks.
#include <QByteArray>
#include <QString>
#include <sys/stat.h>

class TPrivateFile {
 public:
  // Who may own the file: the user alone, or also root (the machine's settings).
  enum TOwner { OwnerUser, OwnerUserOrRoot };

  // The folder is owned by the user or root and no one else may write in it; false with the
  // folder and its mode in error.
  static bool CheckFolder(const QString& folder, QString& error);
  // Makes a missing folder (with folderMode, whatever the umask), then checks it.
  static bool EnsureFolder(const QString& folder, int folderMode, QString& error);

  // Opens the file for reading after the checks: a blocking descriptor (closed by the caller)
  // and the file's status in opened. -1 with error on a refusal; -1 without one (exists false)
  // when there is no such file or folder.
  static int Open(const QString& fileName, TOwner owner, struct stat& opened, bool& exists, QString& error);
  // The whole file. A missing file (or folder) is no error: exists is false and data empty.
  static bool Read(const QString& fileName, TOwner owner, QByteArray& data, bool& exists, QString& error);
  // Replaces the file whole after the checks: the folder is made with folderMode when missing;
  // what stands under the name must be a regular file of the owner, or nothing.
  static bool Write(const QString& fileName, TOwner owner, const QByteArray& data, int mode, int folderMode,
                    QString& error);
};
