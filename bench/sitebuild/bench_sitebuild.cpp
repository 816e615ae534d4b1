// The generated site's own build: for a SQLite database of 100 and 300 tables (or the counts
// given, e.g. `bench_sitebuild 300 900`) x 10 fields, the site generated as the program does it (a
// project connected to the database, its generation script written by the component, the node
// generator on it), then `dotnet build` of the site beside `dotnet build` of a `dotnet new
// webapp` with five trivial Razor Pages per table (each a page model with one property): the
// floor for that many pages. Both sides are restored first (not timed), built in the same
// configuration with no build server (each build after `dotnet build-server shutdown`, the
// compiler not shared), and take turns at going first. Prints the seconds per table of both,
// `build / floor: R` of each count (the goal is <= 2) and, for counts of 1x and 3x, the growth of
// the site's build (at most 3.6x).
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

#include "bench/support/benchrun.h"
#include "projectmodel/core/tmodel.h"
#include "bench/support/benchschema.h"
#include "projectmodel/core/ttemplatecache.h"

namespace {

constexpr int kColumns = 10;
constexpr const char* kPages[] = {"Index", "Details", "Create", "Edit", "Delete"};

QString TableName(int t) { return QString("t%1").arg(t, 4, 10, QChar('0')); }

bool MakeDatabase(const QString& path, int tables) {
  const QString connection = "bench_sitebuild_" + QString::number(tables);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
    db.setDatabaseName(path);
    if (!db.open()) return false;
    db.transaction();
    QSqlQuery q(db);
    for (int t = 0; t < tables; ++t) {
      QString sql = "CREATE TABLE " + TableName(t) + " (id INTEGER PRIMARY KEY";
      for (int c = 1; c < kColumns; ++c) sql += QString(", c%1 %2").arg(c, 2, 10, QChar('0')).arg(BenchColumnType(c));
      if (!q.exec(sql + ")")) {
        std::printf("cannot create: %s\n", qPrintable(q.lastError().text()));
        return false;
      }
    }
    db.commit();
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);
  return true;
}

QProcessEnvironment DotnetEnvironment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!env.contains("NUGET_PACKAGES")) env.insert("NUGET_PACKAGES", QStringLiteral(CORVANE_BINARY_DIR) + "/nuget-cache");
  env.insert("DOTNET_CLI_TELEMETRY_OPTOUT", "1");
  env.insert("DOTNET_NOLOGO", "1");
  env.insert("DOTNET_SKIP_FIRST_TIME_EXPERIENCE", "1");
  // No MSBuild node stays behind to serve the next build.
  env.insert("MSBUILDDISABLENODEREUSE", "1");
  return env;
}

// Runs a program to its end with the dotnet environment; false (with its output) when it fails.
bool Run(const QString& program, const QStringList& args, const QString& folder) {
  return RunTool(program, args, folder, 60 * 60 * 1000, false, DotnetEnvironment());
}

