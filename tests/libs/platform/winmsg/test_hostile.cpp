// Senders that break the protocol or flood a receiver in another process.
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "winmsgpeer.h"

using namespace winmsgtest;
using namespace std::chrono;

namespace {

// Whether the receiver answers a console line in time, and how long it took. Sent from a
// thread of its own: a new sender, with a connection of its own.
bool Answers(HWND h, const QString& line, milliseconds timeout, milliseconds* took = nullptr) {
  bool answered = false;
  LRESULT r = 0;
  std::thread([&] {
    QString copy = line;
    COPYDATASTRUCT cds{0, std::uint32_t(copy.size() * 2), const_cast<ushort*>(copy.utf16())};
    const auto start = steady_clock::now();
    answered = SendMessageTimeout(h, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds),
                                  UINT(timeout.count()), &r);
    if (took) *took = duration_cast<milliseconds>(steady_clock::now() - start);
  }).join();
  return answered && r == LineReply(line, false);
}

// Closes the descriptors and gives the process its limit back, however the test ends.
struct TFloodGuard {
  rlimit Saved{};
  std::vector<int> Fds;
  TFloodGuard() { ::getrlimit(RLIMIT_NOFILE, &Saved); }
  ~TFloodGuard() {
    for (const int fd : Fds) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &Saved);
  }
};

