// The PostgreSQL reader on the test server, in a scratch database made from the fixture.
#include <QSqlQuery>

#include "scratchdb.h"
#include "libs/datamodule/tdmunidac.h"
#include "libs/schemaengine/readers.h"
#include "libs/schemaengine/tschemaengine.h"

namespace {

// Each test gets its own scratch database and engine. With no server available SetUp returns early
// and FDb stays null, so a test has to name REQUIRE_SERVER before its first use of FDb->Name().
class PgReader : public ::testing::Test {
 protected:
  void SetUp() override {
    FFacts = testsupport::PostgreSQL();
    if (!FFacts.available) return;
    FDb = std::make_unique<TScratchDb>("QPSQL", FFacts, testsupport::Fixture("db/pg_schema.sql"));
    // A failed ASSERT in SetUp makes GoogleTest skip the test body but still run TearDown, so
    // TearDown has to cope with a half-built fixture.
    ASSERT_EQ(FDb->Error(), "");
    FEngine.SetServerType("PostgreSQL");
  }
  void TearDown() override {
    // PostgreSQL refuses to drop a database that still has a session on it. This also runs after
    // an early return from SetUp, where resetting a null FDb does nothing.
    FEngine.UnLoadDb();  // the connection goes before the database is dropped
    FDb.reset();
  }
  // Schema is set before LoadDb because the table list is filtered by it; an empty one lists both
  // public and sales. The ASSERT ends only this helper, not the test that called it.
  void Load(const QString& schema) {
    FEngine.Schema = schema;
    FEngine.LoadDb(FFacts.host, FDb->Name(), FFacts.user, FFacts.password, FFacts.port);
    ASSERT_EQ(FEngine.Error(), "");
  }
  testsupport::ServerFacts FFacts;
  std::unique_ptr<TScratchDb> FDb;
  // Declared after FDb, so it is destroyed first: members go in reverse order, which keeps the
  // connection from outliving the database even without TearDown.
  TSchemaEngine FEngine;
};

// Flattens the list to "schema.name:type" strings and sorts them, so comparisons don't depend on
// the order in which the engine lists its tables.
QStringList Entries(const TSchemaEngine& e) {
  QStringList out;
  for (const auto& t : e.TableList()) out << t.Schema + "." + t.Name + ":" + t.TypeText();
  out.sort();
  return out;
}

}  // namespace

TEST_F(PgReader, ListsDatabasesTablesViewsAndMaterializedViews) {
  REQUIRE_SERVER(FFacts, "PostgreSQL");
  // An empty database name still connects and fills the database list, which must contain the
  // scratch database just created.
  FEngine.LoadDb(FFacts.host, "", FFacts.user, FFacts.password, FFacts.port);
  EXPECT_EQ(FEngine.Error(), "");
  EXPECT_TRUE(FEngine.DatabaseList().contains(FDb->Name()));
  EXPECT_FALSE(FEngine.DatabaseList().contains("template0"));
  // The names come as one text with a line break after the last name too, not just between names.
  EXPECT_TRUE(FEngine.DatabaseNames().endsWith("\r\n"));

  Load("");
  // order_totals is a materialized view yet is listed as VIEW. In the sorted order "order_codes"
  // and "order_totals" precede "orders" because "_" sorts before "s".
  EXPECT_EQ(Entries(FEngine),
            (QStringList{"public.items:TABLE", "public.lines:TABLE", "public.order_codes:VIEW",
                         "public.order_totals:VIEW", "public.orders:TABLE", "sales.orders:TABLE"}));
  // PostgreSQL numbers its versions as major * 10000 + minor, so 150000 means 15.0 and the test
  // server has to be at least that.
  EXPECT_GE(FEngine.ServerVersion(), 150000);
  // Schema is a comma-separated list: blanks are trimmed and the empty entry after the comma is
  // dropped. If that entry counted as "all schemas", the public tables would show up here.
  Load(" sales , ");
  EXPECT_EQ(Entries(FEngine), QStringList{"sales.orders:TABLE"});
}

