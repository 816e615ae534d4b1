// The main window's share of the field panels: the field grid's focus drives their toolbars,
// the Edit Tag page decides which option panel goes with it, and their button rows open the
// code editor and the extensions dialog.
#include "libs/ui/thandlerguard.h"
#include "program/editors/tfrmcodeeditor.h"
#include "program/editors/tfrmextension.h"
#include "program/panels/grids/tgridpage.h"
#include "program/panels/tags/ttagcode.h"
#include "program/panels/tags/ttagdocks.h"
#include "program/shell/mainform.h"

// The signals are tied to the panels here, so the grid page and the edit tag, view tag and lookup
// table panels must exist before this runs. It should run once: a second call would connect each
// lambda again, and its handler would then run twice per signal.
void TMainForm::WireTagDocks() {
  connect(FGridPage, &TGridPage::FieldRowFocused, this,
          [this](const QString& AEdit, const QString& AView, const QString& AType, const QString& AEditCell) {
            RunHandler([&] { UpdateTagToolbars(AEdit, AView, AType, AEditCell); });
          });
  // A changed tag takes the same path as a newly focused row, so the toolbars follow an edit
  // without the focus having to move.
  connect(FGridPage, &TGridPage::FieldTagsChanged, this,
          [this](const QString& AEdit, const QString& AView, const QString& AType, const QString& AEditCell) {
            RunHandler([&] { UpdateTagToolbars(AEdit, AView, AType, AEditCell); });
          });
  // The edit and view panels both write back through one grid method, whose first argument tells
  // them apart: true for the edit tag, false for the view tag.
  connect(FEditTag, &TEditTagDock::EditTagWritten, this, [this](const QString& AKind) { FGridPage->SetFocusedFieldTag(true, AKind); });
  connect(FViewTag, &TViewTagDock::ViewTagWritten, this, [this](const QString& AKind) { FGridPage->SetFocusedFieldTag(false, AKind); });
  connect(FEditTag, &TEditTagDock::OptionPanelsChanged, this, Guarded([this] { ShowTagOptionPanels(); }));
  connect(FLookupTable, &TLookupTableDock::SearchOperatorsChanged, this, Guarded([this] { FGridPage->RefreshSearchOperators(); }));
  connect(FLookupTable, &TLookupTableDock::PropertyEditorRequested, this,
          [this](int AId) { RunHandler([&] { ShowPropertyEditor(AId); }); });
  connect(FLookupTable, &TLookupTableDock::EditTagColumnChanged, this, Guarded([this] { RefreshEditTagColumn(); }));
  connect(FEditTag, &TEditTagDock::ClientEventsRequested, this, Guarded([this] { EditClientEvents(); }));
  connect(FEditTag, &TEditTagDock::OptionTemplateRequested, this,
          [this](const QString& ATemplate) { RunHandler([&] { EditOptionTemplate(ATemplate); }); });
  // The flag chosen here and on the view panel's connection below is the AView of EditCustomTag;
  // the button number passes through unchanged.
  connect(FEditTag, &TEditTagDock::CustomEditTagRequested, this, [this](int AButton) { RunHandler([&] { EditCustomTag(false, AButton); }); });
  connect(FEditTag, &TEditTagDock::PropertyEditorRequested, this, [this](int AId) { RunHandler([&] { ShowPropertyEditor(AId); }); });
  connect(FViewTag, &TViewTagDock::PropertyEditorRequested, this, [this](int AId) { RunHandler([&] { ShowPropertyEditor(AId); }); });
  // A format chosen in the view panel also affects the edit panel, which has to bring its
  // date/time picker row up to date.
  connect(FViewTag, &TViewTagDock::FormatChanged, this, Guarded([this] { FEditTag->ShowDateTimePickerRow(); }));
  connect(FViewTag, &TViewTagDock::CustomViewTagRequested, this, [this](int AButton) { RunHandler([&] { EditCustomTag(true, AButton); }); });
}

// The view cell sets only the view toolbar: an empty View Tag leaves the edit kind as its own
// cell set it.
void TMainForm::UpdateTagToolbars(const QString& AEditTag, const QString& AViewTag, const QString& ADataType, const QString& AEdit) {
  FEditTag->UpdateTagToolbar(AEditTag, ADataType, AEdit);
  // The view toolbar is set only when EditTagKind gives 0 for the view tag; otherwise it keeps its
  // state, though both tabs are still shown again below.
  if (TEditTagDock::EditTagKind(AViewTag) == 0) FViewTag->SetTagToolbarState(AViewTag);
  FEditTag->ReShowTab();
  FViewTag->ReShowTab();
}

