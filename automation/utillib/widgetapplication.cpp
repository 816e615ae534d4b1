/*
 * Makes sure a QApplication exists before a window is created. An existing one is kept; otherwise
 * the display is checked first, then an application object of another kind is turned down, and
 * only then is one made.
 */
#include "automation/utillib/widgetapplication.h"

#include <QApplication>

#include "libs/platform/com/ecomerror.h"
#include "libs/platform/shell/shellroutines.h"

void EnsureWidgetApplication() {
  QCoreApplication* app = QCoreApplication::instance();
  if (qobject_cast<QApplication*>(app)) return;
  if (!WindowPlatformAvailable())
    throw EComError(QStringLiteral(
        "Windows cannot be shown: there is no display. Set DISPLAY or WAYLAND_DISPLAY to a running "
        "display, or QT_QPA_PLATFORM=offscreen for windows that are never seen."));
  if (app)
    throw EComError(QStringLiteral(
        "Windows cannot be shown: the calling program has made a %1, and a window needs a QApplication. "
        "Make a QApplication instead, or no application object at all (then this library makes one).")
                        .arg(QString::fromLatin1(app->metaObject()->className())));
  // QApplication refers to argc and argv for its whole life, so they must outlive this call.
  static int argc = 1;
  static char name[] = "qzutils";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives as long as the process
}
