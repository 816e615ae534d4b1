#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "libs/platform/files/tatomicfile.h"
#include "support/testsupport.h"

namespace {

using testsupport::ReadAll;
using testsupport::WriteAll;

int ModeOf(const QString& path) {
  struct stat st;
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Every name in the folder, hidden ones too.
QStringList Names(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString TempName(qint64 pid) { return QStringLiteral(".a.vnx.corvane-%1-AbC123.tmp").arg(pid); }

TEST(AtomicFile, ReplacesTheContentWithTheModeAskedOrKept) {
  QTemporaryDir dir;
  const mode_t oldMask = ::umask(022);
  struct Case {
    const char* Name;
    int OldMode;  // -1: no file there yet
    int Mode;
    int Expected;
  };
  for (const Case& c : {Case{"new, default", -1, TAtomicFile::KeepMode, 0644}, Case{"new, owner only", -1, 0600, 0600},
                        Case{"kept", 0640, TAtomicFile::KeepMode, 0640}, Case{"narrowed", 0664, 0600, 0600},
                        Case{"widened", 0600, 0644, 0644}}) {
    SCOPED_TRACE(c.Name);
    const QString file = dir.filePath(QString::fromLatin1(c.Name) + ".txt");
    if (c.OldMode >= 0) {
      WriteAll(file, QByteArray(10000, 'o'));
      ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode_t(c.OldMode)), 0);
    }
    QString error;
    ASSERT_TRUE(TAtomicFile::Write(file, "new content", error, c.Mode)) << error.toStdString();
    EXPECT_EQ(ReadAll(file), "new content");
    EXPECT_EQ(ModeOf(file), c.Expected);
  }
  ::umask(oldMask);
  EXPECT_EQ(Names(dir.path()).size(), 5) << Names(dir.path()).join(' ').toStdString();
}

TEST(AtomicFile, ALinkKeepsPointingAtTheFileItReplaced) {
  QTemporaryDir dir;
  WriteAll(dir.filePath("real.reg"), "old");
  ASSERT_TRUE(QFile::link(dir.filePath("real.reg"), dir.filePath("link.reg")));
  QString error;
  ASSERT_TRUE(TAtomicFile::Write(dir.filePath("link.reg"), "new", error)) << error.toStdString();
  EXPECT_TRUE(QFileInfo(dir.filePath("link.reg")).isSymLink());
  EXPECT_EQ(ReadAll(dir.filePath("real.reg")), "new");
}

// A link someone else put in a folder they may write (the folder is not theirs) could aim the
// write at any file the writer may change, or make one where a dangling link points.
TEST(AtomicFile, ALinkOfAnotherUserIsNotFollowed) {
  const testsupport::AnotherUser other = testsupport::OtherUser();
  REQUIRE_OTHER_USER(other);
  QTemporaryDir dir, elsewhere;
  WriteAll(elsewhere.filePath("victim"), "theirs");
  for (const char* target : {"victim", "new"}) {
    SCOPED_TRACE(target);
    const QString link = dir.filePath(QStringLiteral("%1.vnx").arg(target));
    ASSERT_TRUE(QFile::link(elsewhere.filePath(target), link));
    ASSERT_TRUE(testsupport::GiveTo(link, other.Uid));
    QString error;
    EXPECT_FALSE(TAtomicFile::Write(link, "planted", error));
    EXPECT_EQ(error, "it is a symbolic link of another user (uid 65534), which is not followed");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
  }
  EXPECT_EQ(ReadAll(elsewhere.filePath("victim")), "theirs");
  EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath("new")));
  // The folder's owner may point its own entries anywhere, as the user may.
  ASSERT_TRUE(testsupport::GiveTo(dir.path(), other.Uid));
  QString error;
  EXPECT_TRUE(TAtomicFile::Write(dir.filePath("victim.vnx"), "the owner's", error)) << error.toStdString();
  EXPECT_EQ(ReadAll(elsewhere.filePath("victim")), "the owner's");
}

