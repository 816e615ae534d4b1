// Current table, field and chart, bookmarks, field lists, the database kind.
#include <QComboBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "app/mainform.h"
#include "app/fieldpredicates.h"
#include "ui/tcursorguard.h"

// Answers what is current in the loaded project and which kind of database it uses. The current
// table, field and chart are looked up by name on each call, every step giving null when the one
// above it is absent. The field lists walk a named table's fields between SetBookmark and
// GotoBookmark, which save and restore the selection on a pair of parallel stacks. GetDbType
// reduces the database's texts to one kind, and that kind decides the identifier quotes and
// whether a new connection needs a schema statement.
TPmTablePtr TMainForm::GetCurrentTable() {
  if (!ProjectModel || ProjectModel->DatabaseCount() <= 0 || !Project) return nullptr;
  TPmDatabasePtr db = Project->Database();
  if (!db) return nullptr;
  TPmTablesPtr tables = db->Tables();
  if (!tables) return nullptr;
  QString name = tables->CurrentTableName();
  if (name.isEmpty()) return nullptr;
  return db->Table(name);
}

// Builds on GetCurrentTable, so it is null without a current table as well as without a current
// field.
TPmFieldPtr TMainForm::GetCurrentField() {
  TPmTablePtr table = GetCurrentTable();
  if (!table) return nullptr;
  TPmFieldsPtr fields = table->Fields();
  if (!fields) return nullptr;
  QString name = fields->CurrentFieldName();
  if (name.isEmpty()) return nullptr;
  return fields->Item(name);
}

TPmChartPtr TMainForm::GetCurrentChart() {
  TPmTablePtr table = GetCurrentTable();
  if (!table) return nullptr;
  TPmChartsPtr charts = table->Charts();
  if (!charts) return nullptr;
  QString name = charts->CurrentChartName();
  return name.isEmpty() ? nullptr : charts->Item(name);
}

// Every SetBookmark pushes an entry (an empty one without a current table) and every
// GotoBookmark pops one, so nested pairs stay matched whatever was current.
void TMainForm::SetBookmark() {
  QString table, field;
  if (TPmTablePtr t = GetCurrentTable()) {
    table = t->TableName();
    if (TPmFieldPtr f = GetCurrentField()) field = f->FieldName();
  }
  // Both lists grow together, even with empty names; GotoBookmark relies on their equal length.
  FBookmarkTables << table;
  FBookmarkFields << field;
}

void TMainForm::GotoBookmark() {
  if (FBookmarkTables.isEmpty()) return;
  QString table = FBookmarkTables.takeLast();
  // Both entries are popped before any early return, so the stacks stay matched even if the
  // project has gone in the meantime.
  QString field = FBookmarkFields.takeLast();
  if (table.isEmpty() || !ProjectModel || !Project) return;
  TPmDatabasePtr db = Project->Database();
  if (!db) return;
  // The table has to be made current first, because the field is then set on whatever
  // GetCurrentTable returns.
  if (TPmTablesPtr tables = db->Tables()) tables->SetCurrent(table);
  if (field.isEmpty()) return;
  if (TPmTablePtr current = GetCurrentTable())
    if (TPmFieldsPtr fields = current->Fields()) fields->SetCurrent(field);
}

// Fills ASL with a blank first entry and then the names of the fields that AFunc accepts; an empty
// AFunc accepts all. ATypes, when given, stays in step with ASL, with 0 for the blank entry.
// Fields ID and Name would give "", "ID", "Name". An empty or unknown table name leaves just the
// blank entry.
void TMainForm::GetFld(const QString& ATableName, QStringList& ASL, const TCheckFieldFunc& AFunc,
                       QList<int>* ATypes) {
  // Read before the table is looked up, so the filter is given the field that was current when the
  // caller asked. It may be null, and the filter must allow for that.
  TPmFieldPtr currentField = GetCurrentField();
  ASL.clear();
  ASL << QString();
  if (ATypes) {
    ATypes->clear();
    *ATypes << 0;
  }
  if (ATableName.isEmpty() || !ProjectModel || ProjectModel->DatabaseCount() <= 0 ||
      ObjectNames.IndexOf(ATableName) < 0)
    return;
  SetBookmark();
  try {
    TPmDatabasePtr db = Project ? Project->Database() : nullptr;
    TPmTablePtr table = db ? db->Table(ATableName) : nullptr;
    if (table) {
      TPmFieldsPtr fields = table->Fields();
      int count = fields ? fields->Count() : 0;
      // Fields are numbered from 1, so the last one is Item(count).
      for (int i = 1; i <= count; ++i) {
        TPmFieldPtr field = fields->Item(i);
        if (!field) continue;
        if (!AFunc || AFunc(*field, currentField.get())) {
          ASL << field->FieldName();
          if (ATypes) *ATypes << field->FieldType();
        }
      }
    }
  } catch (...) {
    // Restores the selection before passing the exception on; otherwise the bookmark would stay on
    // the stack and the next GotoBookmark would pop the wrong one.
    GotoBookmark();
    throw;
  }
  GotoBookmark();
}

