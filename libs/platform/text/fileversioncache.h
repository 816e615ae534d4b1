#pragma once
// What GetFileVersion found in large files, kept in a file (the user's cache folder's
// Corvane/fileversions unless named otherwise) so that a later start of the program reads
// none of them again. A file is known by its identity: device, inode, size and the times of
// its last change of content and of status. Any write to the file, or another file in its
// place, gives another identity, so an entry never answers for what the file holds now.
#include <QByteArray>
#include <QString>
#include <optional>

struct TFileVersion {
  bool Found = false;
  int Parts[4] = {0, 0, 0, 0};
};

// The identity of an open file (its descriptor) or of a named one; empty when it cannot be
// read.
QByteArray FileIdentity(int handle);
QByteArray FileIdentity(const QString& fileName);

// Whether the open file last changed at least SettleSeconds ago. File times are coarser than
// a write takes (two seconds on FAT): a file read in the same tick as it changed could change
// again with the same identity, so only the answer for a settled file is kept.
constexpr int SettleSeconds = 2;
bool SettledFile(int handle);

// Replaces a cache file whole: the data is written beside it and renamed over it, so a reader
// sees the old content or the new, never a part. Not synced to the disk: a cache lost in a
// crash is only made again. False when it could not be written.
bool ReplaceCacheFile(const QString& fileName, const QByteArray& data);

class TFileVersionCache {
 public:
  // The newest entries kept; an older one is dropped when a new one comes.
  static constexpr int Kept = 16;

  explicit TFileVersionCache(const QString& fileName = DefaultFileName());
  static QString DefaultFileName();

  // What the file holds for the identity; nothing when it has no entry (or cannot be read).
  std::optional<TFileVersion> Find(const QByteArray& identity) const;
  // Adds or replaces the identity's entry. A file that cannot be written only keeps nothing.
  void Store(const QByteArray& identity, const TFileVersion& version) const;

 private:
  QString FFileName;
};
