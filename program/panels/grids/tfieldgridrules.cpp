/*
 * Fills and edits the grid in which a table's fields are rows and their settings are columns. A
 * fixed column table ties each column to a field property. FillFieldGrid reads the current table
 * into the rows, and clicks, cell edits and menu commands then find their field again by the name
 * in the row and write both the field and the cell. Fields that are not available go to a second,
 * read-only style grid with just name, type and size. A check cell has three states: "True",
 * "False", and empty where the setting does not apply to the field. Handlers take the old state
 * from the cell text, so field and cell have to be changed together.
 */
#include "program/panels/grids/tfieldgridrules.h"

#include <QScopeGuard>
#include <algorithm>

#include "program/core/fieldpredicates.h"
#include "program/core/tappstate.h"
#include "program/core/objectkinds.h"
#include "libs/platform/text/textroutines.h"
#include "program/core/tpropertyops.h"
#include "program/panels/grids/ttablegridrules.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/ticontable.h"

namespace {

using K = TGridColumnKind;

// One grid column. Property is the field property that a click or edit of the column writes; it is
// empty for columns that are filled from the field but not written back through a property name.
struct TColumnDef {
  TFieldColumn Id;
  const char* Name;
  const char* Caption;
  TFieldBand Band;
  TGridColumnKind Kind;
  const char* Property;
};

// The entries must stand in the order of the TFieldColumn values, because FieldColumnProperty uses
// the column id as an index into this array. An entry out of place would make a click in one
// column write the property of another.
const TColumnDef Columns[FieldColumnCount] = {
    {colFieldName, "colFieldName", "Field Name", fbField, K::ReadOnly, "FieldName"},
    {colDataType, "colDataType", "Data Type", fbGeneral, K::ReadOnly, ""},
    {colSize, "colSize", "Size", fbGeneral, K::ReadOnly, ""},
    {colExpression, "colExpression", "Expression", fbGeneral, K::ReadOnly, ""},
    {colCaption, "colCaption", "Caption", fbGeneral, K::Button, "Caption"},
    {colPrimaryKey, "colPrimaryKey", "Primary Key", fbGeneral, K::Check, "PrimaryKey"},
    {colPageNo, "colPageNo", "Page No.", fbGeneral, K::Spin, "PageNo"},
    {colAutoUpdateValue, "colAutoUpdateValue", "Auto-Update Value", fbGeneral, K::List, "AutoUpdateValue"},
    {colList, "colList", "List", fbList, K::Check, "List"},
    {colExport, "colExport", "Export", fbList, K::Check, "Export"},
    {colSort, "colSort", "Sort", fbList, K::Check, "Sort"},
    {colAggregate, "colAggregate", "Aggregate", fbList, K::FixedList, "Aggregate"},
    {colWidth, "colWidth", "Width", fbList, K::Text, "ColumnWidth"},
    {colWrap, "colWrap", "Wrap", fbList, K::Check, "Wrap"},
    {colQuickSearch, "colQuickSearch", "Quick Search", fbList, K::Check, "QuickSearch"},
    {colExtendedSearch, "colExtendedSearch", "Ext. Search", fbList, K::Check, "ExtendedSearch"},
    {colView, "colView", "View", fbView, K::Check, "View"},
    {colViewTag, "colViewTag", "View Tag", fbView, K::FixedList, "ViewTag"},
    {colEdit, "colEdit", "Edit", fbEdit, K::Check, "Edit"},
    {colTitle, "colTitle", "Title", fbEdit, K::Button, "Title"},
    {colReadOnly, "colReadOnly", "Read Only", fbEdit, K::Check, "ReadOnly"},
    {colEditTag, "colEditTag", "Edit Tag", fbEdit, K::FixedList, "EditTag"},
    {colAdd, "colAdd", "Add", fbAdd, K::Check, "Add"},
    {colDefaultValue, "colDefaultValue", "Default Value", fbAdd, K::Text, "DefaultValue"},
    {colMultiUpdate, "colMultiUpdate", "Multi-Update", fbMultiUpdate, K::Check, "MultiUpdate"},
    {colSearch, "colSearch", "Search", fbSearch, K::Check, "Search"},
    {colSearchOperator, "colSearchOperator", "Operator", fbSearch, K::FixedList, "SearchOperator"},
    {colSearchDefaultValue, "colSearchDefaultValue", "Default Value", fbSearch, K::Text, "SearchDefaultValue"},
    {colSearchOperator2, "colSearchOperator2", "Operator 2", fbSearch, K::FixedList, "SearchOperator2"},
    {colSearchDefaultValue2, "colSearchDefaultValue2", "Default Value 2", fbSearch, K::Text, "SearchDefaultValue2"},
    {colDetailReport, "colDetailReport", "Detail Report", fbDrilldown, K::Ellipsis, "DetailReport"},
    {colDrilldownParameter, "colDrilldownParameter", "Parameter", fbDrilldown, K::Check, "DrilldownParameter"},
};

// Check columns whose click needs no test of the field's type or attributes. CellClicked asks this
// in its default case, so a new check column does nothing on a click until it is listed here or
// gets a case of its own there.
bool IsSimpleToggle(int AColumn) {
  switch (AColumn) {
    case colExport: case colSort: case colView: case colReadOnly: case colWrap: case colDrilldownParameter:
      return true;
    default:
      return false;
  }
}

const QString NotUpdatable = "This field is not updatable.";

}  // namespace

