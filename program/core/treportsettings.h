#pragma once
// What the report editors show and store, without a widget: the values of the report wizard
// and of the crosstab dialog, how they are read from a report (or from any object's sort
// fields) and written back to its fields.
#include <QList>
#include <QString>
#include <QStringList>

#include "projectmodel/api/tzktable.h"

// The text of an object kind code (1 "Table" ... 9 "Dashboard"; empty for another code).
QString ObjectKindName(int AKind);
// A table box item: the name, " (", the kind text and ")"; and the name back from one.
QString TableItemText(const QString& AName, int AKind);
QString TableItemName(const QString& AItem, int AKind);

// A field with its ADO data type code.
struct TTypedName {
  QString Name;
  int Type = 0;
  bool operator==(const TTypedName&) const = default;
};
using TTypedNames = QList<TTypedName>;
// The position of a name (exact), -1 for none.
int IndexOfName(const TTypedNames& AList, const QString& AName);

// The fields of the project's object of that name, in position order (empty without one); the
// current object stays.
class TAppState;
TTypedNames ObjectFields(TAppState& AState, const QString& AName);

// Entries of the wizard's lists: the field name escaped (EscapeListValue) "=" the value.
QString ReportListEntry(const QString& AName, int AValue);
QString ReportEntryName(const QString& AEntry);  // unescaped
int ReportEntryValue(const QString& AEntry);

// Group values: order code 1 (ascending) or 2 (descending) times 256, plus 1 with a summary.
inline int GroupValue(int AOrder, bool ASummary) { return AOrder * 256 + (ASummary ? 1 : 0); }
inline int GroupOrder(int AValue) { return (AValue & 0xFFFF) / 256; }
inline bool GroupSummary(int AValue) { return (AValue & 0xFF) != 0; }

// Summary flags of a field.
enum TSummaryFlag { sfSum = 1, sfAvg = 2, sfMin = 4, sfMax = 8, sfCount = 16, sfSkipNull = 32 };

struct TRptWizValues {
  QString ReportName;
  QString TableName;
  QStringList TableList;
  TTypedNames AvailableFields;
  TTypedNames SelectedFields;
  QStringList GroupFields;    // entries name=group value, in level order
  QStringList SortFields;     // entries name=order code, in sort order
  QStringList SummaryFields;  // entries name=summary flags
  bool ShowDetailSummary = true;
  bool ShowGrandSummary = true;
  bool ShowPageSummary = false;
  bool ShowSummaryView = false;

  bool IsSelected(const QString& AName) const { return IndexOfName(SelectedFields, AName) >= 0; }
  bool IsGroupField(const QString& AName) const;
  // After the field lists changed: the three lists keep only the selected fields' entries.
  void KeepSelectedEntries();
  // A field that became a grouping level is sorted by its level, so it leaves the sort fields.
  void DropGroupedSortFields();
};

// The wizard loaded from a summary report (its name, table, fields, lists and options).
void LoadSummaryReport(const TZKTable& AReport, TRptWizValues& AValues);
// The wizard's results written to the report's fields and options; AReset first clears every
// field's grouping, sort and summary settings (the editor; a new report has none).
void StoreSummaryReport(const TZKTable& AReport, TRptWizValues AValues, bool AReset);
// The sort editor of any object: its sortable fields, its grouping levels (reports) and its
// sort fields; and the sort fields written back.
void LoadTableSort(const TZKTable& ATable, TRptWizValues& AValues);
void StoreTableSort(const TZKTable& ATable, const QStringList& ASortFields);

// The crosstab dialog's values.
struct TCrosstabValues {
  QString ReportName;
  QString TableName;
  struct TRow {
    QString Field;
    int Order = 1;
    bool ShowSummary = false;
  } Rows[6];
  bool ShowEmptyRows = false;
  QString ColumnField;
  int ColumnOrder = 1;
  QString Interval;  // "Year", "Quarter", "Month", "Date", "Date/Time" or typed text
  bool YearFilter = false;
  struct TValue {
    QString Field;
    QString Function;
  } Values[4];
  bool IncludeRowSums = false;
  bool GrandSummary = false;
  bool PageSummary = false;
};
QString CrosstabIntervalCode(const QString& AText);  // empty for a text of no interval
QString CrosstabIntervalText(const QString& ACode);  // empty for an unknown code
// The summary functions a value field offers ("AVG" ... "SUM" numeric, else "COUNT" "MAX" "MIN").
QStringList CrosstabFunctions(int AType);
// Which of the dialog's settings apply, by the fields' types (AAvailable: the table's fields).
bool CrosstabIntervalApplies(const TCrosstabValues& AValues, const TTypedNames& AAvailable);
bool CrosstabYearFilterApplies(const TCrosstabValues& AValues, const TTypedNames& AAvailable);
bool CrosstabOptionsApply(const TCrosstabValues& AValues, const TTypedNames& AAvailable);
// Why the dialog cannot close with these values: the message, the page (0 General, 1 Row
// Headings, 2 Column Headings, 3 Value) and the control to focus; an empty message when it
// can. ANameTaken: the report name changed to that of another object. A box's typed text that
// is no field of the table passes (it is skipped when the report is stored).
enum class TCrosstabControl { Name, Table, FirstRow, Column, FirstValue, FirstFunction };
struct TCrosstabProblem {
  QString Message;
  int Page = 0;
  bool Error = false;
  TCrosstabControl Focus = TCrosstabControl::Name;
};
TCrosstabProblem CrosstabProblem(const TCrosstabValues& AValues, bool ANameTaken);
// The report's settings into the values (name, table and everything its fields hold).
void LoadCrosstabReport(const TZKTable& AReport, TCrosstabValues& AValues);
// The values written to the report; AReset first clears every field's crosstab settings.
void StoreCrosstabReport(const TZKTable& AReport, const TCrosstabValues& AValues, const TTypedNames& AAvailable,
                         bool AReset);
