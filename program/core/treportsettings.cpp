/*
 * Moves the settings of summary reports, crosstabs and table sorts between project objects and the
 * plain value structs that are edited. Each Load function reads field properties into the values
 * and its Store counterpart writes them back, with list positions turned into sequence numbers.
 * Ordered lists hold "name=value" entries, built by ReportListEntry and taken apart by
 * ReportEntryName and ReportEntryValue, where the meaning of the number depends on the list. When
 * a Store function resets, it does so before writing, since the reset touches every field of the
 * report. The crosstab rules on intervals, year filter and totals are separate functions, which
 * StoreCrosstabReport applies again when it writes.
 */
#include "program/core/treportsettings.h"

#include <algorithm>
#include <iterator>

#include "libs/platform/text/listroutines.h"
#include "libs/platform/text/textroutines.h"
#include "program/core/fieldpredicates.h"
#include "program/core/tappstate.h"

#include <QScopeGuard>

namespace {

// Indexed by kind minus 1, so the order is fixed: kind 4 is "Report" and kind 9 "Dashboard".
const char* const kKindNames[] = {"Table",       "View",         "Custom View", "Report",   "Custom File",
                                  "Linked Table", "Summary",     "Crosstab",    "Dashboard"};

const struct {
  const char* Text;
  const char* Code;
} kIntervals[] = {{"Year", "y"}, {"Quarter", "q"}, {"Month", "m"}, {"Date", "d"}, {"Date/Time", "dt"}};

QString OrderText(int AOrder) { return AOrder == 2 ? QStringLiteral("DESC") : QStringLiteral("ASC"); }

// Answers -1 for a name that is not in the list; callers hand that straight to the type
// predicates.
int TypeOf(const TTypedNames& AList, const QString& AName) {
  const int i = IndexOfName(AList, AName);
  return i < 0 ? -1 : AList.at(i).Type;
}

// Visits the fields by position, counting from 1. A table without a field collection counts as
// empty, and positions that give no field are skipped, so AVisit can use its argument unchecked.
template <class F>
void ForEachField(const TZKTable& ATable, F AVisit) {
  const TZKFields fields = ATable.Fields();
  const int count = fields ? fields.Count() : 0;
  for (int i = 1; i <= count; ++i)
    if (const TZKField field = fields.ItemByIndex(i)) AVisit(field);
}

// The first field in position order whose value of AProp is each of 1 to 6, in that order.
template <class P>
QList<TZKField> FieldsBySequence(const TZKTable& ATable, P AProp) {
  QList<TZKField> all;
  ForEachField(ATable, [&](const TZKField& F) { all << F; });
  QList<TZKField> result;
  // Gaps close up and 0 means not in the sequence: values 0, 3, 1 on fields A, B, C give C, B.
  // When two fields share a level, the break lets only the first one in.
  for (int level = 1; level <= 6; ++level)
    for (const TZKField& F : all)
      if (AProp(F) == level) {
        result << F;
        break;
      }
  return result;
}

// Gives an empty handle for an empty name or a missing collection, which is why callers test the
// result in their if.
TZKField FieldNamed(const TZKTable& ATable, const QString& AName) {
  if (AName.isEmpty()) return {};
  const TZKFields fields = ATable.Fields();
  return fields ? fields.Item(AName) : TZKField();
}

}  // namespace

QString ObjectKindName(int AKind) { return AKind >= 1 && AKind <= 9 ? QString::fromLatin1(kKindNames[AKind - 1]) : QString(); }

QString TableItemText(const QString& AName, int AKind) { return AName + " (" + ObjectKindName(AKind) + ")"; }

// Undoes TableItemText for the same kind: "Orders (Report)" with kind 4 gives "Orders". With
// another kind the suffix does not match and the text comes back whole.
QString TableItemName(const QString& AItem, int AKind) {
  const QString suffix = " (" + ObjectKindName(AKind) + ")";
  return AItem.endsWith(suffix) ? AItem.left(AItem.size() - suffix.size()) : AItem;
}

int IndexOfName(const TTypedNames& AList, const QString& AName) {
  for (int i = 0; i < AList.size(); ++i)
    if (AList.at(i).Name == AName) return i;
  return -1;
}

