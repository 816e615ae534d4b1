/*
 * Works out which database product the project uses and derives identifier quotes, the
 * missing-file message and the Oracle schema statement from it. GetDbType classifies the loaded
 * database alone, and the quoting, file and schema code all depend on it. The Is... tests are
 * separate: apart from IsSQLite they also accept the choice held in the application state. After a
 * connection opens, ADOConnectionAfterConnect runs whatever CurrentSchemaStatement returns.
 */
#include "program/core/tdatabasekind.h"

#include <QDir>
#include <QFileInfo>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "program/core/tappstate.h"


TdbType TDatabaseKind::GetDbType() const {
  TZKDatabase db = S.LoadedDatabase();
  if (!db) return dbOther;
  const QString s = db.ServerType();
  const QString d = db.DbType();
  auto has = [&](const char* text) { return s.contains(QLatin1String(text), Qt::CaseInsensitive); };
  auto is = [&](const char* text) { return d.compare(QLatin1String(text), Qt::CaseInsensitive) == 0; };
  // The first match wins, so the order matters: a server text naming both Oracle and ODBC gives
  // dbOracle, as ODBC is tested last.
  if (has("MySQL") || is("MySQL")) return dbMySQL;
  if (has("PostgreSQL") || is("PostgreSQL")) return dbPostgreSQL;
  if (has("JET") || has("ACCESS") || is("ACCESS")) return dbAccess;
  // Both words are required, since "SQL" alone also occurs in other product names.
  if (has("SQL") && has("MICROSOFT")) return dbMSSQL;
  if (has("Oracle") || is("Oracle")) return dbOracle;
  if (has("SQLite") || is("SQLite")) return dbSQLite;
  if (has("ODBC") || is("ODBC")) return dbODBC;
  return dbOther;
}

QString TDatabaseKind::LoadedDbType() const {
  TZKDatabase db = S.LoadedDatabase();
  return db ? db.DbType() : QString();
}

bool TDatabaseKind::IsMySQL() const {
  // Either source is enough, so two tests can hold at once: with "Oracle" chosen while a MySQL
  // project is loaded, IsOracle and IsMySQL are both true.
  return S.DbTypeChoice == "MySQL" || LoadedDbType().compare("MySQL", Qt::CaseInsensitive) == 0;
}
bool TDatabaseKind::IsPostgreSQL() const {
  return S.DbTypeChoice == "PostgreSQL" || LoadedDbType().compare("PostgreSQL", Qt::CaseInsensitive) == 0;
}
bool TDatabaseKind::IsOracle() const {
  return S.DbTypeChoice == "Oracle" || LoadedDbType().compare("Oracle", Qt::CaseInsensitive) == 0;
}
bool TDatabaseKind::IsMSSQL() const {
  return S.DbTypeChoice == "Microsoft SQL Server" ||
         LoadedDbType().contains("Microsoft SQL Server", Qt::CaseInsensitive);
}
bool TDatabaseKind::IsSQLite() const { return LoadedDbType().compare("SQLite", Qt::CaseInsensitive) == 0; }

QString TDatabaseKind::MissingFileMessage() const {
  if (GetDbType() != dbSQLite) return QString();
  // Needs no null check, because dbSQLite is only returned for a loaded database.
  QString file = S.LoadedDatabase().DbPhyPath().replace('\\', '/');
  if (file.isEmpty()) return QString();
  // A relative file lies beside the project file, as the site takes it.
  if (QDir::isRelativePath(file) && !S.ProjectFileName().isEmpty())
    file = QFileInfo(S.ProjectFileName()).absoluteDir().absoluteFilePath(file);
  // A folder at this path counts as missing too.
  if (QFileInfo(file).isFile()) return QString();
  return QStringLiteral("The database file ") + QDir::toNativeSeparators(file) + QStringLiteral(" does not exist.");
}

void TDatabaseKind::GetSQLQuote(QString& sDlmtS, QString& sDlmtE) const {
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
    default:
      // Clears both for the remaining kinds, so that no earlier quotes stay in the caller's
      // variables and names pass unquoted.
      sDlmtS.clear();
      sDlmtE.clear();
  }
}

QString TDatabaseKind::CurrentSchemaStatement() const {
  TZKDatabase db = S.LoadedDatabase();
  if (!db) return QString();
  QString schema = db.DbSchema();
  if (schema.trimmed().isEmpty() || GetDbType() != dbOracle) return QString();
  QString quoteStart, quoteEnd;
  GetSQLQuote(quoteStart, quoteEnd);
  // Doubling the closing quote keeps the name one identifier: A"B becomes "A""B". Oracle matches
  // quoted names by exact case, so the schema is used as spelled.
  if (!quoteEnd.isEmpty()) schema.replace(quoteEnd, quoteEnd + quoteEnd);
  return "ALTER SESSION SET CURRENT_SCHEMA = " + quoteStart + schema + quoteEnd;
}

void TDatabaseKind::ADOConnectionAfterConnect(QSqlDatabase& ASender) const {
  const QString statement = CurrentSchemaStatement();
  if (statement.isEmpty()) return;
  QSqlQuery query(ASender);
  if (!query.exec(statement)) throw ECorvaneError(query.lastError().text());
}

QString QuotedName(const QString& AName, const QString& AStart, const QString& AEnd) {
  // Only the first character of equal quotes is used. Unequal ones take the path below, where a]b
  // in brackets becomes [a]]b]; two empty quotes also go there and leave the name unchanged.
  if (AStart == AEnd && !AStart.isEmpty()) {
    const QString q = AStart.left(1);
    QString n = AName;
    n.replace(q, q + q);
    return q + n + q;
  }
  QString n = AName;
  if (!AEnd.isEmpty()) n.replace(AEnd, AEnd + AEnd);
  return AStart + n + AEnd;
}
