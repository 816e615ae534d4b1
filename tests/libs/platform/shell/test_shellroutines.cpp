/*
 * Checks the folder lookups, the trash, the process count and the opening of files and links by
 * what they really do to files and processes. Environment variables steer the code into a
 * temporary folder, copies of sleep serve as processes to count, and a small script named
 * xdg-open, first in PATH, takes the place of the desktop's opener. TEnvGuard is declared after
 * the temporary folder in each test, so the old environment is back before the folder is removed.
 * The current folder is not covered by the guard; tests that change it put it back themselves.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <vector>

#include "libs/platform/shell/shellroutines.h"
#include "support/testsupport.h"

namespace {

// Sets environment variables for one test and puts the old values back.
class TEnvGuard {
 public:
  void Set(const char* name, const QByteArray& value) {
    // Saved before the value is overwritten. The flag tells an unset variable from an empty one,
    // which qgetenv alone cannot.
    FSaved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    qputenv(name, value);
  }
  ~TEnvGuard() {
    // Goes backwards because a name may be set twice. With TMPDIR set to tmp and then to missing,
    // the saved values are the original and tmp; undoing the last first ends at the original,
    // while going forwards would leave tmp.
    for (auto it = FSaved.rbegin(); it != FSaved.rend(); ++it) {
      if (it->wasSet)
        qputenv(it->name, it->value);
      else
        qunsetenv(it->name);
    }
  }

 private:
  struct TSaved {
    // Only the pointer is kept, so the name has to outlive the guard; the tests pass string
    // literals.
    const char* name;
    bool wasSet;
    QByteArray value;
  };
  std::vector<TSaved> FSaved;
};

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper. The
  // file is flushed and closed when f goes out of scope.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

TEST(SpecialFolders, FollowTheUsersFolders) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TEnvGuard env;
  env.Set("HOME", dir.path().toUtf8());
  env.Set("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
  env.Set("XDG_DATA_HOME", (dir.path() + "/data").toUtf8());
  env.Set("TMPDIR", (dir.path() + "/tmp").toUtf8());
  EXPECT_EQ(DocumentsFolder(), dir.path() + "/Documents");
  EXPECT_EQ(AppDataFolder(), dir.path() + "/data/Corvane");
  // The folder has to exist before it is asked for, as TMPDIR is followed only to a real folder.
  // canonicalPath resolves links, which the temporary path may contain.
  QDir().mkpath(dir.path() + "/tmp");
  EXPECT_EQ(TempFolder(), QDir(dir.path() + "/tmp").canonicalPath());
  env.Set("TMPDIR", (dir.path() + "/missing").toUtf8());
  EXPECT_EQ(TempFolder(), "/tmp");
  EXPECT_FALSE(QFileInfo::exists(dir.path() + "/data/Corvane"));  // not created
}

TEST(SpecialFolders, ProgramFolderIsTheExecutablesFolder) {
  EXPECT_EQ(QDir(ProgramFolder()).canonicalPath(), QDir(testsupport::BinaryDir() + "/bin").canonicalPath());
  // On Linux /proc/self/exe links to the running program, so the expected folder depends neither
  // on the current folder nor on how the program was started.
  EXPECT_EQ(ProgramFolder(), QFileInfo(QFile::symLinkTarget("/proc/self/exe")).absolutePath());
}

TEST(SpecialFolders, DefaultBaseFolderPrefersTheInstalledShare) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString root = dir.path();
  // The bin folder is needed because the installed share is looked for beside it, at
  // bin/../share/corvane.
  QDir().mkpath(root + "/prefix/bin");
  QDir().mkpath(root + "/source/basefolder");
  const QString installed = root + "/prefix/share/corvane";
  // A build tree: no share/corvane beside the program, the source's basefolder/.
  EXPECT_EQ(DefaultBaseFolder(root + "/prefix/bin", root + "/source"), root + "/source/basefolder");
  // Neither: the installed place.
  EXPECT_EQ(DefaultBaseFolder(root + "/prefix/bin", root + "/nosource"), installed);
  EXPECT_EQ(DefaultBaseFolder(root + "/prefix/bin", QString()), installed);
  // Installed: wins over the source.
  QDir().mkpath(installed);
  EXPECT_EQ(DefaultBaseFolder(root + "/prefix/bin", root + "/source"), installed);

  // Without arguments: this program's folder and the source named by CORVANE_SOURCE_DIR.
  TEnvGuard env;
  env.Set("CORVANE_SOURCE_DIR", (root + "/source").toUtf8());
  // Whether a share folder lies beside the test program depends on where it was built, so the
  // expectation looks at the disk and applies the same order of preference.
  const QString beside = QDir::cleanPath(ProgramFolder() + "/../share/corvane");
  EXPECT_EQ(DefaultBaseFolder(), QFileInfo(beside).isDir() ? beside : root + "/source/basefolder");
}

// The user's data folder does not exist yet: it is made, and the file goes into its trash.
TEST(MoveToTrash, MovesIntoTheUsersTrash) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TEnvGuard env;
  env.Set("HOME", dir.path().toUtf8());
  env.Set("XDG_DATA_HOME", (dir.path() + "/data").toUtf8());
  QDir().mkpath(dir.path() + "/work");
  const QString file = dir.path() + "/work/old output.txt";
  WriteFile(file, "x");
  QString trashed;
  ASSERT_TRUE(MoveToTrash(file, &trashed));
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_TRUE(QFileInfo::exists(trashed));
  EXPECT_EQ(QFileInfo(trashed).absolutePath(), dir.path() + "/data/Trash/files");
  // A trash keeps a note in info/ for each item in files/, under the same name. The name is taken
  // from the trashed path, since an item may be renamed when its name is already in use.
  EXPECT_TRUE(QFileInfo::exists(dir.path() + "/data/Trash/info/" + QFileInfo(trashed).fileName() + ".trashinfo"));

  // Catches a trash path that came out relative: the file would then have landed in files/ under
  // the current folder.
  EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("files/old output.txt")));

  EXPECT_FALSE(MoveToTrash(dir.path() + "/work/missing.txt", &trashed));
  // A failure clears the path left from the successful call, so a caller cannot take it for a new
  // one.
  EXPECT_TRUE(trashed.isEmpty());
}

// No trash can be made (the data folder would lie under a file): the file stays in place.
TEST(MoveToTrash, FailsWithoutATrashAndKeepsTheFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  WriteFile(dir.filePath("plain-file"), "x");
  TEnvGuard env;
  env.Set("HOME", dir.path().toUtf8());
  // The data folder would lie below a plain file, so it cannot be created, not even by root.
  env.Set("XDG_DATA_HOME", dir.filePath("plain-file/data").toUtf8());
  QDir().mkpath(dir.filePath("cwd"));
  QDir().mkpath(dir.filePath("work"));
  const QString oldCwd = QDir::currentPath();
  // An empty current folder makes stray files/ and info/ entries easy to find and keeps them out
  // of the folder the tests run in.
  QDir::setCurrent(dir.filePath("cwd"));
  const QString file = dir.filePath("work/keep.txt");
  WriteFile(file, "x");
  // Preset so that the check below proves the path is cleared, not merely left empty.
  QString trashed = "unchanged";
  EXPECT_FALSE(MoveToTrash(file, &trashed));
  EXPECT_TRUE(trashed.isEmpty());
  EXPECT_TRUE(QFileInfo::exists(file));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("cwd/files/keep.txt")));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("cwd/info/keep.txt.trashinfo")));
  QDir::setCurrent(oldCwd);
}

TEST(CountProcesses, CountsRunningProcessesByExecutableName) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Copies of sleep under names no other process has.
  const QString shortName = QStringLiteral("cvs%1").arg(QCoreApplication::applicationPid());
  // Linux cuts the short name of a process to 15 characters, and "corvane-sleeper-" alone has 16.
  // Counting by that short name would therefore miss this one.
  const QString longName = QStringLiteral("corvane-sleeper-%1").arg(QCoreApplication::applicationPid());
  for (const QString& name : {shortName, longName})
    ASSERT_TRUE(QFile::copy("/bin/sleep", dir.filePath(name)));
  // The copies already exist on disk, but only running processes count.
  EXPECT_EQ(CountProcesses(shortName), 0);

  std::vector<std::unique_ptr<QProcess>> running;
  auto start = [&](const QString& name) {
    // A QProcess can be neither copied nor moved, so the growing vector holds pointers.
    running.push_back(std::make_unique<QProcess>());
    running.back()->start(dir.filePath(name), {"30"});
    // Waits until the program has replaced the forked child, which until then still runs under the
    // test program's name.
    return running.back()->waitForStarted();
  };
  ASSERT_TRUE(start(shortName));
  ASSERT_TRUE(start(shortName));
  ASSERT_TRUE(start(longName));
  EXPECT_EQ(CountProcesses(shortName), 2);
  EXPECT_EQ(CountProcesses(shortName.toUpper()), 2);  // letter case ignored
  EXPECT_EQ(CountProcesses(longName), 1);
  EXPECT_EQ(CountProcesses(QFileInfo(dir.filePath(shortName)).absoluteFilePath()), 0);  // a name, not a path

  running[0]->kill();
  // Waiting also collects the ended child; otherwise it would stay in the process table as a
  // zombie.
  running[0]->waitForFinished();
  EXPECT_EQ(CountProcesses(shortName), 1);
  for (auto& p : running) {
    // The first process has already ended, and a further kill does nothing to it.
    p->kill();
    p->waitForFinished();
  }
  EXPECT_EQ(CountProcesses(shortName), 0);
  EXPECT_EQ(CountProcesses(longName), 0);
}

TEST(ShellOpen, HandsOneArgumentToXdgOpen) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A stand-in xdg-open that writes its arguments, one a line.
  const QString log = dir.filePath("open.log");
  QDir().mkpath(dir.filePath("bin"));
  const QString fake = dir.filePath("bin/xdg-open");
  // Writes the number of arguments first, so a name with blanks that was split in two would show
  // as 2. The log is built under another name and then moved, so the waiting loop never finds it
  // half written.
  WriteFile(fake, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$CORVANE_OPEN_LOG.tmp\"\n"
                  "mv \"$CORVANE_OPEN_LOG.tmp\" \"$CORVANE_OPEN_LOG\"\n");
  QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  TEnvGuard env;
  // The script comes first, but the old PATH is kept behind it because the script itself needs mv.
  env.Set("PATH", (dir.filePath("bin") + ":" + qgetenv("PATH")).toUtf8());
  env.Set("CORVANE_OPEN_LOG", log.toUtf8());
  const QString oldCwd = QDir::currentPath();
  QDir::setCurrent(dir.path());

  auto opened = [&](const QString& target) -> QString {
    // Removes the log of the previous call, or the wait below would end at once with the old
    // arguments.
    QFile::remove(log);
    if (!ShellOpen(target)) return "(not started)";
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(log) && t.elapsed() < 10000) QThread::msleep(20);
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly)) return "(no log)";
    return QString::fromUtf8(f.readAll());
  };

  // A shell would split this name at the blanks and the semicolon and run the part in brackets.
  // Its arrival as one unchanged argument shows that no shell reads it.
  const QString odd = dir.filePath("report; rm -rf x $(y).txt");
  WriteFile(odd, "x");
  EXPECT_EQ(opened(odd), "1\n" + odd + "\n");
  // Passed on as it stands, the name would look like an option to the opener; as an absolute path
  // it begins with a slash.
  EXPECT_EQ(opened("-rf"), "1\n" + dir.filePath("-rf") + "\n");  // relative: made absolute
  EXPECT_EQ(opened("https://example.com/a b?q=1"), "1\nhttps://example.com/a%20b?q=1\n");
  EXPECT_EQ(opened("mailto:someone@example.com"), "1\nmailto:someone@example.com\n");
  EXPECT_FALSE(ShellOpen(""));
  QDir::setCurrent(oldCwd);
}

// The watched opener tells an opener that fails while it is watched, with what it wrote, and
// says nothing of one that succeeds, runs on (a browser in its foreground) or fails later.
TEST(ShellOpen, AWatchedOpenerTellsAFailureWithinItsWatch) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QDir().mkpath(dir.filePath("bin"));
  const QString fake = dir.filePath("bin/xdg-open");
  WriteFile(fake,
            "#!/bin/sh\ncase \"$1\" in\n"
            "  *nothing*) echo 'xdg-open: x-terminal-emulator: not found' >&2; exit 3;;\n"
            "  *silent*) exit 4;;\n"
            "  *late*) sleep 1; echo late >&2; exit 1;;\n"
            "  *runs*) sleep 1; exit 0;;\n"
            "  *) echo fine; exit 0;;\nesac\n");
  QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  TEnvGuard env;
  env.Set("PATH", (dir.filePath("bin") + ":" + qgetenv("PATH")).toUtf8());

  struct TCase {
    const char* target;
    int watchMs;
    QString told;  // "" nothing
  };
  // The watch times decide what is told. The late script fails after a second, long after its 300
  // ms watch, so nothing is said. The silent one writes nothing, so its exit code is told instead.
  const TCase cases[] = {
      {"https://example.com/nothing", 3000, "xdg-open: x-terminal-emulator: not found"},
      {"https://example.com/silent", 3000, "the opener ended with exit code 4"},
      {"https://example.com/late", 300, ""},
      {"https://example.com/runs", 300, ""},
      {"https://example.com/ok", 3000, ""},
  };
  for (const TCase& c : cases) {
    QStringList told;
    bool done = false;
    ASSERT_TRUE(ShellOpenWatched(c.target, [&](const QString& why) { told << why; }, c.watchMs)) << c.target;
    // Until the opener has ended (each ends within a second and a half).
    QElapsedTimer t;
    t.start();
    // The message is delivered through this thread's event loop, so events have to be processed
    // here. Cases that expect silence run the full 2500 ms, long enough for an unwanted message to
    // arrive. The failing cases must report within that time although their watch is 3000 ms, so
    // they are told when the opener ends.
    while (t.elapsed() < 2500 && !done) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      done = !told.isEmpty();
    }
    // Compares the whole list, so a message told twice fails too, as does one that keeps the line
    // break echo adds.
    EXPECT_EQ(told, c.told.isEmpty() ? QStringList() : QStringList{c.told}) << c.target;
  }
  EXPECT_FALSE(ShellOpenWatched("", [](const QString&) {}));
  // With no xdg-open to be found, the failed start is told by the return value.
  env.Set("PATH", dir.filePath("none").toUtf8());
  EXPECT_FALSE(ShellOpenWatched("https://example.com/", [](const QString&) {}));
}
