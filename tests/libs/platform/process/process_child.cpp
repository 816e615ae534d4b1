// A child for the process tests: writes its output in the pieces a test asks for.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

void Write(const char* bytes) {
  const size_t n = std::strlen(bytes);
  size_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(STDOUT_FILENO, bytes + done, n - done);
    if (w <= 0) return;
    done += size_t(w);
  }
}

void Pause(int ms) { ::usleep(useconds_t(ms) * 1000); }

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "pieces") {
    // A CR LF split over two writes, a UTF-8 character split over two writes, a lone CR,
    // standard error in between, and a last line without a break.
    Write("one\r");
    Pause(150);
    Write("\ntwo caf\xc3");
    Pause(150);
    Write("\xa9\r\n");
    Write("three\rfour\n");
    Pause(50);
    ::write(STDERR_FILENO, "err\n", 4);
    Pause(50);
    Write("\n");
    Write("last");
    return 0;
  }
  if (mode == "args") {
    for (int i = 2; i < argc; ++i) {
      Write(argv[i]);
      Write("\n");
    }
    return 0;
  }
  if (mode == "env") {
    const char* v = std::getenv(argc > 2 ? argv[2] : "");
    Write(v ? v : "(unset)");
    Write("\n");
    return 0;
  }
  if (mode == "pwd") {
    char buf[4096];
    if (::getcwd(buf, sizeof buf)) Write(buf);
    Write("\n");
    return 0;
  }
  if (mode == "stdin") {
    // Reads standard input to its end; ends at once when that is end of file.
    char buf[256];
    while (::read(STDIN_FILENO, buf, sizeof buf) > 0) {
    }
    Write("eof\n");
    return 0;
  }
  if (mode == "exit") return argc > 2 ? std::atoi(argv[2]) : 0;
  if (mode == "sleep") {
    Write("sleeping\n");
    Pause(argc > 2 ? std::atoi(argv[2]) : 10000);
    Write("woke\n");
    return 0;
  }
  if (mode == "closed") {
    // Closes its output and keeps running for a while.
    Write("bye\n");
    ::close(STDOUT_FILENO);
    ::close(STDERR_FILENO);
    Pause(argc > 2 ? std::atoi(argv[2]) : 300);
    return 3;
  }
  if (mode == "family") {
    // Starts a grandchild that ignores SIGTERM, reports both pids and waits.
    const bool stubborn = argc > 2 && std::string(argv[2]) == "stubborn";
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
      if (stubborn) std::signal(SIGTERM, SIG_IGN);
      for (int i = 0; i < 600; ++i) Pause(100);
      _exit(0);
    }
    char line[64];
    std::snprintf(line, sizeof line, "child %d\ngrandchild %d\n", int(::getpid()), int(grandchild));
    Write(line);
    for (int i = 0; i < 600; ++i) Pause(100);
    return 0;
  }
  std::fprintf(stderr, "unknown mode\n");
  return 2;
}
