#include "libs/platform/winmsg/winmsg.h"

#include <QByteArray>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "libs/platform/winmsg/tmessagewindow.h"
#include "libs/platform/winmsg/winmsgwire.h"

using namespace winmsgimpl;

namespace {

using TClock = std::chrono::steady_clock;

// WM_COPYDATA content copied out of the sender's memory, so the receiver never depends on it
// (a posted message, or a send that timed out while queued).
struct TCopyData {
  bool HasStruct = false;
  bool HasData = false;
  std::intptr_t DwData = 0;
  QByteArray Bytes;

  static TCopyData From(UINT msg, LPARAM lParam) {
    TCopyData d;
    if (msg != WM_COPYDATA || lParam == 0) return d;
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    d.HasStruct = true;
    d.DwData = cds->dwData;
    if (cds->lpData) {
      d.HasData = true;
      d.Bytes = QByteArray(static_cast<const char*>(cds->lpData), qsizetype(cds->cbData));
      d.Bytes.append(2, '\0');
    }
    return d;
  }

  // The lParam the receiver sees; `cds` must live during the call.
  LPARAM Param(LPARAM original, COPYDATASTRUCT* cds) {
    if (!HasStruct) return original;
    cds->dwData = DwData;
    cds->cbData = HasData ? std::uint32_t(Bytes.size() - 2) : 0;
    cds->lpData = HasData ? Bytes.data() : nullptr;
    return reinterpret_cast<LPARAM>(cds);
  }
};

struct TSendState {
  std::mutex M;
  std::condition_variable C;
  bool Done = false;
  bool Answered = false;
  LRESULT Result = 0;

  void Finish(bool answered, LRESULT result) {
    std::lock_guard lock(M);
    if (Done) return;
    Done = true;
    Answered = answered;
    Result = result;
    C.notify_all();
  }
};

// Travels inside the queued call. When Qt discards the call unrun (the window was destroyed
// first), the ticket's end still wakes the sender, with no answer.
struct TSendTicket {
  std::shared_ptr<TSendState> State;
  explicit TSendTicket(std::shared_ptr<TSendState> s) : State(std::move(s)) {}
  ~TSendTicket() { State->Finish(false, 0); }
};

// Delivery to a window of this process. False when the handle is not one of ours.
bool SendInProcess(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT timeoutMs,
                   bool* answered, LRESULT* result) {
  std::unique_lock lock(WindowTableMutex());
  const auto it = WindowTable().find(hWnd);
  if (it == WindowTable().end()) return false;
  TMessageWindow* window = it->second;
  if (window->thread() == QThread::currentThread()) {
    // Only this thread may destroy the window, so it stays valid without the lock.
    lock.unlock();
    *result = Deliver(window, msg, wParam, lParam);
    *answered = true;
    return true;
  }
  auto state = std::make_shared<TSendState>();
  auto ticket = std::make_shared<TSendTicket>(state);
  QMetaObject::invokeMethod(
      window,
      [window, ticket, msg, wParam, lParam, data = TCopyData::From(msg, lParam)]() mutable {
        COPYDATASTRUCT cds{};
        ticket->State->Finish(true, Deliver(window, msg, wParam, data.Param(lParam, &cds)));
      },
      Qt::QueuedConnection);
  ticket.reset();
  lock.unlock();

  std::unique_lock wait(state->M);
  state->C.wait_for(wait, std::chrono::milliseconds(timeoutMs), [&] { return state->Done; });
  *answered = state->Answered;
  *result = state->Answered ? state->Result : 0;
  return true;
}

bool PostInProcess(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, bool* posted) {
  std::lock_guard lock(WindowTableMutex());
  const auto it = WindowTable().find(hWnd);
  if (it == WindowTable().end()) return false;
  TMessageWindow* window = it->second;
  *posted = QMetaObject::invokeMethod(
      window,
      [window, msg, wParam, lParam, data = TCopyData::From(msg, lParam)]() mutable {
        COPYDATASTRUCT cds{};
        Deliver(window, msg, wParam, data.Param(lParam, &cds));
      },
      Qt::QueuedConnection);
  return true;
}

// ---- across processes ----

int RemainingMs(TClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
  return int(std::clamp<long long>(left.count(), 0, INT32_MAX));
}

// A blocking read of a kept connection waits at most this long (its SO_RCVTIMEO). The kernel
// keeps such a time-out in coarse timer ticks and may end it late by an eighth of it, so it
// only ever covers the start of a wait that has more than twice as long left; poll, which
// keeps time precisely, waits out the rest.
constexpr int QuickWaitMs = 50;

// -1 when nobody listens on the handle's socket (answered at once), or the time-out passed.
int Connect(HWND hWnd, TClock::time_point deadline) {
  std::string folder;
  if (!SocketFolder(TFolderUse::Connect, &folder)) return -1;
  const std::string path = SocketPath(folder, hWnd);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  for (;;) {
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
      // Answers are awaited with a blocking read bounded by SO_RCVTIMEO (see ReadAll); where
      // the time-out cannot be set the socket stays non-blocking and ReadAll polls instead.
      const timeval quick{0, QuickWaitMs * 1000};
      if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &quick, sizeof(quick)) == 0)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    if (errno == EINTR) continue;
    // A full backlog: the receiver is alive but behind.
    if (errno == EAGAIN && RemainingMs(deadline) > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    ::close(fd);
    return -1;
  }
}