// Builds the columns from the table and adds the choices of the fixed lists. Aggregate and Edit
// Tag start with an empty choice so that a setting can be cleared. View Tag has none, since
// FillRow shows an unset view tag as "FORMATTED TEXT".
QList<TGridColumn> FieldGridColumns() {
  QList<TGridColumn> columns;
  for (const TColumnDef& def : Columns) {
    TGridColumn column = GridColumn(def.Id, def.Name, def.Caption, def.Band, def.Kind);
    if (def.Id == colAggregate) column.Items = {"", "TOTAL", "COUNT", "AVERAGE"};
    if (def.Id == colViewTag) column.Items = {"FORMATTED TEXT", "IMAGE"};
    if (def.Id == colEditTag) column.Items = {"", "TEXT", "PASSWORD", "RADIO", "CHECKBOX", "SELECT", "TEXTAREA", "FILE", "HIDDEN"};
    columns << column;
  }
  return columns;
}

// The captions stand in the order of the band ids, which are used as indexes here and in the
// column table.
QList<TGridBand> FieldGridBands() {
  QList<TGridBand> bands = GridBands({"Field", "General", "List Page", "View Page", "Edit Page", "Add Page",
                                      "Multi-Update Page", "Advanced Search Page", "Report (Drilldown)"});
  // The drilldown band starts hidden; FillFieldGrid shows it when the current table is a summary
  // or crosstab report.
  bands[fbDrilldown].Visible = false;
  return bands;
}

// Takes the first three entries of the column table, Field Name, Data Type and Size, so these must
// stay in front. Data Type and Size belong to the General band in the main grid and are moved to
// band 0 here, beside the name.
QList<TGridColumn> UnsupportedFieldColumns() {
  QList<TGridColumn> columns = FieldGridColumns().mid(0, 3);
  for (TGridColumn& column : columns) column.Band = 0;
  return columns;
}

// AColumn must be a valid column id, as the array is indexed without a check. The result is empty
// for Data Type, Size and Expression.
QString FieldColumnProperty(int AColumn) { return QLatin1String(Columns[AColumn].Property); }

QString FieldTypeShown(const TZKField& AField) {
  // The database's own name of the type, as its tools show it; the ADO names mean nothing
  // here. A field read without one shows the type's description.
  const QString name = AField.FieldTypeName().trimmed();
  // The name was trimmed, so one made of blanks also falls back to the description, here without
  // the code name in brackets.
  return name.isEmpty() ? FieldTypeText(AField.FieldType(), false) : name;
}

