// The MySQL reader on the MariaDB test server, in a scratch database made from the fixture.
#include <QSqlQuery>

#include "libs/datamodule/tdmunidac.h"
#include "scratchdb.h"
#include "libs/schemaengine/readers.h"
#include "libs/schemaengine/tschemaengine.h"

namespace {

// Gives a test its own scratch database and an engine connected to it. Without the server SetUp
// returns early and FDb stays null, so a test must start with REQUIRE_SERVER before it touches
// either. A failed ASSERT in SetUp keeps the test body from running.
class MySqlReader : public ::testing::Test {
 protected:
  void SetUp() override {
    FFacts = testsupport::MariaDB();
    if (!FFacts.available) return;
    FDb = std::make_unique<TScratchDb>("QMYSQL", FFacts,
                                       testsupport::Fixture("db/mysql_schema.sql"));
    ASSERT_EQ(FDb->Error(), "");
    FEngine.SetServerType("MySQL");
    FEngine.LoadDb(FFacts.host, FDb->Name(), FFacts.user, FFacts.password, FFacts.port);
    ASSERT_EQ(FEngine.Error(), "");
  }
  // Disconnects before the database is dropped. This also runs after an early return from SetUp,
  // with a null FDb.
  void TearDown() override {
    FEngine.UnLoadDb();
    FDb.reset();
  }
  testsupport::ServerFacts FFacts;
  std::unique_ptr<TScratchDb> FDb;
  TSchemaEngine FEngine;
};

}  // namespace

TEST_F(MySqlReader, ListsTablesAndViews) {
  REQUIRE_SERVER(FFacts, "MariaDB");
  QStringList names;
  for (const auto& t : FEngine.TableList()) names << t.Name + ":" + t.TypeText();
  // The order of the list is not part of the check, so it is sorted first.
  names.sort();
  EXPECT_EQ(names, (QStringList{"order_codes:VIEW", "order_lines:TABLE", "orders:TABLE"}));
  EXPECT_EQ(FEngine.QuoteChr(), QChar('`'));
  // The version is one number, major * 10000 + minor * 100 + patch: 50001 is 5.0.1, and 100000 is
  // 10.0.0.
  EXPECT_GT(FEngine.ServerVersion(), 100000);

  TSchemaEngine list;
  list.SetServerType("MySQL");
  // A blank database name connects to the server without choosing a database; the list must still
  // name the scratch one.
  list.LoadDb(FFacts.host, " ", FFacts.user, FFacts.password, FFacts.port);
  EXPECT_TRUE(list.DatabaseList().contains(FDb->Name())) << list.Error().toStdString();
}

