#include "program/shell/programstart.h"

#include "program/shell/mainform.h"
#include "libs/datamodule/tdmunidac.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "libs/ui/tdialogservice.h"

std::unique_ptr<TMainForm> StartProgram(TAppState& AState, const QStringList& AArguments) {
  // The store is rooted at "\Software\Corvane\17.0\" of the user's hive. The main window is
  // always a taskbar window here, so "MainFormOnTaskbar" changes nothing.
  AppSettings().ReadBool("Settings\\General", "MainFormOnTaskbar", false);
  SetApplicationTitle("Corvane 2020");
  auto form = std::make_unique<TMainForm>(AState, AArguments);
  AState.dmUniDac = std::make_unique<TdmUniDac>();
  // The user-level dialog and the custom view editor, which live as long, come with the
  // security and view features.
  return form;
}