TTypedNames ObjectFields(TAppState& AState, const QString& AName) {
  AState.Current.SetBookmark();
  // The guard brings Current back to the bookmark on every way out, exceptions included; the
  // bookmark has to be set before the database is looked up.
  auto back = qScopeGuard([&AState] { AState.Current.GotoBookmark(); });
  TTypedNames names;
  const TZKDatabase db = AState.LoadedDatabase();
  if (const TZKTable table = db && !AName.isEmpty() ? db.Table(AName) : TZKTable())
    ForEachField(table, [&](const TZKField& F) { names << TTypedName{F.FieldName(), F.FieldType()}; });
  return names;
}

QString ReportListEntry(const QString& AName, int AValue) { return EscapeListValue(AName) + '=' + QString::number(AValue); }

// Cuts at the first '=' before unescaping. The other order would cut a name at an '=' of its own
// that the escaping had hidden.
QString ReportEntryName(const QString& AEntry) { return UnescapeListValue(AEntry.section(u'=', 0, 0)); }

// Text that is no number gives 0.
int ReportEntryValue(const QString& AEntry) { return AEntry.section(u'=', 1).toInt(); }

bool TRptWizValues::IsGroupField(const QString& AName) const {
  for (const QString& entry : GroupFields)
    if (ReportEntryName(entry) == AName) return true;
  return false;
}

// Applies a changed field selection to the three entry lists: an entry whose field is no longer
// selected goes, the others keep their order.
void TRptWizValues::KeepSelectedEntries() {
  for (QStringList* list : {&GroupFields, &SortFields, &SummaryFields})
    list->removeIf([this](const QString& E) { return !IsSelected(ReportEntryName(E)); });
}

void TRptWizValues::DropGroupedSortFields() {
  SortFields.removeIf([this](const QString& E) { return IsGroupField(ReportEntryName(E)); });
}

void LoadSummaryReport(const TZKTable& AReport, TRptWizValues& V) {
  V.ReportName = AReport.TableName();
  V.TableName = AReport.SourceTable();
  V.AvailableFields.clear();
  V.SelectedFields.clear();
  V.GroupFields.clear();
  V.SortFields.clear();
  V.SummaryFields.clear();
  // List() decides which of the two field lists a field joins. The summary settings are read
  // either way, so a field that is not listed can still have a summary entry.
  ForEachField(AReport, [&](const TZKField& F) {
    const QString name = F.FieldName();
    (F.List() ? V.SelectedFields : V.AvailableFields) << TTypedName{name, F.FieldType()};
    // Packs the six switches into one number, the reverse of the tests in StoreSummaryReport. A
    // field with none of them set gets no entry.
    const int flags = (F.SummarySum() ? sfSum : 0) | (F.SummaryAvg() ? sfAvg : 0) | (F.SummaryMin() ? sfMin : 0) |
                      (F.SummaryMax() ? sfMax : 0) | (F.SummaryCount() ? sfCount : 0) |
                      (F.SummarySkipNull() ? sfSkipNull : 0);
    if (flags > 0) V.SummaryFields << ReportListEntry(name, flags);
  });
  // The entry's number combines sort order and summary switch through GroupValue; GroupOrder and
  // GroupSummary take it apart again when the report is stored.
  for (const TZKField& F : FieldsBySequence(AReport, [](const TZKField& F) { return F.GroupSeq(); }))
    V.GroupFields << ReportListEntry(F.FieldName(), GroupValue(F.SortOrder() == "DESC" ? 2 : 1, F.ShowSummary()));
  for (const TZKField& F : FieldsBySequence(AReport, [](const TZKField& F) { return F.SortSeq(); }))
    V.SortFields << ReportListEntry(F.FieldName(), F.SortOrder() == "DESC" ? 2 : 1);
  V.ShowDetailSummary = AReport.ShowDetailSummary();
  V.ShowGrandSummary = AReport.GrandSummary();
  V.ShowPageSummary = AReport.PageSummary();
  V.ShowSummaryView = AReport.ShowSummaryView();
}

