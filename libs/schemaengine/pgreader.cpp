// PostgreSQL: table lists and fields through libpq on the connection's own PGconn. Catalog
// statements take names as bound parameters and find a table by its oid, so same-named
// tables in two schemas never mix; custom views are prepared and described, never run.
#include <libpq-fe.h>

#include <cstdlib>

#include <QHash>
#include <QSet>

#include "libs/datamodule/tdmunidac.h"
#include "libs/schemaengine/pgstatements.h"
#include "libs/schemaengine/readers.h"
#include "libs/schemaengine/sqlrules.h"
#include "libs/schemaengine/typemaps.h"

namespace {

class TPgResult {
 public:
  TPgResult(PGconn* Conn, const QString& Sql, const QStringList& Params = {}) {
    const QByteArray text = Sql.toUtf8();
    std::vector<QByteArray> values;
    std::vector<const char*> ptrs;
    values.reserve(Params.size());
    for (const QString& p : Params) values.push_back(p.toUtf8());
    for (const QByteArray& v : values) ptrs.push_back(v.constData());
    FRes = PQexecParams(Conn, text.constData(), int(ptrs.size()), nullptr, ptrs.data(), nullptr,
                        nullptr, 0);
    const ExecStatusType s = PQresultStatus(FRes);
    if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK) {
      const QString err = QString::fromUtf8(PQresultErrorMessage(FRes)).trimmed();
      PQclear(FRes);
      FRes = nullptr;
      throw EDatabaseError(err.isEmpty() ? QString::fromUtf8(PQerrorMessage(Conn)).trimmed()
                                         : err);
    }
  }
  ~TPgResult() { PQclear(FRes); }
  TPgResult(const TPgResult&) = delete;
  TPgResult& operator=(const TPgResult&) = delete;

  int Rows() const { return PQntuples(FRes); }
  int Col(const char* Name) const { return PQfnumber(FRes, Name); }
  QString Text(int Row, int Col) const {
    return QString::fromUtf8(PQgetvalue(FRes, Row, Col), PQgetlength(FRes, Row, Col));
  }
  bool IsNull(int Row, int Col) const { return PQgetisnull(FRes, Row, Col); }
  const char* Raw(int Row, int Col) const { return PQgetvalue(FRes, Row, Col); }
  bool Bool(int Row, int Col) const { return PQgetlength(FRes, Row, Col) == 1 && *Raw(Row, Col) == 't'; }
  int Int(int Row, int Col) const { return Text(Row, Col).toInt(); }

 private:
  PGresult* FRes = nullptr;
};

PGconn* Conn(const TReadContext& C) {
  PGconn* c = C.Dm ? C.Dm->PgConnection() : nullptr;
  if (!c) throw EDatabaseError("No PostgreSQL database is open");
  return c;
}

QString PgTypeName(const QString& TypName) {
  return TypName == "citext" ? QStringLiteral("text") : TypName;
}

}  // namespace

// Every catalog row the read draws on gets a new xmin when it is written, and a dropped one
// lowers the count: their count and the sum of their xmins change with any change of the
// schemas read. One statement over the catalog, no table data.
QString PostgreSqlChangeMarker(const TReadContext& C) {
  if (C.ServerVersion < 70300) return QString();
  QStringList parts;
  for (const QString& p : C.Schema.split(',')) {
    if (!p.trimmed().isEmpty()) parts << p.trimmed();
  }
  TPgResult r(Conn(C),
              "WITH s AS (SELECT oid FROM pg_catalog.pg_namespace WHERE CASE WHEN $1 = '' THEN nspname NOT IN "
              "('pg_catalog','information_schema') ELSE nspname = ANY (string_to_array($1, ',')) END), "
              "u AS (SELECT oid FROM pg_catalog.pg_namespace WHERE nspname NOT IN ('pg_catalog','information_schema')), "
              "r AS (SELECT oid, xmin FROM pg_catalog.pg_class WHERE relnamespace IN (SELECT oid FROM s)), "
              "m AS (SELECT xmin FROM r "
              "UNION ALL SELECT xmin FROM pg_catalog.pg_attribute WHERE attrelid IN (SELECT oid FROM r) "
              "UNION ALL SELECT xmin FROM pg_catalog.pg_attrdef WHERE adrelid IN (SELECT oid FROM r) "
              "UNION ALL SELECT xmin FROM pg_catalog.pg_constraint WHERE conrelid IN (SELECT oid FROM r) "
              "UNION ALL SELECT xmin FROM pg_catalog.pg_index WHERE indrelid IN (SELECT oid FROM r) "
              "UNION ALL SELECT xmin FROM pg_catalog.pg_rewrite WHERE ev_class IN (SELECT oid FROM r) "
              "UNION ALL SELECT xmin FROM pg_catalog.pg_type WHERE typnamespace IN (SELECT oid FROM u) "
              "UNION ALL SELECT e.xmin FROM pg_catalog.pg_enum e JOIN pg_catalog.pg_type t ON t.oid = e.enumtypid "
              "WHERE t.typnamespace IN (SELECT oid FROM u)) "
              "SELECT count(*)::text || ':' || coalesce(sum(xmin::text::bigint), 0)::text FROM m",
              {parts.join(',')});
  return r.Rows() == 1 ? r.Text(0, 0) : QString();
}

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

