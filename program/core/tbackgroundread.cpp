#include "program/core/tbackgroundread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QScopeGuard>
#include <QThread>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <vector>

#include "libs/platform/text/ecorvaneerror.h"

namespace {

bool GReading = false;
std::atomic<int> GHeld{0};

// Turns the user's input away from every object while a read runs; a window asked to close
// stays open.
class TInputGuard : public QObject {
 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    switch (AEvent->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Shortcut:  // a command's key: the question before it (ShortcutOverride) runs nothing
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletRelease:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        ++GHeld;
        return true;
      case QEvent::Close:
        ++GHeld;
        AEvent->ignore();
        return true;
      default:
        return QObject::eventFilter(AWatched, AEvent);
    }
  }
};

// The database thread: started on first use, ended when the application object goes.
// The work is handed to an object that lives there.
QThread* GThread = nullptr;
QObject* GContext = nullptr;

void EndDatabaseThread() {
  if (!GThread) return;
  GThread->quit();
  GThread->wait();
  delete GContext;
  delete GThread;
  GContext = nullptr;
  GThread = nullptr;
}

// The C library gives a thread other than the first a heap of its own and grows it by what
// each allocation lacks, one system call per few pages: a read of a large schema, and the
// project built from it, would make thousands. The database thread's heap takes its room once,
// as the thread starts: blocks taken up to that size and let go again leave the room the heap's
// own (their pages go back to the system, and come back as they are written).
void ReserveHeap() {
  constexpr std::size_t Block = 96 * 1024;  // below the size from which blocks are mapped apart
  constexpr int Blocks = 60 * 1024 * 1024 / Block;  // most of the most a heap takes (64 MB)
  std::vector<void*> taken(Blocks);
  for (void*& b : taken) b = std::malloc(Block);
  for (void* b : taken) std::free(b);
}

QObject* DatabaseThread() {
  if (!GThread) {
    GThread = new QThread;
    GThread->setObjectName(QStringLiteral("database reads"));
    GContext = new QObject;
    GContext->moveToThread(GThread);
    GThread->start();
    QMetaObject::invokeMethod(GContext, ReserveHeap, Qt::QueuedConnection);
    qAddPostRoutine(EndDatabaseThread);
  }
  return GContext;
}

}  // namespace

bool ReadingAside() { return GReading; }

void PrepareReadAside() {
  if (QCoreApplication::instance()) DatabaseThread();
}
int InputHeldAside() { return GHeld; }

void ReadAside(const std::function<void()>& AWork) {
  if (GReading) throw ECorvaneError(QStringLiteral("Another database read is still running."));
  if (!QCoreApplication::instance()) {
    AWork();
    return;
  }
  GReading = true;
  auto done = qScopeGuard([] { GReading = false; });
  std::exception_ptr failure;
  std::atomic<bool> finished{false};
  {
    TInputGuard guard;
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(&guard);
    QMetaObject::invokeMethod(
        DatabaseThread(),
        [&failure, &finished, &AWork, app] {
          try {
            AWork();
          } catch (...) {
            failure = std::current_exception();  // raised again on the caller's thread
          }
          finished = true;  // from here on nothing of the caller's is touched
          QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);  // wakes the caller
        },
        Qt::QueuedConnection);
    // Events are handled until the work is done; a request to quit the application does not
    // end the wait while the work still uses what this function holds.
    while (!finished) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  if (failure) std::rethrow_exception(failure);
}
