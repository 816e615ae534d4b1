#pragma once
// The caption store of a multi-language project: texts per language for project properties,
// menu items, objects, fields and charts. Names of objects, fields and charts ignore case.
#include <QMap>
#include <QString>

#include "projectmodel/core/tmodelstate.h"

struct TModelCaption {
  QString Scope;     // "project", "menu", "table", "field", "chart"
  QString Language;
  QString Table;     // object name, or the menu item id
  QString Item;      // field or chart name
  QString Property;
  QString Text;
};

class TModelLanguage {
 public:
  explicit TModelLanguage(TModelStatePtr AState) : FState(std::move(AState)) {}

  QString GetProjectCaption(const QString& ALang, const QString& AProp) const;
  void SetProjectCaption(const QString& ALang, const QString& AProp, const QString& AText);
  bool IsProjectCaptionCustom(const QString& AProp) const;
  void ResetProjectCaption(const QString& AProp);

  QString GetMenuCaption(const QString& ALang, const QString& AId, const QString& AProp) const;
  void SetMenuCaption(const QString& ALang, const QString& AId, const QString& AProp, const QString& AText);
  bool IsMenuCaptionCustom(const QString& AProp) const;
  void ResetMenuCaption(const QString& AProp);

  QString GetTableCaption(const QString& ALang, const QString& ATable, const QString& AProp) const;
  void SetTableCaption(const QString& ALang, const QString& ATable, const QString& AProp, const QString& AText);
  bool IsTableCaptionCustom(const QString& AProp) const;
  void ResetTableCaption(const QString& AProp);

  QString GetFieldCaption(const QString& ALang, const QString& ATable, const QString& AField, const QString& AProp) const;
  void SetFieldCaption(const QString& ALang, const QString& ATable, const QString& AField, const QString& AProp,
                       const QString& AText);
  bool IsFieldCaptionCustom(const QString& AProp) const;
  void ResetFieldCaption(const QString& AProp);

  QString GetChartCaption(const QString& ALang, const QString& ATable, const QString& AChart, const QString& AProp) const;
  void SetChartCaption(const QString& ALang, const QString& ATable, const QString& AChart, const QString& AProp,
                       const QString& AText);
  bool IsChartCaptionCustom(const QString& AProp) const;
  void ResetChartCaption(const QString& AProp);

  // The generic forms the ones above use, and the file and caption import/export use.
  QString Get(const TModelCaption& AKey) const;
  // An empty text removes the entry: an empty text means "not customised".
  void Set(const TModelCaption& AEntry);
  bool IsCustom(const QString& AScope, const QString& AProp) const;
  void Reset(const QString& AScope, const QString& AProp);
  const QMap<QString, TModelCaption>& Entries() const { return FEntries; }
  void Clear() { FEntries.clear(); }
  void RenameTable(const QString& AOld, const QString& ANew);

 private:
  static QString MapKey(const TModelCaption& A);
  TModelStatePtr FState;
  QMap<QString, TModelCaption> FEntries;
};
