// The other process of the two-process window-message tests.
//   winmsg_peer send <hwnd> <count>  sends console lines 0..count-1 without any Qt application
//                                    or event loop, checks every answer, posts "posted last"
//                                    and exits at once; exit code 0 when all went well
//   winmsg_peer recv <file>          prints "HWND <n>", records what arrives; on MSG_FINISH
//                                    writes the records to <file> and exits
#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <thread>
#include <vector>

#include "libs/platform/winmsg/tmessagewindow.h"
#include "winmsgtest.h"

using namespace winmsgtest;

namespace {

int Send(HWND target, int count) {
  for (int i = 0; i < count; ++i) {
    const QString line = SampleLine(i);
    const LRESULT got = SendConsoleLine(target, line, SampleIsError(i));
    const LRESULT want = LineReply(line, SampleIsError(i));
    if (got != want) {
      std::fprintf(stderr, "line %d: answer %lld, expected %lld\n", i, (long long)got,
                   (long long)want);
      return 1;
    }
  }
  // A posted line, then the process ends at once: the line must still arrive.
  static char16_t last[] = u"posted last";
  COPYDATASTRUCT cds{0, sizeof(last) - 2, last};
  return PostMessage(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)) ? 0 : 1;
}

// One record per message: kind 'C' (WM_COPYDATA: dwData, bytes) or 'M' (MSG_MARK: wParam).
struct TRecord {
  char Kind;
  qint64 Value;
  QByteArray Bytes;
};

int Receive(int argc, char** argv, const QString& file) {
  QCoreApplication app(argc, argv);
  std::vector<TRecord> records;
  TMessageWindow window;
  window.SetHandler([&](UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    switch (msg) {
      case WM_COPYDATA: {
        // lParam is null for a WM_COPYDATA sent without a COPYDATASTRUCT.
        if (const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam))
          records.push_back({'C', qint64(cds->dwData),
                             QByteArray(static_cast<const char*>(cds->lpData), cds->cbData)});
        QString text;
        bool isError = false;
        const bool line = DecodeConsoleLine(lParam, &text, &isError);
        // As the progress console does: messages that came meanwhile are handled here.
        QCoreApplication::processEvents();
        return line ? LineReply(text, isError) : 0;
      }
      case MSG_MARK:
        records.push_back({'M', qint64(wParam), {}});
        return 0;
      case MSG_FINISH: {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly)) return -1;
        QDataStream out(&f);
        out << qint64(records.size());
        for (const auto& r : records) out << qint8(r.Kind) << r.Value << r.Bytes;
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        return LRESULT(records.size());
      }
      case MSG_COUNT:
        return LRESULT(records.size());
      case MSG_DIE:
        ::raise(SIGKILL);
        return 0;
      case MSG_STALL:
        std::this_thread::sleep_for(std::chrono::milliseconds(wParam));
        return 7;
    }
    return 0;
  });
  std::printf("HWND %d\n", window.Handle());
  std::fflush(stdout);
  QTimer::singleShot(120000, &app, &QCoreApplication::quit);  // never outlive a lost test
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (argc == 4 && std::strcmp(argv[1], "send") == 0)
    return Send(HWND(std::atoi(argv[2])), std::atoi(argv[3]));
  if (argc == 3 && std::strcmp(argv[1], "recv") == 0)
    return Receive(argc, argv, QString::fromLocal8Bit(argv[2]));
  std::fprintf(stderr, "usage: winmsg_peer send <hwnd> <count> | recv <file>\n");
  return 2;
}
