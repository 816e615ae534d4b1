// The ODBC reader through unixODBC and the SQLite ODBC driver, and its index-row rules on
// recorded rows (Access files go through the same builder).
#include <QCryptographicHash>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "libs/datamodule/odbcdrivers.h"
#include "scratchdb.h"
#include "libs/schemaengine/odbcbuilders.h"
#include "libs/schemaengine/tschemaengine.h"

namespace {

// Reads a SQLite file in a temporary folder through ODBC. Without the ODBC set-up SetUp returns
// early and FEngine stays unconnected, so a test must start with REQUIRE_ODBC. FEngine is declared
// last and therefore destroyed first, before FDir removes the folder with the file.
class OdbcReader : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testsupport::OdbcSysIni().isEmpty()) return;
    // The blank in the file name checks that the path survives inside the connection text.
    FPath = FDir.filePath("odbc fixture.db");
    ASSERT_EQ(MakeSqliteFile(FPath, "db/sqlite_schema.sql"), "");
    FEngine.SetServerType("ODBC");
    // With ODBC the whole connection text goes in the host argument; "any", the empty user and
    // password and port 0 fill the other places.
    FEngine.LoadDb("DRIVER={SQLite3};Database=" + FPath, "any", "", "", 0);
    ASSERT_EQ(FEngine.Error(), "");
  }
  bool Skip() { return testsupport::OdbcSysIni().isEmpty(); }
  QTemporaryDir FDir;
  QString FPath;
  TSchemaEngine FEngine;
};

// A macro and not a function, because FAIL and GTEST_SKIP return from the function they stand in,
// which has to be the test itself. The do-while makes it one statement. In CI a missing set-up
// fails, so that the tests cannot drop out unnoticed.
#define REQUIRE_ODBC()                                                                \
  do {                                                                                \
    if (Skip()) {                                                                     \
      if (testsupport::InCI()) FAIL() << "ODBCSYSINI is not set (CI requires it)";    \
      GTEST_SKIP() << "ODBCSYSINI is not set";                                        \
    }                                                                                 \
  } while (0)

// Skips (fails in CI) without the ODBC set-up or without the named driver in it.
#define REQUIRE_ODBC_DRIVER(Name)                                                         \
  do {                                                                                    \
    if (testsupport::OdbcSysIni().isEmpty() || FindOdbcDriver(Name).isEmpty()) {          \
      if (testsupport::InCI()) FAIL() << "the " Name " ODBC driver is not set up (CI requires it)"; \
      GTEST_SKIP() << "the " Name " ODBC driver is not set up";                           \
    }                                                                                     \
  } while (0)

// The connection text for a test server's database through the named driver.
QString ServerOdbcText(const char* Driver, const testsupport::ServerFacts& F, const QString& Db) {
  // The driver is written under the name FindOdbcDriver gives back, not the one asked for. The
  // single arg() call fills the six places in one pass, so a password containing "%2" is not taken
  // for a place.
  return QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;DATABASE=%4;UID=%5;PWD=%6")
      .arg(FindOdbcDriver(Driver), F.host, QString::number(F.port), Db, F.user, F.password);
}

}  // namespace

TEST_F(OdbcReader, ListsAndReadsATable) {
  REQUIRE_ODBC();
  QStringList names;
  for (const auto& t : FEngine.TableList()) names << t.Name + ":" + t.TypeText();
  // Looks for two entries instead of comparing the whole list, as the fixture has more tables,
  // lines among them.
  EXPECT_TRUE(names.contains("orders:TABLE")) << names.join(' ').toStdString();
  EXPECT_TRUE(names.contains("order_codes:VIEW")) << names.join(' ').toStdString();
  EXPECT_EQ(FEngine.QuoteChr(), QChar());  // ODBC has no quote character of its own

  const auto t = FEngine.GetView("orders");
  ASSERT_TRUE(t) << FEngine.Error().toStdString();
  EXPECT_EQ(t->TableType, "TABLE");
  EXPECT_EQ(t->PKField, "id");
  const TSchemaField* id = t->Field("id");
  EXPECT_TRUE(id->IsPrimaryKey);
  EXPECT_EQ(id->ADODataType, adInteger);
  const TSchemaField* code = t->Field("code");
  EXPECT_FALSE(code->Required);  // NOT NULL, but its default fills it
  EXPECT_TRUE(code->Unique);
  EXPECT_TRUE(code->ADOAttributes & adFldUpdatable);
  EXPECT_FALSE(t->Field("note")->Required);
  EXPECT_FALSE(t->Field("note")->DefaultValue.isValid());  // ODBC gives no defaults

  const auto lines = FEngine.GetView("lines");
  ASSERT_TRUE(lines);
  // A key of several columns is one text, its names joined by commas in key order.
  EXPECT_EQ(lines->PKField, "order_id,line_no");
}

