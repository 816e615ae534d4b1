#pragma once
// An extension of the project with its project, table, field and chart properties.
#include <QMap>

#include "projectmodel/core/tmodelobject.h"

struct TModelExtensionValue {
  QString Scope;  // "project", "table", "field", "chart"
  QString Table;
  QString Item;   // field or chart name
  QString Attribute;
  QVariant Value;
};

class TModelExtension : public TModelObject {
 public:
  explicit TModelExtension(TModelStatePtr AState) : TModelObject(PmkExtension, std::move(AState)) {}
  QString Name() const { return Text(ExtP_Name); }
  QString ListKey() const { return Name(); }

  // Null when nothing is stored.
  QVariant Get(const QString& AScope, const QString& ATable, const QString& AItem, const QString& AAttribute) const;
  void Set(const QString& AScope, const QString& ATable, const QString& AItem, const QString& AAttribute,
           const QVariant& AValue);
  const QMap<QString, TModelExtensionValue>& Values() const { return FValues; }
  void RenameTable(const QString& AOld, const QString& ANew);

 private:
  static QString MapKey(const QString& AScope, const QString& ATable, const QString& AItem, const QString& AAttribute);
  QMap<QString, TModelExtensionValue> FValues;
};