TSchemaTable GetPgCustomView(const TReadContext& C, const QString& AName, const QString& ASQL) {
  PGconn* conn = Conn(C);
  const QString sql = AddRowLimit(CustomViewStatement(ASQL, false));
  const QByteArray text = sql.toUtf8();
  // Prepared (unnamed) and described: the statement never runs.
  PGresult* prep = PQprepare(conn, "", text.constData(), 0, nullptr);
  if (PQresultStatus(prep) != PGRES_COMMAND_OK) {
    const QString err = QString::fromUtf8(PQresultErrorMessage(prep)).trimmed();
    PQclear(prep);
    throw EDatabaseError(err);
  }
  PQclear(prep);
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
  std::vector<TCol> cols;
  for (int i = 0; i < PQnfields(desc); ++i) {
    cols.push_back({QString::fromUtf8(PQfname(desc, i)), PQftype(desc, i), PQftable(desc, i),
                    PQftablecol(desc, i), PQfmod(desc, i), PQfsize(desc, i)});
  }
  PQclear(desc);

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
    bool ByDefault = false;  // GENERATED BY DEFAULT AS IDENTITY: takes given values
    bool Generated = false;
  };
  QHash<Oid, QHash<int, TOriginCol>> origins;
  for (const TCol& c : cols) {
    if (c.Table == 0 || origins.contains(c.Table)) continue;
    const TPgStatement st = PgOriginColumnsStatement(C.ServerVersion, c.Table);
    TPgResult r(conn, st.Sql, st.Params);
    QHash<int, TOriginCol> m;
    for (int i = 0; i < r.Rows(); ++i) {
      TOriginCol o;
      o.NotNull = r.Bool(i, 1);
      o.HasDefault = !r.IsNull(i, 2);
      o.Default = r.Text(i, 2);
      o.Identity = !r.Text(i, 3).isEmpty();
      o.ByDefault = r.Text(i, 3) == "d";
      o.Generated = !r.Text(i, 4).isEmpty();
      if (o.Generated) {  // its expression, no default
        o.HasDefault = false;
        o.Default.clear();
      }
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
    const bool hasOrigin = c.Table != 0 && origins.value(c.Table).contains(c.TableCol);
    if (hasOrigin) o = origins.value(c.Table).value(c.TableCol);
    f.AutoIncrement = hasOrigin && (o.Identity || (o.HasDefault && o.Default.startsWith("nextval(")));
    f.ReadOnly = (f.AutoIncrement && !o.ByDefault) || o.Generated || !hasOrigin;
    if (!f.ReadOnly) f.ADOAttributes |= adFldUpdatable;
    f.Required = hasOrigin && o.NotNull;
    if (!f.Required) f.ADOAttributes |= adFldNullable;
    f.Generated = o.Generated;
    f.NativeDataType = int(c.Type);
    f.DataTypeName = PgTypeName(typeNames.value(c.Type));
    f.ADODataType = PgColumnTypeToAdoType(f.DataTypeName, QString(), QString());
    f.Size = PgColumnSize(f.DataTypeName, c.Size, c.Mod);
    f.Scale = PgColumnScale(f.DataTypeName, c.Mod);
    f.DefaultValue = NormalizeDefault(o.Default, f.ADODataType, C.ServerType, false);
    f.SetDbDefault(o.HasDefault, o.Default);
    table.Fields.push_back(std::move(f));
  }
  return table;
}

}  // namespace

