// PostgreSQL: table lists and fields through libpq on the connection's own PGconn. Catalog
// statements take names as bound parameters and find a table by its oid, so same-named
// tables in two schemas never mix; custom views are prepared and described, never run.
#include <libpq-fe.h>

#include <QHash>
#include <QSet>

#include "datamodule/tdmunidac.h"
#include "schemaengine/pgstatements.h"
#include "schemaengine/readers.h"
#include "schemaengine/sqlrules.h"
#include "schemaengine/typemaps.h"

namespace {

// Runs one statement in its constructor and owns the PGresult until destruction. Copying is
// deleted because two owners would clear the same result twice.
class TPgResult {
 public:
  // Parameters travel as text and the server infers their types. An empty QString is bound as an
  // empty string, not as NULL.
  TPgResult(PGconn* Conn, const QString& Sql, const QStringList& Params = {}) {
    const QByteArray text = Sql.toUtf8();
    std::vector<QByteArray> values;
    std::vector<const char*> ptrs;
    values.reserve(Params.size());
    for (const QString& p : Params) values.push_back(p.toUtf8());
    // These pointers reach into the byte arrays in values, which must therefore live until
    // PQexecParams returns.
    for (const QByteArray& v : values) ptrs.push_back(v.constData());
    // The last argument, 0, asks for results in text format; Bool and Int below depend on that.
    FRes = PQexecParams(Conn, text.constData(), int(ptrs.size()), nullptr, ptrs.data(), nullptr,
                        nullptr, 0);
    const ExecStatusType s = PQresultStatus(FRes);
    if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK) {
      // The message is copied before PQclear frees it. The clear is done by hand because a
      // destructor does not run for an object whose constructor throws.
      const QString err = QString::fromUtf8(PQresultErrorMessage(FRes)).trimmed();
      PQclear(FRes);
      FRes = nullptr;
      // When libpq could not even make a result, its message is empty and the connection holds the
      // reason.
      throw EDatabaseError(err.isEmpty() ? QString::fromUtf8(PQerrorMessage(Conn)).trimmed()
                                         : err);
    }
  }
  ~TPgResult() { PQclear(FRes); }
  TPgResult(const TPgResult&) = delete;
  TPgResult& operator=(const TPgResult&) = delete;

  int Rows() const { return PQntuples(FRes); }
  // Gives -1 when the result has no such column, which lets ReadTableRows test for optional ones.
  int Col(const char* Name) const { return PQfnumber(FRes, Name); }
  // A NULL reads as empty text here, so use IsNull where the two must be told apart.
  QString Text(int Row, int Col) const {
    return QString::fromUtf8(PQgetvalue(FRes, Row, Col), PQgetlength(FRes, Row, Col));
  }
  bool IsNull(int Row, int Col) const { return PQgetisnull(FRes, Row, Col); }
  bool Bool(int Row, int Col) const { return Text(Row, Col) == "t"; }
  // NULL or text that is no number gives 0.
  int Int(int Row, int Col) const { return Text(Row, Col).toInt(); }

 private:
  PGresult* FRes = nullptr;
};

// The connection is borrowed from the data module, so callers must not finish it. Throws when
// there is no module or no open connection.
PGconn* Conn(const TReadContext& C) {
  PGconn* c = C.Dm ? C.Dm->PgConnection() : nullptr;
  if (!c) throw EDatabaseError("No PostgreSQL database is open");
  return c;
}

// Maps the case-insensitive text type to text, so that the type and size rules treat both alike.
QString PgTypeName(const QString& TypName) {
  return TypName == "citext" ? QStringLiteral("text") : TypName;
}

}  // namespace

