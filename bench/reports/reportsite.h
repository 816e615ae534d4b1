/*
 * Start fills the database, describes the table and both reports in a JSON script, runs the
 * generator and the dotnet build on it, then launches the built site as a child process. Fetch and
 * Peer depend on the address and database path Start sets, so it must have returned true before
 * they are used. Both report success as a bool, which Best needs from the callable it times, and
 * Print sets the two best times side by side. Each run starts a new curl or sqlite3 process, so
 * process startup counts on both sides.
 */
#pragma once
// A generated site over one SQLite table of 100,000 sales rows with a summary report (two group
// levels, summary only), a crosstab by month and a bar chart of the summary report; pages are
// timed over HTTP beside the sqlite3 CLI running the same GROUP BY.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>

#include "bench/support/benchrun.h"

namespace reportbench {

constexpr int kRows = 100000;

inline bool Run(const QString& program, const QStringList& args, const QString& folder, int timeoutMs = 900000, bool quiet = false) {
  return RunTool(program, args, folder, timeoutMs, quiet);
}

// The best of five runs, in milliseconds (-1 when one fails).
template <typename F>
qint64 Best(F run) {
  // -1 doubles as "no time yet" inside the loop and as the failure result, so callers test for a
  // value below zero. A run shorter than a millisecond gives a valid 0.
  qint64 best = -1;
  for (int i = 0; i < 5; ++i) {
    QElapsedTimer t;
    t.start();
    if (!run()) return -1;
    best = best < 0 ? t.elapsed() : std::min(best, t.elapsed());
  }
  return best;
}

class TReportSite {
 public:
  // Makes the database, generates and builds the site and starts it; false on a failure.
  bool Start() {
    Db = Dir.filePath("bench.db");
    {
      // The connection and the query live in this block because Qt wants both gone before
      // removeDatabase is called.
      QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "bench");
      c.setDatabaseName(Db);
      c.open();
      QSqlQuery q(c);
      q.exec("CREATE TABLE sales (id INT NOT NULL PRIMARY KEY, region TEXT, city TEXT, sold DATE, amount REAL, qty INT)");
      // One transaction for all inserts; otherwise SQLite would commit each of the 100,000 rows on
      // its own.
      c.transaction();
      q.prepare("INSERT INTO sales VALUES (?, ?, ?, ?, ?, ?)");
      for (int i = 1; i <= kRows; ++i) {
        q.addBindValue(i);
        // 12 and 97 share no factor, so all 1,164 region and city pairs occur, which sets the size
        // of the second group level.
        q.addBindValue(QString("Region %1").arg(i % 12));
        q.addBindValue(QString("City %1").arg(i % 97));
        // Days stop at 28, so the date is valid in any month: row 13 gets 2026-02-14. Month and
        // region both come from i % 12, so a region's sales all fall in one month.
        q.addBindValue(QString("2026-%1-%2").arg(i % 12 + 1, 2, 10, QChar('0')).arg(i % 28 + 1, 2, 10, QChar('0')));
        // Every 13th amount is NULL, so sums and averages have to deal with missing values.
        q.addBindValue(i % 13 == 0 ? QVariant() : QVariant(i * 0.25));
        q.addBindValue(i % 5);
        q.exec();
      }
      c.commit();
    }
    QSqlDatabase::removeDatabase("bench");
    const QJsonArray fields{Field("id", 3, true), Field("region", 202), Field("city", 202), Field("sold", 133), Field("amount", 5), Field("qty", 3)};
    const auto report = [&](const char* name, const QJsonObject& settings, const QMap<QString, QJsonObject>& byField, const QJsonArray& charts = {}) {
      QJsonArray own;
      for (const QJsonValue& v : fields) {
        QJsonObject f = v.toObject();
        // A field without an entry yields an empty object and is copied unchanged.
        const QJsonObject s = byField.value(f["FieldName"].toString());
        for (auto i = s.begin(); i != s.end(); ++i) f[i.key()] = i.value();
        own << f;
      }
      QJsonArray files{QJsonObject{{"FileId", "report"}, {"Name", "Report.cshtml"}, {"Flags", 1}}};
      // Each chart gets a page named after it: "Bars" becomes Bars.cshtml, fetched as
      // /Summary/Bars.
      for (const QJsonValue& c : charts)
        files << QJsonObject{{"FileId", "rptchart"}, {"Name", c.toObject()["Name"].toString() + ".cshtml"}, {"Flags", 1}, {"Chart", c.toObject()["Name"]}};
      QJsonObject o{{"TableName", name}, {"Kind", "report"}, {"SourceTable", "sales"}, {"Fields", own}, {"Files", files}, {"Charts", charts}};
      // Applied last, so a setting replaces a default of the same key.
      for (auto i = settings.begin(); i != settings.end(); ++i) o[i.key()] = i.value();
      return o;
    };
    const QJsonObject sales{{"TableName", "sales"}, {"Kind", "table"}, {"KeyFields", QJsonArray{"id"}}, {"Fields", fields},
                            {"Files", QJsonArray{QJsonObject{{"FileId", "list"}, {"Name", "Index.cshtml"}, {"Flags", 1}}}}};
    const QJsonObject summary = report("summary", {{"ReportType", "summary"}, {"ShowDetailSummary", false}, {"GrandSummary", true}},
                                       {{"region", {{"GroupSeq", 1}, {"ShowSummary", true}}}, {"city", {{"GroupSeq", 2}, {"ShowSummary", true}}},
                                        {"id", {{"List", false}}}, {"sold", {{"List", false}}},
                                        {"amount", {{"SummarySum", true}, {"SummaryAvg", true}}}, {"qty", {{"SummarySum", true}}}},
                                       QJsonArray{QJsonObject{{"Name", "Bars"}, {"Type", 1001}, {"XFieldName", "city"}, {"YFieldName", "amount"}, {"SummaryFunction", "SUM"}}});
    const QJsonObject crosstab = report("crosstab", {{"ReportType", "crosstab"}, {"CrosstabValueFields", "amount"}, {"CrosstabSummaryFunctions", "SUM"},
                                                     {"IncludeRowSums", true}, {"GrandSummary", true}},
                                        {{"city", {{"CrosstabRowId", 1}}}, {"sold", {{"CrosstabColumnId", 1}, {"CrosstabColumnInterval", "m"}}}});
    const QString site = Dir.filePath("site");
    const QJsonObject script{
        {"format", 1},
        {"project", QJsonObject{{"ProjectName", "bench"}, {"CsprojName", "Bench"}, {"OutputFolder", site}, {"TemplateFolder", CORVANE_SOURCE_DIR "/site/template"}}},
        {"database", QJsonObject{{"Kind", "sqlite"}, {"ConnectionString", "Data Source=" + Db}}},
        {"objects", QJsonArray{sales, summary, crosstab}}};
    QFile f(Dir.filePath("script.json"));
    f.open(QIODevice::WriteOnly);
    f.write(QJsonDocument(script).toJson());
    // Closing flushes the script to disk before node reads it.
    f.close();
    if (!Run("node", {CORVANE_SOURCE_DIR "/basefolder/node/corvane/corvane.js", f.fileName()}, Dir.path())) return false;
    std::printf("building the site...\n");
    if (!Run("dotnet", {"build", "-nologo", "-v", "quiet", "-c", "Release", "-o", site + "/out"}, site)) return false;
    QTcpServer probe;
    // With no port given, the system picks a free one; the probe must close before the site can
    // bind it.
    probe.listen(QHostAddress::LocalHost);
    const int port = probe.serverPort();
    probe.close();
    Server.setWorkingDirectory(site);
    // The process environment replaces the inherited one, so it starts from a copy to keep PATH
    // and the rest.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ASPNETCORE_URLS", QString("http://127.0.0.1:%1").arg(port));
    env.insert("ASPNETCORE_ENVIRONMENT", "Production");
    Server.setProcessEnvironment(env);
    Server.start("dotnet", {site + "/out/Bench.dll"});
    Base = QString("http://127.0.0.1:%1").arg(port);
    // Tries up to 100 times with 300 ms pauses, about 30 s plus the requests themselves, while the
    // server comes up.
    for (int i = 0; i < 100 && !Fetch("/Summary/Report"); ++i) QThread::msleep(300);
    // Requests every measured page once, so a broken page stops the run and first-request costs
    // stay out of the timings.
    return Fetch("/Summary/Report") && Fetch("/Crosstab/Report") && Fetch("/Summary/Bars?handler=Data");
  }
  ~TReportSite() {
    Server.terminate();
    Server.waitForFinished(10000);
  }
  // With -f, curl exits with an error on HTTP statuses of 400 and above, so an error page is not
  // timed as a success.
  bool Fetch(const QString& path) { return Run("curl", {"-s", "-f", "-o", "/dev/null", Base + path}, Dir.path(), 600000, true); }
  // The sqlite3 CLI running statements on the same database.
  bool Peer(const QString& sql) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start("sqlite3", {Db, sql});
    return p.waitForFinished(600000) && p.exitCode() == 0;
  }

 private:
  static QJsonObject Field(const char* name, int adoType, bool key = false) {
    return {{"FieldName", name}, {"FieldType", adoType}, {"PrimaryKey", key}, {"NotNull", key}, {"Caption", name}};
  }
  // Declared first and so destroyed last: the folder is removed after the server has been stopped.
  QTemporaryDir Dir;
  QString Db, Base;
  QProcess Server;
};

inline void Print(const char* what, qint64 site, qint64 peer) {
  std::printf("%s over %d rows\n", what, kRows);
  std::printf("  site:             %6lld ms\n", site);
  std::printf("  sqlite3 (peer):   %6lld ms\n", peer);
  // 300 ms against 200 ms prints 1.50x; a peer time of 0 prints 0.00x instead of dividing by zero.
  std::printf("  ratio:            %6.2fx (goal: at most 2x)\n", peer > 0 ? double(site) / double(peer) : 0.0);
}

}  // namespace reportbench
