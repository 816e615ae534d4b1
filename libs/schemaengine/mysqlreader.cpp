// MySQL/MariaDB: table lists and fields through the connection's MYSQL handle. Statements
// are prepared and their result columns described (the protocol's column definitions),
// so a custom view is never run.
#include <mysql.h>

#include <QHash>
#include <QSet>
#include <optional>

#include "libs/datamodule/tdmunidac.h"
#include "libs/schemaengine/readers.h"
#include "libs/schemaengine/sqlrules.h"
#include "libs/schemaengine/typemaps.h"

namespace {

MYSQL* Conn(const TReadContext& C) {
  MYSQL* m = C.Dm ? C.Dm->MySqlConnection() : nullptr;
  if (!m) throw EDatabaseError("No MySQL database is open");
  return m;
}

QString Utf8(const char* s, unsigned long n) { return s ? QString::fromUtf8(s, int(n)) : QString(); }

// A plain statement's rows, read whole.
class TMyResult {
 public:
  TMyResult(MYSQL* M, const QString& Sql) {
    const QByteArray q = Sql.toUtf8();
    if (mysql_real_query(M, q.constData(), q.size()) != 0) {
      throw EDatabaseError(QString::fromUtf8(mysql_error(M)));
    }
    FRes = mysql_store_result(M);
    if (!FRes && mysql_field_count(M) != 0) throw EDatabaseError(QString::fromUtf8(mysql_error(M)));
  }
  ~TMyResult() {
    if (FRes) mysql_free_result(FRes);
  }
  TMyResult(const TMyResult&) = delete;
  TMyResult& operator=(const TMyResult&) = delete;

  bool Next() {
    if (!FRes) return false;
    FRow = mysql_fetch_row(FRes);
    FLens = FRow ? mysql_fetch_lengths(FRes) : nullptr;
    return FRow != nullptr;
  }
  int Col(const char* Name) const {
    if (!FRes) return -1;
    const unsigned n = mysql_num_fields(FRes);
    MYSQL_FIELD* f = mysql_fetch_fields(FRes);
    for (unsigned i = 0; i < n; ++i) {
      if (qstricmp(f[i].name, Name) == 0) return int(i);
    }
    return -1;
  }
  QString Text(int I) const { return I < 0 || !FRow[I] ? QString() : Utf8(FRow[I], FLens[I]); }
  bool IsNull(int I) const { return I < 0 || !FRow[I]; }

