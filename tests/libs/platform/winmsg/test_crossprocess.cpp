// Messages between two processes: this test process and the winmsg_peer program.
#include <QEventLoop>
#include <QProcess>
#include <QScopeGuard>
#include <QRandomGenerator>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <cstring>
#include <poll.h>
#include <time.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "libs/platform/winmsg/tmessagewindow.h"
#include "libs/platform/winmsg/winmsgwire.h"
#include "winmsgpeer.h"

using namespace winmsgtest;
using namespace std::chrono;

namespace {

// Runs `winmsg_peer send` against the window until `loop` quits (its handler quits it on the
// last line), and checks that the peer ended well: every answer matched its line.
void RunSendingPeer(HWND window, int count, QEventLoop& loop) {
  QProcess peer;
  peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QTimer::singleShot(120000, &loop, &QEventLoop::quit);
  peer.start(PeerProgram(), {"send", QString::number(window), QString::number(count)});
  loop.exec();
  // The loop may already have seen the peer end.
  ASSERT_TRUE(peer.state() == QProcess::NotRunning || peer.waitForFinished(10000)) << "peer did not finish";
  EXPECT_EQ(peer.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(peer.exitCode(), 0) << "a reply did not match its line";
}

// Plays the receiver of one connection on `listener`, on a thread of its own: hands the first
// request to `answer` with its connection, which is closed afterwards.
std::thread AnswerOneRequest(int listener,
                             std::function<void(int fd, const winmsgimpl::TFrameHeader&)> answer) {
  return std::thread([listener, answer = std::move(answer)] {
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, 5000) != 1) return;
    const int fd = ::accept(listener, nullptr, nullptr);
    winmsgimpl::TFrameHeader request{};
    if (::recv(fd, &request, sizeof(request), MSG_WAITALL) == ssize_t(sizeof(request)))
      answer(fd, request);
    ::close(fd);
  });
}

}  // namespace

TEST(WinMsgCrossProcess, TenThousandLinesFromAClientWithoutEventLoopArriveIntactAndInOrder) {
  constexpr int Count = 10000;
  const QByteArray last = Utf16Bytes("posted last");
  struct TLine {
    std::intptr_t DwData;
    QByteArray Bytes;
  };
  std::vector<TLine> got;
  got.reserve(Count + 1);
  QEventLoop loop;
  TMessageWindow window;
  window.SetHandler([&](UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
    if (msg != WM_COPYDATA) return 0;
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    got.push_back({cds->dwData, QByteArray(static_cast<const char*>(cds->lpData), cds->cbData)});
    if (got.back().Bytes == last) loop.quit();
    QString text;
    bool isError = false;
    return DecodeConsoleLine(lParam, &text, &isError) ? LineReply(text, isError) : 0;
  });

  RunSendingPeer(window.Handle(), Count, loop);
  ASSERT_EQ(got.size(), size_t(Count) + 1);
  for (int i = 0; i < Count; ++i) {
    ASSERT_EQ(got[i].DwData, SampleIsError(i) ? -1 : 0) << "line " << i;
    ASSERT_EQ(got[i].Bytes, Utf16Bytes(SampleLine(i))) << "line " << i;
  }
  EXPECT_EQ(got[Count].Bytes, last);
}

TEST(WinMsgCrossProcess, SentLinesAndPostedMessagesKeepTheirOrder) {
  TReceiverPeer peer;
  const HWND h = peer.Handle();
  ASSERT_GT(h, 0);
  std::vector<TRecord> expected;
  for (int i = 0; i < 1000; ++i) {
    const QString line = SampleLine(i);
    ASSERT_EQ(SendConsoleLine(h, line, SampleIsError(i)), LineReply(line, SampleIsError(i)));
    expected.push_back({'C', SampleIsError(i) ? -1 : 0, Utf16Bytes(line)});
    if (i % 10 == 0) {
      ASSERT_TRUE(PostMessage(h, MSG_MARK, WPARAM(i), 0));
      expected.push_back({'M', i, {}});
    }
  }
  // A posted WM_COPYDATA takes its data along.
  char buffer[] = "posted data";
  COPYDATASTRUCT cds{12345, sizeof(buffer) - 1, buffer};
  ASSERT_TRUE(PostMessage(h, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)));
  expected.push_back({'C', 12345, QByteArray("posted data")});

  const auto records = peer.Finish();
  ASSERT_EQ(records.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) ASSERT_EQ(records[k], expected[k]) << "at " << k;
}

