/*
 * Runs catalog calls and SQL text over an ODBC connection the caller keeps open, and turns what
 * the driver answers into plain rows of text or column descriptions. A statement object owns one
 * statement handle and reuses it: a call prepares or asks the catalog, the rows are read to the
 * end, and the handle is then reset for the next call. Failures take the driver's own message,
 * reset the handle and leave as EDatabaseError. Describing a query normally stops after the
 * prepare; only a driver that names no columns by then makes it run, inside a transaction that is
 * rolled back.
 */
#include "libs/schemaengine/odbcmeta.h"

#include <sql.h>
#include <sqlext.h>

#include "libs/datamodule/edatabaseerror.h"
#include "libs/schemaengine/sqlrules.h"

namespace {

// Joins up to four diagnostic records, numbered from 1 by ODBC, into one line. The result is empty
// when the handle holds none, so callers bring a text of their own.
QString Diag(SQLSMALLINT Type, SQLHANDLE Handle) {
  QStringList parts;
  SQLCHAR state[8];
  SQLINTEGER native = 0;
  SQLCHAR msg[1024];
  SQLSMALLINT len = 0;
  for (SQLSMALLINT i = 1; i < 5; ++i) {
    if (!SQL_SUCCEEDED(SQLGetDiagRec(Type, Handle, i, state, &native, msg, sizeof msg, &len))) break;
    parts << QString::fromUtf8(reinterpret_cast<const char*>(msg));
  }
  return parts.join(' ').trimmed();
}

// Null tells the caller to pass a null pointer, which a catalog function reads as "no
// restriction"; a pointer to an empty text would ask for an empty name. The returned bytes must
// outlive the ODBC call, so callers keep them in named locals.
QByteArray Utf8OrNull(const QString& s, bool* Null) {
  *Null = s.isEmpty();
  return s.toUtf8();
}

}  // namespace

bool IsQueryText(const QString& Sql) {
  QString s = Sql.trimmed();
  while (s.startsWith('(')) s = s.mid(1).trimmed();
  // Matches a whole word only: "SELECT*" passes because "*" cannot continue a name, while
  // "SELECTED" and "WITH_X" fail. The size test comes first, so s[n] is not read past the end when
  // the text is just the keyword.
  const auto word = [&](const char* w) {
    const int n = int(qstrlen(w));
    return s.startsWith(QLatin1String(w), Qt::CaseInsensitive) &&
           (s.size() == n || !(s[n].isLetterOrNumber() || s[n] == '_'));
  };
  return word("SELECT") || word("WITH");
}

TOdbcStatement::TOdbcStatement(void* Dbc) : FDbc(Dbc) {
  if (!Dbc) throw EDatabaseError("No ODBC connection is open");
  SQLHSTMT st = SQL_NULL_HSTMT;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(Dbc), &st))) {
    throw EDatabaseError(Diag(SQL_HANDLE_DBC, static_cast<SQLHDBC>(Dbc)));
  }
  // Set only once the handle exists. The throws above leave nothing to free, and the destructor
  // does not run for an object whose constructor threw.
  FStmt = st;
  // The connection's database, where the driver has one: without it some drivers (MariaDB's)
  // answer the catalog functions for every database on the server.
  SQLCHAR buf[512];
  SQLINTEGER len = 0;
  // One byte is held back from the buffer, and a length that does not fit is dropped with FCatalog
  // left empty: a cut-off name would restrict the catalog functions to the wrong database.
  if (SQL_SUCCEEDED(SQLGetConnectAttr(static_cast<SQLHDBC>(Dbc), SQL_ATTR_CURRENT_CATALOG, buf,
                                      sizeof buf - 1, &len)) &&
      len > 0 && len < SQLINTEGER(sizeof buf)) {
    FCatalog = QByteArray(reinterpret_cast<const char*>(buf), len);
  }
}

// A null pointer with length 0 means no catalog restriction. Use it together with CatalogLen,
// whose SQL_NTS relies on the zero byte QByteArray keeps behind its data.
unsigned char* TOdbcStatement::CatalogArg() {
  return FCatalog.isEmpty() ? nullptr : reinterpret_cast<unsigned char*>(FCatalog.data());
}

short TOdbcStatement::CatalogLen() const { return FCatalog.isEmpty() ? 0 : SQL_NTS; }

TOdbcStatement::~TOdbcStatement() {
  if (FStmt) SQLFreeHandle(SQL_HANDLE_STMT, static_cast<SQLHSTMT>(FStmt));
}

