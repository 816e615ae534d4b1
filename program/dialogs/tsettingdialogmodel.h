#pragma once
// What the settings dialog asks of the open project. The program hands it the adapter over
// the project-model component (TZKSettingDialogModel); without one (no project) every answer
// is empty and nothing is written.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class TPropertyBinding;

class TSettingDialogModel {
 public:
  virtual ~TSettingDialogModel();

  // A binding to the project's named setting (_TZK.GetSetting / _TZK.SetSetting) that
  // reads as ADefault while the setting is missing or empty; nullptr without a project.
  virtual std::unique_ptr<TPropertyBinding> SettingBinding(const QString& name, const QVariant& def);

  // _TZKProject.AuditTrailTable.
  virtual QString AuditTrailTable() { return QString(); }
  // A table's field names for a combo box, in field order (may start with an empty name).
  virtual QStringList FieldNames(const QString& table) { return {}; }
  // The names of the tables of the project's database, in their order.
  virtual QStringList TableNames() { return {}; }
  virtual QString CurrentTableName() { return QString(); }
  virtual QString CurrentFieldName() { return QString(); }
  // _TZKField.Expression of the current field.
  virtual QString CurrentFieldExpression() { return QString(); }
  virtual bool AddCustomField(const QString& table, const QString& name, const QString& expression) {
    return false;
  }
  virtual bool EditCustomField(const QString& table, const QString& field, const QString& expression) {
    return false;
  }
  // _TZKProject.LastError.
  virtual QString LastError() { return QString(); }
  // Keep and restore the current table and field around a scan of the tables.
  virtual void SetBookmark() {}
  virtual void GotoBookmark() {}
};
