#pragma once
// Thin ODBC layer over a connection handle (SQLHDBC) for the ODBC-based readers: catalog
// functions, bound statements, and prepare-and-describe of result columns.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

struct TOdbcColumn {
  QString Name;
  int SqlType = 0;
  qint64 Size = 0;
  qint64 OctetLength = 0;
  int Decimals = 0;
  int Precision = 0;
  int Scale = 0;
  int Nullable = 2;  // SQL_NO_NULLS 0, SQL_NULLABLE 1, SQL_NULLABLE_UNKNOWN 2
  bool Unsigned = false;
  bool AutoUnique = false;
  int Updatable = 2;  // SQL_ATTR_READONLY 0, SQL_ATTR_WRITE 1, SQL_ATTR_READWRITE_UNKNOWN 2
  QString TypeName;
  QString BaseTable;
  QString BaseColumn;
};

using TOdbcRows = std::vector<std::vector<QVariant>>;

// A name a catalog function reports against the name asked for (the driver may fold case,
// and it reads "_" and "%" in what it is asked as wildcards).
inline bool SameName(const QString& Reported, const QString& Asked) {
  return Reported.compare(Asked, Qt::CaseInsensitive) == 0;
}
// Column I of a fetched row as text (empty for null or a missing column).
inline QString RowText(const std::vector<QVariant>& Row, size_t I) {
  return I < Row.size() ? Row[I].toString() : QString();
}

class TOdbcStatement {
 public:
  explicit TOdbcStatement(void* Dbc);
  ~TOdbcStatement();
  TOdbcStatement(const TOdbcStatement&) = delete;
  TOdbcStatement& operator=(const TOdbcStatement&) = delete;

  // Runs Sql with "?" parameters bound to Params and returns all rows.
  TOdbcRows Query(const QString& Sql, const QStringList& Params = {});
  // Catalog functions; an empty text means "no restriction".
  TOdbcRows Tables(const QString& Schema, const QString& Table, const QString& Types);
  TOdbcRows Columns(const QString& Schema, const QString& Table);
  TOdbcRows Statistics(const QString& Schema, const QString& Table);
  TOdbcRows PrimaryKeys(const QString& Schema, const QString& Table);
  // The result columns of Sql without running it; falls back to running it inside a
  // transaction that is rolled back when the driver describes only after execution.
  std::vector<TOdbcColumn> Describe(const QString& Sql);

 private:
  void Reset();
  TOdbcRows FetchAll();
  std::vector<TOdbcColumn> DescribeResult();
  [[noreturn]] void Fail(const QString& What);

  unsigned char* CatalogArg();
  short CatalogLen() const;

  void* FDbc;
  void* FStmt = nullptr;
  QByteArray FCatalog;  // the connection's current catalog, or empty
};

// True when the statement is a query (SELECT or WITH, maybe in parentheses).
bool IsQueryText(const QString& Sql);
// The database product the driver connects to (SQL_DBMS_NAME), or empty.
QString OdbcDbmsName(void* Dbc);
// The driver's identifier quote character, or a null QChar when it has none.
QChar OdbcIdentifierQuote(void* Dbc);
