#pragma once
// The chart types the program knows, registered once at start in a fixed order.
#include <QList>
#include <QMap>
#include <QString>

extern QMap<int, QString> ChartTypeNames;
extern QList<int> ChartTypes;
extern QList<int> MultiSeriesChartTypes;
extern QList<int> CombinationChartTypes;
extern QList<int> DualYChartTypes;

// Appends Id to ChartTypes and names it; also files it under the multi-series ("Multi-series"
// or "Stacked" in the name), combination (id starting with "4") and dual-Y ("Dual Y") lists.
void AddChartType(int Id, const QString& Name);
// Empties the lists (a new main window registers them again).
void ClearChartTypes();