// Works in two modes: a blank DatabaseName lists the server's databases, any other name lists the
// tables of the database the connection is already on. The name itself is not used to switch
// databases.
void LoadPostgreSqlList(const TReadContext& C, const QString& DatabaseName, TListResult& Out) {
  PGconn* conn = Conn(C);
  if (DatabaseName.trimmed().isEmpty()) {
    TPgResult r(conn,
                "SELECT datname FROM pg_database WHERE datname NOT IN ('template0','template1') "
                "ORDER BY 1");
    const int c = r.Col("datname");
    for (int i = 0; i < r.Rows(); ++i) Out.Databases << r.Text(i, c);
    return;
  }
  const TPgStatement st = PgTableListStatement(C.ServerVersion, C.Schema);
  TPgResult r(conn, st.Sql, st.Params);
  const int cn = r.Col("tablename"), ct = r.Col("tabletype"), cs = r.Col("schemaname");
  for (int i = 0; i < r.Rows(); ++i) {
    TSchemaTableInfo t;
    t.Schema = r.Text(i, cs);
    t.Name = r.Text(i, cn);
    t.TableType = r.Text(i, ct) == "VIEW" ? 2 : 1;
    Out.Tables.push_back(t);
  }
}

namespace {

// Builds the field list of a custom view from the server's description of its result, then looks
// up the table columns behind it for what the description lacks: not null, default and identity.
TSchemaTable GetPgCustomView(const TReadContext& C, const QString& AName, const QString& ASQL) {
  PGconn* conn = Conn(C);
  const QString sql = AddRowLimit(CustomViewStatement(ASQL, false));
  const QByteArray text = sql.toUtf8();
  // Prepared (unnamed) and described: the statement never runs.
  PGresult* prep = PQprepare(conn, "", text.constData(), 0, nullptr);
  if (PQresultStatus(prep) != PGRES_COMMAND_OK) {
    // These are raw results without an owner object, so each way out has to clear them, and only
    // after the message is copied.
    const QString err = QString::fromUtf8(PQresultErrorMessage(prep)).trimmed();
    PQclear(prep);
    throw EDatabaseError(err);
  }
  PQclear(prep);
  // The description must be read before any TPgResult runs: PQexecParams uses the unnamed
  // statement too and would replace this one.
  PGresult* desc = PQdescribePrepared(conn, "");
  if (PQresultStatus(desc) != PGRES_COMMAND_OK) {
    const QString err = QString::fromUtf8(PQresultErrorMessage(desc)).trimmed();
    PQclear(desc);
    throw EDatabaseError(err);
  }
  struct TCol {
    QString Name;
    Oid Type;
    Oid Table;
    int TableCol;
    int Mod;
    int Size;
  };
  // Copied out in result order, so that desc can be cleared before the catalog queries that may
  // throw.
  std::vector<TCol> cols;
  for (int i = 0; i < PQnfields(desc); ++i) {
    cols.push_back({QString::fromUtf8(PQfname(desc, i)), PQftype(desc, i), PQftable(desc, i),
                    PQftablecol(desc, i), PQfmod(desc, i), PQfsize(desc, i)});
  }
  PQclear(desc);

  // One query fetches the type names for all columns, in place of a lookup per column.
  QHash<Oid, QString> typeNames;
  {
    TPgResult types(conn, "SELECT oid::integer, typname::varchar FROM pg_type");
    for (int i = 0; i < types.Rows(); ++i) {
      typeNames.insert(Oid(types.Text(i, 0).toUInt()), types.Text(i, 1));
    }
  }
  // What the originating columns say: not null, default, identity.
  struct TOriginCol {
    bool NotNull = false;
    QString Default;
    bool HasDefault = false;
    bool Identity = false;
  };
  // Keyed by table oid, then by column number within that table.
  QHash<Oid, QHash<int, TOriginCol>> origins;
  for (const TCol& c : cols) {
    // A computed column such as count(*) has table oid 0 and no origin. A table behind several
    // columns is queried once.
    if (c.Table == 0 || origins.contains(c.Table)) continue;
    const TPgStatement st = PgOriginColumnsStatement(C.ServerVersion, c.Table);
    TPgResult r(conn, st.Sql, st.Params);
    QHash<int, TOriginCol> m;
    for (int i = 0; i < r.Rows(); ++i) {
      TOriginCol o;
      o.NotNull = r.Bool(i, 1);
      // Taken from the NULL flag, since Text would give an empty string for a column without a
      // default.
      o.HasDefault = !r.IsNull(i, 2);
      o.Default = r.Text(i, 2);
      o.Identity = !r.Text(i, 3).isEmpty();
      m.insert(r.Int(i, 0), o);
    }
    origins.insert(c.Table, m);
  }

  TSchemaTable table;
  table.Name = AName;
  table.TableType = "CUSTOMVIEW";
  for (const TCol& c : cols) {
    TSchemaField f;
    f.Name = c.Name;
    TOriginCol o;
    // The column number must be found as well as the table; otherwise the field is handled like a
    // computed one.
    const bool hasOrigin = c.Table != 0 && origins.value(c.Table).contains(c.TableCol);
    if (hasOrigin) o = origins.value(c.Table).value(c.TableCol);
    // A serial column is known by its default, for example nextval('t_id_seq'::regclass); an
    // identity column has its own mark.
    f.AutoIncrement = hasOrigin && (o.Identity || (o.HasDefault && o.Default.startsWith("nextval(")));
    // A field with no column behind it cannot be written back, and an auto-numbered one gets its
    // value from the server.
    f.ReadOnly = f.AutoIncrement || !hasOrigin;
    if (!f.ReadOnly) f.ADOAttributes |= adFldUpdatable;
    // An auto-numbered column is not null in the table but needs no value from the user, so it is
    // not required.
    f.Required = hasOrigin && o.NotNull && !f.AutoIncrement;
    if (!f.Required) f.ADOAttributes |= adFldNullable;
    f.NativeDataType = int(c.Type);
    f.DataTypeName = PgTypeName(typeNames.value(c.Type));
    f.ADODataType = PgColumnTypeToAdoType(f.DataTypeName, QString(), QString());
    // Both numbers are needed: for varchar(10) libpq reports size -1 and modifier 14, the length
    // plus 4.
    f.Size = PgColumnSize(f.DataTypeName, c.Size, c.Mod);
    f.DefaultValue = NormalizeDefault(o.Default, f.ADODataType, C.ServerType, false);
    table.Fields.push_back(std::move(f));
  }
  return table;
}

}  // namespace

