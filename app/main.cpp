// The desktop program.
#include <QApplication>

#include "app/mainform.h"
#include "platform/com/comapi.h"
#include "platform/registry/tsettingsstore.h"
#include "ui/tdialogservice.h"
#include "ui/ticontable.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  CoInitialize(nullptr);
  QApplication::setApplicationName("Corvane");
  SetUpIconTheme();
  // The store is rooted at "\Software\Corvane\17.0\" of the user's hive. The main window is
  // always a taskbar window here, so "MainFormOnTaskbar" changes nothing.
  AppSettings().ReadBool("Settings\\General", "MainFormOnTaskbar", false);
  SetApplicationTitle("Corvane 2020");
  int result = 0;
  {
    // The window (and the component the state holds) goes before the COM runtime does.
    TAppState state;
    TMainForm form(state, app.arguments().mid(1));
    form.show();
    result = app.exec();
  }
  CoUninitialize();
  return result;
}
