#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <vector>

#include "libs/platform/text/fileversioncache.h"
#include "libs/platform/text/versionroutines.h"

TEST(VersionToNumber, ReadsUpToFourPartsAtTheStart) {
  const struct {
    const char* text;
    qint32 number;
  } cases[] = {
      {"10", 10000000},
      {"10.12.0-beta", 10120000},
      {"1.2.3.4", 1020304},
      {"1.2.3.4.5", 1020304},
      {"2020.0.9", 2020000900},
      {"2.1.1", 2010100},
      {"3.1.", 3010000},
      {"v10.1", 0},
      {"", 0},
      {" 1.2", 0},
      {"99999999999.1", 0},  // a part beyond 32 bits does not read
  };
  for (const auto& c : cases) EXPECT_EQ(VersionToNumber(QString::fromUtf8(c.text)), c.number) << c.text;
}

TEST(VersionToNumber, ComparesAsPackedNumbers) {
  EXPECT_EQ(VersionToNumber("2.1.1"), PackVersion(2, 1, 1, 0));
  EXPECT_LT(VersionToNumber("2.1.0"), VersionToNumber("2.1.1"));
  EXPECT_LT(VersionToNumber("9.99"), VersionToNumber("10.0"));
  EXPECT_EQ(PackVersion(2020, 0, 9, 0), 2020000900);
}

TEST(VersionToNumber, SumsIn32BitArithmetic) {
  // 3000 * 1000000 does not fit; the sum wraps as it always has.
  EXPECT_EQ(VersionToNumber("3000"), static_cast<qint32>(3000000000u));
  EXPECT_EQ(PackVersion(3000, 0, 0, 0), static_cast<qint32>(3000000000u));
}

TEST(GetFileVersion, ReadsTheVersionStringBetweenNonPrintableBytes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const struct {
    QByteArray bytes;
    bool found;
    int major, minor, release, build;
  } cases[] = {
      {QByteArray("ELF\0\1v10.12.0\0rest", 18), true, 10, 12, 0, 0},
      {QByteArray("v20.20.2\0", 9), true, 20, 20, 2, 0},                 // at the very start
      {QByteArray("\0v1.2.3.4", 9), true, 1, 2, 3, 4},                   // at the very end
      {QByteArray("\0v8.1\0\0v9.1.2\0", 14), true, 9, 1, 2, 0},          // two parts are no version
      {QByteArray("name v10.12.0\0\0v11.0.0\0", 23), true, 11, 0, 0, 0}, // text before it
      {QByteArray("\0v10.12.0-pre\0", 14), false, 0, 0, 0, 0},           // text after it
      {QByteArray("\0v1.2.3.4.5\0", 12), false, 0, 0, 0, 0},
      {QByteArray("\0v1.2.3.\0", 9), false, 0, 0, 0, 0},
      {QByteArray("\0v65536.0.0\0", 12), false, 0, 0, 0, 0},             // a part beyond a word
      {QByteArray("\0v65535.0.0\0", 12), true, 65535, 0, 0, 0},
      {QByteArray("\0V10.12.0\0", 10), false, 0, 0, 0, 0},
      {QByteArray(), false, 0, 0, 0, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    const QString name = dir.filePath(QString("f%1").arg(n++));
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.bytes);
    f.close();
    int v[4] = {-1, -1, -1, -1};  // what the caller set stays when nothing is found
    EXPECT_EQ(GetFileVersion(name, v[0], v[1], v[2], v[3]), c.found) << n;
    if (c.found) {
      EXPECT_EQ(v[0], c.major) << n;
      EXPECT_EQ(v[1], c.minor) << n;
      EXPECT_EQ(v[2], c.release) << n;
      EXPECT_EQ(v[3], c.build) << n;
    } else {
      EXPECT_EQ(std::vector<int>(v, v + 4), std::vector<int>(4, -1)) << n;
    }
  }
  int v[4] = {7, 7, 7, 7};
  EXPECT_FALSE(GetFileVersion(dir.filePath("missing"), v[0], v[1], v[2], v[3]));
  EXPECT_EQ(v[0], 7);
}