TEST_F(PgReader, ReadsSerialIdentityNumericAndDefaults) {
  REQUIRE_SERVER(FFacts, "PostgreSQL");
  Load("public");
  const auto t = FEngine.GetView("orders");
  ASSERT_TRUE(t) << FEngine.Error().toStdString();
  EXPECT_EQ(t->PKField, "id");
  ASSERT_EQ(t->Fields.size(), 10u);
  const TSchemaField* id = t->Field("id");
  EXPECT_TRUE(id->AutoIncrement && id->ReadOnly && id->Unique && id->IsPrimaryKey);
  EXPECT_FALSE(id->Required);  // a serial NOT NULL: the sequence fills it
  // Neither updatable nor nullable: the sequence writes the key and the column is NOT NULL.
  EXPECT_EQ(id->ADOAttributes, 0);
  EXPECT_TRUE(id->DefaultValue.toString().startsWith("nextval(")) << id->DefaultValue.toString().toStdString();
  // Size depends on the type: 40 characters for code, 16 bytes for a GUID, 0 for the unbounded
  // note. Text defaults are expected in double quotes with inner ones escaped by a backslash, so
  // the default of said reads "say \"hi\"", while 0 and false stay bare.
  struct Case {
    const char* name;
    int ado;
    qint64 size;
    const char* def;
    bool notNull;  // NOT NULL; none is required, each has a default or takes null
  } cases[] = {
      {"code", adVarChar, 40, "\"abc\"", true},
      {"amount", adNumeric, 10, "0", false},
      {"note", adLongVarChar, 0, "", false},
      {"paid", adBoolean, 1, "false", false},
      {"flags", adInteger, 8, "", false},
      {"created", adDBTimeStamp, 8, "", false},
      {"said", adVarChar, 20, "\"say \\\"hi\\\"\"", false},
      {"nothing", adVarChar, 10, "", false},
      {"ref", adGUID, 16, "", false},
  };
  for (const Case& c : cases) {
    const TSchemaField* f = t->Field(c.name);
    ASSERT_TRUE(f) << c.name;
    EXPECT_EQ(f->ADODataType, c.ado) << c.name;
    EXPECT_EQ(f->Size, c.size) << c.name;
    EXPECT_EQ(f->DefaultValue.toString(), c.def) << c.name;
    EXPECT_FALSE(f->Required) << c.name;
    // code is NOT NULL and expects adFldUpdatable alone; the other columns take null and add
    // adFldNullable.
    EXPECT_EQ(f->ADOAttributes, adFldUpdatable | (c.notNull ? 0 : adFldNullable)) << c.name;
  }
  EXPECT_TRUE(t->Field("code")->Unique);
  // The loop above can't tell a missing default from an empty one, since toString() gives "" for
  // an invalid QVariant as well. isValid() can.
  EXPECT_FALSE(t->Field("flags")->DefaultValue.isValid());  // no default: left Empty

  const auto items = FEngine.GetView("items");
  ASSERT_TRUE(items);
  EXPECT_TRUE(items->Field("ident")->AutoIncrement);  // identity counts as auto-increment
  EXPECT_TRUE(items->Field("ident")->ReadOnly);
  EXPECT_FALSE(items->Field("ident")->Required);
  // The cast is cut at the "::" after the literal, not inside it.
  EXPECT_EQ(items->Field("addr")->DefaultValue.toString(), "\"::1\"");
  const auto lines = FEngine.GetView("lines");
  // A key of several columns is joined with commas. Its members aren't unique on their own, hence
  // the check on order_id below.
  EXPECT_EQ(lines->PKField, "order_id,line_no");
  EXPECT_FALSE(lines->Field("order_id")->Unique);
  // The server writes these (0)::bigint and '-1'::integer.
  struct Default {
    const char* name;
    const char* def;
  } defaults[] = {{"qty", "0"}, {"big", "0"}, {"neg", "-1"}};
  // Parentheses, quotes and cast all have to go: '-1'::integer becomes -1. Numeric columns get no
  // double quotes, even where the server quotes the literal.
  for (const Default& d : defaults) {
    ASSERT_TRUE(lines->Field(d.name)) << d.name;
    EXPECT_EQ(lines->Field(d.name)->DefaultValue.toString(), d.def) << d.name;
  }
}

