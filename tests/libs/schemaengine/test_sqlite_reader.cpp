// The SQLite reader on a real file made from the fixture script.
#include <QCryptographicHash>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "libs/datamodule/tdmunidac.h"
#include "scratchdb.h"
#include "libs/schemaengine/adotypes.h"
#include "libs/schemaengine/tschemaengine.h"

namespace {

// Checks the schema engine against real SQLite files, from listing tables to reading keys, types,
// defaults and custom statements. googletest builds a new fixture object for each test, so SetUp
// makes a fresh file and loads it, and a test may add rows without disturbing the others. The
// tests not based on the fixture make their own file or start from none. Failures come back as an
// empty result plus a text in Error(), which belongs to the latest call and so has to be checked
// before the next one.
class SqliteReader : public ::testing::Test {
 protected:
  void SetUp() override {
    FPath = FDir.filePath("fixture.db");
    // MakeSqliteFile answers with an error text, and empty means success. A failed ASSERT in SetUp
    // also keeps googletest from running the test body, so no test sees a half-made file.
    ASSERT_EQ(MakeSqliteFile(FPath, "db/sqlite_schema.sql"), "");
    FEngine.SetServerType("SQLite");
    FEngine.LoadDb(FPath, "", "", "", 0);
    ASSERT_EQ(FEngine.Error(), "");
  }
  // Hashes the file as it is on disk at this moment. Two equal results around a call show that the
  // call left the bytes of the main file alone.
  QByteArray Digest() {
    QFile f(FPath);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
  }
  // Declared before FEngine because members are destroyed in reverse order: the engine is gone
  // before the directory and the file in it are deleted.
  QTemporaryDir FDir;
  QString FPath;
  TSchemaEngine FEngine;
};

}  // namespace

TEST_F(SqliteReader, ListsTablesAndViewsButNotInternalOnes) {
  QStringList names;
  // Joining name and type lets one list comparison check both.
  for (const auto& t : FEngine.TableList()) names << t.Name + ":" + t.TypeText();
  names.sort();
  // sqliteX has to be listed. In a LIKE pattern such as 'sqlite_%' a bare underscore matches any
  // character, so a filter for internal names written that way would hide this table too.
  EXPECT_EQ(names, (QStringList{"items:TABLE", "lines:TABLE", "order_codes:VIEW", "orders:TABLE",
                                "sqliteX:TABLE"}));
  // This lookup ignores case, while GetTable further down finds "orders" but not "ORDERS".
  EXPECT_TRUE(FEngine.TableExists("ORDERS"));
  EXPECT_EQ(FEngine.QuoteChr(), QChar('"'));
  EXPECT_GT(FEngine.ServerVersion(), 30000);
}

TEST_F(SqliteReader, ReadsKeysTypesAndDefaults) {
  const auto t = FEngine.GetView("orders");
  ASSERT_TRUE(t) << FEngine.Error().toStdString();
  EXPECT_EQ(t->TableType, "TABLE");
  EXPECT_EQ(t->PKField, "id");
  const TSchemaField* id = t->Field("id");
  ASSERT_TRUE(id);
  EXPECT_TRUE(id->IsPrimaryKey);
  EXPECT_TRUE(id->AutoIncrement);
  EXPECT_TRUE(id->ReadOnly);
  EXPECT_EQ(id->ADODataType, adInteger);
  const TSchemaField* code = t->Field("code");
  EXPECT_FALSE(code->Required);  // NOT NULL, but its default fills it
  EXPECT_TRUE(code->Unique);
  EXPECT_EQ(code->Size, 40);
  EXPECT_EQ(code->ADODataType, adVarWChar);
  // NOT NULL shows here, as the missing adFldNullable, and not in Required, which is already false
  // because of the default.
  EXPECT_EQ(code->ADOAttributes, adFldUpdatable);
  EXPECT_EQ(code->DefaultValue.toString(), "'abc'");  // SQLite defaults stay as written
  EXPECT_EQ(code->DataTypeName, "VARCHAR(40)");
  const TSchemaField* note = t->Field("note");
  EXPECT_FALSE(note->Required);
  EXPECT_EQ(note->ADOAttributes, adFldUpdatable | adFldNullable);
  EXPECT_EQ(note->ADODataType, adLongVarWChar);
  EXPECT_EQ(t->Field("paid")->ADODataType, adBoolean);
  EXPECT_EQ(t->Field("created")->ADODataType, adDBTimeStamp);

  const auto lines = FEngine.GetView("lines");
  ASSERT_TRUE(lines);
  // Key columns are joined by a comma without a blank, so code that splits this text must not
  // expect one.
  EXPECT_EQ(lines->PKField, "order_id,line_no");
  // Only a single INTEGER PRIMARY KEY column stands for the rowid in SQLite, so a column of a
  // two-part key is not numbered by itself.
  EXPECT_FALSE(lines->Field("order_id")->AutoIncrement);
  EXPECT_FALSE(lines->Field("order_id")->Unique);  // two-column unique index
  const auto items = FEngine.GetView("items");
  EXPECT_TRUE(items->Field("rid")->AutoIncrement);  // the rowid alias
}

