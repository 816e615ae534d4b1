#pragma once
// The shared generated sites of the site tests, one per database kind: the databases, the
// project each site is generated from, and the fixtures of the suites that use them.
//
// Each feature of the site has a file of its own in features/ with its setup step and its
// tests: <Feature>Tables(kind) creates the feature's own tables in the kind's database before
// the project reads it and answers their names (they are generated, after the shared ones in
// display order); SetUp<Feature>(kind, model) sets the feature's project settings. The steps
// run in the order the generator applies its features.
#include <QFile>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

#include "projectmodel/core/tmodel.h"
#include "projectmodel/core/tmodeldatabase.h"
#include "projectmodel/core/tmodelfield.h"
#include "site/sitesupport.h"
#include "support/testsupport.h"

namespace sitetest {

QString SitesDir();
QString SiteDir(const QString& kind);
QString SqliteDb();
// The second SQLite database the site links a table from.
QString LinkedDb();

// The servers' table with the awkward name, as each server kind spells it in SQL, and as the
// database keeps it.
extern const char* const kPgTable;
extern const char* const kMyTable;
QString ServerTable(const QString& kind);
// A name in SQLite's quotes.
QString Quoted(const QString& name);
// Names holding every character that ends a line, a literal or a comment somewhere in the
// site's code (C#, Razor, JSON, SQL), with code between them that must never compile.
extern const QString kOddTable;
extern const QStringList kOddFields;

// The project's connection to the test server of a kind ("postgresql", "mysql").
TZKConnectionValues ServerConnection(const QString& kind);
// One connection per kind ("sqlite", "postgresql", "mysql"), opened once per process.
QSqlDatabase Connect(const QString& kind);
// The first column of the first row of a query, as text ("" when there is none).
QString Value(const QString& kind, const QString& sql);
void Exec(const QString& kind, const QString& sql);
// The environment a kind's site runs with (the database passwords).
QMap<QString, QString> SiteEnv(const QString& kind);

// An object of the project and a field of one, failing the test when it is not there.
std::shared_ptr<TModelTable> Object(TModel& model, const QString& name);
std::shared_ptr<TModelField> Field(TModel& model, const QString& table, const QString& name);
void Set(TModel& model, const QString& table, const QString& field, int property, const QVariant& value);
void SetObject(TModel& model, const QString& table, int property, const QVariant& value);

// Generates a project's site into root/site as the program does (the component's script, the
// real generator) and builds it; the script and template cache stay in root. check runs on the
// script before it is generated.
void BuildSiteIn(const QString& root, TModel& model, const std::function<void(const QString& script)>& check = {});

// Reads the form, posts it with its token, and answers the response.
Response Submit(Http& http, const QString& url, const QList<QPair<QString, QString>>& fields);
// The ids a list page shows (its first column), in order, joined by "," (features/search.cpp).
QString ListedIds(Http& http, const QString& url);

// The feature steps, each defined in its feature's file.
QStringList ValuesTables(const QString& kind);
void SetUpValues(const QString& kind, TModel& model);
QStringList CaptionsTables(const QString& kind);
void SetUpCaptions(const QString& kind, TModel& model);
QStringList MenuTables(const QString& kind);
void SetUpMenu(const QString& kind, TModel& model);
QStringList ListsTables(const QString& kind);
void SetUpLists(const QString& kind, TModel& model);
QStringList LookupsTables(const QString& kind);
void SetUpLookups(const QString& kind, TModel& model);
QStringList ControlsTables(const QString& kind);
void SetUpControls(const QString& kind, TModel& model);
QStringList LookupSettingsTables(const QString& kind);
void SetUpLookupSettings(const QString& kind, TModel& model);
QStringList FieldSettingsTables(const QString& kind);
void SetUpFieldSettings(const QString& kind, TModel& model);
QStringList SearchTables(const QString& kind);
void SetUpSearch(const QString& kind, TModel& model);
QStringList ExportsTables(const QString& kind);
void SetUpExports(const QString& kind, TModel& model);
QStringList SecurityTables(const QString& kind);
void SetUpSecurity(const QString& kind, TModel& model);
// After every feature's setup step: the objects outside the security tests' own are open to
// anonymous visitors.
void OpenToAnonymous(TModel& model);
QStringList ReportsTables(const QString& kind);
void SetUpReports(const QString& kind, TModel& model);
QStringList ChartsTables(const QString& kind);
void SetUpCharts(const QString& kind, TModel& model);
QStringList MasterDetailTables(const QString& kind);
void SetUpMasterDetail(const QString& kind, TModel& model);
QStringList CodePointsTables(const QString& kind);
void SetUpCodePoints(const QString& kind, TModel& model);
QStringList TableSettingsTables(const QString& kind);
void SetUpTableSettings(const QString& kind, TModel& model);
QStringList CustomFilesTables(const QString& kind);
void SetUpCustomFiles(const QString& kind, TModel& model);

// The kind's site started by SiteServe.<kind> and left running for the test processes that
// follow: ctest runs each site test as a process of its own (with CORVANE_SITE_SERVED set), all
// on the one site per kind. The address it answers at ("" when none is served), and its end.
QString ServedSite(const QString& kind);
void StopServedSite(const QString& kind);

// One running site per suite: the served one under ctest, else one the suite starts.
class SiteTest : public ::testing::Test {
 protected:
  static std::unique_ptr<Site> Running;
  static QString Served;
  static QString Kind;
  static void Start(const QString& kind) {
    Kind = kind;
    if (qEnvironmentVariableIsSet("CORVANE_SITE_SERVED")) Served = ServedSite(kind);
    else if (QFile::exists(SiteDir(kind) + "/Program.cs")) Running = std::make_unique<Site>(SiteDir(kind), SiteEnv(kind));
  }
  static void TearDownTestSuite() {
    Running.reset();
    Served.clear();
  }
  void SetUp() override {
    const bool generated = QFile::exists(SiteDir(Kind) + "/Program.cs");
    if (!generated) GTEST_SKIP() << "the " << Kind.toStdString() << " site was not generated";
    if (qEnvironmentVariableIsSet("CORVANE_SITE_SERVED")) {
      ASSERT_FALSE(Served.isEmpty()) << "the " << Kind.toStdString() << " site is not served (SiteServe runs first)";
      return;
    }
    ASSERT_TRUE(Running);
    ASSERT_TRUE(Running->Started()) << Running->Problem().toStdString();
  }
  static QString Url(const QString& path) { return Served.isEmpty() ? Running->Url(path) : Served + path; }
  // What the running site has written so far: the served site's log, else the suite's own site.
  static QString Output() {
    if (!Served.isEmpty()) {
      QThread::msleep(200);
      return QString::fromUtf8(testsupport::ReadAll(SitesDir() + "/" + Kind + "/site.log"));
    }
    return Running->Output();
  }
};

class SiteSqlite : public SiteTest {
 protected:
  static void SetUpTestSuite() { Start("sqlite"); }
  QString Db(const QString& sql) { return Value("sqlite", sql); }
};

// The awkward table on a server: blank, quote and keyword in its name, a two-column key.
class SiteServer : public SiteTest {
 protected:
  QString Table() const { return Kind == "postgresql" ? kPgTable : kMyTable; }
  QString Col(const char* name) const {
    const char q = Kind == "postgresql" ? '"' : '`';
    return q + QString::fromUtf8(name) + q;
  }
  QString Db(const QString& sql) { return Value(Kind, sql); }

  void ListsAddsEditsAndDeletes();
};

class SitePostgreSQL : public SiteServer {
 protected:
  static void SetUpTestSuite() { Start("postgresql"); }
};

class SiteMariaDB : public SiteServer {
 protected:
  static void SetUpTestSuite() { Start("mysql"); }
};

}  // namespace sitetest