// The message is fetched before Reset, because the next ODBC call on the handle clears its
// diagnostics. What is used only when the driver says nothing.
void TOdbcStatement::Fail(const QString& What) {
  QString msg = Diag(SQL_HANDLE_STMT, static_cast<SQLHSTMT>(FStmt));
  Reset();
  throw EDatabaseError(msg.isEmpty() ? What : msg);
}

// Closes the cursor and drops the parameter bindings, but keeps the handle. Without it the next
// call on the same object would meet an open cursor or pointers to buffers already gone. SQL_CLOSE
// is harmless when no cursor is open.
void TOdbcStatement::Reset() {
  SQLFreeStmt(static_cast<SQLHSTMT>(FStmt), SQL_CLOSE);
  SQLFreeStmt(static_cast<SQLHSTMT>(FStmt), SQL_RESET_PARAMS);
}

TOdbcRows TOdbcStatement::FetchAll() {
  SQLHSTMT st = static_cast<SQLHSTMT>(FStmt);
  TOdbcRows rows;
  SQLSMALLINT cols = 0;
  SQLNumResultCols(st, &cols);
  while (true) {
    const SQLRETURN r = SQLFetch(st);
    if (r == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(r)) Fail("Fetching failed");
    std::vector<QVariant> row;
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(cols); ++c) {
      QByteArray data;
      char buf[4096];
      SQLLEN ind = 0;
      bool isNull = false;
      // Reads a value in pieces. A value of 5000 bytes first reports 5000, which exceeds the
      // buffer, so 4095 bytes are taken and the last byte is the terminator; the second call
      // reports the remaining 905 and returns SQL_SUCCESS, which ends the loop. SQL_NO_TOTAL means
      // the driver cannot tell the length, and again a full buffer is taken.
      while (true) {
        const SQLRETURN g = SQLGetData(st, c, SQL_C_CHAR, buf, sizeof buf, &ind);
        if (g == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(g)) {
          isNull = true;
          break;
        }
        if (ind == SQL_NULL_DATA) {
          isNull = true;
          break;
        }
        const qint64 got = (ind == SQL_NO_TOTAL || ind >= SQLLEN(sizeof buf)) ? qint64(sizeof buf) - 1
                                                                             : qint64(ind);
        data.append(buf, int(got));
        if (g == SQL_SUCCESS) break;
      }
      // Decoded only when all pieces are joined, since a piece may end in the middle of a UTF-8
      // character. Null becomes an invalid QVariant and stays distinct from an empty text.
      row.push_back(isNull ? QVariant() : QVariant(QString::fromUtf8(data)));
    }
    rows.push_back(std::move(row));
  }
  Reset();
  return rows;
}

TOdbcRows TOdbcStatement::Query(const QString& Sql, const QStringList& Params) {
  SQLHSTMT st = static_cast<SQLHSTMT>(FStmt);
  const QByteArray text = Sql.toUtf8();
  if (!SQL_SUCCEEDED(SQLPrepare(st, (SQLCHAR*)text.constData(), SQLINTEGER(text.size())))) {
    Fail("Preparing failed");
  }
  std::vector<QByteArray> values;
  std::vector<SQLLEN> lens(Params.size());
  values.reserve(Params.size());
  // All values are converted before the first one is bound. ODBC keeps the pointers to the bytes
  // and to lens and reads them only in SQLExecute, so neither vector may change or go away before
  // then.
  for (const QString& p : Params) values.push_back(p.toUtf8());
  for (int i = 0; i < Params.size(); ++i) {
    lens[i] = values[i].size();
    // The declared size is at least 1 because an empty text would otherwise declare a size of 0;
    // its real length, 0, still goes through lens.
    SQLBindParameter(st, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                     SQLULEN(qMax<qsizetype>(1, values[i].size())), 0,
                     (SQLPOINTER)values[i].constData(), lens[i], &lens[i]);
  }
  const SQLRETURN r = SQLExecute(st);
  if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA) Fail("Executing failed");
  return FetchAll();
}

TOdbcRows TOdbcStatement::Tables(const QString& Schema, const QString& Table, const QString& Types) {
  bool ns, nt, ny;
  const QByteArray s = Utf8OrNull(Schema, &ns), t = Utf8OrNull(Table, &nt), y = Utf8OrNull(Types, &ny);
  if (!SQL_SUCCEEDED(SQLTables(static_cast<SQLHSTMT>(FStmt), CatalogArg(), CatalogLen(),
                               ns ? nullptr : (SQLCHAR*)s.constData(), ns ? 0 : SQL_NTS,
                               nt ? nullptr : (SQLCHAR*)t.constData(), nt ? 0 : SQL_NTS,
                               ny ? nullptr : (SQLCHAR*)y.constData(), ny ? 0 : SQL_NTS))) {
    Fail("Listing tables failed");
  }
  return FetchAll();
}