// A file read again gives what it holds now: a program updated in place (same name, same
// size) or replaced by another file.
TEST(GetFileVersion, AFileChangedSinceItWasReadIsReadAgain) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString name = dir.filePath("node");
  const auto write = [&](const QByteArray& ABytes, const QDateTime& AWhen) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(ABytes);
    ASSERT_TRUE(f.setFileTime(AWhen, QFileDevice::FileModificationTime));
  };
  const QDateTime when = QDateTime::currentDateTime();
  int v[4] = {0, 0, 0, 0};
  write(QByteArray("\0v10.12.0\0", 10), when);
  ASSERT_TRUE(GetFileVersion(name, v[0], v[1], v[2], v[3]));
  EXPECT_EQ(v[0], 10);
  write(QByteArray("\0v18.20.4\0", 10), when.addSecs(1));  // same size, rewritten
  ASSERT_TRUE(GetFileVersion(name, v[0], v[1], v[2], v[3]));
  EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{18, 20, 4, 0}));
  ASSERT_TRUE(QFile::remove(name));
  write(QByteArray("\0v8.0.0\0\0\0", 10), when.addSecs(1));  // another file in its place
  ASSERT_TRUE(GetFileVersion(name, v[0], v[1], v[2], v[3]));
  EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{8, 0, 0, 0}));
}

// A large file is read in parts: a version across the border of two is still found, after
// near misses in the part before.
TEST(GetFileVersion, AVersionAcrossTheBorderOfTwoPartsIsFound) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const qint64 at : {qint64(1) << 20, qint64(3) << 20}) {
    QByteArray bytes(at - 4, '\1');
    for (qint64 k = 0; k + 16 < bytes.size(); k += 4099) bytes.replace(k, 6, QByteArray("\0v1.2\0", 6));
    bytes += QByteArray("\0v10.12.7\0tail", 15);
    const QString name = dir.filePath(QString::number(at));
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    int v[4] = {0, 0, 0, 0};
    ASSERT_TRUE(GetFileVersion(name, v[0], v[1], v[2], v[3])) << at;
    EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{10, 12, 7, 0})) << at;
  }
}

TEST(GetFileVersion, ReadsTheVersionNodeReports) {
  const QString node = QStandardPaths::findExecutable("node");
  if (node.isEmpty()) GTEST_SKIP() << "no node on PATH";
  QProcess p;
  p.start(node, {"--version"});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString reported = QString::fromLatin1(p.readAllStandardOutput()).trimmed();
  ASSERT_TRUE(reported.startsWith('v')) << reported.toStdString();
  int v[4] = {0, 0, 0, 0};
  ASSERT_TRUE(GetFileVersion(node, v[0], v[1], v[2], v[3]));
  EXPECT_EQ(QString("v%1.%2.%3").arg(v[0]).arg(v[1]).arg(v[2]), reported);
  EXPECT_EQ(PackVersion(v[0], v[1], v[2], v[3]), VersionToNumber(reported.mid(1)));
}

