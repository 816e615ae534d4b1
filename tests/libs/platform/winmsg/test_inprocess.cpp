// Messages between threads of one process.
#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "libs/platform/winmsg/tmessagewindow.h"
#include "libs/platform/winmsg/winmsgwire.h"

namespace {

// Runs SendMessage, SendMessageTimeout and PostMessage against windows owned by the calling thread
// or by a second one. TRecorder stores a TSeen for each message its WndProc gets and then answers
// with a number built from the message and wParam, so a test can check both what arrived and that
// a reply belongs to its request. TReceiverThread supplies the second thread, and its Run creates
// and deletes windows there. Stopping that thread while a window still exists gives the cases
// where a send finds nobody to handle it.
struct TSeen {
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  QThread* Thread;
  std::intptr_t DwData = 0;
  QByteArray Data;
};

// WndProc appends on the thread handling the message while a test may read from another, so FMutex
// guards FSeen on both sides.
class TRecorder : public TMessageWindow {
 public:
  std::vector<TSeen> Seen() {
    std::lock_guard lock(FMutex);
    return FSeen;
  }
  // With wParam below 100000 the answers of different messages cannot collide: message 1025 with
  // wParam 3002 gives 102503002. It is read without the lock, so replace it before messages
  // arrive.
  std::function<LRESULT(UINT, WPARAM, LPARAM)> Answer = [](UINT msg, WPARAM w, LPARAM) {
    return LRESULT(msg) * 100000 + LRESULT(w);
  };

 protected:
  LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    TSeen s{msg, wParam, lParam, QThread::currentThread(), 0, {}};
    if (msg == WM_COPYDATA && lParam) {
      const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      s.DwData = cds->dwData;
      // Copies cbData bytes, embedded zeros included, so the record does not depend on the
      // sender's buffer after the call.
      s.Data = QByteArray(static_cast<const char*>(cds->lpData), cds->cbData);
    }
    {
      // The lock ends before Answer runs, so a handler may call Seen without deadlock, and a
      // message whose handler throws is still recorded.
      std::lock_guard lock(FMutex);
      FSeen.push_back(s);
    }
    return Answer(msg, wParam, lParam);
  }

 private:
  std::mutex FMutex;
  std::vector<TSeen> FSeen;
};

// A thread with a running event loop that owns the windows made through Run.
class TReceiverThread {
 public:
  TReceiverThread() {
    FThread.start();
    // Calls queued to FContext now run on FThread.
    FContext.moveToThread(&FThread);
  }
  ~TReceiverThread() { Stop(); }
  // Blocks until f has finished, so f may capture the caller's locals by reference. Calling it
  // after Stop, or from the receiver thread itself, would wait forever.
  template <class F>
  void Run(F f) {
    QMetaObject::invokeMethod(&FContext, f, Qt::BlockingQueuedConnection);
  }
  // May be called twice: after an explicit Stop, the destructor's call finds the thread finished
  // and returns.
  void Stop() {
    FThread.quit();
    FThread.wait();
  }
  QThread* Thread() { return &FThread; }

 private:
  QThread FThread;
  QObject FContext;
};

// Must keep the same formula as the default TRecorder::Answer, since tests compare the two.
LRESULT Answer(UINT msg, WPARAM w) { return LRESULT(msg) * 100000 + LRESULT(w); }

}  // namespace

TEST(WinMsgInProcess, SendFromTheWindowsOwnThreadIsADirectCall) {
  TRecorder w;
  EXPECT_EQ(SendMessage(w.Handle(), WM_USER + 7, 5, 9), Answer(WM_USER + 7, 5));

  char text[] = "abc";
  COPYDATASTRUCT cds{42, 3, text};
  EXPECT_EQ(SendMessage(w.Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)),
            Answer(WM_COPYDATA, 0));

  // Handled before SendMessage returned, with no event loop turning.
  const auto seen = w.Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Thread, QThread::currentThread());
  EXPECT_EQ(seen[0].LParam, 9);
  // Equal addresses show that the handler got the caller's own structure, not a copy.
  EXPECT_EQ(seen[1].LParam, reinterpret_cast<LPARAM>(&cds));
}

TEST(WinMsgInProcess, SendFromOtherThreadsIsHandledOnTheWindowsThread) {
  TReceiverThread receiver;
  TRecorder* w = nullptr;
  receiver.Run([&] { w = new TRecorder; });
  const HWND h = w->Handle();

  // The explicit length keeps the zero inside: 4 + 1 + 4 = 9 bytes, where strlen would stop at 4.
  QByteArray text("line\0tail", 9);
  COPYDATASTRUCT cds{-1, std::uint32_t(text.size()), text.data()};
  EXPECT_EQ(SendMessage(h, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), Answer(WM_COPYDATA, 0));

  // Several senders at once each get their own answer.
  std::atomic<int> wrong{0};
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t) {
    senders.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) {
        // Ranges of the senders do not overlap (sender 2 uses 2000 to 2499), so an answer given to
        // the wrong sender counts as wrong.
        const WPARAM wp = WPARAM(t * 1000 + i);
        if (SendMessage(h, WM_USER + 1, wp, 0) != Answer(WM_USER + 1, wp)) ++wrong;
      }
    });
  }
  for (auto& s : senders) s.join();
  EXPECT_EQ(wrong.load(), 0);

  const auto seen = w->Seen();
  ASSERT_EQ(seen.size(), 1u + 4 * 500);
  for (const auto& s : seen) ASSERT_EQ(s.Thread, receiver.Thread());
  EXPECT_EQ(seen[0].DwData, -1);
  EXPECT_EQ(seen[0].Data, text);
  // Must come before the receiver is destroyed, because Run needs its event loop.
  receiver.Run([&] { delete w; });
}

