/*
 * Supplies tests with server settings from the environment, file helpers, a small file system that
 * can be filled, a writer killed midway, files of another user and randomly damaged input.
 * PrepareProcess must run before the application object is created, because Qt picks its platform
 * then. The mount and other-user helpers hand back a problem text where root is missing, so the
 * caller can decide what that means.
 */
#include "support/testsupport.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {
QString Env(const char* name) { return qEnvironmentVariable(name); }

// The prefix "CORVANE_TEST_PG" reads CORVANE_TEST_PG_HOST and its siblings. An unset or
// non-numeric port becomes 0, which marks the server as unavailable.
ServerFacts Facts(const char* prefix) {
  ServerFacts f;
  const QString p = QString::fromLatin1(prefix);
  f.host = Env((p + "_HOST").toLatin1().constData());
  f.port = Env((p + "_PORT").toLatin1().constData()).toInt();
  f.user = Env((p + "_USER").toLatin1().constData());
  f.password = Env((p + "_PASSWORD").toLatin1().constData());
  f.database = Env((p + "_DATABASE").toLatin1().constData());
  f.available = !f.host.isEmpty() && f.port > 0;
  return f;
}
}  // namespace

QString SourceDir() { return QStringLiteral(CORVANE_SOURCE_DIR); }
QString BinaryDir() { return QStringLiteral(CORVANE_BINARY_DIR); }
QString Fixture(const QString& name) { return SourceDir() + "/tests/fixtures/" + name; }

// An empty result can mean an empty file or one that could not be opened.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The assertions return from this function only; the caller runs on after a failure unless it
// checks for one.
void WriteAll(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(f.write(data), data.size());
}

