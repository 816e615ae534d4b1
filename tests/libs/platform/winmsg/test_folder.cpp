// Where the sockets live and who may reach them.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "libs/platform/winmsg/tmessagewindow.h"
#include "libs/platform/winmsg/winmsgwire.h"
#include "support/testsupport.h"
#include "winmsgpeer.h"

namespace {

// Steers the choice of the socket folder through XDG_RUNTIME_DIR, HOME and TMPDIR, then looks at
// the folder, the modes and the log that result. Each test first sets its variables with TEnv and
// only then makes a window or starts a peer process, because the peer inherits the environment and
// both sides must arrive at the same folder. TEnv objects put the old values back in reverse order
// when their scope ends. Folders of another user can only be made as root, so those parts depend
// on the effective user.
class TEnv {
 public:
  TEnv(const char* name, std::optional<QByteArray> value) : FName(name) {
    // qgetenv returns an empty array for an unset variable as well as for an empty one; this flag
    // keeps the two apart for the destructor.
    FHad = qEnvironmentVariableIsSet(name);
    FOld = qgetenv(name);
    if (value) qputenv(name, *value);
    else qunsetenv(name);
  }
  ~TEnv() {
    if (FHad) qputenv(FName, FOld);
    else qunsetenv(FName);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; string literals do.
  const char* FName;
  bool FHad;
  QByteArray FOld;
};

mode_t ModeOf(const QString& path) {
  struct stat st {};
  // lstat looks at a link itself, not at its target. A missing path gives 0, which can't pass for
  // 0700 but would pass a test for absent bits, so such a test needs an existence check beside it.
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

uid_t OwnerOf(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
}

constexpr uid_t Nobody = 65534;

QString UserFallback(const QTemporaryDir& temp) {
  return temp.filePath("corvane-winmsg-" + QString::number(::geteuid()));
}

// A folder under `base` whose path has exactly `length` characters.
QString FolderOfLength(const QString& base, int length) {
  // Each step adds a slash and at most 60 characters, well below the limit for one name. From a
  // base of 20 to a length of 91, the first step reaches 81 and the second adds a slash and 9
  // more. A base longer than the length is left as it is and fails the size check.
  QString path = base;
  while (path.size() < length) path += "/" + QString(std::min<qsizetype>(60, length - path.size() - 1), 'd');
  EXPECT_TRUE(QDir().mkpath(path)) << path.toStdString();
  EXPECT_EQ(path.size(), length);
  return path;
}

// The longest socket folder: sun_path holds it, "/<10 digits>.sock" and the NUL.
constexpr int LongestFolder = int(sizeof(sockaddr_un::sun_path)) - 17;
// The leading slash lets it be appended straight to a home path and be counted in its length. On
// Linux sun_path has 108 bytes, so LongestFolder is 91; these 16 characters leave 75 for the home,
// and 76 is one too many.
const QString HomeFolderName = "/.corvane-winmsg";

// What the process logs meanwhile.
class TLogCapture {
 public:
  TLogCapture() {
    // The list is shared by all captures, so lines of an earlier one must go first.
    Lines().clear();
    FOld = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
      Lines() << text;
    });
  }
  ~TLogCapture() { qInstallMessageHandler(FOld); }
  QString Text() const { return Lines().join('\n'); }

 private:
  // Qt takes a plain function pointer as handler, so the lambda can't capture the object and the
  // lines have to be static.
  static QStringList& Lines() {
    static QStringList lines;
    return lines;
  }
  QtMessageHandler FOld;
};

}  // namespace

