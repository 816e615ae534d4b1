#pragma once
// The settings of the chart-rendering extension ("Chartjs") that the Advanced page of the
// Charts tab shows: read from the chart-level declarations of the base folder's
// "extensions/chartjs.xml". Each keeps the name it is declared (and stored) under; the row
// name is only what the grid knows it by.
#include <QList>
#include <QString>
#include <QVariant>

#include "libs/descriptors/descriptorroutines.h"

inline constexpr const char* kChartExtension = "Chartjs";

struct TChartSetting {
  QString Name;     // as declared: the name the value is stored under
  QString RowName;  // "." replaced by "_"
  QString Caption;
  QString Category;
  TExtensionSettingKind Kind = eskText;
  std::optional<qint32> Min;
  std::optional<qint32> Max;
  QStringList Options;
  int Tag = 0;  // 1 colour, 3 number, 0 otherwise
};

// The chart-level declarations of a descriptor, one per declared name (the first one wins),
// in declaration order; empty when the file does not load or is no extension descriptor.
QList<TChartSetting> ReadChartSettings(const QString& AFileName);
// The caption of a setting: its name without the first "."-part, and without the next one
// too when what remains starts with the category (letter case ignored).
QString ChartSettingCaption(const QString& AName, const QString& ACategory);
// A stored value as the row shows it: Null for nothing; a colour as "#RRGGBB"; a check box
// "1", "0" or Null.
QVariant ChartSettingShown(const TChartSetting& ASetting, const QVariant& AStored);
// A row's value as it is stored: a colour as six upper-case hexadecimal digits.
QVariant ChartSettingStored(const TChartSetting& ASetting, const QVariant& AShown);
