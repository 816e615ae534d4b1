// The shared sites: the databases and projects they are generated from, and their setup tests.
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "projectmodel/core/tmodel.h"
#include "projectmodel/core/tmodeldatabase.h"
#include "projectmodel/core/tmodelfield.h"
#include "support/testsupport.h"
#include "site/sitefixture.h"
#include "site/sitesupport.h"

namespace sitetest {

QString SitesDir() { return testsupport::BinaryDir() + "/sites"; }
QString SiteDir(const QString& kind) { return SitesDir() + "/" + kind + "/site"; }
QString SqliteDb() { return SitesDir() + "/sqlite/demo.db"; }

// The site's table with the awkward name, as each server kind spells it in SQL.
const char* const kPgTable = R"("order ""line"" select")";
const char* const kMyTable = "`order ``line`` select`";

// One connection per server kind, opened once per process.
QSqlDatabase Connect(const QString& kind) {
  const QString name = "site-" + kind;
  if (QSqlDatabase::contains(name)) return QSqlDatabase::database(name);
  QSqlDatabase db;
  if (kind == "sqlite") {
    db = QSqlDatabase::addDatabase("QSQLITE", name);
    db.setDatabaseName(SqliteDb());
  } else {
    const auto f = kind == "postgresql" ? testsupport::PostgreSQL() : testsupport::MariaDB();
    db = QSqlDatabase::addDatabase(kind == "postgresql" ? "QPSQL" : "QMYSQL", name);
    db.setHostName(f.host);
    db.setPort(f.port);
    db.setUserName(f.user);
    db.setPassword(f.password);
    db.setDatabaseName(f.database);
  }
  db.open();
  return db;
}

// The first column of the first row of a query, as text ("" when there is none).
QString Value(const QString& kind, const QString& sql) {
  QSqlQuery q(Connect(kind));
  if (!q.exec(sql)) {
    ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return {};
  }
  return q.next() ? q.value(0).toString() : QString();
}
void Exec(const QString& kind, const QString& sql) {
  QSqlQuery q(Connect(kind));
  ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

// The servers' sites read the password from the variable the component names after the project.
const char* kServerProject = "awkward";
QMap<QString, QString> SiteEnv(const QString& kind) {
  // The linked database on PostgreSQL reads its own password from its own variable.
  if (kind == "postgresql")
    return {{"AWKWARD_DB_PASSWORD", testsupport::PostgreSQL().password},
            {"AWKWARD_STOCK_DB_PASSWORD", testsupport::PostgreSQL().password}};
  if (kind == "mysql") return {{"AWKWARD_DB_PASSWORD", testsupport::MariaDB().password}};
  return {};
}

// An object of the project and a field of one, failing the test when it is not there.
std::shared_ptr<TModelTable> Object(TModel& model, const QString& name) {
  const auto table = model.Project()->Database()->Tables().Find(name);
  EXPECT_TRUE(table) << "no object " << name.toStdString();
  return table;
}
std::shared_ptr<TModelField> Field(TModel& model, const QString& table, const QString& name) {
  const auto t = Object(model, table);
  const auto field = t ? t->Fields().Find(name) : nullptr;
  EXPECT_TRUE(field) << "no field " << table.toStdString() << "." << name.toStdString();
  return field;
}
void Set(TModel& model, const QString& table, const QString& field, int property, const QVariant& value) {
  if (const auto f = Field(model, table, field)) {
    ASSERT_TRUE(f->Put(property, value)) << field.toStdString();
  }
}
void SetObject(TModel& model, const QString& table, int property, const QVariant& value) {
  if (const auto t = Object(model, table)) {
    ASSERT_TRUE(t->Put(property, value)) << table.toStdString();
  }
}

// The members of site_types' fields that the schema engine reads and the component writes
// into the script (database defaults, the allowed values of ENUM, SET and enum types): the
// site's defaults and selects depend on them.
void ExpectSchemaMembers(const QString& kind, const QString& script) {
  QHash<QString, QJsonObject> members;
  const QJsonArray moods{"calm", "glad", "cross"};
  if (kind == "postgresql") {
    members["code"] = {{"DbHasDefault", true}};
    members["stamp"] = {{"DbHasDefault", true}};
    members["mood"] = {{"AllowedValues", moods}};
  } else if (kind == "mysql") {
    members["stamp"] = {{"DbHasDefault", true}};
    members["done"] = {{"DbHasDefault", true}};
    members["mood"] = {{"AllowedValues", moods}};
    members["flavours"] = {{"AllowedValues", QJsonArray{"salt", "sweet", "sour"}}, {"AllowsSeveral", true}};
  } else {
    members["note"] = {{"DbHasDefault", true}};
  }
  const QJsonObject root = QJsonDocument::fromJson(testsupport::ReadAll(script)).object();
  int seen = 0;
  for (const QJsonValue o : root["objects"].toArray()) {
    if (o["TableName"].toString() != "site_types") continue;
    for (const QJsonValue f : o["Fields"].toArray()) {
      const QString name = f["FieldName"].toString();
      const QJsonObject expected = members.value(name);
      for (auto m = expected.begin(); m != expected.end(); ++m) {
        EXPECT_EQ(f[m.key()], m.value()) << name.toStdString() << "." << m.key().toStdString();
        ++seen;
      }
    }
  }
  int wanted = 0;
  for (const QJsonObject& m : members) wanted += int(m.size());
  EXPECT_EQ(seen, wanted) << "site_types is in the script with every field";
}

// The component's part of a generation run, as the program makes it: the template zip and
// the site's folder set, PrepareGeneration, GenerationScript; then the real generator on that
// script and dotnet build of the site it wrote. The template cache and the script's folder
// are the kind's own (root), so that the kinds' setups may run side by side.
void BuildSiteIn(const QString& root, TModel& model, const std::function<void(const QString& script)>& check) {
  QDir(root + "/site").removeRecursively();
  ASSERT_TRUE(QDir().mkpath(root + "/site"));
  for (const char* v : {"XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
    const QString folder = root + "/" + QString::fromLatin1(v).toLower();
    QDir().mkpath(folder);
    qputenv(v, folder.toUtf8());
  }
  model.Project()->Store(PrjP_TemplateFile, TemplateZip());
  model.Project()->Store(PrjP_ProjectFolder, root + "/site");
  model.SetBaseFolder(testsupport::SourceDir() + "/basefolder");
  ASSERT_GT(model.PrepareGeneration(), 0) << model.LastError().toStdString();
  const QString script = model.GenerationScript();
  ASSERT_FALSE(script.isEmpty()) << model.LastError().toStdString();
  // Kept beside the site for whoever looks into a failure.
  QFile::remove(root + "/script.json");
  QFile::copy(script, root + "/script.json");
  if (check) check(script);
  const Outcome g = Generate(script);
  ASSERT_EQ(g.exitCode, 0) << g.out.toStdString() << g.err.toStdString();
  const Outcome b = RunProgram("dotnet", {"build", "-nologo", "-v", "quiet", "-p:UseSharedCompilation=false"},
                           root + "/site", DotnetEnv(), 600000);
  ASSERT_TRUE(b.finished) << "dotnet build did not finish";
  EXPECT_FALSE(b.out.contains(QRegularExpression(R"(: error [A-Z]+\d+)"))) << b.out.toStdString();
  ASSERT_EQ(b.exitCode, 0) << b.out.toStdString() << b.err.toStdString();
}

void GenerateAndBuild(const QString& kind, TModel& model) {
  StopServedSite(kind);
  BuildSiteIn(SitesDir() + "/" + kind, model, [&](const QString& script) { ExpectSchemaMembers(kind, script); });
}

// The objects of the site, in the display order the home page shows.
// Names holding every character that ends a line, a literal or a comment somewhere in the
// site's code (C#, Razor, JSON, SQL), with code between them that must never compile.

const QString kOddTable = QString::fromUtf16(u"odd\u2028} class Injected {\u2029 */ </script> @{x} \"q\" 'r'\u0085\r\n\x01\x1f end");
const QStringList kOddFields = {QString::fromUtf16(u"a\u2028b"), QString::fromUtf16(u"c\u2029d"), QString::fromUtf16(u"e\u0085f"),
                                "g\rh", "i\nj", "k\x01l\x1fm", "n\"o'p", "q*/r", "s</script>t", "u@v", "w{x}y"};

const QStringList kSqliteObjects = {"categories", "customers", "products", "orders", "order_details", "order_totals",
                                    "select", "customer cities", "Expensive products", "Sales by customer",
                                    "order details", "order lines", "Partner suppliers", "guestbook", kOddTable,
                                    "site_types", "Sales summary", "Sales detail", "Sales by month", "Sales by quarter",
                                    "Sales by city", "Sales restricted", "Sales as rows", "Weight totals", "Sales by date", "Sales by default",
                                    "Sales board", "Price history", "Sold tracks", "code_notes_sums",
                                    "cf_about", "cf_bare", "cf_staff", "Dates by day", "sec_note_counts", "sec_note_board"};

// A name in SQLite's quotes.
QString Quoted(const QString& name) { return '"' + QString(name).replace('"', "\"\"") + '"'; }

// The second SQLite database the site links a table from.
QString LinkedDb() { return SitesDir() + "/sqlite/linked.db"; }


// The project settings of each feature of the site, one step per feature in the order the
// generator applies its features; each step sets what the kind's suite tests of that feature.
// The sqlite project is the demo's, the servers' one holds the table with the awkward name.
QString ServerTable(const QString& kind) {
  // The name as the database keeps it (the SQL doubles the quote it is written with).
  return kind == "postgresql" ? "order \"line\" select" : "order `line` select";
}

// Reads the form, posts it with its token, and answers the response.
Response Submit(Http& http, const QString& url, const QList<QPair<QString, QString>>& fields) {
  const Response form = http.Get(url);
  EXPECT_EQ(form.status, 200) << url.toStdString();
  EXPECT_FALSE(http.Token().isEmpty());
  return http.Post(url, fields);
}

// The custom view made in the visual query builder (features/querybuilder.cpp).
QStringList QueryBuilderTables(const QString& kind);
void SetUpQueryBuilder(const QString& kind, TModel& model);

namespace {

struct FeatureStep {
  const char* feature;
  QStringList (*tables)(const QString& kind);
  void (*settings)(const QString& kind, TModel& model);
};
const FeatureStep kFeatureSteps[] = {
    {"values", ValuesTables, SetUpValues},
    {"captions", CaptionsTables, SetUpCaptions},
    {"menu", MenuTables, SetUpMenu},
    {"list", ListsTables, SetUpLists},
    {"lookups", LookupsTables, SetUpLookups},
    {"lookupsettings", LookupSettingsTables, SetUpLookupSettings},
    {"controls", ControlsTables, SetUpControls},
    {"fieldsettings", FieldSettingsTables, SetUpFieldSettings},
    {"search", SearchTables, SetUpSearch},
    {"exports", ExportsTables, SetUpExports},
    {"security", SecurityTables, SetUpSecurity},
    {"reports", ReportsTables, SetUpReports},
    {"charts", ChartsTables, SetUpCharts},
    {"masterdetail", MasterDetailTables, SetUpMasterDetail},
    {"codepoints", CodePointsTables, SetUpCodePoints},
    {"querybuilder", QueryBuilderTables, SetUpQueryBuilder},
    {"tablesettings", TableSettingsTables, SetUpTableSettings},
    {"customfiles", CustomFilesTables, SetUpCustomFiles},
};

// Every feature's own tables in the kind's database, in the order of the steps.
QStringList SetUpFeatureTables(const QString& kind) {
  QStringList tables;
  for (const FeatureStep& s : kFeatureSteps) {
    SCOPED_TRACE(s.feature);
    tables << s.tables(kind);
    if (::testing::Test::HasFatalFailure()) break;
  }
  return tables;
}

// The items the component keeps for the objects and charts (made as they enter the project):
// the sites' menus are those the menu feature sets up, and the menu of the objects when there
// is none. AKeep: the ids to leave.
void DropObjectMenuItems(TModel& model, const QSet<int>& AKeep = {}) {
  const auto project = model.Project();
  for (const auto& item : std::vector<std::shared_ptr<TModelMenuItem>>(project->Menus().Items()))
    if (!item->Bool(MnuP_CustomUrl) && item->Text(MnuP_Source).isEmpty() && !AKeep.contains(item->Int(MnuP_Id)))
      project->RemoveMenuItem(item->Int(MnuP_Id));
}

QSet<int> MenuIds(TModel& model) {
  QSet<int> ids;
  for (const auto& item : model.Project()->Menus().Items()) ids << item->Int(MnuP_Id);
  return ids;
}

void SetUpFeatures(const QString& kind, TModel& model) {
  DropObjectMenuItems(model);
  for (const FeatureStep& s : kFeatureSteps) {
    SCOPED_TRACE(s.feature);
    const QSet<int> before = MenuIds(model);
    s.settings(kind, model);
    if (::testing::Test::HasFatalFailure()) return;
    // The menu feature's items are the menu; the other steps' objects bring none.
    if (QString(s.feature) != QLatin1String("menu")) DropObjectMenuItems(model, before);
  }
  OpenToAnonymous(model);
}

}  // namespace

TEST(SiteSetup, Sqlite) {
  QDir().mkpath(SitesDir() + "/sqlite");
  QFile::remove(SqliteDb());
  ASSERT_TRUE(QFile::copy(testsupport::BinaryDir() + "/demo/demo.db", SqliteDb()));
  QFile(SqliteDb()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  const QString project = SitesDir() + "/sqlite/demo.vnx";
  QFile::remove(project);
  ASSERT_TRUE(QFile::copy(testsupport::BinaryDir() + "/demo/demo.vnx", project));
  QFile(project).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  // Beside the demo's tables one whose names C# cannot take as they stand.
  Exec("sqlite", R"(CREATE TABLE "select" ("a b" INTEGER PRIMARY KEY, "A_B" TEXT, "größe" TEXT, "class" TEXT, "1st" TEXT))");
  Exec("sqlite", R"(INSERT INTO "select" VALUES (1, 'ab', 'groß', 'klasse', 'erste'))");
  Exec("sqlite", R"(CREATE TABLE "order details" (id INTEGER PRIMARY KEY, note TEXT NOT NULL))");
  Exec("sqlite", R"(CREATE VIEW "customer cities" AS SELECT city, COUNT(*) AS customers FROM customers GROUP BY city)");
  // A writable table without a key: rows are listed and added, never found again.
  Exec("sqlite", "CREATE TABLE guestbook (entry TEXT NOT NULL, author TEXT)");
  Exec("sqlite", "INSERT INTO guestbook VALUES ('First!', 'Ann')");
  QStringList columns, values;
  for (const QString& f : kOddFields) {
    columns << Quoted(f) + " TEXT";
    values << "'" + QString(f).replace("'", "''") + "'";
  }
  Exec("sqlite", "CREATE TABLE " + Quoted(kOddTable) + " (id INTEGER PRIMARY KEY, " + columns.join(", ") + ")");
  Exec("sqlite", "INSERT INTO " + Quoted(kOddTable) + " VALUES (1, " + values.join(", ") + ")");
  // A number, a blob, a date kept as text and a text the database fills by its default.
  Exec("sqlite", "CREATE TABLE site_types (id INTEGER PRIMARY KEY, weight REAL, picture BLOB, day DATE, "
                 "note TEXT NOT NULL DEFAULT 'none')");
  const QStringList featureTables = SetUpFeatureTables("sqlite");
  if (::testing::Test::HasFatalFailure()) return;
  QSqlDatabase::database("site-sqlite").close();

  // The demo project on the copy of its database, synchronised to take the new objects.
  TModel model;
  ASSERT_TRUE(model.Open(project, false)) << model.LastError().toStdString();
  const auto database = model.Project()->Database();
  ASSERT_TRUE(database);
  database->Store(DbP_DbPath, SqliteDb());
  database->Store(DbP_DbPhyPath, SqliteDb());
  ASSERT_TRUE(model.SynchronizeDatabase(false)) << model.LastError().toStdString();
  ASSERT_TRUE(model.AddCustomView("Expensive products",
                                  "SELECT product_name, unit_price FROM products WHERE unit_price > 20;", false))
      << model.LastError().toStdString();
  // A custom view with a join and computed columns.
  ASSERT_TRUE(model.AddCustomView("order lines",
                                  "SELECT d.order_id, p.product_name, d.quantity * 10 + d.order_id AS code, "
                                  "p.product_name || ' x' || d.quantity AS label "
                                  "FROM order_details d JOIN products p ON p.product_id = d.product_id",
                                  false))
      << model.LastError().toStdString();
  SetObject(model, "order lines", TblP_RecPerPage, 1000);
  Set(model, "order lines", "label", FldP_Caption, "Line");

  // A table linked from a second SQLite database, under a project name of its own.
  QFile::remove(LinkedDb());
  {
    QSqlDatabase linked = QSqlDatabase::addDatabase("QSQLITE", "site-linked-setup");
    linked.setDatabaseName(LinkedDb());
    ASSERT_TRUE(linked.open());
    QSqlQuery q(linked);
    ASSERT_TRUE(q.exec("CREATE TABLE suppliers (supplier_id INTEGER PRIMARY KEY, name TEXT NOT NULL, city TEXT)"));
    ASSERT_TRUE(q.exec(QString::fromUtf8("INSERT INTO suppliers VALUES (1, 'Nordkost', 'Tromsø'), (2, 'Alpenhof', 'Graz'), "
                                         "(3, 'Mare', 'Bari')")));
    linked.close();
  }
  QSqlDatabase::removeDatabase("site-linked-setup");
  TZKConnectionValues link;
  link.DbType = "SQLite";
  link.DbName = "linked";
  link.DbPhyPath = LinkedDb();
  const QString linkId = model.AddLinkDatabase(link);
  ASSERT_FALSE(linkId.isEmpty()) << model.LastError().toStdString();
  ASSERT_TRUE(model.AddLinkTable(linkId, "suppliers", "Partner suppliers")) << model.LastError().toStdString();

  SetUpFeatures("sqlite", model);
  if (::testing::Test::HasFatalFailure()) return;
  const QStringList objects = kSqliteObjects + featureTables;
  for (int i = 0; i < objects.size(); ++i)
    if (const auto t = Object(model, objects[i])) t->Store(TblP_DisplayOrder, i + 1);
  ++model.State()->OrderGeneration;
  ASSERT_EQ(model.Project()->Database()->Tables().Items().size(), size_t(objects.size()))
      << "the project holds objects the suite does not know";
  GenerateAndBuild("sqlite", model);
}

void SetUpServerTable(const QString& kind) {
  const QString t = kind == "postgresql" ? kPgTable : kMyTable;
  const char q = kind == "postgresql" ? '"' : '`';
  const auto n = [&](const char* name) { return q + QString::fromUtf8(name) + q; };
  Exec(kind, "DROP TABLE IF EXISTS " + t);
  Exec(kind, QString("CREATE TABLE %1 (%2 INTEGER NOT NULL, %3 INTEGER NOT NULL, %4 VARCHAR(40) NOT NULL, "
                     "%5 VARCHAR(40), %6 DATE, %7 BOOLEAN NOT NULL DEFAULT FALSE, PRIMARY KEY (%2, %3))")
                 .arg(t, n("order no"), n("line"), n("größe"), n("class"), n("when"), n("done")));
  for (int order = 1; order <= 3; ++order)
    for (int line = 1; line <= 3; ++line)
      Exec(kind, QString("INSERT INTO %1 VALUES (%2, %3, 'Größe %2.%3', %4, '2026-03-0%3', %5)")
                     .arg(t).arg(order).arg(line)
                     .arg(line == 2 ? "NULL" : "'c" + QString::number(order) + "'")
                     .arg(line == 3 ? "TRUE" : "FALSE"));
}

// A table of the kind's own types, each with a value that has no plain text parameter, and
// columns the database fills by a default.
void SetUpTypesTable(const QString& kind) {
  Exec(kind, "DROP TABLE IF EXISTS site_types");
  if (kind == "postgresql") {
    Exec(kind, "DROP TYPE IF EXISTS site_mood");
    Exec(kind, "CREATE TYPE site_mood AS ENUM ('calm', 'glad', 'cross')");
    Exec(kind, "CREATE TABLE site_types (id SERIAL PRIMARY KEY, code UUID NOT NULL DEFAULT gen_random_uuid(), "
               "mood site_mood NOT NULL, counts INT[], tags TEXT[], doc JSONB, "
               "stamp TIMESTAMPTZ NOT NULL DEFAULT now(), price NUMERIC(8,2), "
               "doubled NUMERIC GENERATED ALWAYS AS (price * 2) STORED, note TEXT, span INTERVAL, host INET, "
               "picture BYTEA)");
  } else {
    Exec(kind, "CREATE TABLE site_types (id INT AUTO_INCREMENT PRIMARY KEY, mood ENUM('calm','glad','cross') NOT NULL, "
               "flavours SET('salt','sweet','sour'), price DECIMAL(8,2), "
               "stamp TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, done TINYINT(1) NOT NULL DEFAULT 0, "
               "doc JSON, picture BLOB, note VARCHAR(40))");
  }
}

TZKConnectionValues ServerConnection(const QString& kind) {
  const auto f = kind == "postgresql" ? testsupport::PostgreSQL() : testsupport::MariaDB();
  TZKConnectionValues values;
  values.DbType = kind == "postgresql" ? "PostgreSQL" : "MySQL";
  values.DbName = f.database;
  values.DbHost = f.host;
  values.DbPort = QString::number(f.port);
  values.DbUID = f.user;
  values.DbPWD = f.password;
  return values;
}

void SetUpServerSite(const QString& kind) {
  const auto f = kind == "postgresql" ? testsupport::PostgreSQL() : testsupport::MariaDB();
  REQUIRE_SERVER(f, "the database");
  ASSERT_TRUE(Connect(kind).isOpen()) << Connect(kind).lastError().text().toStdString();
  SetUpServerTable(kind);
  SetUpTypesTable(kind);
  const QStringList featureTables = SetUpFeatureTables(kind);
  if (::testing::Test::HasFatalFailure()) return;

  // A new project connected to the server's database. The database may hold other tests'
  // tables: its objects come without fields (dynamic loading) and only the awkward one is
  // generated.
  TModel model;
  ASSERT_TRUE(model.NewProject(kServerProject));
  model.Project()->Store(PrjP_DynamicLoad, true);
  const TZKConnectionValues values = ServerConnection(kind);
  ASSERT_TRUE(model.Connect(values)) << model.LastError().toStdString();
  const QString table = ServerTable(kind);
  QStringList names;
  for (const auto& t : model.Project()->Database()->Tables().Items()) {
    t->Store(TblP_Generate, t->Name() == table || t->Name() == "site_types" || featureTables.contains(t->Name()));
    names << t->Name();
  }
  ASSERT_TRUE(model.LoadTable(table)) << model.LastError().toStdString() << " in " << names.join(", ").toStdString();
  for (const QString& t : QStringList{"site_types"} + featureTables)
    ASSERT_TRUE(model.LoadTable(t)) << model.LastError().toStdString() << " (" << t.toStdString() << ")";
  model.Project()->Store(PrjP_CsprojName, "Awkward " + kind);
  if (kind == "postgresql") {
    // A table linked from the server through a connection of its own (its schema, its password
    // variable).
    Exec(kind, "DROP SCHEMA IF EXISTS site_stock CASCADE");
    Exec(kind, "CREATE SCHEMA site_stock");
    Exec(kind, "CREATE TABLE site_stock.suppliers (supplier_id SERIAL PRIMARY KEY, name VARCHAR(40) NOT NULL, city VARCHAR(40))");
    Exec(kind, "INSERT INTO site_stock.suppliers (name, city) VALUES ('Nordkost', 'Tromsø'), ('Alpenhof', NULL)");
    TZKConnectionValues link = values;
    link.DbSchema = "site_stock";
    const QString linkId = model.AddLinkDatabase(link);
    ASSERT_FALSE(linkId.isEmpty()) << model.LastError().toStdString();
    model.Project()->LinkDatabases().Find(linkId)->Store(LdbP_DbVar, QString("stock"));
    ASSERT_TRUE(model.AddLinkTable(linkId, "suppliers", "Stock suppliers")) << model.LastError().toStdString();
    SetObject(model, "Stock suppliers", TblP_Generate, true);
    // A custom view on the server with a join and computed columns.
    ASSERT_TRUE(model.AddCustomView("supplier codes",
                                    "SELECT s.name, upper(s.name) || '!' AS shout, s.supplier_id * 10 + t.supplier_id AS code "
                                    "FROM site_stock.suppliers s JOIN site_stock.suppliers t ON t.supplier_id = s.supplier_id",
                                    false))
        << model.LastError().toStdString();
    SetObject(model, "supplier codes", TblP_Generate, true);
  }
  SetUpFeatures(kind, model);
  if (::testing::Test::HasFatalFailure()) return;
  GenerateAndBuild(kind, model);
  // The site reads its password from the environment only.
  for (const char* file : {"appsettings.json", "README.md", "Program.cs"})
    EXPECT_FALSE(QString::fromUtf8(testsupport::ReadAll(SiteDir(kind) + "/" + file)).contains(f.password)) << file;
  EXPECT_TRUE(QString::fromUtf8(testsupport::ReadAll(SiteDir(kind) + "/README.md")).contains(SiteEnv(kind).firstKey()));
}

TEST(SiteSetup, PostgreSQL) { SetUpServerSite("postgresql"); }
TEST(SiteSetup, MariaDB) { SetUpServerSite("mysql"); }

namespace {

// The served site's port and process group, beside the kind's site.
QString ServedFile(const QString& kind) { return SitesDir() + "/" + kind + "/served"; }

// The process group of the kind's served site: only while its leader, dotnet run, still runs
// in the kind's site folder (a group recorded before the machine started again is another's).
pid_t ServedGroup(const QString& kind) {
  QFile file(ServedFile(kind));
  if (!file.open(QIODevice::ReadOnly)) return 0;
  const pid_t group = QString::fromUtf8(file.readAll()).split(' ').value(1).toInt();
  if (group <= 1) return 0;
  const QString cwd = QFile::symLinkTarget(QString("/proc/%1/cwd").arg(group));
  return !cwd.isEmpty() && QFileInfo(cwd) == QFileInfo(SiteDir(kind)) ? group : 0;
}

// Starts the kind's site in a process group of its own that outlives this process, its output
// in site.log beside it, and records where it answers once it does.
void ServeSite(const QString& kind) {
  StopServedSite(kind);
  if (!QFile::exists(SiteDir(kind) + "/Program.cs")) GTEST_SKIP() << "the " << kind.toStdString() << " site was not generated";
  const int port = FreePort();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  const auto dotnet = DotnetEnv();
  for (auto it = dotnet.begin(); it != dotnet.end(); ++it) env.insert(it.key(), it.value());
  // As deployed, with its public address set (SiteUrl), as a Site of a suite's own runs.
  env.insert("SiteUrl", QString("http://127.0.0.1:%1").arg(port));
  const auto own = SiteEnv(kind);
  for (auto it = own.begin(); it != own.end(); ++it) env.insert(it.key(), it.value());
  env.insert("ASPNETCORE_URLS", QString("http://127.0.0.1:%1").arg(port));
  env.insert("ASPNETCORE_ENVIRONMENT", "Production");
  // Never ended by this process: no pipe to it, and the object is left to the process's end.
  auto* process = new QProcess;
  process->setProcessEnvironment(env);
  process->setWorkingDirectory(SiteDir(kind));
  process->setStandardInputFile(QProcess::nullDevice());
  process->setProcessChannelMode(QProcess::MergedChannels);
  process->setStandardOutputFile(SitesDir() + "/" + kind + "/site.log");
  process->setChildProcessModifier([] { setpgid(0, 0); });
  process->start("dotnet", {"run", "--no-build", "--no-launch-profile"});
  ASSERT_TRUE(process->waitForStarted(30000)) << "dotnet did not start: " << process->errorString().toStdString();
  const QString address = QString("http://127.0.0.1:%1").arg(port);
  bool answers = false;
  Http http;
  for (int i = 0; i < 240 && !answers && process->state() == QProcess::Running; ++i) {
    answers = http.Get(address + "/").status == 200;
    if (!answers) QThread::msleep(250);
  }
  QFile file(ServedFile(kind));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(QString("%1 %2").arg(port).arg(process->processId()).toUtf8());
  file.close();
  ASSERT_TRUE(answers) << "the site did not answer: " << testsupport::ReadAll(SitesDir() + "/" + kind + "/site.log").toStdString();
}

const char* kServedOnly = "for ctest's site runs: the site tests' processes share the served site";

}  // namespace

QString ServedSite(const QString& kind) {
  QFile file(ServedFile(kind));
  if (!ServedGroup(kind) || !file.open(QIODevice::ReadOnly)) return {};
  return "http://127.0.0.1:" + QString::fromUtf8(file.readAll()).split(' ').value(0);
}

void StopServedSite(const QString& kind) {
  if (const pid_t group = ServedGroup(kind)) {
    kill(-group, SIGTERM);
    for (int i = 0; i < 150 && kill(-group, 0) == 0; ++i) QThread::msleep(100);
    if (kill(-group, 0) == 0) kill(-group, SIGKILL);
  }
  QFile::remove(ServedFile(kind));
}

TEST(SiteServe, Sqlite) {
  if (!qEnvironmentVariableIsSet("CORVANE_SITE_SERVED")) GTEST_SKIP() << kServedOnly;
  ServeSite("sqlite");
}
TEST(SiteServe, PostgreSQL) {
  if (!qEnvironmentVariableIsSet("CORVANE_SITE_SERVED")) GTEST_SKIP() << kServedOnly;
  ServeSite("postgresql");
}
TEST(SiteServe, MariaDB) {
  if (!qEnvironmentVariableIsSet("CORVANE_SITE_SERVED")) GTEST_SKIP() << kServedOnly;
  ServeSite("mysql");
}
TEST(SiteStop, Sqlite) { StopServedSite("sqlite"); }
TEST(SiteStop, PostgreSQL) { StopServedSite("postgresql"); }
TEST(SiteStop, MariaDB) { StopServedSite("mysql"); }

std::unique_ptr<Site> SiteTest::Running;
QString SiteTest::Served;
QString SiteTest::Kind;

}  // namespace sitetest