namespace {

// A file of at least a mebibyte (the size from which answers are kept) holding one version.
void WriteLargeFile(const QString& AName, const QByteArray& AVersion) {
  QByteArray bytes((1 << 20) + 64, '\1');
  bytes.replace(4096, AVersion.size() + 2, '\0' + AVersion + '\0');
  QFile f(AName);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// The user's cache folder in a folder of the test's own while it lives.
class TScratchCache {
 public:
  TScratchCache() : FOld(qgetenv("XDG_CACHE_HOME")) { qputenv("XDG_CACHE_HOME", FDir.path().toUtf8()); }
  ~TScratchCache() { qputenv("XDG_CACHE_HOME", FOld); }
  QString Path() const { return FDir.path(); }

 private:
  QTemporaryDir FDir;
  QByteArray FOld;
};

std::vector<int> Parts(const TFileVersion& AVersion) { return {AVersion.Parts, AVersion.Parts + 4}; }

}  // namespace

TEST(TFileVersionCache, AnEntryStoredIsFoundFromAnotherStart) {
  QTemporaryDir dir;
  const QString name = dir.filePath("sub/fileversions");  // the folder is made
  TFileVersion v{true, {20, 20, 2, 0}};
  TFileVersionCache(name).Store("1:2:3:4.5:6.7", v);
  TFileVersionCache(name).Store("1:9:3:4.5:6.7", TFileVersion{});
  const TFileVersionCache later(name);
  ASSERT_TRUE(later.Find("1:2:3:4.5:6.7"));
  EXPECT_EQ(Parts(*later.Find("1:2:3:4.5:6.7")), (std::vector<int>{20, 20, 2, 0}));
  ASSERT_TRUE(later.Find("1:9:3:4.5:6.7"));
  EXPECT_FALSE(later.Find("1:9:3:4.5:6.7")->Found);  // a file without a version is kept too
  EXPECT_FALSE(later.Find("1:2:3:4.5:6.8"));
  EXPECT_FALSE(later.Find(""));
  v.Parts[0] = 21;  // an entry replaced
  later.Store("1:2:3:4.5:6.7", v);
  EXPECT_EQ(Parts(*later.Find("1:2:3:4.5:6.7")), (std::vector<int>{21, 20, 2, 0}));
}

TEST(TFileVersionCache, KeepsTheNewestEntriesAndSkipsLinesThatDoNotRead) {
  QTemporaryDir dir;
  const QString name = dir.filePath("fileversions");
  {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("garbage\n7:7 1 1 2\n7:8 2 1 2 3 4\n7:9 1 1 2 3 4\n");
  }
  const TFileVersionCache cache(name);
  EXPECT_FALSE(cache.Find("7:7"));
  EXPECT_FALSE(cache.Find("7:8"));
  ASSERT_TRUE(cache.Find("7:9"));
  for (int i = 0; i < TFileVersionCache::Kept; ++i) cache.Store("n:" + QByteArray::number(i), TFileVersion{true, {i, 0, 0, 0}});
  EXPECT_FALSE(cache.Find("7:9"));
  EXPECT_TRUE(cache.Find("n:0"));
  cache.Store("n:new", TFileVersion{});
  EXPECT_FALSE(cache.Find("n:0"));
  EXPECT_TRUE(cache.Find("n:1"));
  EXPECT_TRUE(cache.Find("n:new"));
  EXPECT_FALSE(TFileVersionCache(dir.filePath("missing")).Find("n:1"));
}

// The answer kept for a large file is taken without reading it, and only while the file is
// the same: another content gives another identity and is read.
TEST(GetFileVersion, TakesTheKeptAnswerForTheSameFileOnly) {
  TScratchCache scratch;
  QTemporaryDir dir;
  const QString name = dir.filePath("node");
  WriteLargeFile(name, "v10.12.7");
  TFileVersionCache().Store(FileIdentity(name), TFileVersion{true, {1, 2, 3, 4}});
  EXPECT_TRUE(TFileVersionCache::DefaultFileName().startsWith(scratch.Path()));
  int v[4] = {0, 0, 0, 0};
  ASSERT_TRUE(GetFileVersion(name, v[0], v[1], v[2], v[3]));
  EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{1, 2, 3, 4}));

  WriteLargeFile(name, "v18.20.4");
  ASSERT_TRUE(GetFileVersion(name, v[0], v[1], v[2], v[3]));
  EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{18, 20, 4, 0}));
  // A file changed just now may change again within the same tick of its times: what was
  // read is not kept.
  EXPECT_FALSE(TFileVersionCache().Find(FileIdentity(name)));
}

// What was read in a file that has settled is kept for the next start.
TEST(GetFileVersion, KeepsWhatItReadsInASettledFile) {
  TScratchCache scratch;
  QTemporaryDir dir;
  const QString name = dir.filePath("node");
  WriteLargeFile(name, "v18.20.4");
  QThread::msleep(SettleSeconds * 1000 + 50);
  int v[4] = {0, 0, 0, 0};
  ASSERT_TRUE(GetFileVersion(name, v[0], v[1], v[2], v[3]));
  const std::optional<TFileVersion> kept = TFileVersionCache().Find(FileIdentity(name));
  ASSERT_TRUE(kept);
  EXPECT_EQ(Parts(*kept), (std::vector<int>{18, 20, 4, 0}));
}
