#pragma once
// Facts and helpers every test executable shares.
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <random>
#include <gtest/gtest.h>
#include <sys/types.h>

namespace testsupport {

// The source tree and the build tree of this build.
QString SourceDir();
QString BinaryDir();
// tests/fixtures/<name>
QString Fixture(const QString& name);

// A file's bytes (empty when it cannot be read), and a file made of bytes.
QByteArray ReadAll(const QString& path);
void WriteAll(const QString& path, const QByteArray& data);

// Prepares the process for a test run: its own registry folder in a temporary directory
// (unless CORVANE_REGISTRY_DIR is already set) and the offscreen platform.
void PrepareProcess();

// True when the CI variable says this is a CI run: a test that needs a missing server
// must fail there instead of skipping.
bool InCI();

// A user other than the test's own, to give files and folders to (only root may): the owner
// checks of private files are tested with it. Problem is empty when there is one.
struct AnotherUser {
  uid_t Uid = 0;
  QString Problem;
};
AnotherUser OtherUser();
// For one case of a table that needs that user: false when there is none, which fails the
// test in CI and lets it go on with the other cases elsewhere.
bool HasOtherUser(const AnotherUser& user);
// Gives path itself (a link, not what it names) to uid; false with the reason in the failure.
::testing::AssertionResult GiveTo(const QString& path, uid_t uid);

// Connection facts of the test servers started by scripts/test-servers.sh.
struct ServerFacts {
  bool available = false;
  QString host;
  int port = 0;
  QString user;
  QString password;
  QString database;  // a database the tests may create objects in
};
ServerFacts PostgreSQL();
ServerFacts MariaDB();
// Runs the statements on a database of a test server through the Qt driver ("QPSQL",
// "QMYSQL"); the first error with its statement, or "" when all ran.
QString RunStatements(const ServerFacts& facts, const QString& driver, const QString& database,
                      const QStringList& statements);
// The folder holding odbcinst.ini and odbc.ini for the test run, or empty.
QString OdbcSysIni();

// A tmpfs of a few KiB on a fresh folder, mounted in a mount namespace of the test thread's own
// (nothing of it is seen outside the process, nothing outlives it) and unmounted when it goes:
// where a write meets a full disk for real. Mounting needs root.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(int kib);
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  // Empty when it is mounted, else why it is not.
  QString Problem() const { return FProblem; }
  QString Path() const { return FDir.path(); }
  // Fills it with the file "filler" until not one byte more fits, then gives freePages memory
  // pages of it back.
  void Fill(int freePages = 0) const;

 private:
  QTemporaryDir FDir;
  QString FProblem;
  bool FMounted = false;
};

// Runs write in a child process that is killed (SIGKILL, as by kill -9) as soon as it writes
// past the first limitBytes bytes of a file; answers the child's pid, gone by then.
pid_t KilledMidWrite(const std::function<void()>& write, long limitBytes = 100);

// A damaged copy of a well-formed input, for the bounded fuzz tests of the readers: a few of
// flipped bits, telling bytes ('<', '"', '\\', '[', NUL, high UTF-8 bytes), cuts, repeated
// and swapped runs, drawn from the given generator so that a run is repeatable.
QByteArray Mutate(const QByteArray& input, std::mt19937& random);

}  // namespace testsupport

// Use at the top of a test that needs a mounted SmallFileSystem: skips locally, fails in CI
// (which runs as root).
#define REQUIRE_SMALL_FILE_SYSTEM(fs)                                                          \
  do {                                                                                         \
    if (!(fs).Problem().isEmpty()) {                                                           \
      if (testsupport::InCI()) FAIL() << "no small file system (CI requires it): " << (fs).Problem().toStdString(); \
      GTEST_SKIP() << "no small file system: " << (fs).Problem().toStdString();               \
    }                                                                                          \
  } while (0)

// Use at the top of a test that needs a server: skips locally, fails in CI.
#define REQUIRE_SERVER(facts, what)                                                          \
  do {                                                                                       \
    if (!(facts).available) {                                                                \
      if (testsupport::InCI()) FAIL() << what " server is not running (CI requires it)";     \
      GTEST_SKIP() << what " server is not running; start it with scripts/test-servers.sh"; \
    }                                                                                        \
  } while (0)

// Use at the top of a test that needs another user (see OtherUser): skips locally, fails in CI
// (which runs as root).
#define REQUIRE_OTHER_USER(user)                                                                 \
  do {                                                                                           \
    if (!(user).Problem.isEmpty()) {                                                             \
      if (testsupport::InCI()) FAIL() << "no other user (CI requires one): " << (user).Problem.toStdString(); \
      GTEST_SKIP() << "no other user: " << (user).Problem.toStdString();                        \
    }                                                                                            \
  } while (0)
