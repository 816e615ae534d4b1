// The menu editor command of the Tools menu.
#include "app/mainform.h"
#include "editors/tmenueditor.h"

void TMainForm::dxBarBtnMenuEditorClick() {
  TMenuEditor(FState).dxBarBtnMenuEditorClick(this, [this](int AId) { ShowPropertyEditor(AId); });
}