// The cases walk down the order of choice: the runtime folder, then the home, then a per-user
// folder in the temporary one. An empty XDG_RUNTIME_DIR counts as unset, and a home that is
// missing or too long is passed over.
TEST(WinMsgFolder, TheSocketFolderIsPrivateToTheUser) {
  QTemporaryDir runtime, home, temp;
  // Homes whose socket folder is the longest that leaves room for a socket name, and one
  // character longer.
  const QString longest = FolderOfLength(home.filePath("a"), LongestFolder - int(HomeFolderName.size()));
  const QString tooLong = FolderOfLength(home.filePath("b"), LongestFolder + 1 - int(HomeFolderName.size()));
  struct TCase {
    const char* What;
    std::optional<QByteArray> Runtime;
    QString Home;
    QString Folder;
  };
  const TCase cases[] = {
      {"XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()), home.path(), runtime.filePath("corvane-winmsg")},
      {"no XDG_RUNTIME_DIR", std::nullopt, home.path(), home.path() + HomeFolderName},
      {"empty XDG_RUNTIME_DIR", QByteArray(), home.path(), home.path() + HomeFolderName},
      {"home of the longest path", std::nullopt, longest, longest + HomeFolderName},
      {"home of too long a path", std::nullopt, tooLong, UserFallback(temp)},
      {"home that does not exist", std::nullopt, home.filePath("missing"), UserFallback(temp)},
  };
  for (const TCase& c : cases) {
    TEnv xdg("XDG_RUNTIME_DIR", c.Runtime);
    TEnv homeVar("HOME", QFile::encodeName(c.Home));
    TEnv tmp("TMPDIR", QFile::encodeName(temp.path()));
    // Declared after the variables, so the window is destroyed while they still point to its
    // folder.
    TMessageWindow w;
    EXPECT_EQ(WinMsgFolder(), c.Folder) << c.What;
    EXPECT_EQ(ModeOf(c.Folder), mode_t(0700)) << c.What;
    const QString socket = c.Folder + "/" + QString::number(w.Handle()) + ".sock";
    EXPECT_TRUE(QFile::exists(socket)) << c.What;
    EXPECT_EQ(ModeOf(socket) & 0077, mode_t(0)) << c.What;
    // The path was not cut short: the socket takes connections.
    const int fd = winmsgtest::RawConnect(socket);
    EXPECT_GE(fd, 0) << c.What;
    if (fd >= 0) ::close(fd);
  }
}

TEST(WinMsgFolder, WithoutARuntimeFolderMessagesCrossProcessesThroughAFolderInTheHome) {
  QTemporaryDir home, temp;
  TEnv xdg("XDG_RUNTIME_DIR", std::nullopt);
  TEnv homeVar("HOME", QFile::encodeName(home.path()));
  TEnv tmp("TMPDIR", QFile::encodeName(temp.path()));
  const QString folder = home.path() + HomeFolderName;
  winmsgtest::TReceiverPeer peer;
  const HWND h = peer.Handle();
  ASSERT_GT(h, 0);
  EXPECT_TRUE(QFile::exists(folder + "/" + QString::number(h) + ".sock"));
  EXPECT_EQ(ModeOf(folder), mode_t(0700));
  EXPECT_EQ(OwnerOf(folder), ::geteuid());
  // The temporary folder was usable too; a good home must keep it from being made at all.
  EXPECT_FALSE(QFile::exists(UserFallback(temp)));

  EXPECT_EQ(SendConsoleLine(h, "through the home", true), winmsgtest::LineReply("through the home", true));
  EXPECT_TRUE(PostMessage(h, winmsgtest::MSG_MARK, 5, 0));
  const auto records = peer.Finish();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].Bytes, winmsgtest::Utf16Bytes("through the home"));
  EXPECT_EQ(records[1], (winmsgtest::TRecord{'M', 5, {}}));
  const QByteArray log = peer.Process().readAllStandardError();
  EXPECT_TRUE(log.contains(QFile::encodeName("XDG_RUNTIME_DIR is not set; window sockets are in " + folder)))
      << log.toStdString();
}

