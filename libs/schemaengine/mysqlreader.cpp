// MySQL/MariaDB: table lists and fields through the connection's MYSQL handle. Statements
// are prepared and their result columns described (the protocol's column definitions),
// so a custom view is never run; a whole schema's tables on MariaDB are described from the
// catalog the same way (see DescribedColumn).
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
  // A cell of ASCII words or digits (a catalog's type name, flag or number), unconverted.
  QLatin1StringView Word(int I) const { return FRow[I] ? QLatin1StringView(FRow[I], qsizetype(FLens[I])) : QLatin1StringView(); }
  qint64 Number(int I) const { return FRow[I] ? QByteArrayView(FRow[I], qsizetype(FLens[I])).toLongLong() : 0; }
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
// added, one table's. The whole schema's read adds what describes a column as a statement's
// result would (kDescribedColumns, from index 5 on).
#define MY_CATALOG_COLUMNS "SELECT COLUMN_NAME, COLUMN_TYPE, COLUMN_DEFAULT, EXTRA, TABLE_NAME"
#define MY_CATALOG_FROM " FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()"
constexpr const char* kColumnsQuery = MY_CATALOG_COLUMNS MY_CATALOG_FROM;
constexpr const char* kDescribedColumnsQuery =
    MY_CATALOG_COLUMNS
    ", DATA_TYPE, IS_NULLABLE, COLUMN_KEY, CHARACTER_MAXIMUM_LENGTH, CHARACTER_OCTET_LENGTH, "
    "NUMERIC_PRECISION, NUMERIC_SCALE, DATETIME_PRECISION, CHARACTER_SET_NAME" MY_CATALOG_FROM;
#undef MY_CATALOG_COLUMNS
#undef MY_CATALOG_FROM

TColumnInfo CatalogColumn(const TMyResult& R, int Version) {
  TColumnInfo i = ColumnInfo(R.Text(0), R.Text(1), R.Text(2), !R.IsNull(2));
  const QString extra = R.Text(3);
  ReadCatalogDefault(Version, extra, R.IsNull(2), i);
  for (const char* g : {"VIRTUAL", "STORED", "PERSISTENT"}) {
    if (extra.contains(QLatin1String(g), Qt::CaseInsensitive)) i.Generated = true;
  }
  return i;
}

// The catalog's test for one table of the connection's database by its exact name: the plain
// equality lets the server look the table up instead of listing the schema, BINARY keeps
// the case.
QString NameTest(MYSQL* M, const QString& Table) {
  const QString name = "'" + Escaped(M, Table) + "'";
  return " AND TABLE_NAME = " + name + " AND BINARY TABLE_NAME = " + name;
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
  TMyResult r(M, QString(kColumnsQuery) + NameTest(M, Table) + " ORDER BY ORDINAL_POSITION");
  while (r.Next()) info.push_back(CatalogColumn(r, Version));
  return info;
}

// True when the name is a view of the connection's database: its columns carry no keys.
bool IsMySqlView(MYSQL* M, int Version, const QString& Table) {
  if (Version < 50002) return false;
  TMyResult r(M,
              "SELECT TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()" +
                  NameTest(M, Table));
  return r.Next() && r.Text(0).contains("VIEW", Qt::CaseInsensitive);
}

// The primary key's columns in the key's own order.
QStringList MySqlKeyOrder(MYSQL* M, const QString& Table) {
  TMyResult r(M,
              "SELECT COLUMN_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE()" +
                  NameTest(M, Table) + " AND INDEX_NAME = 'PRIMARY' ORDER BY SEQ_IN_INDEX");
  QStringList out;
  while (r.Next()) out << r.Text(0);
  return out;
}

// MariaDB's catalog reads each table's definition only (its .frm), while describing a statement
// over the table opens the table in its engine. Past the server's table caches (a few hundred
// to two thousand tables by default) every such open reads the table afresh, so a whole
// schema's read describes its tables' columns from the catalog instead, the way the server
// describes them as a result's columns: type code, flags, length in characters (in the
// results' character set, as the reader divides it) and decimals. A column of a kind not
// known here (a plugin type) leaves its table to be described by a statement. Views are
// always described by a statement: their columns carry what their tables' columns carry.
constexpr int kDescribedFrom = 100300;  // the rules below are MariaDB's (10.3 on)

// The unique indexes of a table in the catalog's order: their columns by position.
struct TMyUniqueIndex {
  QString Name;
  QStringList Columns;
};