// Describes an ADO type code in words, with the code's name in brackets when AWithCodeName is set.
QString FieldTypeText(int ACode, bool AWithCodeName) {
  static const QMap<int, QString> texts = {
      {0, "(Unknown)"},
      {2, "2-Byte integer"},
      {3, "4-Byte integer"},
      {4, "2-Byte Real"},
      {5, "4-Byte Real"},
      {6, "Currency"},
      {7, "DateTime"},
      {8, "Null-terminated character string (Unicode)"},
      {9, "Pointer to an IDispatch interface"},
      {10, "32-bit error code"},
      {11, "Boolean"},
      {12, "Automation Variant"},
      {13, "Pointer to an IUnknown interface"},
      {14, "Decimal"},
      {16, "1-byte signed integer"},
      {17, "1-byte unsigned integer"},
      {18, "2-byte unsigned integer"},
      {19, "4-byte unsigned integer"},
      {20, "8-byte signed integer"},
      {21, "8-byte unsigned integer"},
      {64, "64-bit value representing the number of 100-nanosecond intervals since January 1, 1601"},
      {72, "Globally unique identifier (GUID)"},
      {128, "Binary value"},
      {129, "String"},
      {130, "String (Unicode)"},
      {131, "Numeric"},
      {132, "User-defined variable"},
      {133, "Date"},
      {134, "Time"},
      {135, "DateTime"},
      {136, "4-byte chapter value that identifies rows in a child rowset"},
      {138, "Automation PROPVARIANT"},
      {139, "Numeric value"},
      {141, "XML"},
      {145, "Time"},
      {146, "DateTimeOffset"},
      {200, "String"},
      {201, "Memo"},
      {202, "String (Unicode)"},
      {203, "Memo (Unicode)"},
      {204, "Binary value"},
      {205, "Binary value"},
  };
  const auto found = texts.constFind(ACode);
  // A code missing from the map, such as 15, returns here, so it gets no code name even when one
  // was asked for.
  if (found == texts.constEnd()) return "(Unknown)";
  QString text = *found;
  const QString codeName = TCurrentObjects::DataTypeToText(ACode);
  // A code the enumeration does not name comes back as its number: no brackets then.
  if (AWithCodeName && codeName != QString::number(ACode)) text += " (" + codeName + ")";
  return text;
}

// Integers, reals, decimals, GUIDs and the non-memo strings can be keys. For example 3 (4-byte
// integer) and 202 (Unicode string) pass, while 7 (DateTime), 11 (Boolean) and 201 (Memo) do not.
bool IsKeyCapableType(int ACode) {
  return (ACode >= 2 && ACode <= 5) || ACode == 8 || ACode == 14 || (ACode >= 16 && ACode <= 21) || ACode == 72 ||
         ACode == 129 || ACode == 130 || ACode == 131 || ACode == 200 || ACode == 202;
}

bool IsQuickSearchType(int ACode) { return InTextTypes(ACode) || InNumericTypes(ACode) || InDateTimeTypes(ACode); }

// An expression is computed, so it is not updatable whatever its flags say. Edit is still offered
// for expressions, which the callers test separately.
bool IsFieldUpdatable(const TZKField& AField) { return !AField.IsExpression() && IsUpdatableAttr(AField.Flags()); }

TZKTable TFieldGridRules::Table() const { return S.Current.GetCurrentTable(); }

// The row keeps no pointer to its field; the text of the name cell is the link. The result is a
// null field when there is no table, no field list or no row, and callers test for that before
// use.
TZKField TFieldGridRules::FieldOf(const TTreeGridNode* ARow) const {
  TZKTable table = Table();
  TZKFields fields = table ? table.Fields() : TZKFields();
  return fields && ARow ? fields.Item(ARow->Text(colFieldName)) : TZKField();
}