TOdbcRows TOdbcStatement::Columns(const QString& Schema, const QString& Table) {
  bool ns, nt;
  const QByteArray s = Utf8OrNull(Schema, &ns), t = Utf8OrNull(Table, &nt);
  if (!SQL_SUCCEEDED(SQLColumns(static_cast<SQLHSTMT>(FStmt), CatalogArg(), CatalogLen(),
                                ns ? nullptr : (SQLCHAR*)s.constData(), ns ? 0 : SQL_NTS,
                                (SQLCHAR*)t.constData(), SQL_NTS, nullptr, 0))) {
    Fail("Listing columns failed");
  }
  return FetchAll();
}

TOdbcRows TOdbcStatement::Statistics(const QString& Schema, const QString& Table) {
  bool ns, nt;
  const QByteArray s = Utf8OrNull(Schema, &ns), t = Utf8OrNull(Table, &nt);
  // SQL_INDEX_ALL asks for non-unique indexes too, and SQL_QUICK spares the server from computing
  // fresh statistics. The answer may hold rows for the table itself, which have no index name.
  if (!SQL_SUCCEEDED(SQLStatistics(static_cast<SQLHSTMT>(FStmt), CatalogArg(), CatalogLen(),
                                   ns ? nullptr : (SQLCHAR*)s.constData(), ns ? 0 : SQL_NTS,
                                   (SQLCHAR*)t.constData(), SQL_NTS, SQL_INDEX_ALL, SQL_QUICK))) {
    Fail("Listing indexes failed");
  }
  return FetchAll();
}

TOdbcRows TOdbcStatement::PrimaryKeys(const QString& Schema, const QString& Table) {
  bool ns, nt;
  const QByteArray s = Utf8OrNull(Schema, &ns), t = Utf8OrNull(Table, &nt);
  if (!SQL_SUCCEEDED(SQLPrimaryKeys(static_cast<SQLHSTMT>(FStmt), CatalogArg(), CatalogLen(),
                                    ns ? nullptr : (SQLCHAR*)s.constData(), ns ? 0 : SQL_NTS,
                                    (SQLCHAR*)t.constData(), SQL_NTS))) {
    Fail("Listing keys failed");
  }
  return FetchAll();
}

std::vector<TOdbcColumn> TOdbcStatement::DescribeResult() {
  SQLHSTMT st = static_cast<SQLHSTMT>(FStmt);
  SQLSMALLINT n = 0;
  // An empty result is not an error here: Describe takes it as the sign that the driver needs the
  // statement run first.
  if (!SQL_SUCCEEDED(SQLNumResultCols(st, &n))) return {};
  std::vector<TOdbcColumn> cols;
  for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(n); ++i) {
    TOdbcColumn c;
    SQLCHAR name[512];
    SQLSMALLINT nameLen = 0, type = 0, decimals = 0, nullable = 0;
    SQLULEN size = 0;
    if (!SQL_SUCCEEDED(SQLDescribeCol(st, i, name, sizeof name, &nameLen, &type, &size, &decimals,
                                      &nullable))) {
      Fail("Describing failed");
    }
    c.Name = QString::fromUtf8(reinterpret_cast<const char*>(name));
    c.SqlType = type;
    c.Size = qint64(size);
    c.Decimals = decimals;
    c.Nullable = nullable;
    // v starts at 0, so an attribute the driver does not fill in reads as 0. In the same way text
    // yields an empty string, and readers fall back on the column's own name when BaseColumn is
    // empty.
    const auto num = [&](SQLUSMALLINT field) {
      SQLLEN v = 0;
      SQLColAttribute(st, i, field, nullptr, 0, nullptr, &v);
      return qint64(v);
    };
    const auto text = [&](SQLUSMALLINT field) {
      SQLCHAR buf[512];
      SQLSMALLINT len = 0;
      buf[0] = 0;
      if (!SQL_SUCCEEDED(SQLColAttribute(st, i, field, buf, sizeof buf, &len, nullptr))) return QString();
      return QString::fromUtf8(reinterpret_cast<const char*>(buf));
    };
    c.Unsigned = num(SQL_DESC_UNSIGNED) == SQL_TRUE;
    c.AutoUnique = num(SQL_DESC_AUTO_UNIQUE_VALUE) == SQL_TRUE;
    c.Updatable = int(num(SQL_DESC_UPDATABLE));
    c.Precision = int(num(SQL_DESC_PRECISION));
    c.OctetLength = num(SQL_DESC_OCTET_LENGTH);
    c.Scale = int(num(SQL_DESC_SCALE));
    c.TypeName = text(SQL_DESC_TYPE_NAME);
    c.BaseTable = text(SQL_DESC_BASE_TABLE_NAME);
    c.BaseColumn = text(SQL_DESC_BASE_COLUMN_NAME);
    cols.push_back(c);
  }
  return cols;
}