TEST_F(SqliteReader, CustomViewIsDescribedWithoutChangingTheFile) {
  const QByteArray before = Digest();
  // The line comment and the closing semicolon are part of the input on purpose: neither may make
  // the statement fail or count as a second one.
  const auto v = FEngine.GetView("cv", "select id, code, amount * 2 AS b from orders -- x\n;");
  ASSERT_TRUE(v) << FEngine.Error().toStdString();
  EXPECT_EQ(v->TableType, "CUSTOMVIEW");
  // A custom view reports no key even though it selects the key column of orders, and for the same
  // reason id is not marked as primary below.
  EXPECT_EQ(v->PKField, "");
  ASSERT_EQ(v->Fields.size(), 3u);
  // b is computed, so there is no column to write it back to; code is passed through unchanged and
  // stays writable with its declared type.
  EXPECT_TRUE(v->Field("b")->ReadOnly);
  EXPECT_FALSE(v->Field("code")->ReadOnly);
  EXPECT_FALSE(v->Field("id")->IsPrimaryKey);
  EXPECT_EQ(v->Field("code")->DataTypeName, "VARCHAR(40)");
  EXPECT_EQ(Digest(), before);

  EXPECT_FALSE(FEngine.GetView("bad", "select nope from nowhere"));
  EXPECT_TRUE(FEngine.Error().contains("nowhere")) << FEngine.Error().toStdString();
  // A second statement has to be refused before anything runs. The digest at the end shows that
  // neither this delete nor the one below took effect.
  EXPECT_FALSE(FEngine.GetView("two", "select 1; delete from orders"));
  EXPECT_FALSE(FEngine.Error().isEmpty());
  EXPECT_FALSE(FEngine.GetView("del", "delete from orders"));
  EXPECT_EQ(Digest(), before);
}

// A computed column of a custom view gets a type: the one SQLite declares for it in a table made
// as the statement's result, else the storage class of its first value that is not null.
TEST_F(SqliteReader, ACustomViewsExpressionsGetTheTypeTheirResultDeclaresOrTheirFirstValueHas) {
  {
    // The inner block matters: the query and the database object must be destroyed before
    // removeDatabase, or Qt warns that the connection is still in use.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "rows");
    db.setDatabaseName(FPath);
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    // Only order 1 gets a line. In the LEFT JOIN below order 2 therefore has a null qty, and its
    // total and triple are null as well.
    ASSERT_TRUE(q.exec("INSERT INTO orders (id, code, amount) VALUES (1, 'a', 2.5), (2, 'b', 4)"));
    ASSERT_TRUE(q.exec("INSERT INTO lines (order_id, line_no, qty) VALUES (1, 1, 3)"));
  }
  QSqlDatabase::removeDatabase("rows");
  // For order 1, total is 2.5 * 3 = 7.5 and triple is 3 * 3 = 9. late is null for order 1 and 2 *
  // 1.5 = 3.0 for order 2, so its type can only come from a later row than the first. nada is null
  // in both rows and ends as long text with an empty type name.
  const QString sql = "SELECT o.id, o.amount * l.qty AS total, l.qty * 3 AS triple, CAST(o.amount AS REAL) AS r, "
                      "o.code || 'x' AS label, NULL AS nada, CASE WHEN o.id = 1 THEN NULL ELSE o.id * 1.5 END AS late, "
                      "(SELECT COUNT(*) FROM lines) AS n FROM orders o LEFT JOIN lines l ON l.order_id = o.id";
  // Named like a table the statement reads: the result table never stands in for it.
  for (const char* name : {"cv", "cv", "orders"}) {
    SCOPED_TRACE(name);
    const auto v = FEngine.GetView(name, sql);
    ASSERT_TRUE(v) << FEngine.Error().toStdString();
    const struct {
      const char* field;
      int type;
      const char* typeName;
    } cases[] = {{"id", adInteger, "INTEGER"}, {"total", adDouble, "REAL"},   {"triple", adInteger, "INTEGER"},
                 {"r", adDouble, "REAL"},      {"label", adLongVarWChar, "TEXT"}, {"nada", adLongVarWChar, ""},
                 {"late", adDouble, "REAL"},   {"n", adInteger, "INTEGER"}};
    for (const auto& c : cases) {
      const TSchemaField* f = v->Field(c.field);
      ASSERT_TRUE(f) << c.field;
      EXPECT_EQ(f->ADODataType, c.type) << c.field;
      EXPECT_EQ(f->DataTypeName, c.typeName) << c.field;
    }
    EXPECT_TRUE(v->Field("total")->ReadOnly);
  }
}

