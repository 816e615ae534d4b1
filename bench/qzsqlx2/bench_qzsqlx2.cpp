// Reads 1,000 tables (or the count given) of 20 columns through the schema library's qzSQL by late binding (every
// table, every field, every property through IDispatch), beside the schema engine's read of the
// same database in the same run, and prints both sides' best of five reads and their ratio
// (library / engine; the goal is <= 1.2). SQLite always; PostgreSQL when its server facts are set (CORVANE_TEST_PG_*).
// The library is registered into a registry folder of the run's own.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <dlfcn.h>

#include "bench/benchmedian.h"
#include "bench/benchscale.h"
#include "libs/platform/com/com.h"
#include "libs/platform/com/comserver.h"
#include "libs/schemaengine/tschemaengine.h"

namespace {

int kTables = 1000;  // the first argument or CORVANE_BENCH_TABLES
constexpr int kColumns = 20;
const char* const kProperties[] = {"Name", "ADODataType", "NativeDataType", "ADOAttributes", "Required",
                                   "ReadOnly", "Size", "DefaultValue", "FieldTagValues", "IsEnum", "IsSet",
                                   "AutoIncrement", "Unique", "DataTypeName", "IsPrimaryKey"};

// The phases of one side's run, wall and this thread's CPU seconds, printed under its line:
// where a ratio off its goal loses its time.
struct TPhases {
  QElapsedTimer Timer;
  double LastWall = 0, LastCpu = 0;
  QString Text;
  static double Cpu() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
  }
  void Start() {
    Text.clear();
    Timer.start();
    LastWall = 0;
    LastCpu = Cpu();
  }
  void Mark(const char* what) {
    const double wall = Timer.nsecsElapsed() / 1e9, cpu = Cpu();
    Text += QStringLiteral("  %1 %2 (cpu %3)").arg(what).arg(wall - LastWall, 0, 'f', 3).arg(cpu - LastCpu, 0, 'f', 3);
    LastWall = wall;
    LastCpu = cpu;
  }
};
TPhases EnginePhases, LibraryPhases;

QString ColumnType(int i, bool pg) {
  switch (i % 5) {
    case 0: return "varchar(60) DEFAULT 'x'";
    case 1: return pg ? "numeric(10,2) DEFAULT 0" : "decimal(10,2) DEFAULT 0";
    case 2: return "integer NOT NULL DEFAULT 0";
    case 3: return "text";
    default: return pg ? "boolean DEFAULT false" : "boolean DEFAULT 0";
  }
}

bool Populate(QSqlDatabase& db, bool pg) {
  QSqlQuery q(db);
  db.transaction();
  for (int t = 0; t < kTables; ++t) {
    QString sql = QStringLiteral("CREATE TABLE t%1 (id %2 PRIMARY KEY").arg(t).arg(pg ? "serial" : "integer");
    for (int c = 1; c < kColumns; ++c) sql += QStringLiteral(", c%1 %2").arg(c).arg(ColumnType(c, pg));
    if (!q.exec(sql + ")")) {
      std::printf("  failed: %s\n", qPrintable(q.lastError().text()));
      return false;
    }
  }
  return db.commit();
}

double EngineSeconds(const QString& kind, const QString& host, const QString& db, const QString& user,
                     const QString& password, int port, int* fields) {
  QElapsedTimer timer;
  timer.start();
  EnginePhases.Start();
  TSchemaEngine e;
  e.SetServerType(kind);
  e.LoadDb(host, db, user, password, port);
  EnginePhases.Mark("load");
  const auto tables = e.GetTable();
  EnginePhases.Mark("read");
  const double s = timer.nsecsElapsed() / 1e9;
  *fields = 0;
  for (const auto& t : tables) *fields += int(t.Fields.size());
  if (!e.Error().isEmpty()) std::printf("  engine error: %s\n", qPrintable(e.Error()));
  return s;
}

double LibrarySeconds(const QString& kind, const QString& host, const QString& db, const QString& user,
                      const QString& password, int port, int* fields) {
  QElapsedTimer timer;
  timer.start();
  LibraryPhases.Start();
  TComPtr<IDispatch> s;
  if (ComCreateObject("qzsqlx2.qzSQL", IID_IDispatch, s.OutVoid()) != S_OK) {
    std::printf("  cannot create qzsqlx2.qzSQL: %s\n", qPrintable(ComTakeErrorDescription()));
    return -1;
  }
  LibraryPhases.Mark("create");
  TOleVariant r;
  DispatchPut(s.Get(), "ServerType", TOleVariant(kind));
  DispatchInvoke(s.Get(), "LoadDb", DISPATCH_METHOD, {host, db, user, password, port, "", "", "", ""}, &r);
  LibraryPhases.Mark("load");
  DispatchGet(s.Get(), "GetTable", &r);
  LibraryPhases.Mark("read");
  *fields = 0;
  DispatchForEach(r.Dispatch(), [&](const TOleVariant& table) {
    TOleVariant fs, v;
    DispatchGet(table.Dispatch(), "Name", &v);
    DispatchGet(table.Dispatch(), "Fields", &fs);
    DispatchForEach(fs.Dispatch(), [&](const TOleVariant& field) {
      for (const char* p : kProperties) DispatchGet(field.Dispatch(), p, &v);
      ++*fields;
      return true;
    });
    return true;
  });
  const double seconds = timer.nsecsElapsed() / 1e9;
  LibraryPhases.Mark("walk");
  DispatchGet(s.Get(), "Error", &r);
  if (!r.ToString().isEmpty()) std::printf("  library error: %s\n", qPrintable(r.ToString()));
  return seconds;
}

