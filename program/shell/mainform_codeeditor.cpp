// The main window's uses of the code editor dialog.
#include "program/shell/mainform.h"
#include "program/editors/tfrmcodeeditor.h"

void TMainForm::dxBarBtnScriptsClick() {
  TfrmCodeEditor dialog(FState);
  dialog.EditScriptsAndStylesheets();
}

void TMainForm::EditStylesheetFile(const QString& AFileName) {
  TfrmCodeEditor dialog(FState);
  dialog.SetLanguage(psCSS);
  dialog.EditFile(AFileName);
}
