// Reads every field of 1,000 tables (or the count given) of 20 columns with the schema engine, on PostgreSQL and
// on MariaDB, beside pg_dump --schema-only and mysqldump --no-data of the same database in
// the same run, and prints the medians of three reads a side and their ratio (engine / dump).
// Server facts come from the test environment (CORVANE_TEST_PG_*, CORVANE_TEST_MYSQL_*).
// CORVANE_BENCH_PG_DATABASE / CORVANE_BENCH_MYSQL_DATABASE name a database made before (by an
// earlier run's schema) to read instead, so that profiling a read need not build one each time.
// schema_dump writes every member of every field of such a database's read, so that a change to
// the reader can be checked against the read before it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <functional>

#include "bench/benchmedian.h"
#include "bench/benchscale.h"
#include "libs/schemaengine/tschemaengine.h"

namespace {

int kTables = 1000;  // the first argument or CORVANE_BENCH_TABLES
constexpr int kColumns = 20;

struct TFacts {
  QString host, user, password, admin;
  int port = 0;
  bool ok = false;
};

TFacts Facts(const char* prefix) {
  const auto env = [&](const char* what) {
    return qEnvironmentVariable((QByteArray(prefix) + "_" + what).constData());
  };
  TFacts f;
  f.host = env("HOST");
  f.port = env("PORT").toInt();
  f.user = env("USER");
  f.password = env("PASSWORD");
  f.admin = env("DATABASE");
  f.ok = !f.host.isEmpty() && f.port > 0;
  return f;
}

QString ColumnType(int i, bool pg) {
  switch (i % 6) {
    case 0: return "varchar(60) DEFAULT 'x'";
    case 1: return pg ? "numeric(10,2) DEFAULT 0" : "decimal(10,2) DEFAULT 0";
    case 2: return "integer NOT NULL DEFAULT 0";
    case 3: return pg ? "text" : "text";
    case 4: return pg ? "timestamp DEFAULT now()" : "datetime DEFAULT CURRENT_TIMESTAMP";
    default: return pg ? "boolean DEFAULT false" : "tinyint(1) DEFAULT 0";
  }
}

bool Exec(QSqlDatabase& db, const QString& sql) {
  QSqlQuery q(db);
  if (q.exec(sql)) return true;
  std::printf("  failed: %s\n", qPrintable(q.lastError().text()));
  return false;
}

bool Populate(const QString& driver, const TFacts& f, const QString& name) {
  const bool pg = driver == "QPSQL";
  QSqlDatabase db = QSqlDatabase::addDatabase(driver, "bench_fill");
  db.setHostName(f.host);
  db.setPort(f.port);
  db.setUserName(f.user);
  db.setPassword(f.password);
  db.setDatabaseName(name);
  bool ok = db.open();
  if (ok) {
    db.transaction();
    for (int t = 0; t < kTables && ok; ++t) {
      QString sql = QStringLiteral("CREATE TABLE t%1 (id %2 PRIMARY KEY")
                        .arg(t)
                        .arg(pg ? "serial" : "int AUTO_INCREMENT");
      for (int c = 1; c < kColumns; ++c) sql += QStringLiteral(", c%1 %2").arg(c).arg(ColumnType(c, pg));
      sql += ")";
      ok = Exec(db, sql);
    }
    db.commit();
  }
  db.close();
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase("bench_fill");
  return ok;
}

bool AdminExec(const QString& driver, const TFacts& f, const QString& sql) {
  bool ok = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, "bench_admin");
    db.setHostName(f.host);
    db.setPort(f.port);
    db.setUserName(f.user);
    db.setPassword(f.password);
    db.setDatabaseName(f.admin);
    ok = db.open() && Exec(db, sql);
    db.close();
  }
  QSqlDatabase::removeDatabase("bench_admin");
  return ok;
}

double EngineSeconds(const QString& serverType, const TFacts& f, const QString& name, int* fields) {
  QElapsedTimer timer;
  timer.start();
  TSchemaEngine e;
  e.SetServerType(serverType);
  if (serverType == "PostgreSQL") e.Schema = "public";
  e.LoadDb(f.host, name, f.user, f.password, f.port);
  const auto tables = e.GetTable();
  const double s = timer.nsecsElapsed() / 1e9;
  *fields = 0;
  for (const auto& t : tables) *fields += int(t.Fields.size());
  if (!e.Error().isEmpty()) std::printf("  engine error: %s\n", qPrintable(e.Error()));
  return s;
}

