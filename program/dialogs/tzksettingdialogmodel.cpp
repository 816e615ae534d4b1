/*
 * Answers the settings dialog's questions about the open project by passing them on to the
 * project-model component. Table and field queries start from one database lookup that gives a
 * null wrapper when no project is open, so they return empty results then. The bookmark is the
 * only state kept besides the model itself: SetBookmark records names, and GotoBookmark makes them
 * current again.
 */
#include "program/dialogs/tzksettingdialogmodel.h"

#include "program/dialogs/tzksettingbinding.h"

TZKSettingDialogModel::TZKSettingDialogModel(TZK AModel) : FModel(std::move(AModel)) {}

TZKDatabase TZKSettingDialogModel::Database() const {
  if (!FModel.IsProjectOpen()) return TZKDatabase();
  return FModel.Project().Database();
}

TZKTable TZKSettingDialogModel::CurrentTable() const {
  const TZKDatabase Db = Database();
  if (!Db) return TZKTable();
  const TZKTables Tables = Db.Tables();
  const QString Name = Tables.CurrentTableName();
  return Name.isEmpty() ? TZKTable() : Tables.Item(Name);
}

std::unique_ptr<TPropertyBinding> TZKSettingDialogModel::SettingBinding(const QString& name, const QVariant& def) {
  if (!FModel.IsProjectOpen()) return nullptr;
  // The binding holds its own TZK wrapper, name and default as members, so the row does not refer
  // back to this dialog model.
  return std::make_unique<TZKSettingBinding>(FModel, name, def);
}

QString TZKSettingDialogModel::AuditTrailTable() {
  return FModel.IsProjectOpen() ? FModel.Project().AuditTrailTable() : QString();
}

QStringList TZKSettingDialogModel::FieldNames(const QString& table) {
  QStringList Names{QString()};
  const TZKDatabase Db = Database();
  // Tables.Item leaves the current object alone.
  const TZKTable Table = Db && !table.isEmpty() ? Db.Tables().Item(table) : TZKTable();
  if (!Table) return Names;
  const TZKFields Fields = Table.Fields();
  // Component indexes run from 1 up to and including the count. A table with three fields gives
  // four entries, the empty name being the first.
  for (int I = 1, N = Fields.Count(); I <= N; ++I) Names << Fields.ItemByIndex(I).FieldName();
  return Names;
}

QStringList TZKSettingDialogModel::TableNames() {
  QStringList Names;
  const TZKDatabase Db = Database();
  if (!Db) return Names;
  for (int I = 1, N = Db.TableCount(); I <= N; ++I) Names << Db.TableByIndex(I).TableName();
  return Names;
}

QString TZKSettingDialogModel::CurrentTableName() {
  const TZKDatabase Db = Database();
  return Db ? Db.Tables().CurrentTableName() : QString();
}

QString TZKSettingDialogModel::CurrentFieldName() {
  const TZKTable Table = CurrentTable();
  return Table ? Table.Fields().CurrentFieldName() : QString();
}

QString TZKSettingDialogModel::CurrentFieldExpression() {
  const TZKTable Table = CurrentTable();
  if (!Table) return QString();
  const TZKFields Fields = Table.Fields();
  const QString Name = Fields.CurrentFieldName();
  const TZKField Field = Name.isEmpty() ? TZKField() : Fields.Item(Name);
  return Field ? Field.Expression() : QString();
}

bool TZKSettingDialogModel::AddCustomField(const QString& table, const QString& name, const QString& expression) {
  return FModel.AddCustomField(table, name, expression);
}

bool TZKSettingDialogModel::EditCustomField(const QString& table, const QString& field, const QString& expression) {
  return FModel.EditCustomField(table, field, expression);
}

QString TZKSettingDialogModel::LastError() { return FModel.LastError(); }

// Without a current table both names become empty, which also wipes an earlier bookmark and turns
// the next GotoBookmark into a no-op.
void TZKSettingDialogModel::SetBookmark() {
  FBookmarkTable = CurrentTableName();
  FBookmarkField = CurrentFieldName();
}

void TZKSettingDialogModel::GotoBookmark() {
  const TZKDatabase Db = Database();
  if (!Db || FBookmarkTable.isEmpty()) return;
  const TZKTables Tables = Db.Tables();
  // The table comes first because the field is made current within that table's own field list.
  Tables.SetCurrent(FBookmarkTable);
  const TZKTable Table = Tables.Item(FBookmarkTable);
  if (Table && !FBookmarkField.isEmpty()) Table.Fields().SetCurrent(FBookmarkField);
}
