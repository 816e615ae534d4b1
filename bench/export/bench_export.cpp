// bench_export: a site generated for one SQLite table of 100,000 rows (or the count of the first
// argument) exports it as CSV and as .xlsx over HTTP; beside it sqlite3 -csv writes the same
// query. Prints the times, the CSV ratio (goal: at most 1.5x), the .xlsx time over the CSV time
// (goal: at most 3x) and the site's peak memory (goal: under 200 MB).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

#include "bench/benchscale.h"
#include "bench/support/benchrun.h"

namespace {

int kRows = 100000;

// Gives RunTool a default limit of 15 minutes, long enough for the site build and large exports.
// The polling loop in main passes a shorter limit and asks for quiet.
bool Run(const QString& program, const QStringList& args, const QString& folder, int timeoutMs = 900000, bool quiet = false) {
  return RunTool(program, args, folder, timeoutMs, quiet);
}

// Describes one column for the generator script. A key column is also marked as not null, and the
// caption repeats the name.
QJsonObject Field(const char* name, int adoType, bool key = false) {
  return {{"FieldName", name}, {"FieldType", adoType}, {"PrimaryKey", key}, {"NotNull", key}, {"Caption", name}};
}

// Milliseconds of one download with curl into a file.
qint64 Fetch(const QString& url, const QString& file) {
  QElapsedTimer t;
  t.start();
  // With -f curl fails on an HTTP error status, so an error page is not timed as an export. The -1
  // is checked in main once the server has been stopped.
  if (!Run("curl", {"-s", "-f", "-o", file, url}, QDir::tempPath())) return -1;
  return t.elapsed();
}

// The peak resident memory of a process and its children, in MB (VmHWM of /proc).
double PeakMb(qint64 pid) {
  // Stays 0 if the status file cannot be opened, as when the process has already ended. Only the
  // file of the given pid is read.
  double kb = 0;
  QFile status(QString("/proc/%1/status").arg(pid));
  if (status.open(QIODevice::ReadOnly))
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("VmHWM:")) kb = line.mid(6).trimmed().split(' ').value(0).toDouble();
  return kb / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  kRows = BenchTables(argc, argv, kRows);
  QTemporaryDir dir;
  const QString db = dir.filePath("bench.db");
  {
    // The inner block destroys the connection and its query before removeDatabase is called, since
    // Qt warns about a connection that is still in use.
    QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "bench");
    c.setDatabaseName(db);
    c.open();
    QSqlQuery q(c);
    q.exec("CREATE TABLE items (id INT NOT NULL PRIMARY KEY, name TEXT, amount REAL, note TEXT)");
    // One transaction around all the inserts; otherwise SQLite would commit each row on its own,
    // which is far slower.
    c.transaction();
    q.prepare("INSERT INTO items VALUES (?, ?, ?, ?)");
    for (int i = 1; i <= kRows; ++i) {
      q.addBindValue(i);
      q.addBindValue(QString("Item %1").arg(i));
      q.addBindValue(i * 1.25);
      // Gives the exporters text that needs care. Row 7 holds =7+1, which a spreadsheet could take
      // for a formula, and row 1 holds a comma and double quotes, which CSV must quote and double.
      q.addBindValue(i % 7 == 0 ? QString("=%1+1").arg(i) : QString("note, \"%1\"").arg(i));
      q.exec();
    }
    c.commit();
  }
  QSqlDatabase::removeDatabase("bench");

  const QString site = dir.filePath("site");
  // The fields follow the column order of the items table, the same order the sqlite3 query
  // selects.
  QJsonObject object{{"TableName", "items"}, {"Kind", "table"}, {"KeyFields", QJsonArray{"id"}}, {"UseGlobalTableOptions", true},
                     {"Fields", QJsonArray{Field("id", 3, true), Field("name", 202), Field("amount", 5), Field("note", 202)}},
                     {"Files", QJsonArray{QJsonObject{{"FileId", "list"}, {"Name", "Index.cshtml"}, {"Flags", 1}}}}};
  QJsonObject script{
      {"format", 1},
      {"project", QJsonObject{{"ProjectName", "bench"}, {"CsprojName", "Bench"}, {"OutputFolder", site}, {"TemplateFolder", CORVANE_SOURCE_DIR "/site/template"},
                              {"ExportCsv", true}, {"ExportExcel", true}}},
      {"database", QJsonObject{{"Kind", "sqlite"}, {"ConnectionString", "Data Source=" + db}}},
      {"objects", QJsonArray{object}}};
  QFile f(dir.filePath("script.json"));
  f.open(QIODevice::WriteOnly);
  f.write(QJsonDocument(script).toJson());
  // Closing flushes the script to disk before node reads it.
  f.close();
  if (!Run("node", {CORVANE_SOURCE_DIR "/basefolder/node/corvane/corvane.js", f.fileName()}, dir.path())) return 1;
  std::printf("building the site...\n");
  // The two switches keep build nodes and the compiler server from staying alive after the build,
  // where they would use memory and processor time during the measurements.
  if (!Run("dotnet", {"build", "-nologo", "-v", "quiet", "-c", "Release", "-nodeReuse:false", "-p:UseSharedCompilation=false", "-o", site + "/out"}, site)) return 1;

  QTcpServer probe;
  // Without a port number the system picks a free one. The probe is closed again so that the site
  // can bind to it.
  probe.listen(QHostAddress::LocalHost);
  const int port = probe.serverPort();
  probe.close();
  QProcess server;
  server.setWorkingDirectory(site);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ASPNETCORE_URLS", QString("http://127.0.0.1:%1").arg(port));
  env.insert("ASPNETCORE_ENVIRONMENT", "Development");
  server.setProcessEnvironment(env);
  server.start("dotnet", {site + "/out/Bench.dll"});
  const QString base = QString("http://127.0.0.1:%1/Items").arg(port);
  // Asks for the list page until it answers, at most 100 times with 300 ms between tries. Failures
  // are expected while the site starts, hence the quiet flag. If it never answers, the downloads
  // below return -1.
  for (int i = 0; i < 100 && !Run("curl", {"-s", "-f", "-o", "/dev/null", base}, dir.path(), 5000, true); ++i) QThread::msleep(300);
  // A first export warms the site up (JIT, connection pool).
  Fetch(base + "?handler=Export&format=csv", dir.filePath("warm.csv"));

  const qint64 csv = Fetch(base + "?handler=Export&format=csv", dir.filePath("items.csv"));
  const qint64 xlsx = Fetch(base + "?handler=Export&format=excel", dir.filePath("items.xlsx"));
  // Must be read while the server still runs. The figure is a high-water mark, so it covers
  // startup, the warm-up and both exports.
  const double peak = PeakMb(server.processId());
  QElapsedTimer t;
  t.start();
  QProcess sqlite;
  // sqlite3 writes directly to the file, so its output does not pass through this process and slow
  // it down.
  sqlite.setStandardOutputFile(dir.filePath("peer.csv"));
  sqlite.start("sqlite3", {"-csv", "-header", db, "SELECT id, name, amount, note FROM items ORDER BY id"});
  sqlite.waitForFinished(600000);
  const qint64 peer = t.elapsed();
  // The server is stopped before the check of the downloads, so a failed run does not leave it
  // going, and before the temporary folder it runs from is removed.
  server.terminate();
  server.waitForFinished(10000);
  if (csv < 0 || xlsx < 0) return 1;

  std::printf("export of %d rows\n", kRows);
  std::printf("  site CSV:            %6lld ms (%lld bytes)\n", csv, QFileInfo(dir.filePath("items.csv")).size());
  std::printf("  sqlite3 -csv (peer): %6lld ms (%lld bytes)\n", peer, QFileInfo(dir.filePath("peer.csv")).size());
  // Times are whole milliseconds, so a very small row count can give 0; the ratio is then printed
  // as 0.
  std::printf("  CSV ratio:           %6.2fx (goal: at most 1.5x)\n", peer > 0 ? double(csv) / double(peer) : 0.0);
  std::printf("  site .xlsx:          %6lld ms (%lld bytes)\n", xlsx, QFileInfo(dir.filePath("items.xlsx")).size());
  std::printf("  xlsx/CSV ratio:      %6.2fx (goal: at most 3x)\n", csv > 0 ? double(xlsx) / double(csv) : 0.0);
  std::printf("  site peak memory:    %6.1f MB (goal: under 200 MB)\n", peak);
  return 0;
}
