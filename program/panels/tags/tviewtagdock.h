#pragma once
// The View Tag panel beside the grid page: how the current field is shown on the view and
// list pages. Its kind toolbar ("ViewAs") says which page of rows the grid shows: formatted
// text or an image; every row is loaded from the current field and written back at once.
#include "libs/ui/tmadeonuse.h"
#include "libs/ui/tpaneldock.h"
#include "program/panels/tags/ttagrows.h"

class QToolBar;
class TAppState;
class TZKField;
class TPropertyGrid;
class TPropertyRow;

class TViewTagDock : public TMadeOnUse<TPanelDock> {
  Q_OBJECT
 public:
  TViewTagDock(TAppState& AState, QWidget* AParent);
  // The stored settings of a custom view tag as the extensions dialog reads them: the older
  // keys "location" and "location_field" of the settings object become "address" and
  // "address_field". Only the object's own keys: a nested value of the same name is data.
  // Text that is no JSON object is handed on as it stands.
  static QString DialogSettings(const QString& AStored);
  // The key of the named date format, 0 when no name is AName.
  int DateFormatKey(const QString& AName) const;

  // The caption of the toolbar's button that is down, or "".
  QString GetTagToolbarKind() const;
  // Downs the button of AKind (ignoring case).
  void SetTagToolbarState(const QString& AKind);
  // A click on a kind button: writes the kind to the current field, then rebuilds the page.
  void EditTagBtnChange(const QString& ACaption);
  // Shows the page of the kind that is down; with none the grid is left as it is.
  void ReShowTab();
  // Shows the rows under Format that belong to AFormat.
  void ShowFormatRows(const QString& AFormat);

  // The custom view tag's setting as the editors stored it (StoreCustomTag).
  void ShowCustomViewTag(const QString& ASetting);

  QToolBar* Toolbar() const { return tbViewAs; }
  // The grid is made when the panel is first shown or reached through one of its functions.
  TPropertyGrid* Grid() const { return Reached(vgViewTag); }

 signals:
  // The kind was written to the current field (the field grid shows it in its View Tag cell).
  void ViewTagWritten(const QString& AKind);
  // A "Custom View Tag" button: 0 the extensions dialog, 1 the HTML editor.
  void CustomViewTagRequested(int AButton);
  // The multi-language property editor on property AId (the Alt row's button).
  void PropertyEditorRequested(int AId);
  // The field's Format was written: the Edit Tag panel's date/time picker row follows it.
  void FormatChanged();

 protected:
  // Behind another panel's tab the dock is shown off the screen: the grid is made when the
  // panel comes to the front.
  bool MadeOnShow() const override;

 private:
  void MakeContent() override;
  // The pages, for the current field.
  void TabFmtTextShow(const TZKField& AField);
  void TabImageShow(const TZKField& AField);
  void ShowRows(const TTagRowSet& ARows, const TZKField& AField);
  // The format's rows shown, loaded from AField, the others hidden.
  void ShowFormatRows(const QString& AFormat, const TZKField& AField);
  void ShowLoaded(TPropertyRow* ARow, bool AShown, const TZKField& AField);
  void Focus(TPropertyRow* ARow);
  void Load(TPropertyRow* ARow, const TZKField& AField);
  // The row at AIndex of the row table, loaded from AField.
  void Load(int AIndex, TPropertyRow* ARow, const TZKField& AField);
  void EditValueChanged(TPropertyRow* ARow);
  void FillList(TPropertyRow* ARow);

  TAppState& FState;
  QToolBar* tbViewAs;
  TPropertyGrid* vgViewTag = nullptr;
  QList<TPropertyRow*> FRows;  // the grid's rows in their order
  TFocusWanted FFocusWanted;
};
