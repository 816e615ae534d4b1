/*
 * Keeps version search results in a small text file, one line per identity, with the latest stored
 * first. An identity is made of numbers joined by ":" and ".", so a line can be split at its
 * spaces. Find and Store read the whole file anew on each call, and Store then writes it back
 * through ReplaceCacheFile. A caller must take the identity and ask SettledFile before reading the
 * content, or a change in between could be filed under the wrong identity.
 */
#include "libs/platform/text/fileversioncache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cstdio>
#include <ctime>
#include <sys/stat.h>

namespace {

QByteArray Identity(const struct stat& st) {
  const auto time = [](const timespec& t) {
    return QByteArray::number(qint64(t.tv_sec)) + '.' + QByteArray::number(qint64(t.tv_nsec));
  };
  return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino)) + ':' +
         QByteArray::number(qint64(st.st_size)) + ':' + time(st.st_mtim) + ':' + time(st.st_ctim);
}

// One line: the identity, 1 or 0 for found, and the four parts, separated by spaces.
QByteArray Line(const QByteArray& identity, const TFileVersion& version) {
  QByteArray line = identity + ' ' + (version.Found ? '1' : '0');
  for (const int part : version.Parts) line += ' ' + QByteArray::number(part);
  return line;
}

std::optional<TFileVersion> Parse(const QByteArray& line, QByteArray& identity) {
  const QList<QByteArray> fields = line.split(' ');
  // The empty piece after the final line break has one field and fails here, as does a damaged
  // line.
  if (fields.size() != 6 || fields[0].isEmpty() || (fields[1] != "1" && fields[1] != "0")) return std::nullopt;
  TFileVersion version;
  version.Found = fields[1] == "1";
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    version.Parts[i] = fields[i + 2].toInt(&ok);
    if (!ok) return std::nullopt;
  }
  // Set only once all fields have been read, so callers test the result before they look at the
  // identity.
  identity = fields[0];
  return version;
}

QList<QByteArray> ReadLines(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().split('\n');
}

}  // namespace

// Describes the file that was opened, even if its name has since come to stand for another one.
QByteArray FileIdentity(int handle) {
  struct stat st {};
  return ::fstat(handle, &st) == 0 ? Identity(st) : QByteArray();
}

QByteArray FileIdentity(const QString& fileName) {
  struct stat st {};
  return ::stat(QFile::encodeName(fileName).constData(), &st) == 0 ? Identity(st) : QByteArray();
}

bool SettledFile(int handle) {
  struct stat st {};
  timespec now {};
  if (::fstat(handle, &st) != 0 || ::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  const auto before = [&](const timespec& t) {
    // With now at 100.5 s, a change at 98.5 s is settled and one at 98.6 s is not; a time in the
    // future is not settled either.
    return t.tv_sec < now.tv_sec - SettleSeconds || (t.tv_sec == now.tv_sec - SettleSeconds && t.tv_nsec <= now.tv_nsec);
  };
  return before(st.st_mtim) && before(st.st_ctim);
}

TFileVersionCache::TFileVersionCache(const QString& fileName) : FFileName(fileName) {}

QString TFileVersionCache::DefaultFileName() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Corvane/fileversions");
}

std::optional<TFileVersion> TFileVersionCache::Find(const QByteArray& identity) const {
  if (identity.isEmpty()) return std::nullopt;
  for (const QByteArray& line : ReadLines(FFileName)) {
    QByteArray found;
    const std::optional<TFileVersion> version = Parse(line, found);
    if (version && found == identity) return version;
  }
  return std::nullopt;
}

void TFileVersionCache::Store(const QByteArray& identity, const TFileVersion& version) const {
  if (identity.isEmpty()) return;
  // The new entry first, then the others that still read, newest first.
  QByteArray content = Line(identity, version) + '\n';
  // The new entry counts as one, so at most 15 older lines follow it.
  int kept = 1;
  for (const QByteArray& line : ReadLines(FFileName)) {
    if (kept >= Kept) break;
    QByteArray other;
    if (!Parse(line, other) || other == identity) continue;
    content += line + '\n';
    ++kept;
  }
  ReplaceCacheFile(FFileName, content);
}

bool ReplaceCacheFile(const QString& fileName, const QByteArray& data) {
  const QFileInfo info(fileName);
  if (!QDir().mkpath(info.absolutePath())) return false;
  // Must lie in the target's own folder, since rename cannot move a file to another file system.
  QTemporaryFile temporary(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
  if (!temporary.open() || temporary.write(data) != data.size() || !temporary.flush()) return false;
  if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(fileName).constData()) != 0)
    return false;
  // Until here a failed return deletes the temporary file; after the rename nothing is left under
  // that name to delete.
  temporary.setAutoRemove(false);
  return true;
}
