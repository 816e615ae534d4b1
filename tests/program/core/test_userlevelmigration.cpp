// The static user levels copied into the user level tables of real databases: SQLite and the
// test servers' PostgreSQL and MariaDB, on tables with the keys "Create tables" makes and on
// tables without any key.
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

// Copies levels and permissions from a TAdvancedSecurity object into real tables and compares the
// rows found there with expected text. Each Kind is turned by a Tables object into an open
// connection and two fresh tables, and its helpers for running, reading and migrating all work
// through that connection. The first test runs the migration three times on the same tables, so
// the rows expected at each step build on the step before. The second makes a run fail and looks
// for leftovers. The connection name is fixed, so one Tables object must be gone before the next
// is made.
struct Kind {
  const char *driver, *what, *quote;
  testsupport::ServerFacts facts;  // not used for SQLite
};

// A connection of its own to one kind's database, with the two tables made afresh; every name
// holds the kind's closing quote, so that only quoted names work.
class Tables {
 public:
  // A failed open throws nothing: Open keeps the result, the statements below then fail as
  // expectations, and the caller's ASSERT on Open ends the test.
  Tables(const Kind& AKind, bool AKeys, const QString& AFile) : FKind(AKind), FQuote(AKind.quote) {
    Db = QSqlDatabase::addDatabase(AKind.driver, "migration");
    if (QLatin1String(AKind.driver) == QLatin1String("QSQLITE")) {
      Db.setDatabaseName(AFile);
    } else {
      Db.setHostName(AKind.facts.host);
      Db.setPort(AKind.facts.port);
      Db.setUserName(AKind.facts.user);
      Db.setPassword(AKind.facts.password);
      Db.setDatabaseName(AKind.facts.database);
    }
    Open = Db.open();
    // The values go in by position, so their order has to follow the members of TUserLevelTables.
    // For MariaDB the first is lv`x.
    Names = {"lv" + FQuote + "x", "id", "name", "pm " + FQuote + "x", "tbl", "lvl", "p"};
    const QString Int = "INTEGER NOT NULL", Text = "VARCHAR(191) NOT NULL";
    // The drops come first because tables can be left from an interrupted run. Without the key
    // clauses the database accepts the same level or permission twice, so the migration alone has
    // to prevent doubles.
    Statements({"DROP TABLE IF EXISTS " + Levels(), "DROP TABLE IF EXISTS " + Perms(),
                "CREATE TABLE " + Levels() + " (id " + Int + ", name " + Text + (AKeys ? ", PRIMARY KEY (id))" : ")"),
                "CREATE TABLE " + Perms() + " (lvl " + Int + ", tbl " + Text + ", p " + Int + (AKeys ? ", PRIMARY KEY (lvl, tbl))" : ")"),
                // Another project's permission and a row the user added beside the levels.
                "INSERT INTO " + Perms() + " (lvl, tbl, p) VALUES (0, '{P2}orders', 5)"});
  }
  // Db must be replaced by an empty object before removeDatabase, since Qt complains while a
  // QSqlDatabase still refers to the connection. After that the name is free for the next Tables.
  ~Tables() {
    Statements({"DROP TABLE IF EXISTS " + Levels(), "DROP TABLE IF EXISTS " + Perms()});
    Db.close();
    Db = QSqlDatabase();
    QSqlDatabase::removeDatabase("migration");
  }
  // Doubles the quote inside the name and then wraps it: lv"x becomes "lv""x". The parameter is a
  // copy because replace changes it in place.
  QString Q(QString AName) const { return FQuote + AName.replace(FQuote, FQuote + FQuote) + FQuote; }
  QString Levels() const { return Q(Names.LevelTable); }
  QString Perms() const { return Q(Names.PermissionTable); }
  // Uses EXPECT and not ASSERT, so the remaining statements still run after one fails, also when
  // called from the constructor and destructor.
  void Statements(const QStringList& AStatements) {
    for (const QString& S : AStatements) {
      QSqlQuery q(Db);
      EXPECT_TRUE(q.exec(S)) << S.toStdString() << ": " << q.lastError().text().toStdString();
    }
  }
  // Joins exactly three columns per row, which is why queries with fewer values pad with ''. A
  // level row then reads "0|Default|".
  QStringList Rows(const QString& ASql) {
    QSqlQuery q(Db);
    EXPECT_TRUE(q.exec(ASql)) << ASql.toStdString() << ": " << q.lastError().text().toStdString();
    QStringList r;
    while (q.next()) r << q.value(0).toString() + "|" + q.value(1).toString() + "|" + q.value(2).toString();
    return r;
  }
  // "{P1}" is the project's prefix: the object orders is stored as {P1}orders, apart from the
  // {P2}orders row made in the constructor. The same character is passed as opening and closing
  // quote.
  QString Run(const TAdvancedSecurity& ALevels) { return TUserLevelMigration::Run(Db, Names, ALevels, "{P1}", FQuote, FQuote); }

