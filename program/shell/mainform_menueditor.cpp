// The menu editor command of the Tools menu.
#include "program/shell/mainform.h"
#include "program/editors/tmenueditor.h"

void TMainForm::dxBarBtnMenuEditorClick() {
  TMenuEditor(FState).dxBarBtnMenuEditorClick(this, [this](int AId) { ShowPropertyEditor(AId); });
}
