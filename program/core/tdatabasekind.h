#pragma once
// The kind of the project's database and what follows from it: identifier quotes, the
// statement that selects an Oracle schema after connecting.
#include <QString>

class QSqlDatabase;
class TAppState;

// The name in the quotes: equal quotes enclose it with the quote doubled inside (the first
// character of a longer quote); unequal ones double the closing quote; no quotes: unchanged.
QString QuotedName(const QString& AName, const QString& AQuoteStart, const QString& AQuoteEnd);

enum TdbType { dbAccess, dbMSSQL, dbMSSQLCE, dbMySQL, dbOracle, dbPostgreSQL, dbODBC, dbSQLite, dbOther };

class TDatabaseKind {
 public:
  explicit TDatabaseKind(TAppState& AState) : S(AState) {}

  // dbOther without a loaded database.
  TdbType GetDbType() const;
  // The kind chosen in the Database tab or the loaded database's type.
  bool IsMySQL() const;
  bool IsPostgreSQL() const;
  bool IsOracle() const;
  bool IsMSSQL() const;
  bool IsSQLite() const;
  void GetSQLQuote(QString& sDlmtS, QString& sDlmtE) const;
  // The message for a SQLite database whose file is missing ("The database file ... does not
  // exist."), empty when the file is there or the database is of another kind: opening it
  // would only create an empty one.
  QString MissingFileMessage() const;
  // The statement the after-connect step runs on an Oracle connection with a schema set,
  // empty when there is nothing to run.
  QString CurrentSchemaStatement() const;
  // After-connect step of the connections the program opens on the project's database:
  // selects the project's schema on Oracle. A failing statement raises to the opener.
  void ADOConnectionAfterConnect(QSqlDatabase& ASender) const;

 private:
  // The loaded database's type text, or empty without one.
  QString LoadedDbType() const;
  TAppState& S;
};