TEST_F(PgReader, SameNamedTablesInTwoSchemasDoNotMix) {
  REQUIRE_SERVER(FFacts, "PostgreSQL");
  Load("");
  const auto all = FEngine.GetTable();
  ASSERT_EQ(all.size(), 6u) << FEngine.Error().toStdString();
  int seen = 0;
  for (const auto& t : all) {
    if (t.Name != "orders") continue;
    // Counting the matches matters because the checks in this loop would pass unnoticed if no
    // orders table came back.
    ++seen;
    if (t.Schema == "sales") {
      EXPECT_EQ(t.PKField, "num");
      ASSERT_EQ(t.Fields.size(), 2u);
      EXPECT_EQ(t.Field("region")->DefaultValue.toString(), "\"EU\"");
      EXPECT_EQ(t.Field("num")->ADODataType, adBigInt);
    } else {
      // The public table. Had the columns of both orders tables been merged by name, there would
      // be 12 fields instead of 10 here and 2 in sales.
      EXPECT_EQ(t.PKField, "id");
      EXPECT_EQ(t.Fields.size(), 10u);
    }
  }
  EXPECT_EQ(seen, 2);
  bool matview = false;
  for (const auto& t : all) {
    if (t.Name == "order_totals") {
      matview = true;
      // PostgreSQL's information_schema leaves materialized views out, so finding both columns
      // shows they were read from elsewhere in the catalog.
      EXPECT_EQ(t.TableType, "VIEW");
      ASSERT_EQ(t.Fields.size(), 2u);
      EXPECT_EQ(t.Field("total")->ADODataType, adNumeric);
    }
  }
  EXPECT_TRUE(matview);
  // Read one by one (no catalog read ahead), the schema still decides.
  FEngine.Schema = "sales";
  // Schema takes effect at this call, without another LoadDb: the same name now gives the sales
  // table with its own key and two fields.
  const auto sales = FEngine.GetView("orders");
  ASSERT_TRUE(sales) << FEngine.Error().toStdString();
  EXPECT_EQ(sales->PKField, "num");
  EXPECT_EQ(sales->Fields.size(), 2u);
  FEngine.Schema = "";
  // With Schema empty and orders present in two schemas, the result exists but has no fields.
  // Callers must look at Fields and not just at whether a table came back.
  const auto none = FEngine.GetView("orders");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->Fields.empty());
}

