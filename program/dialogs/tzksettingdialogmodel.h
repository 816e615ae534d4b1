#pragma once
// The settings dialog's view of the open project, over the project-model component.
#include "program/dialogs/tsettingdialogmodel.h"
#include "projectmodel/api/tzkclient.h"

class TZKSettingDialogModel : public TSettingDialogModel {
 public:
  explicit TZKSettingDialogModel(TZK AModel);

  std::unique_ptr<TPropertyBinding> SettingBinding(const QString& name, const QVariant& def) override;
  QString AuditTrailTable() override;
  // An empty name first, then the table's fields (none for a table that is not there).
  QStringList FieldNames(const QString& table) override;
  QStringList TableNames() override;
  QString CurrentTableName() override;
  QString CurrentFieldName() override;
  QString CurrentFieldExpression() override;
  bool AddCustomField(const QString& table, const QString& name, const QString& expression) override;
  bool EditCustomField(const QString& table, const QString& field, const QString& expression) override;
  QString LastError() override;
  void SetBookmark() override;
  void GotoBookmark() override;

 private:
  // The database while a project with one is open; a null wrapper otherwise.
  TZKDatabase Database() const;
  TZKTable CurrentTable() const;

  TZK FModel;
  QString FBookmarkTable;
  QString FBookmarkField;
};