TEST(WinMsgFolder, AFallbackFolderAnotherUserMadeFirstDoesNotSwitchMessagesOff) {
  if (::geteuid() != 0) {
    // A skip on CI would go unnoticed and leave the case untested, so there it is a failure.
    if (testsupport::InCI()) FAIL() << "needs root to make a folder of another user (CI runs as root)";
    GTEST_SKIP() << "needs root to make a folder of another user";
  }
  QTemporaryDir home, temp;
  TEnv xdg("XDG_RUNTIME_DIR", std::nullopt);
  TEnv homeVar("HOME", QFile::encodeName(home.path()));
  TEnv tmp("TMPDIR", QFile::encodeName(temp.path()));
  // The per-user folder in the shared temporary folder, made first by another user.
  const QString taken = UserFallback(temp);
  ASSERT_EQ(::mkdir(QFile::encodeName(taken).constData(), 0777), 0);
  ASSERT_EQ(::chown(QFile::encodeName(taken).constData(), Nobody, Nobody), 0);
  {
    winmsgtest::TReceiverPeer peer;
    const HWND h = peer.Handle();
    ASSERT_GT(h, 0);
    EXPECT_EQ(SendConsoleLine(h, "still on", false), winmsgtest::LineReply("still on", false));
    EXPECT_EQ(peer.Finish().size(), 1u);
  }

  // With a home too long for sockets that folder is the one left: refused, and said so.
  const QString tooLong = FolderOfLength(home.filePath("long"), LongestFolder + 1 - int(HomeFolderName.size()));
  // Lies over homeVar and is destroyed before it, so the short home comes back first and the
  // original value last.
  TEnv longHome("HOME", QFile::encodeName(tooLong));
  // Installed before the folder is asked for, because the reasons for refusing it are logged then.
  TLogCapture log;
  EXPECT_TRUE(WinMsgFolder().isEmpty());
  TMessageWindow w;
  w.SetHandler([](UINT, WPARAM, LPARAM) -> LRESULT { return 9; });
  EXPECT_EQ(SendMessage(w.Handle(), WM_USER, 0, 0), 9) << "still reachable inside the process";
  // Root could write here whatever the mode, so an empty folder shows that the owner was checked.
  EXPECT_TRUE(QDir(taken).isEmpty()) << "nothing was put into another user's folder";
  EXPECT_TRUE(log.Text().contains("the home folder " + tooLong + " is too long a path for sockets"))
      << log.Text().toStdString();
  EXPECT_TRUE(log.Text().contains(taken + " is not a folder of this user; messages to other processes are off"))
      << log.Text().toStdString();
}

TEST(WinMsgFolder, AFolderOpenToOthersIsClosedAgain) {
  QTemporaryDir runtime;
  TEnv xdg("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  const QString folder = runtime.filePath("corvane-winmsg");
  ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0777), 0);
  // mkdir's mode is cut by the umask, with 022 to 0755; chmod sets the full 0777.
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
  TMessageWindow w;
  EXPECT_EQ(ModeOf(folder), mode_t(0700));
  EXPECT_TRUE(QFile::exists(folder + "/" + QString::number(w.Handle()) + ".sock"));
}

TEST(WinMsgFolder, AFolderThatIsNotOursIsRefusedAndWindowsStayLocal) {
  // The link's target is a private folder of this very user, so a check that followed the link
  // would find nothing wrong with it.
  QTemporaryDir home, elsewhere;
  TEnv xdg("XDG_RUNTIME_DIR", std::nullopt);
  TEnv homeVar("HOME", QFile::encodeName(home.path()));
  const QString folder = home.path() + HomeFolderName;
  // Someone placed a link where our folder belongs.
  ASSERT_TRUE(QFile::link(elsewhere.path(), folder));
  // A refused home folder ends the search: the temporary folder is not tried in its place.
  EXPECT_TRUE(WinMsgFolder().isEmpty());

  TMessageWindow w;
  w.SetHandler([](UINT, WPARAM, LPARAM) -> LRESULT { return 4; });
  EXPECT_GT(w.Handle(), 0);
  EXPECT_EQ(SendMessage(w.Handle(), WM_USER, 0, 0), 4) << "still reachable inside the process";
  EXPECT_TRUE(QDir(elsewhere.path()).isEmpty()) << "nothing was put through the link";

  if (::geteuid() == 0) {
    // Removes the link, not the folder it points to, and frees the name for a real folder.
    QFile::remove(folder);
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), Nobody, Nobody), 0);
    EXPECT_TRUE(WinMsgFolder().isEmpty()) << "a folder of another user";
  }
}

