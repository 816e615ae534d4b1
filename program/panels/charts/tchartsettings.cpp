/*
 * Turns the descriptor's chart attributes into a list of settings and converts their values
 * between the stored form and the form a grid row shows. ReadChartSettings builds the list once
 * per descriptor; ChartSettingShown and ChartSettingStored are then applied to each value on its
 * way to and from the grid.
 */
#include "program/panels/charts/tchartsettings.h"

#include <QSet>

#include "libs/descriptors/qzextension.h"
#include "libs/platform/text/colorroutines.h"

// With category "Legend", "chart.Legend.Position" loses "chart", then "Legend", and gives
// "Position". The last part is never removed, so "Position" alone stays as it is.
QString ChartSettingCaption(const QString& AName, const QString& ACategory) {
  QStringList parts = AName.split(u'.');
  if (parts.size() > 1) parts.removeFirst();
  if (parts.size() > 1 && parts.join(u'.').startsWith(ACategory, Qt::CaseInsensitive)) parts.removeFirst();
  return parts.join(u'.');
}

QList<TChartSetting> ReadChartSettings(const QString& AFileName) {
  QList<TChartSetting> settings;
  IXMLQzextensionType descriptor;
  try {
    descriptor = LoadQzextension(AFileName);
  } catch (const std::exception&) {
    return settings;  // a descriptor that does not load keeps the rows there are
  }
  if (!descriptor || descriptor->NodeName() != QLatin1String("qz-extension")) return settings;
  const IXMLAttributeTypeList list = descriptor->Project()->Database()->Table()->Chart()->Attribute();
  QSet<QString> names;
  for (int i = 0; i < list->Count(); ++i) {
    const IXMLAttributeType attribute = list->Items(i);
    const TExtensionSetting s = DescribeExtensionSetting(attribute, false);
    if (s.Name.isEmpty() || names.contains(s.Name)) continue;
    names.insert(s.Name);
    TChartSetting c;
    c.Name = s.Name;
    // Two names can give one row name: "a.b" and "a_b" both become "a_b". Name remains the
    // distinct key.
    c.RowName = QString(s.Name).replace(u'.', u'_');
    c.Category = s.Category;
    c.Caption = ChartSettingCaption(s.Name, s.Category);
    // A field setting is edited as plain text here.
    c.Kind = s.Kind == eskField ? eskText : s.Kind;
    c.Min = s.Min;
    c.Max = s.Max;
    // Chart numbers of either kind take their bounds.
    if (c.Kind == eskFloat && attribute->HasAttribute(QStringLiteral("min"))) c.Min = attribute->Min();
    if (c.Kind == eskFloat && attribute->HasAttribute(QStringLiteral("max"))) c.Max = attribute->Max();
    c.Options = s.Options;
    c.Tag = c.Kind == eskColor ? 1 : (c.Kind == eskInteger || c.Kind == eskFloat) ? 3 : 0;
    settings << c;
  }
  return settings;
}

QVariant ChartSettingShown(const TChartSetting& ASetting, const QVariant& AStored) {
  if (!AStored.isValid() || AStored.isNull() || AStored.toString().isEmpty()) return {};
  if (ASetting.Kind == eskColor) {
    TColor color = 0;
    // Text that does not parse as a colour is shown as it is stored.
    if (TryHexToColor(AStored.toString(), color)) return ColorToHtml(color);
    return AStored;
  }
  if (ASetting.Kind == eskBoolean) {
    const QString text = AStored.toString();
    if (text == u"1" || text.compare(u"true", Qt::CaseInsensitive) == 0) return QStringLiteral("1");
    if (text == u"0" || text.compare(u"false", Qt::CaseInsensitive) == 0) return QStringLiteral("0");
    // Other text, such as "yes", shows as neither checked nor unchecked.
    return {};
  }
  return AStored;
}

QVariant ChartSettingStored(const TChartSetting& ASetting, const QVariant& AShown) {
  if (!AShown.isValid() || AShown.isNull()) return {};
  // The reverse of the colour step in ChartSettingShown.
  if (ASetting.Kind == eskColor) return ColorToHex(HtmlToColor(AShown.toString()));
  return AShown.toString();
}