void Report(const char* what, const QString& kind, const QString& host, const QString& db, const QString& user,
            const QString& password, int port) {
  int engineFields = 0, libraryFields = 0;
  // The first read of a database just made pays the server's cold state (PostgreSQL sets the
  // hint bits of every new catalog row as it first reads it): one untimed read first, so that
  // the engine and the library both find the server as a second reader does.
  EngineSeconds(kind, host, db, user, password, port, &engineFields);
  // A server's time for one and the same read swings by a third from read to read, in turns as
  // its new backend lands on a busy core or not: each side reads kRounds times, the two taking
  // turns at going first, and their best reads are compared (the medians are printed too).
  constexpr int kRounds = 5;
  QList<double> engine, library;
  QStringList engineText, libraryText;
  TakeTurns(
      kRounds,
      [&] {
        engine << EngineSeconds(kind, host, db, user, password, port, &engineFields);
        engineText << EnginePhases.Text;
      },
      [&] {
        library << LibrarySeconds(kind, host, db, user, password, port, &libraryFields);
        libraryText << LibraryPhases.Text;
      });
  const double e = *std::min_element(engine.begin(), engine.end());
  const double l = *std::min_element(library.begin(), library.end());
  std::printf("%-10s qzSQL (late bound): %.3f s (%d fields)   engine: %.3f s (%d fields)   ratio: %.2f\n", what, l,
              libraryFields, e, engineFields, e > 0 ? l / e : 0.0);
  const double em = Median(engine), lm = Median(library);
  std::printf("  medians: library %.3f s, engine %.3f s, ratio %.2f\n", lm, em, em > 0 ? lm / em : 0.0);
  for (int round = 0; round < kRounds; ++round)
    std::printf("  round %d: library %.3f s:%s\n           engine  %.3f s:%s\n", round + 1, library[round],
                qPrintable(libraryText[round]), engine[round], qPrintable(engineText[round]));
}

}  // namespace

int main(int argc, char** argv) {
  kTables = BenchTables(argc, argv, kTables);
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  if (qEnvironmentVariableIsEmpty("CORVANE_REGISTRY_DIR")) qputenv("CORVANE_REGISTRY_DIR", dir.filePath("registry").toUtf8());
  void* library = dlopen(QZSQLX2_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  const auto registerServer = library ? reinterpret_cast<TDllRegisterServer>(dlsym(library, "DllRegisterServer")) : nullptr;
  if (!registerServer || registerServer() != S_OK) {
    std::printf("cannot register %s\n", QZSQLX2_LIBRARY);
    return 1;
  }
  CoInitialize(nullptr);

  const QString file = dir.filePath("bench.db");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench_fill");
    db.setDatabaseName(file);
    if (!db.open() || !Populate(db, false)) return 1;
  }
  QSqlDatabase::removeDatabase("bench_fill");
  Report("SQLite", "SQLite", file, "", "", "", 0);

  const QString host = qEnvironmentVariable("CORVANE_TEST_PG_HOST");
  const int port = qEnvironmentVariableIntValue("CORVANE_TEST_PG_PORT");
  if (host.isEmpty() || port <= 0) {
    std::printf("PostgreSQL: skipped (CORVANE_TEST_PG_* not set; source the test server env)\n");
  } else {
    const QString user = qEnvironmentVariable("CORVANE_TEST_PG_USER");
    const QString password = qEnvironmentVariable("CORVANE_TEST_PG_PASSWORD");
    const QString name = QStringLiteral("corv_qzbench_%1").arg(QCoreApplication::applicationPid());
    bool ok = false;
    {
      QSqlDatabase admin = QSqlDatabase::addDatabase("QPSQL", "bench_admin");
      admin.setHostName(host);
      admin.setPort(port);
      admin.setUserName(user);
      admin.setPassword(password);
      admin.setDatabaseName(qEnvironmentVariable("CORVANE_TEST_PG_DATABASE"));
      ok = admin.open() && QSqlQuery(admin).exec("CREATE DATABASE " + name);
      if (ok) {
        {
          QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "bench_fill");
          db.setHostName(host);
          db.setPort(port);
          db.setUserName(user);
          db.setPassword(password);
          db.setDatabaseName(name);
          if (db.open() && Populate(db, true)) Report("PostgreSQL", "PostgreSQL", host, name, user, password, port);
        }
        QSqlDatabase::removeDatabase("bench_fill");
        QSqlQuery(admin).exec("DROP DATABASE " + name);
      }
    }
    QSqlDatabase::removeDatabase("bench_admin");
  }
  CoUninitialize();
  return 0;
}
