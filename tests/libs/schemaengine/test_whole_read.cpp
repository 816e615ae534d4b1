// Reading every table at once (the catalog read ahead for the whole schema) gives exactly what
// reading the tables one by one gives, field by field, on each kind and each fixture; and the
// keys statement's one-unnest form returns the rows of the older form. On PostgreSQL the read
// leaves the connection as it found it, also when a statement fails, and each table's columns
// come in their order whatever the order of the catalog's rows.
#include <libpq-fe.h>

#include <chrono>
#include <thread>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "libs/datamodule/tdmunidac.h"
#include "libs/schemaengine/pgstatements.h"
#include "libs/schemaengine/readers.h"
#include "libs/schemaengine/tschemaengine.h"
#include "scratchdb.h"

namespace {

QString Dump(const TSchemaTable& T) {
  QStringList lines{T.Name + " " + T.TableType + " key " + T.PKField};
  for (const TSchemaField& f : T.Fields) {
    lines << QStringList{f.Name, f.Caption, QString::number(f.Size), QString::number(f.Scale),
                         QString::number(f.Required), QString::number(f.Unique), QString::number(f.AutoIncrement),
                         QString::number(f.ADODataType), QString::number(f.ADOAttributes), QString::number(f.ReadOnly),
                         QString::number(f.NativeDataType), f.DefaultValue.isValid() ? f.DefaultValue.toString() : "<empty>",
                         f.FieldTagValues, f.AllowedValues.join(','), QString::number(f.AllowsSeveral),
                         QString::number(f.Generated), QString::number(f.DbHasDefault), f.DbDefault, f.DataTypeName,
                         QString::number(f.IsPrimaryKey), QString::number(f.Zerofill)}
                 .join(" | ");
  }
  return lines.join('\n');
}

void ExpectWholeReadEqualsOneByOne(TSchemaEngine& E) {
  const std::vector<TSchemaTable> all = E.GetTable({});
  ASSERT_EQ(E.Error(), "");
  ASSERT_GE(all.size(), 2u) << "the read ahead needs two tables or more";
  for (const TSchemaTable& t : all) {
    const auto one = E.GetView(t.Name);
    ASSERT_TRUE(one) << t.Name.toStdString() << ": " << E.Error().toStdString();
    TSchemaTable alone = *one;
    if (t.TableType == "VIEW") alone.TableType = "VIEW";  // the whole read names the list's kind
    EXPECT_EQ(Dump(t).toStdString(), Dump(alone).toStdString());
  }
}

struct Case {
  const char* type;
  const char* driver;
  const char* fixture;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.fixture; }

class WholeRead : public ::testing::TestWithParam<Case> {};

TEST_P(WholeRead, EqualsTheTablesReadOneByOne) {
  const Case c = GetParam();
  const QString fixture = testsupport::Fixture(QString("db/") + c.fixture);
  TSchemaEngine e;
  if (QString(c.driver) == "QSQLITE") {
    QTemporaryDir dir;
    const QString path = dir.filePath("whole.db");
    ASSERT_EQ(MakeSqliteFile(path, QString("db/") + c.fixture), "");
    e.SetServerType("SQLite");
    e.LoadDb(path, "", "", "", 0);
    ASSERT_EQ(e.Error(), "");
    ExpectWholeReadEqualsOneByOne(e);
    e.UnLoadDb();
    return;
  }
  const auto facts = QString(c.driver) == "QPSQL" ? testsupport::PostgreSQL() : testsupport::MariaDB();
  REQUIRE_SERVER(facts, "the database server");
  TScratchDb db(c.driver, facts, fixture);
  ASSERT_EQ(db.Error(), "");
  ASSERT_EQ(LoadScratch(e, c.type, facts, db.Name()), "");
  ExpectWholeReadEqualsOneByOne(e);
  e.UnLoadDb();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WholeRead,
    ::testing::Values(Case{"MySQL", "QMYSQL", "mysql_schema.sql"}, Case{"MySQL", "QMYSQL", "mysql_column_kinds.sql"},
                      Case{"MySQL", "QMYSQL", "mysql_filled.sql"},
                      Case{"MySQL", "QMYSQL", "mysql_every_kind.sql"}, Case{"PostgreSQL", "QPSQL", "pg_schema.sql"},
                      Case{"PostgreSQL", "QPSQL", "pg_column_kinds.sql"}, Case{"PostgreSQL", "QPSQL", "pg_filled.sql"},
                      Case{"SQLite", "QSQLITE", "sqlite_schema.sql"}, Case{"SQLite", "QSQLITE", "sqlite_column_kinds.sql"},
                      Case{"SQLite", "QSQLITE", "sqlite_filled.sql"}),
    [](const auto& info) { return QString(info.param.fixture).section('.', 0, 0).toStdString(); });

// The rows of a keys statement for every table of the scratch database.
QStringList KeyRows(QSqlDatabase Db, const TPgStatement& S) {
  QSqlQuery oids(Db);
  EXPECT_TRUE(oids.exec("SELECT string_agg(oid::text, ',') FROM pg_class WHERE relnamespace = 'public'::regnamespace"));
  oids.next();
  QString sql = S.Sql;
  sql.replace("$1", "'{" + oids.value(0).toString() + "}'");
  QSqlQuery q(Db);
  EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
  QStringList rows;
  while (q.next()) {
    QStringList cells;
    for (int i = 0; i < 6; ++i) cells << q.value(i).toString();
    rows << cells.join('|');
  }
  return rows;
}

TEST(PgKeys, OneUnnestGivesTheRowsOfTheSeriesFormInTheKeysOrder) {
  const auto facts = testsupport::PostgreSQL();
  REQUIRE_SERVER(facts, "PostgreSQL");
  TScratchDb db("QPSQL", facts, testsupport::Fixture("db/pg_column_kinds.sql"));
  ASSERT_EQ(db.Error(), "");
  // Keys whose column order differs from the table's, a column twice, an expression and an
  // included column.
  for (const char* sql : {"CREATE TABLE k_order (a int, b int, c int, PRIMARY KEY (c, a))",
                          "CREATE UNIQUE INDEX k_twice ON k_order (b, a, b)",
                          "CREATE INDEX k_expr ON k_order ((a + b), c)",
                          "CREATE UNIQUE INDEX k_incl ON k_order (b) INCLUDE (c)"})
    ASSERT_EQ(db.Exec(sql), "") << sql;
  QSqlDatabase conn = QSqlDatabase::addDatabase("QPSQL", "pgkeys");
  {
    conn.setHostName(facts.host);
    conn.setPort(facts.port);
    conn.setUserName(facts.user);
    conn.setPassword(facts.password);
    conn.setDatabaseName(db.Name());
    ASSERT_TRUE(conn.open()) << conn.lastError().text().toStdString();
    const QStringList now = KeyRows(conn, PgKeysStatement(150000, "", true));
    EXPECT_EQ(now, KeyRows(conn, PgKeysStatement(80000, "", true)));
    // The primary key's rows in its own order: c before a.
    EXPECT_EQ(now.indexOf(QRegularExpression("k_order_pkey\\|c\\|.*")) + 1,
              now.indexOf(QRegularExpression("k_order_pkey\\|a\\|.*")))
        << now.join('\n').toStdString();
    conn.close();
  }
  conn = {};
  QSqlDatabase::removeDatabase("pgkeys");
}

QString Dumps(const std::vector<TSchemaTable>& Tables) {
  QStringList out;
  for (const TSchemaTable& t : Tables) out << Dump(t);
  return out.join('\n');
}

void PgExec(PGconn* Conn, const char* Sql) {
  PGresult* r = PQexec(Conn, Sql);
  EXPECT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK)
      << Sql << ": " << PQresultErrorMessage(r);
  PQclear(r);
}

