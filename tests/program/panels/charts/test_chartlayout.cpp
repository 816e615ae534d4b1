// Which type-dependent inspector rows a chart shows, and where, by chart type and series type.
#include "program/panels/charts/tchartlayout.h"
#include "tests/program/panels/charts/chartsfixture.h"

namespace {

class ChartLayoutTest : public TChartsFixture {};

// The visible rows as "row@category" ("rChartSeries@" for the top-level category).
QStringList Visible(const TChartLayout& ALayout) {
  QStringList rows;
  for (const QString& row : TChartLayout::RowNames())
    if (ALayout.Visible(row)) rows << row + u'@' + ALayout.Category(row);
  return rows;
}

}  // namespace

TEST_F(ChartLayoutTest, RowsByTypeClassAndSeriesType) {
  const QString y = "@rChartYAxis", s = "@rChartSeries";
  struct TCase {
    int Type, SeriesType;
    QStringList Rows;
    QStringList SeriesTypeItems;
    QString SeriesTypeText;
    int StoredSeriesType;
  };
  const QList<TCase> cases{
      {1001, 0, {"rChartYFieldName" + y, "rChartSummaryValue" + y}, {}, {}, 0},
      {kCandlestickChartType, 0,
       {"rChartXNameFieldName@rChartXAxis", "rOpenFieldName" + y, "rHighFieldName" + y, "rLowFieldName" + y,
        "rCloseFieldName" + y},
       {}, {}, 0},
      {2001, 0,
       {"rChartSeries@", "rChartYFieldName" + y, "rChartSummaryValue" + y, "rChartSeriesType" + s,
        "rChartSeriesFieldName" + s, "rChartSeriesFieldOrder" + s},
       {"Series Field", "Series Per Field"}, "Series Field", 0},
      {2001, 1, {"rChartSeries@", "rChartSeriesType" + s, "rChartSeriesColumns" + s},
       {"Series Field", "Series Per Field"}, "Series Per Field", 1},
      // A combination chart takes its values from its series fields: forced to one per field.
      {4021, 0, {"rChartSeries@", "rChartSeriesColumns" + s}, {"Series Per Field"}, {}, 1},
      {4031, 1, {"rChartSeries@", "rChartYCaption2" + y, "rChartSeriesColumns" + s}, {"Series Per Field"}, {}, 1},
      // Another series type: an empty cell, neither kind of series row.
      {3001, 2, {"rChartSeries@", "rChartYFieldName" + y, "rChartSummaryValue" + y, "rChartSeriesType" + s},
       {"Series Field", "Series Per Field"}, {}, 2},
  };
  for (const TCase& c : cases) {
    const TZKChart chart = AddChart(QStringLiteral("Chart%1_%2").arg(c.Type).arg(c.SeriesType), c.Type);
    chart.SetSeriesType(c.SeriesType);
    TChartLayout layout;
    for (const QString& row : TChartLayout::RowNames()) layout.Show(row, "stale");
    LoadChartType(layout, *State, chart);
    LoadChartSeriesType(layout, *State, chart);
    EXPECT_EQ(Visible(layout), c.Rows) << c.Type << "/" << c.SeriesType;
    EXPECT_EQ(layout.SeriesTypeItems, c.SeriesTypeItems) << c.Type;
    EXPECT_EQ(layout.SeriesTypeText, c.SeriesTypeText) << c.Type;
    EXPECT_EQ(chart.SeriesType(), c.StoredSeriesType) << c.Type;
  }
}