// Makes ATableName the current table and shows its fields. With AClearFirst both grids are emptied
// and rebuilt; without it, rows are looked up by name regardless of case and refilled in place,
// and a row is added just for a field that has none.
void TFieldGridRules::FillFieldGrid(const QString& ATableName, bool AClearFirst) {
  TZKDatabase db = S.LoadedDatabase();
  if (!db) return;
  db.Tables().SetCurrent(ATableName);
  TZKTable table = Table();
  FGrid->BeginUpdate();
  FUnsupported->BeginUpdate();
  // Ends both updates on each way out, including the early return below, so that neither grid is
  // left in its update state.
  auto ended = qScopeGuard([&] {
    FUnsupported->EndUpdate();
    FGrid->EndUpdate();
  });
  if (AClearFirst) {
    FGrid->Clear();
    FUnsupported->Clear();
  }
  // Without a table the work stops after the clearing, so a call with AClearFirst leaves empty
  // grids.
  if (!table) return;
  // Reports use the same grid with other captions. Columns and bands that have no use in a report
  // are hidden, and each call sets visibility both ways, so going from a report back to a table
  // restores them.
  FReportMode = IsSummaryReport(table) || IsCrosstabReport(table);
  for (int column : {colPageNo, colAutoUpdateValue, colExport, colAggregate, colQuickSearch, colSearch})
    FGrid->SetColumnVisible(column, !FReportMode);
  FGrid->SetColumnCaption(colList, FReportMode ? "Show" : "List");
  FGrid->SetBandCaption(fbList, FReportMode ? "Report Page" : "List Page");
  for (int band : {fbView, fbEdit, fbAdd, fbMultiUpdate}) FGrid->SetBandVisible(band, !FReportMode);
  FGrid->SetBandCaption(fbSearch, FReportMode ? "Report (Extended Search)" : "Advanced Search Page");
  FGrid->SetBandVisible(fbDrilldown, FReportMode);
  // Read by position: the current field stays where it was.
  TZKFields fields = table.Fields();
  // ItemByIndex counts from 1, so the loop runs from 1 up to and including the count; with no
  // field list the count is 0 and nothing is read.
  for (int i = 1, count = fields ? fields.Count() : 0; i <= count; ++i) {
    TZKField field = fields.ItemByIndex(i);
    if (!field) continue;
    const QString name = field.FieldName();
    if (field.Available()) {
      TTreeGridNode* row = AClearFirst ? nullptr : FGrid->FindChild(nullptr, name, Qt::CaseInsensitive);
      if (!row) row = FGrid->AddRow(nullptr, name);
      FillRow(row, table, field);
    } else {
      TTreeGridNode* row = AClearFirst ? nullptr : FUnsupported->FindChild(nullptr, name, Qt::CaseInsensitive);
      if (!row) row = FUnsupported->AddRow(nullptr, name);
      FUnsupported->SetPicture(row, picField);
      FUnsupported->SetCell(row, colDataType, FieldTypeShown(field));
      FUnsupported->SetCell(row, colSize, field.Size() == 0 ? QString() : QString::number(field.Size()));
    }
  }
}