bool WriteFile(const QString& path, const QString& text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

// A `dotnet new webapp` with five pages per table, each a page model with one property shown.
bool MakeFloor(const QString& folder, int tables) {
  if (!Run("dotnet", {"new", "webapp", "-n", "Floor", "-o", folder, "--no-restore", "--no-update-check"}, QDir::tempPath())) return false;
  for (int t = 0; t < tables; ++t) {
    const QString table = "T" + TableName(t).mid(1);
    for (const char* page : kPages) {
      const QString path = folder + "/Pages/" + table + "/" + page + ".cshtml";
      const QString model = QString("%1Model").arg(page);
      if (!WriteFile(path, QString("@page\n@model Floor.Pages.%1.%2\n<h1>@Model.Title</h1>\n").arg(table, model)) ||
          !WriteFile(path + ".cs", QString("using Microsoft.AspNetCore.Mvc.RazorPages;\n\nnamespace Floor.Pages.%1;\n\n"
                                           "public class %2 : PageModel\n{\n    public string Title { get; set; } = "
                                           "\"%1 %3\";\n}\n")
                                       .arg(table, model, QString::fromLatin1(page))))
        return false;
    }
  }
  return true;
}

// The site generated for a database of `tables` tables in folder/site; false with the reason printed.
bool GenerateSite(const QString& folder, int tables) {
  const QString dbPath = folder + "/bench.db";
  if (!MakeDatabase(dbPath, tables)) return false;
  const QString zip = QStringLiteral(CORVANE_TEMPLATE_ZIP);
  QString templateFolder, error;
  bool unpacked = false;
  if (!TTemplateCache::Ensure(zip, templateFolder, unpacked, error)) {
    std::printf("cannot unpack the template: %s\n", qPrintable(error));
    return false;
  }
  TModel model;
  model.NewProject("bench");
  TZKConnectionValues values;
  values.DbName = QStringLiteral("bench.db");
  values.DbType = QStringLiteral("SQLITE");
  values.DbPath = values.DbPhyPath = dbPath;
  if (!model.Connect(values)) {
    std::printf("cannot connect: %s\n", qPrintable(model.LastError()));
    return false;
  }
  const QString out = folder + "/site";
  QDir().mkpath(out);
  model.Project()->Store(PrjP_TemplateFile, zip);
  model.Project()->Store(PrjP_ProjectFolder, out);
  model.SetBaseFolder(QStringLiteral(CORVANE_SOURCE_DIR) + "/basefolder");
  const QString scriptPath = model.PrepareGeneration() > 0 ? model.GenerationScript() : QString();
  if (scriptPath.isEmpty()) {
    std::printf("cannot write the generation script: %s\n", qPrintable(model.LastError()));
    return false;
  }
  return Run("node", {QStringLiteral(CORVANE_SOURCE_DIR) + "/basefolder/node/node_modules/corvane/corvane.js", scriptPath},
             folder);
}

int CountFiles(const QString& folder) {
  int n = 0;
  for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
    n += f.isDir() ? (f.fileName() == "obj" || f.fileName() == "bin" ? 0 : CountFiles(f.filePath())) : 1;
  return n;
}

QString MachineLoad() {
  QFile f("/proc/loadavg");
  return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(' ', 0, 2) : QString("?");
}

// One build of the project in folder with no build server, in seconds; negative when it fails.
double Build(const QString& folder) {
  if (!Run("dotnet", {"build-server", "shutdown"}, folder)) return -1;
  QElapsedTimer timer;
  timer.start();
  if (!Run("dotnet", {"build", "--no-restore", "-nologo", "-v:q", "-nodeReuse:false", "-p:UseSharedCompilation=false"},
           folder))
    return -1;
  return timer.elapsed() / 1000.0;
}

struct Figures {
  int tables = 0;
  double site = -1, floor = -1;
};

bool Measure(const QString& root, int tables, bool siteFirst, Figures& figures) {
  const QString folder = root + "/" + QString::number(tables);
  QDir().mkpath(folder);
  const QString site = folder + "/site", floor = folder + "/floor";
  if (!GenerateSite(folder, tables) || !MakeFloor(floor, tables)) return false;
  if (!Run("dotnet", {"restore", "-nologo", "-v:q"}, site) || !Run("dotnet", {"restore", "-nologo", "-v:q"}, floor))
    return false;
  std::printf("%d tables: the site %d files, the floor %d pages; the machine's load before (1, 5, 15 min): %s\n", tables,
              CountFiles(site), 5 * tables, qPrintable(MachineLoad()));
  figures.tables = tables;
  if (siteFirst) figures.site = Build(site);
  figures.floor = Build(floor);
  if (!siteFirst) figures.site = Build(site);
  if (figures.site < 0 || figures.floor < 0) return false;
  std::printf("  site build:  %7.1f s, %.3f s per table\n", figures.site, figures.site / tables);
  std::printf("  floor build: %7.1f s, %.3f s per table (%d trivial pages)\n", figures.floor, figures.floor / tables,
              5 * tables);
  std::printf("  build / floor: %.2f (goal <= 2.00) at %d tables; the machine's load after: %s\n",
              figures.site / figures.floor, tables, qPrintable(MachineLoad()));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  QList<int> counts;
  for (int i = 1; i < argc; ++i)
    if (const int n = QByteArray(argv[i]).toInt(); n > 0) counts << n;
  if (counts.isEmpty()) counts = {100, 300};

  QTemporaryDir dir;
  // CORVANE_BENCH_KEEP keeps the run's folder (the databases, the sites, the floors) for profiling.
  if (qEnvironmentVariableIsSet("CORVANE_BENCH_KEEP")) {
    dir.setAutoRemove(false);
    std::printf("keeping %s\n", qPrintable(dir.path()));
  }
  // The run's own template cache.
  for (const char* v : {"XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
    const QString folder = dir.path() + "/" + QString::fromLatin1(v).toLower();
    QDir().mkpath(folder);
    qputenv(v, folder.toUtf8());
  }
  std::printf("bench_sitebuild: tables x %d fields, SQLite; dotnet build, no build server, packages restored first\n",
              kColumns);
  QList<Figures> all;
  for (int i = 0; i < counts.size(); ++i) {
    Figures f;
    if (!Measure(dir.path(), counts[i], i % 2 == 0, f)) return 1;
    all << f;
  }
  for (const Figures& a : all)
    for (const Figures& b : all)
      if (b.tables == 3 * a.tables)
        std::printf("growth of the site's build, %d over %d tables: %.2fx (goal <= 3.60x); the floor's: %.2fx\n", b.tables,
                    a.tables, b.site / a.site, b.floor / a.floor);
  return 0;
}
