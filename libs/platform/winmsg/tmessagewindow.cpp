#include "libs/platform/winmsg/tmessagewindow.h"

#include <QByteArray>
#include <QEvent>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <exception>
#include <functional>
#include <new>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "libs/platform/winmsg/winmsgwire.h"

using namespace winmsgimpl;

namespace {

// A share of the window's time per turn of the event loop, so one busy sender cannot starve
// the others: bytes and frames read from one connection, connections accepted.
constexpr std::size_t ReadPerTurn = 1024 * 1024;
constexpr int FramesPerTurn = 64;
constexpr int AcceptsPerTurn = 32;
// How long accepting stops when the process is out of descriptors.
constexpr int AcceptPauseMs = 100;
// Connections a window keeps at least, however short of descriptors the process is.
constexpr std::size_t MinConnections = 8;
constexpr std::int64_t DroppedLogEveryMs = 10000;
// A read takes up to this much beyond the header it waits for, so that a small frame comes in
// with one call; a payload kept for the next frame stays within it.
constexpr std::size_t ReadAhead = 4096;
// A payload buffer up to this size is kept for the connection's next frame.
constexpr qsizetype KeptPayload = 64 * 1024;
// Sending an answer takes a microsecond or so; one that took longer than this was most
// likely interrupted by the sender it woke, running on the same processor.
constexpr auto AnswerSentLong = std::chrono::microseconds(3);

// A read notifier that runs its function straight from the activation event. The window's
// receive path runs once per message; the activated signals with their connections would add
// half as much again to it.
class TReadNotifier final : public QSocketNotifier {
 public:
  TReadNotifier(int fd, QObject* parent, std::function<void()> activated)
      : QSocketNotifier(fd, QSocketNotifier::Read, parent), FActivated(std::move(activated)) {}

 protected:
  bool event(QEvent* e) override {
    if (e->type() != QEvent::SockAct && e->type() != QEvent::SockClose) return QSocketNotifier::event(e);
    FActivated();
    return true;
  }

 private:
  std::function<void()> FActivated;
};

}  // namespace

// Reads one frame at a time: the header, then exactly the payload it declares.
struct TMessageWindow::TConnection {
  int Fd = -1;
  QSocketNotifier* Notifier = nullptr;
  TFrameHeader Header{};
  std::size_t HeaderGot = 0;
  TRequest Request;  // from Header once it is complete
  QByteArray Data;   // the payload, then two NUL bytes
  std::size_t DataGot = 0;
  // Bytes read ahead of the frame being taken in, [AheadFrom, AheadTo) of Ahead.
  char Ahead[ReadAhead];
  std::size_t AheadFrom = 0, AheadTo = 0;
  bool Busy = false;    // being read, or a frame of it being handled
  bool Paused = false;  // its notifier is off while a nested event loop runs
  std::uint64_t LastActive = 0;

  bool HeaderDone() const { return HeaderGot == sizeof(TFrameHeader); }
  bool FrameDone() const { return HeaderDone() && DataGot == Request.CbData; }
  std::size_t Buffered() const { return HeaderGot + DataGot + (AheadTo - AheadFrom); }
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

TMessageWindow::TMessageWindow(QObject* parent)
    : QObject(parent), FMaxConnections(MAX_CONNECTIONS) {
  Register();
}

QObject* TMessageWindow::WindowObjectOf(HWND h) {
  if (h <= 0) return nullptr;
  std::lock_guard lock(WindowTableMutex());
  const auto it = WindowTable().find(h);
  return it == WindowTable().end() ? nullptr : it->second->FWindowObject.data();
}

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
  FListenNotifier = new TReadNotifier(FListenFd, this, [this] { AcceptConnections(); });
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
  for (int accepted = 0; accepted < AcceptsPerTurn; ++accepted) {
    while (FConnections.size() >= FMaxConnections) {
      if (!DropIdlest()) {
        // Every connection is busy or has bytes waiting: accept again once one is done.
        FWaitingForRoom = true;
        UpdateListening();
        return;
      }
    }
    const int fd = ::accept4(FListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // The notifier would fire again at once: keep fewer connections, and wait a little.
        const std::size_t fewer = std::max(MinConnections, FConnections.size() * 3 / 4);
        if (fewer < FMaxConnections) {
          qWarning("winmsg: window %d cannot accept connections (%s); it keeps %zu at most now",
                   FHandle, std::strerror(errno), fewer);
          FMaxConnections = fewer;
        }
        PauseAccepting();
      }
      return;  // EAGAIN: nobody else waiting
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
    c->LastActive = ++FTick;
    TConnection* raw = c.get();
    c->Notifier = new TReadNotifier(fd, this, [this, raw] { ConnectionReadable(raw); });
    FConnections.push_back(std::move(c));
  }
}