namespace {

// One column as the catalog gives it, before any mapping to field types.
struct TPgColRow {
  QString Name, TypName, Identity, Generated, TypType, BaseTypName, EnumLabels;
  int AttLen, TypMod, AttNum;
  bool NotNull, HasDef;
  QString TypId;
};
// One row per column of a key: a key over (a, b) gives two rows, both with Count 2.
struct TPgKeyRow {
  QString Column;
  bool Unique, Primary;
  int Count;
};
// What BuildPgTable needs for one table; Defaults is keyed by column number (attnum).
struct TPgTableRows {
  std::vector<TPgColRow> Cols;
  QHash<int, QString> Defaults;
  std::vector<TPgKeyRow> Keys;
};

// Rows of the three catalog statements, grouped by the table's oid.
QHash<QString, TPgTableRows> ReadTableRows(PGconn* conn, int Version, const QString& Oid,
                                           bool Many) {
  // Oid holds a single number, or an array literal such as {16385,16390} when Many is set. The
  // result is keyed by the relid text, so one call serves one table or a whole prefetch.
  QHash<QString, TPgTableRows> out;
  const TPgStatement defs = PgDefaultsStatement(Version, Oid, Many);
  const TPgStatement keys = PgKeysStatement(Version, Oid, Many);
  const TPgStatement cols = PgColumnsStatement(Version, Oid, Many);
  {
    TPgResult rd(conn, defs.Sql, defs.Params);
    const int cr = rd.Col("relid");
    // Indexing out creates the table's entry on first use, so the three statements can fill it in
    // any order. Columns 0 and 1 are the column number and the default's expression.
    for (int i = 0; i < rd.Rows(); ++i) out[rd.Text(i, cr)].Defaults.insert(rd.Int(i, 0), rd.Text(i, 1));
  }
  {
    TPgResult rk(conn, keys.Sql, keys.Params);
    const int cc = rk.Col("column_name"), cu = rk.Col("unique_key"), cp = rk.Col("primary_key"),
              cn = rk.Col("column_count"), cr = rk.Col("relid");
    for (int i = 0; i < rk.Rows(); ++i) {
      out[rk.Text(i, cr)].Keys.push_back(
          {rk.Text(i, cc), rk.Bool(i, cu), rk.Bool(i, cp), rk.Int(i, cn)});
    }
  }
  TPgResult rc(conn, cols.Sql, cols.Params);
  const int cName = rc.Col("attname"), cType = rc.Col("typname"), cLen = rc.Col("attlen"),
            cMod = rc.Col("atttypmod"), cNotNull = rc.Col("attnotnull"),
            cHasDef = rc.Col("atthasdef"), cNum = rc.Col("attnum"), cTypId = rc.Col("atttypid"),
            cIdent = rc.Col("attidentity"), cRel = rc.Col("relid"),
            cGen = rc.Col("attgenerated"), cTypType = rc.Col("typtype"),
            cBase = rc.Col("basetypname"), cTypTypMod = rc.Col("typtypmod"),
            cEnum = rc.Col("enumlabels");
  for (int i = 0; i < rc.Rows(); ++i) {
    TPgColRow r;
    r.Name = rc.Text(i, cName);
    r.TypName = rc.Text(i, cType);
    // The result may come without attidentity, in which case no column counts as identity.
    r.Identity = cIdent >= 0 ? rc.Text(i, cIdent) : QString();
    r.AttLen = rc.Int(i, cLen);
    r.TypMod = rc.Int(i, cMod);
    // A domain column keeps the domain's modifier (varchar(10) over a domain).
    if (r.TypMod < 0 && cTypTypMod >= 0) r.TypMod = rc.Int(i, cTypTypMod);
    r.Generated = rc.Text(i, cGen);
    r.TypType = rc.Text(i, cTypType);
    r.BaseTypName = rc.Text(i, cBase);
    r.EnumLabels = rc.Text(i, cEnum);
    r.AttNum = rc.Int(i, cNum);
    r.NotNull = rc.Bool(i, cNotNull);
    r.HasDef = rc.Bool(i, cHasDef);
    r.TypId = rc.Text(i, cTypId);
    out[rc.Text(i, cRel)].Cols.push_back(r);
  }
  return out;
}

// Turns the catalog rows of one table into its fields and key. It runs no query, so cached and
// freshly read rows give the same result.
TSchemaTable BuildPgTable(const TReadContext& C, const QString& AName, const TPgTableRows& Rows) {
  TSchemaTable table;
  table.Name = AName;
  table.TableType = "TABLE";
  for (const TPgColRow& r : Rows.Cols) {
    TSchemaField f;
    f.Name = r.Name;
    // A domain's size follows from its base type, while the field keeps the domain's own type
    // name.
    const bool domain = r.TypType == "d";
    f.DataTypeName = PgTypeName(r.TypName);
    f.ADODataType = PgColumnTypeToAdoType(f.DataTypeName, r.TypType, PgTypeName(r.BaseTypName));
    f.Size = PgColumnSize(domain ? PgTypeName(r.BaseTypName) : f.DataTypeName, r.AttLen, r.TypMod);
    // An enum is stored as an oid: its size says nothing of its values' length.
    if (r.TypType == "e") {
      f.FieldTagValues = EnumTagValues(r.EnumLabels);
      f.Size = 0;
    }
    // A generated column's pg_attrdef row is its expression, not a default.
    const bool generated = !r.Generated.isEmpty();
    // Kept unnormalized because the serial test below looks for the nextval( prefix in the
    // server's own text.
    QString raw;
    if (r.HasDef && !generated) {
      raw = Rows.Defaults.value(r.AttNum);
      f.DefaultValue = NormalizeDefault(raw, f.ADODataType, C.ServerType, false);
    }
    for (const TPgKeyRow& k : Rows.Keys) {
      if (k.Column != f.Name) continue;
      if (k.Primary) f.IsPrimaryKey = true;
      // In a unique key over (a, b) neither column is unique by itself, so only a single-column
      // key sets the flag.
      if (k.Unique && k.Count == 1) f.Unique = true;
    }
    // Identity columns are numbered by the server as serial ones are, also inside a key of
    // more columns.
    f.AutoIncrement = !r.Identity.isEmpty() ||
                      (f.IsPrimaryKey && r.HasDef && raw.startsWith("nextval("));
    // GENERATED BY DEFAULT AS IDENTITY ("d") takes given values; ALWAYS ("a") does not.
    f.ReadOnly = generated || (f.AutoIncrement && r.Identity != "d");
    if (!f.ReadOnly) f.ADOAttributes |= adFldUpdatable;
    // Follows the column's not-null mark alone; unlike in a custom view, an auto-numbered column
    // stays required here.
    f.Required = r.NotNull;
    if (!f.Required) f.ADOAttributes |= adFldNullable;
    f.NativeDataType = r.TypId.toInt();
    table.Fields.push_back(std::move(f));
  }
  // The key's own column order, as the key rows come.
  QStringList pk;
  for (const TPgKeyRow& k : Rows.Keys) {
    // The test for contained names keeps a column from entering the list twice when more than one
    // key row names it.
    if (k.Primary && !pk.contains(k.Column)) pk << k.Column;
  }
  table.PKField = pk.join(',');
  return table;
}

// The separator keeps pairs apart: without it, schema "ab" with table "c" and schema "a" with
// table "bc" would both give "abc".
QString CacheKey(const QString& Schema, const QString& Name) { return Schema + QChar(0x1f) + Name; }

}  // namespace