// Posted messages come faster than a turn of the receiver's event loop takes them, and then
// nothing more comes on their connection: every one is still handled, in order.
TEST(WinMsgCrossProcess, ABurstOfPostedMessagesIsHandledWholeWithoutMoreToWakeTheReceiver) {
  TReceiverPeer peer;
  const HWND h = peer.Handle();
  ASSERT_GT(h, 0);
  constexpr int Count = 2000;
  std::vector<TRecord> expected;
  for (int i = 0; i < Count; ++i) {
    ASSERT_TRUE(PostMessage(h, MSG_MARK, WPARAM(i), 0));
    expected.push_back({'M', i, {}});
  }
  // Asked on a connection of its own, so the burst's connection carries nothing after it.
  LRESULT handled = 0;
  for (int tries = 0; tries < 200 && handled < Count; ++tries) {
    std::thread([&] { handled = SendMessage(h, MSG_COUNT, 0, 0); }).join();
    if (handled < Count) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(handled, Count);
  const auto records = peer.Finish();
  ASSERT_EQ(records.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) ASSERT_EQ(records[k], expected[k]) << "at " << k;
}

TEST(WinMsgCrossProcess, LargeDataArrivesWhole) {
  TReceiverPeer peer;
  const HWND h = peer.Handle();
  ASSERT_GT(h, 0);
  // Far more than a socket buffer holds: written and read in many pieces.
  QString big;
  for (int i = 0; big.size() < 1500000; ++i) big += SampleLine(i);
  EXPECT_EQ(SendConsoleLine(h, big, true), LineReply(big, true));
  EXPECT_EQ(SendConsoleLine(h, "small after big", false), LineReply("small after big", false));
  const auto records = peer.Finish();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_TRUE(records[0].Bytes == Utf16Bytes(big));
  EXPECT_EQ(records[0].Value, -1);
}

TEST(WinMsgCrossProcess, SendersOnSeveralThreadsAreServedTogether) {
  TReceiverPeer peer;
  const HWND h = peer.Handle();
  ASSERT_GT(h, 0);
  constexpr int Threads = 4, Lines = 300;
  std::atomic<int> wrong{0};
  std::vector<std::thread> senders;
  for (int t = 0; t < Threads; ++t) {
    senders.emplace_back([&, t] {
      for (int i = 0; i < Lines; ++i) {
        const QString line = QStringLiteral("%1 %2 ").arg(t).arg(i) + SampleLine(i);
        if (SendConsoleLine(h, line, t % 2 == 1) != LineReply(line, t % 2 == 1)) ++wrong;
      }
    });
  }
  for (auto& s : senders) s.join();
  EXPECT_EQ(wrong.load(), 0);

  // Each thread's lines in its own order, none lost.
  const auto records = peer.Finish();
  ASSERT_EQ(records.size(), size_t(Threads * Lines));
  int next[Threads] = {};
  for (const auto& r : records) {
    const QString text = QStringView(reinterpret_cast<const char16_t*>(r.Bytes.constData()),
                                     r.Bytes.size() / 2).toString();
    const int t = text.section(' ', 0, 0).toInt();
    ASSERT_TRUE(t >= 0 && t < Threads);
    ASSERT_EQ(text, QStringLiteral("%1 %2 ").arg(t).arg(next[t]) + SampleLine(next[t]));
    EXPECT_EQ(r.Value, t % 2 == 1 ? -1 : 0);
    ++next[t];
  }
}

// A sender that sends as fast as it is answered gets only a share of the window's thread:
// its timers still run while the lines come in.
TEST(WinMsgCrossProcess, AChattySenderLeavesTheWindowsTimersTheirTurn) {
  constexpr int Count = 20000;
  int lines = 0, ticksDuringFlood = 0;
  QEventLoop loop;
  TMessageWindow window;
  window.SetHandler([&](UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
    if (msg != WM_COPYDATA) return 0;
    if (++lines == Count + 1) loop.quit();  // the posted last line
    QString text;
    bool isError = false;
    return DecodeConsoleLine(lParam, &text, &isError) ? LineReply(text, isError) : 0;
  });
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (lines > 0 && lines < Count) ++ticksDuringFlood;
  });
  timer.start(1);

  RunSendingPeer(window.Handle(), Count, loop);
  EXPECT_EQ(lines, Count + 1);
  // The lines take a good part of a second: a window that kept to its sender until it paused
  // would see no tick meanwhile.
  EXPECT_GE(ticksDuringFlood, 10);
}

