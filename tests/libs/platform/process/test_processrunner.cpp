/*
 * Runs real child processes through TProcessRunner and its helper functions and checks what comes
 * back: lines, output, exit code, and the flags for time-out, cancel and crash. Most runs use the
 * child program in kChild, whose first argument picks its behaviour. Run blocks until the result
 * is there, while Start returns at once and needs an event loop or WaitForFinished to deliver
 * lines. The tests that end a process group collect the pids in TFamily from the child's own
 * output, then poll /proc until those processes are gone.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

#include "libs/platform/process/processroutines.h"
#include "libs/platform/process/tprocessrunner.h"

namespace {

// PROCESS_CHILD has to expand to a string literal, because QStringLiteral joins a prefix to it at
// compile time.
const QString kChild = QStringLiteral(PROCESS_CHILD);

// A process counts as gone when it has no /proc entry or is a zombie nobody reaped yet.
bool Alive(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray text = stat.readAll();
  // The stat line reads like "42 (sh) S 1", and the name in brackets may itself hold spaces or
  // brackets. So the last ')' is sought, here at index 6, and the state letter stands two further
  // on, at index 8.
  const qsizetype close = text.lastIndexOf(')');
  if (close < 0 || close + 2 >= text.size()) return false;
  const char state = text[close + 2];
  return state != 'Z' && state != 'X';
}

bool WaitUntilGone(qint64 pid, int ms) {
  QElapsedTimer t;
  t.start();
  while (Alive(pid) && t.elapsed() < ms) {
    // Events are handled while polling, so that timers living in this thread, such as a runner's
    // kill timer, can still fire.
    QCoreApplication::processEvents();
    QThread::msleep(10);
  }
  // Asks once more, so a process that ended during the last sleep still counts as gone.
  return !Alive(pid);
}

// Reads "child <pid>" and "grandchild <pid>" lines.
struct TFamily {
  // Atomic because the line callback stores the pids in the runner's thread while another thread
  // may be polling Known.
  std::atomic<qint64> child{0};
  std::atomic<qint64> grandchild{0};
  void Take(const QString& line) {
    // "child " is 6 characters and "grandchild " is 11. The prefix test does not confuse them,
    // since a grandchild line does not start with "child ".
    if (line.startsWith("child ")) child = line.mid(6).toLongLong();
    if (line.startsWith("grandchild ")) grandchild = line.mid(11).toLongLong();
  }
  bool Known() const { return child > 0 && grandchild > 0; }
};

}  // namespace

TEST(TProcessRunner, AssemblesLinesAcrossSplitReads) {
  TProcessRunner runner;
  QStringList callbackLines, signalLines;
  runner.SetProgram(kChild, {"pieces"});
  runner.SetCaptureOutput(true);
  runner.SetLineCallback([&](const QString& line) { callbackLines << line; });
  QObject::connect(&runner, &TProcessRunner::LineRead, [&](const QString& line) { signalLines << line; });
  const TProcessResult r = runner.Run(10000);
  ASSERT_TRUE(r.Started) << r.ErrorText.toStdString();
  // Standard error is merged in where it arrives. The LF the child writes after "err" gives the
  // empty line, and "last" has no break, so only the end of output hands it on.
  const QStringList expected = {"one", QString::fromUtf8("two caf\xc3\xa9"), "three", "four", "err", "", "last"};
  EXPECT_EQ(callbackLines, expected);
  EXPECT_EQ(signalLines, expected);
  // The captured text keeps the line breaks as the child wrote them, unlike the lines above.
  EXPECT_EQ(r.Output, QString::fromUtf8("one\r\ntwo caf\xc3\xa9\r\nthree\rfour\nerr\n\nlast"));
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_FALSE(r.Crashed);
  EXPECT_FALSE(r.TimedOut);
  EXPECT_FALSE(r.Cancelled);
}

TEST(TProcessRunner, PassesArgumentsFolderAndEnvironmentAsGiven) {
  const QStringList args = {"two words", "semi;colon", "$(echo no)", "'quoted'", "\"dq\"", "", "*", "-x"};
  TProcessResult r = RunAndCapture(kChild, QStringList{"args"} + args, QString());
  // The child prints each argument followed by LF, so an argument that was split, expanded,
  // unquoted or dropped would change this text. The empty argument shows up as an empty line.
  EXPECT_EQ(r.Output, args.join('\n') + '\n');

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  r = RunAndCapture(kChild, {"pwd"}, dir.path());
  // getcwd answers with symbolic links resolved, so both sides are made canonical before they are
  // compared.
  EXPECT_EQ(QDir(r.Output.trimmed()).canonicalPath(), QDir(dir.path()).canonicalPath());

  QProcessEnvironment env;
  env.insert("CORVANE_CHILD_VALUE", "x y");
  r = RunAndCapture(kChild, {"env", "CORVANE_CHILD_VALUE"}, QString(), -1, env);
  EXPECT_EQ(r.Output, "x y\n");
  r = RunAndCapture(kChild, {"env", "HOME"}, QString(), -1, env);  // only what was given
  EXPECT_EQ(r.Output, "(unset)\n");
}

TEST(TProcessRunner, ReportsExitCodeAndGivesEndOfFileAsInput) {
  TProcessResult r = RunAndCapture(kChild, {"exit", "7"}, QString(), 10000);
  EXPECT_TRUE(r.Started);
  EXPECT_EQ(r.ExitCode, 7);
  EXPECT_FALSE(r.Crashed);
  // The child reads until end of file. If its input were left open without data, it would wait and
  // the run would time out.
  r = RunAndCapture(kChild, {"stdin"}, QString(), 10000);
  EXPECT_FALSE(r.TimedOut);
  EXPECT_EQ(r.Output, "eof\n");
}

TEST(TProcessRunner, ReportsAProgramThatCannotStartQuickly) {
  QTemporaryDir dir;
  const struct {
    QString program;
    QString folder;
  } cases[] = {
      {"corvane-no-such-program", QString()},
      {dir.filePath("missing/prog"), QString()},
      {dir.path(), QString()},                // a folder
      {kChild, dir.filePath("missing-folder")},
  };
  for (const auto& c : cases) {
    QElapsedTimer t;
    t.start();
    TProcessRunner runner;
    runner.SetProgram(c.program, {"exit", "0"});
    runner.SetWorkingFolder(c.folder);
    const TProcessResult r = runner.Run(10000);
    EXPECT_FALSE(r.Started) << c.program.toStdString();
    EXPECT_FALSE(r.ErrorText.isEmpty()) << c.program.toStdString();
    EXPECT_LT(t.elapsed(), 8000) << c.program.toStdString();  // well before the time-out
    EXPECT_FALSE(runner.IsRunning());
  }
  EXPECT_EQ(RunConsoleCommand("corvane-no-such-program", {}, QString()), QString());
}

TEST(TProcessRunner, RunsOnlyInItsOwnThread) {
  TProcessRunner foreign;  // belongs to this thread
  foreign.SetProgram(kChild, {"exit", "0"});
  TProcessResult r;
  // Joined at once, so r is complete before this thread reads it.
  std::thread([&] { r = foreign.Run(5000); }).join();
  EXPECT_FALSE(r.Started);
  EXPECT_FALSE(r.ErrorText.isEmpty());

  // Created in the worker (or moved there first), it runs there.
  std::thread([&] {
    TProcessRunner own;
    own.SetProgram(kChild, {"args", "worker"});
    own.SetCaptureOutput(true);
    r = own.Run(5000);
  }).join();
  EXPECT_TRUE(r.Started);
  EXPECT_EQ(r.Output, "worker\n");
}

TEST(TProcessRunner, TimeOutEndsTheRun) {
  QElapsedTimer t;
  t.start();
  const TProcessResult r = RunAndCapture(kChild, {"sleep", "20000"}, QString(), 400);
  EXPECT_TRUE(r.Started);
  EXPECT_TRUE(r.TimedOut);
  EXPECT_TRUE(r.Cancelled);
  EXPECT_TRUE(r.Crashed);  // ended by SIGTERM
  EXPECT_EQ(r.Output, "sleeping\n");
  // A little under the 400 ms limit, to leave room for timer rounding.
  EXPECT_GE(t.elapsed(), 390);
  EXPECT_LT(t.elapsed(), 15000);  // the child would sleep 20 s
}

TEST(TProcessRunner, ChildThatClosesItsOutputIsWaitedFor) {
  QElapsedTimer t;
  t.start();
  const TProcessResult r = RunAndCapture(kChild, {"closed", "400"}, QString(), 10000);
  // The child closes both outputs and exits with 3 some 400 ms later. End of output alone must not
  // count as the end of the process, or the exit code would be lost.
  EXPECT_EQ(r.Output, "bye\n");
  EXPECT_EQ(r.ExitCode, 3);
  EXPECT_FALSE(r.TimedOut);
  EXPECT_GE(t.elapsed(), 350);
}

TEST(TProcessRunner, BackgroundProcessHoldingTheOutputDoesNotHoldTheRun) {
  // Like a build server left running: it keeps the output pipe open after the child exits.
  QElapsedTimer t;
  t.start();
  const TProcessResult r = RunAndCapture("/bin/sh", {"-c", "sleep 30 & echo started"}, QString(), 60000);
  EXPECT_EQ(r.Output, "started\n");
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_FALSE(r.TimedOut);
  EXPECT_LT(t.elapsed(), 20000);  // not held until the background sleep ends
}

TEST(TProcessRunner, CancelFromAnotherThreadEndsChildAndGrandchild) {
  TProcessRunner runner;
  TFamily family;
  runner.SetProgram(kChild, {"family", "stubborn"});  // the grandchild ignores SIGTERM
  runner.SetGracePeriod(300);
  runner.SetLineCallback([&](const QString& line) { family.Take(line); });
  std::thread canceller([&] {
    // Waits at most about 10 s (1000 times 10 ms) and then cancels anyway, so a child that reports
    // nothing does not keep Run going for its full 30 s.
    for (int i = 0; i < 1000 && !family.Known(); ++i) QThread::msleep(10);
    runner.Cancel();
  });
  QElapsedTimer t;
  t.start();
  const TProcessResult r = runner.Run(30000);
  // The join comes before the first ASSERT, because leaving the test with a joinable std::thread
  // would terminate the program.
  canceller.join();
  ASSERT_TRUE(family.Known());
  EXPECT_TRUE(r.Cancelled);
  EXPECT_FALSE(r.TimedOut);
  EXPECT_LT(t.elapsed(), 10000);
  EXPECT_TRUE(WaitUntilGone(family.child, 10000));
  EXPECT_TRUE(WaitUntilGone(family.grandchild, 10000)) << "the grandchild survived the cancel";
}

TEST(TProcessRunner, StartWorksThroughTheEventLoop) {
  TProcessRunner runner;
  TFamily family;
  QStringList lines;
  bool finished = false;
  runner.SetProgram(kChild, {"family", "stubborn"});
  runner.SetGracePeriod(300);
  QEventLoop loop;
  QObject::connect(&runner, &TProcessRunner::LineRead, [&](const QString& line) {
    lines << line;
    family.Take(line);
    // Cancels from inside the LineRead handler, so the runner has to bear being cancelled while it
    // is handing on a line.
    if (family.Known()) runner.Cancel();
  });
  QObject::connect(&runner, &TProcessRunner::Finished, [&] {
    finished = true;
    loop.quit();
  });
  ASSERT_TRUE(runner.Start());
  EXPECT_TRUE(runner.IsRunning());
  EXPECT_GT(runner.ProcessId(), 0);
  // A guard against hanging: it leaves the loop without setting finished, and the assertion after
  // the loop then fails.
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  loop.exec();
  ASSERT_TRUE(finished);
  EXPECT_TRUE(runner.Result().Cancelled);
  EXPECT_FALSE(runner.IsRunning());
  EXPECT_TRUE(WaitUntilGone(family.child, 10000));
  // The grandchild ignores SIGTERM: the kill timer ends it after the grace period.
  EXPECT_TRUE(WaitUntilGone(family.grandchild, 10000)) << "the grandchild survived the cancel";
}

TEST(TProcessRunner, DestroyingTheRunnerEndsTheGroup) {
  // Declared outside the block, so the pids outlive the runner and can be checked after its
  // destructor has run.
  TFamily family;
  {
    TProcessRunner runner;
    runner.SetProgram(kChild, {"family", "stubborn"});
    runner.SetLineCallback([&](const QString& line) { family.Take(line); });
    ASSERT_TRUE(runner.Start());
    QElapsedTimer t;
    // Short waits of 20 ms let the runner deliver lines in this thread while the condition is
    // checked again between them.
    t.start();
    while (!family.Known() && t.elapsed() < 10000) runner.WaitForFinished(20);
    ASSERT_TRUE(family.Known());
  }
  EXPECT_TRUE(WaitUntilGone(family.child, 10000));
  EXPECT_TRUE(WaitUntilGone(family.grandchild, 10000));
}

TEST(TProcessRunner, AsynchronousRunDeliversTheLastLineAtExit) {
  TProcessRunner runner;
  QStringList lines;
  runner.SetProgram(kChild, {"pieces"});
  QObject::connect(&runner, &TProcessRunner::LineRead, [&](const QString& line) { lines << line; });
  ASSERT_TRUE(runner.Start());
  EXPECT_TRUE(runner.WaitForFinished(10000));
  EXPECT_EQ(lines.size(), 7);
  // value() gives an empty string for a missing index, so a short list fails here instead of
  // stopping the program.
  EXPECT_EQ(lines.value(6), "last");
  EXPECT_EQ(runner.Result().ExitCode, 0);
}

TEST(RunConsoleCommand, RunsAFixedCommandLineThroughTheShell) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  EXPECT_EQ(RunConsoleCommand("echo hi; echo there 1>&2; pwd", dir.path()),
            "hi\nthere\n" + QDir(dir.path()).canonicalPath() + "\n");
  // With a separate argument list "a b" stays one argument; the single-string form above is split
  // by the shell.
  EXPECT_EQ(RunConsoleCommand(kChild, {"args", "a b"}, dir.path()), "a b\n");
}