// Writes the cells of one row from the field, without changing the field. An empty check cell
// marks a setting that does not apply, which the click handlers must be able to tell from "False".
void TFieldGridRules::FillRow(TTreeGridNode* ARow, const TZKTable& ATable, const TZKField& AField) {
  const int type = AField.FieldType();
  const bool customView = ATable.TableType() == QLatin1String("CUSTOMVIEW");
  const bool updatable = IsFieldUpdatable(AField);
  const bool expression = AField.IsExpression();
  auto set = [&](int AColumn, const QString& AText) { FGrid->SetCell(ARow, AColumn, AText); };
  auto flag = [&](int AColumn) { set(AColumn, BoolToText(AField.GetProperty(FieldColumnProperty(AColumn)).toBool())); };
  FGrid->SetPicture(ARow, picField);
  ARow->Tag = type;
  set(colFieldName, AField.FieldName());
  set(colDataType, FieldTypeShown(AField));
  set(colSize, AField.Size() == 0 ? QString() : QString::number(AField.Size()));
  set(colCaption, AField.Caption());
  set(colExpression, customView ? AField.CustomViewExpression() : AField.Expression());
  set(colTitle, AField.Title());
  set(colAutoUpdateValue, AField.AutoUpdateValue());
  set(colDefaultValue, AField.DefaultValue());
  // The field stores "NO" for no edit tag, while the list has an empty choice for it.
  // EditTagChosen does the reverse when it saves.
  const QString tag = AField.EditTag();
  set(colEditTag, tag == QLatin1String("NO") ? QString() : tag);
  if (IsPrimaryKeyField(FieldFacts(AField), nullptr)) {
    set(colPrimaryKey, "True");
    // The key picture goes over the plain field picture set above, so a row that lost its key gets
    // the plain one back on a refill.
    FGrid->SetPicture(ARow, picKeyField);
  } else if (IsKeyCapableType(type)) {
    const int native = AField.NativeType().toInt();
    // MySQL's ENUM, SET and YEAR cannot be keys whatever their ADO type.
    const bool mysqlOdd = S.DbKind.IsMySQL() && (native == 13 || native == 247 || native == 248);
    set(colPrimaryKey, mysqlOdd ? QString() : QStringLiteral("False"));
  } else {
    set(colPrimaryKey, QString());
  }
  for (int column : {colList, colExport, colSort, colView, colReadOnly, colWrap, colDrilldownParameter}) flag(column);
  const QString viewTag = AField.ViewTag();
  set(colViewTag, viewTag.isEmpty() ? QStringLiteral("FORMATTED TEXT") : viewTag);
  // Edit is left empty when the field is neither updatable nor an expression. An expression shows
  // its Edit flag, yet its Add and Multi-Update cells stay empty below, since those need an
  // updatable field.
  if (!updatable && !expression) set(colEdit, QString());
  else flag(colEdit);
  if (updatable) {
    flag(colAdd);
    flag(colMultiUpdate);
  } else {
    set(colAdd, QString());
    set(colMultiUpdate, QString());
  }
  set(colPageNo, QString::number(AField.PageNo()));
  if (IsSupportedFieldType(type)) {
    // Quick search needs a text, numeric or date type on top of a supported one; other supported
    // fields keep an empty cell.
    if (IsQuickSearchType(type)) flag(colQuickSearch);
    else set(colQuickSearch, QString());
    if (IsCrosstabReport(ATable) && (IsCrosstabSummaryField(ATable, AField) || IsNotCrosstabField(ATable, AField)))
      set(colSearch, QString());
    else flag(colSearch);
    flag(colExtendedSearch);
    set(colSearchOperator, AField.SearchOperator());
    set(colSearchOperator2, AField.SearchOperator2());
    set(colSearchDefaultValue, AField.SearchDefaultValue());
    set(colSearchDefaultValue2, AField.SearchDefaultValue2());
  } else {
    // Clears what an earlier fill may have left, because the row can be one that is being
    // refilled.
    for (int column : {colQuickSearch, colSearch, colExtendedSearch, colSearchOperator, colSearchOperator2,
                       colSearchDefaultValue, colSearchDefaultValue2})
      set(column, QString());
  }
  set(colAggregate, AField.Aggregate());
  set(colWidth, AField.ColumnWidth());
  set(colDetailReport, AField.DetailReport());
}

// Derives the new state from the cell, not from the field, then writes the field and the cell.
// "False" becomes "True" and "True" becomes "False".
void TFieldGridRules::Toggle(const TZKField& AField, TTreeGridNode* ARow, int AColumn) {
  // An empty search cell does not apply to this field (a crosstab's value field): a click
  // leaves it alone. Any other cell that does not read "False" is switched off.
  if (ARow->Text(AColumn).isEmpty() && (AColumn == colSearch || AColumn == colQuickSearch || AColumn == colExtendedSearch))
    return;
  const bool on = ARow->Text(AColumn) == QLatin1String("False");
  AField.SetProperty(FieldColumnProperty(AColumn), on);
  FGrid->SetCell(ARow, AColumn, BoolToText(on));
}