// A catalog type name's result type code, and the flags its kind carries whatever the column
// declares (the server marks BIT, YEAR and TIMESTAMP unsigned, YEAR zero-filled, and the
// binary character set's kinds binary).
struct TDescribedKind {
  const char* Name;
  int Type;
  unsigned Flags;
  bool Number = false;  // takes UNSIGNED and ZEROFILL from its declaration
};
constexpr TDescribedKind kDescribedKinds[] = {
    {"tinyint", MYSQL_TYPE_TINY, 0, true},
    {"smallint", MYSQL_TYPE_SHORT, 0, true},
    {"mediumint", MYSQL_TYPE_INT24, 0, true},
    {"int", MYSQL_TYPE_LONG, 0, true},
    {"bigint", MYSQL_TYPE_LONGLONG, 0, true},
    {"float", MYSQL_TYPE_FLOAT, 0, true},
    {"double", MYSQL_TYPE_DOUBLE, 0, true},
    {"decimal", MYSQL_TYPE_NEWDECIMAL, 0, true},
    {"bit", MYSQL_TYPE_BIT, UNSIGNED_FLAG},
    {"year", MYSQL_TYPE_YEAR, UNSIGNED_FLAG | ZEROFILL_FLAG},
    {"date", MYSQL_TYPE_DATE, BINARY_FLAG},
    {"time", MYSQL_TYPE_TIME, BINARY_FLAG},
    {"datetime", MYSQL_TYPE_DATETIME, BINARY_FLAG},
    {"timestamp", MYSQL_TYPE_TIMESTAMP, UNSIGNED_FLAG | BINARY_FLAG},
    {"char", MYSQL_TYPE_STRING, 0},
    {"varchar", MYSQL_TYPE_VAR_STRING, 0},
    {"binary", MYSQL_TYPE_STRING, BINARY_FLAG},
    {"varbinary", MYSQL_TYPE_VAR_STRING, BINARY_FLAG},
    {"enum", MYSQL_TYPE_STRING, ENUM_FLAG},
    {"set", MYSQL_TYPE_STRING, SET_FLAG},
    {"tinytext", MYSQL_TYPE_BLOB, 0},
    {"text", MYSQL_TYPE_BLOB, 0},
    {"mediumtext", MYSQL_TYPE_BLOB, 0},
    {"longtext", MYSQL_TYPE_BLOB, 0},
    {"tinyblob", MYSQL_TYPE_BLOB, BINARY_FLAG},
    {"blob", MYSQL_TYPE_BLOB, BINARY_FLAG},
    {"mediumblob", MYSQL_TYPE_BLOB, BINARY_FLAG},
    {"longblob", MYSQL_TYPE_BLOB, BINARY_FLAG},
    {"geometry", MYSQL_TYPE_GEOMETRY, BINARY_FLAG},
    {"point", MYSQL_TYPE_GEOMETRY, BINARY_FLAG},
    {"linestring", MYSQL_TYPE_GEOMETRY, BINARY_FLAG},
    {"polygon", MYSQL_TYPE_GEOMETRY, BINARY_FLAG},
    {"multipoint", MYSQL_TYPE_GEOMETRY, BINARY_FLAG},
    {"multilinestring", MYSQL_TYPE_GEOMETRY, BINARY_FLAG},
    {"multipolygon", MYSQL_TYPE_GEOMETRY, BINARY_FLAG},
    {"geometrycollection", MYSQL_TYPE_GEOMETRY, BINARY_FLAG},
};

// The "(M)" or "(M,D)" of a column type such as "int(11) unsigned" or "double(10,2)".
std::optional<std::pair<qint64, int>> TypeWidth(const QString& ColumnType) {
  const int open = ColumnType.indexOf('('), close = ColumnType.indexOf(')');
  if (open < 0 || close < open) return std::nullopt;
  const QStringList parts = ColumnType.mid(open + 1, close - open - 1).split(',');
  bool ok = false;
  const qint64 m = parts[0].toLongLong(&ok);
  if (!ok) return std::nullopt;
  return std::make_pair(m, parts.size() > 1 ? parts[1].toInt() : 0);
}