// Connections of this thread, kept for the next message to the same handle.
class TConnectionCache {
 public:
  ~TConnectionCache() {
    for (auto& [h, fd] : FItems) ::close(fd);
  }
  // A kept connection the receiver has closed (or written to unasked) is not usable. A peek
  // that finds nothing to read tells so as a poll would, for a little less.
  int Take(HWND hWnd) {
    for (auto it = FItems.begin(); it != FItems.end(); ++it) {
      if (it->first != hWnd) continue;
      const int fd = it->second;
      FItems.erase(it);
      char unasked;
      if (::recv(fd, &unasked, 1, MSG_PEEK | MSG_DONTWAIT) >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
        ::close(fd);
        return -1;
      }
      return fd;
    }
    return -1;
  }
  void Put(HWND hWnd, int fd) {
    if (FItems.size() >= 8) {
      ::close(FItems.front().second);
      FItems.erase(FItems.begin());
    }
    FItems.emplace_back(hWnd, fd);
  }

 private:
  std::vector<std::pair<HWND, int>> FItems;
};

thread_local TConnectionCache Connections;

enum class TIo { Ok, Closed, TimedOut };

TIo WriteAll(int fd, iovec* iov, int count, TClock::time_point deadline, bool* wroteAny) {
  while (count > 0) {
    ssize_t n;
    if (count == 1) {
      n = ::send(fd, iov->iov_base, iov->iov_len, MSG_NOSIGNAL | MSG_DONTWAIT);
    } else {
      msghdr m{};
      m.msg_iov = iov;
      m.msg_iovlen = size_t(count);
      n = ::sendmsg(fd, &m, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return TIo::Closed;
      pollfd p{fd, POLLOUT, 0};
      const int left = RemainingMs(deadline);
      if (left == 0 || ::poll(&p, 1, left) == 0) return TIo::TimedOut;
      continue;
    }
    *wroteAny = true;
    size_t done = size_t(n);
    while (count > 0 && done >= iov->iov_len) {
      done -= iov->iov_len;
      ++iov;
      --count;
    }
    if (count > 0) {
      iov->iov_base = static_cast<char*>(iov->iov_base) + done;
      iov->iov_len -= done;
    }
  }
  return TIo::Ok;
}

// Answers a sender waits for asleep at most after asking in vain (see ReadAll).
constexpr int MaxSpinsSkipped = 64;

// Whether this process may run on more than one processor (see AnswerSpinUs).
bool MaySpin() {
  static const bool several = [] {
    cpu_set_t set;
    return ::sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 1;
  }();
  return several;
}

// Waits for the answer: first asking for it without sleeping while it may come soon (see
// AnswerSpinUs), then in the read itself: one call where a poll and a read would take two, and
// the wake-up goes straight to the reader. Where the blocking read may not wait (little time
// left, or it has waited in vain once) poll waits and a non-blocking read follows.
TIo ReadAll(int fd, void* buffer, size_t size, TClock::time_point deadline) {
  auto* p = static_cast<char*>(buffer);
  // Asking pays only while answers come within it: after one that did not, this thread goes
  // straight to sleep for its next answers, for twice as many after each further miss (up to
  // MaxSpinsSkipped), so that a slow receiver or a busy machine costs the sender little.
  thread_local int skip = 0, backoff = 1;
  if (skip > 0) {
    --skip;
  } else if (MaySpin()) {
    const auto spin = std::chrono::microseconds(AnswerSpinUs.load(std::memory_order_relaxed));
    const auto spinUntil = std::min(deadline, TClock::now() + spin);
    do {
      const ssize_t n = ::recv(fd, p, size, MSG_DONTWAIT);
      if (n > 0) {
        p += n;
        size -= size_t(n);
        if (size == 0) {
          backoff = 1;
          return TIo::Ok;
        }
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
        return TIo::Closed;
      }
    } while (TClock::now() < spinUntil);
    skip = backoff;
    backoff = std::min(2 * backoff, MaxSpinsSkipped);
  }
  bool quick = true;
  while (size > 0) {
    const bool blocking = quick && RemainingMs(deadline) > 2 * QuickWaitMs;
    if (!blocking) {
      pollfd pf{fd, POLLIN, 0};
      int ready;
      while ((ready = ::poll(&pf, 1, RemainingMs(deadline))) < 0 && errno == EINTR) {
      }
      if (ready == 0) return TIo::TimedOut;
    }
    const ssize_t n = ::recv(fd, p, size, blocking ? 0 : MSG_DONTWAIT);
    if (n > 0) {
      p += n;
      size -= size_t(n);
      continue;
    }
    if (n == 0) return TIo::Closed;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return TIo::Closed;
    quick = false;
  }
  return TIo::Ok;
}

// Sends one frame to another process's window; with wantReply waits for its answer.
bool SendAcross(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, bool wantReply,
                UINT timeoutMs, LRESULT* result) {
  const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
  if (!CrossesProcesses(msg)) {
    qWarning("winmsg: message 0x%x cannot go to window %d of another process", msg, hWnd);
    return false;
  }
  // The receiver refuses such a frame: it would hand its window a null COPYDATASTRUCT.
  if (msg == WM_COPYDATA && lParam == 0) {
    qWarning("winmsg: WM_COPYDATA without a COPYDATASTRUCT cannot go to window %d of another process", hWnd);
    return false;
  }
  TFrameHeader h{};
  h.Magic = FRAME_MAGIC;
  h.Version = WIRE_VERSION;
  h.Flags = wantReply ? FlagReply : 0;
  h.Target = hWnd;
  h.Msg = msg;
  h.WParam = std::uint64_t(wParam);
  const void* payload = nullptr;
  if (msg == WM_COPYDATA) {
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    h.Flags |= FlagCopyData;
    h.DwData = std::int64_t(cds->dwData);
    if (cds->lpData) {
      h.Flags |= FlagLpData;
      h.CbData = cds->cbData;
      payload = cds->lpData;
    }
    if (h.CbData > MAX_PAYLOAD) {
      qWarning("winmsg: WM_COPYDATA of %u bytes is too large to send", h.CbData);
      return false;
    }
  } else {
    h.LParam = std::int64_t(lParam);
  }

  char small[4096];
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = Connections.Take(hWnd);
    const bool kept = fd >= 0;
    if (!kept) fd = Connect(hWnd, deadline);
    if (fd < 0) return false;

    // A small frame goes out as one piece: send takes less than sendmsg with its vector.
    iovec iov[2] = {{&h, sizeof(h)}, {const_cast<void*>(payload), h.CbData}};
    int pieces = h.CbData ? 2 : 1;
    if (pieces == 2 && sizeof(h) + h.CbData <= sizeof(small)) {
      std::memcpy(small, &h, sizeof(h));
      std::memcpy(small + sizeof(h), payload, h.CbData);
      iov[0] = {small, sizeof(h) + h.CbData};
      pieces = 1;
    }
    bool wroteAny = false;
    const TIo w = WriteAll(fd, iov, pieces, deadline, &wroteAny);
    if (w != TIo::Ok) {
      ::close(fd);
      // A kept connection the receiver closed meanwhile took nothing: try a fresh one.
      if (w == TIo::Closed && kept) continue;
      return false;
    }
    if (!wantReply) {
      Connections.Put(hWnd, fd);
      return true;
    }
    TReplyFrame reply{};
    if (ReadAll(fd, &reply, sizeof(reply), deadline) != TIo::Ok) {
      ::close(fd);
      return false;
    }
    if (const char* fault = DecodeReply(reply, result)) {
      qWarning("winmsg: window %d answered with a malformed reply (%s)", hWnd, fault);
      ::close(fd);
      return false;
    }
    Connections.Put(hWnd, fd);
    return true;
  }
  return false;
}

}  // namespace