// While one sender keeps the window busy, another one's short time-out is still met.
TEST(WinMsgCrossProcess, ASenderWithAShortTimeOutIsAnsweredWhileAnotherKeepsTheWindowBusy) {
  TReceiverPeer peer;
  const HWND h = peer.Handle();
  ASSERT_GT(h, 0);
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::thread flood([&] {
    for (int i = 0; !stop; ++i) {
      const QString line = SampleLine(i % 40);
      if (SendConsoleLine(h, line, false) != LineReply(line, false)) ++wrong;
    }
  });
  LRESULT first = -1, last = -1;
  for (int k = 0; k < 20; ++k) {
    LRESULT count = -1;
    bool answered = SendMessageTimeout(h, MSG_COUNT, 0, 0, 250, &count);
    // A loaded machine may hold either process past a short time-out now and then.
    for (int again = 0; !answered && again < 2; ++again)
      answered = SendMessageTimeout(h, MSG_COUNT, 0, 0, 250, &count);
    EXPECT_TRUE(answered) << "ask " << k;
    if (first < 0) first = count;
    last = count;
    std::this_thread::sleep_for(milliseconds(10));
  }
  stop = true;
  flood.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GT(last, first) << "the other sender was not served meanwhile";
}

TEST(WinMsgCrossProcess, AHandleNobodyHoldsAnswersZeroAtOnce) {
  // A stale socket: its owner died without removing it.
  HWND stale = 0;
  do {
    stale = QRandomGenerator::global()->bounded(1, INT32_MAX);
  } while (QFile::exists(SocketOf(stale)));
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, QFile::encodeName(SocketOf(stale)).constData(), sizeof(addr.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ::close(fd);
  }
  HWND missing = 0;
  do {
    missing = QRandomGenerator::global()->bounded(1, INT32_MAX);
  } while (QFile::exists(SocketOf(missing)));

  for (const HWND h : {missing, stale, HWND(0), HWND(-7)}) {
    const auto start = steady_clock::now();
    LRESULT r = 1;
    EXPECT_FALSE(SendMessageTimeout(h, WM_USER, 0, 0, 10000, &r)) << h;
    EXPECT_EQ(r, 0);
    EXPECT_EQ(SendConsoleLine(h, "x", false), 0) << h;
    EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0)) << h;
    EXPECT_LT(steady_clock::now() - start, milliseconds(3000)) << h;  // not the 10 s time-out
  }
  ::unlink(QFile::encodeName(SocketOf(stale)).constData());
}

TEST(WinMsgCrossProcess, AReceiverThatDiesWhileHandlingDoesNotHangTheSender) {
  TReceiverPeer peer;
  const HWND h = peer.Handle();
  ASSERT_GT(h, 0);
  ASSERT_EQ(SendConsoleLine(h, "before", false), LineReply("before", false));

  auto start = steady_clock::now();
  LRESULT r = 1;
  EXPECT_FALSE(SendMessageTimeout(h, MSG_DIE, 0, 0, 60000, &r));
  EXPECT_EQ(r, 0);
  EXPECT_LT(steady_clock::now() - start, seconds(5));
  ASSERT_TRUE(peer.Process().waitForFinished(5000));
  EXPECT_EQ(peer.Process().exitStatus(), QProcess::CrashExit);

  // Its handle is dead now: at once.
  start = steady_clock::now();
  EXPECT_EQ(SendConsoleLine(h, "after", false), 0);
  EXPECT_LT(steady_clock::now() - start, milliseconds(3000));  // not the 30 s time-out
}

TEST(WinMsgCrossProcess, AStalledReceiverTimesOutAndTheNextSendWorks) {
  TReceiverPeer peer;
  const HWND h = peer.Handle();
  ASSERT_GT(h, 0);
  const auto start = steady_clock::now();
  LRESULT r = 1;
  EXPECT_FALSE(SendMessageTimeout(h, MSG_STALL, 5000, 0, 300, &r));
  const auto took = steady_clock::now() - start;
  EXPECT_EQ(r, 0);
  EXPECT_GE(took, milliseconds(250));
  EXPECT_LT(took, milliseconds(4500));  // not until the stall ends
  // Once the receiver is back, a new message gets its answer.
  EXPECT_EQ(SendConsoleLine(h, "again", true), LineReply("again", true));
}

