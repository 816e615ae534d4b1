#include "automation/utillib/widgetapplication.h"

#include <QApplication>

#include "libs/platform/com/ecomerror.h"

void EnsureWidgetApplication() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app) {
    if (!qobject_cast<QApplication*>(app))
      throw EComError(QStringLiteral("Windows cannot be shown: the calling program's application object is no QApplication"));
    return;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    throw EComError(QStringLiteral("Windows cannot be shown: there is no display"));
  static int argc = 1;
  static char name[] = "qzutils";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives as long as the process
}
