/*
 * Runs a process on a second thread while a local event loop keeps the caller's thread responsive.
 * Output lines collect in FQueue under FLock, and Deliver hands them to OnLines in batches on the
 * worker object's thread.
 */
#include "generation/texecuteworker.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QThread>

#include "platform/process/tprocessrunner.h"

TExecuteWorker::TExecuteWorker(QObject* AParent) : QObject(AParent) {}

TExecuteWorker::~TExecuteWorker() { Cancel(); }

bool TExecuteWorker::IsRunning() const { return FRunning; }

bool TExecuteWorker::Cancel() {
  // The lock keeps the runner alive during the call: the thread must take it to clear FRunner
  // before the runner is destroyed.
  QMutexLocker lock(&FLock);
  if (!FRunner) return false;
  FRunner->Cancel();
  return true;
}

void TExecuteWorker::Deliver() {
  QStringList lines;
  {
    QMutexLocker lock(&FLock);
    lines.swap(FQueue);
    FDeliveryPosted = false;
  }
  // Called outside the lock, so the process thread can go on queueing meanwhile.
  if (!lines.isEmpty() && OnLines) OnLines(lines);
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
      // One posted call serves many lines: ten lines queued before Deliver runs arrive as one
      // batch.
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
  // Connected before the start, so that a very short run cannot finish unnoticed and leave the
  // loop waiting.
  connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
  thread->start();
  loop.exec();
  thread->wait();
  delete thread;
  Deliver();  // the lines queued after the last delivery
  FRunning = false;
  return result;
}