// Catalog rows read ahead for many tables, which GetPostgreSqlTable finds through the read
// context. It is a snapshot: later changes in the database do not show in it.
struct TCatalogCache {
  QHash<QString, QString> Oids;  // schema and name to oid
  QHash<QString, TPgTableRows> Rows;
};

// Reads the rows of all listed tables with four statements in total. Without the cache each table
// costs four of its own, so 100 tables would take 400.
std::shared_ptr<TCatalogCache> PrefetchCatalog(const TReadContext& C,
                                               const std::vector<TSchemaTableInfo>& Tables) {
  // A null result means no cache, and tables are then read one by one. A single table would gain
  // nothing from it.
  if (C.Kind.IsMySql || !C.Kind.IsPostgreSql || Tables.size() < 2) return nullptr;
  PGconn* conn = Conn(C);
  auto cache = std::make_shared<TCatalogCache>();
  const TPgStatement all = PgTableOidsStatement(C.ServerVersion);
  TPgResult r(conn, all.Sql, all.Params);
  QSet<QString> wanted;
  for (const TSchemaTableInfo& t : Tables) wanted.insert(CacheKey(t.Schema, t.Name));
  QStringList oids;
  for (int i = 0; i < r.Rows(); ++i) {
    const QString key = CacheKey(r.Text(i, 1), r.Text(i, 2));
    // The statement returns tables beyond the requested ones; only those in the caller's list are
    // kept.
    if (!wanted.contains(key)) continue;
    cache->Oids.insert(key, r.Text(i, 0));
    oids << r.Text(i, 0);  // numbers only: a safe array literal
  }
  cache->Rows = ReadTableRows(conn, C.ServerVersion, "{" + oids.join(',') + "}", true);
  return cache;
}