std::vector<TOdbcColumn> TOdbcStatement::Describe(const QString& Sql) {
  SQLHSTMT st = static_cast<SQLHSTMT>(FStmt);
  const QByteArray text = Sql.toUtf8();
  if (!SQL_SUCCEEDED(SQLPrepare(st, (SQLCHAR*)text.constData(), SQLINTEGER(text.size())))) {
    Fail("Preparing failed");
  }
  std::vector<TOdbcColumn> cols = DescribeResult();
  // The usual way out: the columns are known after the prepare, and nothing has run on the server.
  if (!cols.empty()) {
    Reset();
    return cols;
  }
  // The driver describes only after running: run inside a transaction and roll it back.
  // Only a query may run so (a DDL statement would commit itself on some servers), and
  // only where the rollback undoes nothing but this statement.
  Reset();
  if (!IsQueryText(Sql) || !IsSingleStatement(NormalizeSql(Sql))) {
    throw EDatabaseError("A custom view must be one SELECT statement");
  }
  SQLHDBC dbc = static_cast<SQLHDBC>(FDbc);
  SQLULEN autocommit = SQL_AUTOCOMMIT_ON;
  SQLGetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr);
  // With autocommit off, the rollback below would also undo the work the connection has pending.
  if (autocommit != SQL_AUTOCOMMIT_ON) {
    throw EDatabaseError("The statement cannot be described while a transaction is open");
  }
  if (!SQL_SUCCEEDED(
          SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_OFF, 0))) {
    throw EDatabaseError(
        "The statement cannot be described without running it, and the driver has no "
        "transactions to undo it");
  }
  // From here on autocommit is off, and each way out must turn it on again. That is why an error
  // here does not go through Fail, which would throw before the connection is restored.
  if (!SQL_SUCCEEDED(SQLPrepare(st, (SQLCHAR*)text.constData(), SQLINTEGER(text.size())))) {
    const QString err = Diag(SQL_HANDLE_STMT, st);
    SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, 0);
    throw EDatabaseError(err.isEmpty() ? QStringLiteral("Preparing failed") : err);
  }
  const SQLRETURN r = SQLExecute(st);
  // Errors are kept in err instead of being thrown at once, so that the rollback and the return to
  // autocommit happen first, also when DescribeResult throws.
  QString err;
  try {
    if (SQL_SUCCEEDED(r) || r == SQL_NO_DATA) {
      cols = DescribeResult();
    } else {
      err = Diag(SQL_HANDLE_STMT, st);
    }
  } catch (const EDatabaseError& e) {
    err = e.Message();  // rolled back all the same
  }
  Reset();
  // The order matters: the cursor is closed first, then the work is rolled back, and only then is
  // autocommit turned on, because switching it on commits a transaction that is still open.
  SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
  SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)SQL_AUTOCOMMIT_ON, 0);
  if (!err.isEmpty()) throw EDatabaseError(err);
  if (cols.empty()) throw EDatabaseError("The statement returns no columns");
  return cols;
}

QChar OdbcIdentifierQuote(void* Dbc) {
  if (!Dbc) return {};
  SQLCHAR buf[8];
  SQLSMALLINT len = 0;
  // A driver without quoted identifiers answers with a single blank, which counts as having none.
  if (!SQL_SUCCEEDED(SQLGetInfo(static_cast<SQLHDBC>(Dbc), SQL_IDENTIFIER_QUOTE_CHAR, buf,
                                sizeof buf, &len)) ||
      len < 1 || buf[0] == ' ') {
    return {};
  }
  return QChar(buf[0]);
}

QString OdbcDbmsName(void* Dbc) {
  if (!Dbc) return {};
  SQLCHAR buf[128];
  SQLSMALLINT len = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(static_cast<SQLHDBC>(Dbc), SQL_DBMS_NAME, buf, sizeof buf, &len))) {
    return {};
  }
  // The reported length is that of the full name even when the driver had to cut it, so it is
  // capped at the 127 bytes the buffer can hold before the terminator.
  return QString::fromUtf8(reinterpret_cast<const char*>(buf), qMin<int>(len, sizeof buf - 1));
}
