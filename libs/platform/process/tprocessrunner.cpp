#include "libs/platform/process/tprocessrunner.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {
constexpr int kPollMs = 50;
}

TProcessRunner::TProcessRunner(QObject* parent) : QObject(parent) {
  FClock.start();
  FProcess.setProcessChannelMode(QProcess::MergedChannels);
  // Its own session (and so its own process group, whose id is the child's pid): a cancel
  // reaches everything the child started, and nothing waits on our terminal.
  FProcess.setChildProcessModifier([] { ::setsid(); });
  FAssembler.SetHandler([this](const QString& line) {
    if (FLineCallback) FLineCallback(line);
    emit LineRead(line);
  });
  connect(&FProcess, &QProcess::readyReadStandardOutput, this, &TProcessRunner::ReadOutput);
  connect(&FProcess, &QProcess::finished, this, &TProcessRunner::ProcessFinished);
}

TProcessRunner::~TProcessRunner() {
  // No signal of the process may reach this half-destroyed object.
  FProcess.disconnect(this);
  const qint64 pid = FPid.load();
  if (pid <= 0) return;
  // Still running, or cancelled with part of the group not yet gone: end it all now.
  if (FRunning.load() || (FCancelRequested.load() && !FGroupKilled.load() && GroupAlive()))
    ::kill(static_cast<pid_t>(-pid), SIGKILL);
  if (FRunning.load()) FProcess.waitForFinished(FGraceMs);
}

void TProcessRunner::SetProgram(const QString& program, const QStringList& arguments) {
  FProgram = program;
  FArguments = arguments;
}

void TProcessRunner::SetWorkingFolder(const QString& folder) { FWorkingFolder = folder; }

void TProcessRunner::SetEnvironment(const QProcessEnvironment& environment) {
  FEnvironment = environment;
  FEnvironmentSet = true;
}

void TProcessRunner::SetLineCallback(TLineCallback callback) { FLineCallback = std::move(callback); }

void TProcessRunner::SetGracePeriod(int milliseconds) { FGraceMs = qMax(0, milliseconds); }

void TProcessRunner::SetCaptureOutput(bool capture) { FCapture = capture; }

bool TProcessRunner::Start() {
  if (FRunning.load()) return false;
  FResult = TProcessResult();
  FAssembler.Reset();
  FCancelRequested = false;
  FGroupKilled = false;
  FPid = 0;

  if (FProgram.isEmpty()) {
    FResult.ErrorText = tr("No program to start.");
    return false;
  }
  // The process's pipes belong to the runner's thread; a start from another thread would
  // watch them from the wrong one.
  if (QThread::currentThread() != thread()) {
    FResult.ErrorText = tr("The process runner was started outside its own thread.");
    return false;
  }
  FProcess.setProgram(FProgram);
  FProcess.setArguments(FArguments);
  FProcess.setWorkingDirectory(FWorkingFolder);
  if (FEnvironmentSet) {
    FProcess.setProcessEnvironment(FEnvironment);
  } else {
    FProcess.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
  }
  FProcess.start(QIODevice::ReadWrite);
  if (!FProcess.waitForStarted(-1)) {
    FResult.ErrorText = FProcess.errorString();
    return false;
  }
  FResult.Started = true;
  FPid = FProcess.processId();
  FRunning = true;
  FProcess.closeWriteChannel();  // the child reads end of file, never waits for input
  return true;
}

TProcessResult TProcessRunner::Run(int timeoutMs) {
  if (!Start()) return FResult;
  QElapsedTimer timer;
  timer.start();
  while (FRunning.load()) {
    int slice = kPollMs;
    if (timeoutMs >= 0 && !FCancelRequested.load()) {
      const qint64 left = timeoutMs - timer.elapsed();
      if (left <= 0) {
        FResult.TimedOut = true;
        Cancel();
        continue;
      }
      slice = static_cast<int>(qMin<qint64>(slice, left));
    }
    WaitForFinished(slice);
  }
  WaitForFinished(-1);  // after a cancel: the rest of the group, for at most the grace period
  return FResult;
}

bool TProcessRunner::WaitForFinished(int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  auto timeLeft = [&]() -> int {
    if (timeoutMs < 0) return kPollMs;
    return static_cast<int>(qBound<qint64>(qint64(0), timeoutMs - timer.elapsed(), qint64(kPollMs)));
  };
  while (FProcess.state() != QProcess::NotRunning) {
    const int slice = timeLeft();
    QElapsedTimer sliceTimer;
    sliceTimer.start();
    if (!FProcess.waitForReadyRead(slice) && FProcess.state() != QProcess::NotRunning) {
      // With the output closed by the child the wait returns at once; wait for its end.
      if (sliceTimer.elapsed() < slice) FProcess.waitForFinished(slice);
    }
    EscalateCancel();
    if (timeoutMs >= 0 && timer.elapsed() >= timeoutMs) return FProcess.state() == QProcess::NotRunning;
  }
  // The child has ended. After a cancel, what it started gets the rest of the grace period.
  if (FCancelRequested.load()) {
    while (!FGroupKilled.load() && GroupAlive()) {
      if (timeoutMs >= 0 && timer.elapsed() >= timeoutMs) return true;
      QThread::msleep(10);
      EscalateCancel();
    }
  }
  return true;
}

void TProcessRunner::Cancel() {
  const qint64 pid = FPid.load();
  if (!FRunning.load() || pid <= 0) return;
  if (FCancelRequested.exchange(true)) return;
  FCancelAtMs = FClock.elapsed();
  if (::kill(static_cast<pid_t>(-pid), SIGTERM) != 0 && errno == ESRCH) ::kill(static_cast<pid_t>(pid), SIGTERM);
  // With an event loop, a timer ends the group once the grace period is over; a blocking
  // wait does the same itself.
  QMetaObject::invokeMethod(this, &TProcessRunner::ArmKillTimer, Qt::AutoConnection);
}

void TProcessRunner::ArmKillTimer() {
  const qint64 left = FCancelAtMs.load() + FGraceMs - FClock.elapsed();
  QTimer::singleShot(static_cast<int>(qMax<qint64>(0, left)), this, &TProcessRunner::EscalateCancel);
}

void TProcessRunner::EscalateCancel() {
  if (!FCancelRequested.load() || FGroupKilled.load()) return;
  if (FClock.elapsed() - FCancelAtMs.load() < FGraceMs) return;
  const qint64 pid = FPid.load();
  if (pid > 0 && GroupAlive()) ::kill(static_cast<pid_t>(-pid), SIGKILL);
  if (pid > 0 && FRunning.load()) ::kill(static_cast<pid_t>(pid), SIGKILL);  // not reaped yet
  FGroupKilled = true;
}

bool TProcessRunner::GroupAlive() const {
  const qint64 pid = FPid.load();
  if (pid <= 0) return false;
  return ::kill(static_cast<pid_t>(-pid), 0) == 0 || errno == EPERM;
}

void TProcessRunner::ReadOutput() {
  const QByteArray bytes = FProcess.readAllStandardOutput();
  if (bytes.isEmpty()) return;
  const QString text = FAssembler.Feed(bytes);
  if (FCapture) FResult.Output += text;
}

void TProcessRunner::ProcessFinished(int exitCode, QProcess::ExitStatus status) {
  ReadOutput();
  FAssembler.Finish();
  FResult.ExitCode = exitCode;
  FResult.Crashed = status == QProcess::CrashExit;
  FResult.Cancelled = FCancelRequested.load();
  FRunning = false;
  emit Finished(exitCode, FResult.Crashed);
}