TEST_F(MySqlReader, ReadsTypesFlagsDefaultsAndValueLists) {
  REQUIRE_SERVER(FFacts, "MariaDB");
  const auto t = FEngine.GetView("orders");
  ASSERT_TRUE(t) << FEngine.Error().toStdString();
  EXPECT_EQ(t->PKField, "id");
  const TSchemaField* id = t->Field("id");
  EXPECT_TRUE(id->AutoIncrement && id->ReadOnly && id->IsPrimaryKey);
  EXPECT_EQ(id->ADODataType, adUnsignedInt);
  // The native number alone does not settle the type: 252 stands for both TEXT and BLOB, 253 for
  // both VARCHAR and VARBINARY, so ado is checked on its own. In def a text default keeps its
  // double quotes ("abc") while a number has none (0.00), and "" means no default. The rows wide
  // and narrow hold the limit for long text: 255 characters is still adVarChar, 300 is
  // adLongVarChar.
  struct Case {
    const char* name;
    int ado, native;
    qint64 size;
    const char* typeName;
    const char* def;
  } cases[] = {
      {"code", adVarChar, 253, 40, "VARCHAR", "\"abc\""},
      {"amount", adNumeric, 246, 10, "DECIMAL", "0.00"},  // decimal(10,2): the precision
      {"note", adLongVarChar, 252, 65535, "TEXT", ""},
      {"memo", adLongVarChar, 252, 65535, "TEXT", "\"it's\""},  // the server quotes it
      {"big", adLongVarChar, 251, -1, "LONGTEXT", ""},
      {"paid", adInteger, 16, 1, "BIT", "\"1\""},
      {"flag", adTinyInt, 1, 1, "TINYINT", "0"},
      {"mood", adVarChar, 247, 4, "ENUM", "\"a\""},
      {"tags", adVarChar, 248, 3, "SET", ""},
      {"yr", adUnsignedSmallInt, 13, 4, "YEAR", ""},
      {"created", adDBTimeStamp, 12, 19, "DATETIME", ""},
      {"blobby", adLongVarBinary, 252, 65535, "BLOB", ""},
      {"wide", adLongVarChar, 253, 300, "VARCHAR", ""},
      {"narrow", adVarChar, 253, 255, "VARCHAR", ""},
      {"qty", adUnsignedSmallInt, 2, 5, "SMALLINT", ""},
      // Binary strings hold bytes; a binary collation still makes text.
      {"digest", adVarBinary, 253, 16, "VARBINARY", ""},
      {"magic", adBinary, 254, 4, "BINARY", ""},
      {"sku", adVarChar, 253, 20, "VARCHAR", ""},
      {"initials", adVarChar, 254, 4, "CHAR", ""},
  };
  for (const Case& c : cases) {
    const TSchemaField* f = t->Field(c.name);
    ASSERT_TRUE(f) << c.name;
    EXPECT_EQ(f->ADODataType, c.ado) << c.name;
    EXPECT_EQ(f->NativeDataType, c.native) << c.name;
    EXPECT_EQ(f->Size, c.size) << c.name;
    EXPECT_EQ(f->DataTypeName, c.typeName) << c.name;
    EXPECT_EQ(f->DefaultValue.toString(), c.def) << c.name;
  }
  const TSchemaField* mood = t->Field("mood");
  EXPECT_TRUE(mood->IsEnum());
  // One line per value, written twice as "value","value" and ended by CR LF. The quotes keep "b,c"
  // one value despite its comma.
  EXPECT_EQ(mood->FieldTagValues,
            "\"a\",\"a\"\r\n\"b,c\",\"b,c\"\r\n\"it's\",\"it's\"\r\n");
  EXPECT_TRUE(t->Field("tags")->IsSet());
  EXPECT_TRUE(t->Field("qty")->Zerofill);
  EXPECT_TRUE(t->Field("code")->Unique);
  EXPECT_FALSE(t->Field("code")->Required);  // NOT NULL, but its default fills it
  // Compared whole, not bit by bit: the NOT NULL code must lack the nullable bit that note has.
  EXPECT_EQ(t->Field("code")->ADOAttributes, adFldUpdatable);
  EXPECT_EQ(t->Field("note")->ADOAttributes, adFldUpdatable | adFldNullable);

  const auto lines = FEngine.GetView("order_lines");
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->PKField, "order_id,line_no");

  const auto all = FEngine.GetTable();
  ASSERT_EQ(all.size(), 3u) << FEngine.Error().toStdString();
  // Without this mark the loop would pass quietly if the view were missing from the whole read.
  bool view = false;
  for (const auto& table : all) {
    if (table.Name != "order_codes") continue;
    view = true;
    EXPECT_EQ(table.TableType, "VIEW");
    ASSERT_EQ(table.Fields.size(), 2u);
    EXPECT_EQ(table.Field("code")->DataTypeName, "VARCHAR");
  }
  EXPECT_TRUE(view);
}

TEST_F(MySqlReader, CustomViewOverTwoTablesAndErrors) {
  REQUIRE_SERVER(FFacts, "MariaDB");
  // The closing ";" is accepted here, while a second statement behind it is refused further down.
  const auto v = FEngine.GetView(
      "cv",
      "SELECT o.id, o.mood, l.qty, o.id + 1 AS nxt FROM orders o JOIN order_lines l ON l.order_id = o.id;");
  ASSERT_TRUE(v) << FEngine.Error().toStdString();
  // A join can repeat an order's id, so the key of orders is no key of the result. Columns taken
  // straight from a table still keep its type name and default; the computed nxt has no type name
  // and is read only.
  EXPECT_EQ(v->PKField, "");
  EXPECT_FALSE(v->Field("id")->IsPrimaryKey);
  EXPECT_EQ(v->Field("mood")->DataTypeName, "ENUM");
  EXPECT_EQ(v->Field("qty")->DataTypeName, "INT");
  EXPECT_EQ(v->Field("qty")->DefaultValue.toString(), "0");
  EXPECT_TRUE(v->Field("nxt")->ReadOnly);
  EXPECT_EQ(v->Field("nxt")->DataTypeName, "");

  EXPECT_FALSE(FEngine.GetView("nosuch"));
  EXPECT_TRUE(FEngine.Error().contains("nosuch")) << FEngine.Error().toStdString();
  EXPECT_FALSE(FEngine.GetView("two", "select 1; drop table orders"));
  // Reading orders again shows that the DROP in the refused text did not run.
  EXPECT_TRUE(FEngine.GetView("orders").has_value());
  // Prepared, not run: the delete leaves its rows.
  ASSERT_EQ(FDb->Exec("INSERT INTO order_lines VALUES (1, 1, 5)"), "");
  // The result is ignored on purpose: what counts is whether the row is still there.
  FEngine.GetView("del", "DELETE FROM order_lines");
  const auto count = FEngine.GetView("n", "SELECT qty FROM order_lines WHERE qty = 5");
  ASSERT_TRUE(count);
  // Counts over a connection of its own, so the answer does not depend on the state FEngine's
  // connection was left in.
  TSchemaEngine probe;
  probe.SetServerType("MySQL");
  probe.LoadDb(FFacts.host, FDb->Name(), FFacts.user, FFacts.password, FFacts.port);
  QSqlQuery q(probe.DataModule()->UniConnection1());
  ASSERT_TRUE(q.exec("SELECT count(*) FROM order_lines") && q.next());
  EXPECT_EQ(q.value(0).toInt(), 1);
}

