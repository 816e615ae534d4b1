// Generates a site for a SQLite database of 1,000 tables x 20 fields (the generation script
// written from the database's schema, then the node generator on it) and, in the same run,
// scaffolds the same database with `dotnet ef dbcontext scaffold` (dotnet-ef restored by the
// tool manifest in scaffold/), and prints both times and their ratio (generate / scaffold;
// the goal is <= 0.5). Restoring NuGet packages and tools is done first and not timed.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kTables = 1000;
constexpr int kColumns = 20;

const char* ColumnType(int i) {
  switch (i % 6) {
    case 0: return "varchar(60)";
    case 1: return "decimal(10,2)";
    case 2: return "integer NOT NULL DEFAULT 0";
    case 3: return "text";
    case 4: return "datetime";
    default: return "boolean";
  }
}
// The ADO type codes the component gives those columns.
int AdoType(int i) {
  static const int codes[] = {202, 131, 3, 203, 135, 11};
  return codes[i % 6];
}

bool MakeDatabase(const QString& path) {
  QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench_generate");
  db.setDatabaseName(path);
  if (!db.open()) return false;
  db.transaction();
  QSqlQuery q(db);
  for (int t = 0; t < kTables; ++t) {
    QString sql = QString("CREATE TABLE t%1 (id INTEGER PRIMARY KEY").arg(t, 4, 10, QChar('0'));
    for (int c = 1; c < kColumns; ++c) sql += QString(", c%1 %2").arg(c, 2, 10, QChar('0')).arg(ColumnType(c));
    if (!q.exec(sql + ")")) {
      std::printf("cannot create: %s\n", qPrintable(q.lastError().text()));
      return false;
    }
  }
  db.commit();
  db.close();
  return true;
}

// The generation script of every table, from the database's own schema (the table list and
// each table's columns), in the format of docs/generation-script.md.
QByteArray Script(const QString& dbPath, const QString& out) {
  QJsonArray objects;
  {
    QSqlDatabase db = QSqlDatabase::database("bench_generate");
    db.open();
    QSqlQuery tables(db);
    tables.exec("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    int order = 0;
    while (tables.next()) {
      const QString name = tables.value(0).toString();
      QSqlQuery cols(db);
      cols.exec(QString("PRAGMA table_info(\"%1\")").arg(name));
      QJsonArray fields;
      int i = 0;
      while (cols.next()) {
        const bool pk = cols.value(5).toInt() > 0;
        fields << QJsonObject{{"FieldName", cols.value(1).toString()}, {"FieldType", pk ? 3 : AdoType(i)},
                              {"NotNull", pk || cols.value(3).toInt() != 0}, {"PrimaryKey", pk},
                              {"Caption", cols.value(1).toString()}, {"List", true}, {"View", true},
                              {"Add", true}, {"Edit", true}, {"EditTag", "TEXT"},
                              {"AutoIncrement", pk}, {"DbFilled", pk}};
        ++i;
      }
      objects << QJsonObject{{"TableName", name}, {"TableType", "TABLE"}, {"DisplayOrder", ++order},
                             {"Generate", true}, {"Caption", name}, {"RecPerPage", 20}, {"Kind", "table"},
                             {"Updatable", true}, {"KeyFields", QJsonArray{"id"}}, {"Fields", fields}};
    }
    db.close();
  }
  const QJsonObject script{
      {"format", 1},
      {"program", QJsonObject{{"name", "Corvane"}, {"version", "bench"}}},
      {"project", QJsonObject{{"ProjectName", "bench"}, {"CsprojName", "Bench"}, {"OutputFolder", out},
                              {"TemplateFolder", QStringLiteral(CORVANE_SOURCE_DIR) + "/template"},
                              {"LogFile", out + "/Corvane.log"}}},
      {"database", QJsonObject{{"Kind", "sqlite"}, {"ConnectionString", "Data Source=" + dbPath},
                               {"PasswordVariable", ""}, {"QuoteStart", "\""}, {"QuoteEnd", "\""}}},
      {"languages", QJsonArray{}},
      {"objects", objects},
      {"menu", QJsonArray{}}};
  return QJsonDocument(script).toJson(QJsonDocument::Compact);
}

// Runs a program to its end; false (with its output) when it fails.
bool Run(const QString& program, const QStringList& args, const QString& folder) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!env.contains("NUGET_PACKAGES")) env.insert("NUGET_PACKAGES", QStringLiteral(CORVANE_BINARY_DIR) + "/nuget-cache");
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
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const QString dbPath = dir.path() + "/bench.db";
  std::printf("bench_generate: %d tables x %d fields, SQLite\n", kTables, kColumns);
  if (!MakeDatabase(dbPath)) return 1;

  // The peer's tools and packages, restored before anything is timed.
  const QString scaffold = dir.path() + "/scaffold";
  if (!CopyFolder(QStringLiteral(CORVANE_SOURCE_DIR) + "/bench/generate/scaffold", scaffold)) return 1;
  if (!Run("dotnet", {"tool", "restore"}, scaffold) || !Run("dotnet", {"restore"}, scaffold)) return 1;

  QElapsedTimer timer;
  timer.start();
  const QString out = dir.path() + "/site";
  const QString scriptPath = dir.path() + "/script.json";
  QFile file(scriptPath);
  if (!file.open(QIODevice::WriteOnly) || file.write(Script(dbPath, out)) < 0) return 1;
  file.close();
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

  std::printf("generate (script %lld ms + node): %lld ms, %lld files\n", static_cast<long long>(scriptMs),
              static_cast<long long>(generateMs), static_cast<long long>(files));
  std::printf("dotnet ef dbcontext scaffold:   %lld ms\n", static_cast<long long>(scaffoldMs));
  std::printf("ratio generate / scaffold: %.2f (goal <= 0.50)\n", double(generateMs) / double(std::max<qint64>(1, scaffoldMs)));
  return 0;
}