void TMessageWindow::PauseAccepting() {
  if (FAcceptPaused) return;
  FAcceptPaused = true;
  UpdateListening();
  QTimer::singleShot(AcceptPauseMs, this, [this] {
    FAcceptPaused = false;
    UpdateListening();
  });
}

void TMessageWindow::RoomMayHaveBeenMade() {
  if (!FWaitingForRoom) return;
  FWaitingForRoom = false;
  UpdateListening();
}

void TMessageWindow::UpdateListening() {
  FListenNotifier->setEnabled(!FAcceptPaused && !FWaitingForRoom);
}

void TMessageWindow::ConnectionReadable(TConnection* c) {
  if (c->Busy) {
    // A handler of this connection runs a nested event loop: the bytes wait until it is done,
    // and the notifier stays off meanwhile so that the loop does not spin on them.
    c->Notifier->setEnabled(false);
    c->Paused = true;
    return;
  }
  c->Busy = true;
  std::size_t budget = ReadPerTurn;
  int frames = FramesPerTurn;
  // A read that filled less than it asked for emptied the socket: asking again would only
  // answer EAGAIN, and the notifier tells when more comes.
  bool drained = false;
  for (;;) {
    // A complete frame is handled before anything else is read, even when the sender has
    // gone meanwhile: posted messages followed by the sender's exit must not be lost.
    if (c->FrameDone()) {
      bool senderMayHaveRun = false;
      if (!HandleFrame(c, &senderMayHaveRun)) return;
      // The sender the answer woke may have run at once and sent its next message already:
      // one more read takes that without a turn of the event loop.
      if (senderMayHaveRun) drained = false;
      if (--frames == 0) {
        // Frames already read ahead are not announced by the socket again.
        if (c->AheadFrom < c->AheadTo) {
          QMetaObject::invokeMethod(this, [this, c] {
            for (const auto& k : FConnections)
              if (k.get() == c) return ConnectionReadable(c);
          }, Qt::QueuedConnection);
        }
        break;
      }
      continue;
    }
    char* into;
    std::size_t want;
    if (!c->HeaderDone()) {
      into = reinterpret_cast<char*>(&c->Header) + c->HeaderGot;
      want = sizeof(TFrameHeader) - c->HeaderGot;
    } else {
      into = c->Data.data() + c->DataGot;
      want = c->Request.CbData - c->DataGot;
    }
    std::size_t n;
    if (c->AheadFrom < c->AheadTo) {
      n = std::min(want, c->AheadTo - c->AheadFrom);
      std::memcpy(into, c->Ahead + c->AheadFrom, n);
      c->AheadFrom += n;
    } else {
      if (budget == 0 || drained) break;
      // A short rest (a header, a small payload) comes in through the read-ahead, together
      // with what follows it; a long payload straight into its buffer.
      const bool ahead = want < ReadAhead;
      const std::size_t ask = std::min(ahead ? ReadAhead : want, budget);
      const ssize_t got = ::recv(c->Fd, ahead ? c->Ahead : into, ask, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (got <= 0) {
        if (c->Buffered() > 0) qWarning("winmsg: window %d dropped an incomplete frame", FHandle);
        CloseConnection(c);
        return;
      }
      budget -= std::size_t(got);
      drained = std::size_t(got) < ask;
      c->LastActive = ++FTick;
      if (ahead) {
        c->AheadFrom = 0;
        c->AheadTo = std::size_t(got);
        continue;
      }
      n = std::size_t(got);
    }
    if (c->HeaderDone()) {
      c->DataGot += n;
    } else {
      c->HeaderGot += n;
      if (!c->HeaderDone()) continue;
      if (const char* fault = DecodeRequest(c->Header, FHandle, &c->Request)) {
        // The stream cannot be resynchronised after a bad header: drop the connection.
        qWarning("winmsg: window %d dropped a malformed frame (%s)", FHandle, fault);
        CloseConnection(c);
        return;
      }
      if (c->Request.HasData) {
        try {
          // Pages of the payload are only touched as its bytes arrive; a small buffer of an
          // earlier frame is used again.
          c->Data.resize(qsizetype(c->Request.CbData) + 2);
        } catch (const std::bad_alloc&) {
          qWarning("winmsg: window %d has no memory for a frame of %u bytes", FHandle,
                   c->Request.CbData);
          CloseConnection(c);
          return;
        }
        // Two NUL bytes after the data, as a UTF-16 text's sender has them.
        c->Data[c->Request.CbData] = '\0';
        c->Data[c->Request.CbData + 1] = '\0';
      }
    }
    if (!KeepWithinBuffer(c)) return;
  }
  c->Busy = false;
  if (c->Paused) {
    c->Paused = false;
    c->Notifier->setEnabled(true);
  }
  RoomMayHaveBeenMade();  // c may be idle now
}

bool TMessageWindow::HandleFrame(TConnection* c, bool* senderMayHaveRun) {
  const TRequest r = c->Request;
  LPARAM lParam = r.LParam;
  COPYDATASTRUCT cds{};
  if (r.CopyData) {
    cds.dwData = r.DwData;
    if (r.HasData) {
      cds.lpData = c->Data.data();
      cds.cbData = r.CbData;
    }
    lParam = reinterpret_cast<LPARAM>(&cds);
  }
  // The connection stays as it is while the handler runs (it is Busy): its data is valid
  // during the call and counts against the window's buffer.
  const std::shared_ptr<bool> alive = FAlive;
  const LRESULT result = Deliver(this, r.Msg, r.WParam, lParam);
  if (!*alive) return false;
  c->HeaderGot = 0;
  c->DataGot = 0;
  if (c->Data.capacity() > KeptPayload) c->Data = QByteArray();

  if (r.WantsReply) {
    const TReplyFrame reply{REPLY_MAGIC, WIRE_VERSION, 0, std::int64_t(result)};
    // One answer is outstanding at most, so the socket has room for it.
    const auto sending = std::chrono::steady_clock::now();
    if (::send(c->Fd, &reply, sizeof(reply), MSG_NOSIGNAL | MSG_DONTWAIT) != sizeof(reply)) {
      CloseConnection(c);
      return false;
    }
    *senderMayHaveRun = std::chrono::steady_clock::now() - sending > AnswerSentLong;
  }
  return true;
}

bool TMessageWindow::KeepWithinBuffer(TConnection* reading) {
  for (;;) {
    std::size_t total = 0;
    TConnection* greediest = nullptr;
    for (const auto& c : FConnections) {
      total += c->Buffered();
      // Connections handling a message further up the stack must stay.
      if (c.get() != reading && c->Busy) continue;
      if (!greediest || c->Buffered() > greediest->Buffered()) greediest = c.get();
    }
    if (total <= MAX_BUFFERED || !greediest || greediest->Buffered() == 0) return true;
    NoteDropped("buffering the most");
    CloseConnection(greediest);
    if (greediest == reading) return false;
  }
}

bool TMessageWindow::DropIdlest() {
  std::vector<TConnection*> idle;
  for (const auto& c : FConnections)
    if (!c->Busy) idle.push_back(c.get());
  std::sort(idle.begin(), idle.end(),
            [](const TConnection* a, const TConnection* b) { return a->LastActive < b->LastActive; });
  for (TConnection* c : idle) {
    // Bytes waiting may be a message its sender has just written: that one is not idle.
    int waiting = 0;
    if (::ioctl(c->Fd, FIONREAD, &waiting) == 0 && waiting > 0) continue;
    NoteDropped("idle longest");
    CloseConnection(c);
    return true;
  }
  return false;
}

void TMessageWindow::CloseConnection(TConnection* c) {
  for (auto it = FConnections.begin(); it != FConnections.end(); ++it) {
    if (it->get() != c) continue;
    // The notifier may be the one whose signal is running.
    c->Notifier->setEnabled(false);
    c->Notifier->deleteLater();
    ::close(c->Fd);
    FConnections.erase(it);
    RoomMayHaveBeenMade();
    return;
  }
}

void TMessageWindow::NoteDropped(const char* why) {
  ++FDropped;
  const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
  if (FDroppedLoggedMs != 0 && now - FDroppedLoggedMs < DroppedLogEveryMs) return;
  qWarning("winmsg: window %d has too many senders; dropped %d connection(s), the last one %s",
           FHandle, FDropped, why);
  FDropped = 0;
  FDroppedLoggedMs = now;
}
