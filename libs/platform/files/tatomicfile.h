#pragma once
// Replacing a file whole or not at all. The new content goes into a temporary file beside the
// target, is written, flushed and synced with every step checked, gets its permissions, and
// only then is renamed over the target (and the folder synced). A failure leaves the old file
// as it was, removes the temporary file and names the cause as the system gives it ("No space
// left on device").
#include <QByteArray>
#include <QString>

class TAtomicFile {
 public:
  // Mode of a new file: that of the file replaced, or 0666 less the umask for a new one.
  static constexpr int KeepMode = -1;

  // Writes data as the whole new content of fileName (a symbolic link is followed when it is
  // the user's own or the folder owner's, and refused when another user's). mode is
  // the new file's permission bits (0600, ...) or KeepMode. False with error holding the
  // system's own reason.
  static bool Write(const QString& fileName, const QByteArray& data, QString& error, int mode = KeepMode);

  // Removes the temporary files that writers left in folder when they were killed mid-write:
  // only names of this class's pattern, only those whose writer is gone (or that are older than
  // any write takes). Also done by every Write in its target's folder.
  static void RemoveStale(const QString& folder);

  // Whether name (without folder) is one of the temporary names, and its writer's pid.
  static bool IsTemporaryName(const QString& name, qint64* pid = nullptr);
};
