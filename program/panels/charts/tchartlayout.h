#pragma once
// Which type-dependent rows of the chart inspector a chart shows, and under which category,
// for its chart type and series type. Plain data, so the rule is tested without a grid and the
// inspector only applies it.
#include <QHash>
#include <QString>
#include <QStringList>

#include "projectmodel/api/tzkchart.h"

class TAppState;

// The candlestick type: not offered in the type list, but laid out with its own rows.
inline constexpr int kCandlestickChartType = 5099;

class TChartLayout {
 public:
  // Rows this layout decides, hidden until shown.
  static const QStringList& RowNames();
  // Shows ARow under the category row ACategory.
  void Show(const QString& ARow, const QString& ACategory) { FCategory.insert(ARow, ACategory); }
  void Hide(const QString& ARow) { FCategory.remove(ARow); }
  bool Visible(const QString& ARow) const { return FCategory.contains(ARow); }
  // The category row a visible row stands under; empty for a hidden one.
  QString Category(const QString& ARow) const { return FCategory.value(ARow); }

  // Items of the "Series type" row and the text it shows.
  QStringList SeriesTypeItems;
  QString SeriesTypeText;

 private:
  QHash<QString, QString> FCategory;
};

// The type-dependent rows for the chart's type; may force the series type of a combination
// chart (which takes its values from its series fields) to 1.
void LoadChartType(TChartLayout& ALayout, const TAppState& AState, const TZKChart& AChart);
// The rows that depend on the series type, after LoadChartType.
void LoadChartSeriesType(TChartLayout& ALayout, const TAppState& AState, const TZKChart& AChart);
