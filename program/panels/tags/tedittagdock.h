#pragma once
// The Edit Tag panel beside the grid page: the current field's control on the add, edit and
// search pages, with the validation choices. Its kind toolbar ("EditTag") says which page of
// rows the grid shows; every row is loaded from the current field and written back at once.
// The grid, hidden until a field with a kind is shown, is made when it is first reached.
#include <QStringList>

#include "libs/ui/tmadeonuse.h"
#include "libs/ui/tpaneldock.h"
#include "program/panels/tags/ttagrows.h"

class QAction;
class QComboBox;
class QLabel;
class QToolBar;
class TAppState;
class TZKField;
class TZKTable;
class TPropertyGrid;
class TPropertyRow;

class TEditTagDock : public TMadeOnUse<TPanelDock> {
  Q_OBJECT
 public:
  TEditTagDock(TAppState& AState, QWidget* AParent);

  // 1 for the eight edit kinds and the empty name, 0 for the two view kinds, 2 otherwise.
  static int EditTagKind(const QString& AName);

  // The validation choices: the non-empty validation names in order, then the registry's
  // custom validation functions.
  void LoadValidationFormats();
  QStringList ValidationFormats() const;

  // The caption of the toolbar's button that is down, or "".
  QString GetTagToolbarKind() const;
  // Downs the button of AKind (ignoring case); with AFileRule "File" is enabled exactly when
  // AFileAllowed and every other button when not ABinary, else every button when not ABinary.
  void SetTagToolbarState(const QString& AKind, bool ABinary, bool AFileAllowed, bool AFileRule);
  // Sets the toolbar from the field grid's row: its Edit Tag, Data Type and Edit cells.
  void UpdateTagToolbar(const QString& AKind, const QString& ADataTypeText, const QString& AEditCell);
  // A click on a kind button (by its caption): writes the kind to the current field when its
  // type allows it, then rebuilds the page. Nothing without a current field.
  void EditTagBtnChange(const QString& ACaption);
  // Shows the page of the kind that is down (the grid hidden, and the label shown, without one).
  void ReShowTab();
  // The report settings rows of a summary or crosstab report's field, loaded (the page of the
  // kind that is down has shown the ones that apply).
  void LoadReportFieldSettings();
  // The "Use date/time picker" row shown exactly when it applies to the current field (its
  // view format changed).
  void ShowDateTimePickerRow();
  // The Report Settings rows get the focus when they are shown.
  void FocusReportFieldSettings();
  // The Validate row changed: shows the rows its choice needs (built-in: ABuiltIn).
  void ValidateChanged(bool ABuiltIn);

  // What the option template editor gave back, trimmed, stored and shown.
  void StoreOptionTemplate(const QString& ATemplate);
  // The custom edit tag's setting as the editors stored it (StoreCustomTag).
  void ShowCustomEditTag(const QString& ASetting);

  // Which of the User Values and Lookup Table panels the page of the kind that is down goes
  // with: a list of choices takes its values or a lookup table, a text or hidden field only a
  // lookup table, any other kind neither.
  struct TOptionPanels {
    bool UserValues = false;
    bool LookupTable = false;
  };
  TOptionPanels OptionPanels() const;

  QToolBar* Toolbar() const { return tbEditTag; }
  TPropertyGrid* Grid() const { return Reached(vgEditTag); }
  QLabel* NotApplicableLabel() const { return lbEditTagNA; }
  QAction* Button(const QString& ACaption) const;

 signals:
  // The kind was written to the current field (the field grid shows it in its Edit Tag cell).
  void EditTagWritten(const QString& AKind);
  // The page was rebuilt or its lookup choice changed: OptionPanels tells what goes with it.
  void OptionPanelsChanged();
  // The "Client side events" button: the code editor opens on the field's handler object
  // (GetFieldClientEvents, else ClientEventsDefault) and StoreClientEvents keeps what it gives.
  void ClientEventsRequested();
  // The "Option template" button: the HTML editor opens on ATemplate; StoreOptionTemplate keeps it.
  void OptionTemplateRequested(const QString& ATemplate);
  // A "Custom Edit Tag" button: 0 the extensions dialog, 1 the HTML editor.
  void CustomEditTagRequested(int AButton);
  // The multi-language property editor on property AId (the Error message row's button).
  void PropertyEditorRequested(int AId);

 protected:
  // The panel's own show makes nothing: the grid starts hidden.
  bool MadeOnShow() const override { return false; }
  void MakeContent() override;

 private:
  struct TReportFieldFacts;
  // What the report of the current table asks of the field's report rows on the kind's page.
  static TReportFieldFacts ReportFacts(const TZKTable& ATable, const TZKField& AField, const QString& AKind);
  void BuildRows();
  // ATable, AField: the current table and field.
  void ShowRows(const TTagRowSet& ARows, const TZKTable& ATable, const TZKField& AField);
  void AddValidationNode(const QString& AType, const TZKField& AField);
  // The validation rows the kind's page shows for the field (AFieldType: its ADO type, -1 to
  // read it).
  TTagRowSet ValidationRows(const QString& AType, const TZKField& AField, int AFieldType = -1) const;
  void TabValidateShow(const TZKField& AField);
  // The report settings rows that apply to the field (AFacts: its report's) on the kind's page
  // (none outside reports).
  TTagRowSet ReportFieldRows(const TReportFieldFacts& AFacts, const TZKField& AField) const;
  void LoadReportFieldSettings(const TReportFieldFacts& AFacts, const TZKField& AField);
  void StoreReportFieldSetting(TPropertyRow* ARow, const TZKField& AField);
  void Load(TPropertyRow* ARow, const TZKField& AField);
  // The row at AIndex of the row table, loaded from the current table's current field.
  void Load(int AIndex, TPropertyRow* ARow, const TZKTable& ATable, const TZKField& AField);
  void EditValueChanged(TPropertyRow* ARow);
  void Edited(TPropertyRow* ARow);
  void FillFieldList(TPropertyRow* ARow);
  bool FileNameFieldAccepted(TPropertyRow* ARow, const QVariant& AValue, QString& AMessage) const;

  TAppState& FState;
  QComboBox* cbValidation;
  QToolBar* tbEditTag;
  TPropertyGrid* vgEditTag = nullptr;
  QLabel* lbEditTagNA;
  QList<TPropertyRow*> FRows;  // the grid's rows in their order
  TFocusWanted FFocusWanted;
};