void TMainForm::GetLnkFld(const QString& ATableName, QStringList& ASL) {
  GetFld(ATableName, ASL, IsLinkableField);
}
void TMainForm::GetFld2(const QString& ATableName, QStringList& ASL) {
  GetFld(ATableName, ASL, IsTableLookupField);
}
void TMainForm::GetFld3(const QString& ATableName, QStringList& ASL, bool NeedUpdatable) {
  GetFld(ATableName, ASL, NeedUpdatable ? TCheckFieldFunc(IsUpdatableNumericField)
                                        : TCheckFieldFunc(IsNumericField));
}
void TMainForm::GetFld4(const QString& ATableName, QStringList& ASL) {
  GetFld(ATableName, ASL, IsUpdatableSimpleField);
}
void TMainForm::GetFld5(const QString& ATableName, QStringList& ASL) {
  GetFld(ATableName, ASL, IsRegisterField);
}
void TMainForm::GetFld6(const QString& ATableName, QStringList& ASL) {
  GetFld(ATableName, ASL, IsUpdatableTextField);
}

QString TMainForm::DataTypeToText(int FieldDataType) {
  static const QMap<int, QString> names = {
      {0, "adEmpty"},         {2, "adSmallInt"},        {3, "adInteger"},
      {4, "adSingle"},        {5, "adDouble"},          {6, "adCurrency"},
      {7, "adDate"},          {8, "adBSTR"},            {9, "adIDispatch"},
      {10, "adError"},        {11, "adBoolean"},        {12, "adVariant"},
      {13, "adIUnknown"},     {14, "adDecimal"},        {16, "adTinyInt"},
      {17, "adUnsignedTinyInt"}, {18, "adUnsignedSmallInt"}, {19, "adUnsignedInt"},
      {20, "adBigInt"},       {21, "adUnsignedBigInt"}, {64, "adFileTime"},
      {72, "adGUID"},         {128, "adBinary"},        {129, "adChar"},
      {130, "adWChar"},       {131, "adNumeric"},       {132, "adUserDefined"},
      {133, "adDBDate"},      {134, "adDBTime"},        {135, "adDBTimeStamp"},
      {136, "adChapter"},     {137, "adDBFileTime"},    {138, "adPropVariant"},
      {139, "adVarNumeric"},  {200, "adVarChar"},       {201, "adLongVarChar"},
      {202, "adVarWChar"},    {203, "adLongVarWChar"},  {204, "adVarBinary"},
      {205, "adLongVarBinary"}};
  // A code that is not in the map comes back as its number: 15 gives "15".
  return names.value(FieldDataType, QString::number(FieldDataType));
}

void TMainForm::GetSQLQuote(QString& sDlmtS, QString& sDlmtE) {
  switch (GetDbType()) {
    case dbAccess:
    case dbMSSQL:
      sDlmtS = "[";
      sDlmtE = "]";
      break;
    case dbMySQL:
      sDlmtS = sDlmtE = "`";
      break;
    case dbOracle:
    case dbPostgreSQL:
    case dbSQLite:
      sDlmtS = sDlmtE = "\"";
      break;
    // For ODBC and unknown kinds no quote character can be assumed, so both come back empty and
    // names are used bare.
    default:
      sDlmtS.clear();
      sDlmtE.clear();
  }
}

void TMainForm::LoadTable(const QString& AName) {
  // Created before the check, so its destructor also runs when this method throws.
  TCursorGuard cursor;
  if (!ProjectModel) throw EProjectModelError("The project-model component is not available.");
  ProjectModel->LoadTable(AName);
}

