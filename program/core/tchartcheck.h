#pragma once
// The check the report editors run after a report's fields changed: every field a chart names
// (category, name, each value field of a "|" list, series) must still be one the report offers
// for that place. Lost ones are cleared from the chart and listed, so the user learns which
// charts lost what.
#include <QString>
#include <QStringList>

#include "projectmodel/api/tzktable.h"

// Clears the fields of ATable's charts that the report no longer offers and answers one line
// per lost field ("Chart1: amount"); the current field of ATable stays current.
QStringList CheckCharts(const TZKTable& ATable);
// The warning the editors show for what CheckCharts answered; empty for nothing lost.
QString LostChartFieldsMessage(const QStringList& ALost);