// The engine on a scratch database of pg_column_kinds.sql and the statements given.
class PgWholeRead : public ::testing::Test {
 protected:
  void SetUp() override { FFacts = testsupport::PostgreSQL(); }
  void Open(std::initializer_list<const char*> Statements = {}) {
    FDb = std::make_unique<TScratchDb>("QPSQL", FFacts, testsupport::Fixture("db/pg_column_kinds.sql"));
    ASSERT_EQ(FDb->Error(), "");
    for (const char* sql : Statements) {
      ASSERT_EQ(FDb->Exec(sql), "") << sql;
    }
    ASSERT_EQ(LoadScratch(FEngine, "PostgreSQL", FFacts, FDb->Name()), "");
    FConn = FEngine.DataModule()->PgConnection();
    ASSERT_TRUE(FConn);
  }
  void TearDown() override {
    FEngine.UnLoadDb();  // the connection goes before the database is dropped
    FDb.reset();
  }
  testsupport::ServerFacts FFacts;
  std::unique_ptr<TScratchDb> FDb;
  TSchemaEngine FEngine;
  PGconn* FConn = nullptr;
};

// The whole read in the caller's transaction or outside one, with the defaults statement
// failing (another session holds pg_attrdef, the wait times out) or not: the read gives the
// server's message and no table when it fails (in the caller's transaction, which the failure
// aborted, the tables read one by one after it say so), ends only a transaction of its own,
// and the connection then reads as before (no statement of the failed read is left on it).
TEST_F(PgWholeRead, LeavesTheConnectionAsItFoundItAlsoWhenAStatementFails) {
  REQUIRE_SERVER(FFacts, "PostgreSQL");
  ASSERT_NO_FATAL_FAILURE(Open());
  const QString before = Dumps(FEngine.GetTable());
  ASSERT_EQ(FEngine.Error(), "");
  ASSERT_TRUE(before.contains("total | ")) << "the fixture's tables are read";
  PgExec(FConn, "SET lock_timeout = '200ms'");
  struct {
    bool callerTransaction, locked;
    const char* error;
    PGTransactionStatusType after;
  } const cases[] = {{false, false, "", PQTRANS_IDLE},
                     {true, false, "", PQTRANS_INTRANS},
                     {false, true, "lock timeout", PQTRANS_IDLE},
                     {true, true, "current transaction is aborted", PQTRANS_INERROR}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "caller's transaction " << c.callerTransaction << ", locked " << c.locked);
    if (c.locked) {
      ASSERT_EQ(FDb->Exec("BEGIN"), "");
      ASSERT_EQ(FDb->Exec("LOCK TABLE pg_catalog.pg_attrdef IN ACCESS EXCLUSIVE MODE"), "");
    }
    if (c.callerTransaction) {
      PgExec(FConn, "BEGIN");
    }
    const std::vector<TSchemaTable> tables = FEngine.GetTable();
    if (c.locked) {
      EXPECT_TRUE(tables.empty());
      EXPECT_TRUE(FEngine.Error().contains(c.error)) << FEngine.Error().toStdString();
    } else {
      EXPECT_EQ(FEngine.Error(), "");
      EXPECT_EQ(Dumps(tables), before);
    }
    EXPECT_EQ(PQtransactionStatus(FConn), c.after);
    EXPECT_EQ(PQpipelineStatus(FConn), PQ_PIPELINE_OFF);
    if (c.callerTransaction) {
      PgExec(FConn, "ROLLBACK");
    }
    if (c.locked) {
      ASSERT_EQ(FDb->Exec("COMMIT"), "");
    }
    EXPECT_EQ(Dumps(FEngine.GetTable()), before);
    EXPECT_EQ(FEngine.Error(), "");
  }
}

