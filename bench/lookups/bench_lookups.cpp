// Two figures, each beside its peer measured in the same run:
// 1. The list page of a generated site showing 10,000 detail rows whose region and city are
//    lookups (the SQLite database made here, the project connected to it, the site generated,
//    built and served on 127.0.0.1; the best of several requests after a warm-up of both
//    pages) beside a hand-written query joining the same three tables and writing the same rows
//    as HTML (goal: at most 2x).
// 2. A field's user values of 5,000 value/label pairs parsed and stored (ParseUserValues,
//    FormatUserValues) beside a plain split and join of the same text (goal: at most 5x).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <functional>

#include "program/core/tuservalues.h"
#include "projectmodel/core/tmodel.h"
#include "projectmodel/core/tmodeldatabase.h"
#include "projectmodel/core/tmodelfield.h"
#include "projectmodel/core/tmodeltable.h"
#include "projectmodel/core/ttemplatecache.h"

namespace {

constexpr int kRows = 10000;
constexpr int kRegions = 50;
constexpr int kCities = 500;
constexpr int kPairs = 5000;

double Best(int ARounds, const std::function<void()>& ARun) {
  double best = 1e30;
  for (int i = 0; i < ARounds; ++i) {
    QElapsedTimer t;
    t.start();
    ARun();
    best = std::min(best, t.nsecsElapsed() / 1e6);
  }
  return best;
}

QProcessEnvironment DotnetEnv() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!env.contains("NUGET_PACKAGES")) env.insert("NUGET_PACKAGES", QStringLiteral(CORVANE_BINARY_DIR) + "/nuget-cache");
  env.insert("DOTNET_CLI_TELEMETRY_OPTOUT", "1");
  env.insert("DOTNET_NOLOGO", "1");
  return env;
}

bool Run(const QString& program, const QStringList& args, const QString& folder) {
  QProcess p;
  p.setProcessEnvironment(DotnetEnv());
  p.setWorkingDirectory(folder);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  const bool ok = p.waitForStarted() && p.waitForFinished(30 * 60 * 1000) && p.exitStatus() == QProcess::NormalExit &&
                  p.exitCode() == 0;
  if (!ok) std::printf("%s %s failed:\n%s\n", qPrintable(program), qPrintable(args.join(' ')), p.readAll().constData());
  return ok;
}

bool MakeDatabase(const QString& APath) {
  QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench_lookups");
  db.setDatabaseName(APath);
  if (!db.open()) {
    std::printf("cannot open %s\n", qPrintable(APath));
    return false;
  }
  QSqlQuery q(db);
  db.transaction();
  bool ok = q.exec("CREATE TABLE regions (region_id INTEGER PRIMARY KEY, name TEXT NOT NULL, code TEXT)") &&
            q.exec("CREATE TABLE cities (city_id INTEGER PRIMARY KEY, region_id INTEGER NOT NULL, name TEXT NOT NULL)") &&
            q.exec("CREATE TABLE visits (visit_id INTEGER PRIMARY KEY, region_id INTEGER, city_id INTEGER, note TEXT)");
  for (int i = 1; ok && i <= kRegions; ++i)
    ok = q.exec(QString("INSERT INTO regions VALUES (%1, 'Region %1', 'R%1')").arg(i));
  for (int i = 1; ok && i <= kCities; ++i)
    ok = q.exec(QString("INSERT INTO cities VALUES (%1, %2, 'City %1')").arg(i).arg(i % kRegions + 1));
  q.prepare("INSERT INTO visits VALUES (?, ?, ?, ?)");
  for (int i = 1; ok && i <= kRows; ++i) {
    const int city = i % kCities + 1;
    q.addBindValue(i);
    q.addBindValue(city % kRegions + 1);
    q.addBindValue(city);
    q.addBindValue(QString("visit %1").arg(i));
    ok = q.exec();
  }
  // The same rows without lookups: what the list page costs of itself.
  ok = ok && q.exec("CREATE TABLE plain_visits (visit_id INTEGER PRIMARY KEY, region_id INTEGER, city_id INTEGER, note TEXT)") &&
       q.exec("INSERT INTO plain_visits SELECT * FROM visits");
  db.commit();
  if (!ok) std::printf("cannot fill the database: %s\n", qPrintable(q.lastError().text()));
  return ok;
}

