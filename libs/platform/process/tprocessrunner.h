#pragma once
// Runs one child process: an argument list, never a shell line.
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <atomic>
#include <functional>

#include "libs/platform/process/tlineassembler.h"
#include "libs/platform/process/tprocessresult.h"

// The child gets its own session and process group, standard input at end of file, and
// standard output and error merged into one stream that arrives as complete lines (see
// TLineAssembler). Lines go to the line callback and to LineRead, in the runner's thread.
//
// Two ways to run:
// - Run(): blocking; pumps the reads itself, so it works without an event loop (a worker
//   thread, a COM client). Create the runner in the thread that calls Run().
// - Start(): returns once the child runs; lines and Finished then arrive through the event
//   loop of the runner's thread (or while WaitForFinished() pumps).
//
// Cancel() may be called from any thread: it sends SIGTERM to the whole process group and,
// when anything of the group is still there after the grace period, SIGKILL. The run ends
// when the child has exited; processes it left running in the background keep the output
// pipe open but are not waited for (except after a cancel, for at most the grace period).
class TProcessRunner : public QObject {
  Q_OBJECT

 public:
  using TLineCallback = std::function<void(const QString& line)>;

  explicit TProcessRunner(QObject* parent = nullptr);
  ~TProcessRunner() override;  // a child still running is killed with its group

  void SetProgram(const QString& program, const QStringList& arguments = {});
  void SetWorkingFolder(const QString& folder);
  // The child's whole environment; by default it inherits the program's.
  void SetEnvironment(const QProcessEnvironment& environment);
  void SetLineCallback(TLineCallback callback);
  void SetGracePeriod(int milliseconds);
  // Keep the whole output in the result (off by default: long runs only need the lines).
  void SetCaptureOutput(bool capture);

  // False when the program cannot be started (the result's ErrorText says why).
  bool Start();
  // Start and wait for the end; a time-out (milliseconds, -1 none) cancels the run.
  TProcessResult Run(int timeoutMs = -1);
  // Pumps the reads until the child has ended or the time is up (-1 none); true when ended.
  bool WaitForFinished(int timeoutMs = -1);
  void Cancel();

  bool IsRunning() const { return FRunning.load(); }
  qint64 ProcessId() const { return FPid.load(); }
  TProcessResult Result() const { return FResult; }

 signals:
  void LineRead(const QString& line);
  void Finished(int exitCode, bool crashed);

 private:
  void ReadOutput();
  void ProcessFinished(int exitCode, QProcess::ExitStatus status);
  void EscalateCancel();
  bool GroupAlive() const;
  void ArmKillTimer();

  QProcess FProcess;
  QString FProgram;
  QStringList FArguments;
  QString FWorkingFolder;
  QProcessEnvironment FEnvironment;
  bool FEnvironmentSet = false;
  TLineCallback FLineCallback;
  TLineAssembler FAssembler;
  bool FCapture = false;
  int FGraceMs = 3000;
  TProcessResult FResult;

  std::atomic<bool> FRunning{false};
  std::atomic<qint64> FPid{0};
  std::atomic<bool> FCancelRequested{false};
  std::atomic<bool> FGroupKilled{false};
  std::atomic<qint64> FCancelAtMs{0};  // FClock time of the cancel
  QElapsedTimer FClock;
};
