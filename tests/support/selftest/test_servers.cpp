// Smoke tests: the servers the test script starts answer a plain query.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QProcess>

#include "support/testsupport.h"

namespace {

// The driver is part of the connection name, so the two server tests use separate connections,
// "smoke_QPSQL" and "smoke_QMYSQL".
void ExpectSelectOne(const QString& driver, const testsupport::ServerFacts& f) {
  const QString name = "smoke_" + driver;
  {
    // The handle and the query live in this block because Qt wants both gone before removeDatabase
    // is called.
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
    db.setHostName(f.host);
    db.setPort(f.port);
    db.setUserName(f.user);
    db.setPassword(f.password);
    db.setDatabaseName(f.database);
    ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("SELECT 1")) << q.lastError().text().toStdString();
    // A fresh result stands before its first row, so next must succeed before value can be read.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
  }
  QSqlDatabase::removeDatabase(name);
}

}  // namespace

TEST(TestServers, PostgreSQLAnswers) {
  const auto f = testsupport::PostgreSQL();
  REQUIRE_SERVER(f, "PostgreSQL");
  ExpectSelectOne("QPSQL", f);
}

TEST(TestServers, MariaDBAnswers) {
  const auto f = testsupport::MariaDB();
  REQUIRE_SERVER(f, "MariaDB");
  ExpectSelectOne("QMYSQL", f);
}

TEST(TestServers, OdbcKnowsTheTestDrivers) {
  if (testsupport::OdbcSysIni().isEmpty()) {
    // FAIL returns from the test, so the skip below is reached only outside CI.
    if (testsupport::InCI()) FAIL() << "ODBCSYSINI is not set (CI requires it)";
    GTEST_SKIP() << "ODBCSYSINI is not set";
  }
  QProcess p;
  p.start("odbcinst", {"-q", "-d"});
  // This is also false when odbcinst cannot be started, so a missing tool fails the test.
  ASSERT_TRUE(p.waitForFinished(10000));
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_TRUE(out.contains("SQLite3")) << out.toStdString();
  EXPECT_TRUE(out.contains("PostgreSQL")) << out.toStdString();
  EXPECT_TRUE(out.contains("MariaDB")) << out.toStdString();
}
