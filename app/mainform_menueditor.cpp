// The menu editor command of the Tools menu.
#include "app/mainform.h"
#include "editors/tmenueditor.h"
#include "settings/tgridpage.h"

void TMainForm::dxBarBtnMenuEditorClick() {
  TMenuEditor(FState).dxBarBtnMenuEditorClick(this, [this](int AId) { MenuEditorPropertyEditorHook(AId); });
}

// The multi-language property editor on a property id: to become ShowPropertyEditor(AId)
// when the window has that entry; until then the grid page's entry answers.
void TMainForm::MenuEditorPropertyEditorHook(int AId) { FGridPage->ShowPropertyEditor(AId); }