// Applies a click on a cell. Each check column tests whether the setting fits the field before
// Toggle changes it; columns edited as text or from a list are handled by EditValueChanged and
// ListCloseUp instead.
void TFieldGridRules::CellClicked(TTreeGridNode* ARow, int AColumn) {
  TZKTable table = Table();
  TZKField field = FieldOf(ARow);
  // Stands before the test for null, so it is also called when the click meets no table or field.
  S.CurrentObjectMoved();
  if (!table || !field) return;
  const int type = field.FieldType();
  const bool view = table.TableType() == QLatin1String("VIEW");
  const bool crosstab = IsCrosstabReport(table);
  switch (AColumn) {
    case colPrimaryKey: {
      if (!IsKeyCapableType(type)) {
        S.ShowAgainMessage(3, mtError, "This field should not be used as primary key.");
        return;
      }
      const QString name = field.FieldName();
      if (ARow->Text(AColumn) == QLatin1String("False")) {
        S.ShowAgainMessage(2, mtWarning, "Please make sure the primary key is unique.");
        // The table's key list, the field's own flag, the cell and the picture all show the key
        // state, so they change together, and KeyPictureChanged passes it on when it is set. The
        // other branch undoes the same steps.
        AddKeyField(table, name);
        field.SetPrimaryKey(true);
        FGrid->SetCell(ARow, AColumn, "True");
        FGrid->SetPicture(ARow, picKeyField);
        if (KeyPictureChanged) KeyPictureChanged(name, true);
      } else {
        // Looks for another row whose key cell reads "True". With two keys, clearing the first
        // gives no warning and clearing the second does, because then no other is left.
        bool other = false;
        for (int i = 0; i < FGrid->RowCount(); ++i)
          other = other || (FGrid->Root()->Child(i) != ARow && FGrid->Root()->Child(i)->Text(colPrimaryKey) == "True");
        if (!other)
          S.ShowAgainMessage(7, mtWarning, "If no primary key is defined, only add/list/search page will be generated.");
        RemoveKeyField(table, name);
        field.SetPrimaryKey(false);
        FGrid->SetCell(ARow, AColumn, "False");
        FGrid->SetPicture(ARow, picField);
        if (KeyPictureChanged) KeyPictureChanged(name, false);
      }
      return;
    }
    case colList:
      // In a crosstab report the List cell is not a switch: the click opens the report editor, if
      // one is connected, and the field stays as it is.
      if (crosstab) {
        if (EditReport) EditReport();
        return;
      }
      Toggle(field, ARow, AColumn);
      return;
    case colEdit:
    case colAdd:
    case colMultiUpdate: {
      const bool allowed = IsFieldUpdatable(field) || (AColumn == colEdit && field.IsExpression());
      if (!allowed) {
        S.ShowAgainMessage(4, mtError, NotUpdatable);
        return;
      }
      Toggle(field, ARow, AColumn);
      // Read after the toggle, so the cell holds the new state and the warning for a view appears
      // on switching on, not on switching off.
      if (view && ARow->Text(AColumn) == QLatin1String("True"))
        S.ShowAgainMessage(6, mtInformation, TTableGridRules::ViewWarning());
      return;
    }
    case colSearch:
      if (IsSupportedFieldType(type)) Toggle(field, ARow, AColumn);
      return;
    case colQuickSearch:
      if (IsSupportedFieldType(type) && IsQuickSearchType(type)) Toggle(field, ARow, AColumn);
      return;
    case colExtendedSearch:
      if (IsSupportedFieldType(type) &&
          !(crosstab && (IsCrosstabSummaryField(table, field) || IsNotCrosstabField(table, field))))
        Toggle(field, ARow, AColumn);
      return;
    default:
      if (IsSimpleToggle(AColumn)) Toggle(field, ARow, AColumn);
  }
}

// Stores the text of an edited cell. Check columns and the read-only ones fall to the default case
// and change nothing.
void TFieldGridRules::EditValueChanged(TTreeGridNode* ARow, int AColumn, const QString& AText) {
  TZKField field = FieldOf(ARow);
  if (!field) return;
  switch (AColumn) {
    case colCaption: case colTitle: case colDefaultValue: case colAutoUpdateValue: case colSearchOperator:
    case colSearchOperator2: case colSearchDefaultValue: case colSearchDefaultValue2: case colViewTag:
    case colWidth: case colAggregate:
      field.SetProperty(FieldColumnProperty(AColumn), AText);
      return;
    case colPageNo:
      // Text that is not a number becomes 0. The cell is then filled from the field, so it shows
      // the page number the field really holds: " 2 " ends up as "2".
      field.SetPageNo(AText.trimmed().toInt());
      FGrid->SetCell(ARow, AColumn, QString::number(field.PageNo()));
      return;
    case colEditTag:
      EditTagChosen(ARow, AText);
      return;
    default:
      return;
  }
}

// Follows a finished edit with a note on the expression, for the three default value columns. The
// number tells the notes apart, so each column has its own.
void TFieldGridRules::Edited(TTreeGridNode* ARow, int AColumn) {
  if (!ARow) return;
  if (AColumn == colDefaultValue) ShowExpressionNote(S, ARow->Text(AColumn), 10);
  if (AColumn == colSearchDefaultValue) ShowExpressionNote(S, ARow->Text(AColumn), 44);
  if (AColumn == colSearchDefaultValue2) ShowExpressionNote(S, ARow->Text(AColumn), 45);
}