TEST_F(MySqlReader, ServerBefore502ListsTablesWithoutKinds) {
  REQUIRE_SERVER(FFacts, "MariaDB");
  // Calls the list reader directly with a made-up version, because the test server itself is
  // newer. The context borrows FEngine's open connection, so FEngine has to outlive it.
  TReadContext c;
  c.Dm = FEngine.DataModule();
  c.ServerType = "MYSQL";
  c.Kind = TServerKind::FromServerType("MYSQL");
  c.ServerVersion = 50001;  // SHOW FULL TABLES came with 5.0.2
  TListResult out;
  LoadMySqlList(c, FDb->Name(), out);
  // The view is among the three: the old form of the statement names it but does not tell it from
  // a table.
  ASSERT_EQ(out.Tables.size(), 3u);
  for (const TSchemaTableInfo& t : out.Tables) {
    EXPECT_FALSE(t.HasInfo) << t.Name.toStdString();
    EXPECT_EQ(t.TypeText(), "") << t.Name.toStdString();
  }
}

TEST(MySqlColumnKinds, ReadsExpressionsGeneratedColumnsKeyOrderAndViews) {
  const auto facts = testsupport::MariaDB();
  REQUIRE_SERVER(facts, "MariaDB");
  TScratchDb db("QMYSQL", facts, testsupport::Fixture("db/mysql_column_kinds.sql"));
  ASSERT_EQ(db.Error(), "");
  TSchemaEngine e;
  ASSERT_EQ(LoadScratch(e, "MySQL", facts, db.Name()), "");
  const auto t = e.GetView("kinds");
  ASSERT_TRUE(t) << e.Error().toStdString();
  // The quotes tell text from expression: token is filled by calling uuid(), word by the literal
  // text "uuid()". The generated columns twice and thrice are read only and give no default.
  ExpectFields(*t, {{"token", "uuid()", false}, {"word", "\"uuid()\"", false},
                   {"made", "", false}, {"price", "", false}, {"twice", "", true},
                   {"thrice", "", true}, {"note", "\"n\"", false}});
  EXPECT_EQ(e.GetView("pairs")->PKField, "b,a");
  const auto v = e.GetView("kind_view");
  ASSERT_TRUE(v) << e.Error().toStdString();
  // The same id is a numbered key in the table, as checked below, but plain in the view.
  ExpectKeylessView(*v, "id");
  EXPECT_TRUE(t->Field("id")->AutoIncrement && t->Field("id")->IsPrimaryKey);
  e.UnLoadDb();
}

TEST(MySqlFilled, ColumnsTheDatabaseFillsAreNotRequired) {
  const auto facts = testsupport::MariaDB();
  REQUIRE_SERVER(facts, "MariaDB");
  TScratchDb db("QMYSQL", facts, testsupport::Fixture("db/mysql_filled.sql"));
  ASSERT_EQ(db.Error(), "");
  TSchemaEngine e;
  ASSERT_EQ(LoadScratch(e, "MySQL", facts, db.Name()), "");
  const auto t = e.GetView("filled");
  ASSERT_TRUE(t) << e.Error().toStdString();
  // The value it's must arrive with its single quote, free of the escaping SQL needs.
  ExpectFilledColumns(*t, {"low", "mid", "it's"});
  EXPECT_EQ(t->Field("tags")->AllowedValues, (QStringList{"a", "b"}));
  // A SET column may hold several of its values at once; for the ENUM column the shared check
  // above expects the opposite.
  EXPECT_TRUE(t->Field("tags")->AllowsSeveral);
  const auto v = e.GetView("filled_view");
  ASSERT_TRUE(v) << e.Error().toStdString();
  ExpectKeylessView(*v, "id");
  e.UnLoadDb();
}