TEST_F(PgReader, CustomViewIsPreparedNotRun) {
  REQUIRE_SERVER(FFacts, "PostgreSQL");
  Load("public");
  // The text holds a "--" comment and a closing semicolon on purpose. The line break has to
  // survive, because folding it into a blank would make the comment swallow "from orders".
  const auto v = FEngine.GetView(
      "cv", "select o.id, o.code AS c, o.amount * 2 AS twice -- note\n from orders o;");
  ASSERT_TRUE(v) << FEngine.Error().toStdString();
  EXPECT_EQ(v->TableType, "CUSTOMVIEW");
  ASSERT_EQ(v->Fields.size(), 3u);
  EXPECT_TRUE(v->Field("id")->AutoIncrement);
  // The alias c is traced to its origin column code, from which it takes the size 40 and the
  // default "abc".
  EXPECT_EQ(v->Field("c")->ADODataType, adVarChar);
  EXPECT_EQ(v->Field("c")->Size, 40);
  EXPECT_EQ(v->Field("c")->DefaultValue.toString(), "\"abc\"");
  // An expression has no origin column to write to, so it is read-only and its type is that of the
  // result.
  EXPECT_TRUE(v->Field("twice")->ReadOnly);
  EXPECT_EQ(v->Field("twice")->DataTypeName, "numeric");
  EXPECT_EQ(v->PKField, "");

  // A statement that changes data is never run, and a second statement is refused.
  EXPECT_FALSE(FEngine.GetView("x", "select 1; delete from orders"));
  EXPECT_FALSE(FEngine.Error().isEmpty());
  // The RETURNING clause gives this insert a result column, so it can be described by preparing
  // it. The row count at the end must still be 0.
  EXPECT_TRUE(FEngine.GetView("y", "insert into sales.orders values (1, 'x') returning num"));
  // Shows the connection is still usable after a refused statement and a prepared insert.
  const auto again = FEngine.GetView("z", "select count(*) AS n from sales.orders");
  ASSERT_TRUE(again);
  EXPECT_FALSE(FEngine.GetView("bad", "select nope from orders"));
  EXPECT_TRUE(FEngine.Error().contains("nope")) << FEngine.Error().toStdString();
  // A separate connection, so the count doesn't pass through the engine under test. It has to be
  // closed before TearDown drops the database.
  QSqlDatabase check = QSqlDatabase::addDatabase("QPSQL", "pg_check");
  check.setHostName(FFacts.host);
  check.setPort(FFacts.port);
  check.setUserName(FFacts.user);
  check.setPassword(FFacts.password);
  check.setDatabaseName(FDb->Name());
  ASSERT_TRUE(check.open());
  {
    // The inner block ends the query before its connection closes. Qt also wants no QSqlDatabase
    // handle left when a connection is removed, so check is overwritten with an empty one first.
    QSqlQuery q(check);
    ASSERT_TRUE(q.exec("SELECT count(*) FROM sales.orders") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
  }
  check.close();
  check = QSqlDatabase();
  QSqlDatabase::removeDatabase("pg_check");
}

// No scratch database is needed, as the login fails before anything is read. The lower-case server
// type shows that its case doesn't matter.
TEST(PgEngine, WrongPasswordIsKeptInError) {
  const auto f = testsupport::PostgreSQL();
  REQUIRE_SERVER(f, "PostgreSQL");
  TSchemaEngine e;
  e.SetServerType("postgresql");
  e.LoadDb(f.host, f.database, f.user, "wrong", f.port);
  EXPECT_TRUE(e.Error().contains("password")) << e.Error().toStdString();
  EXPECT_FALSE(e.DataModule()->Connected());
}

TEST_F(PgReader, ServerBefore94ListsNoMaterializedViews) {
  REQUIRE_SERVER(FFacts, "PostgreSQL");
  Load("");
  // The context is built by hand around the open connection, so Load has to come first. Only the
  // version number differs from the real server: 90300, that is 9.3, must make the list reader
  // leave out order_totals while the plain view order_codes stays.
  TReadContext c;
  c.Dm = FEngine.DataModule();
  c.ServerType = "POSTGRESQL";
  c.Kind = TServerKind::FromServerType("POSTGRESQL");
  c.ServerVersion = 90300;
  c.Schema = "public, sales";
  TListResult out;
  LoadPostgreSqlList(c, FDb->Name(), out);
  QStringList names;
  for (const TSchemaTableInfo& t : out.Tables) names << t.Schema + "." + t.Name + ":" + t.TypeText();
  names.sort();
  EXPECT_EQ(names, (QStringList{"public.items:TABLE", "public.lines:TABLE", "public.order_codes:VIEW",
                                "public.orders:TABLE", "sales.orders:TABLE"}));
}

TEST(PgColumnKinds, ReadsExpressionsGeneratedIdentityDomainsEnumsAndKeyOrder) {
  const auto facts = testsupport::PostgreSQL();
  REQUIRE_SERVER(facts, "PostgreSQL");
  TScratchDb db("QPSQL", facts, testsupport::Fixture("db/pg_column_kinds.sql"));
  ASSERT_EQ(db.Error(), "");
  TSchemaEngine e;
  ASSERT_EQ(LoadScratch(e, "PostgreSQL", facts, db.Name()), "");
  // Read one by one and with the catalog read ahead: both give the same.
  const auto all = e.GetTable();
  ASSERT_EQ(all.size(), 3u) << e.Error().toStdString();
  for (bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "read ahead" : "one by one");
    // Left empty in the read-ahead pass, where t points into all instead. Both outlive the checks
    // that use t.
    std::optional<TSchemaTable> one = ahead ? std::optional<TSchemaTable>() : e.GetView("kinds");
    const TSchemaTable* t = nullptr;
    for (const auto& x : all) {
      if (x.Name == "kinds") t = &x;
    }
    if (!ahead) t = &*one;
    ASSERT_TRUE(t);
    // Quotes tell a literal from an expression: stamp calls now(), while word defaults to the text
    // "now()". An identity is read-only only when it is always generated, so given_id counts up
    // yet can be written.
    struct Case {
      const char* name;
      int ado;
      qint64 size;
      const char* def;
      bool readOnly, autoInc;
    } cases[] = {
        {"id", adGUID, 16, "gen_random_uuid()", false, false},
        {"stamp", adLongVarChar, 0, "now()", false, false},
        {"made", adDBTimeStamp, 8, "", false, false},
        {"word", adVarChar, 10, "\"now()\"", false, false},
        {"total", adNumeric, 10, "", true, false},
        {"always_id", adInteger, 4, "", true, true},
        {"given_id", adInteger, 4, "", false, true},
        {"qty", adInteger, 4, "", false, false},
        {"label", adVarChar, 12, "", false, false},
        {"mood", adVarChar, 0, "\"ok\"", false, false},
        {"tags", adVarWChar, 0, "", false, false},
        {"span", adVarWChar, 0, "", false, false},
    };
    for (const Case& c : cases) {
      const TSchemaField* f = t->Field(c.name);
      ASSERT_TRUE(f) << c.name;
      EXPECT_EQ(f->ADODataType, c.ado) << c.name;
      EXPECT_EQ(f->Size, c.size) << c.name;
      EXPECT_EQ(f->DefaultValue.toString(), c.def) << c.name;
      EXPECT_EQ(f->ReadOnly, c.readOnly) << c.name;
      EXPECT_EQ(bool(f->ADOAttributes & adFldUpdatable), !c.readOnly) << c.name;
      EXPECT_EQ(f->AutoIncrement, c.autoInc) << c.name;
    }
    // Each enum label appears twice, as a quoted pair on a line of its own, with a line break
    // after the last too. The order is not alphabetical, so sorting the labels would break this.
    EXPECT_EQ(t->Field("mood")->FieldTagValues,
              "\"sad\",\"sad\"\r\n\"ok\",\"ok\"\r\n\"happy\",\"happy\"\r\n");
  }
  // A custom view over them reads its origin columns alike.
  const auto cv = e.GetView("cv", "select always_id, given_id, total, id from kinds");
  ASSERT_TRUE(cv) << e.Error().toStdString();
  EXPECT_TRUE(cv->Field("always_id")->ReadOnly);
  EXPECT_FALSE(cv->Field("given_id")->ReadOnly);
  EXPECT_TRUE(cv->Field("total")->ReadOnly);
  // PostgreSQL keeps a generated column's expression where it keeps defaults, so the reader has to
  // avoid reporting it as one.
  EXPECT_EQ(cv->Field("total")->DefaultValue.toString(), "");
  EXPECT_EQ(cv->Field("id")->DefaultValue.toString(), "gen_random_uuid()");
  const auto pairs = e.GetView("pairs");
  ASSERT_TRUE(pairs);
  // The columns follow the order of the key, not of their names. Being part of a two-column key
  // doesn't stop b from counting as auto-increment.
  EXPECT_EQ(pairs->PKField, "b,a");
  EXPECT_TRUE(pairs->Field("b")->AutoIncrement);
  EXPECT_FALSE(pairs->Field("a")->AutoIncrement);
  e.UnLoadDb();
}

