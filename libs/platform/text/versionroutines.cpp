#include "libs/platform/text/versionroutines.h"

#include "libs/platform/text/fileversioncache.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {
// Wrapping 32-bit arithmetic, as the version numbers have always been computed.
qint32 Pack(quint32 a, quint32 b, quint32 c, quint32 d) {
  return static_cast<qint32>(a * 1000000u + b * 10000u + c * 100u + d);
}
}  // namespace

qint32 VersionToNumber(const QString& text) {
  static const QRegularExpression re(QStringLiteral(R"(^(\d+)(?:\.(\d+)(?:\.(\d+)(?:\.(\d+))?)?)?)"));
  const QRegularExpressionMatch m = re.match(text);
  if (!m.hasMatch()) return 0;
  quint32 parts[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    if (!m.hasCaptured(i + 1)) continue;
    bool ok = false;
    const qint32 v = m.capturedView(i + 1).toInt(&ok);
    if (!ok) return 0;
    parts[i] = static_cast<quint32>(v);
  }
  return Pack(parts[0], parts[1], parts[2], parts[3]);
}

qint32 PackVersion(qint32 a, qint32 b, qint32 c, qint32 d) {
  return Pack(static_cast<quint32>(a), static_cast<quint32>(b), static_cast<quint32>(c),
              static_cast<quint32>(d));
}

namespace {

// What a search found, by the file's identity: the program reads the version of the same
// node more than once while it starts, and a later start finds it in the cache file.
std::mutex& FoundMutex() {
  static auto* m = new std::mutex;
  return *m;
}

QHash<QByteArray, TFileVersion>& FoundVersions() {
  static auto* h = new QHash<QByteArray, TFileVersion>;
  return *h;
}

// Smaller files are read faster than the cache file is written.
constexpr qint64 KeptFromSize = 1 << 20;

bool SearchFileVersion(QFile& file, int& major, int& minor, int& release, int& build);

bool Answer(const TFileVersion& v, int& major, int& minor, int& release, int& build) {
  if (v.Found) {
    major = v.Parts[0];
    minor = v.Parts[1];
    release = v.Parts[2];
    build = v.Parts[3];
  }
  return v.Found;
}

}  // namespace

bool GetFileVersion(const QString& fileName, int& major, int& minor, int& release, int& build) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray key = FileIdentity(file.handle());
  if (key.isEmpty()) return SearchFileVersion(file, major, minor, release, build);
  {
    std::lock_guard lock(FoundMutex());
    const auto it = FoundVersions().constFind(key);
    if (it != FoundVersions().constEnd()) return Answer(*it, major, minor, release, build);
  }
  const bool large = file.size() >= KeptFromSize;
  const TFileVersionCache cache;
  std::optional<TFileVersion> v = large ? cache.Find(key) : std::nullopt;
  if (!v) {
    // Settled before it is read: a change while it is read gives another identity.
    const bool keep = large && SettledFile(file.handle());
    v.emplace();
    v->Found = SearchFileVersion(file, v->Parts[0], v->Parts[1], v->Parts[2], v->Parts[3]);
    if (keep) cache.Store(key, *v);
  }
  std::lock_guard lock(FoundMutex());
  FoundVersions().insert(key, *v);
  return Answer(*v, major, minor, release, build);
}

namespace {

bool SearchFileVersion(QFile& file, int& major, int& minor, int& release, int& build) {
  const qint64 size = file.size();
  // Read in slices rather than mapped: a program file is large and its version far into it,
  // and mapping its pages costs more than copying them. buf holds the bytes from base on.
  constexpr qint64 Slice = 1 << 20;
  std::vector<char> buf(2 * Slice);
  qint64 base = 0, have = 0;
  // The byte at pos, -1 past the end.
  const auto byteAt = [&](qint64 pos) -> int {
    if (pos >= size) return -1;
    while (pos >= base + have) {
      if (have + Slice > qint64(buf.size())) buf.resize(buf.size() + Slice);
      const qint64 got = file.read(buf.data() + have, Slice);
      if (got <= 0) return -1;
      have += got;
    }
    return uchar(buf[size_t(pos - base)]);
  };
  const auto printable = [](int c) { return c >= 0x20 && c < 0x7f; };
  const auto digit = [](int c) { return c >= '0' && c <= '9'; };
  for (qint64 i = 0; i + 6 <= size; ++i) {
    // What lies before the byte ahead of i is done with.
    if (i - 1 - base > Slice) {
      const qint64 drop = i - 1 - base;
      std::memmove(buf.data(), buf.data() + drop, size_t(have - drop));
      have -= drop;
      base += drop;
    }
    if (byteAt(i) < 0) return false;
    // Jump from one 'v' to the next within what is read.
    const qint64 end = std::min(size - 5, base + have);
    const void* v = std::memchr(buf.data() + (i - base), 'v', size_t(end - i));
    if (!v) {
      i = end - 1;
      continue;
    }
    i = base + (static_cast<const char*>(v) - buf.data());
    if ((i > 0 && printable(byteAt(i - 1))) || !digit(byteAt(i + 1))) continue;
    int parts[4] = {0, 0, 0, 0};
    int count = 0;
    qint64 j = i + 1;
    bool ok = true;
    while (ok && count < 4) {
      if (!digit(byteAt(j))) {
        ok = false;
        break;
      }
      qint64 value = 0;
      while (digit(byteAt(j)) && value <= 0xFFFF) value = value * 10 + (byteAt(j++) - '0');
      if (value > 0xFFFF) ok = false;
      parts[count++] = int(value);
      if (byteAt(j) == '.') {
        ++j;
      } else {
        break;
      }
    }
    if (!ok || count < 3 || printable(byteAt(j))) continue;
    major = parts[0];
    minor = parts[1];
    release = parts[2];
    build = parts[3];
    return true;
  }
  return false;
}

}  // namespace
