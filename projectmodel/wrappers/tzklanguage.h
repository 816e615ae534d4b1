/*
 * Declares one get, set, custom test and reset group for each kind of caption owner. The groups
 * differ in how many keys locate the owner: none for the project, one for a menu or table, and two
 * for a field or chart.
 */
#pragma once
// The caption store of a multi-language project.
#include "projectmodel/wrappers/tzkwrapper.h"

class TZKLanguage : public TZKWrapper<_TZKLanguage> {
 public:
  using TZKWrapper::TZKWrapper;
  QString GetProjectCaption(const QString& ALang, const QString& AName) const;
  // Const like the other setters: the wrapper stays as it is, and the write goes to the wrapped
  // object.
  void SetProjectCaption(const QString& ALang, const QString& AName, const QString& AText) const;
  bool IsProjectCaptionCustom(const QString& AName) const;
  // Takes neither language nor text, so it cannot be limited to one language from here.
  void ResetProjectCaption(const QString& AName) const;
  QString GetMenuCaption(const QString& ALang, const QString& AId, const QString& AName) const;
  void SetMenuCaption(const QString& ALang, const QString& AId, const QString& AName, const QString& AText) const;
  bool IsMenuCaptionCustom(const QString& AName) const;
  void ResetMenuCaption(const QString& AName) const;
  QString GetTableCaption(const QString& ALang, const QString& ATable, const QString& AName) const;
  void SetTableCaption(const QString& ALang, const QString& ATable, const QString& AName, const QString& AText) const;
  bool IsTableCaptionCustom(const QString& AName) const;
  void ResetTableCaption(const QString& AName) const;
  QString GetFieldCaption(const QString& ALang, const QString& ATable, const QString& AField, const QString& AName) const;
  // ATable and AField together name the owner, while AName picks which of its captions to write.
  void SetFieldCaption(const QString& ALang, const QString& ATable, const QString& AField, const QString& AName,
                       const QString& AText) const;
  bool IsFieldCaptionCustom(const QString& AName) const;
  void ResetFieldCaption(const QString& AName) const;
  QString GetChartCaption(const QString& ALang, const QString& ATable, const QString& AChart, const QString& AName) const;
  void SetChartCaption(const QString& ALang, const QString& ATable, const QString& AChart, const QString& AName,
                       const QString& AText) const;
  bool IsChartCaptionCustom(const QString& AName) const;
  // Receives no table or chart key, unlike SetChartCaption, so AName is all that the interface
  // gets to work with.
  void ResetChartCaption(const QString& AName) const;
};
