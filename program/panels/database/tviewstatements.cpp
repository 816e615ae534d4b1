/*
 * Builds, checks and runs the statements that create, alter, drop and read back a database view.
 * DoView validates the request, has Statement make the SQL with its bound values, and hands both
 * to RunOn, which picks the data module's connection or a private ODBC one. Results come back
 * through the reference arguments: the definition in ASql, the stored name in AName. The checks
 * and the clean-up of definitions rest on ScanSql, which keeps quoted text and comments apart from
 * code. Helpers raise exceptions, and DoView turns them into a message box and false.
 */
#include "program/panels/database/tviewstatements.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include "program/core/cleanpath.h"
#include "program/core/tappstate.h"
#include "libs/datamodule/odbcdrivers.h"
#include "libs/datamodule/tdmunidac.h"
#include "libs/ui/tcursorguard.h"
#include "libs/ui/tdialogservice.h"

namespace {

enum TSqlPiece { spCode, spLiteral, spQuoted, spLineComment, spBlockComment };

// Cuts a statement into code, literals, quoted names and comments, in order.
template <class F>
void ScanSql(const QString& T, F AVisit) {
  const int n = T.size();
  int i = 0;
  // Start of the code run not yet reported. flush hands it over before each other piece and once
  // at the end, so the pieces cover the text without gaps or overlaps.
  int code = 0;
  auto flush = [&](int AEnd) {
    if (AEnd > code) AVisit(spCode, code, AEnd - code);
  };
  while (i < n) {
    const QChar c = T[i];
    int end = -1;
    TSqlPiece kind = spCode;
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const QChar close = c == '[' ? QChar(']') : c;
      kind = c == '\'' ? spLiteral : spQuoted;
      int j = i + 1;
      while (j < n) {
        if (T[j] == close) {
          // A doubled closing quote belongs to the content: 'it''s' is one literal, not two.
          if (j + 1 < n && T[j + 1] == close && close != ']') {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      // Without a closing quote j stops at n, and the minimum keeps the piece inside the text: for
      // 'ab, n is 3 and end is 3, not 4.
      end = qMin(j + 1, n);
    } else if (c == '-' && i + 1 < n && T[i + 1] == '-') {
      kind = spLineComment;
      const int eol = T.indexOf('\n', i);
      end = eol < 0 ? n : eol;  // the line break itself is code
    } else if (c == '/' && i + 1 < n && T[i + 1] == '*') {
      kind = spBlockComment;
      const int close = T.indexOf(QLatin1String("*/"), i + 2);
      end = close < 0 ? n : close + 2;
    } else if (c == '$') {
      // A PostgreSQL dollar-quoted literal: $tag$ ... $tag$.
      static const QRegularExpression tag(QStringLiteral("\\G\\$[A-Za-z_]*\\$"));
      // \G ties the match to position i; without it a tag further on would be taken for one here.
      // A parameter such as $1 does not match, leaves end at -1 and stays code.
      const QRegularExpressionMatch m = tag.match(T, i);
      if (m.hasMatch()) {
        kind = spLiteral;
        // The closing mark must equal the opening one, tag included, so $$ inside a $body$ literal
        // does not end it.
        const int close = T.indexOf(m.captured(), i + m.capturedLength());
        end = close < 0 ? n : close + m.capturedLength();
      }
    }
    if (end < 0) {
      ++i;
      continue;
    }
    flush(i);
    AVisit(kind, i, end - i);
    i = end;
    code = i;
  }
  flush(n);
}

bool IsCreateHead(const QString& AText) { return AText.startsWith(QLatin1String("CREATE "), Qt::CaseInsensitive); }

// Where a word (" VIEW ", " AS ") stands in the code of the text, from AFrom; -1 when not.
int FindInCode(const QString& AText, const QString& AWord, int AFrom) {
  int found = -1;
  ScanSql(AText, [&](TSqlPiece AKind, int AStart, int ALength) {
    // ScanSql cannot be stopped early, so once a place is found the remaining pieces are passed
    // over.
    if (found >= 0 || AKind != spCode || AStart + ALength <= AFrom) return;
    // Cutting the text at the end of the piece keeps a match from running into a quoted name or
    // comment, while counting from 0 gives a position in the whole text.
    const int at = AText.mid(0, AStart + ALength).indexOf(AWord, qMax(AStart, AFrom), Qt::CaseInsensitive);
    if (at >= 0) found = at;
  });
  return found;
}

// A name the database can take: not blank, no control characters; without quotes, a plain
// identifier.
QString NameProblem(const QString& AName, bool AQuoted) {
  if (AName.trimmed().isEmpty()) return QStringLiteral("The view needs a name.");
  for (const QChar c : AName)
    if (c.category() == QChar::Other_Control) return QStringLiteral("A view name cannot hold control characters.");
  // An unquoted name goes into the SQL as it stands, so blanks, semicolons and other characters
  // that would change the statement are refused.
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
  if (!AQuoted && !plain.match(AName).hasMatch())
    return QStringLiteral("The database has no identifier quotes, so a view name must be letters, digits and \"_\".");
  return QString();
}

// Runs one statement with its values on the connection; raises with the driver's message.
void Run(QSqlDatabase& ADb, const TViewQuery& AQuery, QSqlQuery* AOut = nullptr) {
  QSqlQuery q(ADb);
  // Has to be set before the query is executed. The rows can then only be read from first to last,
  // which is enough for the single row SHOW takes.
  q.setForwardOnly(true);
  bool ok;
  if (AQuery.Values.isEmpty()) {
    ok = q.exec(AQuery.Sql);
  } else {
    ok = q.prepare(AQuery.Sql);
    for (const QVariant& v : AQuery.Values) q.addBindValue(v);
    // A failed prepare skips exec, so lastError still holds the reason the prepare gave.
    ok = ok && q.exec();
  }
  if (!ok) {
    QString text = q.lastError().databaseText().trimmed();
    if (text.isEmpty()) text = q.lastError().text().trimmed();
    throw ECorvaneError(text);
  }
  if (AOut) *AOut = std::move(q);
}

// An ODBC connection of its own for one call (the data module's is read-only).
class TOdbcConnection {
 public:
  // The random part makes the connection name unique. Qt replaces an existing connection when
  // another is added under the same name.
  explicit TOdbcConnection(const QString& AConnStr)
      : FName(QStringLiteral("viewstatements-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    QString provider, source, password;
    const QString odbc = TdmUniDac::OdbcFromAdo(AConnStr, &provider, &source, &password);
    Db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), FName);
    Db.setDatabaseName(QodbcConnectionString(odbc));
    if (!Db.open()) {
      const QString why = Db.lastError().text().trimmed();
      // The destructor does not run for an object whose constructor throws, so the registered
      // connection is removed here. The message is read first because Close resets Db.
      Close();
      throw ECorvaneError(QStringLiteral("Cannot open the ODBC source: ") + why);
    }
  }
  ~TOdbcConnection() { Close(); }
  QSqlDatabase Db;

 private:
  void Close() {
    if (Db.isValid()) Db.close();
    // Qt expects no live handle when a connection is removed by name, so the member lets go of its
    // own before removeDatabase.
    Db = QSqlDatabase();
    QSqlDatabase::removeDatabase(FName);
  }
  QString FName;
};

}  // namespace

QString UnquotedName(const QString& AName, const QString& AStart, const QString& AEnd) {
  // The length test keeps a lone quote character from counting as both the opening and the closing
  // one. A name not quoted on both sides is returned unchanged.
  if (AStart.isEmpty() || AEnd.isEmpty() || !AName.startsWith(AStart) || !AName.endsWith(AEnd) ||
      AName.size() < AStart.size() + AEnd.size())
    return AName;
  if (AStart == AEnd) return DequotedText(AName, AStart[0]);
  QString r = AName.mid(AStart.size(), AName.size() - AStart.size() - AEnd.size());
  // With different quotes only the closing one is doubled inside a name: [a]]b] is cut to a]]b and
  // becomes a]b.
  r.replace(AEnd + AEnd, AEnd);
  return r;
}

QString NormalizeSqlBlanks(const QString& AText) {
  QString t;
  ScanSql(AText, [&](TSqlPiece AKind, int AStart, int ALength) {
    QString piece = AText.mid(AStart, ALength);
    if (AKind == spCode) {
      const bool afterLineComment = t.endsWith(QLatin1String("\n"));
      // Only code is changed; line breaks and runs of blanks inside literals, quoted names and
      // comments keep their exact text.
      for (QChar& c : piece)
        if (c == QChar(0) || c == '\t' || c == '\n' || c == '\v' || c == '\r') c = ' ';
      static const QRegularExpression blanks(QStringLiteral(" {2,}"));
      piece.replace(blanks, QStringLiteral(" "));
      // The original line break has just become a blank, and the comment already brought its own:
      // "a --x", a break and " b" end as "a --x", a break and "b".
      if (afterLineComment && piece.startsWith(' ')) piece.remove(0, 1);
      if (t.endsWith(' ') && piece.startsWith(' ')) piece.remove(0, 1);
    } else if (AKind == spLineComment) {
      piece += '\n';  // the comment must not take in what follows
    }
    t += piece;
  });
  // The line break kept after a line comment replaces the one that was there; a trailing
  // one after the last comment stays.
  return t;
}

QString NormalizeViewDefinition(const QString& AText) {
  const QString t = NormalizeSqlBlanks(AText);
  if (IsCreateHead(t)) {
    const int view = FindInCode(t, QStringLiteral(" VIEW "), 0);
    if (view >= 0) {
      const int as = FindInCode(t, QStringLiteral(" AS "), view);
      // Skips the four characters of " AS ". In CREATE VIEW "a AS b" AS SELECT 1 the quoted AS is
      // passed over, the real one is found at 20, and the text from 24, SELECT 1, is returned.
      // Text without such a head, such as a bare SELECT, is returned whole.
      if (as >= 0) return t.mid(as + 4);
    }
  }
  return t;
}

QString SingleStatementProblem(const QString& ASql) {
  QString problem;
  bool ended = false;
  ScanSql(ASql, [&](TSqlPiece AKind, int AStart, int ALength) {
    if (!problem.isEmpty() || AKind == spLineComment || AKind == spBlockComment) return;
    const QString piece = ASql.mid(AStart, ALength);
    for (const QChar c : piece) {
      // Closing semicolons are allowed, also several, with blanks or comments after them. "SELECT
      // 1; SELECT 2" fails at the second S, while a semicolon inside a literal does not end the
      // statement.
      if (c == ';' && AKind == spCode) {
        ended = true;
      } else if (ended && !c.isSpace()) {
        problem = QStringLiteral("The view's statement must be one SELECT statement.");
        return;
      }
    }
  });
  return problem;
}

QString TViewStatements::QuotedName(const QString& AName) const {
  TZKDatabase db = S.LoadedDatabase();
  // The leading :: calls the free function; without it the name would find this method. With no
  // database loaded the name stays as it is.
  return db ? ::QuotedName(AName, db.QuoteStart(), db.QuoteEnd()) : AName;
}

QString TViewStatements::UnquotedName(const QString& AName) const {
  TZKDatabase db = S.LoadedDatabase();
  return db ? ::UnquotedName(AName, db.QuoteStart(), db.QuoteEnd()) : AName;
}

TViewQuery TViewStatements::Statement(const QString& AAction, const QString& AName, const QString& ASql,
                                      TdbType AKind) const {
  TZKDatabase db = S.LoadedDatabase();
  const QString q = QuotedName(AName);
  TViewQuery r;
  if (AAction == "CREATE") {
    r.Sql = "CREATE VIEW " + q + " AS " + ASql;
  } else if (AAction == "ALTER") {
    r.Sql = (AKind == dbOracle ? "CREATE OR REPLACE VIEW " : "ALTER VIEW ") + q + " AS " + ASql;
  } else if (AAction == "DROP") {
    r.Sql = "DROP VIEW " + q;
  } else if (AAction == "SHOW") {
    // Each query below must return the definition as its second column, since RunOn reads value(1)
    // whatever the kind. Values must be added in the order of their question marks.
    const QString schema = db ? db.DbSchema() : QString();
    switch (AKind) {
      case dbMySQL:
        r.Sql = "SHOW CREATE VIEW " + q;
        break;
      case dbPostgreSQL: {
        r.Sql = QStringLiteral("SELECT viewname, definition FROM pg_views WHERE viewname = ?");
        // The catalogue is searched by the bare name as a bound value; the quoted form is for
        // places where the name is an identifier.
        r.Values << AName;
        // A version that is empty or not a plain number reads as 0, which leaves out the schema
        // conditions.
        const int version = db ? db.ServerVersion().toInt() : 0;
        if (version > 70299) {
          r.Sql += QStringLiteral(" AND schemaname NOT IN ('pg_catalog','information_schema')");
          QStringList marks;
          // The schema may be a comma-separated list: "public, sales" adds two marks and two
          // trimmed values, giving schemaname IN (?,?). Empty entries are dropped.
          for (const QString& piece : schema.split(',')) {
            if (piece.trimmed().isEmpty()) continue;
            marks << QStringLiteral("?");
            r.Values << piece.trimmed();
          }
          if (!marks.isEmpty()) r.Sql += " AND schemaname IN (" + marks.join(',') + ") ";
        }
        break;
      }
      case dbMSSQL:
        // The whole text (VIEW_DEFINITION stops at 4000 characters), by the schema-qualified name.
        r.Sql = QStringLiteral(
            "SELECT TABLE_NAME, OBJECT_DEFINITION(OBJECT_ID(QUOTENAME(TABLE_SCHEMA) + '.' + QUOTENAME(TABLE_NAME))) "
            "FROM INFORMATION_SCHEMA.VIEWS WHERE TABLE_CATALOG = ? AND TABLE_NAME = ?");
        r.Values << (db ? db.DbName() : QString()) << AName;
        if (!schema.isEmpty()) {
          r.Sql += QStringLiteral(" AND TABLE_SCHEMA = ?");
          r.Values << schema;
        }
        break;
      case dbOracle:
        r.Sql = QStringLiteral("SELECT VIEW_NAME, TEXT FROM ALL_VIEWS WHERE VIEW_NAME = ?");
        r.Values << AName;
        if (!schema.isEmpty()) {
          r.Sql += QStringLiteral(" AND OWNER = ?");
          r.Values << schema;
        }
        break;
      case dbSQLite:
        r.Sql = QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'view' and name = ?");
        r.Values << AName;
        break;
      default:
        break;  // no query: the kind cannot answer
    }
  }
  return r;
}

bool TViewStatements::DoView(const QString& AAction, QString& AName, QString& ASql) {
  TZKDatabase db = S.LoadedDatabase();
  // The kind is the loaded database's, whatever the type box shows.
  const TdbType kind = S.DbKind.GetDbType();
  // These kinds end here with an empty ASql and no message; the other refusals show a box.
  if (AAction == "SHOW" && (kind == dbMSSQLCE || kind == dbODBC || kind == dbOther || kind == dbAccess)) {
    // Access views are read only through its own catalogue, which the ODBC driver lacks.
    ASql.clear();
    return false;
  }
  try {
    // Must come before the name check, which asks db for its quotes. All checks run before any
    // connection is opened.
    if (!db) throw ECorvaneError(QStringLiteral("The project has no database."));
    if (AAction != "CREATE" && AAction != "ALTER" && AAction != "DROP" && AAction != "SHOW")
      throw ECorvaneError(QStringLiteral("Unknown view action \"%1\".").arg(AAction));
    const QString problem = NameProblem(AName, !db.QuoteStart().isEmpty());
    if (!problem.isEmpty()) throw ECorvaneError(problem);
    if (AAction == "CREATE" || AAction == "ALTER") {
      if (ASql.trimmed().isEmpty()) throw ECorvaneError(QStringLiteral("The view needs a SELECT statement."));
      const QString one = SingleStatementProblem(ASql);
      if (!one.isEmpty()) throw ECorvaneError(one);
    }
  } catch (const std::exception& e) {
    ErrorBox(AName + ": " + QString::fromUtf8(e.what()));
    return false;
  }

  const TViewQuery statement = Statement(AAction, AName, ASql, kind);
  const bool viaModule = (kind == dbMySQL || kind == dbPostgreSQL || kind == dbOracle || kind == dbSQLite ||
                          kind == dbMSSQL) &&
                         db.DbConnectMethod().compare("URL", Qt::CaseInsensitive) != 0;
  TCursorGuard cursor;
  TdmUniDac* dm = S.dmUniDac.get();
  try {
    RunOn(AAction, AName, ASql, kind, viaModule, statement);
    if (dm && viaModule) dm->Close();
    return true;
  } catch (const std::exception& e) {
    // The module is closed before the box appears, so the connection is not held open while the
    // user reads the message.
    if (dm && viaModule) dm->Close();
    ErrorBox(AName + ": " + QString::fromUtf8(e.what()));
    return false;
  }
}

void TViewStatements::RunOn(const QString& AAction, QString& AName, QString& ASql, TdbType kind, bool viaModule,
                            const TViewQuery& statement) {
  TZKDatabase db = S.LoadedDatabase();
  TdmUniDac* dm = S.dmUniDac.get();
  std::unique_ptr<TOdbcConnection> odbc;
  {
    // A second handle on the connection. The inner block ends its life before odbc is destroyed
    // and removes the connection by name.
    QSqlDatabase conn;
    if (viaModule) {
      if (!dm) throw ECorvaneError(QStringLiteral("The data module is missing."));
      const QString provider = kind == dbMySQL        ? "MySQL"
                               : kind == dbPostgreSQL ? "PostgreSQL"
                               : kind == dbOracle     ? "Oracle"
                               : kind == dbMSSQL      ? "SQL Server"
                                                      : "SQLite";
      // SQLite is opened by its file path, the other kinds by database name.
      dm->Open(provider, db.DbHost(), db.DbPort(), db.DbUID(), db.DbPWD(),
               kind == dbSQLite ? db.DbPhyPath() : db.DbName(), db.DbSchema());
      conn = dm->UniConnection1();
    } else {
      // A stored ODBC source is reached by its stored string; other kinds by the tab's.
      const QString type = db.DbType();
      const QString connStr = type == "ODBC" || type == "CONNECTIONSTRING" ? db.DbConnStr() : FConnStr();
      odbc = std::make_unique<TOdbcConnection>(connStr);
      conn = odbc->Db;
      S.DbKind.ADOConnectionAfterConnect(conn);
    }

    if (AAction == "SHOW") {
      QSqlQuery q;
      Run(conn, statement, &q);
      if (q.next()) ASql = q.value(1).toString();
      ASql = NormalizeViewDefinition(ASql);
    } else if (AAction == "ALTER" && (kind == dbPostgreSQL || kind == dbSQLite) && viaModule) {
      // No ALTER VIEW ... AS here: the view is dropped and made again, inside a transaction
      // where the server has one for DDL, so a failed CREATE leaves the old view.
      const bool transaction = kind == dbSQLite || db.ServerVersion().toInt() >= 80400;
      // A transaction that cannot start stops the work before the old view is dropped.
      if (transaction && !conn.transaction())
        throw ECorvaneError(conn.lastError().text().trimmed());
      try {
        Run(conn, {"DROP VIEW " + QuotedName(AName), {}});
        Run(conn, {"CREATE VIEW " + QuotedName(AName) + " AS " + ASql, {}});
        if (transaction && !conn.commit()) throw ECorvaneError(conn.lastError().text().trimmed());
      } catch (...) {
        if (transaction) conn.rollback();
        // Passed on after the rollback, so that DoView still shows the driver's message. A failed
        // commit takes this path too.
        throw;
      }
    } else {
      Run(conn, statement);
    }

    if (AAction == "CREATE" && viaModule) {
      // The database may keep the name in another letter case.
      QStringList names = conn.tables(QSql::Tables) + conn.tables(QSql::Views);
      for (const QString& listed : names) {
        // Listed names can carry a schema and quotes, so the last dotted part is taken and
        // unquoted. For AName "Orders" a listed app.orders gives "orders", which is handed back to
        // the caller; with no match AName stays as given.
        const QString bare = UnquotedName(listed.section('.', -1));
        if (bare.compare(AName, Qt::CaseInsensitive) == 0) {
          AName = bare;
          break;
        }
      }
    }
  }
}