// An answer is awaited by a blocking read for a short while first, by poll after it: it is
// taken whenever it comes before the time-out, whichever of them waits for it.
TEST(WinMsgCrossProcess, AnAnswerIsTakenWheneverItComesBeforeTheTimeOut) {
  TReceiverPeer peer;
  const HWND h = peer.Handle();
  ASSERT_GT(h, 0);
  struct TCase {
    UINT StallMs, TimeoutMs;
    bool Answered;
  };
  const TCase cases[] = {
      {0, 80, true},      // little time left: poll waits from the start
      {0, 5000, true},    // the blocking read takes it
      {150, 5000, true},  // it comes after the blocking read has given up
      {600, 150, false},  // ... and after the time-out, which is not waited past
  };
  for (const TCase& c : cases) {
    LRESULT r = 1;
    auto start = steady_clock::now();
    bool answered = SendMessageTimeout(h, MSG_STALL, c.StallMs, 0, c.TimeoutMs, &r);
    // A loaded machine may hold either process past a short time-out now and then: an answer
    // that should come gets two more tries.
    for (int again = 0; c.Answered && !answered && again < 2; ++again) {
      start = steady_clock::now();
      answered = SendMessageTimeout(h, MSG_STALL, c.StallMs, 0, c.TimeoutMs, &r);
    }
    EXPECT_EQ(answered, c.Answered) << c.StallMs << " ms stall, " << c.TimeoutMs << " ms time-out";
    EXPECT_EQ(r, c.Answered ? 7 : 0);
    if (!c.Answered) {
      EXPECT_LT(steady_clock::now() - start, milliseconds(c.StallMs));
    }
  }
}

// Bytes a receiver wrote to a kept connection unasked are never taken for an answer: the next
// message goes on a fresh connection.
TEST(WinMsgCrossProcess, AKeptConnectionWithBytesNobodyAskedForIsNotUsedAgain) {
  const TOwnListener own;
  ASSERT_TRUE(own.Listening());
  const HWND h = own.Handle();
  const int listener = own.Fd();

  const auto reply = [](qint64 result) {
    return winmsgimpl::TReplyFrame{winmsgimpl::REPLY_MAGIC, winmsgimpl::WIRE_VERSION, 0, result};
  };
  // Answers each connection's request with its number; the first one's answer comes with a
  // sound reply frame nobody asked for, in one write.
  std::thread receiver([&] {
    std::vector<int> fds;
    for (qint64 n = 1; n <= 2; ++n) {
      pollfd p{listener, POLLIN, 0};
      if (::poll(&p, 1, 5000) != 1) break;
      const int fd = ::accept(listener, nullptr, nullptr);
      fds.push_back(fd);
      winmsgimpl::TFrameHeader request{};
      if (::recv(fd, &request, sizeof(request), MSG_WAITALL) != ssize_t(sizeof(request))) break;
      const winmsgimpl::TReplyFrame replies[2] = {reply(n), reply(99)};
      ::send(fd, replies, n == 1 ? sizeof(replies) : sizeof(replies[0]), MSG_NOSIGNAL);
    }
    for (const int fd : fds) ::close(fd);
  });
  LRESULT first = 0, second = 0;
  EXPECT_TRUE(SendMessageTimeout(h, MSG_MARK, 0, 0, 5000, &first));
  EXPECT_TRUE(SendMessageTimeout(h, MSG_MARK, 0, 0, 5000, &second));
  receiver.join();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
}