bool SendMessageTimeout(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT timeoutMs,
                        LRESULT* result) {
  LRESULT r = 0;
  bool answered = false;
  if (hWnd > 0) {
    if (!SendInProcess(hWnd, msg, wParam, lParam, timeoutMs, &answered, &r))
      answered = SendAcross(hWnd, msg, wParam, lParam, true, timeoutMs, &r);
  }
  if (result) *result = answered ? r : 0;
  return answered;
}

LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  SendMessageTimeout(hWnd, msg, wParam, lParam, SEND_TIMEOUT_MS, &r);
  return r;
}

bool PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hWnd <= 0) return false;
  bool posted = false;
  if (PostInProcess(hWnd, msg, wParam, lParam, &posted)) return posted;
  LRESULT unused = 0;
  return SendAcross(hWnd, msg, wParam, lParam, false, SEND_TIMEOUT_MS, &unused);
}

LRESULT SendConsoleLine(HWND hWnd, const QString& text, bool isError) {
  // A copy of our own: utf16() may reallocate to add the terminator, and it never gives null.
  QString line = text;
  COPYDATASTRUCT cds{};
  cds.dwData = isError ? -1 : 0;
  cds.cbData = std::uint32_t(line.size() * 2);
  cds.lpData = const_cast<ushort*>(line.utf16());
  return SendMessage(hWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
}

bool DecodeConsoleLine(LPARAM lParam, QString* text, bool* isError) {
  if (lParam == 0) return false;
  const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  if (!cds->lpData) return false;
  const auto* p = static_cast<const QChar*>(cds->lpData);
  const qsizetype units = qsizetype(cds->cbData / 2);
  qsizetype len = 0;
  while (len < units && !p[len].isNull()) ++len;
  *text = QString(p, len);
  *isError = static_cast<std::int32_t>(cds->dwData) < 0;
  return true;
}

QString WinMsgFolder() {
  std::string folder;
  if (!SocketFolder(TFolderUse::Listen, &folder)) return QString();
  return QString::fromStdString(folder);
}
