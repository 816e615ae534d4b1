/*
 * Makes a database of its own for a test, fills it from a script and drops it at the end, and
 * holds checks on read tables that several reader tests share. TScratchDb works through two named
 * connections: the admin one, on the server's given database, creates and drops the scratch
 * database, while the other runs the script and later statements inside it. Failures come back as
 * text with empty meaning success, so a test has to look at Error() before it goes on. The Expect
 * functions report through gtest instead.
 */
#include "scratchdb.h"

#include "libs/schemaengine/tschemaengine.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

QString RunScript(QSqlDatabase Db, const QString& FixturePath) {
  QFile f(FixturePath);
  if (!f.open(QIODevice::ReadOnly)) return "cannot read " + FixturePath;
  const QString text = QString::fromUtf8(f.readAll());
  QString statement;
  for (const QString& line : text.split('\n')) {
    // Whole comment lines are dropped, so one that ends in ";" cannot close a statement early. A
    // comment behind code stays: "x; -- note" does not end the statement.
    if (line.trimmed().startsWith("--")) continue;
    statement += line + "\n";
    // A ";" inside a line does not split, and text after the last closing line is not run.
    if (line.trimmed().endsWith(';')) {
      QSqlQuery q(Db);
      if (!q.exec(statement)) return q.lastError().text() + " in " + statement;
      statement.clear();
    }
  }
  return {};
}

TScratchDb::TScratchDb(const QString& Driver, const testsupport::ServerFacts& Facts,
                       const QString& Script)
    : FDriver(Driver), FFacts(Facts) {
  // The process id keeps parallel runs apart, the random number the databases of one process.
  // Lower-case letters, digits and underscores need no quoting in the SQL below.
  FName = QStringLiteral("corv_eng_%1_%2")
              .arg(QCoreApplication::applicationPid())
              .arg(QRandomGenerator::global()->bounded(1000000));
  FAdmin = "admin_" + FName;
  FConn = "conn_" + FName;
  {
    QSqlDatabase admin = QSqlDatabase::addDatabase(Driver, FAdmin);
    admin.setHostName(Facts.host);
    admin.setPort(Facts.port);
    admin.setUserName(Facts.user);
    admin.setPassword(Facts.password);
    admin.setDatabaseName(Facts.database);
    if (!admin.open()) {
      FError = admin.lastError().text();
      return;
    }
    QSqlQuery q(admin);
    if (!q.exec("CREATE DATABASE " + FName)) FError = q.lastError().text();
  }
  if (!FError.isEmpty()) return;
  QSqlDatabase db = QSqlDatabase::addDatabase(Driver, FConn);
  db.setHostName(Facts.host);
  db.setPort(Facts.port);
  db.setUserName(Facts.user);
  db.setPassword(Facts.password);
  db.setDatabaseName(FName);
  if (!db.open()) {
    FError = db.lastError().text();
    return;
  }
  if (!Script.isEmpty()) FError = RunScript(db, Script);
}

QString TScratchDb::Exec(const QString& Sql) {
  QSqlQuery q(QSqlDatabase::database(FConn));
  return q.exec(Sql) ? QString() : q.lastError().text();
}

TScratchDb::~TScratchDb() {
  // The scratch connection goes first: PostgreSQL refuses to drop a database that still has
  // sessions.
  if (QSqlDatabase::contains(FConn)) {
    QSqlDatabase::database(FConn).close();
    QSqlDatabase::removeDatabase(FConn);
  }
  if (QSqlDatabase::contains(FAdmin)) {
    {
      // admin and q must be gone before removeDatabase, which expects no handle in use, hence the
      // inner block.
      QSqlDatabase admin = QSqlDatabase::database(FAdmin);
      QSqlQuery q(admin);
      // FORCE also ends sessions others left open, such as a test's engine.
      q.exec(FDriver == "QPSQL" ? "DROP DATABASE IF EXISTS " + FName + " WITH (FORCE)"
                                : "DROP DATABASE IF EXISTS " + FName);
      admin.close();
    }
    QSqlDatabase::removeDatabase(FAdmin);
  }
}

