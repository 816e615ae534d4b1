#include "program/core/tchartcheck.h"

#include <QScopeGuard>

#include "libs/platform/text/listroutines.h"
#include "program/core/objectkinds.h"

namespace {

enum TChartPlace { cpCategory, cpValue };

// A field the report offers for that place of a chart: a listed field of a summary report;
// a row or column field (category, series) or a value field of a crosstab.
bool Offered(const TZKTable& ATable, const QString& AName, TChartPlace APlace) {
  if (AName.isEmpty()) return true;
  const TZKFields fields = ATable.Fields();
  if (!fields.Exists(AName)) return false;
  const TZKField field = fields.Item(AName);
  if (IsSummaryReport(ATable)) return field.List();
  if (IsCrosstabReport(ATable))
    return APlace == cpValue ? field.CrosstabValueId() > 0
                             : IsCrosstabRowField(ATable, field) || IsCrosstabColumnField(ATable, field);
  return true;
}

// The items of a comma text without the positions in ADropped (ascending).
QString WithoutItems(const QString& ACommaText, const QList<int>& ADropped) {
  if (ACommaText.isEmpty()) return ACommaText;
  QStringList items = FromCommaText(ACommaText);
  for (auto i = ADropped.crbegin(); i != ADropped.crend(); ++i)
    if (*i < items.size()) items.removeAt(*i);
  return CommaText(items);
}

}  // namespace

QStringList CheckCharts(const TZKTable& ATable) {
  QStringList lost;
  if (!ATable) return lost;
  const TZKFields fields = ATable.Fields();
  const QString current = fields.CurrentFieldName();
  auto restore = qScopeGuard([&] {
    if (!current.isEmpty()) fields.SetCurrent(current);
  });
  const TZKCharts charts = ATable.Charts();
  const int count = charts.Count();
  for (int i = 1; i <= count; ++i) {
    const TZKChart chart = charts.ItemByIndex(i);
    const QString name = chart.Name();
    const auto lose = [&](const QString& AField) { lost << name + QStringLiteral(": ") + AField; };
    const QString x = chart.XFieldName();
    if (!Offered(ATable, x, cpCategory)) {
      lose(x);
      chart.SetXFieldName(QString());
      chart.SetXCaption(QString());
    }
    const QString xName = chart.XNameFieldName();
    if (!Offered(ATable, xName, cpValue)) {
      lose(xName);
      chart.SetXNameFieldName(QString());
    }
    const QString series = chart.SeriesFieldName();
    if (!Offered(ATable, series, cpCategory)) {
      lose(series);
      chart.SetSeriesFieldName(QString());
    }
    const QString y = chart.YFieldName();
    if (!y.contains(u'|')) {
      if (!Offered(ATable, y, cpValue)) {
        lose(y);
        chart.SetYFieldName(QString());
        chart.SetYCaption(QString());
      }
      continue;
    }
    // Open, high, low and close keep their places; the series of a list close up, with
    // their summary, axis and render style.
    const bool candlestick = chart.Type() == 5099;
    QStringList parts = y.split(u'|');
    QList<int> dropped;
    for (int p = 0; p < parts.size(); ++p) {
      if (Offered(ATable, parts[p], cpValue)) continue;
      lose(parts[p]);
      dropped << p;
    }
    if (dropped.isEmpty()) continue;
    if (candlestick) {
      for (int p : dropped) parts[p].clear();
    } else {
      for (auto p = dropped.crbegin(); p != dropped.crend(); ++p) parts.removeAt(*p);
      chart.SetSummaryFunction(WithoutItems(chart.SummaryFunction(), dropped));
      chart.SetSeriesYAxis(WithoutItems(chart.SeriesYAxis(), dropped));
      chart.SetSeriesRenderAs(WithoutItems(chart.SeriesRenderAs(), dropped));
    }
    chart.SetYFieldName(parts.join(u'|'));
  }
  return lost;
}

QString LostChartFieldsMessage(const QStringList& ALost) {
  if (ALost.isEmpty()) return {};
  return QStringLiteral("These chart fields are no longer fields of the report and were cleared:\n") +
         ALost.join(u'\n');
}