// A marker read before is given back while the schema stays as it was: when nothing has been
// committed since, when only rows were, and while a change is not committed; a change of the
// schema gives another, which then stands in turn.
TEST_F(PgWholeRead, AChangeMarkerStandsUntilTheSchemaChanges) {
  REQUIRE_SERVER(FFacts, "PostgreSQL");
  ASSERT_NO_FATAL_FAILURE(Open({"CREATE TABLE counted (n int)"}));
  QString since = FEngine.ChangeMarker();
  ASSERT_FALSE(since.isEmpty());
  const struct {
    const char* what;
    const char* sql;
    bool stands;
  } cases[] = {{"nothing done", nullptr, true},
               {"rows written", "INSERT INTO counted VALUES (1)", true},
               {"a column added", "ALTER TABLE counted ADD COLUMN m int", false},
               {"a default set", "ALTER TABLE counted ALTER n SET DEFAULT 7", false},
               {"a table made", "CREATE TABLE later (n int)", false},
               {"a table dropped", "DROP TABLE later", false},
               // Two tables of one transaction share their rows' xmin: dropping one leaves
               // no xmin that was not there, only fewer rows.
               {"a transaction begun", "BEGIN", true},
               {"a table made, not committed", "CREATE TABLE pair_a (n int)", true},
               {"another made, not committed", "CREATE TABLE pair_b (n int)", true},
               {"both committed", "COMMIT", false},
               {"one of the two dropped", "DROP TABLE pair_b", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.sql) {
      ASSERT_EQ(FDb->Exec(c.sql), "");
    }
    const QString now = FEngine.ChangeMarker(since);
    if (c.stands) {
      EXPECT_EQ(now, since);
    } else {
      EXPECT_NE(now, since);
      ASSERT_FALSE(now.isEmpty());
      EXPECT_EQ(FEngine.ChangeMarker(now), now);
      since = now;
    }
  }
}