TEST(WinMsgFolder, AnotherUserCannotReachAWindow) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";

  // Connecting as another user to our window fails on the folder's mode.
  TMessageWindow w;
  const QByteArray socket =
      QFile::encodeName(WinMsgFolder() + "/" + QString::number(w.Handle()) + ".sock");
  // The child only makes system calls and leaves by _exit, so the test framework's and Qt's
  // cleanup don't run a second time in the copy.
  const pid_t child = ::fork();
  if (child == 0) {
    // The group goes first: once the user is changed, the process no longer has the right to
    // change it.
    if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) ::_exit(3);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socket.constData(), sizeof(addr.sun_path) - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) ::_exit(1);
    ::_exit(errno == EACCES ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: connected, 2: other error, 3: could not change user";

  // A window of another user refuses us although we (root) get past its folder's mode.
  QTemporaryDir temp;
  // QTemporaryDir makes its folder 0700; the other user has to pass through it to reach the home
  // and the program.
  ASSERT_EQ(::chmod(QFile::encodeName(temp.path()).constData(), 0777), 0);
  const QString theirHome = temp.filePath("home");
  ASSERT_EQ(::mkdir(QFile::encodeName(theirHome).constData(), 0700), 0);
  ASSERT_EQ(::chown(QFile::encodeName(theirHome).constData(), Nobody, Nobody), 0);
  // That user may not reach a build tree in a private home folder: the peer runs from a copy.
  const QString bin = temp.filePath("bin");
  ASSERT_TRUE(QDir().mkpath(bin));
  for (const QString& file : {winmsgtest::PeerProgram(), testsupport::BinaryDir() + "/lib/libcorv_winmsg.so"}) {
    const QString copy = bin + "/" + QFileInfo(file).fileName();
    ASSERT_TRUE(QFile::copy(file, copy)) << file.toStdString();
    ASSERT_EQ(::chmod(QFile::encodeName(copy).constData(), 0755), 0);
  }
  ASSERT_EQ(::chmod(QFile::encodeName(bin).constData(), 0755), 0);
  winmsgtest::TReceiverPeer peer(
      [&](QProcess& p) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without it the peer falls back to its HOME, which puts its socket at a path this test
        // can work out.
        env.remove("XDG_RUNTIME_DIR");
        env.insert("TMPDIR", temp.path());
        env.insert("HOME", theirHome);
        env.insert("LD_LIBRARY_PATH", bin);
        p.setProcessEnvironment(env);
        // Runs in the child before the program starts, so the peer makes its folder and socket as
        // the other user.
        p.setChildProcessModifier([] {
          if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) ::_exit(3);
        });
      },
      bin + "/winmsg_peer");
  const HWND h = peer.Handle();
  ASSERT_GT(h, 0) << peer.Process().readAllStandardError().toStdString();
  const QString theirs = theirHome + HomeFolderName + "/" + QString::number(h) + ".sock";
  // Connects by hand, since the layer would look for the socket in this user's own folder. Root
  // gets past the folder's mode, so connecting succeeds and any refusal must come from the peer
  // itself.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, QFile::encodeName(theirs).constData(), sizeof(addr.sun_path) - 1);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  winmsgimpl::TFrameHeader frame{};
  frame.Magic = winmsgimpl::FRAME_MAGIC;
  frame.Version = winmsgimpl::WIRE_VERSION;
  // The frame is well formed and asks for a reply, so silence can't be put down to a malformed or
  // a one-way message.
  frame.Flags = winmsgimpl::FlagReply;
  frame.Target = h;
  frame.Msg = winmsgtest::MSG_MARK;
  ::send(fd, &frame, sizeof(frame), MSG_NOSIGNAL);
  winmsgimpl::TReplyFrame reply{};
  // End of stream, or a reset when it closed with our frame unread.
  EXPECT_LE(::recv(fd, &reply, sizeof(reply), MSG_WAITALL), 0) << "closed without an answer";
  ::close(fd);
  // And our own sends cannot find it: its folder is not ours.
  EXPECT_EQ(SendMessage(h, winmsgtest::MSG_MARK, 0, 0), 0);
  peer.Process().kill();
  peer.Process().waitForFinished(5000);
  // Read after the process has ended, when its whole output is there; user 0 is root, the user
  // this test connects as.
  EXPECT_TRUE(peer.Process().readAllStandardError().contains("refused a connection of user 0"));
}
