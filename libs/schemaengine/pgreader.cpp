// PostgreSQL: table lists and fields through libpq on the connection's own PGconn. Catalog
// statements take names as bound parameters and find a table by its oid, so same-named
// tables in two schemas never mix; custom views are prepared and described, never run.
#include <dlfcn.h>
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <unordered_map>

#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include "libs/datamodule/tdmunidac.h"
#include "libs/schemaengine/pgstatements.h"
#include "libs/schemaengine/readers.h"
#include "libs/schemaengine/sqlrules.h"
#include "libs/schemaengine/typemaps.h"

namespace {

// A statement's text and bound values as libpq takes them.
struct TPgText {
  TPgText(const QString& Sql, const QStringList& Params) : Text(Sql.toUtf8()) {
    Values.reserve(Params.size());
    for (const QString& p : Params) Values.push_back(p.toUtf8());
    for (const QByteArray& v : Values) Ptrs.push_back(v.constData());
  }
  QByteArray Text;
  std::vector<QByteArray> Values;
  std::vector<const char*> Ptrs;
};

class TPgResult {
 public:
  TPgResult(PGconn* Conn, const QString& Sql, const QStringList& Params = {}) {
    const TPgText t(Sql, Params);
    Adopt(Conn, PQexecParams(Conn, t.Text.constData(), int(t.Ptrs.size()), nullptr, t.Ptrs.data(), nullptr,
                             nullptr, 0));
  }
  // Takes a result read before (a pipeline's); raises its error.
  TPgResult(PGconn* Conn, PGresult* Res) { Adopt(Conn, Res); }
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
  int Length(int Row, int Col) const { return PQgetlength(FRes, Row, Col); }