// Stores the choice as soon as a list closes. Edit tags go through EditTagChosen, as they do from
// EditValueChanged, so both ways follow the same rules.
void TFieldGridRules::ListCloseUp(TTreeGridNode* ARow, int AColumn, const QString& AText) {
  TZKField field = FieldOf(ARow);
  if (!field) return;
  if (AColumn == colAggregate) {
    field.SetAggregate(AText);
    // COUNT and the empty choice fit every type, while TOTAL or AVERAGE on a field that is not
    // numeric, such as a text, brings up the message.
    if (!InNumericTypes(field.FieldType()) && !AText.isEmpty() && AText != QLatin1String("COUNT"))
      ErrorBox("The aggregate value \"" + AText + "\" is not applicable to the field \"" + field.FieldName() + "\".");
  } else if (AColumn == colAutoUpdateValue || AColumn == colViewTag) {
    field.SetProperty(FieldColumnProperty(AColumn), AText);
  } else if (AColumn == colEditTag) {
    EditTagChosen(ARow, AText);
  }
}

// Checks an edit tag against the field and stores it. Returns true when it was stored, and false
// when there is no field or the tag does not fit; the field then keeps its old tag.
bool TFieldGridRules::EditTagChosen(TTreeGridNode* ARow, const QString& AValue) {
  TZKField field = FieldOf(ARow);
  if (!field) return false;
  const int type = field.FieldType();
  bool accepted = true;
  if (IsFieldUpdatable(field)) {
    // A binary field takes FILE and no other tag; FILE also fits a text field, and the remaining
    // tags fit whatever is not binary. So TEXT on a binary field is refused, and so is FILE on a
    // number.
    if (AValue == QLatin1String("FILE")) accepted = InBinaryTypes(type) || InTextTypes(type);
    else accepted = !InBinaryTypes(type);
    // A field that is switched on for the edit page must have a tag, so the empty choice is
    // refused there.
    if (AValue.isEmpty() && field.Edit()) accepted = false;
    if (accepted && AValue == QLatin1String("FILE") && !InBinaryTypes(type)) {
      // A text field that holds the uploaded file's name.
      field.SetFileNameFld(field.FieldName());
      // The upload folder can be set for the project or for the field; the reminder appears when
      // both are empty.
      if (S.Project.UploadPath().isEmpty() && field.UploadFolder().isEmpty())
        S.ShowAgainMessage(13, mtWarning,
                           "Make sure you have entered the \"Upload folder\" setting in the ASP.NET -> General Options "
                           "tab (global)\nor the \"Upload folder\" setting in the Edit Tag panel (field-specific). This "
                           "path should be a subfolder\nrelative to wwwroot, e.g. \"uploads/\". The ASP.NET user must "
                           "have read/write permission\nto the folder.");
    }
  } else if (!AValue.isEmpty()) {
    // Not a refusal: the tag is stored below, since search forms still use it.
    S.ShowAgainMessage(47, mtWarning, "This field is not updatable. Edit Tag will be used in search forms only.");
  }
  if (!accepted) {
    ErrorBox("The Edit Tag value \"" + AValue + "\" is not applicable to the field \"" + field.FieldName() + "\".");
    // The cell shows the tag the field keeps.
    const QString kept = field.EditTag();
    FGrid->SetCell(ARow, colEditTag, kept == QLatin1String("NO") ? QString() : kept);
    return false;
  }
  field.SetEditTag(AValue.isEmpty() ? QStringLiteral("NO") : AValue);
  FGrid->SetCell(ARow, colEditTag, AValue);
  return true;
}

// Decides for SetAll whether a column's setting can apply to a field. Columns without a case fit
// all fields.
bool TFieldGridRules::Eligible(const TZKTable& ATable, const TZKField& AField, int AColumn) const {
  const int type = AField.FieldType();
  const bool crosstab = IsCrosstabReport(ATable);
  switch (AColumn) {
    // Edit as a click allows it: updatable, or an expression.
    case colEdit: return IsFieldUpdatable(AField) || AField.IsExpression();
    case colAdd:
    case colMultiUpdate: return IsFieldUpdatable(AField);
    case colSearch:
      return IsSupportedFieldType(type) &&
             !(crosstab && (IsCrosstabSummaryField(ATable, AField) || IsNotCrosstabField(ATable, AField)));
    case colExtendedSearch: return IsSupportedFieldType(type);
    case colQuickSearch: return IsSupportedFieldType(type) && IsQuickSearchType(type);
    default: return true;
  }
}