TEST_F(OdbcReader, ATableNameIsNoPattern) {
  REQUIRE_ODBC();
  {
    // The tables are added over a direct SQLite connection after the engine has connected, so the
    // read below must see later changes to the file. The block ends db and q before the connection
    // is removed.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "odbc_pattern");
    db.setDatabaseName(FPath);
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    // "axb" comes first and would answer for "a_b" if "_" matched any character.
    ASSERT_TRUE(q.exec("CREATE TABLE axb (x INT, y INT)"));
    ASSERT_TRUE(q.exec("CREATE TABLE a_b (x INT NOT NULL)"));
    db.close();
  }
  QSqlDatabase::removeDatabase("odbc_pattern");
  const auto t = FEngine.GetView("a_b");
  ASSERT_TRUE(t) << FEngine.Error().toStdString();
  // The number of columns tells which table answered: a_b has one, axb has two.
  ASSERT_EQ(t->Fields.size(), 1u);
  EXPECT_TRUE(t->Field("x")->Required);
}

TEST_F(OdbcReader, CustomViewLeavesTheFileAlone) {
  REQUIRE_ODBC();
  QFile f(FPath);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The hash of the file before and after shows whether a statement wrote to it, whatever the
  // calls below return.
  const QByteArray before = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
  f.close();
  // The line break ends the SQL comment. If the text were joined into one line, "from orders"
  // would become part of the comment and the read would fail.
  const auto v = FEngine.GetView("cv", "select id, code -- key\n from orders");
  ASSERT_TRUE(v) << FEngine.Error().toStdString();
  EXPECT_EQ(v->TableType, "CUSTOMVIEW");
  EXPECT_EQ(v->Fields.size(), 2u);
  EXPECT_EQ(v->PKField, "");
  // Two statements in one text are refused even though the first is a query.
  EXPECT_FALSE(FEngine.GetView("two", "select 1; delete from orders"));
  FEngine.GetView("del", "delete from orders");
  // What is no query is refused before it runs: run, this one would fail with an overflow.
  EXPECT_FALSE(
      FEngine.GetView("ovf", "delete from orders where abs(-9223372036854775808) > 0"));
  // The message tells the two failures apart. The largest 64-bit integer is 9223372036854775807,
  // so abs() of this number overflows when run; an error that speaks of SELECT instead shows that
  // the text was turned away beforehand.
  EXPECT_TRUE(FEngine.Error().contains("SELECT")) << FEngine.Error().toStdString();
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1), before);
}

// The first word decides, after leading blanks and parentheses and in either letter case. It must
// match as a whole: SELECTED and withdraw() begin like SELECT and WITH but are no queries.
TEST(OdbcDescribe, OnlyQueriesMayRunForTheirDescription) {
  struct Case {
    const char* sql;
    bool query;
  } cases[] = {{"SELECT 1", true},       {"  ((select a from t))", true}, {"with x as (select 1) select * from x", true},
               {"delete from t", false}, {"SELECTED", false},             {"drop table t", false},
               {"", false},              {"withdraw()", false}};
  for (const Case& c : cases) EXPECT_EQ(IsQueryText(c.sql), c.query) << c.sql;
}

