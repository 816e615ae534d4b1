/*
 * Stores extension values in a map whose key joins scope, table, item and attribute in lower case,
 * so lookups ignore case while each entry keeps its own spelling. RenameTable has to rebuild the
 * map, because the table name is part of the key.
 */
#include "projectmodel/core/tmodelextension.h"

QString TModelExtension::MapKey(const QString& AScope, const QString& ATable, const QString& AItem,
                             const QString& AAttribute) {
  return QStringList{AScope, ATable, AItem, AAttribute}.join(QChar(0x1f)).toLower();
}

QVariant TModelExtension::Get(const QString& AScope, const QString& ATable, const QString& AItem,
                           const QString& AAttribute) const {
  const auto It = FValues.constFind(MapKey(AScope, ATable, AItem, AAttribute));
  return It == FValues.constEnd() ? PmNull() : It->Value;
}

void TModelExtension::Set(const QString& AScope, const QString& ATable, const QString& AItem,
                       const QString& AAttribute, const QVariant& AValue) {
  const QString K = MapKey(AScope, ATable, AItem, AAttribute);
  auto It = FValues.find(K);
  // The types are compared too, since QVariant can call an int 1 and a double 1.0 equal; without
  // that check a change of type alone would be dropped.
  if (It != FValues.end() && It->Value.metaType() == AValue.metaType() && It->Value == AValue) return;
  FValues.insert(K, TModelExtensionValue{AScope, ATable, AItem, AAttribute, AValue});
  FState->Modified = true;
}

void TModelExtension::RenameTable(const QString& AOld, const QString& ANew) {
  QMap<QString, TModelExtensionValue> Result;
  for (TModelExtensionValue V : FValues) {
    if (V.Table.compare(AOld, Qt::CaseInsensitive) == 0) V.Table = ANew;
    Result.insert(MapKey(V.Scope, V.Table, V.Item, V.Attribute), V);
  }
  FValues = Result;
}
