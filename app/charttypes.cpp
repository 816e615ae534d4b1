/*
 * Keeps the program's chart types in shared lists and a name map, filled one registration at a
 * time, so list order is call order.
 */
#include "app/charttypes.h"

QMap<int, QString> ChartTypeNames;
QList<int> ChartTypes;
QList<int> MultiSeriesChartTypes;
QList<int> CombinationChartTypes;
QList<int> DualYChartTypes;

void AddChartType(int Id, const QString& Name) {
  ChartTypes.append(Id);
  ChartTypeNames.insert(Id, Name);
  if (Name.contains("Multi-series", Qt::CaseInsensitive) ||
      Name.contains("Stacked", Qt::CaseInsensitive))
    MultiSeriesChartTypes.append(Id);
  // Only the first decimal digit counts: 4 and 4010 match, 1400 does not.
  if (QString::number(Id).startsWith('4')) CombinationChartTypes.append(Id);
  if (Name.contains("Dual Y", Qt::CaseInsensitive)) DualYChartTypes.append(Id);
}

void ClearChartTypes() {
  ChartTypeNames.clear();
  ChartTypes.clear();
  MultiSeriesChartTypes.clear();
  CombinationChartTypes.clear();
  DualYChartTypes.clear();
}