TEST(PgFilled, ColumnsTheDatabaseFillsAreNotRequired) {
  const auto facts = testsupport::PostgreSQL();
  REQUIRE_SERVER(facts, "PostgreSQL");
  TScratchDb db("QPSQL", facts, testsupport::Fixture("db/pg_filled.sql"));
  ASSERT_EQ(db.Error(), "");
  TSchemaEngine e;
  ASSERT_EQ(LoadScratch(e, "PostgreSQL", facts, db.Name()), "");
  const auto t = e.GetView("filled");
  ASSERT_TRUE(t) << e.Error().toStdString();
  ExpectFilledColumns(*t, {"low", "mid", "high"});
  // DbDefault keeps the server's own text including the cast, unlike DefaultValue, from which the
  // cast is cut.
  EXPECT_EQ(t->Field("status")->DbDefault, "'open'::character varying");
  EXPECT_TRUE(t->Field("id")->DbDefault.startsWith("nextval(")) << t->Field("id")->DbDefault.toStdString();
  const TSchemaField* ticket = t->Field("ticket");  // an identity outside the key
  EXPECT_TRUE(ticket->AutoIncrement);
  EXPECT_FALSE(ticket->Required);
  // An identity has no default in the catalog, yet the column isn't required. Required therefore
  // can't be worked out from DbHasDefault alone.
  EXPECT_FALSE(ticket->DbHasDefault);
  EXPECT_EQ(t->Field("token")->DbDefault, "gen_random_uuid()");
  EXPECT_FALSE(t->Field("token")->Required);
  const auto v = e.GetView("filled_view");
  ASSERT_TRUE(v) << e.Error().toStdString();
  ExpectKeylessView(*v, "id");
  // A custom view's columns carry what their table's columns say.
  const auto c = e.GetView("custom", "SELECT price, status, id FROM filled");
  ASSERT_TRUE(c) << e.Error().toStdString();
  EXPECT_EQ(c->Field("price")->Scale, 2);
  // price has to be supplied by the writer, while status has a default and id a sequence. The
  // custom view must keep that difference.
  EXPECT_TRUE(c->Field("price")->Required);
  EXPECT_FALSE(c->Field("status")->Required);
  EXPECT_FALSE(c->Field("id")->Required);
  e.UnLoadDb();
}