// A whole read that marks what it reads gives the marker a marker read alone gives (the same
// snapshot, the same rows counted), which then stands or not as that one does; a read of one
// table gives none.
TEST_F(PgWholeRead, AMarkedWholeReadGivesTheMarkerOfWhatItRead) {
  REQUIRE_SERVER(FFacts, "PostgreSQL");
  ASSERT_NO_FATAL_FAILURE(Open({"CREATE TABLE one (n int DEFAULT 1)", "CREATE TABLE two (m text PRIMARY KEY)"}));
  FEngine.MarkReads = true;
  ASSERT_GE(FEngine.GetTable().size(), 2u);
  const QString read = FEngine.ReadMarker();
  ASSERT_FALSE(read.isEmpty());
  EXPECT_EQ(FEngine.ChangeMarker().section('|', 1), read.section('|', 1));  // other sessions move the snapshot
  EXPECT_EQ(FEngine.ChangeMarker(read), read);
  FEngine.GetTable("one");
  EXPECT_EQ(FEngine.ReadMarker(), read);  // only a whole read marks
  ASSERT_EQ(FDb->Exec("ALTER TABLE one ADD COLUMN k int"), "");
  EXPECT_NE(FEngine.ChangeMarker(read), read);
  FEngine.MarkReads = false;
  FEngine.GetTable();
  EXPECT_EQ(FEngine.ReadMarker(), QString());
}

// An object made or dropped after the list was read is missing from the read, or read in vain:
// the marker of such a read is empty, so that nothing relies on it; the same read of the list
// it has gives one.
TEST_F(PgWholeRead, AMarkedWholeReadGivesNoMarkerWhenTheListChangedBeforeIt) {
  REQUIRE_SERVER(FFacts, "PostgreSQL");
  for (const char* change : {"CREATE TABLE late (n int)", "DROP TABLE two", "CREATE VIEW seen AS SELECT 1 AS x"}) {
    ASSERT_NO_FATAL_FAILURE(Open({"CREATE TABLE one (n int DEFAULT 1)", "CREATE TABLE two (m text PRIMARY KEY)"}));
    FEngine.MarkReads = true;
    ASSERT_EQ(FDb->Exec(change), "") << change;
    FEngine.GetTable();
    EXPECT_EQ(FEngine.ReadMarker(), QString()) << change;
    FEngine.UseOpenConnection(FDb->Name());
    ASSERT_GE(FEngine.GetTable().size(), 2u);
    EXPECT_FALSE(FEngine.ReadMarker().isEmpty()) << change;
    FEngine.MarkReads = false;
  }
}

// How a marked read of many tables gets its marker: on a second connection in the read's
// snapshot, on the read's own connection, or there after all because the server turns the
// second connection away (a role allowed one connection) or does not let the role export its
// snapshot (then the read is made again without).
struct TMarkerWay {
  const char* what;
  int asideFrom;
  int roleConnections;  // the engine connects as a role allowed this many connections; 0: as the tests' user
  bool exports;
  int waiting;  // the read's sessions that wait while another session holds the catalog
};
constexpr TMarkerWay kMarkerWays[] = {{"aside", 1, 0, true, 2},
                                      {"on the read's connection", 0, 0, true, 1},
                                      {"aside refused", 1, 1, true, 1},
                                      {"no snapshot exported", 1, 5, false, 1}};

PGconn* PgConnect(const testsupport::ServerFacts& F, const QString& Db) {
  const QByteArray host = F.host.toUtf8(), port = QByteArray::number(F.port), user = F.user.toUtf8(),
                   password = F.password.toUtf8(), db = Db.toUtf8();
  const char* keys[] = {"host", "port", "user", "password", "dbname", nullptr};
  const char* values[] = {host, port, user, password, db, nullptr};
  PGconn* c = PQconnectdbParams(keys, values, 0);
  EXPECT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
  return c;
}

