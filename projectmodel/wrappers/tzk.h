#pragma once
// The component's root object.
#include <QStringList>
#include "projectmodel/wrappers/tzkwrapper.h"
#include "projectmodel/wrappers/tzkproject.h"
#include "projectmodel/wrappers/tzkmenus.h"
#include "projectmodel/wrappers/tzkscriptkey.h"
#include "projectmodel/core/tzkconnectionvalues.h"

class TZK : public TZKWrapper<_TZK> {
 public:
  using TZKWrapper::TZKWrapper;
  TZKProject Project() const;
  TZKMenus Menus() const;
  int DatabaseCount() const;
  bool IsProjectOpen() const;
  bool Modified() const;
  QString LastError() const;
  bool Aborted() const;
  void SetAborted(bool AValue) const;
  qint32 OwnerWindow() const;
  void SetOwnerWindow(qint32 AHandle) const;
  bool NewProject(const QString& AName) const;
  bool Open(const QString& AFileName, bool ASync) const;
  bool Save(const QString& AFileName) const;
  void ClearProject() const;
  QVariant GetSetting(const QString& AName) const;
  bool SetSetting(const QString& AName, const QVariant& AValue) const;
  int ListBackups(const QString& AFileName, int AMaxCount) const;
  bool RevertToBackup(const QString& AFileName, const QString& AId) const;
  bool ImportCaptions(const QString& AFileName) const;
  bool ExportCaptions(const QString& AFileName) const;
  bool AddChart(const QString& AChart, const QString& ATable) const;
  bool CopyChart(const QString& ASource, const QString& ANew, const QString& ATable) const;
  bool AddReport(const QString& AName, const QString& ASourceTable) const;
  bool RefreshReport(const QString& AName) const;
  bool CopyTableSettings(const QString& ASource, const QString& ATarget) const;
  bool CopyFieldSettings(const QString& ASourceTable, const QString& ASourceField, const QString& ATargetTable,
                         const QString& ATargetField) const;
  bool DeleteRelationship(const QString& AMaster, const QString& ADetail) const;
  QString AddLinkDatabase(const TZKConnectionValues& AValues) const;
  bool UpdateLinkDatabase(const QString& AId, const TZKConnectionValues& AValues) const;
  bool RemoveLinkDatabase(const QString& AId) const;
  bool AddExtension(const QString& AName, const QString& AFile, const QString& ADescriptor) const;
  QVariant GetExtensionProperty(const QString& AExt, const QString& AName) const;
  bool SetExtensionProperty(const QString& AExt, const QString& AName, const QVariant& AValue) const;
  QVariant GetExtensionTableProperty(const QString& AExt, const QString& ATable, const QString& AName) const;
  bool SetExtensionTableProperty(const QString& AExt, const QString& ATable, const QString& AName,
                                 const QVariant& AValue) const;
  QVariant GetExtensionFieldProperty(const QString& AExt, const QString& ATable, const QString& AField,
                                     const QString& AName) const;
  bool SetExtensionFieldProperty(const QString& AExt, const QString& ATable, const QString& AField,
                                 const QString& AName, const QVariant& AValue) const;
  QVariant GetExtensionChartProperty(const QString& AExt, const QString& ATable, const QString& AChart,
                                     const QString& AName) const;
  bool SetExtensionChartProperty(const QString& AExt, const QString& ATable, const QString& AChart,
                                 const QString& AName, const QVariant& AValue) const;
  QString GetCodeTemplate(const TZKScriptKey& AKey) const;
  bool SetCodeTemplate(const TZKScriptKey& AKey, const QString& ACode) const;
  bool AddCustomField(const QString& ATable, const QString& AName, const QString& AExpression) const;
  bool EditCustomField(const QString& ATable, const QString& AField, const QString& AExpression) const;
  bool DeleteCustomField(const QString& ATable, const QString& AField) const;
  bool LoadTable(const QString& ATable) const;
  void Reload() const;
  bool ImportProject(const QString& AFileName) const;
  bool ImportRelatedMenu(const QString& AFileName) const;
};
