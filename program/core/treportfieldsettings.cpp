/*
 * Translates between the grouping items shown for a report field and the codes stored in it, and
 * edits the field's date filter list. The field's type is tested first throughout, because text,
 * numbers and dates use different items and codes. GroupingItems offers the choices, StoreGrouping
 * writes the chosen one and GroupingItem finds it again from the codes. The item and code lists
 * are matched by position, so an entry added to one needs its partner at the same index.
 */
#include "program/core/treportfieldsettings.h"

#include "libs/platform/text/listroutines.h"
#include "libs/platform/text/textroutines.h"
#include "program/core/fieldpredicates.h"

namespace {

// The item at index i stands for i + 1 letters, which is the stored interval size; the order
// therefore matters.
const QStringList kLetters = {"1st Letter", "2 Initial Letters", "3 Initial Letters", "4 Initial Letters",
                              "5 Initial Letters"};
const QStringList kIntervals = {"10s", "50s", "100s", "500s", "1000s", "5000s", "10000s"};
const QStringList kDateParts = {"Normal", "Year", "Quarter", "Month", "Week", "Day", "Hour", "Minute"};
const QStringList kDateCodes = {"n", "y", "q", "m", "w", "d", "h", "min"};
const QStringList kColumnParts = {"Year", "Quarter", "Month", "Date", "Date/Time"};
const QStringList kColumnCodes = {"y", "q", "m", "d", "dt"};

// DateFilters as a sorted list without duplicates (ignoring case).
QStringList DateFilters(const TZKField& AField) {
  QStringList list = FromCommaText(AField.DateFilters());
  list.removeAll(QString());
  list.sort(Qt::CaseInsensitive);
  // Equal names are neighbours after the sort; going backwards keeps the remaining indexes valid
  // while entries are removed.
  for (int i = int(list.size()) - 1; i > 0; --i)
    if (list.at(i).compare(list.at(i - 1), Qt::CaseInsensitive) == 0) list.removeAt(i);
  return list;
}

}  // namespace

QStringList GroupingItems(int AType, bool ASummary, bool ACrosstabColumn) {
  if (InTextTypes(AType)) return QStringList{"Normal"} + kLetters;
  if (InNumericTypes(AType)) return QStringList{"Normal"} + kIntervals;
  if (InDateTimeTypes(AType)) {
    // Tested before the summary case, so the column buckets win when both flags are set.
    if (ACrosstabColumn) return kColumnParts;
    if (ASummary) return kDateParts;
  }
  return {};
}

QString GroupingItem(const TZKField& AField, bool ASummary, bool ACrosstabColumn) {
  const int type = AField.FieldType();
  const QString code = AField.GroupingInterval();
  const qint64 size = AField.GroupingIntervalSize();
  if (InTextTypes(type)) {
    if (code != "f") return "Normal";
    // Size 3 selects "3 Initial Letters"; a size outside 1 to 5 has no item and gives an empty
    // text.
    return size >= 1 && size <= 5 ? kLetters.at(int(size) - 1) : QString();
  }
  if (InNumericTypes(type)) {
    // The item is rebuilt from the size: 100 gives "100s", which is listed, while 30 gives "30s",
    // which is not, and falls back to "Normal".
    const QString item = QString::number(size) + "s";
    return code == "i" && kIntervals.contains(item) ? item : "Normal";
  }
  if (InDateTimeTypes(type)) {
    if (ACrosstabColumn) {
      const int i = int(kColumnCodes.indexOf(AField.CrosstabColumnInterval()));
      return i >= 0 ? kColumnParts.at(i) : QString();
    }
    if (ASummary) {
      const int i = int(kDateCodes.indexOf(code));
      return i >= 0 ? kDateParts.at(i) : "Normal";
    }
  }
  return {};
}

void StoreGrouping(const TZKField& AField, const QString& AItem, bool ACrosstabColumn) {
  const int type = AField.FieldType();
  if (InDateTimeTypes(type)) {
    if (ACrosstabColumn) {
      const int i = int(kColumnParts.indexOf(AItem));
      AField.SetCrosstabColumnInterval(i >= 0 ? kColumnCodes.at(i) : AItem);
    } else {
      const int i = int(kDateParts.indexOf(AItem));
      // An unknown date part leaves the stored code alone, unlike the column branch, which stores
      // unknown text as it is.
      if (i >= 0) AField.SetGroupingInterval(kDateCodes.at(i));
    }
  } else if (InNumericTypes(type)) {
    // The number in the item is the size itself, so "500s" is stored as 500 with code "i".
    const qint32 size = LeadingInteger(AItem);
    if (size > 0) {
      AField.SetGroupingIntervalSize(size);
      AField.SetGroupingInterval("i");
    } else {
      AField.SetGroupingInterval(AItem == "Normal" ? QStringLiteral("n") : AItem);
    }
  } else if (InTextTypes(type)) {
    const int i = int(kLetters.indexOf(AItem));
    if (i >= 0) {
      AField.SetGroupingInterval("f");
      AField.SetGroupingIntervalSize(i + 1);
    } else if (AItem == "Normal") {
      AField.SetGroupingInterval("n");
    }
  }
}

bool HasDateFilter(const TZKField& AField, const QString& AFilter) {
  return DateFilters(AField).contains(AFilter, Qt::CaseInsensitive);
}

void SetDateFilter(const TZKField& AField, const QString& AFilter, bool AOn) {
  QStringList list = DateFilters(AField);
  // Every spelling of the name goes first, so switching a filter on twice still leaves one entry.
  list.removeIf([&](const QString& AName) { return AName.compare(AFilter, Qt::CaseInsensitive) == 0; });
  if (AOn) list << AFilter;
  list.sort(Qt::CaseInsensitive);
  AField.SetDateFilters(CommaText(list));
}

TDateIntervalRows DateIntervalRows(const QString& AInterval) {
  // "Day" shows year, month and day but no quarter; "Quarter" shows year and quarter; an empty
  // interval shows none.
  return {!AInterval.isEmpty(), AInterval == "Quarter", AInterval == "Month" || AInterval == "Day", AInterval == "Day"};
}
