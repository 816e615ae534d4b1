#include "program/panels/tags/tviewtagdock.h"

#include <QJsonDocument>
#include <QJsonObject>

TViewTagDock::TViewTagDock(TAppState&, QWidget* AParent) : TPanelDock("dpViewTag", tr("View Tag"), AParent) {}

QString TViewTagDock::DialogSettings(const QString& AStored) {
  QJsonParseError Error;
  const QJsonDocument Doc = QJsonDocument::fromJson(AStored.toUtf8(), &Error);
  if (Error.error != QJsonParseError::NoError || !Doc.isObject()) return AStored;
  QJsonObject Settings = Doc.object();
  for (const auto& [Old, New] : {std::pair{"location", "address"}, std::pair{"location_field", "address_field"}}) {
    if (!Settings.contains(Old)) continue;
    Settings.insert(New, Settings.value(Old));
    Settings.remove(Old);
  }
  return QString::fromUtf8(QJsonDocument(Settings).toJson(QJsonDocument::Compact));
}
