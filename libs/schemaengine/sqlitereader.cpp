// SQLite: table lists and fields through the connection's sqlite3 handle. A custom view is
// described from its prepared statement and from a temporary table made as its result (which
// declares a type for most expressions); an expression that gets no type there takes the
// storage class of its first value that is not null. Nothing of the database changes.
#include <sqlite3.h>

#include <QSet>
#include <map>
#include <tuple>

#include "libs/datamodule/tdmunidac.h"
#include "libs/schemaengine/readers.h"
#include "libs/schemaengine/sqlrules.h"
#include "libs/schemaengine/typemaps.h"

namespace {

class TStmt {
 public:
  TStmt(sqlite3* Db, const QString& Sql, bool OneStatement = false) : FDb(Db) {
    const QByteArray text = Sql.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(Db, text.constData(), int(text.size()), &FStmt, &tail) != SQLITE_OK) {
      const QString err = QString::fromUtf8(sqlite3_errmsg(Db));
      sqlite3_finalize(FStmt);
      FStmt = nullptr;
      throw EDatabaseError(err);
    }
    if (OneStatement && tail && QString::fromUtf8(tail).trimmed().size() > 0) {
      sqlite3_finalize(FStmt);
      FStmt = nullptr;
      throw EDatabaseError("A custom view must be one SELECT statement");
    }
    if (!FStmt) throw EDatabaseError("The statement is empty");
  }
  ~TStmt() { sqlite3_finalize(FStmt); }
  TStmt(const TStmt&) = delete;
  TStmt& operator=(const TStmt&) = delete;

  void Bind(int I, const QString& V) {
    const QByteArray b = V.toUtf8();
    sqlite3_bind_text(FStmt, I, b.constData(), int(b.size()), SQLITE_TRANSIENT);
  }
  bool Next() {
    const int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(FDb)));
  }
  QString Text(int I) const {
    const unsigned char* t = sqlite3_column_text(FStmt, I);
    return t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QString();
  }
  bool IsNull(int I) const { return sqlite3_column_type(FStmt, I) == SQLITE_NULL; }
  int Int(int I) const { return sqlite3_column_int(FStmt, I); }
  sqlite3_stmt* Handle() const { return FStmt; }

 private:
  sqlite3* FDb;
  sqlite3_stmt* FStmt = nullptr;
};

sqlite3* Db(const TReadContext& C) {
  sqlite3* db = C.Dm ? C.Dm->SqliteConnection() : nullptr;
  if (!db) throw EDatabaseError("No SQLite database is open");
  return db;
}