 private:
  void Adopt(PGconn* Conn, PGresult* Res) {
    FRes = Res;
    const ExecStatusType s = PQresultStatus(FRes);
    if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK) {
      const QString err = QString::fromUtf8(PQresultErrorMessage(FRes)).trimmed();
      PQclear(FRes);
      FRes = nullptr;
      throw EDatabaseError(err.isEmpty() ? QString::fromUtf8(PQerrorMessage(Conn)).trimmed()
                                         : err);
    }
  }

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
// schemas read. One statement over the catalog, no table data. From 8.3 the marker begins
// with the statement's snapshot: a later snapshot of the same text sees exactly the same rows
// (no transaction has ended or been given a number since), and then the catalog need not be
// read again.
namespace {

// The marker's statement (none before 7.3) and its one value, the schemas read.
TPgStatement PgChangeMarkerStatement(const TReadContext& C) {
  if (C.ServerVersion < 70300) return {};
  const bool snapshots = C.ServerVersion >= 80300;
  QStringList parts;
  for (const QString& p : C.Schema.split(',')) {
    if (!p.trimmed().isEmpty()) parts << p.trimmed();
  }
  const QString sql =
      QStringLiteral("WITH s AS (SELECT oid FROM pg_catalog.pg_namespace WHERE CASE WHEN $1 = '' THEN nspname NOT IN "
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
                     "SELECT %1%2")
          .arg(snapshots ? QStringLiteral("txid_current_snapshot()::text || '|' || ") : QString(),
               C.ServerVersion >= 80400
                   // The rows of a catalog mostly share a few xmins (a table's rows are written by
                   // the one statement that made it): each distinct xmin is written as a number
                   // once and weighted by its rows, which gives the same count and sum.
                   ? QStringLiteral("coalesce(sum(n), 0)::text || ':' || coalesce(sum(x::text::bigint * n), 0)::text "
                                    "FROM (SELECT xmin AS x, count(*) AS n FROM m GROUP BY xmin) g")
                   : QStringLiteral("count(*)::text || ':' || coalesce(sum(xmin::text::bigint), 0)::text FROM m"));
  return {sql, {parts.join(',')}};
}

}  // namespace

QString PostgreSqlChangeMarker(const TReadContext& C, const QString& Since) {
  const TPgStatement st = PgChangeMarkerStatement(C);
  if (st.Sql.isEmpty()) return QString();
  const QLatin1Char bar('|');
  const qsizetype sinceBar = C.ServerVersion >= 80300 ? Since.indexOf(bar) : -1;
  if (sinceBar > 0) {
    TPgResult now(Conn(C), "SELECT txid_current_snapshot()::text");
    if (now.Rows() == 1 && QStringView(Since).left(sinceBar) == now.Text(0, 0)) return Since;
  }
  TPgResult r(Conn(C), st.Sql, st.Params);
  if (r.Rows() != 1) return QString();
  // The same rows under a snapshot of another text: the marker read before stands.
  const QString marker = r.Text(0, 0);
  const auto rows = [&](const QString& M) { return QStringView(M).mid(M.indexOf(bar) + 1); };
  return !Since.isEmpty() && rows(Since) == rows(marker) ? Since : marker;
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

// Statements sent at once and their results taken in turn: the server runs each while the
// reader takes in the one before, with no round trip between them. Ended (synchronised and
// every result read) by Finish or the destructor, whatever failed.
class TPgPipeline {
 public:
  explicit TPgPipeline(PGconn* Conn) : FConn(Conn) {
    if (!PQenterPipelineMode(Conn)) throw EDatabaseError(QString::fromUtf8(PQerrorMessage(Conn)).trimmed());
  }
  ~TPgPipeline() { Finish(); }
  TPgPipeline(const TPgPipeline&) = delete;
  TPgPipeline& operator=(const TPgPipeline&) = delete;

  void Send(const QString& Sql, const QStringList& Params = {}) {
    const TPgText t(Sql, Params);
    if (!PQsendQueryParams(FConn, t.Text.constData(), int(t.Ptrs.size()), nullptr, t.Ptrs.data(), nullptr, nullptr, 0))
      throw EDatabaseError(QString::fromUtf8(PQerrorMessage(FConn)).trimmed());
    ++FPending;
    FQueued = true;
  }
  // Sends what is queued and has the server send the results so far as soon as they are
  // there, not only with those of the statements sent after.
  void Flush() {
    if (!PQsendFlushRequest(FConn) || PQflush(FConn) != 0)
      throw EDatabaseError(QString::fromUtf8(PQerrorMessage(FConn)).trimmed());
  }
  // The next statement's result (sending what is queued first); raises its error.
  std::unique_ptr<TPgResult> Next() {
    Sync();
    PGresult* r = FPending > 0 ? PQgetResult(FConn) : nullptr;
    for (; r && PQresultStatus(r) == PGRES_PIPELINE_SYNC; r = PQgetResult(FConn)) {
      --FSyncs;
      PQclear(r);
    }
    if (!r) throw EDatabaseError(QString::fromUtf8(PQerrorMessage(FConn)).trimmed());
    --FPending;
    PQclear(PQgetResult(FConn));  // the null that ends the statement's results
    if (PQresultStatus(r) == PGRES_PIPELINE_ABORTED) {
      PQclear(r);
      throw EDatabaseError("A statement before this one failed");
    }
    return std::make_unique<TPgResult>(FConn, r);
  }
  void Finish() noexcept {
    if (!FConn) return;
    if (FQueued && PQpipelineSync(FConn) == 1) {
      FQueued = false;
      ++FSyncs;
    }
    // Each statement not taken leaves a result and a null, then come the sync points (a few
    // more reads are allowed for, never an endless wait).
    for (int left = 2 * FPending + 4 * FSyncs; left > 0 && FSyncs > 0; --left) {
      PGresult* r = PQgetResult(FConn);
      if (!r) {
        if (PQstatus(FConn) == CONNECTION_BAD) break;
        continue;
      }
      if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) --FSyncs;
      PQclear(r);
    }
    PQexitPipelineMode(FConn);
    FConn = nullptr;
  }

 private:
  void Sync() {
    if (!FQueued) return;
    FQueued = false;
    if (!PQpipelineSync(FConn)) throw EDatabaseError(QString::fromUtf8(PQerrorMessage(FConn)).trimmed());
    ++FSyncs;
  }

  PGconn* FConn;
  int FPending = 0;
  int FSyncs = 0;        // sync points sent whose result is not read yet
  bool FQueued = false;  // statements sent since the last sync point
};

// The whole schema's statements are estimated so high that the planner would compile them
// (JIT) or start parallel workers, both dearer than the statements: off for these, in a
// transaction of their own. Gives the count of statements sent.
int SendReadSettings(TPgPipeline& P, int Version) {
  int sent = 0;
  if (Version >= 110000) P.Send("SET LOCAL jit = off"), ++sent;
  if (Version >= 90600) P.Send("SET LOCAL max_parallel_workers_per_gather = 0"), ++sent;
  return sent;
}

// The parameters of a second connection to the very server and database Conn reached,
// whatever list of hosts it was given.
std::vector<std::pair<QByteArray, QByteArray>> SecondConnection(PGconn* Conn) {
  std::vector<std::pair<QByteArray, QByteArray>> params;
  PQconninfoOption* options = PQconninfo(Conn);
  for (const PQconninfoOption* o = options; o && o->keyword; ++o) {
    if (o->val) params.emplace_back(o->keyword, o->val);
  }
  PQconninfoFree(options);
  const auto set = [&](const char* Key, const char* Value) {
    if (!Value || !*Value) return;
    const auto at = std::find_if(params.begin(), params.end(), [&](const auto& k) { return k.first == Key; });
    if (at == params.end()) params.emplace_back(Key, Value);
    else at->second = Value;
  };
  set("host", PQhost(Conn));
  set("hostaddr", PQhostaddr(Conn));
  set("port", PQport(Conn));
  return params;
}

PGconn* Connect(const std::vector<std::pair<QByteArray, QByteArray>>& Params) {
  std::vector<const char*> keys, values;
  for (const auto& [k, v] : Params) keys.push_back(k.constData()), values.push_back(v.constData());
  keys.push_back(nullptr);
  values.push_back(nullptr);
  return PQconnectdbParams(keys.data(), values.data(), 0);
}

// The marker read on Conn in the snapshot of the name Snapshot gives once Conn's transaction
// has begun (none: no marker); raises what the server says.
std::optional<QString> MarkerInSnapshot(PGconn* Conn, const TPgStatement& Marker, int Version,
                                        const std::function<std::optional<QString>()>& Snapshot) {
  const TPgResult begin(Conn, "BEGIN READ ONLY ISOLATION LEVEL REPEATABLE READ");
  const std::optional<QString> id = Snapshot();
  // The server's name of a snapshot: hexadecimal numbers and dashes.
  const bool name = id && !id->isEmpty() && std::all_of(id->begin(), id->end(), [](QChar c) {
    return c == u'-' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
  });
  if (!name) return std::nullopt;
  TPgPipeline p(Conn);
  p.Send("SET TRANSACTION SNAPSHOT '" + *id + "'");
  const int settings = SendReadSettings(p, Version);
  p.Send(Marker.Sql, Marker.Params);
  for (int i = 0; i <= settings; ++i) p.Next();
  const std::unique_ptr<TPgResult> r = p.Next();
  if (r->Rows() != 1) return std::nullopt;
  return r->Text(0, 0);
}

// The marker read on a new connection of those parameters, in the snapshot Snapshot names once
// that connection's transaction has begun; none when it cannot be read so (nothing is raised:
// a thread of its own calls this).
std::optional<QString> MarkerOnNewConnection(const std::vector<std::pair<QByteArray, QByteArray>>& Params,
                                             const TPgStatement& Marker, int Version,
                                             const std::function<std::optional<QString>(PGconn*)>& Snapshot) {
  PGconn* conn = Connect(Params);
  std::optional<QString> marker;
  try {
    if (PQstatus(conn) == CONNECTION_OK)
      marker = MarkerInSnapshot(conn, Marker, Version, [&] { return Snapshot(conn); });
  } catch (...) {  // no marker
  }
  PQfinish(conn);
  return marker;
}

// The change marker read on a second connection, made with the parameters of the read's own,
// in the snapshot the read's transaction exported: the server works the marker out while it
// runs the read. The thread owns that connection and may outlive this object (a pooler can
// keep a connection waiting): the read never waits on it for long, and whatever goes wrong on
// it, the marker is read on the read's connection instead.
class TPgMarkerAside {
 public:
  TPgMarkerAside(PGconn* Conn, const TPgStatement& Marker, int Version) : FShared(std::make_shared<TShared>()) {
    KeepLoaded();
    std::thread(Run, FShared, SecondConnection(Conn), Marker, Version).detach();
  }
  ~TPgMarkerAside() {
    const std::lock_guard<std::mutex> lock(FShared->Mutex);
    FShared->Stop = true;
    if (!FShared->Done && FShared->Cancel) {
      char error[256];
      PQcancel(FShared->Cancel, error, sizeof error);
    }
    FShared->Wake.notify_all();
  }
  TPgMarkerAside(const TPgMarkerAside&) = delete;
  TPgMarkerAside& operator=(const TPgMarkerAside&) = delete;

