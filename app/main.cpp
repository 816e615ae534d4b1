// The desktop program.
#include <QApplication>

#include "app/core/tappstate.h"
#include "app/mainform.h"
#include "app/programstart.h"
#include "platform/com/comapi.h"
#include "ui/ticontable.h"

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
