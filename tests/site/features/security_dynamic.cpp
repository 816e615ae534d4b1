// Dynamic user levels on a site of their own per kind (their SQL is the kind's): the levels of a
// user level table (named by its id and name fields) and the permissions of a permission table,
// whose Anonymous rows (level -2) are a visitor's rights; and the permission setup page, where
// only the administrator sets the permissions of the objects marked for it.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <tuple>

#include "projectmodel/core/tmodelproject.h"
#include "projectmodel/core/tpasswordhash.h"
#include "site/features/securitysupport.h"
#include "site/sitefixture.h"
#include "support/testsupport.h"

namespace sitetest {

namespace {

const char* const kBoss = "boss";
const char* const kBossPassword = "Boss-Pw1";

class DynamicSite {
 public:
  explicit DynamicSite(const QString& kind) : FKind(kind) {}
  // The tables in the kind's database, the project, and the site built and started.
  void Build() {
    const QString kind = FKind;
    FSqlite = FDir.path() + "/dynamic.db";
    if (kind == "sqlite") {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dynamic-site");
      db.setDatabaseName(FSqlite);
      db.open();
    }
    const QString serial = kind == "sqlite" ? "INTEGER PRIMARY KEY" : kind == "postgresql" ? "SERIAL PRIMARY KEY" : "INT AUTO_INCREMENT PRIMARY KEY";
    for (const char* t : {"dyn_users", "dyn_levels", "dyn_perms", "dyn_items", "dyn_other"}) Sql(QString("DROP TABLE IF EXISTS %1").arg(t));
    Sql("CREATE TABLE dyn_users (id " + serial + ", login VARCHAR(40) NOT NULL, pwd VARCHAR(200) NOT NULL, lvl INT NOT NULL)");
    // amy is a Clerk; ben's level is none the level table lists.
    for (const auto& [login, password, level] : {std::tuple{"amy", "Amy-Pw1", 1}, {"ben", "Ben-Pw2", 5}})
      Sql(QString("INSERT INTO dyn_users (login, pwd, lvl) VALUES ('%1', '%2', %3)").arg(login, passwordhash::Hash(password)).arg(level));
    Sql("CREATE TABLE dyn_levels (lvl_id INT PRIMARY KEY, lvl_name VARCHAR(40) NOT NULL)");
    Sql("INSERT INTO dyn_levels (lvl_id, lvl_name) VALUES (-2, 'Anonymous'), (-1, 'Administrator'), (0, 'Default'), (1, 'Clerks')");
    Sql("CREATE TABLE dyn_perms (lvl INT NOT NULL, tname VARCHAR(120) NOT NULL, perm INT NOT NULL, PRIMARY KEY (lvl, tname))");
    Sql("CREATE TABLE dyn_items (id INT PRIMARY KEY, name VARCHAR(40) NOT NULL)");
    Sql("INSERT INTO dyn_items (id, name) VALUES (1, 'first item')");
    Sql("CREATE TABLE dyn_other (id INT PRIMARY KEY, name VARCHAR(40) NOT NULL)");
    Sql("INSERT INTO dyn_other (id, name) VALUES (1, 'other item')");

    TModel model;
    ASSERT_TRUE(model.NewProject("dynlevels"));
    const auto p = model.Project();
    p->Store(PrjP_DynamicLoad, true);
    TZKConnectionValues values;
    if (kind == "sqlite") {
      values.DbType = "SQLite";
      values.DbName = "dynamic";
      values.DbPhyPath = FSqlite;
    } else {
      values = ServerConnection(kind);
      FEnv = {{"DYNLEVELS_DB_PASSWORD", values.DbPWD}};
    }
    ASSERT_TRUE(model.Connect(values)) << model.LastError().toStdString();
    const QStringList mine{"dyn_users", "dyn_levels", "dyn_perms", "dyn_items", "dyn_other"};
    for (const auto& t : p->Database()->Tables().Items()) t->Store(TblP_Generate, mine.contains(t->Name()));
    for (const QString& t : mine) ASSERT_TRUE(model.LoadTable(t)) << model.LastError().toStdString() << " " << t.toStdString();
    p->Store(PrjP_SecurityType, QString("Both"));
    p->Store(PrjP_AdminLogin, QString(kBoss));
    p->Store(PrjP_AdminPassword, QString(kBossPassword));
    p->Store(PrjP_SecurityTable, QString("dyn_users"));
    p->Store(PrjP_LoginNameField, QString("login"));
    p->Store(PrjP_LoginPasswordField, QString("pwd"));
    p->Store(PrjP_Md5, true);
    p->Store(PrjP_CaseSensitive, true);
    const auto d = p->Database();
    d->Store(DbP_UserLevelField, QString("lvl"));
    d->Store(DbP_UseDynamicUserLevel, true);
    d->Store(DbP_UserLevelTable, QString("dyn_levels"));
    d->Store(DbP_UserLevelIDFld, QString("lvl_id"));
    d->Store(DbP_UserLevelNameFld, QString("lvl_name"));
    d->Store(DbP_UserLevelPrivTable, QString("dyn_perms"));
    d->Store(DbP_TableNameFld, QString("tname"));
    d->Store(DbP_UserLevelFld, QString("lvl"));
    d->Store(DbP_UserLevelPrivFld, QString("perm"));
    // The static rights say otherwise than the tables: a visitor may list dyn_other, Default may
    // do everything with dyn_items.
    SetObject(model, "dyn_other", TblP_AnonymousUserLevel, 8);
    SetObject(model, "dyn_items", TblP_UserLevelPermissions, QString(R"(0,"Default",495;1,"Clerks",495)"));
    SetObject(model, "dyn_items", TblP_PermissionSetupPage, true);
    Prefix = p->Text(PrjP_ProjectId);
    // Anonymous may list dyn_items, Clerks add, list and view them; ben's level 5 has a row but
    // no entry in the level table.
    for (const auto& [level, table, perm] : {std::tuple{-2, "dyn_items", 8}, {1, "dyn_items", 41}, {5, "dyn_items", 495}})
      Sql(QString("INSERT INTO dyn_perms (lvl, tname, perm) VALUES (%1, '%2', %3)").arg(level).arg(Prefix + table).arg(perm));
    BuildSiteIn(FDir.path(), model);
    if (::testing::Test::HasFatalFailure()) return;
    FSite = std::make_unique<Site>(FDir.path() + "/site", FEnv);
  }
  ~DynamicSite() {
    FSite.reset();
    if (FKind == "sqlite") QSqlDatabase::removeDatabase("dynamic-site");
  }
  bool Started() const { return FSite && FSite->Started(); }
  QString Problem() const { return FSite ? FSite->Problem() : QString("not built"); }
  QString Url(const QString& path) const { return FSite->Url(path); }
  QString Sql(const QString& sql) {
    if (FKind != "sqlite") {
      if (sql.startsWith("SELECT")) return Value(FKind, sql);
      Exec(FKind, sql);
      return {};
    }
    QSqlQuery q(QSqlDatabase::database("dynamic-site"));
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return q.next() ? q.value(0).toString() : QString();
  }
  QString Perm(int level) { return Sql(QString("SELECT perm FROM dyn_perms WHERE lvl = %1 AND tname = '%2dyn_items'").arg(level).arg(Prefix)); }
  QString Prefix;