// Tries the sources in order: a given SQL text makes it a custom view, then the cache is asked,
// then the server. A table not in the cache is no error but simply looked up.
TSchemaTable GetPostgreSqlTable(const TReadContext& C, const QString& AName, const QString& ASQL) {
  if (!ASQL.isEmpty()) return GetPgCustomView(C, AName, ASQL);
  if (C.Cache) {
    // Servers before 7.3 have no schemas, so their key has an empty schema part.
    const QString key = CacheKey(C.ServerVersion < 70300 ? QString() : C.Schema, AName);
    if (C.Cache->Oids.contains(key)) {
      return BuildPgTable(C, AName, C.Cache->Rows.value(C.Cache->Oids.value(key)));
    }
  }
  PGconn* conn = Conn(C);
  const TPgStatement find = PgTableOidStatement(C.ServerVersion, AName, C.Schema);
  QString oid;
  {
    TPgResult r(conn, find.Sql, find.Params);
    if (r.Rows() == 0) {
      TSchemaTable table;  // not in this schema: a table without fields
      table.Name = AName;
      table.TableType = "TABLE";
      return table;
    }
    oid = r.Text(0, 0);
  }
  // The rows come back keyed by relid text, so the same oid string picks them out. A table without
  // columns gives an empty entry and thus no fields.
  return BuildPgTable(C, AName, ReadTableRows(conn, C.ServerVersion, oid, false).value(oid));
}