TEST_F(SqliteReader, GetTableReadsEveryEntryWithProgress) {
  int lastPercent = 0;
  // The callback refers to a local variable while the engine belongs to the fixture and outlives
  // it, so progress may be reported only while this body runs. Negative values are passed over,
  // and the last one from 0 up has to be 100.
  FEngine.OnProgress = [&](const QString&, int p) {
    if (p >= 0) lastPercent = p;
  };
  const auto all = FEngine.GetTable();
  EXPECT_EQ(all.size(), 5u);
  EXPECT_EQ(lastPercent, 100);
  int views = 0;
  for (const auto& t : all) {
    EXPECT_EQ(t.TableType, t.Name == "order_codes" ? "VIEW" : "TABLE") << t.Name.toStdString();
    views += t.TableType == "VIEW";
  }
  EXPECT_EQ(views, 1);
  EXPECT_TRUE(FEngine.GetTable("ORDERS").empty());  // the name is exact
  EXPECT_EQ(FEngine.GetTable("orders").size(), 1u);
}

// SQLite by default creates a missing file when it opens it, so the engine has to notice the
// absence itself and leave the directory empty.
TEST(SqliteEngine, MissingFileIsAnErrorNotANewFile) {
  QTemporaryDir dir;
  TSchemaEngine e;
  e.SetServerType("SQLITE");
  e.LoadDb(dir.filePath("none.db"), "x", "", "", 0);
  EXPECT_TRUE(e.Error().contains("does not exist")) << e.Error().toStdString();
  EXPECT_FALSE(QFile::exists(dir.filePath("none.db")));
  EXPECT_TRUE(e.TableList().empty());
  TSchemaEngine fresh;
  EXPECT_FALSE(fresh.GetView("t"));  // before any LoadDb: nothing, no error
  EXPECT_EQ(fresh.Error(), "");
}

TEST_F(SqliteReader, ReadsThroughAnAlreadyOpenDataModule) {
  TdmUniDac dm;
  dm.Open("SQLite", {}, {}, {}, {}, FPath);
  // The engine gets a pointer to the data module, so dm is declared first and outlives it.
  TSchemaEngine e(&dm);
  e.SetServerType("SQLite");
  e.UseOpenConnection({});
  EXPECT_EQ(e.Error(), "");
  EXPECT_EQ(e.TableList().size(), 5u);
  const auto t = e.GetView("orders");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->PKField, "id");
  EXPECT_TRUE(dm.Connected());  // the engine used the caller's connection as it was

  // A data module that was never opened gives an error.
  TdmUniDac closed;
  TSchemaEngine none(&closed);
  none.SetServerType("SQLite");
  none.UseOpenConnection({});
  EXPECT_FALSE(none.Error().isEmpty());
}

TEST(SqliteEngine, GetTableSkipsAnEntryThatCannotBeRead) {
  QTemporaryDir dir;
  const QString path = dir.filePath("broken.db");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "sqlite_broken");
    db.setDatabaseName(path);
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    // The view's table is dropped after it: reading the view fails.
    for (const char* sql : {"CREATE TABLE a (x INT)", "CREATE TABLE gone (y INT)",
                            "CREATE VIEW b AS SELECT y FROM gone", "CREATE TABLE c (z INT)",
                            "DROP TABLE gone"}) {
      ASSERT_TRUE(q.exec(sql)) << sql;
    }
    db.close();
  }
  QSqlDatabase::removeDatabase("sqlite_broken");
  TSchemaEngine e;
  e.SetServerType("SQLite");
  e.LoadDb(path, "", "", "", 0);
  ASSERT_EQ(e.TableList().size(), 3u);
  // The unreadable view has to sit between the two good tables: only then does finding c below
  // prove that reading goes on after a failure.
  ASSERT_EQ(e.TableList()[1].Name, "b");
  const auto all = e.GetTable();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].Name, "a");
  EXPECT_EQ(all[1].Name, "c");
  EXPECT_EQ(e.Error(), "");  // the last entry read cleared it
  // Asked for by name, b is the only entry read, so no later success clears its error.
  EXPECT_TRUE(e.GetTable("b").empty());
  EXPECT_TRUE(e.Error().contains("gone")) << e.Error().toStdString();
}