// Feeds the builder recorded columns and index rows, so it needs neither a driver nor a server.
// The same rows are built three times, as an Access table, an ODBC table and a custom view, and
// give a different key list in the first case than in the other two.
TEST(AdoBuilder, IndexRowsGiveKeysAndUniqueColumns) {
  std::vector<TOdbcColumn> cols(3);
  cols[0].Name = "ID";
  cols[0].SqlType = 4;
  cols[0].AutoUnique = true;
  cols[0].Nullable = 0;
  cols[1].Name = "Last Name";
  cols[1].SqlType = -9;
  cols[1].Size = 50;
  cols[1].Updatable = 1;  // the driver says updatable: the bit is not added twice
  cols[2].Name = "Code";
  cols[2].SqlType = 12;
  cols[2].Size = 10;
  // A key of two columns is two rows with the same index name. No row follows ByCode, so its index
  // has to be completed when the rows run out.
  const std::vector<TAdoIndexRow> rows = {
      {QVariant("PrimaryKey"), "T", true, QVariant(), "ID"},
      {QVariant("PrimaryKey"), "T", true, QVariant(), "Last Name"},
      {QVariant(), "T", false, QVariant(), ""},              // statistics row: skipped
      {QVariant("ByCode"), "Other", true, QVariant(), "Code"},  // another table: skipped
      {QVariant("ByCode"), "T", true, QVariant(), "Code"},   // the last index, one column
  };
  const TSchemaTable access = BuildAdoTable("T", "", false, true, cols, {false, false, false},
                                            {{"ID", {false, {}, false, {}}}, {"Code", {true, {}, false, {}}}}, rows);
  // The index name PrimaryKey is enough to make a key for Access, though the rows carry no
  // primary-key mark. A name with a blank is quoted in the list.
  EXPECT_EQ(access.PKField, "ID,\"Last Name\"");
  EXPECT_TRUE(access.Field("ID")->IsPrimaryKey);
  EXPECT_TRUE(access.Field("ID")->AutoIncrement);
  EXPECT_TRUE(access.Field("ID")->ReadOnly);
  EXPECT_TRUE(access.Field("ID")->Required);
  EXPECT_FALSE(access.Field("Code")->Required);
  // A unique index over one column makes that column unique. In the key of ID and Last Name a
  // single value may repeat, so ID is not marked.
  EXPECT_TRUE(access.Field("Code")->Unique);
  EXPECT_FALSE(access.Field("ID")->Unique);  // two-column key
  EXPECT_EQ(access.Field("Last Name")->ADOAttributes, adFldNullable | adFldUpdatable);
  // A column the database numbers is read only, hence without the updatable bit.
  EXPECT_EQ(access.Field("ID")->ADOAttributes & adFldUpdatable, 0);
  EXPECT_EQ(access.Field("ID")->ADODataType, adInteger);
  EXPECT_EQ(access.Field("Last Name")->ADODataType, adVarWChar);

  // ODBC: an index named PrimaryKey without the primary-key mark is no key.
  const TSchemaTable odbc = BuildAdoTable("T", "dbo", false, false, cols, {true, false, false},
                                          {}, rows);
  EXPECT_EQ(odbc.PKField, "");
  // The two key facts have separate sources: this mark comes from the driver's list, PKField from
  // the index rows. One can be set while the other stays empty.
  EXPECT_TRUE(odbc.Field("ID")->IsPrimaryKey);  // the driver's key mark
  EXPECT_EQ(odbc.Schema, "dbo");
  // As a custom view the same rows give no key, even with the Access rule switched on.
  const TSchemaTable custom = BuildAdoTable("T", "", true, true, cols, {}, {}, rows);
  EXPECT_EQ(custom.PKField, "");
  EXPECT_EQ(custom.TableType, "CUSTOMVIEW");
}