TEST(WinMsgInProcess, PostedMessagesArriveInOrderWithTheirDataCopied) {
  TReceiverThread receiver;
  TRecorder* w = nullptr;
  receiver.Run([&] { w = new TRecorder; });
  const HWND h = w->Handle();

  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(PostMessage(h, WM_USER + 1, WPARAM(i), 0));
    if (i % 100 == 0) {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "post %d", i);
      COPYDATASTRUCT cds{i, std::uint32_t(std::strlen(buffer)), buffer};
      ASSERT_TRUE(PostMessage(h, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)));
      std::memset(buffer, '#', sizeof buffer);  // the receiver must not see this
    }
  }
  // Queued behind the posts of this thread, so they are all handled when it returns.
  SendMessage(h, WM_USER + 2, 0, 0);

  const auto seen = w->Seen();
  // 1000 numbered posts, ten copies (i = 0, 100, ... 900) and the closing send.
  ASSERT_EQ(seen.size(), 1000u + 10 + 1);
  int next = 0;
  for (size_t k = 0; k + 1 < seen.size(); ++k) {
    if (seen[k].Msg == WM_COPYDATA) {
      // The copy made at i follows post i, which has already moved next to i + 1: "post 100" is
      // checked when next is 101.
      EXPECT_EQ(seen[k].DwData, next - 1);
      EXPECT_EQ(seen[k].Data, QByteArray("post ") + QByteArray::number(next - 1));
    } else {
      ASSERT_EQ(seen[k].Msg, WM_USER + 1);
      ASSERT_EQ(seen[k].WParam, WPARAM(next)) << "at " << k;
      ++next;
    }
  }
  EXPECT_EQ(next, 1000);
  receiver.Run([&] { delete w; });
}

TEST(WinMsgInProcess, PostToTheOwnThreadWaitsForTheEventLoop) {
  TRecorder w;
  ASSERT_TRUE(PostMessage(w.Handle(), WM_USER + 3, 1, 2));
  EXPECT_TRUE(w.Seen().empty());
  // Delivers the window's pending events without entering an event loop.
  QCoreApplication::sendPostedEvents(&w);
  ASSERT_EQ(w.Seen().size(), 1u);
  EXPECT_EQ(w.Seen()[0].LParam, 2);
}

TEST(WinMsgInProcess, SendQueuedToAWindowThatGoesAwayAnswersZero) {
  TReceiverThread receiver;
  TRecorder* w = nullptr;
  receiver.Run([&] { w = new TRecorder; });
  const HWND h = w->Handle();
  // The window's thread no longer runs an event loop: a send to it stays queued.
  receiver.Stop();

  std::atomic<bool> done{false};
  LRESULT result = -1;
  bool answered = true;
  std::thread sender([&] {
    // The 60 s timeout is far above the 5 s limit checked below, so a prompt return comes from the
    // window's deletion, not from the timeout.
    answered = SendMessageTimeout(h, WM_USER + 2, 0, 0, 60000, &result);
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(done.load());

  const auto start = std::chrono::steady_clock::now();
  delete w;
  sender.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(answered);
  EXPECT_EQ(result, 0);
}

TEST(WinMsgInProcess, SendToAWindowWhoseThreadStallsTimesOut) {
  TReceiverThread receiver;
  TRecorder* w = nullptr;
  receiver.Run([&] { w = new TRecorder; });
  receiver.Stop();
  LRESULT result = -1;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(SendMessageTimeout(w->Handle(), WM_USER, 0, 0, 300, &result));
  const auto took = std::chrono::steady_clock::now() - start;
  // Slightly under the 300 ms asked for, to tolerate timer rounding.
  EXPECT_GE(took, std::chrono::milliseconds(250));
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_EQ(result, 0);
  delete w;
}

TEST(WinMsgInProcess, HandlesArePositiveDistinctAndWithdrawnWithTheirWindow) {
  std::vector<std::unique_ptr<TRecorder>> windows;
  std::set<HWND> handles;
  for (int i = 0; i < 64; ++i) {
    windows.push_back(std::make_unique<TRecorder>());
    const HWND h = windows.back()->Handle();
    EXPECT_GT(h, 0);
    handles.insert(h);
  }
  // The windows are all alive together, and the set drops duplicates, so equal sizes mean distinct
  // handles.
  EXPECT_EQ(handles.size(), windows.size());

  const HWND h = windows.front()->Handle();
  const QString socket = WinMsgFolder() + "/" + QString::number(h) + ".sock";
  EXPECT_TRUE(QFile::exists(socket));
  windows.erase(windows.begin());
  EXPECT_FALSE(QFile::exists(socket));
  // Starts nonzero so that the zero checked below must have been written by the failed call.
  LRESULT r = 1;
  EXPECT_FALSE(SendMessageTimeout(h, WM_USER, 0, 0, 1000, &r));
  EXPECT_EQ(r, 0);
  EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
}

TEST(WinMsgInProcess, AHandlerThatThrowsAnswersZeroAndTheWindowGoesOn) {
  TRecorder w;
  w.Answer = [](UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == WM_USER + 1) throw std::runtime_error("broken handler");
    return 3;
  };
  EXPECT_EQ(SendMessage(w.Handle(), WM_USER + 1, 0, 0), 0);
  EXPECT_EQ(SendMessage(w.Handle(), WM_USER + 2, 0, 0), 3);
}