  // The snapshot the read exported; empty when it exported none.
  void Snapshot(const QString& Id) {
    const std::lock_guard<std::mutex> lock(FShared->Mutex);
    FShared->Snapshot = Id;
    FShared->Wake.notify_all();
  }
  // The marker read in that snapshot; none when it could not be read within Wait.
  std::optional<QString> Marker(std::chrono::milliseconds Wait) {
    std::unique_lock<std::mutex> lock(FShared->Mutex);
    FShared->Wake.wait_for(lock, Wait, [&] { return FShared->Done; });
    return FShared->Done ? FShared->Marker : std::nullopt;
  }

 private:
  struct TShared {
    std::mutex Mutex;
    std::condition_variable Wake;
    std::optional<QString> Snapshot;
    bool Stop = false;
    bool Done = false;
    std::optional<QString> Marker;
    PGcancel* Cancel = nullptr;
  };

  static void Run(std::shared_ptr<TShared> S, std::vector<std::pair<QByteArray, QByteArray>> Params,
                  TPgStatement Marker, int Version) {
    // Its statements can be cancelled from when the snapshot is awaited on. Without a marker
    // the read's connection reads it.
    const std::optional<QString> marker =
        MarkerOnNewConnection(Params, Marker, Version, [&](PGconn* Second) -> std::optional<QString> {
          std::unique_lock<std::mutex> lock(S->Mutex);
          S->Cancel = PQgetCancel(Second);
          S->Wake.wait(lock, [&] { return S->Stop || S->Snapshot; });
          return S->Stop ? std::nullopt : S->Snapshot;
        });
    {
      const std::lock_guard<std::mutex> lock(S->Mutex);
      S->Done = true;
      S->Marker = marker;
      if (S->Cancel) PQfreeCancel(S->Cancel);
      S->Cancel = nullptr;
    }
    S->Wake.notify_all();
  }