 private:
  MYSQL_RES* FRes = nullptr;
  MYSQL_ROW FRow = nullptr;
  unsigned long* FLens = nullptr;
};

struct TMyColumn {
  QString Name;
  QString OrgTable;
  QString OrgName;
  int Type = 0;
  unsigned Flags = 0;
  qint64 Length = 0;  // in characters
  unsigned CharsetNr = 0;
  int Decimals = 0;
};

// The result columns of a statement, from preparing it.
std::vector<TMyColumn> Describe(MYSQL* M, const QString& Sql) {
  MYSQL_STMT* st = mysql_stmt_init(M);
  if (!st) throw EDatabaseError(QString::fromUtf8(mysql_error(M)));
  const QByteArray q = Sql.toUtf8();
  if (mysql_stmt_prepare(st, q.constData(), q.size()) != 0) {
    const QString err = QString::fromUtf8(mysql_stmt_error(st));
    mysql_stmt_close(st);
    throw EDatabaseError(err);
  }
  std::vector<TMyColumn> cols;
  MYSQL_RES* meta = mysql_stmt_result_metadata(st);
  if (meta) {
    const unsigned n = mysql_num_fields(meta);
    MYSQL_FIELD* f = mysql_fetch_fields(meta);
    for (unsigned i = 0; i < n; ++i) {
      TMyColumn c;
      c.Name = Utf8(f[i].name, f[i].name_length);
      c.OrgTable = Utf8(f[i].org_table, f[i].org_table_length);
      c.OrgName = Utf8(f[i].org_name, f[i].org_name_length);
      c.Type = int(f[i].type);
      c.Flags = f[i].flags;
      c.CharsetNr = f[i].charsetnr;
      c.Decimals = int(f[i].decimals);
      qint64 len = qint64(f[i].length);
      // The protocol gives bytes; a text column's length counts characters.
      if (f[i].charsetnr != 63) {
        if (const MARIADB_CHARSET_INFO* cs = mariadb_get_charset_by_nr(f[i].charsetnr)) {
          if (cs->char_maxlen > 1) len /= cs->char_maxlen;
        }
      }
      c.Length = len;
      cols.push_back(c);
    }
    mysql_free_result(meta);
  }
  mysql_stmt_close(st);
  if (cols.empty()) throw EDatabaseError("The statement returns no columns");
  return cols;
}

struct TColumnInfo {
  QString Field, Type, Default;
  bool Expression = false;  // the default is an expression, not a literal
  bool Generated = false;   // a virtual or stored generated column
  bool Declared = false;    // the column declares a default
  QString Written;          // that default as the catalog writes it
};

TColumnInfo ColumnInfo(const QString& Field, const QString& Type, const QString& Default, bool Declared) {
  TColumnInfo i;
  i.Field = Field;
  i.Type = Type;
  i.Default = i.Written = Default;
  i.Declared = Declared;
  return i;
}

// Text as a MySQL string literal's body, escaped for the connection's character set.
QString Escaped(MYSQL* M, const QString& Text) {
  const QByteArray from = Text.toUtf8();
  QByteArray to(from.size() * 2 + 1, '\0');
  const unsigned long n = mysql_real_escape_string(M, to.data(), from.constData(), from.size());
  return QString::fromUtf8(to.constData(), int(n));
}

// MariaDB from 10.2.7 writes a literal default in quotes and an expression bare; MySQL from
// 8.0.13 writes both bare and marks the expression DEFAULT_GENERATED.
void ReadCatalogDefault(int Version, const QString& Extra, bool IsNull, TColumnInfo& I) {
  if (IsNull) {
    I.Default.clear();
    return;
  }
  if (Version >= 100207) {
    const QString& d = I.Default;
    if (d == "NULL") {
      I.Default.clear();
    } else if (d.startsWith('\'')) {
      I.Default = UnquoteMySqlLiteral(d);
    } else if (!d.isEmpty() && (d[0].isLetter() || d[0] == '_') &&
               !(d.size() > 1 && d[1] == '\'')) {  // b'101' and x'1f' are literals
      I.Expression = true;
    }
  } else if (Version >= 80013) {
    I.Expression = Extra.contains("DEFAULT_GENERATED", Qt::CaseInsensitive);
  }
}

// The catalog's columns of the connection's database; the whole schema's or, with a name test
// added, one table's.
constexpr const char* kColumnsQuery =
    "SELECT COLUMN_NAME, COLUMN_TYPE, COLUMN_DEFAULT, EXTRA, TABLE_NAME FROM information_schema.COLUMNS "
    "WHERE TABLE_SCHEMA = DATABASE()";

TColumnInfo CatalogColumn(const TMyResult& R, int Version) {
  TColumnInfo i = ColumnInfo(R.Text(0), R.Text(1), R.Text(2), !R.IsNull(2));
  const QString extra = R.Text(3);
  ReadCatalogDefault(Version, extra, R.IsNull(2), i);
  for (const char* g : {"VIRTUAL", "STORED", "PERSISTENT"}) {
    if (extra.contains(QLatin1String(g), Qt::CaseInsensitive)) i.Generated = true;
  }
  return i;
}

std::vector<TColumnInfo> LoadMySqlColumnInfo(MYSQL* M, int Version, const QString& Table,
                                             QChar Quote) {
  std::vector<TColumnInfo> info;
  if (Version < 50002) {
    TMyResult r(M, "SHOW COLUMNS FROM " + QuoteName(Table, Quote.isNull() ? QChar('`') : Quote));
    const int cf = r.Col("Field"), ct = r.Col("Type"), cd = r.Col("Default");
    while (r.Next()) info.push_back(ColumnInfo(r.Text(cf), r.Text(ct), r.Text(cd), !r.IsNull(cd)));
    return info;
  }
  TMyResult r(M, QString(kColumnsQuery) + " AND BINARY TABLE_NAME = '" + Escaped(M, Table) +
                     "' ORDER BY ORDINAL_POSITION");
  while (r.Next()) info.push_back(CatalogColumn(r, Version));
  return info;
}

// True when the name is a view of the connection's database: its columns carry no keys.
bool IsMySqlView(MYSQL* M, int Version, const QString& Table) {
  if (Version < 50002) return false;
  TMyResult r(M,
              "SELECT TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
              "AND BINARY TABLE_NAME = '" + Escaped(M, Table) + "'");
  return r.Next() && r.Text(0).contains("VIEW", Qt::CaseInsensitive);
}

// The primary key's columns in the key's own order.
QStringList MySqlKeyOrder(MYSQL* M, const QString& Table) {
  TMyResult r(M,
              "SELECT COLUMN_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = "
              "DATABASE() AND BINARY TABLE_NAME = '" + Escaped(M, Table) +
                  "' AND INDEX_NAME = 'PRIMARY' ORDER BY SEQ_IN_INDEX");
  QStringList out;
  while (r.Next()) out << r.Text(0);
  return out;
}

}  // namespace

