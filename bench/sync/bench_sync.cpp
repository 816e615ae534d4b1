// Synchronises a project of 1,000 tables (or the count given) x 20 fields with its database after 50 changes
// (SynchronizeDatabase, applying them), beside a bare schema read of the same database (the
// schema engine reading every table's fields) in the same run, and prints both times and
// their ratio (sync / read; the goal is <= 1.3). SQLite always; PostgreSQL when the test
// server facts (CORVANE_TEST_PG_*) are set. With CORVANE_BENCH_KEEP naming a folder, the
// project before and after the first round's sync is saved there (<kind>-made.vnx,
// <kind>-sync.vnx), untimed, to compare the model between two builds.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "bench/benchscale.h"
#include "projectmodel/core/tmodel.h"
#include "libs/schemaengine/tschemaengine.h"

namespace {

int kTables = 1000;  // the first argument or CORVANE_BENCH_TABLES
constexpr int kColumns = 20;
constexpr int kChanges = 50;
constexpr int kRounds = 3;

QString ColumnType(int i, bool pg) {
  switch (i % 6) {
    case 0: return "varchar(60) DEFAULT 'x'";
    case 1: return pg ? "numeric(10,2) DEFAULT 0" : "decimal(10,2) DEFAULT 0";
    case 2: return "integer NOT NULL DEFAULT 0";
    case 3: return "text";
    case 4: return pg ? "timestamp DEFAULT now()" : "datetime DEFAULT CURRENT_TIMESTAMP";
    default: return pg ? "boolean DEFAULT false" : "integer DEFAULT 0";
  }
}

// Runs the statements in one transaction on a connection made by AOpen.
bool Run(const QString& ADriver, const std::function<void(QSqlDatabase&)>& AOpen, const QStringList& AStatements,
         bool ATransaction = true) {
  bool Ok = false;
  {
    QSqlDatabase Db = QSqlDatabase::addDatabase(ADriver, QStringLiteral("bench_sync"));
    AOpen(Db);
    Ok = Db.open();
    if (!Ok) std::printf("  cannot connect: %s\n", qPrintable(Db.lastError().text()));
    if (Ok && ATransaction) Db.transaction();
    for (const QString& S : AStatements) {
      QSqlQuery Q(Db);
      if (Ok && !Q.exec(S)) {
        std::printf("  failed: %s in %s\n", qPrintable(Q.lastError().text()), qPrintable(S));
        Ok = false;
      }
    }
    if (Ok && ATransaction) Db.commit();
    Db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("bench_sync"));
  return Ok;
}

QStringList Schema(bool APg) {
  QStringList R;
  for (int T = 0; T < kTables; ++T) {
    QString Sql = QStringLiteral("CREATE TABLE t%1 (id integer PRIMARY KEY").arg(T);
    for (int C = 1; C < kColumns; ++C) Sql += QStringLiteral(", c%1 %2").arg(C).arg(ColumnType(C, APg));
    R << Sql + QLatin1Char(')');
  }
  return R;
}

// Half the changes add a field, half drop one, spread over the database.
QStringList Changes() {
  QStringList R;
  for (int I = 0; I < kChanges; ++I)
    R << (I % 2 ? QStringLiteral("ALTER TABLE t%1 DROP COLUMN c3").arg(I * (kTables / kChanges))
                : QStringLiteral("ALTER TABLE t%1 ADD COLUMN extra text").arg(I * (kTables / kChanges)));
  return R;
}

double ReadSeconds(const TZKConnectionValues& V, int APort, int* AFields) {
  QElapsedTimer Timer;
  Timer.start();
  TSchemaEngine E;
  E.SetServerType(V.DbType);
  E.Schema = V.DbSchema;
  const bool Sqlite = V.DbType == QLatin1String("SQLITE");
  E.LoadDb(Sqlite ? V.DbPhyPath : V.DbHost, V.DbName, V.DbUID, V.DbPWD, APort);
  const auto Tables = E.GetTable();
  const double S = Timer.nsecsElapsed() / 1e9;
  *AFields = 0;
  for (const auto& T : Tables) *AFields += int(T.Fields.size());
  if (!E.Error().isEmpty()) std::printf("  engine error: %s\n", qPrintable(E.Error()));
  return S;
}

// The project is made from the database before the changes and saved; each round opens it
// anew (not timed) and synchronises it (timed, connection included as in the bare read).
void Bench(const char* AWhat, const TZKConnectionValues& V, int APort,
           const std::function<bool(const QStringList&)>& ARun, const QString& AFolder) {
  TModel Made;
  Made.NewProject(QStringLiteral("bench"));
  if (!Made.Connect(V)) {
    std::printf("%s: connect failed: %s\n", AWhat, qPrintable(Made.LastError()));
    return;
  }
  const QString File = AFolder + QStringLiteral("/bench.vnx");
  if (!Made.Save(File)) {
    std::printf("%s: save failed: %s\n", AWhat, qPrintable(Made.LastError()));
    return;
  }
  if (!ARun(Changes())) return;
  int Count = 0;
  {
    TModel Compare;
    Compare.Open(File, false);
    Count = Compare.Synchronize();
  }
  double Sync = 1e9, Read = 1e9;
  int Fields = 0;
  for (int R = 0; R < kRounds; ++R) {
    TModel M;
    M.Open(File, false);
    QElapsedTimer Timer;
    Timer.start();
    const bool Ok = M.SynchronizeDatabase(false);
    Sync = std::min(Sync, Timer.nsecsElapsed() / 1e9);
    if (!Ok) std::printf("  sync failed: %s\n", qPrintable(M.LastError()));
    const QString Keep = qEnvironmentVariable("CORVANE_BENCH_KEEP");
    if (R == 0 && !Keep.isEmpty()) {
      const QString Base = Keep + QLatin1Char('/') + QString::fromLatin1(AWhat);
      QFile::remove(Base + QStringLiteral("-made.vnx"));
      QFile::copy(File, Base + QStringLiteral("-made.vnx"));
      if (!M.Save(Base + QStringLiteral("-sync.vnx"))) std::printf("  cannot save: %s\n", qPrintable(M.LastError()));
    }
    Read = std::min(Read, ReadSeconds(V, APort, &Fields));
  }
  std::printf("%-10s sync: %.3f s (%d changes)   bare read: %.3f s (%d fields)   ratio: %.2f   (best of %d)\n", AWhat,
              Sync, Count, Read, Fields, Read > 0 ? Sync / Read : 0.0, kRounds);
}

void RunSqlite(const QString& AFolder) {
  const QString Path = AFolder + QStringLiteral("/bench.db");
  const auto Open = [&](QSqlDatabase& Db) { Db.setDatabaseName(Path); };
  if (!Run(QStringLiteral("QSQLITE"), Open, Schema(false))) return;
  TZKConnectionValues V;
  V.DbType = QStringLiteral("SQLITE");
  V.DbName = QStringLiteral("BENCH.DB");
  V.DbPhyPath = Path;
  Bench("SQLite", V, 0, [&](const QStringList& S) { return Run(QStringLiteral("QSQLITE"), Open, S); }, AFolder);
}

void RunPostgreSql(const QString& AFolder) {
  const auto Env = [](const char* AWhat) { return qEnvironmentVariable((QByteArray("CORVANE_TEST_PG_") + AWhat).constData()); };
  const QString Host = Env("HOST"), User = Env("USER"), Password = Env("PASSWORD"), Admin = Env("DATABASE");
  const int Port = Env("PORT").toInt();
  if (Host.isEmpty() || Port <= 0) {
    std::printf("PostgreSQL: skipped (CORVANE_TEST_PG_* not set; source the test server env)\n");
    return;
  }
  const QString Name = QStringLiteral("corv_bench_sync_%1").arg(QCoreApplication::applicationPid());
  const auto On = [&](const QString& ADb) {
    return [=](QSqlDatabase& Db) {
      Db.setHostName(Host);
      Db.setPort(Port);
      Db.setUserName(User);
      Db.setPassword(Password);
      Db.setDatabaseName(ADb);
    };
  };
  if (!Run(QStringLiteral("QPSQL"), On(Admin), {"CREATE DATABASE " + Name}, false)) return;
  if (Run(QStringLiteral("QPSQL"), On(Name), Schema(true))) {
    TZKConnectionValues V;
    V.DbType = QStringLiteral("PostgreSQL");
    V.DbName = Name;
    V.DbHost = Host;
    V.DbPort = QString::number(Port);
    V.DbUID = User;
    V.DbPWD = Password;
    V.DbSchema = QStringLiteral("public");
    Bench("PostgreSQL", V, Port, [&](const QStringList& S) { return Run(QStringLiteral("QPSQL"), On(Name), S); },
          AFolder);
  }
  Run(QStringLiteral("QPSQL"), On(Admin), {"DROP DATABASE " + Name + " WITH (FORCE)"}, false);
}

}  // namespace

int main(int argc, char** argv) {
  kTables = BenchTables(argc, argv, kTables);
  // The project's saved password goes to a store of the run's own, never the user's.
  QTemporaryDir Store;
  qputenv("CORVANE_SECRET_STORE", "file");
  qputenv("CORVANE_REGISTRY_DIR", Store.path().toUtf8());
  QCoreApplication App(argc, argv);
  std::printf("Synchronising %d tables x %d fields after %d changes\n", kTables, kColumns, kChanges);
  for (const auto& Run : {RunSqlite, RunPostgreSql}) {
    QTemporaryDir Folder;
    if (!Folder.isValid()) {
      std::printf("no temporary folder\n");
      return 1;
    }
    Run(Folder.path());
  }
  return 0;
}