TEST(OdbcPostgreSQL, ReadsSameNamedTablesOfTwoSchemasThroughTheDriver) {
  REQUIRE_ODBC_DRIVER("PostgreSQL");
  const auto facts = testsupport::PostgreSQL();
  REQUIRE_SERVER(facts, "PostgreSQL");
  TScratchDb db("QPSQL", facts, testsupport::Fixture("db/pg_schema.sql"));
  ASSERT_EQ(db.Error(), "");
  {
    TSchemaEngine e;
    e.SetServerType("ODBC");
    // The Provider part belongs to ADO and not to an ODBC driver; a text that carries it must
    // still connect.
    e.LoadDb("Provider=MSDASQL;" + ServerOdbcText("PostgreSQL", facts, db.Name()), "any", "", "", 0);
    ASSERT_EQ(e.Error(), "");
    const auto all = e.GetTable();
    int orders = 0;
    for (const auto& t : all) {
      if (t.Name != "orders") continue;
      ++orders;
      // The two tables differ in key and in column count, 2 against 10, so columns mixed up
      // between the schemas would show in both.
      if (t.Schema == "sales") {
        EXPECT_EQ(t.PKField, "num");
        EXPECT_EQ(t.Fields.size(), 2u);
        EXPECT_TRUE(t.Field("num")->Required);
      } else {
        EXPECT_EQ(t.Schema, "public");
        EXPECT_EQ(t.PKField, "id");
        EXPECT_EQ(t.Fields.size(), 10u);
        EXPECT_FALSE(t.Field("code")->Required);  // NOT NULL with a default
        EXPECT_TRUE(t.Field("code")->DbHasDefault);
        EXPECT_EQ(t.Field("code")->ADOAttributes & adFldNullable, 0);  // told by the NULLABLE column
        EXPECT_TRUE(t.Field("code")->Unique);
        EXPECT_FALSE(t.Field("note")->Required);
      }
    }
    // Guards the loop: with one of the two tables missing, the checks above would still pass.
    EXPECT_EQ(orders, 2);
    e.UnLoadDb();
  }
}

TEST(OdbcMariaDB, ListsAndReadsOnlyTheConnectedDatabase) {
  REQUIRE_ODBC_DRIVER("MariaDB");
  const auto facts = testsupport::MariaDB();
  REQUIRE_SERVER(facts, "MariaDB");
  TScratchDb db("QMYSQL", facts, testsupport::Fixture("db/mysql_schema.sql"));
  ASSERT_EQ(db.Error(), "");
  {
    TSchemaEngine e;
    e.SetServerType("ODBC");
    e.LoadDb(ServerOdbcText("MariaDB", facts, db.Name()), "any", "", "", 0);
    ASSERT_EQ(e.Error(), "");
    // The server's other databases (its own "mysql" among them) stay out of the list.
    QStringList names;
    for (const auto& t : e.TableList()) names << t.Name + ":" + t.TypeText();
    names.sort();
    // The whole list is compared, so a single table from another database would fail the test.
    EXPECT_EQ(names, (QStringList{"order_codes:VIEW", "order_lines:TABLE", "orders:TABLE"}));
    const auto lines = e.GetView("order_lines");
    ASSERT_TRUE(lines) << e.Error().toStdString();
    EXPECT_EQ(lines->PKField, "order_id,line_no");
    EXPECT_EQ(lines->Fields.size(), 3u);
    EXPECT_TRUE(lines->Field("line_no")->Required);
    e.UnLoadDb();
  }
}

// In SQLite a lone INTEGER PRIMARY KEY column is another name for the rowid and is numbered by the
// database. The test sets that case against a plain column and a key of two columns.
TEST(OdbcSqlite, RowidKeyIsNumberedAndNotNullColumnsAreNotNullable) {
  REQUIRE_ODBC_DRIVER("SQLite3");
  QTemporaryDir dir;
  const QString path = dir.filePath("kinds.db");
  ASSERT_EQ(MakeSqliteFile(path, "db/sqlite_column_kinds.sql"), "");
  TSchemaEngine e;
  e.SetServerType("ODBC");
  e.LoadDb("DRIVER={SQLite3};Database=" + path, "any", "", "", 0);
  ASSERT_EQ(e.Error(), "");
  const auto kinds = e.GetView("kinds");
  ASSERT_TRUE(kinds) << e.Error().toStdString();
  const TSchemaField* id = kinds->Field("id");
  EXPECT_TRUE(id->AutoIncrement && id->IsPrimaryKey);  // the rowid
  EXPECT_FALSE(kinds->Field("price")->AutoIncrement);
  EXPECT_TRUE(kinds->Field("price")->ADOAttributes & adFldIsNullable);
  const auto pairs = e.GetView("pairs");
  ASSERT_TRUE(pairs) << e.Error().toStdString();
  for (const char* name : {"a", "b"}) {
    const TSchemaField* f = pairs->Field(name);
    ASSERT_TRUE(f) << name;
    EXPECT_TRUE(f->Required) << name;
    // Required and the nullable bit are checked separately, because a NOT NULL column with a
    // default is neither required nor nullable.
    EXPECT_EQ(f->ADOAttributes & adFldNullable, 0) << name;
    EXPECT_FALSE(f->AutoIncrement) << name;  // an integer key of two columns is no rowid
  }
  e.UnLoadDb();
}