double DumpSeconds(const QString& program, const QStringList& args, const QString& pwdVar,
                   const QString& password) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(pwdVar, password);  // the password never goes on the command line
  p.setProcessEnvironment(env);
  p.setStandardOutputFile(QProcess::nullDevice());
  QElapsedTimer timer;
  timer.start();
  p.start(program, args);
  if (!p.waitForFinished(600000) || p.exitCode() != 0) {
    std::printf("  %s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
    return -1;
  }
  return timer.nsecsElapsed() / 1e9;
}

// The first read of a database just made pays the server's cold state (PostgreSQL sets the hint
// bits of every new catalog row as it first reads it): one untimed read first, so that the
// engine and the dump, which come after it in turn, both find the server as a second reader does.
void WarmUp(const QString& serverType, const TFacts& f, const QString& name) {
  int fields = 0;
  std::printf("%-10s first read (warming the server, not counted): %.3f s\n", qPrintable(serverType),
              EngineSeconds(serverType, f, name, &fields));
}

void Report(const char* what, const char* peer, double engine, double dump, int fields) {
  std::printf("%-10s engine: %.3f s (%d fields)   %s: %.3f s   ratio: %.2f\n", what, engine,
              fields, peer, dump, dump > 0 ? engine / dump : 0.0);
}

// The server's own work (its autovacuum of the catalog a new schema has just grown, above all)
// lands on whichever read it meets: each side reads kRounds times, the two taking turns at going
// first, and their medians are compared. Prints every round under the medians.
void Compare(const char* what, const char* peer, const std::function<double(int*)>& engineRead,
             const std::function<double()>& dumpRead) {
  constexpr int kRounds = 3;
  QList<double> engine, dump;
  int fields = 0;
  TakeTurns(kRounds, [&] { engine << engineRead(&fields); }, [&] { dump << dumpRead(); });
  Report(what, peer, Median(engine), Median(dump), fields);
  QString rounds;
  for (int round = 0; round < kRounds; ++round)
    rounds += QStringLiteral("  %1 / %2 s").arg(engine[round], 0, 'f', 3).arg(dump[round], 0, 'f', 3);
  std::printf("  rounds (engine / dump):%s\n", qPrintable(rounds));
}

void RunPostgreSQL() {
  const TFacts f = Facts("CORVANE_TEST_PG");
  if (!f.ok) {
    std::printf("PostgreSQL: skipped (CORVANE_TEST_PG_* not set; source the test server env)\n");
    return;
  }
  const QString given = qEnvironmentVariable("CORVANE_BENCH_PG_DATABASE");
  const QString name = given.isEmpty() ? QStringLiteral("corv_bench_%1").arg(QCoreApplication::applicationPid()) : given;
  if (given.isEmpty() && !AdminExec("QPSQL", f, "CREATE DATABASE " + name)) return;
  if (!given.isEmpty() || Populate("QPSQL", f, name)) {
    WarmUp("PostgreSQL", f, name);
    Compare(
        "PostgreSQL", "pg_dump --schema-only",
        [&](int* fields) { return EngineSeconds("PostgreSQL", f, name, fields); },
        [&] {
          return DumpSeconds("pg_dump",
                             {"--schema-only", "-h", f.host, "-p", QString::number(f.port), "-U", f.user, "-d", name},
                             "PGPASSWORD", f.password);
        });
  }
  if (given.isEmpty()) AdminExec("QPSQL", f, "DROP DATABASE " + name + " WITH (FORCE)");
}

void RunMariaDB() {
  const TFacts f = Facts("CORVANE_TEST_MYSQL");
  if (!f.ok) {
    std::printf("MariaDB: skipped (CORVANE_TEST_MYSQL_* not set; source the test server env)\n");
    return;
  }
  const QString given = qEnvironmentVariable("CORVANE_BENCH_MYSQL_DATABASE");
  const QString name = given.isEmpty() ? QStringLiteral("corv_bench_%1").arg(QCoreApplication::applicationPid()) : given;
  if (given.isEmpty() && !AdminExec("QMYSQL", f, "CREATE DATABASE " + name)) return;
  if (!given.isEmpty() || Populate("QMYSQL", f, name)) {
    WarmUp("MySQL", f, name);
    Compare(
        "MariaDB", "mysqldump --no-data", [&](int* fields) { return EngineSeconds("MySQL", f, name, fields); },
        [&] {
          return DumpSeconds("mysqldump", {"--no-data", "-h", f.host, "-P", QString::number(f.port), "-u", f.user, name},
                             "MYSQL_PWD", f.password);
        });
  }
  if (given.isEmpty()) AdminExec("QMYSQL", f, "DROP DATABASE " + name);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  kTables = BenchTables(argc, argv, kTables);
  std::printf("Reading %d tables x %d columns\n", kTables, kColumns);
  RunPostgreSQL();
  RunMariaDB();
  return 0;
}