  QSqlDatabase Db;
  bool Open = false;
  TUserLevelTables Names;

 private:
  Kind FKind;
  QString FQuote;
};

// SQLite comes first, so its passes are done before a server is needed.
QList<Kind> Kinds() {
  return {{"QSQLITE", "SQLite", "\"", {}},
          {"QPSQL", "PostgreSQL", "\"", testsupport::PostgreSQL()},
          {"QMYSQL", "MariaDB", "`", testsupport::MariaDB()}};
}

}  // namespace

TEST(UserLevelMigration, ThreeRunsLeaveOneRowPerKeyOnEveryKindWithAndWithoutKeys) {
  // The folder outlives the loops, so both SQLite passes open the same levels.db.
  QTemporaryDir dir;
  for (const Kind& k : Kinds()) {
    for (const bool keys : {true, false}) {
      SCOPED_TRACE(std::string(k.what) + (keys ? " with keys" : " without keys"));
      if (QLatin1String(k.driver) != QLatin1String("QSQLITE")) REQUIRE_SERVER(k.facts, "PostgreSQL or MariaDB");
      Tables t(k, keys, dir.filePath("levels.db"));
      ASSERT_TRUE(t.Open) << t.Db.lastError().text().toStdString();
      TAdvancedSecurity s;
      // Doubled quotes inside a quoted name stand for one, giving O'Brien "East". The last value
      // of each object becomes the permission of level -2: 8 for orders, 0 for it's. The
      // apostrophes in a level and an object name would break SQL text that did not escape them.
      s.Fill(R"(0,"Default",8;1,"O'Brien ""East""",109)", {{"orders", R"(0,"Default",40;1,"O'Brien ""East""",111)", 8}, {"it's", "", 0}});
      const QString levels = "SELECT id, name, '' FROM " + t.Levels() + " ORDER BY id";
      const QString perms = "SELECT tbl, lvl, p FROM " + t.Perms() + " ORDER BY tbl, lvl";
      // Lists each key that occurs more than once in either table; an empty result means one row
      // per key. This matters most on the tables without keys.
      const QString doubles = "SELECT lvl, tbl, COUNT(*) FROM " + t.Perms() + " GROUP BY lvl, tbl HAVING COUNT(*) > 1 UNION ALL "
                              "SELECT id, '', COUNT(*) FROM " + t.Levels() + " GROUP BY id HAVING COUNT(*) > 1";

      EXPECT_EQ(t.Run(s), "User Level permissions have been migrated successfully.");
      EXPECT_EQ(t.Rows(doubles), QStringList());
      // Two levels were filled in, four are stored: -2 and -1 are added by the code under test.
      EXPECT_EQ(t.Rows(levels), (QStringList{"-2|Anonymous|", "-1|Administrator|", "0|Default|", "1|O'Brien \"East\"|"}));
      // Two objects times the levels -2, 0 and 1 give six rows; -1 gets none. The seventh row,
      // {P2}orders, must survive each run unchanged.
      EXPECT_EQ(t.Rows(perms), (QStringList{"{P1}it's|-2|0", "{P1}it's|0|0", "{P1}it's|1|0", "{P1}orders|-2|8", "{P1}orders|0|40",
                                            "{P1}orders|1|111", "{P2}orders|0|5"}));

      // The second run edits the rows of the first: a new permission and a new level name.
      s.SetPermit("orders", "O'Brien \"East\"", 1);
      s.SetPermit("it's", "Anonymous", 32);
      // The permission above is set under the old name, so the rename has to follow it. Id 1
      // stays, and the next run therefore changes the name in the existing row instead of adding a
      // level.
      ASSERT_EQ(s.RenameLevel("O'Brien \"East\"", "Field"), "");
      EXPECT_EQ(t.Run(s), "User Level permissions have been migrated successfully.");
      EXPECT_EQ(t.Rows(doubles), QStringList());
      EXPECT_EQ(t.Rows(levels), (QStringList{"-2|Anonymous|", "-1|Administrator|", "0|Default|", "1|Field|"}));
      EXPECT_EQ(t.Rows(perms), (QStringList{"{P1}it's|-2|32", "{P1}it's|0|0", "{P1}it's|1|0", "{P1}orders|-2|8", "{P1}orders|0|40",
                                            "{P1}orders|1|1", "{P2}orders|0|5"}));

      // The third: a level deleted since leaves its rows as they are; nothing else changes.
      ASSERT_EQ(s.DeleteLevel("Field"), "");
      // Changing 40 to 41 shows that the run still updates the levels that remain, while the rows
      // of id 1 stay at Field and 1.
      s.SetPermit("orders", "Default", 41);
      EXPECT_EQ(t.Run(s), "User Level permissions have been migrated successfully.");
      EXPECT_EQ(t.Rows(doubles), QStringList());
      EXPECT_EQ(t.Rows(levels), (QStringList{"-2|Anonymous|", "-1|Administrator|", "0|Default|", "1|Field|"}));
      EXPECT_EQ(t.Rows(perms), (QStringList{"{P1}it's|-2|32", "{P1}it's|0|0", "{P1}it's|1|0", "{P1}orders|-2|8", "{P1}orders|0|41",
                                            "{P1}orders|1|1", "{P2}orders|0|5"}));
    }
  }
}

TEST(UserLevelMigration, AFailureUndoesEveryRowWrittenBeforeItAndNoObjectsWriteNothing) {
  QTemporaryDir dir;
  for (const Kind& k : Kinds()) {
    SCOPED_TRACE(k.what);
    if (QLatin1String(k.driver) != QLatin1String("QSQLITE")) REQUIRE_SERVER(k.facts, "PostgreSQL or MariaDB");
    Tables t(k, true, dir.filePath("levels.db"));
    ASSERT_TRUE(t.Open) << t.Db.lastError().text().toStdString();
    TAdvancedSecurity none;
    // An empty result, not the success message, tells the caller that nothing was done. The count
    // below shows that not even the levels -2 and -1 were written.
    EXPECT_EQ(t.Run(none), "") << "no objects: nothing to copy";
    EXPECT_EQ(t.Rows("SELECT COUNT(*), '', '' FROM " + t.Levels()), QStringList{"0||"});

    TAdvancedSecurity s;
    s.Fill(R"(0,"Default",8)", {{"orders", R"(0,"Default",40)", 8}});
    // Changed only after the constructor made the table with the column p, so the level table's
    // names still fit and just the permission statements can fail.
    t.Names.PermissionField = "permission";  // no such column
    try {
      t.Run(s);
      ADD_FAILURE() << "no error";
    } catch (const ECorvaneError& E) {
      EXPECT_TRUE(E.Message().contains("permission", Qt::CaseInsensitive)) << E.Message().toStdString();
    }
    // The level table is the one to count, because the permission table already holds the
    // {P2}orders row. Zero here means that no level row was kept after the error.
    EXPECT_EQ(t.Rows("SELECT COUNT(*), '', '' FROM " + t.Levels()), QStringList{"0||"});
  }
}
