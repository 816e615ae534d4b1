// The multi-language property editor's entry: the caption editor on one property, or, while
// the project is not multi-language, the way to the option that makes it so.
#include "program/shell/mainform.h"
#include "program/panels/options/toptionstab.h"
#include "program/editors/tfrmcaptions.h"
#include "program/core/tpropertyops.h"
#include "libs/ui/tpropertygrid.h"

void TMainForm::ShowPropertyEditor(int AId) { ShowPropertyEditorOn(PropertyEditorCaption(AId)); }

void TMainForm::ShowPropertyEditorOn(const QString& ACaption) {
  if (FState.Project && FState.Project.MultiLanguage()) {
    TfrmCaptions dlg(FState, this);
    dlg.SelectProperty(ACaption);
    dlg.Execute();
    return;
  }
  ErrorBox("Multi-Language is not enabled. It must be enabled if you want to use Multi-Language Property Editor to set "
           "the properties.");
  dxBarBtnCodeGeneralClick();
  TPropertyGrid* grid = FOptionsTab->Grid(TOptionsTab::opGeneral);
  TPropertyRow* row = grid->RowByCaption("Multi-language");
  if (row && row->Visible() && row->Enabled() && grid->isEnabled()) {
    grid->SetFocusedRow(row);
    grid->setFocus(Qt::OtherFocusReason);
  }
}