QString Utf8(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// What a table's own catalog says of its columns, by bound parameters: default texts, the
// position in the primary key (0: none), generated columns and the number of key columns.
struct TTableFacts {
  QHash<QString, QString> Defaults;  // only the columns that declare one
  QHash<QString, int> KeyPosition;
  QSet<QString> Generated;
  int PkCount = 0;
};

TTableFacts TableFacts(sqlite3* db, const QString& DbName, const QString& Table) {
  // table_xinfo (3.26) also lists generated columns, hidden 2 (virtual) or 3 (stored).
  const bool x = sqlite3_libversion_number() >= 3026000;
  TStmt q(db, x ? "SELECT name, dflt_value, pk, hidden FROM pragma_table_xinfo(?1, ?2)"
                : "SELECT name, dflt_value, pk, 0 FROM pragma_table_info(?1, ?2)");
  q.Bind(1, Table);
  q.Bind(2, DbName.isEmpty() ? QStringLiteral("main") : DbName);
  TTableFacts f;
  while (q.Next()) {
    if (!q.IsNull(1)) f.Defaults.insert(q.Text(0), q.Text(1));
    if (q.Int(2) > 0) {
      f.KeyPosition.insert(q.Text(0), q.Int(2));
      ++f.PkCount;
    }
    if (q.Int(3) == 2 || q.Int(3) == 3) f.Generated.insert(q.Text(0));
  }
  return f;
}

bool IsSqliteView(sqlite3* db, const QString& Name) {
  TStmt q(db, "SELECT 1 FROM sqlite_master WHERE type = 'view' AND name = ?1");
  q.Bind(1, Name);
  return q.Next();
}

bool IsUniqueColumn(sqlite3* db, const QString& DbName, const QString& Table,
                    const QString& Column) {
  TStmt idx(db, "SELECT name, \"unique\" FROM pragma_index_list(?1, ?2)");
  idx.Bind(1, Table);
  idx.Bind(2, DbName.isEmpty() ? QStringLiteral("main") : DbName);
  while (idx.Next()) {
    if (idx.Int(1) != 1) continue;
    TStmt cols(db, "SELECT name FROM pragma_index_info(?1, ?2)");
    cols.Bind(1, idx.Text(0));
    cols.Bind(2, DbName.isEmpty() ? QStringLiteral("main") : DbName);
    int rows = 0;
    QString first;
    while (cols.Next()) {
      if (rows == 0) first = cols.Text(0);
      ++rows;
    }
    if (rows == 1 && first == Column) return true;
  }
  return false;
}

// The declared types of a statement's result columns, by position, as SQLite gives them to a
// temporary table made "AS" the statement (row-limited, so that it holds no rows); the table
// is dropped again on every way out.
QStringList ResultTableTypes(sqlite3* db, const QString& Name, const QString& LimitedSql, QChar Quote) {
  const QString table = "temp." + QuoteName(Name, Quote);
  {
    TStmt create(db, "CREATE TEMP TABLE " + QuoteName(Name, Quote) + " AS " + LimitedSql, true);
    create.Next();
  }
  QStringList types;
  try {
    TStmt info(db, "SELECT type FROM pragma_table_info(?1, 'temp') ORDER BY cid");
    info.Bind(1, Name);
    while (info.Next()) types << info.Text(0);
  } catch (...) {
    TStmt drop(db, "DROP TABLE " + table);
    drop.Next();
    throw;
  }
  TStmt drop(db, "DROP TABLE " + table);
  drop.Next();
  return types;
}

// The first storage class that is not null of each column asked for, read from the statement's
// rows (at most kTypeRows of them): "INTEGER", "REAL", "TEXT" or "BLOB"; a column whose values
// are all null is left out.
constexpr int kTypeRows = 10000;
QHash<int, QString> FirstValueClasses(sqlite3* db, const QString& Sql, QList<int> Columns) {
  QHash<int, QString> classes;
  TStmt rows(db, Sql, true);
  for (int row = 0; !Columns.isEmpty() && row < kTypeRows && rows.Next(); ++row) {
    for (qsizetype i = Columns.size() - 1; i >= 0; --i) {
      const int c = Columns[i];
      const int type = sqlite3_column_type(rows.Handle(), c);
      if (type == SQLITE_NULL) continue;
      classes.insert(c, type == SQLITE_INTEGER ? QStringLiteral("INTEGER")
                        : type == SQLITE_FLOAT ? QStringLiteral("REAL")
                        : type == SQLITE_TEXT  ? QStringLiteral("TEXT")
                                               : QStringLiteral("BLOB"));
      Columns.removeAt(i);
    }
  }
  return classes;
}

}  // namespace

// SQLite counts every change of its schema itself.
QString SqliteChangeMarker(const TReadContext& C) {
  TStmt s(Db(C), QStringLiteral("PRAGMA schema_version"));
  return s.Next() ? s.Text(0) : QString();
}

void LoadSqliteList(const TReadContext& C, TListResult& Out) {
  // "_" is a wildcard in LIKE: escaped, so that a table named "sqliteX..." stays listed.
  TStmt q(Db(C),
          "SELECT name, type FROM sqlite_master WHERE NOT (name LIKE 'sqlite\\_%' ESCAPE '\\') "
          "AND (type = 'table' OR type = 'view')");
  while (q.Next()) {
    TSchemaTableInfo t;
    t.Name = q.Text(0);
    t.TableType = q.Text(1).compare("VIEW", Qt::CaseInsensitive) == 0 ? 2 : 1;
    Out.Tables.push_back(t);
  }
}

