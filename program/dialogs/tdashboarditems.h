#pragma once
// The items of a dashboard report, kept as data: which report, or which chart of which
// object, at what size. Item names and kinds are made when the items are written.
#include <QList>
#include <QString>

#include "projectmodel/api/tzktable.h"

class TAppState;

struct TDashboardItemData {
  QString TableName;
  QString ChartName;  // empty for a report item
  int Width = 0;
  int Height = 0;
  bool operator==(const TDashboardItemData&) const = default;
};

// One entry of the dialog's Item list: a report or a chart, with its picture.
struct TDashboardEntry {
  QString Text;  // the report's name; the object's name, "|" and the chart's name
  TDashboardItemData Item;
  int Picture = -1;
};

// An empty entry first, then for every loaded, generated object that is no dashboard: its
// report (summary or crosstab, when available), then each of its charts. The current object
// stays current.
QList<TDashboardEntry> DashboardEntries(TAppState& AState);
// The stored items of a dashboard.
QList<TDashboardItemData> DashboardItems(const TZKTable& ADashboard);
// Replaces the dashboard's items with AItems ("Item1", "Item2", ...; kind "Chart" or
// "Table"). The new items are all added before the old ones go, so a failure midway leaves
// the dashboard as it was; false then, with the component's error.
bool WriteDashboardItems(const TZKTable& ADashboard, const QList<TDashboardItemData>& AItems);
