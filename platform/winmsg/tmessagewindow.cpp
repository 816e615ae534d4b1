#include "platform/winmsg/tmessagewindow.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QSocketNotifier>

#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/winmsg/winmsgwire.h"

using namespace winmsgimpl;

struct TMessageWindow::TConnection {
  int Fd = -1;
  QSocketNotifier* Notifier = nullptr;
  QByteArray Buffer;
  qsizetype Pos = 0;  // start of the first frame not yet handled
  bool Busy = false;  // a frame of this connection is being handled
};

namespace winmsgimpl {

LRESULT Deliver(TMessageWindow* window, UINT msg, WPARAM wParam, LPARAM lParam) {
  try {
    return window->WndProc(msg, wParam, lParam);
  } catch (const std::exception& e) {
    qWarning("winmsg: handler of window %d failed on message 0x%x: %s", window->Handle(), msg,
             e.what());
  } catch (...) {
    qWarning("winmsg: handler of window %d failed on message 0x%x", window->Handle(), msg);
  }
  return 0;
}

}  // namespace winmsgimpl

TMessageWindow::TMessageWindow(QObject* parent) : QObject(parent) { Register(); }

TMessageWindow::~TMessageWindow() {
  *FAlive = false;
  {
    std::lock_guard lock(WindowTableMutex());
    WindowTable().erase(FHandle);
  }
  // Senders waiting on a connection see it close and answer 0.
  for (auto& c : FConnections) {
    delete c->Notifier;
    ::close(c->Fd);
  }
  FConnections.clear();
  delete FListenNotifier;
  if (FListenFd >= 0) {
    ::close(FListenFd);
    ::unlink(FSocketPath.c_str());
  }
  if (FLockFd >= 0) {
    // Unlinked while still locked; a claimer that opened the old file sees the mismatch.
    ::unlink(FLockPath.c_str());
    ::close(FLockFd);
  }
}

LRESULT TMessageWindow::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  return FHandler ? FHandler(msg, wParam, lParam) : 0;
}

void TMessageWindow::Register() {
  std::string folder;
  if (SocketFolder(TFolderUse::Listen, &folder)) {
    for (int attempt = 0; attempt < 64 && FHandle == 0; ++attempt) {
      const HWND h = QRandomGenerator::global()->bounded(1, INT_MAX);
      if (ClaimHandle(folder, h)) {
        std::lock_guard lock(WindowTableMutex());
        if (WindowTable().emplace(h, this).second) {
          FHandle = h;
          break;
        }
      }
      // Taken in this process by a window without a socket: give this claim back.
      if (FListenFd >= 0) {
        ::close(FListenFd);
        ::unlink(FSocketPath.c_str());
        FListenFd = -1;
      }
      if (FLockFd >= 0) {
        ::unlink(FLockPath.c_str());
        ::close(FLockFd);
        FLockFd = -1;
      }
    }
  }
  if (FHandle == 0) {
    qWarning("winmsg: window reachable inside this process only");
    std::lock_guard lock(WindowTableMutex());
    HWND h;
    do {
      h = QRandomGenerator::global()->bounded(1, INT_MAX);
    } while (!WindowTable().emplace(h, this).second);
    FHandle = h;
    return;
  }
  FListenNotifier = new QSocketNotifier(FListenFd, QSocketNotifier::Read, this);
  connect(FListenNotifier, &QSocketNotifier::activated, this, [this] { AcceptConnections(); });
}

// A handle belongs to whoever holds the lock on its lock file; the kernel drops the lock when
// the holder dies, so a crashed process's handles become free again.
bool TMessageWindow::ClaimHandle(const std::string& folder, HWND h) {
  const std::string lockPath = LockPath(folder, h);
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  struct stat opened {}, named {};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &opened) != 0 ||
      ::stat(lockPath.c_str(), &named) != 0 || opened.st_ino != named.st_ino ||
      opened.st_dev != named.st_dev) {
    ::close(fd);
    return false;
  }
  const std::string sockPath = SocketPath(folder, h);
  ::unlink(sockPath.c_str());  // left by a holder that died
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, sockPath.c_str(), sizeof(addr.sun_path) - 1);
  if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
      ::chmod(sockPath.c_str(), 0600) != 0 || ::listen(s, SOMAXCONN) != 0) {
    qWarning("winmsg: cannot listen on %s: %s", sockPath.c_str(), std::strerror(errno));
    if (s >= 0) ::close(s);
    ::unlink(sockPath.c_str());
    ::unlink(lockPath.c_str());
    ::close(fd);
    return false;
  }
  FLockFd = fd;
  FLockPath = lockPath;
  FListenFd = s;
  FSocketPath = sockPath;
  return true;
}