// A column of the catalog row (the described columns' query, already read into Info) as a
// result would describe it, or nothing when its kind is not known here.
std::optional<TMyColumn> DescribedColumn(const TMyResult& R, const TColumnInfo& Info, const QString& Table,
                                         unsigned ResultsMaxLen) {
  const QLatin1StringView dataType = R.Word(5), key = R.Word(7);
  const TDescribedKind* kind = nullptr;
  for (const TDescribedKind& k : kDescribedKinds) {
    if (dataType.compare(QLatin1StringView(k.Name), Qt::CaseInsensitive) == 0) {
      kind = &k;
      break;
    }
  }
  if (!kind) return std::nullopt;
  TMyColumn c;
  c.Name = c.OrgName = Info.Field;
  c.OrgTable = Table;
  c.Type = kind->Type;
  c.Flags = kind->Flags;
  if (R.Word(6) == QLatin1StringView("NO")) c.Flags |= NOT_NULL_FLAG;
  if (key == QLatin1StringView("PRI")) c.Flags |= PRI_KEY_FLAG;
  if (key == QLatin1StringView("UNI")) c.Flags |= UNIQUE_KEY_FLAG;
  if (R.Word(3).contains(QLatin1StringView("auto_increment"), Qt::CaseInsensitive)) c.Flags |= AUTO_INCREMENT_FLAG;
  // Numbers only: an ENUM's or SET's values may hold the words.
  if (kind->Number) {
    if (Info.Type.contains(QLatin1StringView(" unsigned"), Qt::CaseInsensitive)) c.Flags |= UNSIGNED_FLAG;
    if (Info.Type.contains(QLatin1StringView(" zerofill"), Qt::CaseInsensitive)) c.Flags |= ZEROFILL_FLAG | UNSIGNED_FLAG;
  }
  const bool text = !R.IsNull(13);  // a character set of its own
  c.CharsetNr = 63;
  const qint64 precision = R.Number(10), scale = R.Number(11), fraction = R.Number(12);
  switch (c.Type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG: {
      const auto width = TypeWidth(Info.Type);
      if (!width) return std::nullopt;
      c.Length = width->first;
      break;
    }
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
      if (const auto width = TypeWidth(Info.Type)) {
        c.Length = width->first;
        c.Decimals = width->second;
      } else {
        c.Length = c.Type == MYSQL_TYPE_FLOAT ? 12 : 22;
        c.Decimals = 31;  // no fixed number of decimals
      }
      break;
    case MYSQL_TYPE_NEWDECIMAL:
      // The length counts the point and the sign too.
      c.Length = precision + (scale > 0 ? 1 : 0) + ((c.Flags & UNSIGNED_FLAG) ? 0 : 1);
      c.Decimals = int(scale);
      break;
    case MYSQL_TYPE_BIT: c.Length = precision; break;
    case MYSQL_TYPE_YEAR: c.Length = 4; break;
    case MYSQL_TYPE_DATE: c.Length = 10; break;
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
      c.Length = (c.Type == MYSQL_TYPE_TIME ? 10 : 19) + (fraction > 0 ? fraction + 1 : 0);
      c.Decimals = int(fraction);
      break;
    case MYSQL_TYPE_GEOMETRY: c.Length = 4294967295LL; break;
    default:
      if (!text) {
        c.Length = R.Number(9);  // bytes
        break;
      }
      {
        // Text is sent in the results' character set: a TEXT column's bytes as as many
        // characters (at the column's fewest bytes per character), another column's characters.
        qint64 chars = R.Number(8);
        if (c.Type == MYSQL_TYPE_BLOB) {
          const QByteArray charset(R.Word(13).data(), R.Word(13).size());
          const MARIADB_CHARSET_INFO* cs = mariadb_get_charset_by_name(charset.constData());
          if (!cs || cs->char_minlen == 0) return std::nullopt;
          chars = R.Number(9) / cs->char_minlen;
        }
        c.Length = qMin<qint64>(chars * ResultsMaxLen, 4294967295LL) / ResultsMaxLen;
        c.CharsetNr = 0;  // the results' character set, not binary
      }
  }
  return c;
}

// The bytes per character of the results' character set, or 0 where the catalog describes no
// column: before MariaDB 10.3, or results unconverted or binary.
unsigned ResultsMaxLen(MYSQL* M, int Version) {
  if (Version < kDescribedFrom) return 0;
  TMyResult r(M, "SELECT @@character_set_results");
  if (!r.Next() || r.IsNull(0)) return 0;
  const MARIADB_CHARSET_INFO* cs = mariadb_get_charset_by_name(r.Text(0).toUtf8().constData());
  return cs && cs->nr != 63 ? cs->char_maxlen : 0;
}

}  // namespace

// The whole schema's catalog rows, by the table's exact name: one statement for all tables
// instead of one per table (a name test per table makes the server list the schema each time).
// Whether a table is a view comes from the table list; the key's order comes from the unique
// indexes read with the columns (on older servers it is asked for, once for every table, only
// when a table has a key of several columns).
struct TMyCatalogCache : TCatalogCache {
  QHash<QString, std::vector<TColumnInfo>> Columns;  // every table the cache read
  QHash<QString, std::vector<TMyColumn>> Described;  // the tables the catalog describes whole
  mutable std::optional<QHash<QString, QStringList>> Keys;
};