  // The thread may outlive the read and whoever loaded this library (a client of the component
  // that frees it while a login hangs): from the first thread on, the library is never unloaded.
  static void KeepLoaded() {
    static const bool kept = [] {
      Dl_info self{};
      return dladdr(reinterpret_cast<void*>(&TPgMarkerAside::Run), &self) != 0 && self.dli_fname &&
             dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
    }();
    (void)kept;
  }

  std::shared_ptr<TShared> FShared;
};

}  // namespace

std::optional<QString> PostgreSqlChangeMarkerIn(const TReadContext& C, const QString& Snapshot) {
  const TPgStatement marker = PgChangeMarkerStatement(C);
  if (marker.Sql.isEmpty()) return std::nullopt;
  return MarkerOnNewConnection(SecondConnection(Conn(C)), marker, C.ServerVersion,
                               [&](PGconn*) { return std::optional<QString>(Snapshot); });
}

namespace {

// What a column takes from its type, worked out once per type and shared by its columns.
struct TPgType {
  QString DataTypeName;
  QString SizeType;  // a domain's size and scale are its base type's
  int AdoType = adEmpty;
  bool Enum = false;
  QString TagValues;
  QStringList AllowedValues;
  int TypTypMod = -1;
  // Size and scale by the column's length and modifier, as its columns ask for them.
  mutable std::unordered_map<quint64, std::pair<qint64, int>> Sizes;

  std::pair<qint64, int> SizeAndScale(int AttLen, int TypMod) const {
    const quint64 key = (quint64(quint32(AttLen)) << 32) | quint32(TypMod);
    auto at = Sizes.find(key);
    if (at == Sizes.end()) {
      at = Sizes.emplace(key, std::pair(PgColumnSize(SizeType, AttLen, TypMod), PgColumnScale(SizeType, TypMod))).first;
    }
    return at->second;
  }
};
struct TPgColRow {
  QString Name;
  const TPgType* Type;
  int TypId, AttLen, TypMod, AttNum;
  bool NotNull, HasDef, Generated;
  char Identity;  // 'a' (always), 'd' (by default) or 0
};
struct TPgKeyRow {
  QString Column;
  bool Unique, Primary;
  int Count;
};
struct TPgTable {
  std::vector<TPgColRow> Cols;  // in the table's column order once built
  std::vector<TPgKeyRow> Keys;
  TSchemaTable Table;
};

// Numbers and flags straight from the result's text: a QString per cell costs an allocation
// for each of tens of thousands of rows.
// The server writes integers as plain decimals with an optional minus.
long Number(const char* Text) {
  const bool minus = *Text == '-';
  unsigned long n = 0;
  for (const char* c = Text + minus; *c >= '0' && *c <= '9'; ++c) n = n * 10 + unsigned(*c - '0');
  return minus ? -long(n) : long(n);
}
Oid RelId(const TPgResult& R, int Row, int Col) { return Oid(Number(R.Raw(Row, Col))); }

// The tables of one read built from the rows of the columns, keys and defaults statements, in
// that order (the fields are built before the defaults come). Rows are grouped by the table's
// oid; what repeats (a type, a default's text) is worked out once.
class TPgTables {
 public:
  explicit TPgTables(const QString& ServerType) : FServerType(ServerType) {}