// V is a copy, so dropping sort entries here does not change the caller's lists. Without AReset,
// fields missing from the group, sort and summary lists keep their earlier settings; only the List
// flag is rewritten for every field.
void StoreSummaryReport(const TZKTable& AReport, TRptWizValues V, bool AReset) {
  // Grouping and sorting share the field's one SortOrder. A grouped field left in the sort list
  // would have its group order overwritten by the sort loop below.
  V.DropGroupedSortFields();
  ForEachField(AReport, [&](const TZKField& F) {
    if (AReset) {
      F.SetGroupSeq(0);
      F.SetShowSummary(false);
      F.SetSortSeq(0);
      F.SetSortOrder(QString());
      for (auto set : {&TZKField::SetSummarySum, &TZKField::SetSummaryAvg, &TZKField::SetSummaryMin,
                       &TZKField::SetSummaryMax, &TZKField::SetSummaryCount, &TZKField::SetSummarySkipNull})
        (F.*set)(false);
    }
    const QString name = F.FieldName();
    bool listed = false;
    for (const TTypedName& S : V.SelectedFields) listed = listed || SameName(S.Name, name);
    F.SetList(listed);
  });
  for (int k = 0; k < V.GroupFields.size(); ++k)
    if (const TZKField F = FieldNamed(AReport, ReportEntryName(V.GroupFields[k]))) {
      const int value = ReportEntryValue(V.GroupFields[k]);
      // The sequence is the place in the list, also when an entry before it named no field. Three
      // entries with an unknown second one store 1 and 3, and FieldsBySequence closes that gap on
      // loading.
      F.SetGroupSeq(k + 1);
      F.SetShowSummary(GroupSummary(value));
      F.SetSortOrder(OrderText(GroupOrder(value)));
    }
  for (int k = 0; k < V.SortFields.size(); ++k)
    if (const TZKField F = FieldNamed(AReport, ReportEntryName(V.SortFields[k]))) {
      F.SetSortSeq(k + 1);
      F.SetSortOrder(OrderText(ReportEntryValue(V.SortFields[k])));
    }
  for (const QString& entry : V.SummaryFields)
    if (const TZKField F = FieldNamed(AReport, ReportEntryName(entry))) {
      const int flags = ReportEntryValue(entry);
      // The bit test gives a nonzero number or 0, which becomes the switch; a bit that is not set
      // turns its summary off.
      F.SetSummarySum(flags & sfSum);
      F.SetSummaryAvg(flags & sfAvg);
      F.SetSummaryMin(flags & sfMin);
      F.SetSummaryMax(flags & sfMax);
      F.SetSummaryCount(flags & sfCount);
      F.SetSummarySkipNull(flags & sfSkipNull);
    }
  AReport.SetShowDetailSummary(V.ShowDetailSummary);
  AReport.SetGrandSummary(V.ShowGrandSummary);
  AReport.SetPageSummary(V.ShowPageSummary);
  AReport.SetShowSummaryView(V.ShowSummaryView);
}

// Fills the choices and current order for sorting. Binary fields are left out, a report offers
// only its listed fields, and a crosstab also leaves out the fields that supply its values.
void LoadTableSort(const TZKTable& ATable, TRptWizValues& V) {
  const bool report = ATable.TableType() == QLatin1String("REPORT");
  const bool crosstab = report && ATable.ReportType() == QLatin1String("crosstab");
  V.SelectedFields.clear();
  V.GroupFields.clear();
  V.SortFields.clear();
  ForEachField(ATable, [&](const TZKField& F) {
    if (InBinaryTypes(F.FieldType())) return;
    if (report && !F.List()) return;
    if (crosstab && F.CrosstabValueId() != 0) return;
    V.SelectedFields << TTypedName{F.FieldName(), F.FieldType()};
  });
  // Here the number of a group entry is just 1 or 0 for the summary switch, not the combined value
  // LoadSummaryReport writes, so GroupOrder and GroupSummary do not fit these entries.
  if (report)
    for (const TZKField& F : FieldsBySequence(ATable, [](const TZKField& F) { return F.GroupSeq(); }))
      V.GroupFields << ReportListEntry(F.FieldName(), F.ShowSummary() ? 1 : 0);
  for (const TZKField& F : FieldsBySequence(ATable, [](const TZKField& F) { return F.SortSeq(); }))
    V.SortFields << ReportListEntry(F.FieldName(), F.SortOrder() == "DESC" ? 2 : 1);
}

void StoreTableSort(const TZKTable& ATable, const QStringList& ASortFields) {
  // Clears the sort of every field first, so that one removed from the list does not keep its old
  // place.
  ForEachField(ATable, [](const TZKField& F) {
    F.SetSortSeq(0);
    F.SetSortOrder(QString());
  });
  for (int i = 0; i < ASortFields.size(); ++i)
    if (const TZKField F = FieldNamed(ATable, ReportEntryName(ASortFields[i]))) {
      F.SetSortSeq(i + 1);
      F.SetSortOrder(OrderText(ReportEntryValue(ASortFields[i])));
    }
}