// The first match wins. The server type is searched for a word, while the database type must equal
// it, both ignoring case. "Microsoft SQL Server" contains none of the MySQL, PostgreSQL, JET or
// ACCESS words and so reaches the test for SQL together with MICROSOFT. Without a loaded database
// the result is dbOther.
TdbType TMainForm::GetDbType() {
  if (!ProjectModel || ProjectModel->DatabaseCount() < 1 || !Project) return dbOther;
  TPmDatabasePtr db = Project->Database();
  if (!db) return dbOther;
  const QString s = db->ServerType();
  const QString d = db->DbType();
  auto has = [&](const char* text) { return s.contains(QLatin1String(text), Qt::CaseInsensitive); };
  auto is = [&](const char* text) { return d.compare(QLatin1String(text), Qt::CaseInsensitive) == 0; };
  if (has("MySQL") || is("MySQL")) return dbMySQL;
  if (has("PostgreSQL") || is("PostgreSQL")) return dbPostgreSQL;
  if (has("JET") || has("ACCESS") || is("ACCESS")) return dbAccess;
  if (has("SQL") && has("MICROSOFT")) return dbMSSQL;
  if (has("Oracle") || is("Oracle")) return dbOracle;
  if (has("SQLite") || is("SQLite")) return dbSQLite;
  if (has("ODBC") || is("ODBC")) return dbODBC;
  return dbOther;
}

namespace {
// The loaded database's type text, or empty without one.
QString LoadedDbType() {
  if (!ProjectModel || ProjectModel->DatabaseCount() < 1 || !Project) return QString();
  TPmDatabasePtr db = Project->Database();
  return db ? db->DbType() : QString();
}
}  // namespace

// True if either the combo box or the loaded database says so, which lets it work before a project
// is open. If the two differ, two of these tests can hold at once; GetDbType looks at the loaded
// database alone.
bool TMainForm::IsMySQL() {
  return cbDbType->currentText() == "MySQL" ||
         LoadedDbType().compare("MySQL", Qt::CaseInsensitive) == 0;
}
bool TMainForm::IsPostgreSQL() {
  return cbDbType->currentText() == "PostgreSQL" ||
         LoadedDbType().compare("PostgreSQL", Qt::CaseInsensitive) == 0;
}
bool TMainForm::IsOracle() {
  return cbDbType->currentText() == "Oracle" ||
         LoadedDbType().compare("Oracle", Qt::CaseInsensitive) == 0;
}
bool TMainForm::IsMSSQL() {
  // Searches within the loaded type instead of comparing it whole, so a longer text containing the
  // product name counts as well.
  return cbDbType->currentText() == "Microsoft SQL Server" ||
         LoadedDbType().contains("Microsoft SQL Server", Qt::CaseInsensitive);
}
// Ignores the combo box, so choosing SQLite there does not make this true until such a database is
// loaded.
bool TMainForm::IsSQLite() { return LoadedDbType().compare("SQLite", Qt::CaseInsensitive) == 0; }

QString TMainForm::CurrentSchemaStatement() {
  if (!ProjectModel || ProjectModel->DatabaseCount() < 1 || !Project) return QString();
  TPmDatabasePtr db = Project->Database();
  if (!db) return QString();
  QString schema = db->DbSchema();
  // Only Oracle gets a statement; an empty result tells the caller that there is nothing to run.
  if (schema.trimmed().isEmpty() || GetDbType() != dbOracle) return QString();
  QString quoteStart, quoteEnd;
  GetSQLQuote(quoteStart, quoteEnd);
  // A closing quote inside the name is doubled so that it does not end the identifier early. HR
  // gives CURRENT_SCHEMA = "HR", and A"B gives "A""B".
  if (!quoteEnd.isEmpty()) schema.replace(quoteEnd, quoteEnd + quoteEnd);
  return "ALTER SESSION SET CURRENT_SCHEMA = " + quoteStart + schema + quoteEnd;
}

void TMainForm::ADOConnectionAfterConnect(QSqlDatabase& ASender) {
  QString statement = CurrentSchemaStatement();
  if (statement.isEmpty()) return;
  // The schema belongs to a session, so the statement has to run on the very connection that was
  // just opened.
  QSqlQuery query(ASender);
  // A failure is raised with the driver's own text, so the connection is not used silently with
  // the wrong schema.
  if (!query.exec(statement)) throw std::runtime_error(query.lastError().text().toStdString());
}