  void AddColumns(const TPgResult& R) {
    const int cName = R.Col("attname"), cType = R.Col("typname"), cLen = R.Col("attlen"),
              cMod = R.Col("atttypmod"), cNotNull = R.Col("attnotnull"), cHasDef = R.Col("atthasdef"),
              cNum = R.Col("attnum"), cTypId = R.Col("atttypid"), cIdent = R.Col("attidentity"),
              cRel = R.Col("relid"), cGen = R.Col("attgenerated"), cTypType = R.Col("typtype"),
              cBase = R.Col("basetypname"), cTypTypMod = R.Col("typtypmod"), cEnum = R.Col("enumlabels");
    for (int i = 0; i < R.Rows(); ++i) {
      TPgColRow r;
      r.TypId = int(Number(R.Raw(i, cTypId)));
      auto type = FTypes.find(r.TypId);
      if (type == FTypes.end()) {
        TPgType t;
        const QString typType = R.Text(i, cTypType);
        const QString name = PgTypeName(R.Text(i, cType));
        const QString base = PgTypeName(R.Text(i, cBase));
        t.DataTypeName = name;
        t.AdoType = PgColumnTypeToAdoType(name, typType, base);
        t.SizeType = typType == "d" ? base : name;
        // An enum is stored as an oid: its size says nothing of its values' length.
        if (typType == "e") {
          t.Enum = true;
          t.TagValues = EnumTagValues(R.Text(i, cEnum));
          t.AllowedValues = EnumValues(R.Text(i, cEnum));
        }
        t.TypTypMod = cTypTypMod >= 0 ? int(Number(R.Raw(i, cTypTypMod))) : -1;
        type = FTypes.emplace(r.TypId, std::move(t)).first;
      }
      r.Type = &type->second;
      r.Name = R.Text(i, cName);
      r.AttLen = int(Number(R.Raw(i, cLen)));
      r.TypMod = int(Number(R.Raw(i, cMod)));
      // A domain column keeps the domain's modifier (varchar(10) over a domain).
      if (r.TypMod < 0 && cTypTypMod >= 0) r.TypMod = r.Type->TypTypMod;
      r.AttNum = int(Number(R.Raw(i, cNum)));
      r.NotNull = R.Bool(i, cNotNull);
      r.HasDef = R.Bool(i, cHasDef);
      r.Generated = R.Length(i, cGen) > 0;
      r.Identity = cIdent >= 0 && R.Length(i, cIdent) > 0 ? *R.Raw(i, cIdent) : 0;
      Group(RelId(R, i, cRel)).Cols.push_back(std::move(r));
    }
  }

  void AddKeys(const TPgResult& R) {
    const int cc = R.Col("column_name"), cu = R.Col("unique_key"), cp = R.Col("primary_key"),
              cn = R.Col("column_count"), cr = R.Col("relid");
    for (int i = 0; i < R.Rows(); ++i) {
      Group(RelId(R, i, cr)).Keys.push_back({R.Text(i, cc), R.Bool(i, cu), R.Bool(i, cp), int(Number(R.Raw(i, cn)))});
    }
  }

  // Every table's fields from its columns and keys, as if no column had a default.
  void BuildFields() {
    for (TPgTable& t : FTables) Build(t);
  }

  void AddDefaults(const TPgResult& R) {
    const int cNum = R.Col("num"), cDef = R.Col("def"), cRel = R.Col("relid");
    for (int i = 0; i < R.Rows(); ++i) {
      TPgTable* t = Find(RelId(R, i, cRel));
      if (!t) continue;
      const int num = int(Number(R.Raw(i, cNum)));
      const auto at = std::lower_bound(t->Cols.begin(), t->Cols.end(), num,
                                       [](const TPgColRow& c, int n) { return c.AttNum < n; });
      // A generated column's pg_attrdef row is its expression, not a default.
      if (at == t->Cols.end() || at->AttNum != num || !at->HasDef || at->Generated) continue;
      SetDefault(t->Table.Fields[at - t->Cols.begin()], *at, Text(R.Raw(i, cDef), R.Length(i, cDef)));
    }
  }