TEST(WinMsgCrossProcess, MalformedFramesAreDroppedAndTheReceiverKeepsServing) {
  TReceiverPeer peer;
  const HWND h = peer.Handle();
  ASSERT_GT(h, 0);
  const QByteArray text = Utf16Bytes("raw");

  struct TCase {
    const char* What;
    std::function<void(winmsgimpl::TFrameHeader&)> Spoil;
    bool Answered;
  };
  const TCase cases[] = {
      {"sound frame", [](auto&) {}, true},
      {"bad magic", [](auto& f) { f.Magic = 0x12345678; }, false},
      {"other version", [](auto& f) { f.Version = 2; }, false},
      {"unknown flag", [](auto& f) { f.Flags |= 0x80; }, false},
      {"other handle", [h](auto& f) { f.Target = h + 1; }, false},
      {"payload too large", [](auto& f) { f.CbData = winmsgimpl::MAX_PAYLOAD + 1; }, false},
      {"data on WM_USER", [](auto& f) { f.Msg = WM_USER; }, false},
      {"length without data", [](auto& f) { f.Flags &= ~winmsgimpl::FlagLpData; }, false},
      // A number on the wire the receiver could take for an address.
      {"lParam on WM_COPYDATA",
       [](auto& f) {
         f.Flags = winmsgimpl::FlagReply;
         f.CbData = 0;
         f.LParam = 0x7f0000001000;
       },
       false},
      {"system message",
       [](auto& f) {
         f.Flags = winmsgimpl::FlagReply;
         f.CbData = 0;
         f.Msg = 0x000C;
         f.LParam = 0x1000;
       },
       false},
      {"message number past the last",
       [](auto& f) {
         f.Flags = winmsgimpl::FlagReply;
         f.CbData = 0;
         f.Msg = 0x10000 + MSG_MARK;
       },
       false},
  };
  for (const TCase& c : cases) {
    const int fd = RawConnect(SocketOf(h));
    ASSERT_GE(fd, 0);
    auto frame = LineFrame(h, text);
    c.Spoil(frame);
    QByteArray bytes(reinterpret_cast<const char*>(&frame), sizeof(frame));
    bytes += text;
    ASSERT_EQ(::send(fd, bytes.constData(), bytes.size(), MSG_NOSIGNAL), bytes.size());
    const auto reply = AwaitReply(fd);
    if (c.Answered) {
      EXPECT_EQ(reply, std::optional<qint64>(LineReply("raw", false))) << c.What;
    } else {
      EXPECT_EQ(reply, std::nullopt) << c.What;
    }
    ::close(fd);
    // Other senders are still served.
    EXPECT_EQ(SendConsoleLine(h, c.What, false), LineReply(c.What, false)) << c.What;
  }
  // Half a frame, then the sender goes.
  {
    const int fd = RawConnect(SocketOf(h));
    const auto frame = LineFrame(h, text);
    ASSERT_EQ(::send(fd, &frame, 20, MSG_NOSIGNAL), 20);
    ::close(fd);
  }
  const auto records = peer.Finish();
  // The sound raw frame and the lines sent through the layer; nothing of the bad frames.
  ASSERT_EQ(records.size(), 1u + std::size(cases));
  EXPECT_EQ(records[0].Bytes, text);
  const QByteArray log = peer.Process().readAllStandardError();
  EXPECT_TRUE(log.contains("malformed frame (bad magic)")) << log.toStdString();
  EXPECT_TRUE(log.contains("malformed frame (payload too large)")) << log.toStdString();
  EXPECT_TRUE(log.contains("malformed frame (lParam on WM_COPYDATA)")) << log.toStdString();
  EXPECT_TRUE(log.contains("malformed frame (message number out of range)")) << log.toStdString();
}

TEST(WinMsgCrossProcess, AMalformedReplyIsNoAnswer) {
  // A receiver of our own making on a free handle, answering each request with the case's bytes.
  const TOwnListener own;
  ASSERT_TRUE(own.Listening());
  const HWND h = own.Handle();
  const int listener = own.Fd();

  struct TCase {
    const char* What;
    std::function<void(winmsgimpl::TReplyFrame&)> Spoil;
    size_t Length;
    bool Answered;
  };
  const TCase cases[] = {
      {"sound reply", [](auto&) {}, sizeof(winmsgimpl::TReplyFrame), true},
      {"bad magic", [](auto& r) { r.Magic = winmsgimpl::FRAME_MAGIC; }, sizeof(winmsgimpl::TReplyFrame), false},
      {"other version", [](auto& r) { r.Version = 2; }, sizeof(winmsgimpl::TReplyFrame), false},
      {"reserved field set", [](auto& r) { r.Reserved = 1; }, sizeof(winmsgimpl::TReplyFrame), false},
      {"short reply", [](auto&) {}, 8, false},
  };
  for (const TCase& c : cases) {
    std::thread receiver = AnswerOneRequest(listener, [&](int fd, const auto& request) {
      winmsgimpl::TReplyFrame reply{winmsgimpl::REPLY_MAGIC, winmsgimpl::WIRE_VERSION, 0,
                                    qint64(request.WParam) * 10 + request.LParam};
      c.Spoil(reply);
      ::send(fd, &reply, c.Length, MSG_NOSIGNAL);
    });
    LRESULT r = 1;
    const bool answered = SendMessageTimeout(h, MSG_MARK, 4, 2, 5000, &r);
    receiver.join();
    EXPECT_EQ(answered, c.Answered) << c.What;
    EXPECT_EQ(r, c.Answered ? 42 : 0) << c.What;
  }
}