// The peer: the same rows joined by hand and written as the rows of an HTML table.
qsizetype HandWritten() {
  QSqlDatabase db = QSqlDatabase::database("bench_lookups");
  QSqlQuery q(db);
  q.setForwardOnly(true);
  q.exec("SELECT v.visit_id, r.name || ', ' || r.code, c.name, v.note FROM visits v "
         "LEFT JOIN regions r ON r.region_id = v.region_id LEFT JOIN cities c ON c.city_id = v.city_id "
         "ORDER BY v.visit_id");
  QString html = "<table><tbody>";
  while (q.next()) {
    html += "<tr>";
    for (int i = 0; i < 4; ++i) html += "<td>" + q.value(i).toString().toHtmlEscaped() + "</td>";
    html += "</tr>";
  }
  return (html + "</tbody></table>").size();
}

bool Set(TModel& AModel, const QString& ATable, const QString& AField, int AProperty, const QVariant& AValue) {
  const auto table = AModel.Project()->Database()->Tables().Find(ATable);
  const auto field = table ? table->Fields().Find(AField) : nullptr;
  return field && field->Put(AProperty, AValue);
}

// Generates, builds and serves the site; answers the best time of its list page in ms (< 0 on
// failure), and in APlain that of the same rows without lookups.
double ListPage(const QString& ADir, const QString& ADb, double& APlain) {
  for (const char* v : {"XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
    const QString folder = ADir + "/" + QString::fromLatin1(v).toLower();
    QDir().mkpath(folder);
    qputenv(v, folder.toUtf8());
  }
  QString templateFolder, error;
  bool unpacked = false;
  if (!TTemplateCache::Ensure(QStringLiteral(CORVANE_TEMPLATE_ZIP), templateFolder, unpacked, error)) {
    std::printf("cannot unpack the template: %s\n", qPrintable(error));
    return -1;
  }
  TModel model;
  model.NewProject("benchlookups");
  TZKConnectionValues values;
  values.DbName = QStringLiteral("lookups.db");
  values.DbType = QStringLiteral("SQLITE");
  values.DbPath = values.DbPhyPath = ADb;
  if (!model.Connect(values)) {
    std::printf("cannot connect: %s\n", qPrintable(model.LastError()));
    return -1;
  }
  bool ok = true;
  const auto lookup = [&](const char* field, const char* table, const char* link, const char* display) {
    ok = ok && Set(model, "visits", field, FldP_EditTag, "SELECT") && Set(model, "visits", field, FldP_LookupSource, "Table") &&
         Set(model, "visits", field, FldP_LinkTable, table) && Set(model, "visits", field, FldP_LinkFld, link) &&
         Set(model, "visits", field, FldP_LinkDispFld, display);
  };
  lookup("region_id", "regions", "region_id", "name");
  ok = ok && Set(model, "visits", "region_id", FldP_LinkDispFld2, "code");
  lookup("city_id", "cities", "city_id", "name");
  ok = ok && Set(model, "visits", "city_id", FldP_ParentFld1, "region_id") &&
       Set(model, "visits", "city_id", FldP_FilterFld1, "region_id");
  const auto visits = model.Project()->Database()->Tables().Find("visits");
  const auto plain = model.Project()->Database()->Tables().Find("plain_visits");
  // All rows on one page: a table's own page size holds only while it leaves the global options.
  for (const auto& t : {visits, plain})
    ok = ok && t && t->Put(TblP_UseGlobalTableOptions, false) && t->Put(TblP_RecPerPage, kRows);
  if (!ok) {
    std::printf("cannot set the lookups\n");
    return -1;
  }
  const QString out = ADir + "/site";
  QDir().mkpath(out);
  model.Project()->Store(PrjP_TemplateFile, QStringLiteral(CORVANE_TEMPLATE_ZIP));
  model.Project()->Store(PrjP_ProjectFolder, out);
  model.SetBaseFolder(QStringLiteral(CORVANE_SOURCE_DIR) + "/basefolder");
  const QString script = model.PrepareGeneration() > 0 ? model.GenerationScript() : QString();
  if (script.isEmpty()) {
    std::printf("cannot write the generation script: %s\n", qPrintable(model.LastError()));
    return -1;
  }
  if (!Run("node", {QStringLiteral(CORVANE_SOURCE_DIR) + "/basefolder/node/node_modules/corvane/corvane.js", script}, ADir) ||
      !Run("dotnet", {"build", "-c", "Release", "-nologo", "-v", "quiet", "-nodeReuse:false", "-p:UseSharedCompilation=false", "-o", out + "/bin/bench"}, out))
    return -1;
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost);
  const QString url = QString("http://127.0.0.1:%1").arg(probe.serverPort());
  probe.close();
  QString dll;
  // The site's own assembly: the one with a run-time configuration.
  for (const QFileInfo& f : QDir(out + "/bin/bench").entryInfoList({"*.runtimeconfig.json"}))
    dll = f.absolutePath() + "/" + f.fileName().chopped(int(QStringLiteral(".runtimeconfig.json").size())) + ".dll";
  QProcess site;
  QProcessEnvironment env = DotnetEnv();
  env.insert("ASPNETCORE_URLS", url);
  env.insert("ASPNETCORE_ENVIRONMENT", "Production");
  site.setProcessEnvironment(env);
  site.setWorkingDirectory(out);
  site.setProcessChannelMode(QProcess::MergedChannels);
  site.start("dotnet", {dll});
  site.waitForStarted();
  // The best of ten requests once the page answers (curl measures the request itself).
  double best = -1;
  const auto request = [&](const char* APage = "/Visits") -> double {
    QProcess curl;
    curl.start("curl", {"-s", "-o", "/dev/null", "-w", "%{http_code} %{time_total}", url + APage});
    curl.waitForFinished(120000);
    const QStringList answer = QString::fromUtf8(curl.readAll()).split(' ');
    return answer.value(0) == "200" ? answer.value(1).toDouble() * 1000 : -1;
  };
  for (int i = 0; i < 120 && site.state() == QProcess::Running && request() < 0; ++i) QThread::msleep(500);
  // The page must hold every row, or the figures compare a page with the whole table.
  {
    QProcess curl;
    curl.start("curl", {"-s", url + "/Visits"});
    curl.waitForFinished(120000);
    const qsizetype shown = QString::fromUtf8(curl.readAll()).count("<tr") - 1;
    std::printf("the list page shows %lld rows\n", static_cast<long long>(shown));
    if (shown < kRows) {
      site.terminate();
      site.waitForFinished(10000);
      return -1;
    }
  }
  // Both pages warmed up alike (the run time compiles hot code again after its first calls),
  // then measured in turn, so that neither is timed while the other's code was still cold.
  for (int i = 0; i < 15; ++i) {
    request();
    request("/PlainVisits");
  }
  APlain = -1;
  for (int i = 0; i < 10; ++i) {
    const double t = request();
    if (t >= 0 && (best < 0 || t < best)) best = t;
    const double p = request("/PlainVisits");
    if (p >= 0 && (APlain < 0 || p < APlain)) APlain = p;
  }
  site.terminate();
  site.waitForFinished(10000);
  if (best < 0) std::printf("the site %s did not answer:\n%s\n", qPrintable(dll), site.readAll().constData());
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const QString db = dir.path() + "/lookups.db";
  if (!MakeDatabase(db)) return 1;
  double plain = -1;
  const double page = ListPage(dir.path(), db, plain);
  if (page < 0) return 1;
  const double joined = Best(10, [] { HandWritten(); });
  std::printf("list page of %d rows with two lookups: %.1f ms; hand-written join to HTML: %.1f ms; ratio %.2f (goal <= 2)\n",
              kRows, page, joined, page / joined);
  std::printf("the same list page without lookups: %.1f ms (the lookups add %.1f ms)\n", plain, page - plain);

  QList<TUserValue> rows;
  for (int i = 0; i < kPairs; ++i) rows.append({QString("value%1").arg(i), QString("Label number %1").arg(i), 0});
  const QString stored = FormatUserValues(rows);
  qsizetype sink = 0;
  const double ours = Best(20, [&] { sink += FormatUserValues(ParseUserValues(stored)).size(); });
  const double split = Best(20, [&] {
    QStringList items;
    for (const QString& item : stored.split('|')) {
      const QStringList pair = item.split(',');
      items << pair.value(0) + ',' + pair.value(1);
    }
    sink += items.join('|').size();
  });
  std::printf("user values, %d pairs: parse and store %.2f ms; plain split and join %.2f ms; ratio %.2f (goal <= 5)\n",
              kPairs, ours, split, ours / split);
  return sink > 0 ? 0 : 1;
}