  // The table of the oid (none when the statements gave it no row), named AName: taken out,
  // as a whole-schema read takes each table once.
  TSchemaTable Take(Oid Rel, const QString& AName) {
    const auto at = FIndex.find(Rel);
    TSchemaTable table;
    if (at != FIndex.end()) table = std::move(FTables[at->second].Table);
    table.Name = AName;
    table.TableType = "TABLE";
    return table;
  }

 private:
  // A default's text and what the fields take from it (the database's default, what it
  // normalises to per ADO type), worked out once for all its columns.
  struct TDefault {
    explicit TDefault(const QString& Text) : Raw(Text) {
      TSchemaField f;
      f.SetDbDefault(true, Raw);
      DbHasDefault = f.DbHasDefault;
      DbDefault = f.DbDefault;
      Serial = Raw.startsWith("nextval(");
    }
    QString Raw;
    bool DbHasDefault, Serial;
    QString DbDefault;
    std::vector<std::pair<int, QString>> Normalized;
  };

  TPgTable& Group(Oid Rel) {
    if (FLast && Rel == FLastRel) return *FLast;
    auto at = FIndex.find(Rel);
    if (at == FIndex.end()) {
      at = FIndex.emplace(Rel, FTables.size()).first;
      FTables.emplace_back();
    }
    FLastRel = Rel;
    FLast = &FTables[at->second];
    return *FLast;
  }
  TPgTable* Find(Oid Rel) {
    const auto at = FIndex.find(Rel);
    return at == FIndex.end() ? nullptr : &FTables[at->second];
  }

  TDefault& Text(const char* Raw, int Length) {
    const QByteArray key = QByteArray::fromRawData(Raw, Length);
    auto at = FDefaults.find(key);
    if (at == FDefaults.end()) at = FDefaults.insert(QByteArray(Raw, Length), TDefault(QString::fromUtf8(Raw, Length)));
    return *at;
  }
  const QString& Normalized(TDefault& D, int AdoType) {
    for (const auto& [type, text] : D.Normalized) {
      if (type == AdoType) return text;
    }
    D.Normalized.emplace_back(AdoType, NormalizeDefault(D.Raw, AdoType, FServerType, false));
    return D.Normalized.back().second;
  }

  void Build(TPgTable& T) {
    FLast = nullptr;  // the columns move
    std::sort(T.Cols.begin(), T.Cols.end(), [](const TPgColRow& a, const TPgColRow& b) { return a.AttNum < b.AttNum; });
    TSchemaTable& table = T.Table;
    table.TableType = "TABLE";
    table.Fields.reserve(T.Cols.size());
    TDefault& none = Text("", 0);
    for (const TPgColRow& r : T.Cols) {
      TSchemaField f;
      f.Name = r.Name;
      const TPgType& type = *r.Type;
      f.DataTypeName = type.DataTypeName;
      f.ADODataType = type.AdoType;
      std::tie(f.Size, f.Scale) = type.SizeAndScale(r.AttLen, r.TypMod);
      if (type.Enum) {
        f.FieldTagValues = type.TagValues;
        f.AllowedValues = type.AllowedValues;
        f.Size = 0;
      }
      f.Generated = r.Generated;
      for (const TPgKeyRow& k : T.Keys) {
        if (k.Column != f.Name) continue;
        if (k.Primary) f.IsPrimaryKey = true;
        if (k.Unique && k.Count == 1) f.Unique = true;
      }
      f.Required = r.NotNull;
      f.NativeDataType = r.TypId;
      SetDefault(f, r, none);
      table.Fields.push_back(std::move(f));
    }
    // The key's own column order, as the key rows come.
    QStringList pk;
    for (const TPgKeyRow& k : T.Keys) {
      if (k.Primary && !pk.contains(k.Column)) pk << k.Column;
    }
    table.PKField = pk.join(',');
  }