// A peer whose log goes to a file: a pipe nobody reads would stop it once full.
class TLoggingPeer : public TReceiverPeer {
 public:
  explicit TLoggingPeer(const std::function<void(QProcess&)>& more = {})
      : TReceiverPeer([this, more](QProcess& p) {
          p.setStandardErrorFile(FilePath("peer.log"));
          if (more) more(p);
        }) {}
  QByteArray Log() const {
    QFile f(FilePath("peer.log"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

// Resident and processor time of a process, from /proc.
qint64 ResidentBytes(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/statm").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QList<QByteArray> fields = f.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : -1;
}

double CpuSeconds(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray stat = f.readAll();
  // Fields after the command name in parentheses: state is the first, utime the 12th.
  const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return -1;
  return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

}  // namespace

TEST(WinMsgHostile, FuzzedFramesNeitherCrashNorStopTheReceiver) {
  TLoggingPeer peer;
  const HWND h = peer.Handle();
  ASSERT_GT(h, 0);

  using winmsgimpl::TFrameHeader;
  const QByteArray text = Utf16Bytes("fuzz äö");
  std::vector<QByteArray> seeds;
  const auto seed = [&](std::uint16_t flags, UINT msg, std::uint64_t w, std::int64_t l,
                        std::int64_t dwData, const QByteArray& data) {
    TFrameHeader f = LineFrame(h, data);
    f.Flags = flags;
    f.Msg = msg;
    f.WParam = w;
    f.LParam = l;
    f.DwData = dwData;
    seeds.push_back(Bytes(f) + data);
  };
  using winmsgimpl::FlagCopyData, winmsgimpl::FlagLpData, winmsgimpl::FlagReply;
  seed(FlagReply | FlagCopyData | FlagLpData, WM_COPYDATA, 0, 0, 0, text);
  seed(FlagCopyData | FlagLpData, WM_COPYDATA, 3, 0, -1, text);
  seed(FlagReply | FlagCopyData | FlagLpData, WM_COPYDATA, 0, 0, 0, QByteArray());
  seed(FlagReply | FlagCopyData, WM_COPYDATA, 0, 0, -1, QByteArray());
  seed(FlagReply, WM_COPYDATA, 0, 0, 0, QByteArray());
  seed(0, MSG_MARK, 7, 9, 0, QByteArray());
  seed(FlagReply, MSG_MARK, 1, -1, 0, QByteArray());

  struct TField {
    int Offset, Size;
  };
  constexpr TField Fields[] = {{0, 4},  {4, 2},  {6, 2},  {8, 4},  {12, 4},
                               {16, 8}, {24, 8}, {32, 8}, {40, 4}, {44, 4}};
  const std::int64_t interesting[] = {0,   1, -1, 2, 4, 7, INT32_MAX, qint64(0x80000000u),
                                      WM_COPYDATA, WM_USER, 0xFFFF, 0x10000, h,
                                      winmsgimpl::MAX_PAYLOAD, qint64(winmsgimpl::MAX_PAYLOAD) + 1,
                                      0x7f0000001000};
  std::mt19937_64 rng(0x5EED2024);
  const auto below = [&](std::uint64_t n) { return std::uint64_t(rng() % n); };

  const auto mutated = [&] {
    QByteArray frame = seeds[below(seeds.size())];
    for (std::uint64_t m = below(4); m > 0 && !frame.isEmpty(); --m) {
      // The first two change the header, so only a frame still holding one.
      const bool wholeHeader = frame.size() >= qsizetype(sizeof(TFrameHeader));
      switch (wholeHeader ? below(5) : 2 + below(3)) {
        case 0: {  // flip a bit of the header
          const auto bit = below(sizeof(TFrameHeader) * 8);
          frame[qsizetype(bit / 8)] = char(frame[qsizetype(bit / 8)] ^ (1 << (bit % 8)));
          break;
        }
        case 1: {  // a field takes a telling value
          const TField f = Fields[below(std::size(Fields))];
          const std::int64_t v =
              below(4) == 0 ? std::int64_t(rng()) : interesting[below(std::size(interesting))];
          std::memcpy(frame.data() + f.Offset, &v, size_t(f.Size));
          break;
        }
        case 2:  // any byte
          frame[qsizetype(below(frame.size()))] = char(rng());
          break;
        case 3:  // cut short: the declared length is more than arrives
          frame.truncate(qsizetype(below(frame.size())));
          break;
        default:  // longer than declared: the rest is taken for the next header
          frame += QByteArray(qsizetype(1 + below(60)), char(rng()));
          break;
      }
    }
    return frame;
  };
  // These would end, kill or stall the peer on purpose.
  const auto tame = [&](QByteArray& frame) {
    if (frame.size() < 16) return;
    UINT msg;
    std::memcpy(&msg, frame.constData() + 12, sizeof(msg));
    if (msg == MSG_FINISH || msg == MSG_DIE || msg == MSG_STALL) {
      msg = MSG_MARK;
      std::memcpy(frame.data() + 12, &msg, sizeof(msg));
    }
  };

  const auto PeerState = [&] {
    const bool ended = peer.Process().waitForFinished(1000);
    return (ended ? "the peer ended, exit code " + std::to_string(peer.Process().exitCode())
                  : std::string("the peer runs")) +
           "; its log ends:\n" + peer.Log().right(1500).toStdString();
  };
  const QString socket = SocketOf(h);
  const auto deadline = steady_clock::now() + seconds(10);
  int connections = 0, frames = 0;
  for (; connections < 50000 && steady_clock::now() < deadline; ++connections) {
    QByteArray stream;
    for (std::uint64_t k = 1 + below(3); k > 0; --k) {
      QByteArray frame;
      if (below(6) == 0) {
        frame.resize(qsizetype(below(120)));
        for (char& b : frame) b = char(rng());
      } else {
        frame = mutated();
      }
      tame(frame);
      stream += frame;
      ++frames;
    }
    const int fd = RawConnect(socket);
    ASSERT_GE(fd, 0) << "the receiver stopped listening after " << connections
                     << " connections: " << std::strerror(errno) << "; " << PeerState();
    ::send(fd, stream.constData(), size_t(stream.size()), MSG_NOSIGNAL);
    ::close(fd);
    if (connections % 1000 == 999) {
      ASSERT_TRUE(Answers(h, QStringLiteral("between %1").arg(connections), seconds(5)))
          << "no answer after " << connections << " connections; " << PeerState();
    }
  }
  std::printf("fuzz: %d connections, %d frames\n", connections, frames);

  milliseconds took{};
  EXPECT_TRUE(Answers(h, "after the fuzz", seconds(5), &took));
  EXPECT_LT(took, milliseconds(1000));
  EXPECT_EQ(peer.Process().state(), QProcess::Running);
  // Many fuzzed frames were sound and reached the handler, not only the refusals.
  EXPECT_GT(peer.Finish().size(), size_t(connections / 10));
  EXPECT_EQ(peer.Process().exitStatus(), QProcess::NormalExit);
  EXPECT_TRUE(peer.Log().contains("malformed frame"));
}

TEST(WinMsgHostile, AFloodOfConnectionsAndLargePartialFramesNeitherExhaustsNorStallsTheReceiver) {
  // The receiver has few descriptors, so the flood runs it out of them.
  constexpr rlim_t PeerDescriptors = 64;
  constexpr int Large = 8;
  constexpr qint64 LargeSize = 63 * 1024 * 1024;
  constexpr qint64 MemoryLimit = 100 * 1000 * 1000;
  int flood = 1100;
  TFloodGuard guard;
  rlimit own = guard.Saved;
  if (own.rlim_cur < rlim_t(flood + 100)) {
    own.rlim_cur = std::min<rlim_t>(own.rlim_max, rlim_t(flood + 100));
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &own), 0);
    flood = std::min(flood, int(own.rlim_cur) - 100);
  }
  ASSERT_GT(flood, int(4 * PeerDescriptors)) << "too few descriptors here";

  TLoggingPeer peer([](QProcess& p) {
    p.setChildProcessModifier([] {
      const rlimit few{PeerDescriptors, PeerDescriptors};
      if (::setrlimit(RLIMIT_NOFILE, &few) != 0) ::_exit(3);
    });
  });
  const HWND h = peer.Handle();
  ASSERT_GT(h, 0);
  const qint64 pid = peer.Process().processId();
  const QString socket = SocketOf(h);
  ASSERT_TRUE(Answers(h, "before", seconds(5)));
  const qint64 rssBefore = ResidentBytes(pid);

  // Connections that never send anything.
  std::vector<int>& fds = guard.Fds;
  const auto connectBy = steady_clock::now() + seconds(10);
  while (int(fds.size()) < flood && steady_clock::now() < connectBy) {
    const int fd = RawConnect(socket, SOCK_NONBLOCK);
    if (fd >= 0) fds.push_back(fd);
    else std::this_thread::sleep_for(milliseconds(1));  // a full backlog
  }
  EXPECT_EQ(int(fds.size()), flood);

  // Large frames that never end: all but their last byte.
  struct TLarge {
    int Fd;
    qint64 Left;
    bool Dropped = false;
  };
  std::vector<TLarge> large;
  for (int i = 0; i < Large; ++i) {
    const int fd = RawConnect(socket, SOCK_NONBLOCK);
    ASSERT_GE(fd, 0);
    fds.push_back(fd);
    winmsgimpl::TFrameHeader f = LineFrame(h, QByteArray());
    f.CbData = std::uint32_t(LargeSize);
    ASSERT_EQ(::send(fd, &f, sizeof(f), MSG_NOSIGNAL), ssize_t(sizeof(f)));
    large.push_back({fd, LargeSize - 1});
  }
  const QByteArray chunk(1024 * 1024, 'x');
  qint64 rssMax = 0, sent = 0;
  auto lastProgress = steady_clock::now();
  const auto pushBy = steady_clock::now() + seconds(30);
  for (;;) {
    bool pending = false, progress = false;
    for (TLarge& l : large) {
      if (l.Dropped || l.Left == 0) continue;
      const ssize_t n = ::send(l.Fd, chunk.constData(), size_t(std::min<qint64>(l.Left, chunk.size())),
                               MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        l.Left -= n;
        sent += n;
        progress = true;
      } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        l.Dropped = true;
      }
      pending = pending || (!l.Dropped && l.Left > 0);
    }
    rssMax = std::max(rssMax, ResidentBytes(pid));
    if (progress) lastProgress = steady_clock::now();
    // Done, a receiver that reads no more, or one that already holds too much.
    if (!pending || steady_clock::now() - lastProgress > seconds(2) || rssMax > MemoryLimit ||
        steady_clock::now() > pushBy)
      break;
    if (!progress) std::this_thread::sleep_for(milliseconds(1));
  }
  const int dropped = int(std::count_if(large.begin(), large.end(), [](const TLarge& l) { return l.Dropped; }));

  // A new sender is answered at once.
  milliseconds took{};
  EXPECT_TRUE(Answers(h, "under load", seconds(5), &took));
  EXPECT_LT(took, milliseconds(1000));
  rssMax = std::max(rssMax, ResidentBytes(pid));
  EXPECT_LT(rssMax, MemoryLimit);

  // Nothing to do while the connections stay: no busy loop on the listening socket.
  const double cpu0 = CpuSeconds(pid);
  std::this_thread::sleep_for(milliseconds(1000));
  const double cpu = CpuSeconds(pid) - cpu0;
  EXPECT_LT(cpu, 0.25);

  std::printf("load: %zu connections, %d large frames (%.0f MiB sent, %d dropped); receiver "
              "resident %.1f MB before, %.1f MB at most; new sender answered in %lld ms; %.2f s "
              "processor time in the idle second\n",
              fds.size() - Large, Large, double(sent) / 1048576.0, dropped, double(rssBefore) / 1e6,
              double(rssMax) / 1e6, (long long)took.count(), cpu);
  for (const int fd : fds) ::close(fd);
  fds.clear();
  EXPECT_TRUE(Answers(h, "after", seconds(5)));
  const QByteArray text = peer.Log();
  EXPECT_TRUE(text.contains("cannot accept connections (Too many open files)")) << text.left(2000).toStdString();
  EXPECT_TRUE(text.contains("has too many senders")) << text.left(2000).toStdString();
}

namespace {

// WM_COPYDATA without a COPYDATASTRUCT: a receiver would hand its window a null lParam, which
// handlers take for the structure. Sent or posted, the frame is refused and ends its connection,
// and the layer's own sender does not send one.
TEST(WinMsgHostile, CopyDataWithoutItsStructureIsRefused) {
  TLoggingPeer peer;
  const HWND h = peer.Handle();
  ASSERT_GT(h, 0);
  for (const std::uint16_t flags : {std::uint16_t(winmsgimpl::FlagReply), std::uint16_t(0)}) {
    winmsgimpl::TFrameHeader f = LineFrame(h, QByteArray());
    f.Flags = flags;
    const int fd = RawConnect(SocketOf(h));
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, &f, sizeof(f), MSG_NOSIGNAL), ssize_t(sizeof(f)));
    // Refused: the receiver closes the connection without an answer.
    EXPECT_EQ(AwaitReply(fd), std::nullopt) << "flags " << flags;
    ::close(fd);
  }
  LRESULT r = 1;
  EXPECT_FALSE(SendMessageTimeout(h, WM_COPYDATA, 0, 0, 2000, &r));
  EXPECT_EQ(r, 0);
  EXPECT_FALSE(PostMessage(h, WM_COPYDATA, 0, 0));
  EXPECT_TRUE(Answers(h, "after", seconds(5)));
  // Only the sound line reached the window.
  const auto records = peer.Finish();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Bytes, Utf16Bytes("after"));
  EXPECT_EQ(peer.Log().count("malformed frame (WM_COPYDATA without its data structure)"), 2) << peer.Log().toStdString();
}

}  // namespace