TSchemaTable GetSqliteTable(const TReadContext& C, const QString& AName, const QString& ASQL) {
  sqlite3* db = Db(C);
  const bool custom = !ASQL.isEmpty();
  QString sql;
  if (custom) {
    sql = AddRowLimit(CustomViewStatement(ASQL, false));
  } else {
    sql = "SELECT * FROM " + QuoteName(AName, C.Quote) + " LIMIT 0";
  }
  TStmt q(db, sql, custom);
  if (custom && !sqlite3_stmt_readonly(q.Handle())) {
    throw EDatabaseError("A custom view must be one SELECT statement");
  }
  // What SQLite declares for each result column of a custom view (q stays as prepared: the
  // temporary table never stands in for a table the statement reads).
  const QStringList resultTypes = custom ? ResultTableTypes(db, AName, sql, C.Quote) : QStringList();
  QList<int> untyped;
  TSchemaTable table;
  table.Name = AName;
  table.TableType = custom ? "CUSTOMVIEW" : "TABLE";
  QStringList keys;

  // Facts of each originating table, read once.
  QHash<QString, TTableFacts> origins;
  // A view's columns carry no key of their own, whatever their table's columns do.
  const bool view = !custom && (C.Listed ? C.IsView : IsSqliteView(db, AName));
  std::map<int, QString> keyOrder;

  sqlite3_stmt* st = q.Handle();
  const int n = sqlite3_column_count(st);
  for (int i = 0; i < n; ++i) {
    TSchemaField f;
    f.Name = Utf8(sqlite3_column_name(st, i));
    const QString dbName = Utf8(sqlite3_column_database_name(st, i));
    const QString originTable = Utf8(sqlite3_column_table_name(st, i));
    const QString originColumn = Utf8(sqlite3_column_origin_name(st, i));
    QString declType = Utf8(sqlite3_column_decltype(st, i));
    int notNull = 0, pk = 0, autoinc = 0;
    bool generated = false;
    if (!originTable.isEmpty()) {
      const QByteArray d = dbName.toUtf8(), t = originTable.toUtf8(), c = originColumn.toUtf8();
      const char* decl = nullptr;
      const char* coll = nullptr;
      if (sqlite3_table_column_metadata(db, d.constData(), t.constData(), c.constData(), &decl,
                                        &coll, &notNull, &pk, &autoinc) == SQLITE_OK) {
        declType = Utf8(decl);
      }
      const QString key = dbName + "\x1f" + originTable;
      if (!origins.contains(key)) origins.insert(key, TableFacts(db, dbName, originTable));
      const TTableFacts& o = origins[key];
      generated = o.Generated.contains(originColumn);
      // An INTEGER PRIMARY KEY is the rowid: SQLite numbers it by itself.
      if (pk && o.PkCount == 1 && declType.compare("INTEGER", Qt::CaseInsensitive) == 0) {
        autoinc = 1;
      }
      if (!custom && !generated) {
        f.DefaultValue = o.Defaults.value(originColumn);
        f.SetDbDefault(o.Defaults.contains(originColumn), o.Defaults.value(originColumn));
      }
      if (pk && !custom && !view) keyOrder[o.KeyPosition.value(originColumn)] = f.Name;
    }
    if (custom) {
      // A custom view is a result, not a table: no keys, marks or defaults of its own.
      notNull = pk = autoinc = 0;
      f.DefaultValue = QString();
    }
    if (view) pk = autoinc = 0;
    f.ADOAttributes = 0;
    f.AutoIncrement = autoinc != 0;
    f.Generated = generated;
    f.ReadOnly = f.AutoIncrement || generated || originTable.isEmpty();
    if (!f.ReadOnly) f.ADOAttributes |= adFldUpdatable;
    f.Required = notNull != 0;
    if (!f.Required) f.ADOAttributes |= adFldNullable;
    // A custom view's expression: the type its result table declares.
    if (custom && originTable.isEmpty() && declType.trimmed().isEmpty()) {
      declType = resultTypes.value(i);
      if (declType.trimmed().isEmpty()) untyped << i;
    }
    std::tie(f.Size, f.Scale) = DeclaredSizeAndScale(declType);
    f.NativeDataType = SqliteAffinityCode(declType);
    f.DataTypeName = declType;
    TFieldType ft = SqliteDeclTypeToFieldType(declType);
    // An expression of a view or custom view without a declared type: its values may be of any
    // kind, so it is text, which shows every value, not the BLOB a column without a type would
    // be (a custom view's takes the class of its first value below).
    if (originTable.isEmpty() && declType.trimmed().isEmpty()) ft = ftWideMemo;
    if (f.AutoIncrement) ft = ftAutoInc;
    f.ADODataType = FieldTypeToAdoType(ft);
    if (!custom && !view && !originTable.isEmpty()) {
      f.Unique = IsUniqueColumn(db, dbName, originTable, originColumn);
    }
    if (!custom) f.IsPrimaryKey = pk != 0;
    f.Zerofill = false;
    table.Fields.push_back(std::move(f));
  }
  // Expressions SQLite declares nothing for: the storage class of their first value.
  if (!untyped.isEmpty()) {
    const QHash<int, QString> classes = FirstValueClasses(db, CustomViewStatement(ASQL, false), untyped);
    for (auto c = classes.cbegin(); c != classes.cend(); ++c) {
      TSchemaField& f = table.Fields[size_t(c.key())];
      f.DataTypeName = c.value();
      f.NativeDataType = SqliteAffinityCode(c.value());
      f.ADODataType = FieldTypeToAdoType(SqliteDeclTypeToFieldType(c.value()));
    }
  }
  // The key's own column order.
  for (const auto& k : keyOrder) keys << k.second;
  table.PKField = keys.join(',');
  return table;
}
