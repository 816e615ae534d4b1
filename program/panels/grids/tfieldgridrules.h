#pragma once
// The field grid's columns, its fill from the current object, and what a click or an edit in
// it does to the current field: the key list, the refusals by type and updatability, the
// edit tag rule, the set-all commands and the row order. Functions over the component and
// the grids' models, so they run without a window.
#include <QMap>
#include <QString>

#include "program/core/fieldpredicates.h"
#include "program/core/tactionid.h"
#include "projectmodel/api/tzktable.h"
#include "libs/ui/ttreegridmodel.h"

class TAppState;

enum TFieldColumn : int {
  colFieldName, colDataType, colSize, colExpression, colCaption, colPrimaryKey, colPageNo, colAutoUpdateValue,
  colList, colExport, colSort, colAggregate, colWidth, colWrap, colQuickSearch, colExtendedSearch, colView,
  colViewTag, colEdit, colTitle, colReadOnly, colEditTag, colAdd, colDefaultValue, colMultiUpdate, colSearch,
  colSearchOperator, colSearchDefaultValue, colSearchOperator2, colSearchDefaultValue2, colDetailReport,
  colDrilldownParameter,
  FieldColumnCount
};

// Bands of the field grid, left to right.
enum TFieldBand { fbField, fbGeneral, fbList, fbView, fbEdit, fbAdd, fbMultiUpdate, fbSearch, fbDrilldown };

QList<TGridColumn> FieldGridColumns();
QList<TGridBand> FieldGridBands();
QList<TGridColumn> UnsupportedFieldColumns();  // Field Name, Data Type, Size
QString FieldColumnProperty(int AColumn);

// Type rules over ADO data type codes.
QString FieldTypeText(int ACode, bool AWithCodeName);
// The Data Type cell: the type's name in the field's database (FieldTypeName), else its
// description by FieldTypeText without the ADO code name.
QString FieldTypeShown(const TZKField& AField);
bool IsKeyCapableType(int ACode);
bool IsQuickSearchType(int ACode);
bool IsFieldUpdatable(const TZKField& AField);

class TFieldGridRules {
 public:
  TFieldGridRules(TAppState& AState, TTreeGridModel* AFields, TTreeGridModel* AUnsupported)
      : S(AState), FGrid(AFields), FUnsupported(AUnsupported) {}

  // The object's fields into the grids (supported ones in the field grid, the others in the
  // unsupported grid); makes the object current. Report mode for summary and crosstab reports.
  void FillFieldGrid(const QString& ATableName, bool AClearFirst);
  bool ReportMode() const { return FReportMode; }

  // A left click (or the space key) on a cell of the row of the current field.
  void CellClicked(TTreeGridNode* ARow, int AColumn);
  // A text or list cell's in-place value.
  void EditValueChanged(TTreeGridNode* ARow, int AColumn, const QString& AText);
  // An editor closed (the notes of the default values).
  void Edited(TTreeGridNode* ARow, int AColumn);
  // A drop-down closed with AText.
  void ListCloseUp(TTreeGridNode* ARow, int AColumn, const QString& AText);
  // Edit Tag chosen: true when written, false when refused (the cell shows the kept tag).
  bool EditTagChosen(TTreeGridNode* ARow, const QString& AValue);
  // Select all (true) or unselect all (false) in a check column.
  void SetAll(int AColumn, bool AValue);
  // Whether the header menu's select commands apply to a column.
  bool SetAllEnabled(int AColumn) const;
  // The row menu's item states for the selected rows, by command.
  QMap<TActionId, bool> RowMenuStates(const QList<TTreeGridNode*>& ASelected) const;
  // The rows' order into the fields' display orders (unsupported fields after).
  void ApplyFieldGridOrder();
  // "Set field properties...": each setting (name or key, value) written to the field of every
  // row, a date format by its number; the grid is refilled in place.
  void SetFieldProperties(const QList<TTreeGridNode*>& ARows, const QList<QPair<QString, QVariant>>& ASettings);

  // A field's node in the tree gets the key picture or loses it.
  std::function<void(const QString& AFieldName, bool AKey)> KeyPictureChanged;
  // The report editor of a crosstab opens instead of a List toggle.
  std::function<void()> EditReport;

 private:
  void FillRow(TTreeGridNode* ARow, const TZKTable& ATable, const TZKField& AField);
  TZKTable Table() const;
  TZKField FieldOf(const TTreeGridNode* ARow) const;
  void Toggle(const TZKField& AField, TTreeGridNode* ARow, int AColumn);
  bool Eligible(const TZKTable& ATable, const TZKField& AField, int AColumn) const;
  TAppState& S;
  TTreeGridModel* FGrid;
  TTreeGridModel* FUnsupported;
  bool FReportMode = false;
};