TEST(AtomicFile, AFailedWriteNamesTheCauseAndLeavesNoTemporaryFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("taken"));
  QString error;
  EXPECT_FALSE(TAtomicFile::Write(dir.filePath("missing/a.vnx"), "x", error));
  EXPECT_EQ(error, "No such file or directory");
  // Everything is written before the rename finds a folder in the way.
  EXPECT_FALSE(TAtomicFile::Write(dir.filePath("taken"), "x", error));
  EXPECT_EQ(error, "Is a directory");
  EXPECT_EQ(Names(dir.path()), QStringList{"taken"});
}

class AtomicFileFullDisk : public ::testing::TestWithParam<int> {};

// With no page left the first write fails; with one page a part of the data is written first.
TEST_P(AtomicFileFullDisk, AFullDiskLeavesTheOldFileAndNamesTheCause) {
  testsupport::SmallFileSystem fs(64);
  REQUIRE_SMALL_FILE_SYSTEM(fs);
  const QString file = fs.Path() + "/settings.json";
  QString error;
  ASSERT_TRUE(TAtomicFile::Write(file, "the old content", error, 0600)) << error.toStdString();
  fs.Fill(GetParam());
  EXPECT_FALSE(TAtomicFile::Write(file, QByteArray(3 * 4096, 'n'), error, 0600));
  EXPECT_EQ(error, "No space left on device");
  EXPECT_EQ(ReadAll(file), "the old content");
  EXPECT_EQ(Names(fs.Path()), (QStringList{"filler", "settings.json"}));
}

INSTANTIATE_TEST_SUITE_P(FreePages, AtomicFileFullDisk, ::testing::Values(0, 1));

TEST(AtomicFile, TemporaryFilesOfKilledWritersGoAndThoseOfLiveOnesStay) {
  QTemporaryDir dir;
  const QString target = dir.filePath("a.vnx");
  WriteAll(target, "old");
  const pid_t killed = testsupport::KilledMidWrite([&] {
    QString error;
    TAtomicFile::Write(target, QByteArray(5000, 'n'), error);
  });
  QStringList left = Names(dir.path());
  left.removeOne("a.vnx");
  ASSERT_EQ(left.size(), 1) << left.join(' ').toStdString();
  qint64 pid = 0;
  ASSERT_TRUE(TAtomicFile::IsTemporaryName(left.first(), &pid)) << left.first().toStdString();
  EXPECT_EQ(pid, killed);
  EXPECT_EQ(ReadAll(target), "old");

  // A live writer's file stays, unless it is older than any write takes; so do this process's
  // own and every name of another pattern.
  WriteAll(dir.filePath(TempName(1)), "init writes");
  WriteAll(dir.filePath(TempName(::getpid())), "mine");
  WriteAll(dir.filePath(TempName(::getppid())), "long ago");
  const utimbuf longAgo{::time(nullptr) - 7200, ::time(nullptr) - 7200};
  ASSERT_EQ(::utime(QFile::encodeName(dir.filePath(TempName(::getppid()))).constData(), &longAgo), 0);
  for (const char* other : {".a.vnx.tmp", "a.vnx.corvane-1-AbC123.tmp", ".a.vnx.corvane-x-AbC123.tmp"})
    WriteAll(dir.filePath(other), "not ours");
  // Only files go: a link or a folder of such a name, even a killed writer's, stays.
  const QString link = QStringLiteral(".a.vnx.corvane-%1-LiNk12.tmp").arg(killed);
  const QString folder = QStringLiteral(".a.vnx.corvane-%1-FoLdr1.tmp").arg(killed);
  ASSERT_TRUE(QFile::link(target, dir.filePath(link)));
  ASSERT_TRUE(QDir(dir.path()).mkdir(folder));

  QString error;
  ASSERT_TRUE(TAtomicFile::Write(dir.filePath("b.vnx"), "b", error)) << error.toStdString();
  QStringList kept{".a.vnx.corvane-1-AbC123.tmp", TempName(::getpid()), ".a.vnx.corvane-x-AbC123.tmp",
                   ".a.vnx.tmp", "a.vnx", "a.vnx.corvane-1-AbC123.tmp", "b.vnx", link, folder};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Names(dir.path()), kept);
  EXPECT_EQ(ReadAll(target), "old");
}

}  // namespace