 private:
  QString FKind;
  QTemporaryDir FDir;
  QString FSqlite;
  QMap<QString, QString> FEnv;
  std::unique_ptr<Site> FSite;
};

void HoldsTheDynamicLevelsAndTheirSetupPage(const QString& kind) {
  DynamicSite site(kind);
  site.Build();
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(site.Started()) << site.Problem().toStdString();
  const auto url = [&](const QString& p) { return site.Url(p); };
  const auto status = [&](Http& http, const char* page) { return http.Get(url(page)).status; };

  // A visitor has the Anonymous rows' rights, not the static ones.
  Http visitor;
  EXPECT_EQ(status(visitor, "/DynItems"), 200);
  EXPECT_EQ(status(visitor, "/DynItems/Create"), 302);
  EXPECT_EQ(status(visitor, "/DynOther"), 302) << "the static anonymous right does not count";
  // A Clerk has his level's rows; a level the level table does not list has none.
  Http amy, ben, boss;
  ASSERT_EQ(LogIn(amy, url("/Login"), "amy", "Amy-Pw1").status, 302);
  ASSERT_EQ(LogIn(ben, url("/Login"), "ben", "Ben-Pw2").status, 302);
  ASSERT_EQ(LogIn(boss, url("/Login"), kBoss, kBossPassword).status, 302);
  EXPECT_EQ(status(amy, "/DynItems"), 200);
  EXPECT_EQ(status(amy, "/DynItems/Create"), 200);
  EXPECT_EQ(status(amy, "/DynItems/Edit?k0=1"), 403);
  EXPECT_EQ(status(ben, "/DynItems"), 403);

  // The setup page is the administrator's alone.
  EXPECT_EQ(status(visitor, "/Permissions"), 302);
  EXPECT_EQ(status(amy, "/Permissions"), 403);
  Response r = boss.Get(url("/Permissions?Id=1"));
  ASSERT_EQ(r.status, 200);
  for (const char* level : {">Anonymous<", ">Default<", ">Clerks<"}) EXPECT_TRUE(r.body.contains(level)) << level;
  EXPECT_FALSE(r.body.contains(">Administrator<"));
  EXPECT_TRUE(r.body.contains(R"(<option value="1" selected="selected">Clerks</option>)")) << r.body.toStdString();
  EXPECT_TRUE(r.body.contains(R"(name="p0" value="1" checked="checked")")) << "Clerks may add";
  const QString grid = r.body.mid(r.body.indexOf("<table class=\"grid\">"));
  EXPECT_EQ(TableRows(grid).size(), 1) << "only the objects marked for the page";
  EXPECT_TRUE(grid.contains("<th scope=\"row\">dyn_items</th>")) << grid.toStdString();
  EXPECT_TRUE(boss.Get(url("/")).body.contains("href=\"/Permissions\""));
  EXPECT_FALSE(amy.Get(url("/")).body.contains("href=\"/Permissions\""));

  // Clerks may now list and edit, no longer add; at once for amy.
  boss.Get(url("/Permissions?Id=1"));
  r = boss.Post(url("/Permissions"), {{"Id", "1"}, {"p0", "8"}, {"p0", "4"}, {"p0", "16"}});
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(HtmlText(r.body).contains("The permissions of the level have been saved.")) << r.body.toStdString();
  EXPECT_EQ(site.Perm(1), "12") << "no bit beyond the rights'";
  EXPECT_EQ(status(amy, "/DynItems/Edit?k0=1"), 200);
  EXPECT_EQ(status(amy, "/DynItems/Create"), 403);
  // A level without a row gets one; Administrator and levels the table lacks are refused.
  boss.Get(url("/Permissions?Id=0"));
  EXPECT_EQ(boss.Post(url("/Permissions"), {{"Id", "0"}, {"p0", "8"}}).status, 200);
  EXPECT_EQ(site.Perm(0), "8");
  for (const char* level : {"-1", "5"}) {
    boss.Get(url("/Permissions"));
    EXPECT_EQ(boss.Post(url("/Permissions"), {{"Id", level}, {"p0", "8"}}).status, 404) << level;
  }
  EXPECT_EQ(site.Perm(5), "495");
  EXPECT_EQ(site.Sql("SELECT COUNT(*) FROM dyn_perms WHERE lvl = -1"), "0");
  // Refused to a user who is no administrator and to a post without the form's token.
  amy.Get(url("/DynItems"));
  EXPECT_EQ(amy.Post(url("/Permissions"), {{"Id", "1"}, {"p0", "1"}, {"p0", "8"}}).status, 403);
  boss.Get(url("/Permissions?Id=1"));
  EXPECT_EQ(boss.Post(url("/Permissions"), {{"Id", "1"}, {"p0", "1"}}, false).status, 400);
  EXPECT_EQ(site.Perm(1), "12");
  // Anonymous taken everything: the visitor is sent to log in.
  boss.Get(url("/Permissions?Id=-2"));
  EXPECT_EQ(boss.Post(url("/Permissions"), {{"Id", "-2"}}).status, 200);
  EXPECT_EQ(site.Perm(-2), "0");
  EXPECT_EQ(status(visitor, "/DynItems"), 302);
}

}  // namespace

TEST_F(SiteSqlite, SecurityDynamicLevelsGiveAnonymousItsRowsAndOnlyTheAdministratorSetsThem) {
  HoldsTheDynamicLevelsAndTheirSetupPage("sqlite");
}
TEST_F(SitePostgreSQL, SecurityDynamicLevelsGiveAnonymousItsRowsAndOnlyTheAdministratorSetsThem) {
  HoldsTheDynamicLevelsAndTheirSetupPage("postgresql");
}
TEST_F(SiteMariaDB, SecurityDynamicLevelsGiveAnonymousItsRowsAndOnlyTheAdministratorSetsThem) {
  HoldsTheDynamicLevelsAndTheirSetupPage("mysql");
}

}  // namespace sitetest