TEST(SqliteColumnKinds, ReadsExpressionsGeneratedColumnsKeyOrderAndViews) {
  QTemporaryDir dir;
  const QString path = dir.filePath("kinds.db");
  ASSERT_EQ(MakeSqliteFile(path, "db/sqlite_column_kinds.sql"), "");
  TSchemaEngine e;
  e.SetServerType("SQLite");
  e.LoadDb(path, "", "", "", 0);
  ASSERT_EQ(e.Error(), "");
  const auto t = e.GetView("kinds");
  ASSERT_TRUE(t) << e.Error().toStdString();
  // 'now()' is a quoted string and date('now') a call. Both come back as written, and the quotes
  // are what tells them apart.
  ExpectFields(*t, {{"made", "CURRENT_TIMESTAMP", false}, {"day", "date('now')", false},
                   {"word", "'now()'", false}, {"price", "", false}, {"twice", "", true},
                   {"thrice", "", true}});
  EXPECT_TRUE(t->Field("id")->AutoIncrement && t->Field("id")->IsPrimaryKey);
  // The order of the names counts: a key reported as "a,b" would fail here.
  EXPECT_EQ(e.GetView("pairs")->PKField, "b,a");
  const auto v = e.GetView("kind_view");
  ASSERT_TRUE(v) << e.Error().toStdString();
  ExpectKeylessView(*v, "id");
}

TEST(SqliteColumnKinds, ExpressionsWithoutADeclaredTypeOrValuesAreTextNotBinaryACastIsItsType) {
  QTemporaryDir dir;
  const QString path = dir.filePath("kinds.db");
  ASSERT_EQ(MakeSqliteFile(path, "db/sqlite_column_kinds.sql"), "");
  TSchemaEngine e;
  e.SetServerType("SQLite");
  e.LoadDb(path, "", "", "", 0);
  ASSERT_EQ(e.Error(), "");
  // SqliteDeclTypeToFieldType turns an empty declared type into ftBlob, so for code and label the
  // engine must not settle for that answer.
  const auto t = e.GetView("lines", "SELECT k.id, k.id * 10 AS code, 'x' || k.id AS label, CAST(k.id AS REAL) AS r "
                                    "FROM kinds k");
  ASSERT_TRUE(t) << e.Error().toStdString();
  EXPECT_EQ(t->Field("id")->ADODataType, adInteger);
  // The table has no rows: an expression without a declared type has no value to tell its kind.
  EXPECT_EQ(t->Field("code")->ADODataType, adLongVarWChar) << "computed: any kind of value";
  EXPECT_EQ(t->Field("label")->ADODataType, adLongVarWChar);
  EXPECT_EQ(t->Field("r")->ADODataType, adDouble) << "a cast's result table declares its type";
}

TEST(SqliteFilled, ColumnsTheDatabaseFillsAreNotRequired) {
  QTemporaryDir dir;
  const QString path = dir.filePath("filled.db");
  ASSERT_EQ(MakeSqliteFile(path, "db/sqlite_filled.sql"), "");
  TSchemaEngine e;
  e.SetServerType("SQLite");
  e.LoadDb(path, "", "", "", 0);
  ASSERT_EQ(e.Error(), "");
  const auto t = e.GetView("filled");
  ASSERT_TRUE(t) << e.Error().toStdString();
  ExpectFilledColumns(*t, {});
  // The quotes belong to the value: DbDefault holds the SQL text of the default, not the plain
  // word.
  EXPECT_EQ(t->Field("status")->DbDefault, "'open'");
  const auto v = e.GetView("filled_view");
  ASSERT_TRUE(v) << e.Error().toStdString();
  ExpectKeylessView(*v, "id");
}