void TMessageWindow::AcceptConnections() {
  for (;;) {
    const int fd = ::accept4(FListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // EAGAIN, or out of descriptors: the notifier fires again
    }
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::geteuid()) {
      qWarning("winmsg: window %d refused a connection of user %u", FHandle, cred.uid);
      ::close(fd);
      continue;
    }
    auto c = std::make_unique<TConnection>();
    c->Fd = fd;
    c->Notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    TConnection* raw = c.get();
    connect(c->Notifier, &QSocketNotifier::activated, this, [this, raw] { ConnectionReadable(raw); });
    FConnections.push_back(std::move(c));
  }
}

void TMessageWindow::ConnectionReadable(TConnection* c) {
  if (c->Busy) return;
  c->Busy = true;
  c->Notifier->setEnabled(false);
  constexpr qsizetype Chunk = 64 * 1024;
  for (;;) {
    const qsizetype old = c->Buffer.size();
    c->Buffer.resize(old + Chunk);
    const ssize_t n = ::recv(c->Fd, c->Buffer.data() + old, Chunk, 0);
    c->Buffer.resize(old + std::max<ssize_t>(n, 0));
    if (n < 0 && errno == EINTR) continue;
    const bool ended = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    // Frames already complete are handled even when the sender has gone: posted messages
    // followed by the sender's exit must not be lost.
    if (!HandleFrames(c)) return;
    if (ended) {
      if (c->Buffer.size() > c->Pos)
        qWarning("winmsg: window %d dropped an incomplete frame", FHandle);
      CloseConnection(c);
      return;
    }
    if (n < 0) break;  // nothing more to read now
  }
  c->Busy = false;
  c->Notifier->setEnabled(true);
}

bool TMessageWindow::HandleFrames(TConnection* c) {
  for (;;) {
    const qsizetype avail = c->Buffer.size() - c->Pos;
    if (avail < qsizetype(sizeof(TFrameHeader))) break;
    TFrameHeader h;
    std::memcpy(&h, c->Buffer.constData() + c->Pos, sizeof(h));
    TRequest r;
    if (const char* fault = DecodeRequest(h, FHandle, &r)) {
      // The stream cannot be resynchronised after a bad header: drop the connection.
      qWarning("winmsg: window %d dropped a malformed frame (%s)", FHandle, fault);
      CloseConnection(c);
      return false;
    }
    const qsizetype total = sizeof(TFrameHeader) + qsizetype(r.CbData);
    if (avail < total) break;

    COPYDATASTRUCT cds{};
    QByteArray data;
    LPARAM lParam = r.LParam;
    if (r.CopyData) {
      if (r.HasData) {
        // Two NUL bytes after the data, as a UTF-16 text's sender has them.
        data = QByteArray(c->Buffer.constData() + c->Pos + sizeof(TFrameHeader), r.CbData);
        data.append(2, '\0');
        cds.lpData = data.data();
        cds.cbData = r.CbData;
      }
      cds.dwData = r.DwData;
      lParam = reinterpret_cast<LPARAM>(&cds);
    }
    c->Pos += total;
    if (c->Pos == c->Buffer.size()) {
      c->Buffer.resize(0);  // keeps the allocation for the next frames
      c->Pos = 0;
    }

    const std::shared_ptr<bool> alive = FAlive;
    const LRESULT result = Deliver(this, r.Msg, r.WParam, lParam);
    if (!*alive) return false;

    if (r.WantsReply) {
      const TReplyFrame reply{REPLY_MAGIC, WIRE_VERSION, 0, std::int64_t(result)};
      // One answer is outstanding at most, so the socket has room for it.
      if (::send(c->Fd, &reply, sizeof(reply), MSG_NOSIGNAL | MSG_DONTWAIT) != sizeof(reply)) {
        CloseConnection(c);
        return false;
      }
    }
  }
  if (c->Pos > 0 && c->Pos >= c->Buffer.size() / 2) {
    c->Buffer.remove(0, c->Pos);
    c->Pos = 0;
  }
  return true;
}

void TMessageWindow::CloseConnection(TConnection* c) {
  for (auto it = FConnections.begin(); it != FConnections.end(); ++it) {
    if (it->get() != c) continue;
    // The notifier may be the one whose signal is running.
    c->Notifier->setEnabled(false);
    c->Notifier->deleteLater();
    ::close(c->Fd);
    FConnections.erase(it);
    return;
  }
}