// The whole schema's catalog rows, by the table's exact name: one statement for all tables
// instead of one per table (a name test per table makes the server list the schema each time).
// Whether a table is a view comes from the table list; the key's order is asked for, once for
// every table, only when a table has a key of several columns: each catalog statement over
// the whole schema opens every table again.
struct TMyCatalogCache : TCatalogCache {
  QHash<QString, std::vector<TColumnInfo>> Columns;  // every table the cache read
  mutable std::optional<QHash<QString, QStringList>> Keys;
};

std::shared_ptr<TCatalogCache> PrefetchMySqlCatalog(const TReadContext& C,
                                                    const std::vector<TSchemaTableInfo>& Tables) {
  if (C.ServerVersion < 50002) return nullptr;
  MYSQL* m = Conn(C);
  auto cache = std::make_shared<TMyCatalogCache>();
  TMyResult r(m, QString(kColumnsQuery) + " ORDER BY ORDINAL_POSITION");
  while (r.Next()) cache->Columns[r.Text(4)].push_back(CatalogColumn(r, C.ServerVersion));
  Q_UNUSED(Tables);
  return cache;
}

namespace {

// The catalog rows of one table: from the schema read ahead when it holds the table, else
// asked for.
const TMyCatalogCache* Cached(const TReadContext& C, const QString& Table) {
  const auto* cache = dynamic_cast<const TMyCatalogCache*>(C.Cache.get());
  return cache && cache->Columns.contains(Table) ? cache : nullptr;
}

std::vector<TColumnInfo> ColumnInfoOf(const TReadContext& C, MYSQL* M, const QString& Table, QChar Quote) {
  if (const TMyCatalogCache* cache = Cached(C, Table)) return cache->Columns.value(Table);
  return LoadMySqlColumnInfo(M, C.ServerVersion, Table, Quote);
}

bool IsViewOf(const TReadContext& C, MYSQL* M, const QString& Table) {
  if (C.Listed) return C.IsView;
  return IsMySqlView(M, C.ServerVersion, Table);
}

QStringList KeyOrderOf(const TReadContext& C, MYSQL* M, const QString& Table) {
  const TMyCatalogCache* cache = Cached(C, Table);
  if (!cache) return MySqlKeyOrder(M, Table);
  if (!cache->Keys) {
    QHash<QString, QStringList> keys;
    TMyResult r(M,
                "SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = "
                "DATABASE() AND INDEX_NAME = 'PRIMARY' ORDER BY SEQ_IN_INDEX");
    while (r.Next()) keys[r.Text(0)] << r.Text(1);
    cache->Keys = std::move(keys);
  }
  return cache->Keys->value(Table);
}

}  // namespace

void LoadMySqlList(const TReadContext& C, const QString& DatabaseName, TListResult& Out) {
  MYSQL* m = Conn(C);
  if (DatabaseName.trimmed().isEmpty()) {
    TMyResult r(m, "SHOW DATABASES");
    while (r.Next()) Out.Databases << r.Text(0);
    return;
  }
  if (C.ServerVersion < 50002) {
    TMyResult r(m, "SHOW TABLES");
    while (r.Next()) {
      TSchemaTableInfo t;
      t.Name = r.Text(0);
      t.HasInfo = false;
      Out.Tables.push_back(t);
    }
    return;
  }
  TMyResult r(m, "SHOW FULL TABLES");
  while (r.Next()) {
    TSchemaTableInfo t;
    t.Name = r.Text(0);
    t.TableType = r.Text(1).compare("VIEW", Qt::CaseInsensitive) == 0 ? 2 : 1;
    Out.Tables.push_back(t);
  }
}