class PgMarkedRead : public PgWholeRead {
 protected:
  void Open() {
    PgWholeRead::Open({"CREATE TABLE one (n int DEFAULT 1)", "CREATE TABLE two (m text PRIMARY KEY)"});
  }
  // The engine connected to the database as the way has it, reading marked.
  void Use(const TMarkerWay& W) {
    testsupport::ServerFacts facts = FFacts;
    if (W.roleConnections > 0) {
      facts.user = QStringLiteral("corv_marker_%1_%2").arg(QCoreApplication::applicationPid()).arg(W.roleConnections);
      facts.password = "marker";
      if (!FRoles.contains(facts.user)) {
        ASSERT_EQ(FDb->Exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'marker' CONNECTION LIMIT %2")
                                .arg(facts.user)
                                .arg(W.roleConnections)),
                  "");
        FRoles << facts.user;
      }
    }
    if (!W.exports) {
      ASSERT_EQ(FDb->Exec("REVOKE EXECUTE ON FUNCTION pg_catalog.pg_export_snapshot() FROM PUBLIC"), "");
    }
    ASSERT_EQ(LoadScratch(FEngine, "PostgreSQL", facts, FDb->Name()), "");
    FEngine.MarkReads = true;
    FEngine.MarkAsideFrom = W.asideFrom;
  }
  void TearDown() override {
    FEngine.UnLoadDb();
    for (const QString& role : FRoles) {
      EXPECT_EQ(FDb->Exec("DROP ROLE " + role), "");
    }
    FRoles.clear();
    PgWholeRead::TearDown();
  }
  QStringList FRoles;
};

// The marker is the same whichever way it is read, and stands as the one read alone does.
TEST_F(PgMarkedRead, EveryWayGivesTheMarkerOfTheSameRows) {
  REQUIRE_SERVER(FFacts, "PostgreSQL");
  ASSERT_NO_FATAL_FAILURE(Open());
  QString rows;
  for (const TMarkerWay& w : kMarkerWays) {
    SCOPED_TRACE(w.what);
    ASSERT_NO_FATAL_FAILURE(Use(w));
    ASSERT_GE(FEngine.GetTable().size(), 2u);
    EXPECT_EQ(FEngine.Error(), "");
    const QString read = FEngine.ReadMarker();
    ASSERT_FALSE(read.isEmpty());
    EXPECT_EQ(FEngine.ChangeMarker(read), read);
    if (rows.isEmpty()) rows = read.section('|', 1);
    EXPECT_EQ(read.section('|', 1), rows);
  }
}

// A change committed while the read waits for the catalog (another session holds pg_attrdef)
// is not in what was read: the marker must not have it either, so that the next compare sees
// it. The sessions seen waiting tell that the marker's own session waited too where it is aside.
TEST_F(PgMarkedRead, AChangeCommittedDuringTheReadIsAChangeToItsMarker) {
  REQUIRE_SERVER(FFacts, "PostgreSQL");
  for (const TMarkerWay& w : kMarkerWays) {
    SCOPED_TRACE(w.what);
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(Use(w));
    PGconn* locker = PgConnect(FFacts, FDb->Name());
    PGconn* watcher = PgConnect(FFacts, FDb->Name());
    PgExec(locker, "SET lock_timeout = '5s'");
    PgExec(locker, "BEGIN");
    PgExec(locker, "LOCK TABLE pg_catalog.pg_attrdef IN ACCESS EXCLUSIVE MODE");
    int seen = 0;
    std::thread change([&] {
      for (int i = 0; i < 500 && seen != w.waiting; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        PGresult* r = PQexec(watcher,
                             "SELECT count(*) FROM pg_locks WHERE NOT granted AND relation = 'pg_attrdef'::regclass AND "
                             "database = (SELECT oid FROM pg_database WHERE datname = current_database())");
        seen = PQresultStatus(r) == PGRES_TUPLES_OK ? atoi(PQgetvalue(r, 0, 0)) : -1;
        PQclear(r);
      }
      PgExec(locker, "ALTER TABLE two ADD COLUMN k int");
      PgExec(locker, "COMMIT");
    });
    const std::vector<TSchemaTable> tables = FEngine.GetTable();
    change.join();
    PQfinish(locker);
    PQfinish(watcher);
    EXPECT_EQ(seen, w.waiting);
    EXPECT_EQ(FEngine.Error(), "");
    const auto two = std::find_if(tables.begin(), tables.end(), [](const TSchemaTable& t) { return t.Name == "two"; });
    ASSERT_NE(two, tables.end());
    EXPECT_EQ(two->Field("k"), nullptr);
    const QString read = FEngine.ReadMarker();
    ASSERT_FALSE(read.isEmpty());
    EXPECT_NE(FEngine.ChangeMarker(read), read);
    TearDown();
  }
}

