// Generates a site for a SQLite database of 1,000 tables (or the count given) x 20 fields (a project connected to it,
// whose generation script the component writes: PrepareGeneration and GenerationScript; then
// the node generator on it) and, in the same run,
// scaffolds the same database with `dotnet ef dbcontext scaffold` (dotnet-ef restored by the
// tool manifest in scaffold/), and prints both times and their ratio (generate / scaffold;
// the goal is <= 0.5). Restoring NuGet packages and tools is done first and not timed.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/benchscale.h"
#include "projectmodel/core/tmodel.h"
#include "bench/support/benchschema.h"
#include "projectmodel/core/ttemplatecache.h"

namespace {

int kTables = 1000;  // the first argument or CORVANE_BENCH_TABLES
constexpr int kColumns = 20;

bool MakeDatabase(const QString& path) {
  QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench_generate");
  db.setDatabaseName(path);
  if (!db.open()) return false;
  db.transaction();
  QSqlQuery q(db);
  for (int t = 0; t < kTables; ++t) {
    QString sql = QString("CREATE TABLE t%1 (id INTEGER PRIMARY KEY").arg(t, 4, 10, QChar('0'));
    for (int c = 1; c < kColumns; ++c) sql += QString(", c%1 %2").arg(c, 2, 10, QChar('0')).arg(BenchColumnType(c));
    if (!q.exec(sql + ")")) {
      std::printf("cannot create: %s\n", qPrintable(q.lastError().text()));
      return false;
    }
  }
  db.commit();
  db.close();
  return true;
}

// Runs a program to its end; false (with its output) when it fails.
bool Run(const QString& program, const QStringList& args, const QString& folder) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!env.contains("NUGET_PACKAGES")) env.insert("NUGET_PACKAGES", QStringLiteral(CORVANE_BINARY_DIR) + "/nuget-cache");
  // dotnet's local-tool cache names the tool's path in one NuGet cache: a home of the build
  // tree's own, so that one made with another cache (another build tree) is not taken.
  if (!env.contains("DOTNET_CLI_HOME")) env.insert("DOTNET_CLI_HOME", QStringLiteral(CORVANE_BINARY_DIR) + "/dotnet-home");
  env.insert("DOTNET_CLI_TELEMETRY_OPTOUT", "1");
  env.insert("DOTNET_NOLOGO", "1");
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(folder);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  const bool ok = p.waitForStarted() && p.waitForFinished(30 * 60 * 1000) && p.exitStatus() == QProcess::NormalExit &&
                  p.exitCode() == 0;
  if (!ok) std::printf("%s %s failed:\n%s\n", qPrintable(program), qPrintable(args.join(' ')), p.readAll().constData());
  return ok;
}

bool CopyFolder(const QString& from, const QString& to) {
  QDir().mkpath(to);
  for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
    const QString target = to + "/" + f.fileName();
    if (f.isDir() ? !CopyFolder(f.filePath(), target) : !QFile::copy(f.filePath(), target)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  kTables = BenchTables(argc, argv, kTables);
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  // CORVANE_BENCH_KEEP keeps the run's folder (the database, the script, the site) for profiling.
  if (qEnvironmentVariableIsSet("CORVANE_BENCH_KEEP")) {
    dir.setAutoRemove(false);
    std::printf("keeping %s\n", qPrintable(dir.path()));
  }
  const QString dbPath = dir.path() + "/bench.db";
  std::printf("bench_generate: %d tables x %d fields, SQLite\n", kTables, kColumns);
  if (!MakeDatabase(dbPath)) return 1;

  // The peer's tools and packages, restored before anything is timed.
  const QString scaffold = dir.path() + "/scaffold";
  if (!CopyFolder(QStringLiteral(CORVANE_SOURCE_DIR) + "/bench/generate/scaffold", scaffold)) return 1;
  if (!Run("dotnet", {"tool", "restore"}, scaffold) || !Run("dotnet", {"restore"}, scaffold)) return 1;

  // A project on the database, as the program has it before generating: connected (its
  // schema read), the template unpacked into the template cache (the run's own). Not timed.
  for (const char* v : {"XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
    const QString folder = dir.path() + "/" + QString::fromLatin1(v).toLower();
    QDir().mkpath(folder);
    qputenv(v, folder.toUtf8());
  }
  const QString zip = QStringLiteral(CORVANE_TEMPLATE_ZIP);
  QString templateFolder, error;
  bool unpacked = false;
  if (!TTemplateCache::Ensure(zip, templateFolder, unpacked, error)) {
    std::printf("cannot unpack the template: %s\n", qPrintable(error));
    return 1;
  }
  TModel model;
  model.NewProject("bench");
  TZKConnectionValues values;
  values.DbName = QStringLiteral("bench.db");
  values.DbType = QStringLiteral("SQLITE");
  values.DbPath = values.DbPhyPath = dbPath;
  QElapsedTimer timer;
  timer.start();
  if (!model.Connect(values)) {
    std::printf("cannot connect: %s\n", qPrintable(model.LastError()));
    return 1;
  }
  const qint64 connectMs = timer.elapsed();
  const QString out = dir.path() + "/site";
  QDir().mkpath(out);
  model.Project()->Store(PrjP_TemplateFile, zip);
  model.Project()->Store(PrjP_ProjectFolder, out);
  model.SetBaseFolder(QStringLiteral(CORVANE_SOURCE_DIR) + "/basefolder");

  timer.restart();
  const QString scriptPath = model.PrepareGeneration() > 0 ? model.GenerationScript() : QString();
  if (scriptPath.isEmpty()) {
    std::printf("cannot write the generation script: %s\n", qPrintable(model.LastError()));
    return 1;
  }
  const qint64 scriptMs = timer.elapsed();
  if (!Run("node", {QStringLiteral(CORVANE_SOURCE_DIR) + "/basefolder/node/node_modules/corvane/corvane.js", scriptPath},
           dir.path()))
    return 1;
  const qint64 generateMs = timer.elapsed();
  QFile log(out + "/Corvane.log");
  const qsizetype files = log.open(QIODevice::ReadOnly) ? log.readAll().count('\n') : 0;

  timer.restart();
  if (!Run("dotnet", {"ef", "dbcontext", "scaffold", "Data Source=" + dbPath, "Microsoft.EntityFrameworkCore.Sqlite",
                      "--output-dir", "Models", "--force"},
           scaffold))
    return 1;
  const qint64 scaffoldMs = timer.elapsed();

  std::printf("connect (the schema read, not counted): %lld ms\n", static_cast<long long>(connectMs));
  std::printf("generate (script %lld ms + node): %lld ms, %lld files\n", static_cast<long long>(scriptMs),
              static_cast<long long>(generateMs), static_cast<long long>(files));
  std::printf("dotnet ef dbcontext scaffold:   %lld ms\n", static_cast<long long>(scaffoldMs));
  std::printf("ratio generate / scaffold: %.2f (goal <= 0.50)\n", double(generateMs) / double(std::max<qint64>(1, scaffoldMs)));
  return 0;
}