namespace {

struct TPgColRow {
  QString Name, TypName, Identity, Generated, TypType, BaseTypName, EnumLabels;
  int AttLen, TypMod, AttNum;
  bool NotNull, HasDef;
  int TypId;
};
struct TPgKeyRow {
  QString Column;
  bool Unique, Primary;
  int Count;
};
struct TPgTableRows {
  std::vector<TPgColRow> Cols;
  QHash<int, QString> Defaults;
  std::vector<TPgKeyRow> Keys;
};

// Numbers and flags straight from the result's text: a QString per cell costs an allocation
// for each of tens of thousands of rows.
long Number(const char* Text) { return std::strtol(Text, nullptr, 10); }
Oid RelId(const TPgResult& R, int Row, int Col) { return Oid(std::strtoul(R.Raw(Row, Col), nullptr, 10)); }

// Rows of the three catalog statements, grouped by the table's oid. The rows come ordered by
// table, so the group is looked up only when the table changes.
QHash<Oid, TPgTableRows> ReadTableRows(PGconn* conn, int Version, const QString& Oids, bool Many) {
  QHash<Oid, TPgTableRows> out;
  const auto group = [&out](Oid Rel, Oid& Last, TPgTableRows*& Rows) {
    if (!Rows || Rel != Last) {
      Rows = &out[Rel];
      Last = Rel;
    }
    return Rows;
  };
  const TPgStatement defs = PgDefaultsStatement(Version, Oids, Many);
  const TPgStatement keys = PgKeysStatement(Version, Oids, Many);
  const TPgStatement cols = PgColumnsStatement(Version, Oids, Many);
  {
    TPgResult rd(conn, defs.Sql, defs.Params);
    const int cr = rd.Col("relid");
    Oid last = 0;
    TPgTableRows* rows = nullptr;
    for (int i = 0; i < rd.Rows(); ++i)
      group(RelId(rd, i, cr), last, rows)->Defaults.insert(int(Number(rd.Raw(i, 0))), rd.Text(i, 1));
  }
  {
    TPgResult rk(conn, keys.Sql, keys.Params);
    const int cc = rk.Col("column_name"), cu = rk.Col("unique_key"), cp = rk.Col("primary_key"),
              cn = rk.Col("column_count"), cr = rk.Col("relid");
    Oid last = 0;
    TPgTableRows* rows = nullptr;
    for (int i = 0; i < rk.Rows(); ++i) {
      group(RelId(rk, i, cr), last, rows)
          ->Keys.push_back({rk.Text(i, cc), rk.Bool(i, cu), rk.Bool(i, cp), int(Number(rk.Raw(i, cn)))});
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
  // What a column takes from its type is read once per type and shared by its columns.
  struct TPgTypeCells {
    QString TypName, TypType, BaseTypName, EnumLabels;
    int TypTypMod;
  };
  QHash<int, TPgTypeCells> types;
  Oid last = 0;
  TPgTableRows* rows = nullptr;
  for (int i = 0; i < rc.Rows(); ++i) {
    TPgColRow r;
    r.TypId = int(Number(rc.Raw(i, cTypId)));
    auto type = types.find(r.TypId);
    if (type == types.end()) {
      type = types.insert(r.TypId, {rc.Text(i, cType), rc.Text(i, cTypType), rc.Text(i, cBase),
                                    rc.Text(i, cEnum), cTypTypMod >= 0 ? int(Number(rc.Raw(i, cTypTypMod))) : -1});
    }
    r.Name = rc.Text(i, cName);
    r.TypName = type->TypName;
    r.Identity = cIdent >= 0 ? rc.Text(i, cIdent) : QString();
    r.AttLen = int(Number(rc.Raw(i, cLen)));
    r.TypMod = int(Number(rc.Raw(i, cMod)));
    // A domain column keeps the domain's modifier (varchar(10) over a domain).
    if (r.TypMod < 0 && cTypTypMod >= 0) r.TypMod = type->TypTypMod;
    r.Generated = rc.Text(i, cGen);
    r.TypType = type->TypType;
    r.BaseTypName = type->BaseTypName;
    r.EnumLabels = type->EnumLabels;
    r.AttNum = int(Number(rc.Raw(i, cNum)));
    r.NotNull = rc.Bool(i, cNotNull);
    r.HasDef = rc.Bool(i, cHasDef);
    group(RelId(rc, i, cRel), last, rows)->Cols.push_back(std::move(r));
  }
  return out;
}

TSchemaTable BuildPgTable(const TReadContext& C, const QString& AName, const TPgTableRows& Rows) {
  TSchemaTable table;
  table.Name = AName;
  table.TableType = "TABLE";
  for (const TPgColRow& r : Rows.Cols) {
    TSchemaField f;
    f.Name = r.Name;
    const bool domain = r.TypType == "d";
    f.DataTypeName = PgTypeName(r.TypName);
    f.ADODataType = PgColumnTypeToAdoType(f.DataTypeName, r.TypType, PgTypeName(r.BaseTypName));
    const QString sizeType = domain ? PgTypeName(r.BaseTypName) : f.DataTypeName;
    f.Size = PgColumnSize(sizeType, r.AttLen, r.TypMod);
    f.Scale = PgColumnScale(sizeType, r.TypMod);
    // An enum is stored as an oid: its size says nothing of its values' length.
    if (r.TypType == "e") {
      f.FieldTagValues = EnumTagValues(r.EnumLabels);
      f.AllowedValues = EnumValues(r.EnumLabels);
      f.Size = 0;
    }
    // A generated column's pg_attrdef row is its expression, not a default.
    const bool generated = !r.Generated.isEmpty();
    QString raw;
    if (r.HasDef && !generated) {
      raw = Rows.Defaults.value(r.AttNum);
      f.DefaultValue = NormalizeDefault(raw, f.ADODataType, C.ServerType, false);
    }
    f.SetDbDefault(r.HasDef && !generated, raw);
    f.Generated = generated;
    for (const TPgKeyRow& k : Rows.Keys) {
      if (k.Column != f.Name) continue;
      if (k.Primary) f.IsPrimaryKey = true;
      if (k.Unique && k.Count == 1) f.Unique = true;
    }
    // Identity columns are numbered by the server as serial ones are, also inside a key of
    // more columns.
    f.AutoIncrement = !r.Identity.isEmpty() ||
                      (f.IsPrimaryKey && r.HasDef && raw.startsWith("nextval("));
    // GENERATED BY DEFAULT AS IDENTITY ("d") takes given values; ALWAYS ("a") does not.
    f.ReadOnly = generated || (f.AutoIncrement && r.Identity != "d");
    if (!f.ReadOnly) f.ADOAttributes |= adFldUpdatable;
    f.Required = r.NotNull;
    if (!f.Required) f.ADOAttributes |= adFldNullable;
    f.NativeDataType = r.TypId;
    table.Fields.push_back(std::move(f));
  }
  // The key's own column order, as the key rows come.
  QStringList pk;
  for (const TPgKeyRow& k : Rows.Keys) {
    if (k.Primary && !pk.contains(k.Column)) pk << k.Column;
  }
  table.PKField = pk.join(',');
  return table;
}

QString CacheKey(const QString& Schema, const QString& Name) { return Schema + QChar(0x1f) + Name; }

}  // namespace

struct TPgCatalogCache : TCatalogCache {
  QHash<QString, Oid> Oids;  // schema and name to oid
  QHash<Oid, TPgTableRows> Rows;
};

std::shared_ptr<TCatalogCache> PrefetchPgCatalog(const TReadContext& C,
                                                 const std::vector<TSchemaTableInfo>& Tables) {
  PGconn* conn = Conn(C);
  auto cache = std::make_shared<TPgCatalogCache>();
  const TPgStatement all = PgTableOidsStatement(C.ServerVersion);
  TPgResult r(conn, all.Sql, all.Params);
  QSet<QString> wanted;
  for (const TSchemaTableInfo& t : Tables) wanted.insert(CacheKey(t.Schema, t.Name));
  QStringList oids;
  for (int i = 0; i < r.Rows(); ++i) {
    const QString key = CacheKey(r.Text(i, 1), r.Text(i, 2));
    if (!wanted.contains(key)) continue;
    cache->Oids.insert(key, RelId(r, i, 0));
    oids << r.Text(i, 0);  // numbers only: a safe array literal
  }
  // The whole schema's statements are estimated so high that the planner would compile them
  // (JIT) or start parallel workers, both dearer than the statements: off for these three, in a
  // transaction of their own (which also gives them one snapshot), when none is open.
  const bool own = PQtransactionStatus(conn) == PQTRANS_IDLE;
  if (own) {
    TPgResult(conn, "BEGIN READ ONLY");
    if (C.ServerVersion >= 110000) TPgResult(conn, "SET LOCAL jit = off");
    if (C.ServerVersion >= 90600) TPgResult(conn, "SET LOCAL max_parallel_workers_per_gather = 0");
  }
  try {
    cache->Rows = ReadTableRows(conn, C.ServerVersion, "{" + oids.join(',') + "}", true);
  } catch (...) {
    if (own) PQclear(PQexec(conn, "ROLLBACK"));
    throw;
  }
  if (own) TPgResult(conn, "COMMIT");
  return cache;
}

TSchemaTable GetPostgreSqlTable(const TReadContext& C, const QString& AName, const QString& ASQL) {
  if (!ASQL.isEmpty()) return GetPgCustomView(C, AName, ASQL);
  if (const auto* cache = dynamic_cast<const TPgCatalogCache*>(C.Cache.get())) {
    const QString key = CacheKey(C.ServerVersion < 70300 ? QString() : C.Schema, AName);
    if (cache->Oids.contains(key)) return BuildPgTable(C, AName, cache->Rows.value(cache->Oids.value(key)));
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
  return BuildPgTable(C, AName, ReadTableRows(conn, C.ServerVersion, oid, false).value(Oid(oid.toUInt())));
}