// The sender first asks for its answer without sleeping, then sleeps in the read: an answer
// that comes in pieces, some of them while the sender asks and some after it has gone to
// sleep, is put together whole.
TEST(WinMsgCrossProcess, AnAnswerInPiecesIsPutTogetherWhenEverThePiecesCome) {
  // Long enough for the first piece to come while the sender asks, however slowly this
  // thread is woken; the rest comes well after it.
  const std::int64_t spin = winmsgimpl::AnswerSpinUs.exchange(20000);
  const auto restore = qScopeGuard([spin] { winmsgimpl::AnswerSpinUs = spin; });
  const TOwnListener own;
  ASSERT_TRUE(own.Listening());
  const HWND h = own.Handle();
  const int listener = own.Fd();

  struct TCase {
    size_t First;  // bytes of the reply sent at once
    int PauseMs;   // before the rest
  };
  const TCase cases[] = {{16, 0}, {1, 0}, {8, 60}, {15, 60}, {0, 60}};
  for (const TCase& c : cases) {
    std::thread receiver = AnswerOneRequest(listener, [&](int fd, const auto& request) {
      const winmsgimpl::TReplyFrame reply{winmsgimpl::REPLY_MAGIC, winmsgimpl::WIRE_VERSION, 0,
                                          qint64(request.WParam) * 1000 + c.PauseMs};
      const char* bytes = reinterpret_cast<const char*>(&reply);
      if (c.First > 0) ::send(fd, bytes, c.First, MSG_NOSIGNAL);
      std::this_thread::sleep_for(milliseconds(c.PauseMs));
      if (c.First < sizeof(reply)) ::send(fd, bytes + c.First, sizeof(reply) - c.First, MSG_NOSIGNAL);
    });
    LRESULT r = 0;
    bool answered = false;
    // A thread of its own for each case: it asks as a thread that has not asked in vain yet.
    std::thread([&] { answered = SendMessageTimeout(h, MSG_MARK, c.First, 0, 5000, &r); }).join();
    receiver.join();
    EXPECT_TRUE(answered) << c.First << " bytes, then " << c.PauseMs << " ms";
    EXPECT_EQ(r, qint64(c.First) * 1000 + c.PauseMs) << c.First << " bytes, then " << c.PauseMs << " ms";
  }
}

// A sender that asked in vain sleeps at once for its next answers, more of them after each
// further miss: a receiver slower than the asking costs the sender the asking only now and then.
TEST(WinMsgCrossProcess, ASenderStopsAskingForAnswersThatComeLaterThanItAsks) {
  const std::int64_t spin = winmsgimpl::AnswerSpinUs.exchange(5000);
  const auto restore = qScopeGuard([spin] { winmsgimpl::AnswerSpinUs = spin; });
  const TOwnListener own;
  ASSERT_TRUE(own.Listening());
  const HWND h = own.Handle();
  constexpr int Messages = 10;
  // One connection, each request answered 15 ms after it came.
  std::thread receiver = AnswerOneRequest(own.Fd(), [](int fd, const auto& first) {
    winmsgimpl::TFrameHeader request = first;
    for (int n = 0; n < Messages; ++n) {
      std::this_thread::sleep_for(milliseconds(15));
      const winmsgimpl::TReplyFrame reply{winmsgimpl::REPLY_MAGIC, winmsgimpl::WIRE_VERSION, 0, qint64(request.WParam)};
      ::send(fd, &reply, sizeof(reply), MSG_NOSIGNAL);
      if (n + 1 < Messages && ::recv(fd, &request, sizeof(request), MSG_WAITALL) != ssize_t(sizeof(request))) return;
    }
  });
  int answered = 0;
  timespec cpu{};
  std::thread([&] {
    for (int n = 0; n < Messages; ++n) {
      LRESULT r = 0;
      if (SendMessageTimeout(h, MSG_MARK, n, 0, 5000, &r) && r == n) ++answered;
    }
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
  }).join();
  receiver.join();
  EXPECT_EQ(answered, Messages);
  // Asking before every answer would take 50 ms of the sender's processor; it asks before the
  // 1st, 3rd and 6th only (and not at all on one processor).
  EXPECT_LT(cpu.tv_sec * 1000 + cpu.tv_nsec / 1000000, 30);
}