  // What the field takes from its column's default (D; the empty text for none).
  void SetDefault(TSchemaField& F, const TPgColRow& R, TDefault& D) {
    const bool declared = R.HasDef && !R.Generated;
    if (declared) {
      F.DefaultValue = Normalized(D, F.ADODataType);
      F.DbHasDefault = D.DbHasDefault;
      F.DbDefault = D.DbDefault;
    } else {
      F.SetDbDefault(false, QString());
    }
    // Identity columns are numbered by the server as serial ones are, also inside a key of
    // more columns.
    F.AutoIncrement = R.Identity != 0 || (F.IsPrimaryKey && declared && D.Serial);
    // GENERATED BY DEFAULT AS IDENTITY ("d") takes given values; ALWAYS ("a") does not.
    F.ReadOnly = R.Generated || (F.AutoIncrement && R.Identity != 'd');
    F.ADOAttributes = (F.ReadOnly ? 0 : adFldUpdatable) | (F.Required ? 0 : adFldNullable);
  }

  QString FServerType;
  std::vector<TPgTable> FTables;
  std::unordered_map<Oid, size_t> FIndex;
  std::unordered_map<int, TPgType> FTypes;
  QHash<QByteArray, TDefault> FDefaults;
  Oid FLastRel = 0;
  TPgTable* FLast = nullptr;
};

// What a marked read asks last in its snapshot: the table list again and the change marker
// (with Aside, on a second connection while the tables are read).
struct TPgMarkedRead {
  TPgStatement List, Marker;
  bool Aside = false;
  bool ExportFailed = false;  // the server refused to export the snapshot
  QStringList Listed;         // every object the list gives, as ListedKey makes it
  QString Value;              // the marker
};

QString ListedKey(const QString& Schema, const QString& Name, bool View) {
  return Schema + QChar(0x1f) + Name + QChar(0x1f) + (View ? u'V' : u'T');
}

// Columns, keys and defaults of the tables (Oids one oid, or with Many an array literal) in one
// pipeline; inside a read-only transaction of its own when Own. With Marked (and Own) the
// transaction sees one snapshot throughout and the list's statement comes last in it, then the
// marker's: the marker then stands for exactly what was read, and the server works it out while
// the defaults are taken in. Marked aside, the transaction exports its snapshot first and the
// marker is read in it on the second connection while this one reads; the transaction ends
// once that is done, or the marker is read here after all.
void ReadTables(PGconn* Conn, int Version, const QString& Oids, bool Many, bool Own, TPgTables& Out,
                TPgMarkedRead* Marked = nullptr) {
  const TPgStatement cols = PgColumnsStatement(Version, Oids, Many);
  const TPgStatement keys = PgKeysStatement(Version, Oids, Many);
  const TPgStatement defs = PgDefaultsStatement(Version, Oids, Many);
  const bool marked = Own && Marked;
  std::optional<TPgMarkerAside> aside;
  if (marked && Marked->Aside) aside.emplace(Conn, Marked->Marker, Version);
  QElapsedTimer clock;
  clock.start();
  bool exporting = false;
  try {
    TPgPipeline p(Conn);
    int settings = 0;
    if (Own) {
      p.Send(marked ? "BEGIN READ ONLY ISOLATION LEVEL REPEATABLE READ" : "BEGIN READ ONLY");
      settings = SendReadSettings(p, Version);
      if (aside) {
        // None on a standby (not every version exports one there): the marker is read here.
        p.Send("SELECT CASE WHEN pg_catalog.pg_is_in_recovery() THEN NULL ELSE pg_catalog.pg_export_snapshot() END");
        p.Flush();
      }
    }
    p.Send(cols.Sql, cols.Params);
    p.Send(keys.Sql, keys.Params);
    p.Send(defs.Sql, defs.Params);
    if (marked) p.Send(Marked->List.Sql, Marked->List.Params);
    // What ends the read: the marker's statement where it is read here, and the commit.
    const auto sendLast = [&](bool Marker) {
      if (Marker) p.Send(Marked->Marker.Sql, Marked->Marker.Params);
      if (Own) p.Send("COMMIT");
    };
    if (!aside) sendLast(marked);
    if (Own) {
      for (int i = 0; i <= settings; ++i) p.Next();
    }
    if (aside) {
      exporting = true;
      const std::unique_ptr<TPgResult> r = p.Next();
      exporting = false;
      aside->Snapshot(r->Rows() == 1 && !r->IsNull(0, 0) ? r->Text(0, 0) : QString());
    }
    // The fields are built while the server writes the defaults, the dearest statement.
    Out.AddColumns(*p.Next());
    Out.AddKeys(*p.Next());
    Out.BuildFields();
    Out.AddDefaults(*p.Next());
    if (marked) {
      const std::unique_ptr<TPgResult> list = p.Next();
      const int cn = list->Col("tablename"), ct = list->Col("tabletype"), cs = list->Col("schemaname");
      for (int i = 0; i < list->Rows(); ++i)
        Marked->Listed << ListedKey(list->Text(i, cs), list->Text(i, cn), list->Text(i, ct) == "VIEW");
      std::optional<QString> value;
      if (aside) {
        // It normally ends well before the read: no longer than the read took, at least a second.
        value = aside->Marker(std::chrono::milliseconds(std::max<qint64>(1000, clock.elapsed())));
        sendLast(!value);
      }
      if (!value) {
        const std::unique_ptr<TPgResult> r = p.Next();
        value = r->Rows() == 1 ? r->Text(0, 0) : QString();
      }
      Marked->Value = *value;
    }
    if (Own) p.Next();
    p.Finish();
  } catch (...) {
    if (exporting) Marked->ExportFailed = true;
    if (Own && PQtransactionStatus(Conn) != PQTRANS_IDLE) PQclear(PQexec(Conn, "ROLLBACK"));
    throw;
  }
}

QString CacheKey(const QString& Schema, const QString& Name) { return Schema + QChar(0x1f) + Name; }

}  // namespace

