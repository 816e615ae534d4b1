/*
 * Decides which rows of the chart inspector are shown, and under which category, from the chart's
 * type and series type. LoadChartType runs first and lays out the rows for the type;
 * LoadChartSeriesType then settles the value and series rows for the series type. Both work on a
 * TChartLayout, but the first may also write the series type into the chart, and the second reads
 * it back from there.
 */
#include "program/panels/charts/tchartlayout.h"

#include "program/core/tappstate.h"

namespace {
const QString kX = QStringLiteral("rChartXAxis");
const QString kY = QStringLiteral("rChartYAxis");
const QString kSeries = QStringLiteral("rChartSeries");
const QString kSeriesField = QStringLiteral("Series Field");
const QString kSeriesPerField = QStringLiteral("Series Per Field");
const QStringList kOhlc{"rOpenFieldName", "rHighFieldName", "rLowFieldName", "rCloseFieldName"};
}  // namespace

const QStringList& TChartLayout::RowNames() {
  static const QStringList names{"rChartSeries",          "rChartXNameFieldName", "rChartYFieldName",
                                 "rChartSummaryValue",    "rChartYCaption2",      "rChartSeriesType",
                                 "rChartSeriesColumns",   "rChartSeriesFieldName", "rChartSeriesFieldOrder",
                                 "rOpenFieldName",        "rHighFieldName",       "rLowFieldName",
                                 "rCloseFieldName"};
  return names;
}

void LoadChartType(TChartLayout& L, const TAppState& S, const TZKChart& AChart) {
  const int type = AChart.Type();
  L.SeriesTypeItems.clear();
  L.SeriesTypeText.clear();
  // Types with a single series take this branch and return early, so SeriesTypeItems and
  // SeriesTypeText stay empty for them.
  if (!S.MultiSeriesChartTypes.contains(type)) {
    for (const char* row : {"rChartSeries", "rChartSeriesType", "rChartSeriesColumns", "rChartSeriesFieldName",
                            "rChartSeriesFieldOrder", "rChartYCaption2"})
      L.Hide(row);
    const bool candlestick = type == kCandlestickChartType;
    if (candlestick) L.Show("rChartXNameFieldName", kX);
    else L.Hide("rChartXNameFieldName");
    for (const char* row : {"rChartYFieldName", "rChartSummaryValue"}) {
      if (candlestick) L.Hide(row);
      else L.Show(row, kY);
    }
    for (const QString& row : kOhlc) {
      if (candlestick) L.Show(row, kY);
      else L.Hide(row);
    }
    return;
  }
  L.Show("rChartYFieldName", kY);
  L.Show("rChartSummaryValue", kY);
  // An empty category means no parent: rChartSeries is itself a category row and stands at the top
  // level.
  L.Show("rChartSeries", QString());
  const bool combination = S.CombinationChartTypes.contains(type);
  if (!combination) L.SeriesTypeItems << kSeriesField;
  // A combination chart gets this item alone; the other multi-series types get both and so a
  // choice.
  L.SeriesTypeItems << kSeriesPerField;
  if (L.SeriesTypeItems.size() > 1) L.Show("rChartSeriesType", kSeries);
  else L.Hide("rChartSeriesType");
  // With one item there is nothing to choose, so the row is hidden and the value goes straight
  // into the chart. This must precede the read of SeriesType below: a combination chart stored
  // with 0 is laid out as 1.
  if (L.SeriesTypeItems.size() == 1) AChart.SetSeriesType(L.SeriesTypeItems.first() == kSeriesPerField ? 1 : 0);
  const int seriesType = AChart.SeriesType();
  if (L.Visible("rChartSeriesType")) {
    // A series type other than 0 or 1 matches neither test and leaves the text empty.
    if (seriesType == 0 && L.SeriesTypeItems.contains(kSeriesField)) L.SeriesTypeText = kSeriesField;
    else if (seriesType == 1 && L.SeriesTypeItems.contains(kSeriesPerField)) L.SeriesTypeText = kSeriesPerField;
  }
  if (seriesType == 1) L.Show("rChartSeriesColumns", kSeries);
  else L.Hide("rChartSeriesColumns");
  if (seriesType == 0) L.Show("rChartSeriesFieldName", kSeries);
  else L.Hide("rChartSeriesFieldName");
  if (combination) {
    L.Hide("rChartYFieldName");
    L.Hide("rChartSummaryValue");
  }
  if (S.DualYChartTypes.contains(type)) L.Show("rChartYCaption2", kY);
  else L.Hide("rChartYCaption2");
  L.Hide("rChartXNameFieldName");
  for (const QString& row : kOhlc) L.Hide(row);
}

void LoadChartSeriesType(TChartLayout& L, const TAppState& S, const TZKChart& AChart) {
  const int type = AChart.Type();
  const int seriesType = AChart.SeriesType();
  const bool multi = S.MultiSeriesChartTypes.contains(type);
  if (multi && seriesType == 0) {
    L.Show("rChartYFieldName", kY);
    L.Show("rChartSummaryValue", kY);
    L.Show("rChartSeriesFieldName", kSeries);
    L.Show("rChartSeriesFieldOrder", kSeries);
    L.Hide("rChartSeriesColumns");
  } else if (multi && seriesType == 1) {
    L.Hide("rChartYFieldName");
    L.Hide("rChartSummaryValue");
    L.Show("rChartSeriesColumns", kSeries);
    L.Hide("rChartSeriesFieldName");
    L.Hide("rChartSeriesFieldOrder");
  } else {
    // Reached by single-series types and by a multi-series type whose series type is neither 0 nor
    // 1.
    for (const char* row : {"rChartYFieldName", "rChartSummaryValue"}) {
      if (type != kCandlestickChartType) L.Show(row, kY);
      else L.Hide(row);
    }
    L.Hide("rChartSeriesColumns");
    L.Hide("rChartSeriesFieldName");
    L.Hide("rChartSeriesFieldOrder");
  }
}
