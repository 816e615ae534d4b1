// The static user levels copied into the user level tables of a real SQLite database.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "libs/platform/text/ecorvaneerror.h"
#include "program/core/tadvancedsecurity.h"
#include "program/core/tuserlevelmigration.h"
#include "support/testsupport.h"

namespace {

class UserLevelMigration : public ::testing::Test {
 protected:
  void SetUp() override {
    Db = QSqlDatabase::addDatabase("QSQLITE", "migration");
    Db.setDatabaseName(Dir.filePath("levels.db"));
    ASSERT_TRUE(Db.open());
    // A table name with a quote inside: every name goes in quoted.
    Exec(R"(CREATE TABLE "user""levels" (id INTEGER PRIMARY KEY, name TEXT NOT NULL))");
    Exec(R"(CREATE TABLE perms (tbl TEXT NOT NULL, lvl INTEGER NOT NULL, p INTEGER NOT NULL, PRIMARY KEY (tbl, lvl)))");
    Levels.Fill(R"(0,"Default",8;1,"Sales",109)", {{"orders", R"(0,"Default",40;1,"Sales",111)", 8}, {"it's", "", 0}});
  }
  void TearDown() override {
    Db.close();
    Db = QSqlDatabase();
    QSqlDatabase::removeDatabase("migration");
  }
  void Exec(const QString& ASql) {
    QSqlQuery q(Db);
    ASSERT_TRUE(q.exec(ASql)) << ASql.toStdString();
  }
  QStringList Rows(const QString& ASql) {
    QSqlQuery q(Db);
    EXPECT_TRUE(q.exec(ASql));
    QStringList r;
    while (q.next()) r << q.value(0).toString() + "|" + q.value(1).toString() + "|" + q.value(2).toString();
    return r;
  }
  QString Run() { return TUserLevelMigration::Run(Db, Names, Levels, "{P1}", "\"", "\""); }

  QTemporaryDir Dir;
  QSqlDatabase Db;
  TAdvancedSecurity Levels;
  TUserLevelTables Names{"user\"levels", "id", "name", "perms", "tbl", "lvl", "p"};
};

}  // namespace

TEST_F(UserLevelMigration, WritesEveryLevelAndPermissionOnceAndEditsThemOnASecondRun) {
  EXPECT_EQ(Run(), "User Level permissions have been migrated successfully: 4 levels, 6 permissions, 0 rows of removed levels deleted.");
  Levels.SetPermit("orders", "Sales", 1);
  EXPECT_TRUE(Run().contains("0 rows of removed levels"));
  EXPECT_EQ(Rows(R"(SELECT id, name, '' FROM "user""levels" ORDER BY id)"), (QStringList{"-2|Anonymous|", "-1|Administrator|", "0|Default|", "1|Sales|"}));
  EXPECT_EQ(Rows("SELECT tbl, lvl, p FROM perms ORDER BY tbl, lvl"),
            (QStringList{"{P1}it's|-2|0", "{P1}it's|0|0", "{P1}it's|1|0", "{P1}orders|-2|8", "{P1}orders|0|40", "{P1}orders|1|1"}));

  // A level deleted since: its rows go.
  EXPECT_EQ(Levels.DeleteLevel("Sales"), "");
  const QString report = Run();
  EXPECT_TRUE(report.contains("3 levels, 4 permissions, 3 rows of removed levels deleted.")) << report.toStdString();
  EXPECT_EQ(Rows("SELECT COUNT(*), MAX(lvl), '' FROM perms"), QStringList{"4|0|"});
}

TEST_F(UserLevelMigration, AFailureUndoesEveryRowWrittenBeforeIt) {
  Names.PermissionField = "permission";  // no such column
  try {
    Run();
    FAIL() << "no error";
  } catch (const ECorvaneError& E) {
    EXPECT_TRUE(E.Message().contains("permission")) << E.Message().toStdString();
  }
  EXPECT_EQ(Rows(R"(SELECT COUNT(*), '', '' FROM "user""levels")"), QStringList{"0||"});
}

// On the test servers: the database's own quotes around names holding them, and the undo.
TEST(UserLevelMigrationServers, QuotesEveryNameAndUndoesAFailureOnPostgreSQLAndMariaDB) {
  struct Kind {
    const char *driver, *what, *quote;
    testsupport::ServerFacts facts;
  } kinds[] = {{"QPSQL", "PostgreSQL", "\"", testsupport::PostgreSQL()}, {"QMYSQL", "MariaDB", "`", testsupport::MariaDB()}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.what);
    REQUIRE_SERVER(k.facts, "PostgreSQL or MariaDB");
    const QString q = k.quote;
    const QString levels = q + "lv" + q + q + "x" + q, perms = q + "pm " + q + q + "x" + q;
    ASSERT_EQ(testsupport::RunStatements(k.facts, k.driver, k.facts.database,
                                         {"DROP TABLE IF EXISTS " + levels, "DROP TABLE IF EXISTS " + perms,
                                          "CREATE TABLE " + levels + " (id INT PRIMARY KEY, name VARCHAR(40))",
                                          "CREATE TABLE " + perms + " (tbl VARCHAR(80), lvl INT, p INT)"}),
              "");
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(k.driver, "migration_server");
      db.setHostName(k.facts.host);
      db.setPort(k.facts.port);
      db.setUserName(k.facts.user);
      db.setPassword(k.facts.password);
      db.setDatabaseName(k.facts.database);
      ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
      TAdvancedSecurity s;
      s.Fill(R"(0,"Default",8;1,"O'Brien ""East""",109)", {{"orders", R"(0,"Default",40;1,"O'Brien ""East""",111)", 8}});
      const QString quote = k.quote;
      TUserLevelTables names{"lv" + quote + "x", "id", "name", "pm " + quote + "x", "tbl", "lvl", "p"};
      EXPECT_TRUE(TUserLevelMigration::Run(db, names, s, "{P}", quote, quote).contains("4 levels, 3 permissions"));
      QSqlQuery r(db);
      ASSERT_TRUE(r.exec("SELECT name FROM " + levels + " WHERE id = 1"));
      ASSERT_TRUE(r.next());
      EXPECT_EQ(r.value(0).toString(), "O'Brien \"East\"");
      names.LevelField = "level";  // no such column: the level rows written before go too
      s.SetPermit("orders", "Default", 1);
      EXPECT_THROW(TUserLevelMigration::Run(db, names, s, "{P}", quote, quote), ECorvaneError);
      ASSERT_TRUE(r.exec("SELECT p FROM " + perms + " WHERE tbl = '{P}orders' AND lvl = 0"));
      ASSERT_TRUE(r.next());
      EXPECT_EQ(r.value(0).toInt(), 40);
      r = QSqlQuery();
      db.close();
    }
    QSqlDatabase::removeDatabase("migration_server");
    testsupport::RunStatements(k.facts, k.driver, k.facts.database, {"DROP TABLE " + levels, "DROP TABLE " + perms});
  }
}