// Tells whether a check column may be set for all rows at once. Primary Key falls to the default
// and is refused, as it also needs the table's key list updated, which SetAll does not do.
bool TFieldGridRules::SetAllEnabled(int AColumn) const {
  switch (AColumn) {
    case colList: case colSort: {
      TZKTable table = Table();
      return !(table && IsCrosstabReport(table));
    }
    case colExport: case colEdit: case colAdd: case colSearch: case colQuickSearch: case colExtendedSearch:
    case colView: case colReadOnly: case colWrap: case colMultiUpdate:
      return true;
    default:
      return false;
  }
}

// Sets one check column in all rows of the main grid. Fields that are not eligible keep their
// property and get an empty cell, the mark for a setting that does not apply.
void TFieldGridRules::SetAll(int AColumn, bool AValue) {
  TZKTable table = Table();
  if (!table || FGrid->Column(AColumn).Kind != TGridColumnKind::Check) return;
  TZKFields fields = table.Fields();
  const QString property = FieldColumnProperty(AColumn);
  FGrid->BeginUpdate();
  auto ended = qScopeGuard([&] { FGrid->EndUpdate(); });
  for (int i = 0; i < FGrid->RowCount(); ++i) {
    TTreeGridNode* row = FGrid->Root()->Child(i);
    TZKField field = fields.Item(row->Text(colFieldName));
    if (!field) continue;
    if (Eligible(table, field, AColumn)) {
      field.SetProperty(property, AValue);
      FGrid->SetCell(row, AColumn, BoolToText(AValue));
    } else {
      FGrid->SetCell(row, AColumn, QString());
    }
  }
}

// Works out which commands fit the selected rows. Two custom fields allow deleting but not
// editing, which needs exactly one row; adding a plain field to them turns both off.
QMap<TActionId, bool> TFieldGridRules::RowMenuStates(const QList<TTreeGridNode*>& ASelected) const {
  QMap<TActionId, bool> states;
  states[actSetFieldProp] = !ASelected.isEmpty();
  bool custom = true;
  // Custom fields are the ones with an expression; one plain field turns both commands off.
  if (Table())
    for (const TTreeGridNode* row : ASelected)
      if (TZKField field = FieldOf(row); field && field.Expression().trimmed().isEmpty()) custom = false;
  states[actDeleteCustomFields] = !ASelected.isEmpty() && custom;
  states[actEditCustomField] = ASelected.size() == 1 && custom;
  return states;
}

// Writes each setting to all the given rows.
void TFieldGridRules::SetFieldProperties(const QList<TTreeGridNode*>& ARows,
                                         const QList<QPair<QString, QVariant>>& ASettings) {
  TZKTable table = Table();
  if (!table) return;
  for (const auto& [name, value] : ASettings) {
    // A date format arrives as shown to the user and is turned into its key before it is stored;
    // other values are stored as given.
    const QVariant stored = name == QLatin1String("FldDtFormat") ? QVariant(S.DateFormatKey(value.toString())) : value;
    for (const TTreeGridNode* row : ARows)
      if (TZKField field = FieldOf(row)) field.SetProperty(name, stored);
  }
  // The refill brings the cells in line with the changed properties and keeps the existing rows,
  // because the grid is not cleared.
  FillFieldGrid(table.TableName(), false);
}

// Saves the order of the rows as the fields' display order. Numbering starts at 1 and runs on from
// the main grid into the unsupported one: with three rows and two rows they get 1 to 3 and 4 to 5.
// A row whose field is not found uses up no number.
void TFieldGridRules::ApplyFieldGridOrder() {
  TZKTable table = Table();
  if (!table) return;
  TZKFields fields = table.Fields();
  int order = 0;
  for (TTreeGridModel* grid : {FGrid, FUnsupported})
    for (int i = 0; i < grid->RowCount(); ++i)
      if (TZKField field = fields.Item(grid->Root()->Child(i)->Text(colFieldName))) field.SetDisplayOrder(++order);
}
