// The desktop program.
#include <QApplication>

#include "program/core/tappstate.h"
#include "program/shell/mainform.h"
#include "program/shell/programstart.h"
#include "libs/platform/com/comapi.h"
#include "libs/ui/ticontable.h"

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // the preview's web engine
  QApplication app(argc, argv);
  CoInitialize(nullptr);
  QApplication::setApplicationName("Corvane");
  SetUpIconTheme();
  int result = 0;
  {
    // The window (and the component the state holds) goes before the COM runtime does.
    TAppState state;
    const std::unique_ptr<TMainForm> form = StartProgram(state, app.arguments().mid(1));
    form->show();
    result = app.exec();
  }
  CoUninitialize();
  return result;
}