TEST(OdbcPostgreSQL, ListsMaterializedViews) {
  REQUIRE_ODBC_DRIVER("PostgreSQL");
  const auto facts = testsupport::PostgreSQL();
  REQUIRE_SERVER(facts, "PostgreSQL");
  TScratchDb db("QPSQL", facts, testsupport::Fixture("db/pg_column_kinds.sql"));
  ASSERT_EQ(db.Error(), "");
  TSchemaEngine e;
  e.SetServerType("ODBC");
  e.LoadDb(ServerOdbcText("PostgreSQL", facts, db.Name()), "any", "", "", 0);
  ASSERT_EQ(e.Error(), "");
  QStringList names;
  for (const auto& t : e.TableList()) names << t.Schema + "." + t.Name + ":" + t.TypeText();
  names.sort();
  // The materialized view kind_totals is expected under the kind VIEW, like an ordinary one.
  EXPECT_EQ(names, (QStringList{"public.kind_totals:VIEW", "public.kinds:TABLE",
                                "public.pairs:TABLE"}));
  const auto v = e.GetView("kind_totals");
  ASSERT_TRUE(v) << e.Error().toStdString();
  EXPECT_EQ(v->Fields.size(), 2u);
  e.UnLoadDb();
}

// Over ODBC the readers agree with the direct ones on what the database fills; the drivers
// give no enum values.
TEST(OdbcFilled, ColumnsTheDatabaseFillsAreNotRequiredOnEveryDriver) {
  // SQLite needs no server and so is the one source the test insists on; the two servers join in
  // where both driver and server are there.
  REQUIRE_ODBC_DRIVER("SQLite3");
  QTemporaryDir dir;
  const QString path = dir.filePath("filled.db");
  ASSERT_EQ(MakeSqliteFile(path, "db/sqlite_filled.sql"), "");
  const auto pg = testsupport::PostgreSQL();
  const auto maria = testsupport::MariaDB();
  // Declared outside the blocks that fill them, so that the scratch databases live until the loop
  // has read them. They are dropped when the test ends.
  std::unique_ptr<TScratchDb> pgDb, mariaDb;
  struct Source {
    const char* Driver;
    QString Text;
  };
  std::vector<Source> sources = {{"SQLite3", "DRIVER={SQLite3};Database=" + path}};
  if (!FindOdbcDriver("PostgreSQL").isEmpty() && pg.available) {
    pgDb = std::make_unique<TScratchDb>("QPSQL", pg, testsupport::Fixture("db/pg_filled.sql"));
    ASSERT_EQ(pgDb->Error(), "");
    sources.push_back({"PostgreSQL", ServerOdbcText("PostgreSQL", pg, pgDb->Name())});
  }
  if (!FindOdbcDriver("MariaDB").isEmpty() && maria.available) {
    mariaDb = std::make_unique<TScratchDb>("QMYSQL", maria, testsupport::Fixture("db/mysql_filled.sql"));
    ASSERT_EQ(mariaDb->Error(), "");
    sources.push_back({"MariaDB", ServerOdbcText("MariaDB", maria, mariaDb->Name())});
  }
  if (testsupport::InCI()) {
    // Outside CI a missing driver or server just shortens the list. In CI the three sources must
    // be there, or the test would pass without having tried them.
    EXPECT_EQ(sources.size(), 3u);
  }
  for (const Source& s : sources) {
    SCOPED_TRACE(s.Driver);
    // A fresh engine for each source, so that nothing read from one driver carries over to the
    // next.
    TSchemaEngine e;
    e.SetServerType("ODBC");
    e.LoadDb(s.Text, "any", "", "", 0);
    ASSERT_EQ(e.Error(), "");
    const auto t = e.GetView("filled");
    ASSERT_TRUE(t) << e.Error().toStdString();
    // The empty list says that no enum values are expected, and false limits the generated column
    // to the check of Required.
    ExpectFilledColumns(*t, {}, false);
    EXPECT_FALSE(t->Field("price")->DataTypeName.isEmpty());
    const auto v = e.GetView("filled_view");
    ASSERT_TRUE(v) << e.Error().toStdString();
    ExpectKeylessView(*v, "id");
    e.UnLoadDb();
  }
}
