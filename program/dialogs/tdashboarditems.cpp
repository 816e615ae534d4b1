/*
 * Lists what can be put on a dashboard, reads a dashboard's items into plain data and writes such
 * data back. DashboardEntries and DashboardItems both yield TDashboardItemData, the form
 * WriteDashboardItems takes. An empty ChartName marks a report rather than a chart throughout. The
 * project's collections count from 1, the Qt lists from 0.
 */
#include "program/dialogs/tdashboarditems.h"

#include <QScopeGuard>

#include "libs/ui/ticontable.h"
#include "program/core/objectkinds.h"
#include "program/core/tappstate.h"

QList<TDashboardEntry> DashboardEntries(TAppState& S) {
  QList<TDashboardEntry> entries{TDashboardEntry{}};
  const TZKDatabase db = S.LoadedDatabase();
  if (!db) return entries;
  S.Current.SetBookmark();
  // The guard returns to the bookmarked object however the function is left, by an exception too.
  auto back = qScopeGuard([&S] { S.Current.GotoBookmark(); });
  const TZKTables tables = db.Tables();
  const int count = tables.Count();
  for (int i = 1; i <= count; ++i) {
    const TZKTable table = tables.ItemByIndex(i);
    if (!table.Loaded() || IsDashboardReport(table) || !table.Generate()) continue;
    const QString name = table.TableName();
    if (table.ReportAvailable() && (IsSummaryReport(table) || IsCrosstabReport(table)))
      entries << TDashboardEntry{name, {name, QString()}, GetReportImageIndex(table)};
    const TZKCharts charts = table.Charts();
    const int chartCount = charts.Count();
    for (int c = 1; c <= chartCount; ++c) {
      const QString chart = charts.ItemByIndex(c).Name();
      entries << TDashboardEntry{name + u'|' + chart, {name, chart}, picCharts};
    }
  }
  return entries;
}

QList<TDashboardItemData> DashboardItems(const TZKTable& ADashboard) {
  QList<TDashboardItemData> items;
  const int count = ADashboard.DashboardItemCount();
  for (int i = 1; i <= count; ++i) {
    const TZKDashboardItem item = ADashboard.DashboardItem(i);
    items << TDashboardItemData{item.TableName(), item.ChartName(), item.Width(), item.Height()};
  }
  return items;
}

bool WriteDashboardItems(const TZKTable& ADashboard, const QList<TDashboardItemData>& AItems) {
  const int old = ADashboard.DashboardItemCount();
  // Deleting item old + 1 moves the next one into its place, so the index stays fixed: with 3 old
  // items and 2 added, item 4 is deleted twice.
  const auto rollback = [&] {
    while (ADashboard.DashboardItemCount() > old) ADashboard.DeleteDashboardItem(old + 1);
  };
  bool added = true;
  try {
    for (int i = 0; i < AItems.size() && added; ++i) {
      const TDashboardItemData& d = AItems[i];
      added = ADashboard.AddDashboardItem(QStringLiteral("Item%1").arg(i + 1),
                                          d.ChartName.isEmpty() ? QStringLiteral("Table") : QStringLiteral("Chart"),
                                          d.TableName, d.ChartName, d.Width, d.Height);
    }
  } catch (...) {
    rollback();
    throw;
  }
  // A refused item ends the loop through added; the items added before it are taken out again.
  if (!added) {
    rollback();
    return false;
  }
  // The old items stand in front of the new ones, so deleting the first one old times leaves just
  // the new items, in order.
  for (int i = 0; i < old; ++i) ADashboard.DeleteDashboardItem(1);
  return true;
}
