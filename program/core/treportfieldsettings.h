#pragma once
// The report field settings of summary and crosstab reports that need no widget: the grouping
// interval items a field's type offers and the codes they store, the relative-date filters and
// the date interval's default rows. They reach the generation script as the field's properties.
#include <QString>
#include <QStringList>

#include "projectmodel/api/tzkfield.h"

// The Grouping interval list of a field of ADO type AType: by initial letters (text), by
// numeric intervals (numbers), by date parts (a date in a summary report) or the crosstab's
// column buckets (the date field that is a crosstab's column field); empty for other cases.
QStringList GroupingItems(int AType, bool ASummary, bool ACrosstabColumn);
// The item the stored codes select; empty when the row keeps what it shows.
QString GroupingItem(const TZKField& AField, bool ASummary, bool ACrosstabColumn);
// Stores the chosen item's codes.
void StoreGrouping(const TZKField& AField, const QString& AItem, bool ACrosstabColumn);

// The relative-date filters ("Relative Days", ..., "Past / Future") in DateFilters.
bool HasDateFilter(const TZKField& AField, const QString& AFilter);
void SetDateFilter(const TZKField& AField, const QString& AFilter, bool AOn);

// Which default rows a date interval shows: year, quarter, month, day.
struct TDateIntervalRows {
  bool Year = false, Quarter = false, Month = false, Day = false;
};
TDateIntervalRows DateIntervalRows(const QString& AInterval);