// The marker a second connection reads in an exported snapshot is the one the exporting
// transaction reads, the snapshot's own text included, though a change was committed after the
// export; a name that is no snapshot's gives none.
TEST_F(PgMarkedRead, ASecondConnectionReadsTheMarkerOfTheExportedSnapshot) {
  REQUIRE_SERVER(FFacts, "PostgreSQL");
  ASSERT_NO_FATAL_FAILURE(Open());
  PgExec(FConn, "BEGIN ISOLATION LEVEL REPEATABLE READ");
  PGresult* r = PQexec(FConn, "SELECT pg_export_snapshot()");
  ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK);
  const QString snapshot = QString::fromUtf8(PQgetvalue(r, 0, 0));
  PQclear(r);
  ASSERT_EQ(FDb->Exec("ALTER TABLE two ADD COLUMN k int"), "");
  TReadContext c;
  c.Dm = FEngine.DataModule();
  c.ServerVersion = FEngine.ServerVersion();
  c.Schema = "public";
  const std::optional<QString> aside = PostgreSqlChangeMarkerIn(c, snapshot);
  const QString exported = FEngine.ChangeMarker();
  ASSERT_FALSE(exported.isEmpty());
  EXPECT_EQ(aside, exported);
  for (const char* name : {"00000003-0000001B-1", "1'; SELECT '1"}) EXPECT_EQ(PostgreSqlChangeMarkerIn(c, name), std::nullopt) << name;
  PgExec(FConn, "COMMIT");
  EXPECT_NE(FEngine.ChangeMarker().section('|', 1), exported.section('|', 1));
}

// The catalog keeps a column's row where it was last written: after a change of its default or
// its NOT NULL, the first column's row lies behind the others'. The server reads the catalog
// in its rows' order when it scans it whole (as for a large schema; here without indexes).
TEST_F(PgWholeRead, ColumnsComeInTheTablesOrderWhateverTheOrderOfTheCatalogsRows) {
  REQUIRE_SERVER(FFacts, "PostgreSQL");
  ASSERT_NO_FATAL_FAILURE(Open({"CREATE TABLE moved (a int, b int, c text, d int)", "ALTER TABLE moved ALTER a SET DEFAULT 7",
                                "ALTER TABLE moved ALTER b SET NOT NULL"}));
  {
    PGresult* r = PQexec(FConn,
                         "SELECT string_agg(attname::text, ',' ORDER BY ctid) FROM pg_attribute WHERE attrelid = "
                         "'moved'::regclass AND attnum > 0");
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK);
    EXPECT_NE(QString(PQgetvalue(r, 0, 0)), "a,b,c,d") << "the rows must lie out of the columns' order";
    PQclear(r);
  }
  PgExec(FConn, "SET enable_indexscan = off");
  PgExec(FConn, "SET enable_bitmapscan = off");
  const auto names = [](const TSchemaTable& T) {
    QStringList n;
    for (const TSchemaField& f : T.Fields) n << f.Name;
    return n.join(',');
  };
  const std::vector<TSchemaTable> all = FEngine.GetTable();
  ASSERT_EQ(FEngine.Error(), "");
  const auto moved = std::find_if(all.begin(), all.end(), [](const TSchemaTable& t) { return t.Name == "moved"; });
  ASSERT_NE(moved, all.end());
  EXPECT_EQ(names(*moved), "a,b,c,d");
  ASSERT_NE(moved->Field("a"), nullptr);
  EXPECT_EQ(moved->Field("a")->DbDefault, "7");
  EXPECT_FALSE(moved->Field("a")->Required);
  EXPECT_TRUE(moved->Field("b")->Required);
  const auto one = FEngine.GetView("moved");
  ASSERT_TRUE(one);
  EXPECT_EQ(names(*one), "a,b,c,d");
}

}  // namespace
