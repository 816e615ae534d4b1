// The main window's uses of the code editor dialog.
#include "app/mainform.h"
#include "editors/tfrmcodeeditor.h"

void TMainForm::dxBarBtnScriptsClick() {
  TfrmCodeEditor dialog(FState);
  dialog.EditScriptsAndStylesheets();
}

void TMainForm::EditStylesheetFile(const QString& AFileName) {
  TfrmCodeEditor dialog(FState);
  dialog.SetLanguage(psCSS);
  dialog.EditFile(AFileName);
}