void PrepareProcess() {
  static QTemporaryDir registryDir;  // lives until the process ends
  // Values set from outside win, here and for the platform below, whose default needs no display.
  if (qEnvironmentVariableIsEmpty("CORVANE_REGISTRY_DIR")) {
    qputenv("CORVANE_REGISTRY_DIR", registryDir.path().toUtf8());
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

bool InCI() {
  const QString ci = Env("CI").toLower();
  return ci == "true" || ci == "1";
}

namespace {
// Once per process: the test thread gets a mount namespace of its own whose mounts do not
// propagate back to the machine's.
QString PrivateMounts() {
  // The static keeps a failure as well as a success, so later calls return the same text without
  // trying again.
  static const QString problem = []() -> QString {
    if (::geteuid() != 0) return QStringLiteral("mounting a file system needs root");
    if (::unshare(CLONE_NEWNS) != 0) return QStringLiteral("unshare(CLONE_NEWNS): ") + qt_error_string(errno);
    // A new namespace inherits how mounts propagate, so everything below "/" is made private
    // before the first tmpfs is mounted.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return QStringLiteral("making / private: ") + qt_error_string(errno);
    return QString();
  }();
  return problem;
}
}  // namespace

SmallFileSystem::SmallFileSystem(int kib) {
  FProblem = PrivateMounts();
  if (!FProblem.isEmpty()) return;
  if (!FDir.isValid()) {
    FProblem = QStringLiteral("no temporary folder: ") + FDir.errorString();
    return;
  }
  const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0755";
  if (::mount("tmpfs", QFile::encodeName(FDir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
    FProblem = QStringLiteral("mounting a tmpfs: ") + qt_error_string(errno);
    return;
  }
  FMounted = true;
}

SmallFileSystem::~SmallFileSystem() {
  // Detaching works even while a file there is still open, and it happens before FDir is destroyed
  // and removes its folder.
  if (FMounted) ::umount2(QFile::encodeName(FDir.path()).constData(), MNT_DETACH);
}

void SmallFileSystem::Fill(int freePages) const {
  const int fd = ::open(QFile::encodeName(Path() + "/filler").constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0) << qt_error_string(errno).toStdString();
  const QByteArray block(4096, 'x');
  // Whole blocks fill most of the space quickly; single bytes then use up what a block no longer
  // fits into.
  for (const qsizetype size : {block.size(), qsizetype(1)}) {
    while (::write(fd, block.constData(), size_t(size)) > 0) {
    }
  }
  EXPECT_EQ(errno, ENOSPC);
  if (freePages > 0) {
    struct stat st;
    EXPECT_EQ(::fstat(fd, &st), 0);
    // With 4096-byte pages, freePages 2 cuts 8192 bytes off the filler, so exactly that much can
    // be written again.
    EXPECT_EQ(::ftruncate(fd, st.st_size - off_t(freePages) * ::sysconf(_SC_PAGESIZE)), 0);
  }
  ::close(fd);
}

// The callback runs in a forked child, so its changes to memory never reach the test; only what it
// wrote to files remains.
pid_t KilledMidWrite(const std::function<void()>& write, long limitBytes) {
  const pid_t child = ::fork();
  if (child == 0) {
    // Writing past the file size limit brings SIGXFSZ; it becomes the kill.
    struct sigaction action {};
    action.sa_handler = [](int) { ::kill(::getpid(), SIGKILL); };
    ::sigaction(SIGXFSZ, &action, nullptr);
    // The limit applies to the size of each file, not to the total. With 4096, a write of 200
    // bytes at offset 4000 stores 96, and the next one brings the signal.
    const rlimit limit{rlim_t(limitBytes), rlim_t(limitBytes)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // If the callback returns, the limit was never hit; the child exits with 0 and the parent's
    // check for SIGKILL fails.
    write();
    ::_exit(0);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer was not killed midway: " << status;
  // The child has been reaped by now, so the pid belongs to a process that has ended.
  return child;
}

AnotherUser OtherUser() {
  // "nobody" by number: it need not be in the password file for a file to belong to it.
  constexpr uid_t kNobody = 65534;
  // The uid 0 here is only a filler; it counts only when Problem is empty.
  if (::geteuid() != 0) return {0, QStringLiteral("giving a file to another user needs root")};
  return {kNobody, QString()};
}

bool HasOtherUser(const AnotherUser& user) {
  if (user.Problem.isEmpty()) return true;
  if (InCI()) ADD_FAILURE() << "no other user (CI requires one): " << user.Problem.toStdString();
  return false;
}

::testing::AssertionResult GiveTo(const QString& path, uid_t uid) {
  // lchown changes a symbolic link itself rather than its target, and the group -1 leaves the
  // group as it is.
  if (::lchown(QFile::encodeName(path).constData(), uid, gid_t(-1)) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "lchown " << path.toStdString() << ": " << qt_error_string(errno).toStdString();
}

ServerFacts PostgreSQL() { return Facts("CORVANE_TEST_PG"); }
ServerFacts MariaDB() { return Facts("CORVANE_TEST_MYSQL"); }

QString RunStatements(const ServerFacts& facts, const QString& driver, const QString& database,
                      const QStringList& statements) {
  const QString name = QStringLiteral("statements");
  QString error;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
    db.setHostName(facts.host);
    db.setPort(facts.port);
    db.setUserName(facts.user);
    db.setPassword(facts.password);
    db.setDatabaseName(database);
    if (!db.open()) error = db.lastError().text();
    for (const QString& statement : statements) {
      QSqlQuery query(db);
      // The first error sticks: after it, or after a failed open, no further statement runs. An
      // empty return value means that all succeeded.
      if (error.isEmpty() && !query.exec(statement)) error = query.lastError().text() + " in " + statement;
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  return error;
}
QString OdbcSysIni() { return Env("ODBCSYSINI"); }

// The result depends only on the input and the generator's state, so the same seed repeats a case.
// Each edit works on the outcome of the one before.
QByteArray Mutate(const QByteArray& input, std::mt19937& random) {
  static const char kTelling[] = {'<', '>', '"', '\'', '\\', '[', ']', '=', '&', ';', '\n', '\r', '\0', char(0xC3), char(0xFF), char(0xED)};
  QByteArray out = input;
  const auto pick = [&](qsizetype n) { return n <= 0 ? qsizetype(0) : qsizetype(random() % quint64(n)); };
  const int edits = 1 + int(random() % 4);
  for (int e = 0; e < edits && !out.isEmpty(); ++e) {
    const qsizetype at = pick(out.size());
    switch (random() % 6) {
      // Flips a single bit: '<' (0x3C) with bit 1 flipped becomes '>' (0x3E).
      case 0: out[at] = char(out[at] ^ char(1 << (random() % 8))); break;
      case 1: out[at] = kTelling[random() % sizeof(kTelling)]; break;
      case 2: out.insert(at, kTelling[random() % sizeof(kTelling)]); break;
      // Position 0 empties the data, which also ends the loop.
      case 3: out.truncate(at); break;
      case 4: {  // a run repeated, as a nested or duplicated element would be
        // The run stays inside the data: at position 8 of 10 bytes its length is 1 or 2.
        const qsizetype len = 1 + pick(qMin<qsizetype>(64, out.size() - at));
        const QByteArray run = out.mid(at, len);
        out.insert(at, run.repeated(1 + int(random() % 8)));
        break;
      }
      default: {  // a run removed
        out.remove(at, 1 + pick(qMin<qsizetype>(32, out.size() - at)));
        break;
      }
    }
  }
  return out;
}

}  // namespace testsupport