// Matches the exact text, case included: "Date/Time" gives "dt", and anything unknown gives an
// empty code. CrosstabIntervalText reads the same table the other way.
QString CrosstabIntervalCode(const QString& AText) {
  for (const auto& I : kIntervals)
    if (AText == QLatin1String(I.Text)) return QString::fromLatin1(I.Code);
  return QString();
}

QString CrosstabIntervalText(const QString& ACode) {
  for (const auto& I : kIntervals)
    if (ACode == QLatin1String(I.Code)) return QString::fromLatin1(I.Text);
  return QString();
}

QStringList CrosstabFunctions(int AType) {
  if (InNumericTypes(AType)) return {"AVG", "COUNT", "MAX", "MIN", "SUM"};
  return {"COUNT", "MAX", "MIN"};
}

bool CrosstabIntervalApplies(const TCrosstabValues& V, const TTypedNames& AAvailable) {
  return InDateTimeTypes(TypeOf(AAvailable, V.ColumnField));
}

// Needs a date column and an interval of quarter or month; by year, date or date/time the filter
// does not apply.
bool CrosstabYearFilterApplies(const TCrosstabValues& V, const TTypedNames& AAvailable) {
  return CrosstabIntervalApplies(V, AAvailable) && (V.Interval == "Quarter" || V.Interval == "Month");
}

// True as soon as one complete value row gives a number. COUNT does so for any field type, but MAX
// and MIN return the field's own type, so MAX of a date does not count while MAX of a numeric
// field does.
bool CrosstabOptionsApply(const TCrosstabValues& V, const TTypedNames& AAvailable) {
  for (const auto& value : V.Values) {
    if (value.Field.isEmpty() || value.Function.isEmpty()) continue;
    if (value.Function == "SUM" || value.Function == "COUNT" || value.Function == "AVG") return true;
    if ((value.Function == "MAX" || value.Function == "MIN") && InNumericTypes(TypeOf(AAvailable, value.Field)))
      return true;
  }
  return false;
}

// Answers the first problem in the order of the checks, or a default one when nothing is wrong.
// Only the first value row is required.
TCrosstabProblem CrosstabProblem(const TCrosstabValues& V, bool ANameTaken) {
  using C = TCrosstabControl;
  // A field or function made of spaces counts as not chosen.
  const auto empty = [](const QString& AText) { return AText.trimmed().isEmpty(); };
  if (V.ReportName.isEmpty()) return {"Please enter report name.", 0, false, C::Name};
  if (ANameTaken) return {'"' + V.ReportName + "\" already exists.", 0, true, C::Name};
  if (V.TableName.isEmpty()) return {"Please select table or view.", 0, false, C::Table};
  // One filled row is enough, and it need not be the first.
  if (std::all_of(std::begin(V.Rows), std::end(V.Rows), [&](const auto& R) { return empty(R.Field); }))
    return {"Please select at least one field for row headings.", 1, false, C::FirstRow};
  if (empty(V.ColumnField)) return {"Please select a field for column headings.", 2, false, C::Column};
  if (empty(V.Values[0].Field)) return {"Please select a field to summarize.", 3, false, C::FirstValue};
  if (empty(V.Values[0].Function)) return {"Please select a summary value.", 3, false, C::FirstFunction};
  return {};
}