struct TPgCatalogCache : TCatalogCache {
  explicit TPgCatalogCache(const QString& ServerType) : Tables(ServerType) {}
  QHash<QString, Oid> Oids;  // schema and name to oid
  TPgTables Tables;
};

std::shared_ptr<TCatalogCache> PrefetchPgCatalog(const TReadContext& C,
                                                 const std::vector<TSchemaTableInfo>& Tables) {
  PGconn* conn = Conn(C);
  auto cache = std::make_shared<TPgCatalogCache>(C.ServerType);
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
  // One transaction (when none is open) for the three statements.
  TPgMarkedRead marked;
  if (C.Marker) marked.Marker = PgChangeMarkerStatement(C);
  if (!marked.Marker.Sql.isEmpty()) marked.List = PgTableListStatement(C.ServerVersion, C.Schema);
  const QString many = "{" + oids.join(',') + "}";
  const bool own = PQtransactionStatus(conn) == PQTRANS_IDLE;
  // Aside where the marker costs the server more than a second connection's login does (below a
  // few hundred tables it does not).
  marked.Aside = own && C.ServerVersion >= 90200 && C.MarkAsideFrom > 0 && int(oids.size()) >= C.MarkAsideFrom;
  try {
    ReadTables(conn, C.ServerVersion, many, true, own, cache->Tables, marked.Marker.Sql.isEmpty() ? nullptr : &marked);
  } catch (const EDatabaseError&) {
    if (!marked.ExportFailed) throw;
    // A server that keeps no exported snapshots (a look-alike of PostgreSQL): read as before.
    marked.Aside = marked.ExportFailed = false;
    ReadTables(conn, C.ServerVersion, many, true, own, cache->Tables, &marked);
  }
  // The marker stands for the list the tables came from only when the list under its snapshot
  // is that list: an object made or dropped after the list was read would be in the marker and
  // not in the list.
  if (!marked.Value.isEmpty()) {
    QStringList listed;
    for (const TSchemaTableInfo& t : Tables)
      if (t.HasInfo) listed << ListedKey(t.Schema, t.Name, t.TableType == 2);
    listed.sort();
    marked.Listed.sort();
    cache->Marker = listed == marked.Listed ? marked.Value : QString();
  }
  return cache;
}

TSchemaTable GetPostgreSqlTable(const TReadContext& C, const QString& AName, const QString& ASQL) {
  if (!ASQL.isEmpty()) return GetPgCustomView(C, AName, ASQL);
  if (auto* cache = dynamic_cast<TPgCatalogCache*>(C.Cache.get())) {
    // Each table once: a second read of the name asks the server again.
    const auto at = cache->Oids.find(CacheKey(C.ServerVersion < 70300 ? QString() : C.Schema, AName));
    if (at != cache->Oids.end()) {
      const Oid rel = *at;
      cache->Oids.erase(at);
      return cache->Tables.Take(rel, AName);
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
  TPgTables tables(C.ServerType);
  ReadTables(conn, C.ServerVersion, oid, false, false, tables);
  return tables.Take(Oid(oid.toUInt()), AName);
}
