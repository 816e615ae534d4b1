/*
 * Runs a child process on a worker thread while Execute waits in a nested event loop, so the
 * calling thread goes on handling events. Output lines are queued under FLock, and one posted
 * Deliver hands them to OnLines in slices. The loop ends only when the thread has finished and the
 * queue is empty, whichever comes last.
 */
#include "program/panels/generate/texecuteworker.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>

#include "libs/platform/process/tprocessrunner.h"

TExecuteWorker::TExecuteWorker(QObject* AParent) : QObject(AParent) {}

TExecuteWorker::~TExecuteWorker() { Cancel(); }

bool TExecuteWorker::IsRunning() const { return FRunning; }

bool TExecuteWorker::Cancel() {
  QMutexLocker lock(&FLock);
  if (!FRunner) return false;
  // The lock is held through the call because the runner lives on the worker's stack, and the
  // worker needs FLock to clear FRunner before leaving.
  FRunner->Cancel();
  return true;
}

void TExecuteWorker::Deliver() {
  // Lines go over in slices, and after a few milliseconds the rest waits for the next turn of
  // the event loop, so a child that writes fast never keeps the window from answering.
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    QStringList lines;
    {
      QMutexLocker lock(&FLock);
      // While more remains the flag stays set, so the worker posts no second call: 450 waiting
      // lines go as 200, 200 and 50.
      if (FQueue.size() <= kSlice) {
        lines.swap(FQueue);
        FDeliveryPosted = false;
      } else {
        lines = FQueue.mid(0, kSlice);
        FQueue.remove(0, kSlice);
      }
    }
    if (!lines.isEmpty() && OnLines) OnLines(lines);
    {
      QMutexLocker lock(&FLock);
      if (FDeliveryPosted && clock.elapsed() < kSliceMs) continue;
      if (FDeliveryPosted) QMetaObject::invokeMethod(this, &TExecuteWorker::Deliver, Qt::QueuedConnection);
    }
    // Called with FLock released, since the callback takes that same non-recursive mutex.
    if (FAfterDelivery) FAfterDelivery();
    return;
  }
}

TProcessResult TExecuteWorker::Execute(const QString& AProgram, const QStringList& AArguments, const QString& AFolder) {
  TProcessResult result;
  FRunning = true;
  QEventLoop loop;
  QThread* thread = QThread::create([&] {
    TProcessRunner runner;
    runner.SetProgram(AProgram, AArguments);
    runner.SetWorkingFolder(AFolder);
    runner.SetGracePeriod(2000);
    runner.SetLineCallback([this](const QString& ALine) {
      QMutexLocker lock(&FLock);
      FQueue.append(ALine);
      if (!FDeliveryPosted) {
        FDeliveryPosted = true;
        QMetaObject::invokeMethod(this, &TExecuteWorker::Deliver, Qt::QueuedConnection);
      }
    });
    {
      QMutexLocker lock(&FLock);
      FRunner = &runner;
    }
    TProcessResult ended = runner.Run();
    {
      QMutexLocker lock(&FLock);
      FRunner = nullptr;
    }
    result = ended;
  });
  // The wait ends when the child has ended and its last line is in.
  bool threadDone = false;
  const auto QuitWhenDone = [&] {
    QMutexLocker lock(&FLock);
    if (threadDone && FQueue.isEmpty()) loop.quit();
  };
  // With loop as context the handler runs on the waiting thread, so threadDone needs no lock.
  connect(thread, &QThread::finished, &loop, [&] {
    threadDone = true;
    {
      QMutexLocker lock(&FLock);
      if (!FQueue.isEmpty() && !FDeliveryPosted) {
        FDeliveryPosted = true;
        QMetaObject::invokeMethod(this, &TExecuteWorker::Deliver, Qt::QueuedConnection);
      }
    }
    QuitWhenDone();
  });
  FAfterDelivery = QuitWhenDone;
  thread->start();
  loop.exec();
  // The callback refers to locals of this call, and a Deliver still posted may run after they are
  // gone.
  FAfterDelivery = nullptr;
  thread->wait();
  delete thread;
  FRunning = false;
  return result;
}
