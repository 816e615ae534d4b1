// SendMessage round trips per second, in the process (to a window of another thread) and to a
// window of another process, beside a plain Unix-socket echo of the same payload to that
// process, all measured in one run in alternating turns.
//   winmsg_bench [--seconds S] [--payload BYTES]
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "libs/platform/winmsg/tmessagewindow.h"

namespace {

using TClock = std::chrono::steady_clock;

constexpr UINT MSG_QUIT = WM_USER + 1;

bool WriteAll(int fd, const void* data, size_t size) {
  auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

bool ReadAll(int fd, void* data, size_t size) {
  return size == 0 || ::recv(fd, data, size, MSG_WAITALL) == ssize_t(size);
}

sockaddr_un Address(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
  return addr;
}

// The plainest echo: whatever arrives goes straight back.
void EchoServer(int listener) {
  for (;;) {
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) return;
    std::thread([fd] {
      char buffer[65536];
      ssize_t n;
      while ((n = ::recv(fd, buffer, sizeof(buffer), 0)) > 0)
        if (!WriteAll(fd, buffer, size_t(n))) break;
      ::close(fd);
    }).detach();
  }
}

// The other process: a window answering cbData, and the echo server.
int Peer(int argc, char** argv, const std::string& echoPath) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  QCoreApplication app(argc, argv);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un addr = Address(echoPath);
  if (::bind(listener, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0 ||
      ::listen(listener, 8) != 0) {
    std::perror("echo socket");
    return 1;
  }
  std::thread(EchoServer, listener).detach();
  TMessageWindow window;
  window.SetHandler([&](UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
    if (msg == MSG_QUIT) QCoreApplication::quit();
    if (msg != WM_COPYDATA || !lParam) return 0;
    return LRESULT(reinterpret_cast<const COPYDATASTRUCT*>(lParam)->cbData);
  });
  std::printf("HWND %d\n", window.Handle());
  std::fflush(stdout);
  return app.exec();
}

// Round trips per second of each of `ways` (false means a failed round trip, the rate -1),
// each given `seconds` in all. They are measured in alternating turns of TurnSeconds, the one
// going first changing every turn, so that a burst of other work on the machine, or the way
// the scheduler happens to place the two ends of a round trip for a while, falls on all of
// them alike.
constexpr double TurnSeconds = 0.1;

std::vector<double> Rates(double seconds, const std::vector<std::function<bool()>>& ways) {
  const std::size_t n = ways.size();
  std::vector<double> rates(n, 0);
  std::vector<long long> counts(n, 0);
  std::vector<TClock::duration> spent(n, TClock::duration::zero());
  std::vector<bool> failed(n, false);
  for (std::size_t w = 0; w < n; ++w)
    for (int i = 0; i < 1000 && !failed[w]; ++i)  // warm up
      failed[w] = !ways[w]();
  const int turns = std::max(1, int(seconds / TurnSeconds + 0.5));
  const auto turn = std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double>(seconds / turns));
  for (int t = 0; t < turns; ++t) {
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t w = (std::size_t(t) + k) % n;
      if (failed[w]) continue;
      const auto start = TClock::now();
      TClock::time_point now;
      do {
        for (int i = 0; i < 100 && !failed[w]; ++i) failed[w] = !ways[w]();
        counts[w] += 100;
        now = TClock::now();
      } while (now - start < turn && !failed[w]);
      spent[w] += now - start;
    }
  }
  for (std::size_t w = 0; w < n; ++w)
    rates[w] = failed[w] ? -1 : double(counts[w]) / std::chrono::duration<double>(spent[w]).count();
  return rates;
}

bool SendLine(HWND h, QByteArray& payload) {
  COPYDATASTRUCT cds{0, std::uint32_t(payload.size()), payload.data()};
  return SendMessage(h, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)) == LRESULT(payload.size());
}

void Print(const char* what, double rate, double echo) {
  if (rate < 0) {
    std::printf("  %-40s failed\n", what);
    return;
  }
  std::printf("  %-40s %12.0f round trips/s", what, rate);
  if (echo > 0) std::printf("   %6.2f x echo", rate / echo);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--peer") == 0) return Peer(argc, argv, argv[2]);

  double seconds = 1.0;
  int payloadSize = 128;  // a 64-character console line
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--payload") == 0) payloadSize = std::atoi(argv[i + 1]);
  }
  QCoreApplication app(argc, argv);
  QByteArray payload(payloadSize, 'x');

  // In the process: a window on a thread of its own.
  QThread thread;
  thread.start();
  QObject context;
  context.moveToThread(&thread);
  TMessageWindow* local = nullptr;
  QMetaObject::invokeMethod(&context, [&] {
    local = new TMessageWindow;
    local->SetHandler([](UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
      return msg == WM_COPYDATA && lParam
                 ? LRESULT(reinterpret_cast<const COPYDATASTRUCT*>(lParam)->cbData) : 0;
    });
  }, Qt::BlockingQueuedConnection);

  // The other process.
  QTemporaryDir dir;
  const std::string echoPath = dir.filePath("echo").toStdString();
  QProcess peer;
  peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  peer.start(QCoreApplication::applicationFilePath(), {"--peer", QString::fromStdString(echoPath)});
  HWND remote = 0;
  while (remote == 0 && peer.waitForReadyRead(10000)) {
    while (peer.canReadLine()) {
      const QByteArray line = peer.readLine().trimmed();
      if (line.startsWith("HWND ")) remote = line.mid(5).toInt();
    }
  }
  if (remote == 0) {
    std::fprintf(stderr, "the peer process did not start\n");
    return 1;
  }
  const int echo = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un addr = Address(echoPath);
  if (::connect(echo, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
    std::perror("echo connect");
    return 1;
  }

  QByteArray back(payloadSize, '\0');
  const std::vector<double> rates = Rates(seconds, {
      [&] { return SendLine(local->Handle(), payload); },
      [&] { return SendLine(remote, payload); },
      [&] {
        return WriteAll(echo, payload.constData(), size_t(payload.size())) &&
               ReadAll(echo, back.data(), size_t(back.size()));
      },
  });
  const double inProcess = rates[0], crossProcess = rates[1], echoRate = rates[2];

  std::printf("SendMessage(WM_COPYDATA), %d-byte payload, %.1f s each\n", payloadSize, seconds);
  Print("in-process (window on another thread)", inProcess, echoRate);
  Print("cross-process", crossProcess, echoRate);
  Print("plain Unix-socket echo, cross-process", echoRate, 0);

  ::close(echo);
  SendMessage(remote, MSG_QUIT, 0, 0);
  peer.waitForFinished(5000);
  QMetaObject::invokeMethod(&context, [&] { delete local; }, Qt::BlockingQueuedConnection);
  thread.quit();
  thread.wait();
  return 0;
}
