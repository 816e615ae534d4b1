#pragma once
// Runs one child process in a worker thread and hands its output lines to the main thread,
// which keeps dispatching its events (the console repaints and takes clicks) until the child
// has ended.
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <functional>

#include "libs/platform/process/tprocessresult.h"

class TProcessRunner;

class TExecuteWorker : public QObject {
  Q_OBJECT
 public:
  explicit TExecuteWorker(QObject* AParent = nullptr);
  ~TExecuteWorker() override;

  // Lines arrive on the main thread, in order, in batches of what came since the last one.
  std::function<void(const QStringList& ALines)> OnLines;

  // Runs the program with the arguments in the folder and waits for its end, dispatching
  // the main thread's events meanwhile. Answers how the child ended.
  TProcessResult Execute(const QString& AProgram, const QStringList& AArguments, const QString& AFolder);

  bool IsRunning() const;
  // Ends the running child with its whole process group; true when a child was running.
  // The run's Execute returns once the child has gone.
  bool Cancel();

 private:
  void Deliver();

  static constexpr int kSlice = 200;   // lines handed over at once
  static constexpr int kSliceMs = 15;  // time of one turn before the event loop comes again

  mutable QMutex FLock;
  TProcessRunner* FRunner = nullptr;  // the worker's runner while it runs (guarded by FLock)
  QStringList FQueue;                 // lines not yet handed over (guarded by FLock)
  bool FDeliveryPosted = false;       // a Deliver call is queued (guarded by FLock)
  bool FRunning = false;              // main thread only
  std::function<void()> FAfterDelivery;  // main thread only: ends the wait once all is in
};