void TMainForm::ShowTagOptionPanels() {
  // A hidden edit panel is not asked for its options; default ones stand in. isHidden, unlike a
  // negated isVisible, stays false when merely a parent window is not showing.
  const TEditTagDock::TOptionPanels Wanted =
      FEditTag->isHidden() ? TEditTagDock::TOptionPanels{} : FEditTag->OptionPanels();
  FUserValues->setVisible(Wanted.UserValues);
  FLookupTable->setVisible(Wanted.LookupTable);
  // Only a wanted panel is loaded, so one that is being hidden costs no reading of the field.
  if (Wanted.UserValues) FUserValues->LoadUserValues();
  if (Wanted.LookupTable) FLookupTable->LoadLookupTable();
}

void TMainForm::RefreshEditTagColumn() { FGridPage->RefreshEditTagColumn(); }

void TMainForm::EditClientEvents() {
  const TZKField Field = FState.Current.GetCurrentField();
  if (!Field || !FState.Current.GetCurrentTable()) return;
  QString Text = GetFieldClientEvents(FState);
  // The default only prefills the editor. It depends on the field's edit tag, and cancelling
  // leaves it unstored, so the next call works it out afresh.
  if (Text.isEmpty()) Text = ClientEventsDefault(Field.EditTag());
  TfrmCodeEditor Dialog(FState, this);
  Dialog.SetLanguage(psJavaScript);
  Dialog.setWindowTitle(Dialog.windowTitle() + " - " + Field.FieldName());
  if (!Dialog.EditString(Text)) return;
  StoreClientEvents(FState, Text);
  FEditTag->ReShowTab();
}

// The template comes with the signal and goes back through the edit panel; the current field is
// needed only for the window title.
void TMainForm::EditOptionTemplate(const QString& ATemplate) {
  const TZKField Field = FState.Current.GetCurrentField();
  if (!Field) return;
  QString Text = ATemplate;
  TfrmCodeEditor Dialog(FState, this);
  Dialog.SetLanguage(psHTML);
  Dialog.setWindowTitle(tr("Option Template - ") + Field.FieldName());
  if (Dialog.EditString(Text)) FEditTag->StoreOptionTemplate(Text);
}

// Button 0 opens the extensions dialog, any other number the HTML editor. With AView false and
// AButton 1, for example, the code of "EditTemplate" is edited under the title "Custom Edit Tag
// (HTML)". Cancelling either dialog returns before anything is stored or shown.
void TMainForm::EditCustomTag(bool AView, int AButton) {
  const TZKField Field = FState.Current.GetCurrentField();
  if (!Field || !FState.Current.GetCurrentTable()) return;
  const QString Name = AView ? "ViewTemplate" : "EditTemplate";
  QString Setting;
  if (AButton == 0) {
    TfrmExtension Dialog(FState, this);
    Dialog.SetCaption(AView ? tr("Custom View Tag") : tr("Custom Edit Tag"));
    const QString Stored = AView ? Field.ViewTemplateEdit() : Field.EditTemplate();
    // A stored view template is converted by the view panel before the dialog can take it, while
    // an edit template goes in as it is.
    Dialog.SetSettings(AView ? TViewTagDock::DialogSettings(Stored) : Stored);
    if (!Dialog.Execute()) return;
    // The dialog may close with no entry focused, so the pointer is tested and an empty code is
    // passed instead.
    const TExtensionEntry* Chosen = Dialog.FocusedEntry();
    Setting = StoreExtensionTag(FState, Name, Dialog.Settings(), Chosen ? Chosen->Code : QString());
  } else {
    QString Code = GetCustomTagCode(FState, Name);
    TfrmCodeEditor Dialog(FState, this);
    Dialog.SetLanguage(psHTML);
    Dialog.setWindowTitle(AView ? tr("Custom View Tag (HTML)") : tr("Custom Edit Tag (HTML)"));
    if (!Dialog.EditString(Code)) return;
    Setting = StoreCustomTag(FState, Name, Code);
  }
  // Both branches meet here with the text their store function returned, so the panel shows that
  // result and not the raw dialog input.
  if (AView)
    FViewTag->ShowCustomViewTag(Setting);
  else
    FEditTag->ShowCustomEditTag(Setting);
}