void ExpectFields(const TSchemaTable& T, std::initializer_list<TFieldExpect> Cases) {
  for (const TFieldExpect& c : Cases) {
    const TSchemaField* f = T.Field(c.Name);
    // ASSERT leaves this function only: the remaining cases go unchecked and the calling test runs
    // on.
    ASSERT_TRUE(f) << c.Name;
    EXPECT_EQ(f->DefaultValue.toString(), c.Default) << c.Name;
    EXPECT_EQ(f->ReadOnly, c.ReadOnly) << c.Name;
    EXPECT_EQ(bool(f->ADOAttributes & adFldUpdatable), !c.ReadOnly) << c.Name;
  }
}

void ExpectKeylessView(const TSchemaTable& V, const char* Column) {
  EXPECT_EQ(V.PKField, "");
  const TSchemaField* f = V.Field(Column);
  ASSERT_TRUE(f) << Column;
  EXPECT_FALSE(f->IsPrimaryKey);
  EXPECT_FALSE(f->AutoIncrement);
  EXPECT_FALSE(f->ReadOnly);
}

void ExpectFilledColumns(const TSchemaTable& T, const QStringList& Moods, bool TellsGenerated) {
  const TSchemaField* id = T.Field("id");
  ASSERT_TRUE(id);
  EXPECT_TRUE(id->AutoIncrement);
  EXPECT_FALSE(id->Required);
  struct Case {
    const char* Name;
    bool Required;
    bool HasDefault;
    const char* DefaultHas;  // a part of the default text, letter case ignored
    qint64 Size;             // -1: not checked
    int Scale;
  } cases[] = {
      {"status", false, true, "open", 10, 0},
      {"made", false, true, "current_timestamp", -1, 0},
      {"closed", true, false, "", -1, 0},
      {"price", true, false, "", 8, 2},
      {"doubled", false, false, "", 10, 2},
      {"mood", true, false, "", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TSchemaField* f = T.Field(c.Name);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Required, c.Required);
    if (!TellsGenerated && f->Name == "doubled") continue;
    EXPECT_EQ(f->DbHasDefault, c.HasDefault) << f->DbDefault.toStdString();
    if (c.HasDefault) {
      EXPECT_TRUE(f->DbDefault.contains(c.DefaultHas, Qt::CaseInsensitive)) << f->DbDefault.toStdString();
    } else {
      EXPECT_EQ(f->DbDefault, "");
    }
    if (c.Size >= 0) {
      EXPECT_EQ(f->Size, c.Size);
    }
    EXPECT_EQ(f->Scale, c.Scale);
  }
  // The loop has asserted that mood and status exist, so these pointers are not null.
  EXPECT_EQ(T.Field("mood")->AllowedValues, Moods);
  EXPECT_FALSE(T.Field("mood")->AllowsSeveral);
  EXPECT_EQ(T.Field("status")->AllowedValues, QStringList());
}

QString MakeSqliteFile(const QString& Path, const QString& Fixture) {
  QString err;
  {
    // The connection name is fixed, so two calls must not overlap.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "sqlite_fixture");
    db.setDatabaseName(Path);
    err = db.open() ? RunScript(db, testsupport::Fixture(Fixture)) : "cannot open " + Path;
    db.close();
  }
  QSqlDatabase::removeDatabase("sqlite_fixture");
  return err;
}

QString LoadScratch(TSchemaEngine& E, const char* Type, const testsupport::ServerFacts& F, const QString& Db) {
  // The type comes first because Kind() is asked next, and the schema has to be set before the
  // load.
  E.SetServerType(Type);
  if (E.Kind().IsPostgreSql) E.Schema = "public";
  E.LoadDb(F.host, Db, F.user, F.password, F.port);
  return E.Error();
}
