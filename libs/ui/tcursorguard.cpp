#include "libs/ui/tcursorguard.h"

#include <QApplication>
#include <QCursor>

TCursorGuard::TCursorGuard() {
  // Without a GUI application there is no cursor to change.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FActive = true;
  }
}

TCursorGuard::~TCursorGuard() { Restore(); }

void TCursorGuard::Restore() {
  if (!FActive) return;
  FActive = false;
  QApplication::restoreOverrideCursor();
}