TSchemaTable GetMySqlTable(const TReadContext& C, const QString& AName, const QString& ASQL) {
  MYSQL* m = Conn(C);
  const bool custom = !ASQL.isEmpty();
  const QChar q = C.Quote.isNull() ? QChar('`') : C.Quote;
  QString sql;
  std::vector<TColumnInfo> info;
  QString infoTable;
  bool isView = false;
  if (custom) {
    sql = AddRowLimit(CustomViewStatement(ASQL, true));
  } else {
    sql = "SELECT * FROM " + QuoteName(AName, q) + " LIMIT 0";
    info = ColumnInfoOf(C, m, AName, q);
    infoTable = AName;
    isView = IsViewOf(C, m, AName);
  }
  const std::vector<TMyColumn> cols = Describe(m, sql);

  TSchemaTable table;
  table.Name = AName;
  table.TableType = custom ? "CUSTOMVIEW" : "TABLE";
  QStringList keys;
  for (const TMyColumn& c : cols) {
    TSchemaField f;
    f.Name = c.Name;
    if (custom) {
      if (c.OrgTable.isEmpty()) {
        info.clear();
        infoTable.clear();
      } else if (c.OrgTable != infoTable) {
        info = ColumnInfoOf(C, m, c.OrgTable, q);
        infoTable = c.OrgTable;
      }
    }
    const QString& infoName = f.Name;
    QString defaultText;
    bool expression = false, generated = false;
    for (const TColumnInfo& i : info) {
      if (i.Field != infoName) continue;
      defaultText = i.Default;
      expression = i.Expression;
      generated = i.Generated;
      f.SetDbDefault(i.Declared && !generated, i.Written);
      QString type = i.Type.toUpper();
      if (type.contains('(')) type = type.left(type.indexOf('('));
      f.DataTypeName = type;
      if ((type == "SET" || type == "ENUM") && i.Type.contains('(')) {
        const int open = i.Type.indexOf('(');
        const QString list = i.Type.mid(open + 1, i.Type.size() - open - 2);
        f.FieldTagValues = EnumTagValues(list);
        f.AllowedValues = EnumValues(list);
        f.AllowsSeveral = type == "SET";
      }
      break;
    }
    // A view's column is no key and is not numbered, whatever its table's column is.
    const bool autoInc = (c.Flags & AUTO_INCREMENT_FLAG) && !isView;
    f.AutoIncrement = autoInc;
    f.Generated = generated;
    f.ReadOnly = autoInc || generated || c.OrgTable.isEmpty();
    if (!f.ReadOnly) f.ADOAttributes |= adFldUpdatable;
    f.Required = c.Flags & NOT_NULL_FLAG;
    if (!f.Required) f.ADOAttributes |= adFldNullable;
    f.Size = c.Length;
    // A decimal's length counts its point and sign too; its precision is the size.
    if (c.Type == MYSQL_TYPE_NEWDECIMAL || c.Type == MYSQL_TYPE_DECIMAL) {
      f.Scale = c.Decimals;
      f.Size = qMax<qint64>(0, c.Length - (c.Decimals > 0 ? 1 : 0) - ((c.Flags & UNSIGNED_FLAG) ? 0 : 1));
    }
    if (c.Type == 254 && (c.Flags & ENUM_FLAG)) {
      f.NativeDataType = mtEnum;
    } else if (c.Type == 254 && (c.Flags & SET_FLAG)) {
      f.NativeDataType = mtSet;
    } else if (c.Type == 252) {
      if (f.DataTypeName.contains("tiny", Qt::CaseInsensitive)) {
        f.NativeDataType = mtTinyBlob;
      } else if (f.DataTypeName.contains("medium", Qt::CaseInsensitive)) {
        f.NativeDataType = mtMediumBlob;
      } else if (f.DataTypeName.contains("long", Qt::CaseInsensitive)) {
        f.NativeDataType = mtLongBlob;
      } else {
        f.NativeDataType = mtBlob;
      }
    } else {
      f.NativeDataType = c.Type;
    }
    f.ADODataType = MySqlTypeToAdoType(c.Type, c.Flags & UNSIGNED_FLAG,
                                       (c.Flags & BINARY_FLAG) && c.CharsetNr == 63, c.Length);
    const QString tn = f.DataTypeName.toUpper();
    if (tn == "TINYTEXT") {
      f.ADODataType = adVarChar;
      f.Size = 255;
    } else if (tn == "TEXT") {
      f.ADODataType = adLongVarChar;
      f.Size = 65535;
    } else if (tn == "MEDIUMTEXT") {
      f.ADODataType = adLongVarChar;
      f.Size = 16777215;
    } else if (tn == "LONGTEXT") {
      f.ADODataType = adLongVarChar;
      f.Size = -1;
    }
    // Before the catalog quoted literals, the default of a TEXT or BLOB column came as an
    // expression all the same: a literal in quotes.
    if (C.ServerVersion < 100207 && (tn.endsWith("TEXT") || tn.endsWith("BLOB"))) {
      defaultText = UnquoteMySqlLiteral(defaultText);
    }
    // A generated column has its expression, no default.
    if (generated) defaultText.clear();
    f.DefaultValue = NormalizeDefault(defaultText, f.ADODataType, C.ServerType, false, expression);
    f.Unique = (c.Flags & UNIQUE_KEY_FLAG) && !isView;
    if (!custom && !isView) {
      f.IsPrimaryKey = c.Flags & PRI_KEY_FLAG;
      if (f.IsPrimaryKey) keys << f.Name;
    }
    f.Zerofill = c.Flags & ZEROFILL_FLAG;
    table.Fields.push_back(std::move(f));
  }
  if (keys.size() > 1 && C.ServerVersion >= 50002) {
    QStringList ordered;
    for (const QString& k : KeyOrderOf(C, m, AName)) {
      if (keys.contains(k)) ordered << k;
    }
    if (ordered.size() == keys.size()) keys = ordered;
  }
  table.PKField = keys.join(',');
  return table;
}