// Sets rows, column and values only for fields that have such a role and clears none of them, so V
// should come in with these empty.
void LoadCrosstabReport(const TZKTable& AReport, TCrosstabValues& V) {
  V.ReportName = AReport.TableName();
  V.TableName = AReport.SourceTable();
  V.IncludeRowSums = AReport.IncludeRowSums();
  V.GrandSummary = AReport.GrandSummary();
  V.PageSummary = AReport.PageSummary();
  V.ShowEmptyRows = AReport.ShowEmptyRows();
  // Turns the double separator into a single one to split on a character: "SUM||MAX" gives SUM and
  // MAX. The empty entries that an empty property yields are removed after it.
  QStringList functions = AReport.CrosstabSummaryFunctions().replace(QLatin1String("||"), QLatin1String("|")).split(u'|');
  functions.removeAll(QString());
  ForEachField(AReport, [&](const TZKField& F) {
    const QString name = F.FieldName();
    const int row = F.CrosstabRowId();
    // A field gets one role: a row id from 1 to 6 comes before the column, and the column before
    // the values.
    if (row >= 1 && row <= 6) {
      V.Rows[row - 1] = {name, F.SortOrder() == "DESC" ? 2 : 1, F.ShowSummary()};
    } else if (F.CrosstabColumnId() == 1) {
      V.ColumnField = name;
      V.ColumnOrder = F.SortOrder() == "DESC" ? 2 : 1;
      V.Interval = CrosstabIntervalText(F.CrosstabColumnInterval());
      V.YearFilter = F.YearSelect();
    } else if (const int bits = F.CrosstabValueId(); bits > 0) {
      // Each bit is one value row, so a field can fill several: 5 has bits 0 and 2 and goes into
      // Values[0] and Values[2].
      for (int n = 0; n < 4; ++n)
        if (bits & (1 << n)) V.Values[n].Field = name;
    }
  });
  // The functions were written in the order of the filled value rows, so the k-th filled row
  // takes entry k, also when the rows had a gap.
  int k = 0;
  // Rows beyond the end of the function list get an empty function.
  for (auto& value : V.Values)
    if (!value.Field.isEmpty()) value.Function = k < functions.size() ? functions.at(k++) : QString();
}

void StoreCrosstabReport(const TZKTable& AReport, const TCrosstabValues& V, const TTypedNames& AAvailable, bool AReset) {
  if (AReset)
    ForEachField(AReport, [](const TZKField& F) {
      F.SetCrosstabRowId(0);
      F.SetCrosstabColumnId(0);
      F.SetCrosstabValueId(0);
      // The column's interval is the one setting the column writes, so it is the one cleared.
      F.SetCrosstabColumnInterval(QString());
      F.SetSummaryFunction(QString());
      F.SetYearSelect(false);
      F.SetSortOrder(QString());
    });
  // Row sums and both summaries are stored as off when no value row gives a number, whatever V
  // says.
  const bool options = CrosstabOptionsApply(V, AAvailable);
  AReport.SetIncludeRowSums(options && V.IncludeRowSums);
  AReport.SetGrandSummary(options && V.GrandSummary);
  AReport.SetPageSummary(options && V.PageSummary);
  AReport.SetShowEmptyRows(V.ShowEmptyRows);
  // Numbers the filled rows without gaps: fields in the first and fourth row get ids 1 and 2. An
  // empty or unknown field uses up no number.
  int counter = 0;
  for (const auto& R : V.Rows)
    if (const TZKField F = FieldNamed(AReport, R.Field)) {
      F.SetCrosstabRowId(++counter);
      F.SetSortOrder(OrderText(R.Order));
      F.SetShowSummary(R.ShowSummary);
    }
  if (const TZKField F = FieldNamed(AReport, V.ColumnField)) {
    F.SetCrosstabColumnId(1);
    // The interval is written only for a date column; for other types the property is left as it
    // is.
    if (CrosstabIntervalApplies(V, AAvailable)) F.SetCrosstabColumnInterval(CrosstabIntervalCode(V.Interval));
    F.SetYearSelect(CrosstabYearFilterApplies(V, AAvailable) && V.YearFilter);
    F.SetSortOrder(OrderText(V.ColumnOrder));
  }
  QStringList fields, functions;
  for (int n = 0; n < 4; ++n) {
    const auto& value = V.Values[n];
    if (value.Field.isEmpty() || value.Function.isEmpty()) continue;
    const TZKField F = FieldNamed(AReport, value.Field);
    if (!F) continue;
    // Adds this row's bit to those already there, so a field in rows 0 and 2 ends with 1 | 4 = 5.
    // Since bits are only added, old ones stay unless AReset has cleared them.
    F.SetCrosstabValueId(F.CrosstabValueId() | (1 << n));
    // A field used in several value rows keeps only the last function here; the joined list below
    // holds one for each row.
    F.SetSummaryFunction(value.Function);
    // Both lists grow only after the checks above, so entry k of the fields belongs to entry k of
    // the functions, as LoadCrosstabReport expects.
    fields << value.Field;
    functions << value.Function;
  }
  AReport.SetCrosstabValueFields(fields.join(QLatin1String("||")));
  AReport.SetCrosstabSummaryFunctions(functions.join(QLatin1String("||")));
}
