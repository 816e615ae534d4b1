#pragma once
// Starting the peer program of the two-process tests, and talking to a receiver's socket
// directly.
#include <QByteArray>
#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "libs/platform/winmsg/winmsg.h"
#include "libs/platform/winmsg/winmsgwire.h"
#include "winmsgtest.h"

namespace winmsgtest {

inline QString PeerProgram() { return QCoreApplication::applicationDirPath() + "/winmsg_peer"; }

struct TRecord {
  char Kind;  // 'C' WM_COPYDATA (Value dwData), 'M' MSG_MARK (Value wParam)
  qint64 Value;
  QByteArray Bytes;
  bool operator==(const TRecord&) const = default;
};

// A receiving peer: `winmsg_peer recv`, killed when the test ends.
class TReceiverPeer {
 public:
  // `prepare` may change the peer's user, environment or limits. `program` is the peer
  // program or a copy of it.
  explicit TReceiverPeer(std::function<void(QProcess&)> prepare = {}, const QString& program = PeerProgram()) {
    if (prepare) prepare(FProcess);
    FFolder = WinMsgFolder();
    FProcess.start(program, {QStringLiteral("recv"), FDir.filePath("records")});
  }
  ~TReceiverPeer() {
    if (FProcess.state() != QProcess::NotRunning) {
      FProcess.kill();
      FProcess.waitForFinished(5000);
    }
    // A peer that did not end cleanly leaves its socket and lock file behind.
    if (FHandle > 0 && !FFolder.isEmpty() && FProcess.exitStatus() == QProcess::CrashExit) {
      QFile::remove(FFolder + "/" + QString::number(FHandle) + ".sock");
      QFile::remove(FFolder + "/" + QString::number(FHandle) + ".lock");
    }
  }
  // The handle it printed, 0 when it did not start.
  HWND Handle() {
    while (FHandle == 0 && FProcess.waitForReadyRead(10000)) {
      while (FProcess.canReadLine()) {
        const QByteArray line = FProcess.readLine().trimmed();
        if (line.startsWith("HWND ")) FHandle = line.mid(5).toInt();
      }
    }
    return FHandle;
  }
  QProcess& Process() { return FProcess; }
  // A file of the peer's own folder, there from before the peer starts until it is gone.
  QString FilePath(const QString& name) const { return FDir.filePath(name); }

  // Sends MSG_FINISH, waits for the peer's exit and reads what it recorded.
  std::vector<TRecord> Finish() {
    std::vector<TRecord> records;
    const LRESULT count = SendMessage(Handle(), MSG_FINISH, 0, 0);
    EXPECT_TRUE(FProcess.waitForFinished(10000));
    QFile f(FDir.filePath("records"));
    if (!f.open(QIODevice::ReadOnly)) {
      ADD_FAILURE() << "peer wrote no records";
      return records;
    }
    QDataStream in(&f);
    qint64 n = 0;
    in >> n;
    for (qint64 i = 0; i < n; ++i) {
      qint8 kind;
      TRecord r;
      in >> kind >> r.Value >> r.Bytes;
      r.Kind = char(kind);
      records.push_back(r);
    }
    EXPECT_EQ(count, LRESULT(records.size()));
    return records;
  }

 private:
  QTemporaryDir FDir;
  QString FFolder;
  QProcess FProcess;
  HWND FHandle = 0;
};

inline QByteArray Utf16Bytes(const QString& s) {
  return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

inline QString SocketOf(HWND h) { return WinMsgFolder() + "/" + QString::number(h) + ".sock"; }

inline sockaddr_un AddressOf(const QString& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, QFile::encodeName(path).constData(), sizeof(addr.sun_path) - 1);
  return addr;
}

// A blocking connection to the socket at `path`, -1 when nobody listens.
inline int RawConnect(const QString& path, int flags = 0) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
  const sockaddr_un addr = AddressOf(path);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A socket listening on a handle nobody holds, for a test that plays the receiver itself;
// closed and removed with the object.
class TOwnListener {
 public:
  TOwnListener() {
    do {
      FHandle = QRandomGenerator::global()->bounded(1, INT32_MAX);
    } while (QFile::exists(SocketOf(FHandle)));
    FFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un addr = AddressOf(SocketOf(FHandle));
    FListening = ::bind(FFd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0 &&
                 ::listen(FFd, 4) == 0;
  }
  ~TOwnListener() {
    ::close(FFd);
    ::unlink(QFile::encodeName(SocketOf(FHandle)).constData());
  }
  bool Listening() const { return FListening; }
  HWND Handle() const { return FHandle; }
  int Fd() const { return FFd; }

 private:
  HWND FHandle = 0;
  int FFd = -1;
  bool FListening = false;
};

// What the receiver answers on fd within the time: the reply's result, or nullopt when it
// closed the connection without one.
inline std::optional<qint64> AwaitReply(int fd, int timeoutMs = 5000) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) != 1) return std::nullopt;
  winmsgimpl::TReplyFrame reply{};
  if (::recv(fd, &reply, sizeof(reply), MSG_WAITALL) != ssize_t(sizeof(reply))) return std::nullopt;
  return reply.Result;
}

// The header of a console line of `bytes` for `target` that waits for its answer.
inline winmsgimpl::TFrameHeader LineFrame(HWND target, const QByteArray& bytes) {
  winmsgimpl::TFrameHeader h{};
  h.Magic = winmsgimpl::FRAME_MAGIC;
  h.Version = winmsgimpl::WIRE_VERSION;
  h.Flags = winmsgimpl::FlagReply | winmsgimpl::FlagCopyData | winmsgimpl::FlagLpData;
  h.Target = target;
  h.Msg = WM_COPYDATA;
  h.CbData = std::uint32_t(bytes.size());
  return h;
}

inline QByteArray Bytes(const winmsgimpl::TFrameHeader& h) {
  return QByteArray(reinterpret_cast<const char*>(&h), sizeof(h));
}

}  // namespace winmsgtest