namespace {

// The unique indexes of every table, in the catalog's order.
QHash<QString, std::vector<TMyUniqueIndex>> UniqueIndexes(MYSQL* M) {
  QHash<QString, std::vector<TMyUniqueIndex>> out;
  TMyResult r(M,
              "SELECT TABLE_NAME, INDEX_NAME, COLUMN_NAME, SEQ_IN_INDEX FROM information_schema.STATISTICS "
              "WHERE TABLE_SCHEMA = DATABASE() AND NON_UNIQUE = 0");
  while (r.Next()) {
    std::vector<TMyUniqueIndex>& indexes = out[r.Text(0)];
    const QString name = r.Text(1);
    if (indexes.empty() || indexes.back().Name != name) indexes.push_back({name, {}});
    QStringList& columns = indexes.back().Columns;
    const int seq = r.Text(3).toInt();
    while (columns.size() < seq) columns << QString();
    if (seq > 0) columns[seq - 1] = r.Text(2);
  }
  return out;
}

// The columns a unique index of their own marks unique besides the primary key (a key column is
// marked so too): the primary key is the index named so or, where none is, the first unique
// index of key columns only (the one the server takes as the key).
QSet<QString> UniqueAlone(const std::vector<TMyUniqueIndex>& Indexes, const QSet<QString>& KeyColumns) {
  const TMyUniqueIndex* primary = nullptr;
  for (const TMyUniqueIndex& i : Indexes) {
    if (i.Name == QLatin1String("PRIMARY")) primary = &i;
  }
  for (const TMyUniqueIndex& i : Indexes) {
    if (primary) break;
    bool allKeys = true;
    for (const QString& c : i.Columns) allKeys = allKeys && KeyColumns.contains(c);
    if (allKeys) primary = &i;
  }
  QSet<QString> out;
  for (const TMyUniqueIndex& i : Indexes) {
    if (&i != primary && i.Columns.size() == 1) out << i.Columns[0];
  }
  return out;
}

}  // namespace

std::shared_ptr<TCatalogCache> PrefetchMySqlCatalog(const TReadContext& C,
                                                    const std::vector<TSchemaTableInfo>& Tables) {
  if (C.ServerVersion < 50002) return nullptr;
  MYSQL* m = Conn(C);
  auto cache = std::make_shared<TMyCatalogCache>();
  const unsigned maxLen = ResultsMaxLen(m, C.ServerVersion);
  if (maxLen == 0) {
    TMyResult r(m, QString(kColumnsQuery) + " ORDER BY ORDINAL_POSITION");
    while (r.Next()) cache->Columns[r.Text(4)].push_back(CatalogColumn(r, C.ServerVersion));
    return cache;
  }
  const QHash<QString, std::vector<TMyUniqueIndex>> indexes = UniqueIndexes(m);
  QHash<QString, QStringList> keys;
  for (auto i = indexes.begin(); i != indexes.end(); ++i) {
    for (const TMyUniqueIndex& index : i.value()) {
      if (index.Name == QLatin1String("PRIMARY")) keys[i.key()] = index.Columns;
    }
  }
  cache->Keys = std::move(keys);
  QSet<QString> undescribed;  // tables with a column of a kind not known here
  QHash<QString, QSet<QString>> keyColumns;
  TMyResult r(m, QString(kDescribedColumnsQuery) + " ORDER BY ORDINAL_POSITION");
  while (r.Next()) {
    const QString table = r.Text(4);
    std::vector<TColumnInfo>& columns = cache->Columns[table];
    columns.push_back(CatalogColumn(r, C.ServerVersion));
    // A column hidden from SELECT * is no result column.
    if (r.Word(3).contains(QLatin1StringView("INVISIBLE"), Qt::CaseInsensitive) || undescribed.contains(table)) continue;
    if (std::optional<TMyColumn> c = DescribedColumn(r, columns.back(), table, maxLen)) {
      if (c->Flags & PRI_KEY_FLAG) keyColumns[table] << c->Name;
      cache->Described[table].push_back(std::move(*c));
    } else {
      undescribed << table;
      cache->Described.remove(table);
    }
  }
  // The catalog names a key column PRI only, though a unique index of its own marks it unique too.
  for (auto t = cache->Described.begin(); t != cache->Described.end(); ++t) {
    const auto keyed = keyColumns.constFind(t.key());
    if (keyed == keyColumns.cend()) continue;
    const QSet<QString> alone = UniqueAlone(indexes.value(t.key()), *keyed);
    for (TMyColumn& c : t.value()) {
      if ((c.Flags & PRI_KEY_FLAG) && alone.contains(c.Name)) c.Flags |= UNIQUE_KEY_FLAG;
    }
  }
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

// A table's result columns as the catalog describes them, or null where a statement must.
const std::vector<TMyColumn>* DescribedOf(const TReadContext& C, const QString& Table) {
  const TMyCatalogCache* cache = Cached(C, Table);
  if (!cache) return nullptr;
  const auto d = cache->Described.constFind(Table);
  return d == cache->Described.cend() ? nullptr : &*d;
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
  const std::vector<TMyColumn>* described = custom || isView ? nullptr : DescribedOf(C, AName);
  const std::vector<TMyColumn> cols = described ? *described : Describe(m, sql);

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
