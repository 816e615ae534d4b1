// Connecting the project's database: the objects and fields read from SQLite, PostgreSQL and
// MariaDB, fields on demand with DynamicLoad, custom views and database views, the database
// lists of a server, and a failed connect that leaves the project as it was.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "libs/schemaengine/scratchdb.h"
#include "pmtesthelpers.h"
#include "projectmodel/core/tmodelcollection.h"
#include "projectmodel/core/tmodeldatabase.h"
#include "libs/schemaengine/tschemaengine.h"
#include "support/testsupport.h"

namespace {

using pmtest::RunSqlite;
using pmtest::ServerValues;

const QStringList ShopSchema = {
    "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer VARCHAR(40) NOT NULL, total REAL, placed DATE)",
    "CREATE TABLE items (order_id INTEGER NOT NULL, line INTEGER NOT NULL, text TEXT, PRIMARY KEY (order_id, line))",
    "CREATE VIEW big_orders AS SELECT id, total FROM orders WHERE total > 100",
};

TZKConnectionValues SqliteValues(const QString& APath) {
  TZKConnectionValues V;
  V.DbName = QFileInfo(APath).fileName().toUpper();
  V.DbType = QStringLiteral("SQLITE");
  V.DbPhyPath = APath;
  return V;
}


QStringList FieldNames(const TModelTable& ATable) {
  QStringList R;
  for (const auto& F : ATable.Fields().Items()) R << F->Name();
  return R;
}

// Every field of the model's object holds what the schema engine reads for that column.
void ExpectFieldsAsRead(const TModelTable& ATable, const TSchemaTable& ARead) {
  ASSERT_EQ(FieldNames(ATable).size(), int(ARead.Fields.size())) << ATable.Name().toStdString();
  for (const TSchemaField& S : ARead.Fields) {
    const auto F = ATable.Fields().Find(S.Name);
    ASSERT_TRUE(F) << S.Name.toStdString();
    EXPECT_EQ(F->Int(FldP_FieldType), S.ADODataType) << S.Name.toStdString();
    EXPECT_EQ(F->Value(FldP_Size).toLongLong(), S.Size) << S.Name.toStdString();
    EXPECT_EQ(F->Int(FldP_Flags), S.ADOAttributes) << S.Name.toStdString();
    EXPECT_EQ(F->Bool(FldP_NotNull), S.Required) << S.Name.toStdString();
    EXPECT_EQ(F->Bool(FldP_PrimaryKey), S.IsPrimaryKey) << S.Name.toStdString();
    EXPECT_EQ(F->Text(FldP_FieldTypeName), S.DataTypeName) << S.Name.toStdString();
  }
}

class PmConnect : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    qputenv("CORVANE_SECRET_STORE", "file");
    Shop = Dir.filePath(QStringLiteral("shop.db"));
    ASSERT_EQ(RunSqlite(Shop, ShopSchema), QString());
    ASSERT_TRUE(M.NewProject(QStringLiteral("p")));
  }
  std::shared_ptr<TModelDatabase> Db() const { return M.Project()->Database(); }

  QTemporaryDir Dir;
  QString Shop;
  TModel M;
};

TEST_F(PmConnect, SqliteTablesViewsAndFieldsAreReadWithTheirTypesKeysAndDefaultSettings) {
  ASSERT_TRUE(M.Connect(SqliteValues(Shop))) << M.LastError().toStdString();
  EXPECT_EQ(M.LastError(), QString());
  EXPECT_EQ(M.DatabaseCount(), 1);
  EXPECT_TRUE(M.Modified());
  EXPECT_EQ(Db()->Text(DbP_DbName), "SHOP.DB");
  EXPECT_EQ(Db()->Text(DbP_DbPhyPath), Shop);
  EXPECT_EQ(Db()->Text(DbP_ServerType), "SQLITE");
  ASSERT_EQ(Db()->TableCount(), 3);
  const auto Orders = Db()->Tables().Find("orders");
  const auto Items = Db()->Tables().Find("items");
  const auto View = Db()->Tables().Find("big_orders");
  ASSERT_TRUE(Orders && Items && View);
  EXPECT_EQ(Orders->TableType(), "TABLE");
  EXPECT_EQ(View->TableType(), "VIEW");
  EXPECT_EQ(FieldNames(*Orders), QStringList({"id", "customer", "total", "placed"}));
  EXPECT_EQ(FieldNames(*View), QStringList({"id", "total"}));
  EXPECT_EQ(Items->Text(TblP_KeyFields), "order_id,line");
  EXPECT_TRUE(Db()->IsLoaded("orders"));
  // Types, sizes and attribute bits as the schema engine reads them, and they tell the
  // columns apart.
  TSchemaEngine E;
  E.SetServerType("SQLITE");
  E.LoadDb(Shop, "SHOP.DB", {}, {}, 0);
  for (const TSchemaTable& S : E.GetTable()) ExpectFieldsAsRead(*Db()->Tables().Find(S.Name), S);
  const auto Id = Orders->Fields().Find("id"), Customer = Orders->Fields().Find("customer"),
             Total = Orders->Fields().Find("total");
  EXPECT_TRUE(Id->Bool(FldP_PrimaryKey));
  EXPECT_FALSE(Customer->Bool(FldP_PrimaryKey));
  EXPECT_TRUE(Customer->Bool(FldP_NotNull));
  EXPECT_FALSE(Total->Bool(FldP_NotNull));
  EXPECT_EQ(Customer->Int(FldP_Size), 40);
  EXPECT_NE(Id->Int(FldP_FieldType), Customer->Int(FldP_FieldType));
  EXPECT_NE(Total->Int(FldP_FieldType), Customer->Int(FldP_FieldType));
  // Settings start at the defaults of the property tables.
  EXPECT_TRUE(Orders->Bool(TblP_Generate));
  EXPECT_TRUE(Customer->Bool(FldP_List));
  EXPECT_EQ(Customer->Text(FldP_EditTag), "TEXT");
  EXPECT_EQ(Customer->Text(FldP_SearchOperator), "=");
}

TEST_F(PmConnect, ConnectingAgainMakesTheDatabaseAnewAndResetConnectionRemovesIt) {
  ASSERT_TRUE(M.Connect(SqliteValues(Shop)));
  Db()->Tables().Find("orders")->Store(TblP_Caption, QStringLiteral("Orders placed"));
  ASSERT_TRUE(M.Project()->AddRelationship("orders", "items"));
  const QString Other = Dir.filePath("other.sqlite");
  ASSERT_EQ(RunSqlite(Other, {"CREATE TABLE orders (id INTEGER PRIMARY KEY)"}), QString());
  ASSERT_TRUE(M.Connect(SqliteValues(Other))) << M.LastError().toStdString();
  EXPECT_EQ(Db()->Text(DbP_DbName), "OTHER.SQLITE");
  ASSERT_EQ(Db()->TableCount(), 1);
  EXPECT_EQ(Db()->Tables().Find("orders")->Text(TblP_Caption), "");
  EXPECT_EQ(M.Project()->RelationshipCount(), 0);

  M.ResetConnection();
  EXPECT_EQ(M.DatabaseCount(), 0);
  EXPECT_FALSE(M.LoadTable("orders"));
  EXPECT_EQ(M.LastError(), "The project has no database");
}

// The objects come numbered by name ignoring case, whatever order the catalog lists them in;
// connecting again, those the project had keep their places ahead of the new ones.
TEST_F(PmConnect, TheFirstConnectNumbersTheObjectsByNameIgnoringCase) {
  const QString Db1 = Dir.filePath("names.sqlite");
  ASSERT_EQ(RunSqlite(Db1, {"CREATE TABLE zeta (id INTEGER PRIMARY KEY)", "CREATE TABLE Beta (id INTEGER PRIMARY KEY)",
                            "CREATE VIEW Gamma AS SELECT id FROM zeta", "CREATE TABLE alpha (id INTEGER PRIMARY KEY)"}),
            QString());
  ASSERT_TRUE(M.Connect(SqliteValues(Db1))) << M.LastError().toStdString();
  const auto Names = [&] {
    QStringList names;
    for (const auto& T : Db()->Tables().Items()) names << T->Name() + "=" + QString::number(T->Int(TblP_DisplayOrder));
    return names;
  };
  EXPECT_EQ(Names(), (QStringList{"alpha=1", "Beta=2", "Gamma=3", "zeta=4"}));
  // The user moves zeta first; the database gains a table.
  Db()->Tables().Find("zeta")->Store(TblP_DisplayOrder, 0);
  ASSERT_EQ(RunSqlite(Db1, {"CREATE TABLE Aardvark (id INTEGER PRIMARY KEY)"}), QString());
  ASSERT_TRUE(M.Connect(SqliteValues(Db1))) << M.LastError().toStdString();
  EXPECT_EQ(Names(), (QStringList{"zeta=1", "alpha=2", "Beta=3", "Gamma=4", "Aardvark=5"}));
}

TEST_F(PmConnect, ConnectNeedsAnOpenProject) {
  TModel Closed;
  EXPECT_FALSE(Closed.Connect(SqliteValues(Shop)));
  EXPECT_EQ(Closed.LastError(), "No project is open");
  EXPECT_EQ(Closed.DatabaseCount(), 0);
}

// The project as it stood, through its file, to compare with afterwards.
std::unique_ptr<TModel> Snapshot(TModel& AModel, const QString& AFile) {
  EXPECT_TRUE(AModel.Save(AFile)) << AModel.LastError().toStdString();
  auto R = std::make_unique<TModel>();
  EXPECT_TRUE(R->Open(AFile, false)) << R->LastError().toStdString();
  return R;
}

TEST_F(PmConnect, AFailedConnectLeavesTheConnectionObjectsAndSettingsAsTheyWere) {
  const auto Pg = testsupport::PostgreSQL();
  struct Case {
    TZKConnectionValues Values;
    QString Where;  // the place the message names besides the database
  };
  std::vector<Case> Cases;
  Cases.push_back({SqliteValues(Dir.filePath("missing.db")), Dir.filePath("missing.db")});
  const testsupport::ServerFacts ClosedPort{true, "127.0.0.1", 1, "app", "Secret-42", "shop"};
  Cases.push_back({ServerValues("MySQL", ClosedPort, "shop"), "127.0.0.1"});
  if (Pg.available) {
    TZKConnectionValues Wrong = ServerValues("PostgreSQL", Pg, Pg.database);
    Wrong.DbPWD = "Wrong-Secret-7";
    Cases.push_back({Wrong, Pg.host});
    TZKConnectionValues Unknown = ServerValues("PostgreSQL", Pg, Pg.database);
    Unknown.DbHost = "nosuchhost.invalid";
    Cases.push_back({Unknown, "nosuchhost.invalid"});
  } else if (testsupport::InCI()) {
    ADD_FAILURE() << "PostgreSQL server is not running (CI requires it)";
  }

  ASSERT_TRUE(M.Connect(SqliteValues(Shop)));
  M.Project()->Store(PrjP_AutoSync, true);
  Db()->Tables().Find("orders")->Store(TblP_Caption, QStringLiteral("Orders placed"));
  Db()->Tables().Find("orders")->Fields().Find("total")->Store(FldP_ViewTag, QStringLiteral("CURRENCY"));
  const auto Before = Snapshot(M, Dir.filePath("p.vnx"));
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Values.DbType.toStdString() + " " + C.Where.toStdString());
    EXPECT_FALSE(M.Connect(C.Values));
    EXPECT_TRUE(M.LastError().contains(C.Values.DbName)) << M.LastError().toStdString();
    EXPECT_TRUE(M.LastError().contains(C.Where)) << M.LastError().toStdString();
    if (!C.Values.DbPWD.isEmpty()) {
      EXPECT_FALSE(M.LastError().contains(C.Values.DbPWD)) << M.LastError().toStdString();
    }
    EXPECT_EQ(pmtest::ProjectDifference(*Before->Project(), *M.Project()), QString());
    EXPECT_FALSE(M.Modified());
  }
}

TEST_F(PmConnect, DynamicLoadListsObjectsWithoutFieldsAndLoadTableReadsOneOnDemand) {
  M.Project()->Store(PrjP_DynamicLoad, true);
  ASSERT_TRUE(M.Connect(SqliteValues(Shop))) << M.LastError().toStdString();
  ASSERT_EQ(Db()->TableCount(), 3);
  for (const auto& T : Db()->Tables().Items()) {
    EXPECT_EQ(T->Fields().Count(), 0) << T->Name().toStdString();
    EXPECT_FALSE(Db()->IsLoaded(T->Name()));
  }
  EXPECT_EQ(Db()->Tables().Find("big_orders")->TableType(), "VIEW");
  ASSERT_TRUE(M.LoadTable("ORDERS")) << M.LastError().toStdString();
  EXPECT_EQ(M.LastError(), QString());
  EXPECT_TRUE(Db()->IsLoaded("orders"));
  EXPECT_EQ(FieldNames(*Db()->Tables().Find("orders")), QStringList({"id", "customer", "total", "placed"}));
  EXPECT_TRUE(Db()->Tables().Find("orders")->Fields().Find("id")->Bool(FldP_PrimaryKey));
  EXPECT_FALSE(Db()->IsLoaded("items"));
  EXPECT_EQ(Db()->Tables().Find("items")->Fields().Count(), 0);
  // Loading what is loaded reads nothing again: its settings stay.
  Db()->Tables().Find("orders")->Fields().Find("total")->Store(FldP_ViewTag, QStringLiteral("CURRENCY"));
  ASSERT_TRUE(M.LoadTable("orders"));
  EXPECT_EQ(Db()->Tables().Find("orders")->Fields().Count(), 4);
  EXPECT_EQ(Db()->Tables().Find("orders")->Fields().Find("total")->Text(FldP_ViewTag), "CURRENCY");

  // A project opened again has no connection yet: LoadTable opens one from the stored values.
  ASSERT_TRUE(M.Save(Dir.filePath("p.vnx"))) << M.LastError().toStdString();
  TModel Again;
  ASSERT_TRUE(Again.Open(Dir.filePath("p.vnx"), false)) << Again.LastError().toStdString();
  ASSERT_TRUE(Again.LoadTable("big_orders")) << Again.LastError().toStdString();
  EXPECT_EQ(FieldNames(*Again.Project()->Database()->Tables().Find("big_orders")), QStringList({"id", "total"}));
  // An object gone from the database cannot be read; the others still can.
  ASSERT_EQ(RunSqlite(Shop, {"DROP TABLE items"}), QString());
  EXPECT_FALSE(Again.LoadTable("items"));
  EXPECT_TRUE(Again.LastError().startsWith("Cannot read items: ")) << Again.LastError().toStdString();
  EXPECT_FALSE(Again.Project()->Database()->IsLoaded("items"));
  EXPECT_FALSE(Again.LoadTable("nosuch"));
  EXPECT_EQ(Again.LastError(), "Object nosuch not found");
}

// The report's lines after its heading.
QStringList ReportLines(const TModel& AModel) {
  const QString Path = AModel.Project()->Text(PrjP_SyncReportFile);
  EXPECT_FALSE(Path.isEmpty());
  QStringList Lines = QString::fromUtf8(pmtest::ReadAll(Path)).split("\r\n");
  EXPECT_GE(Lines.size(), 3) << Path.toStdString();
  if (Lines.size() < 3) return {};
  EXPECT_TRUE(Lines[0].startsWith("Synchronization of p with database ")) << Lines[0].toStdString();
  EXPECT_EQ(Lines.takeLast(), "");
  return Lines.mid(2);
}

// The connected "shop" objects (orders with id, customer VARCHAR(40) NOT NULL, total, placed;
// items; the view big_orders) synchronised after AAlter made customer VARCHAR(80), total of
// another type and NOT NULL, dropped placed, added note, dropped items and created payments;
// then after ARename renamed note to remark.
void ExpectSynchronized(TModel& M, const std::function<QString(const QString&)>& AExec, const QStringList& AAlter,
                        const QString& ARename) {
  const auto D = M.Project()->Database();
  ASSERT_TRUE(D);
  const auto Orders = D->Tables().Find("orders");
  ASSERT_TRUE(Orders);
  Orders->Store(TblP_Caption, QStringLiteral("Orders placed"));
  Orders->Fields().Find("customer")->Store(FldP_Caption, QStringLiteral("Customer name"));
  Orders->Fields().Find("total")->Store(FldP_ViewTag, QStringLiteral("CURRENCY"));
  // A file upload fits a text column but not a number: total's new type takes it away, the
  // resized customer keeps it.
  Orders->Fields().Find("total")->Store(FldP_EditTag, QStringLiteral("FILE"));
  Orders->Fields().Find("customer")->Store(FldP_EditTag, QStringLiteral("FILE"));
  D->Tables().Find("big_orders")->Store(TblP_Caption, QStringLiteral("Big ones"));
  ASSERT_TRUE(M.AddCustomField("orders", "Twice", "total * 2")) << M.LastError().toStdString();
  const int OldTotalType = Orders->Fields().Find("total")->Int(FldP_FieldType);

  EXPECT_EQ(M.Synchronize(), 0) << M.LastError().toStdString();
  EXPECT_EQ(ReportLines(M), QStringList({"No changes."}));

  for (const QString& S : AAlter) ASSERT_EQ(AExec(S), QString()) << S.toStdString();
  const int Found = M.Synchronize();
  EXPECT_EQ(M.LastError(), QString());
  const QStringList Seen = ReportLines(M);
  EXPECT_EQ(Found, Seen.size());
  EXPECT_EQ(D->TableCount(), 3);  // comparing changed nothing
  EXPECT_TRUE(Orders->Fields().Find("placed"));

  ASSERT_TRUE(M.SynchronizeDatabase(false)) << M.LastError().toStdString();
  const QStringList Made = ReportLines(M);
  EXPECT_EQ(Made, Seen);
  const auto Has = [&](const QString& ALine) { return Made.contains(ALine) ? std::string() : (ALine + " in " + Made.join(" | ")).toStdString(); };
  EXPECT_EQ(Has("Table orders, field customer: size was 40, is 80"), std::string());
  EXPECT_EQ(Made.filter(QRegularExpression("^Table orders, field placed: removed \\(it was .+\\)$")).size(), 1)
      << Made.join(" | ").toStdString();
  EXPECT_EQ(Has("Table items: removed"), std::string());
  EXPECT_EQ(Has("Table payments: added"), std::string());
  EXPECT_EQ(Made.filter(QRegularExpression("^Table orders, field note: added \\(.+\\)$")).size(), 1) << Made.join(" | ").toStdString();
  const QString Total = Made.filter("Table orders, field total: ").value(0);
  EXPECT_TRUE(Total.contains(QRegularExpression("type was (.+), is (?!\\1$).+;"))) << Total.toStdString();
  EXPECT_TRUE(Total.endsWith("nulls allowed was yes, is no; edit tag was FILE, is TEXT")) << Total.toStdString();
  EXPECT_TRUE(M.Modified());

  // Settings of what is kept survive; new objects and fields come with the defaults; the
  // custom field is the project's own.
  EXPECT_EQ(D->TableCount(), 3);
  EXPECT_FALSE(D->Tables().Find("items"));
  ASSERT_TRUE(D->Tables().Find("payments"));
  EXPECT_EQ(FieldNames(*D->Tables().Find("payments")), QStringList({"id", "amount"}));
  EXPECT_EQ(D->Tables().Find("payments")->Text(TblP_Caption), "");
  EXPECT_EQ(D->Tables().Find("big_orders")->Text(TblP_Caption), "Big ones");
  EXPECT_EQ(D->Tables().Find("orders"), Orders);
  EXPECT_EQ(Orders->Text(TblP_Caption), "Orders placed");
  EXPECT_EQ(FieldNames(*Orders), QStringList({"id", "customer", "total", "Twice", "note"}));
  const auto Customer = Orders->Fields().Find("customer"), Total2 = Orders->Fields().Find("total");
  EXPECT_EQ(Customer->Text(FldP_Caption), "Customer name");
  EXPECT_EQ(Customer->Int(FldP_Size), 80);
  EXPECT_EQ(Total2->Text(FldP_ViewTag), "CURRENCY");
  EXPECT_EQ(Total2->Text(FldP_EditTag), "TEXT");
  EXPECT_EQ(Customer->Text(FldP_EditTag), "FILE");
  EXPECT_TRUE(Total2->Bool(FldP_NotNull));
  EXPECT_NE(Total2->Int(FldP_FieldType), OldTotalType);
  EXPECT_EQ(Orders->Fields().Find("note")->Text(FldP_ViewTag), "FORMATTED TEXT");
  EXPECT_EQ(Orders->Fields().Find("Twice")->Text(FldP_Expression), "total * 2");
  EXPECT_EQ(M.Synchronize(), 0);

  // A renamed column is a drop and an add.
  Orders->Fields().Find("note")->Store(FldP_Caption, QStringLiteral("Note"));
  ASSERT_EQ(AExec(ARename), QString());
  EXPECT_EQ(M.SynchronizeTable("ORDERS"), 2) << M.LastError().toStdString();
  EXPECT_EQ(ReportLines(M).filter(QRegularExpression("^Table orders, field (note: removed|remark: added)")).size(), 2);
  EXPECT_EQ(FieldNames(*Orders), QStringList({"id", "customer", "total", "Twice", "remark"}));
  EXPECT_EQ(Orders->Fields().Find("remark")->Text(FldP_Caption), "");
  EXPECT_EQ(M.SynchronizeTable("orders"), 0);
}

// Tables and a view in a scratch database of the server, read through Connect; the
// password reaches the secret store, never the project file.
void ExpectServerObjects(TModel& AModel, const QString& AFolder, const char* AType,
                         const testsupport::ServerFacts& AFacts, TScratchDb& AScratch) {
  for (const char* S : {"CREATE TABLE orders (id INTEGER PRIMARY KEY, customer VARCHAR(40) NOT NULL, total "
                        "DECIMAL(10,2), placed DATE)",
                        "CREATE TABLE items (order_id INTEGER NOT NULL, line INTEGER NOT NULL, text VARCHAR(200), "
                        "PRIMARY KEY (order_id, line))",
                        "CREATE VIEW big_orders AS SELECT id, total FROM orders WHERE total > 100"})
    ASSERT_EQ(AScratch.Exec(S), QString()) << S;
  ASSERT_TRUE(AModel.Connect(ServerValues(AType, AFacts, AScratch.Name()))) << AModel.LastError().toStdString();
  const auto D = AModel.Project()->Database();
  EXPECT_EQ(D->Text(DbP_DbName), AScratch.Name());
  EXPECT_EQ(D->TableCount(), 3);
  const auto Orders = D->Tables().Find("orders");
  ASSERT_TRUE(Orders && D->Tables().Find("items") && D->Tables().Find("big_orders"));
  EXPECT_EQ(D->Tables().Find("big_orders")->TableType(), "VIEW");
  EXPECT_EQ(FieldNames(*Orders), QStringList({"id", "customer", "total", "placed"}));
  EXPECT_EQ(FieldNames(*D->Tables().Find("big_orders")), QStringList({"id", "total"}));
  EXPECT_TRUE(Orders->Fields().Find("id")->Bool(FldP_PrimaryKey));
  EXPECT_TRUE(Orders->Fields().Find("customer")->Bool(FldP_NotNull));
  EXPECT_EQ(Orders->Fields().Find("customer")->Int(FldP_Size), 40);
  EXPECT_NE(Orders->Fields().Find("total")->Int(FldP_FieldType), Orders->Fields().Find("customer")->Int(FldP_FieldType));
  EXPECT_EQ(D->Tables().Find("items")->Text(TblP_KeyFields), "order_id,line");
  EXPECT_EQ(D->Text(DbP_DbPWD), AFacts.password);

  const QString File = AFolder + "/server.vnx";
  ASSERT_TRUE(AModel.Save(File)) << AModel.LastError().toStdString();
  EXPECT_FALSE(pmtest::ReadAll(File).contains(AFacts.password.toUtf8()));
  TModel Again;
  ASSERT_TRUE(Again.Open(File, false)) << Again.LastError().toStdString();
  EXPECT_EQ(Again.Project()->Database()->Text(DbP_DbPWD), AFacts.password);
}

TEST_F(PmConnect, PostgreSqlTablesAndViewsAreRead) {
  const auto F = testsupport::PostgreSQL();
  REQUIRE_SERVER(F, "PostgreSQL");
  TScratchDb Scratch("QPSQL", F, {});
  ASSERT_EQ(Scratch.Error(), QString());
  ExpectServerObjects(M, Dir.path(), "PostgreSQL", F, Scratch);
  ExpectSynchronized(M, [&](const QString& S) { return Scratch.Exec(S); },
                     {"DROP VIEW big_orders", "ALTER TABLE orders ALTER COLUMN customer TYPE VARCHAR(80)",
                      "ALTER TABLE orders ALTER COLUMN total TYPE DOUBLE PRECISION",
                      "ALTER TABLE orders ALTER COLUMN total SET NOT NULL", "ALTER TABLE orders DROP COLUMN placed",
                      "ALTER TABLE orders ADD COLUMN note VARCHAR(200)",
                      "CREATE VIEW big_orders AS SELECT id, total FROM orders WHERE total > 100", "DROP TABLE items",
                      "CREATE TABLE payments (id INTEGER PRIMARY KEY, amount DECIMAL(10,2))"},
                     "ALTER TABLE orders RENAME COLUMN note TO remark");
}

// A changed default, scale or enum label is a change of the field, and the merge takes it.
TEST_F(PmConnect, PostgreSqlSynchronizationKeepsDefaultsScalesAndAllowedValuesCurrent) {
  const auto F = testsupport::PostgreSQL();
  REQUIRE_SERVER(F, "PostgreSQL");
  TScratchDb Scratch("QPSQL", F, testsupport::Fixture("db/pg_filled.sql"));
  ASSERT_EQ(Scratch.Error(), QString());
  ASSERT_TRUE(M.Connect(ServerValues("PostgreSQL", F, Scratch.Name()))) << M.LastError().toStdString();
  ASSERT_TRUE(M.Save(Dir.filePath("p.vnx")));
  for (const char* S : {"DROP VIEW filled_view", "ALTER TABLE filled ALTER COLUMN status SET DEFAULT 'new'",
                        "ALTER TABLE filled ALTER COLUMN made DROP DEFAULT", "ALTER TYPE mood_f ADD VALUE 'top'",
                        "ALTER TABLE filled DROP COLUMN doubled", "ALTER TABLE filled ALTER COLUMN price TYPE numeric(8,3)"})
    ASSERT_EQ(Scratch.Exec(S), QString()) << S;
  const int Found = M.Synchronize();
  EXPECT_EQ(M.LastError(), QString());
  QStringList Lines = ReportLines(M);
  EXPECT_EQ(Found, Lines.size());
  Lines.sort();
  EXPECT_EQ(Lines, QStringList({
                       "Table filled, field doubled: removed (it was numeric)",
                       "Table filled, field made: nulls allowed was yes, is no; default was CURRENT_TIMESTAMP, is none",
                       "Table filled, field mood: allowed values were [\"low\",\"mid\",\"high\"], are "
                       "[\"low\",\"mid\",\"high\",\"top\"]",
                       "Table filled, field price: scale was 2, is 3",
                       "Table filled, field status: default was 'open'::character varying, is 'new'::character varying",
                       "View filled_view: removed",
                   }))
      << Lines.join(" | ").toStdString();
  ASSERT_TRUE(M.SynchronizeDatabase(false)) << M.LastError().toStdString();
  const auto T = Db()->Tables().Find("filled");
  EXPECT_EQ(T->Fields().Find("status")->Text(FldP_DbDefault), "'new'::character varying");
  EXPECT_FALSE(T->Fields().Find("made")->Bool(FldP_DbHasDefault));
  EXPECT_TRUE(T->Fields().Find("made")->Bool(FldP_NotNull));
  EXPECT_EQ(T->Fields().Find("price")->Int(FldP_Scale), 3);
  EXPECT_EQ(T->Fields().Find("mood")->Text(FldP_AllowedValues), "[\"low\",\"mid\",\"high\",\"top\"]");
  EXPECT_EQ(M.Synchronize(), 0);
}

TEST_F(PmConnect, MariaDbTablesAndViewsAreRead) {
  const auto F = testsupport::MariaDB();
  REQUIRE_SERVER(F, "MariaDB");
  TScratchDb Scratch("QMYSQL", F, {});
  ASSERT_EQ(Scratch.Error(), QString());
  ExpectServerObjects(M, Dir.path(), "MySQL", F, Scratch);
  ExpectSynchronized(M, [&](const QString& S) { return Scratch.Exec(S); },
                     {"ALTER TABLE orders MODIFY customer VARCHAR(80) NOT NULL",
                      "ALTER TABLE orders MODIFY total DOUBLE NOT NULL", "ALTER TABLE orders DROP COLUMN placed",
                      "ALTER TABLE orders ADD note VARCHAR(200)", "DROP TABLE items",
                      "CREATE TABLE payments (id INTEGER PRIMARY KEY, amount DECIMAL(10,2))"},
                     "ALTER TABLE orders CHANGE note remark VARCHAR(200)");
}

TEST_F(PmConnect, SqliteSynchronizationKeepsSettingsAndReportsEachChange) {
  ASSERT_TRUE(M.Connect(SqliteValues(Shop)));
  ASSERT_TRUE(M.Save(Dir.filePath("p.vnx")));
  // SQLite cannot change a column's type: the table is made anew.
  ExpectSynchronized(M, [&](const QString& S) { return RunSqlite(Shop, {S}); },
                     {"DROP VIEW big_orders", "ALTER TABLE orders RENAME TO orders_old",
                      "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer VARCHAR(80) NOT NULL, total DECIMAL(10,2) "
                      "NOT NULL, note TEXT)",
                      "DROP TABLE orders_old", "CREATE VIEW big_orders AS SELECT id, total FROM orders WHERE total > 100",
                      "DROP TABLE items", "CREATE TABLE payments (id INTEGER PRIMARY KEY, amount DECIMAL(10,2))"},
                     "ALTER TABLE orders RENAME COLUMN note TO remark");
  // The report lies beside the project file.
  EXPECT_EQ(M.Project()->Text(PrjP_SyncReportFile), Dir.filePath("p.sync.txt"));
}

// The same through the SQLite ODBC driver: the project's database is an ODBC connection string.
TEST_F(PmConnect, OdbcSynchronizationKeepsSettingsAndReportsEachChange) {
  if (testsupport::OdbcSysIni().isEmpty()) {
    if (testsupport::InCI()) FAIL() << "ODBCSYSINI is not set (CI requires it)";
    GTEST_SKIP() << "ODBCSYSINI is not set";
  }
  TZKConnectionValues V;
  V.DbName = QStringLiteral("SHOP");
  V.DbType = QStringLiteral("CONNECTIONSTRING");
  V.DbConnStr = QStringLiteral("Driver=SQLite3;Database=") + Shop;
  ASSERT_TRUE(M.Connect(V)) << M.LastError().toStdString();
  EXPECT_EQ(Db()->TableCount(), 3);
  ExpectSynchronized(M, [&](const QString& S) { return RunSqlite(Shop, {S}); },
                     {"DROP VIEW big_orders", "ALTER TABLE orders RENAME TO orders_old",
                      "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer VARCHAR(80) NOT NULL, total DECIMAL(10,2) "
                      "NOT NULL, note TEXT)",
                      "DROP TABLE orders_old", "CREATE VIEW big_orders AS SELECT id, total FROM orders WHERE total > 100",
                      "DROP TABLE items", "CREATE TABLE payments (id INTEGER PRIMARY KEY, amount DECIMAL(10,2))"},
                     "ALTER TABLE orders RENAME COLUMN note TO remark");
}

// The program stores the Database tab's values before it synchronises: the comparison goes
// to the database they name, not to the connection opened before.
TEST_F(PmConnect, SynchronizationFollowsTheStoredConnectionValues) {
  ASSERT_TRUE(M.Connect(SqliteValues(Shop)));
  EXPECT_EQ(M.Synchronize(), 0);
  const QString Other = Dir.filePath("other.db");
  ASSERT_EQ(RunSqlite(Other, ShopSchema + QStringList{"CREATE TABLE extra (id INTEGER)"}), QString());
  SqliteValues(Other).StoreInto(*Db());
  EXPECT_EQ(M.Synchronize(), 1) << M.LastError().toStdString();
  EXPECT_EQ(ReportLines(M), QStringList({"Table extra: added"}));
}

TEST_F(PmConnect, RefreshTableReadsOneObjectAgainWithoutAReport) {
  M.Project()->Store(PrjP_DynamicLoad, true);
  ASSERT_TRUE(M.Connect(SqliteValues(Shop)));
  ASSERT_TRUE(M.LoadTable("orders"));
  ASSERT_EQ(M.Synchronize(), 0);
  const QString Report = M.Project()->Text(PrjP_SyncReportFile);
  const QByteArray Before = pmtest::ReadAll(Report);
  Db()->Tables().Find("orders")->Fields().Find("total")->Store(FldP_ViewTag, QStringLiteral("CURRENCY"));
  ASSERT_EQ(RunSqlite(Shop, {"ALTER TABLE orders ADD COLUMN note TEXT", "ALTER TABLE orders DROP COLUMN placed",
                             "ALTER TABLE items ADD COLUMN qty INTEGER", "CREATE TABLE extra (id INTEGER)"}),
            QString());
  ASSERT_TRUE(M.RefreshTable("Orders")) << M.LastError().toStdString();
  EXPECT_EQ(M.LastError(), QString());
  EXPECT_EQ(FieldNames(*Db()->Tables().Find("orders")), QStringList({"id", "customer", "total", "note"}));
  EXPECT_EQ(Db()->Tables().Find("orders")->Fields().Find("total")->Text(FldP_ViewTag), "CURRENCY");
  EXPECT_FALSE(Db()->Tables().Find("extra"));  // one object only
  // One not loaded yet is loaded as it now is.
  ASSERT_TRUE(M.RefreshTable("items"));
  EXPECT_EQ(FieldNames(*Db()->Tables().Find("items")), QStringList({"order_id", "line", "text", "qty"}));
  EXPECT_EQ(pmtest::ReadAll(Report), Before);
  EXPECT_EQ(M.Project()->Text(PrjP_SyncReportFile), Report);
  // The project's own objects have nothing to read.
  ASSERT_TRUE(M.AddReport("Sales", "orders")) << M.LastError().toStdString();
  EXPECT_TRUE(M.RefreshTable("Sales"));
  EXPECT_FALSE(M.RefreshTable("nosuch"));
  EXPECT_EQ(M.LastError(), "Object nosuch not found");
}

// The merge confirmed after a compare may take what the compare read, but never loses a
// change made in between; a second merge without its own compare reads again.
void ExpectMergeTakesChangesMadeMeanwhile(TModel& M, const std::function<QString(const QString&)>& AExec,
                                          const QString& ATable) {
  const auto Alter = [&](const char* AColumn) { return AExec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT").arg(ATable, AColumn)); };
  const auto Fields = [&] { return FieldNames(*M.Project()->Database()->Tables().Find(ATable)); };
  ASSERT_EQ(Alter("first"), QString());
  EXPECT_EQ(M.Synchronize(), 1) << M.LastError().toStdString();
  ASSERT_TRUE(M.SynchronizeDatabase(false)) << M.LastError().toStdString();
  EXPECT_TRUE(Fields().contains("first"));

  ASSERT_EQ(Alter("early"), QString());
  EXPECT_EQ(M.Synchronize(), 1) << M.LastError().toStdString();
  ASSERT_EQ(Alter("late"), QString());  // while the question is open
  ASSERT_TRUE(M.SynchronizeDatabase(false)) << M.LastError().toStdString();
  EXPECT_EQ(ReportLines(M).filter(QRegularExpression("field (early|late): added")).size(), 2)
      << ReportLines(M).join(" | ").toStdString();
  EXPECT_TRUE(Fields().contains("early"));
  EXPECT_TRUE(Fields().contains("late"));

  ASSERT_EQ(Alter("later"), QString());
  ASSERT_TRUE(M.SynchronizeDatabase(false)) << M.LastError().toStdString();
  EXPECT_TRUE(Fields().contains("later"));
  EXPECT_EQ(M.Synchronize(), 0) << ReportLines(M).join(" | ").toStdString();
}

TEST_F(PmConnect, SqliteMergeAfterItsCompareTakesChangesMadeMeanwhile) {
  ASSERT_TRUE(M.Connect(SqliteValues(Shop))) << M.LastError().toStdString();
  ExpectMergeTakesChangesMadeMeanwhile(M, [&](const QString& S) { return RunSqlite(Shop, {S}); }, "orders");
}

// What the compare found of each object holds for its merge only while the project is as it
// was: a field changed and a field removed in between are brought back in line.
TEST_F(PmConnect, MergeAfterItsCompareTakesTheProjectAsItIsThen) {
  ASSERT_TRUE(M.Connect(SqliteValues(Shop))) << M.LastError().toStdString();
  const auto Items = Db()->Tables().Find("items");
  const QString LineType = Items->Fields().Find("line")->Text(FldP_FieldTypeName);
  ASSERT_EQ(RunSqlite(Shop, {"ALTER TABLE orders ADD COLUMN note TEXT"}), QString());
  EXPECT_EQ(M.Synchronize(), 1) << M.LastError().toStdString();
  Items->Fields().Find("line")->Load(FldP_FieldTypeName, QStringLiteral("changed"));
  ASSERT_TRUE(Items->RemoveField("text"));
  ASSERT_TRUE(M.SynchronizeDatabase(false)) << M.LastError().toStdString();
  EXPECT_EQ(Items->Fields().Find("line")->Text(FldP_FieldTypeName), LineType);
  EXPECT_EQ(FieldNames(*Items), QStringList({"order_id", "line", "text"}));
  const QStringList Lines = ReportLines(M);
  EXPECT_EQ(Lines.filter(QRegularExpression("^Table items, field (line: type|text: added)")).size(), 2)
      << Lines.join(" | ").toStdString();
  EXPECT_EQ(Lines.filter("Table orders, field note: added").size(), 1) << Lines.join(" | ").toStdString();
  EXPECT_EQ(M.Synchronize(), 0) << ReportLines(M).join(" | ").toStdString();
}

TEST_F(PmConnect, PostgreSqlMergeAfterItsCompareTakesChangesMadeMeanwhile) {
  const auto F = testsupport::PostgreSQL();
  REQUIRE_SERVER(F, "PostgreSQL");
  TScratchDb Scratch("QPSQL", F, testsupport::Fixture("db/pg_filled.sql"));
  ASSERT_EQ(Scratch.Error(), QString());
  ASSERT_TRUE(M.Connect(ServerValues("PostgreSQL", F, Scratch.Name()))) << M.LastError().toStdString();
  ExpectMergeTakesChangesMadeMeanwhile(M, [&](const QString& S) { return Scratch.Exec(S); }, "filled");
}

// The merge after its compare applies what was read also where the compare's report has no
// line for it: an enum made anew under its name has the same labels and another type number.
TEST_F(PmConnect, PostgreSqlMergeAppliesWhatTheReportLeavesOut) {
  const auto F = testsupport::PostgreSQL();
  REQUIRE_SERVER(F, "PostgreSQL");
  TScratchDb Scratch("QPSQL", F, QString());
  ASSERT_EQ(Scratch.Error(), QString());
  for (const char* S : {"CREATE TYPE mood AS ENUM ('calm', 'glad')", "CREATE TABLE feel (id int PRIMARY KEY, m mood)"})
    ASSERT_EQ(Scratch.Exec(S), QString()) << S;
  ASSERT_TRUE(M.Connect(ServerValues("PostgreSQL", F, Scratch.Name()))) << M.LastError().toStdString();
  const auto Feel = Db()->Tables().Find("feel");
  ASSERT_TRUE(Feel);
  const QString Before = Feel->Fields().Find("m")->Text(FldP_NativeType);
  for (const char* S : {"CREATE TYPE mood2 AS ENUM ('calm', 'glad')", "ALTER TABLE feel ALTER m TYPE mood2 USING m::text::mood2",
                        "DROP TYPE mood", "ALTER TYPE mood2 RENAME TO mood"})
    ASSERT_EQ(Scratch.Exec(S), QString()) << S;
  M.Synchronize();
  ASSERT_TRUE(M.SynchronizeDatabase(false)) << M.LastError().toStdString();
  const QString After = Feel->Fields().Find("m")->Text(FldP_NativeType);
  EXPECT_FALSE(After.isEmpty());
  EXPECT_NE(After, Before);
}

TEST_F(PmConnect, ASynchronizationThatCannotReadTheDatabaseChangesNothing) {
  ASSERT_TRUE(M.Connect(SqliteValues(Shop)));
  ASSERT_TRUE(M.Save(Dir.filePath("p.vnx")));
  const auto Before = Snapshot(M, Dir.filePath("before.vnx"));
  ASSERT_TRUE(QFile::remove(Shop));
  TModel Closed;  // without an open connection: it connects from the stored values
  ASSERT_TRUE(Closed.Open(Dir.filePath("p.vnx"), false));
  EXPECT_EQ(Closed.Synchronize(), -1);
  EXPECT_TRUE(Closed.LastError().startsWith("Cannot connect to database SHOP.DB on " + Shop)) << Closed.LastError().toStdString();
  EXPECT_EQ(ReportLines(Closed), QStringList({"Failed: " + Closed.LastError()}));
  EXPECT_FALSE(Closed.SynchronizeDatabase(false));
  EXPECT_EQ(Closed.SynchronizeTable("orders"), -1);
  // Only the report's path is new.
  Before->Project()->Load(PrjP_SyncReportFile, Dir.filePath("p.sync.txt"));
  EXPECT_EQ(pmtest::ProjectDifference(*Before->Project(), *Closed.Project()), QString());
  EXPECT_EQ(Closed.SynchronizeTable("nosuch"), -1);
  EXPECT_EQ(Closed.LastError(), "Object nosuch not found");
}

// Two columns whose names differ only in case are one field, the first column's: it is
// compared with that column, whatever the second one is.
TEST_F(PmConnect, AFieldIsComparedWithTheFirstColumnOfItsNameInAnyCase) {
  const auto F = testsupport::PostgreSQL();
  REQUIRE_SERVER(F, "PostgreSQL");
  TScratchDb Scratch("QPSQL", F, {});
  ASSERT_EQ(Scratch.Error(), QString());
  ASSERT_EQ(Scratch.Exec("CREATE TABLE twins (id integer PRIMARY KEY, \"Code\" integer, \"CODE\" text, \"code\" date)"),
            QString());
  ASSERT_TRUE(M.Connect(ServerValues("PostgreSQL", F, Scratch.Name()))) << M.LastError().toStdString();
  const auto T = Db()->Tables().Find("twins");
  ASSERT_TRUE(T);
  EXPECT_EQ(FieldNames(*T), QStringList({"id", "Code"}));
  EXPECT_EQ(M.Synchronize(), 0) << ReportLines(M).join(" | ").toStdString();
  ASSERT_EQ(Scratch.Exec("ALTER TABLE twins ALTER \"Code\" TYPE bigint"), QString());
  EXPECT_EQ(M.Synchronize(), 1) << ReportLines(M).join(" | ").toStdString();
}

// A whole merge names every object it added, removed or changed, and those only: a report
// built on a table that went is changed too (it shows as invalid).
TEST_F(PmConnect, AWholeMergeNamesTheObjectsItChanged) {
  ASSERT_TRUE(M.Connect(SqliteValues(Shop)));
  ASSERT_TRUE(M.AddReport("item_list", "items")) << M.LastError().toStdString();
  const auto Changed = [&] {
    QStringList R = M.SyncChangedObjects().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    R.sort();
    return R;
  };
  ASSERT_EQ(RunSqlite(Shop, {"DROP TABLE items", "CREATE TABLE payments (id INTEGER PRIMARY KEY)",
                             "ALTER TABLE orders ADD note TEXT"}),
            QString());
  struct TCase {
    bool Compare;  // the merge follows a compare (and takes its read)
    QStringList Expected;
  };
  const TCase Cases[] = {{true, {"item_list", "items", "orders", "payments"}}, {true, {}}, {false, {}}};
  for (const TCase& C : Cases) {
    if (C.Compare) M.Synchronize();
    ASSERT_TRUE(M.SynchronizeDatabase(false)) << M.LastError().toStdString();
    EXPECT_EQ(Changed(), C.Expected) << C.Compare;
  }
  // A merge without its compare that finds a change names that object alone.
  ASSERT_EQ(RunSqlite(Shop, {"ALTER TABLE payments ADD amount REAL"}), QString());
  ASSERT_TRUE(M.SynchronizeDatabase(false));
  EXPECT_EQ(Changed(), QStringList{"payments"});
}

// A project opened again from its file holds no value that was at its default: what the
// database has then is no change, a value that leaves the default is one, and a merge names
// only the objects it changed.
TEST_F(PmConnect, AProjectOpenedAgainComparesItsDefaultsAsTheValuesTheyAre) {
  ASSERT_TRUE(M.Connect(SqliteValues(Shop)));
  ASSERT_TRUE(M.Save(Dir.filePath("p.vnx"))) << M.LastError().toStdString();
  TModel Again;
  ASSERT_TRUE(Again.Open(Dir.filePath("p.vnx"), false)) << Again.LastError().toStdString();
  EXPECT_EQ(Again.Synchronize(), 0) << ReportLines(Again).join(" | ").toStdString();
  ASSERT_TRUE(Again.SynchronizeDatabase(false)) << Again.LastError().toStdString();
  EXPECT_EQ(Again.SyncChangedObjects(), QString());
  // orders.total was nullable (the default, not stored) and is no longer.
  ASSERT_EQ(RunSqlite(Shop, {"DROP TABLE orders",
                             "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer VARCHAR(40) NOT NULL, total REAL "
                             "NOT NULL, placed DATE)"}),
            QString());
  TModel Third;
  ASSERT_TRUE(Third.Open(Dir.filePath("p.vnx"), false)) << Third.LastError().toStdString();
  EXPECT_EQ(Third.Synchronize(), 2);
  EXPECT_EQ(ReportLines(Third), QStringList({"View big_orders, field total: nulls allowed was yes, is no",
                                             "Table orders, field total: nulls allowed was yes, is no"}));
  ASSERT_TRUE(Third.SynchronizeDatabase(false)) << Third.LastError().toStdString();
  EXPECT_EQ(Third.SyncChangedObjects(), "big_orders\r\norders");
  const auto Total = Third.Project()->Database()->Tables().Find("orders")->Fields().Find("total");
  ASSERT_TRUE(Total);
  EXPECT_TRUE(Total->Bool(FldP_NotNull));
}

TEST_F(PmConnect, GetDatabaseNamesListsTheServersDatabasesOrSaysWhyNot) {
  EXPECT_EQ(M.GetDatabaseNames({}, "127.0.0.1", "1", "u", "p", {}, {}, {}, {}), QString());
  EXPECT_EQ(M.LastError(), QString());
  EXPECT_EQ(M.GetDatabaseNames("MySQL", "127.0.0.1", "1", "u", "Secret-42", {}, {}, {}, {}), QString());
  EXPECT_TRUE(M.LastError().startsWith("Cannot connect to 127.0.0.1: ")) << M.LastError().toStdString();
  EXPECT_FALSE(M.LastError().contains("Secret-42"));
  const struct {
    const char* Provider;
    testsupport::ServerFacts Facts;
  } Servers[] = {{"PostgreSQL", testsupport::PostgreSQL()}, {"MySQL", testsupport::MariaDB()}};
  for (const auto& S : Servers) {
    if (!S.Facts.available) {
      if (testsupport::InCI()) ADD_FAILURE() << S.Provider << " server is not running (CI requires it)";
      continue;
    }
    const QString Port = QString::number(S.Facts.port);
    const QString Names =
        M.GetDatabaseNames(S.Provider, S.Facts.host, Port, S.Facts.user, S.Facts.password, {}, {}, {}, {});
    EXPECT_EQ(M.LastError(), QString()) << S.Provider;
    EXPECT_TRUE(Names.endsWith("\r\n")) << S.Provider;
    EXPECT_TRUE(Names.split("\r\n").contains(S.Facts.database)) << S.Provider << " " << Names.toStdString();
    EXPECT_EQ(M.GetDatabaseNames(S.Provider, S.Facts.host, Port, S.Facts.user, "Wrong-Secret-7", {}, {}, {}, {}),
              QString());
    EXPECT_TRUE(M.LastError().contains(S.Facts.host)) << M.LastError().toStdString();
    EXPECT_FALSE(M.LastError().contains("Wrong-Secret-7"));
  }
}

}  // namespace

// Custom views and database views on the connected "shop" objects; AQuote is the database's
// identifier quote, for a view name in upper case.
void ExpectViews(TModel& M, const std::function<QString(const QString&)>& AExec, const QString& AQuote) {
  const auto D = M.Project()->Database();
  ASSERT_TRUE(D);
  const auto Orders = D->Tables().Find("orders");
  Orders->Fields().Find("customer")->Store(FldP_Caption, QStringLiteral("Customer name"));
  const QString Sql = "SELECT id, customer, total * 2 AS doubled FROM orders WHERE total > 10";
  ASSERT_TRUE(M.AddCustomView(" cv_orders ", Sql, true)) << M.LastError().toStdString();
  const auto Cv = D->Tables().Find("cv_orders");
  ASSERT_TRUE(Cv);
  EXPECT_EQ(Cv->Name(), "cv_orders");
  EXPECT_EQ(Cv->TableType(), "CUSTOMVIEW");
  EXPECT_EQ(Cv->Text(TblP_CustomViewStatement), Sql);
  EXPECT_EQ(Cv->Text(TblP_SourceTable), "orders");
  EXPECT_EQ(FieldNames(*Cv), QStringList({"id", "customer", "doubled"}));
  EXPECT_EQ(Cv->Fields().Find("customer")->Int(FldP_FieldType), Orders->Fields().Find("customer")->Int(FldP_FieldType));
  EXPECT_NE(Cv->Fields().Find("doubled")->Int(FldP_FieldType), 0);
  EXPECT_EQ(Cv->Fields().Find("customer")->Text(FldP_Caption), "Customer name");
  // What each column stands for in the statement.
  EXPECT_EQ(Cv->Fields().Find("id")->Text(FldP_CustomViewExpression), "id");
  EXPECT_EQ(Cv->Fields().Find("doubled")->Text(FldP_CustomViewExpression), "total * 2");
  ASSERT_TRUE(M.AddCustomView("cv_expr",
                              "SELECT o.id, /* the name */ upper(o.customer) AS \"Who, really\", 'it''s, x' AS lit, "
                              "(SELECT count(*) FROM items i WHERE i.order_id = o.id) n FROM orders o -- the end",
                              false))
      << M.LastError().toStdString();
  const auto Ex = D->Tables().Find("cv_expr");
  ASSERT_TRUE(Ex);
  EXPECT_EQ(FieldNames(*Ex), QStringList({"id", "Who, really", "lit", "n"}));
  EXPECT_EQ(Ex->Fields().Find("id")->Text(FldP_CustomViewExpression), "o.id");
  EXPECT_EQ(Ex->Fields().Find("Who, really")->Text(FldP_CustomViewExpression), "upper(o.customer)");
  EXPECT_EQ(Ex->Fields().Find("lit")->Text(FldP_CustomViewExpression), "'it''s, x'");
  EXPECT_EQ(Ex->Fields().Find("n")->Text(FldP_CustomViewExpression),
            "(SELECT count(*) FROM items i WHERE i.order_id = o.id)");
  EXPECT_EQ(Ex->Text(TblP_SourceTable), "orders");
  ASSERT_TRUE(M.AddCustomView("cv_plain", "SELECT o.customer FROM " + AQuote + "orders" + AQuote + " o", false)) << M.LastError().toStdString();
  EXPECT_EQ(D->Tables().Find("cv_plain")->Fields().Find("customer")->Text(FldP_Caption), "");
  EXPECT_EQ(D->Tables().Find("cv_plain")->Text(TblP_SourceTable), "orders");

  // What cannot be described adds nothing and says why.
  const int Count = D->TableCount();
  struct Bad {
    QString Name, Sql, Error;
  } Bads[] = {{"bad", "SELECT nope FROM nowhere", "Cannot describe custom view bad: "},
              {"del", "DELETE FROM orders", "Cannot describe custom view del: it is not a SELECT statement"},
              // Described by some servers, run by none here.
              {"ret", "WITH d AS (DELETE FROM orders RETURNING id) SELECT id FROM d",
               "Cannot describe custom view ret: it is not a SELECT statement (DELETE)"},
              {"two", "SELECT id FROM orders; DROP TABLE orders", "Cannot describe custom view two: it holds more than one statement"},
              {"into", "SELECT id INTO copy_of FROM orders", "Cannot describe custom view into: it is not a SELECT statement (INTO)"},
              {"open", "SELECT 'id FROM orders", "Cannot describe custom view open: line 1, column 8: unterminated string literal"},
              {"empty", "  ", "Cannot describe custom view empty: it has no SELECT statement"},
              {"CV_ORDERS", Sql, "Object CV_ORDERS already exists"},
              {"", Sql, "An object name cannot be empty"}};
  for (const Bad& B : Bads) {
    EXPECT_FALSE(M.AddCustomView(B.Name, B.Sql, true)) << B.Name.toStdString();
    // The database's own reason follows the head.
    if (B.Error.endsWith(": ")) EXPECT_TRUE(M.LastError().startsWith(B.Error) && M.LastError().size() > B.Error.size())
        << M.LastError().toStdString();
    else EXPECT_EQ(M.LastError(), B.Error);
  }
  EXPECT_EQ(D->TableCount(), Count);

  // A new statement: fields still there keep their settings, custom fields stay.
  ASSERT_TRUE(M.AddCustomField("cv_orders", "Half", "total / 2")) << M.LastError().toStdString();
  Cv->Fields().Find("doubled")->Store(FldP_Caption, QStringLiteral("Twice"));
  Cv->Fields().Find("id")->Store(FldP_ViewTag, QStringLiteral("CURRENCY"));
  Cv->Store(TblP_CustomViewStatement, QStringLiteral("SELECT id, customer, placed FROM orders"));
  ASSERT_TRUE(M.RefreshCustomView("CV_ORDERS")) << M.LastError().toStdString();
  EXPECT_EQ(FieldNames(*Cv), QStringList({"id", "customer", "Half", "placed"}));
  EXPECT_EQ(Cv->Fields().Find("id")->Text(FldP_ViewTag), "CURRENCY");
  EXPECT_EQ(Cv->Fields().Find("customer")->Text(FldP_Caption), "Customer name");
  // One that no longer describes keeps its fields and carries the error.
  Cv->Store(TblP_CustomViewStatement, QStringLiteral("SELECT id, gone FROM orders"));
  EXPECT_FALSE(M.RefreshCustomView("cv_orders"));
  EXPECT_TRUE(M.LastError().startsWith("Cannot describe custom view cv_orders: ")) << M.LastError().toStdString();
  EXPECT_EQ(Cv->Text(TblP_StatusText), M.LastError());
  EXPECT_EQ(FieldNames(*Cv), QStringList({"id", "customer", "Half", "placed"}));
  Cv->Store(TblP_CustomViewStatement, QStringLiteral("SELECT id, customer, placed FROM orders"));
  ASSERT_TRUE(M.RefreshCustomView("cv_orders")) << M.LastError().toStdString();
  EXPECT_EQ(Cv->Text(TblP_StatusText), "");
  EXPECT_FALSE(M.RefreshCustomView("orders"));
  EXPECT_EQ(M.LastError(), "orders is not a custom view");

  // Synchronising leaves the custom views and their custom fields alone.
  ASSERT_TRUE(M.SynchronizeDatabase(false)) << M.LastError().toStdString();
  EXPECT_EQ(D->Tables().Find("cv_orders"), Cv);
  EXPECT_EQ(FieldNames(*Cv), QStringList({"id", "customer", "Half", "placed"}));
  EXPECT_EQ(Cv->Fields().Find("Half")->Text(FldP_Expression), "total / 2");

  // A database view, under the database's own letter case.
  const QString ViewSql = "SELECT id, customer FROM orders";
  ASSERT_EQ(AExec("CREATE VIEW v_customers AS " + ViewSql), QString());
  ASSERT_TRUE(M.AddDatabaseView("V_CUSTOMERS", ViewSql, true)) << M.LastError().toStdString();
  const auto V = D->Tables().Find("v_customers");
  ASSERT_TRUE(V);
  EXPECT_EQ(V->Name(), "v_customers");
  EXPECT_EQ(V->TableType(), "VIEW");
  EXPECT_EQ(V->Text(TblP_ViewStatement), ViewSql);
  EXPECT_EQ(FieldNames(*V), QStringList({"id", "customer"}));
  EXPECT_EQ(V->Fields().Find("customer")->Text(FldP_Caption), "Customer name");
  EXPECT_FALSE(M.AddDatabaseView("nosuchview", ViewSql, false));
  EXPECT_EQ(M.LastError(), "Cannot read view nosuchview: it is not a view of the database");
  EXPECT_FALSE(M.AddDatabaseView("v_customers", ViewSql, false));
  EXPECT_EQ(M.LastError(), "Object v_customers already exists");

  // Converting: not made in the database yet, then made under another letter case.
  ASSERT_TRUE(M.Project()->AddRelationship("cv_orders", "items"));
  EXPECT_FALSE(M.ConvertCustomView("cv_orders", "cv_orders"));
  EXPECT_EQ(M.LastError(), "Cannot read view cv_orders: it is not a view of the database");
  EXPECT_EQ(Cv->TableType(), "CUSTOMVIEW");
  EXPECT_FALSE(M.ConvertCustomView("v_customers", "v_customers"));
  EXPECT_EQ(M.LastError(), "v_customers is not a custom view");
  ASSERT_EQ(AExec("CREATE VIEW " + AQuote + "CV_ORDERS" + AQuote + " AS " + Cv->Text(TblP_CustomViewStatement)), QString());
  EXPECT_FALSE(M.ConvertCustomView("cv_orders", "other"));
  EXPECT_TRUE(M.LastError().endsWith("the names differ")) << M.LastError().toStdString();
  ASSERT_TRUE(M.ConvertCustomView("cv_orders", "CV_ORDERS")) << M.LastError().toStdString();
  EXPECT_EQ(D->Tables().Find("cv_orders"), Cv);
  EXPECT_EQ(Cv->Name(), "CV_ORDERS");
  EXPECT_EQ(Cv->TableType(), "VIEW");
  EXPECT_EQ(Cv->Text(TblP_ViewStatement), "SELECT id, customer, placed FROM orders");
  EXPECT_EQ(Cv->Text(TblP_CustomViewStatement), "");
  EXPECT_EQ(FieldNames(*Cv), QStringList({"id", "customer", "Half", "placed"}));
  EXPECT_EQ(Cv->Fields().Find("id")->Text(FldP_ViewTag), "CURRENCY");
  EXPECT_TRUE(M.Project()->HasRelationship("CV_ORDERS", "items"));
  EXPECT_EQ(M.Project()->Relationship(1)->MasterTable(), "CV_ORDERS");
  // Now one of the database's views: synchronising finds nothing to change.
  EXPECT_EQ(M.Synchronize(), 0) << ReportLines(M).join(" | ").toStdString();
}

TEST_F(PmConnect, SqliteCustomViewsAndDatabaseViews) {
  ASSERT_TRUE(M.Connect(SqliteValues(Shop)));
  ExpectViews(M, [&](const QString& S) { return RunSqlite(Shop, {S}); }, "\"");
  // SQLite takes brackets and backquotes for names as well.
  ASSERT_TRUE(M.AddCustomView("cv_quoted", "SELECT [id] AS `key`, `customer` FROM [orders] LIMIT 5", false))
      << M.LastError().toStdString();
  const auto Q = Db()->Tables().Find("cv_quoted");
  EXPECT_EQ(FieldNames(*Q), QStringList({"key", "customer"}));
  EXPECT_EQ(Q->Fields().Find("key")->Text(FldP_CustomViewExpression), "[id]");
  EXPECT_EQ(Q->Text(TblP_SourceTable), "orders");
}

TEST_F(PmConnect, PostgreSqlCustomViewsAndDatabaseViews) {
  const auto F = testsupport::PostgreSQL();
  REQUIRE_SERVER(F, "PostgreSQL");
  TScratchDb Scratch("QPSQL", F, {});
  ASSERT_EQ(Scratch.Error(), QString());
  ExpectServerObjects(M, Dir.path(), "PostgreSQL", F, Scratch);
  ExpectViews(M, [&](const QString& S) { return Scratch.Exec(S); }, "\"");
}

TEST_F(PmConnect, MariaDbCustomViewsAndDatabaseViews) {
  const auto F = testsupport::MariaDB();
  REQUIRE_SERVER(F, "MariaDB");
  TScratchDb Scratch("QMYSQL", F, {});
  ASSERT_EQ(Scratch.Error(), QString());
  ExpectServerObjects(M, Dir.path(), "MySQL", F, Scratch);
  ExpectViews(M, [&](const QString& S) { return Scratch.Exec(S); }, "`");
}

// AutoSync applies the database's changes when the project is opened, unless the caller
// asks for no synchronisation; a database that cannot be reached leaves the project as saved.
TEST_F(PmConnect, AutoSyncOnOpenAppliesTheChangesOrWarnsAndKeepsTheProject) {
  ASSERT_TRUE(M.Connect(SqliteValues(Shop)));
  M.Project()->Store(PrjP_AutoSync, true);
  Db()->Tables().Find("orders")->Fields().Find("total")->Store(FldP_ViewTag, QStringLiteral("CURRENCY"));
  const QString File = Dir.filePath("p.vnx");
  ASSERT_TRUE(M.Save(File));
  ASSERT_EQ(RunSqlite(Shop, {"ALTER TABLE orders ADD COLUMN note TEXT", "CREATE TABLE extra (id INTEGER)"}), QString());

  TModel Synced;
  ASSERT_TRUE(Synced.Open(File, true)) << Synced.LastError().toStdString();
  EXPECT_EQ(Synced.LastError(), QString());
  EXPECT_EQ(Synced.LastWarning(), QString());
  const auto D = Synced.Project()->Database();
  EXPECT_EQ(FieldNames(*D->Tables().Find("orders")), QStringList({"id", "customer", "total", "placed", "note"}));
  EXPECT_EQ(D->Tables().Find("orders")->Fields().Find("total")->Text(FldP_ViewTag), "CURRENCY");
  EXPECT_TRUE(D->Tables().Find("extra"));
  EXPECT_EQ(ReportLines(Synced), QStringList({"Table orders, field note: added (TEXT)", "Table extra: added"}));

  // The same file, opened as saved.
  const auto Saved = std::make_unique<TModel>();
  ASSERT_TRUE(Saved->Open(File, false));
  EXPECT_EQ(FieldNames(*Saved->Project()->Database()->Tables().Find("orders")),
            QStringList({"id", "customer", "total", "placed"}));
  EXPECT_FALSE(Saved->Project()->Database()->Tables().Find("extra"));
  EXPECT_FALSE(Saved->Modified());

  ASSERT_TRUE(QFile::remove(Shop));
  TModel Unreached;
  ASSERT_TRUE(Unreached.Open(File, true));
  EXPECT_EQ(Unreached.LastError(), QString());
  EXPECT_TRUE(Unreached.LastWarning().contains("Cannot connect to database SHOP.DB on " + Shop))
      << Unreached.LastWarning().toStdString();
  EXPECT_TRUE(Unreached.IsProjectOpen());
  EXPECT_EQ(pmtest::ProjectDifference(*Saved->Project(), *Unreached.Project()), QString());
  EXPECT_FALSE(Unreached.Modified());
}

// A table of a second database joins the project under a name of its own, read through its
// linked database's values; reading it again keeps its settings; the project's own
// synchronisation leaves it alone.
TEST_F(PmConnect, LinkedTablesAreReadFromTheirOwnDatabaseAndRefreshedKeepingSettings) {
  const QString Stock = Dir.filePath("stock.db");
  ASSERT_EQ(RunSqlite(Stock, {"CREATE TABLE parts (code VARCHAR(12) PRIMARY KEY, label TEXT NOT NULL, price REAL)",
                              "CREATE TABLE orders (id INTEGER)"}),
            QString());
  ASSERT_TRUE(M.Connect(SqliteValues(Shop)));
  const QString Id = M.AddLinkDatabase(SqliteValues(Stock));
  ASSERT_FALSE(Id.isEmpty());

  ASSERT_TRUE(M.AddLinkTable(Id, "PARTS", "stock_parts")) << M.LastError().toStdString();
  EXPECT_EQ(M.LastError(), QString());
  const auto T = Db()->Tables().Find("stock_parts");
  ASSERT_TRUE(T);
  EXPECT_EQ(T->TableType(), "LINKTABLE");
  EXPECT_EQ(T->KindMask(), unsigned(PmLinkTable));
  EXPECT_EQ(T->Text(TblP_LinkDatabaseId), Id);
  EXPECT_EQ(T->Text(TblP_KeyFields), "code");
  EXPECT_TRUE(T->Bool(TblP_Loaded));
  TSchemaEngine E;
  E.SetServerType("SQLITE");
  E.LoadDb(Stock, "STOCK.DB", "", "", 0);
  const std::vector<TSchemaTable> Read = E.GetTable("parts");
  ASSERT_EQ(Read.size(), 1u);
  ExpectFieldsAsRead(*T, Read[0]);
  // Without a linked name the table's own name is taken, here one the project has.
  EXPECT_FALSE(M.AddLinkTable(Id, "orders", " "));
  EXPECT_EQ(M.LastError(), "The table name 'orders' already exists in the project.");

  struct Case {
    QString DatabaseId, Table, Linked, Error;
  };
  const QString Missing = Dir.filePath("missing.db");
  const QString Gone = M.AddLinkDatabase(SqliteValues(Missing));
  for (const Case& C : std::vector<Case>{
           {Id, "nosuch", "n1", "Cannot read nosuch: it is not in database STOCK.DB"},
           {"nosuch-id", "parts", "n2", "Linked database nosuch-id not found"},
           {Id, "parts", "Stock_Parts", "The table name 'Stock_Parts' already exists in the project."},
           {Gone, "parts", "n3", "Cannot connect to database MISSING.DB on " + Missing},
       }) {
    SCOPED_TRACE(C.Error.toStdString());
    const int Count = Db()->TableCount();
    EXPECT_FALSE(M.AddLinkTable(C.DatabaseId, C.Table, C.Linked));
    EXPECT_TRUE(M.LastError().startsWith(C.Error)) << M.LastError().toStdString();
    EXPECT_EQ(Db()->TableCount(), Count);
  }

  T->Store(TblP_Caption, QStringLiteral("Parts in stock"));
  T->Fields().Find("price")->Store(FldP_ViewTag, QStringLiteral("CURRENCY"));
  const QString File = Dir.filePath("p.vnx");
  ASSERT_TRUE(M.Save(File));
  ASSERT_EQ(RunSqlite(Stock, {"ALTER TABLE parts ADD COLUMN weight REAL", "ALTER TABLE parts DROP COLUMN label"}),
            QString());
  // The project's own synchronisation does not touch it.
  ASSERT_TRUE(M.SynchronizeDatabase(false)) << M.LastError().toStdString();
  EXPECT_EQ(M.SyncDatabaseName(), "SHOP.DB");
  EXPECT_EQ(FieldNames(*T), QStringList({"code", "label", "price"}));

  // Read again, also from the saved file: the table's name in its database was kept.
  TModel Again;
  ASSERT_TRUE(Again.Open(File, false));
  for (TModel* Model : {&M, &Again}) {
    ASSERT_TRUE(Model->RefreshLinkTable("STOCK_PARTS")) << Model->LastError().toStdString();
    EXPECT_EQ(Model->LastError(), QString());
    const auto R = Model->Project()->Database()->Tables().Find("stock_parts");
    EXPECT_EQ(FieldNames(*R), QStringList({"code", "price", "weight"}));
    EXPECT_EQ(R->Text(TblP_Caption), "Parts in stock");
    EXPECT_EQ(R->Fields().Find("price")->Text(FldP_ViewTag), "CURRENCY");
    EXPECT_TRUE(Model->Modified());
  }
  EXPECT_FALSE(M.RefreshLinkTable("orders"));
  EXPECT_EQ(M.LastError(), "orders is not a linked table");
  ASSERT_TRUE(QFile::remove(Stock));
  EXPECT_FALSE(M.RefreshLinkTable("stock_parts"));
  EXPECT_TRUE(M.LastError().startsWith("Cannot connect to database STOCK.DB on " + Stock)) << M.LastError().toStdString();
  EXPECT_EQ(FieldNames(*T), QStringList({"code", "price", "weight"}));
}

// Linked tables are synchronised from their own databases: one at a time, or all of them
// with the project's database; one whose database is gone keeps its fields and says why.
// Each linked database gets a variable of its own from its name, kept by an update.
TEST_F(PmConnect, ALinkedDatabaseGetsAVariableOfItsOwn) {
  const struct {
    const char* name;
    const char* var;
  } Cases[] = {{"stock", "STOCK"}, {"Stock", "STOCK_2"}, {"crm db", "CRM_DB"}, {"", "LINK4"}, {"stock", "STOCK_3"}};
  QStringList Ids;
  for (const auto& C : Cases) {
    TZKConnectionValues V = SqliteValues(Shop);
    V.DbName = C.name;
    Ids << M.AddLinkDatabase(V);
    ASSERT_FALSE(Ids.last().isEmpty()) << M.LastError().toStdString();
    EXPECT_EQ(M.Project()->LinkDatabases().Find(Ids.last())->Text(LdbP_DbVar), C.var) << C.name;
  }
  TZKConnectionValues V = SqliteValues(Shop);
  V.DbName = "renamed";
  ASSERT_TRUE(M.UpdateLinkDatabase(Ids.first(), V));
  EXPECT_EQ(M.Project()->LinkDatabases().Find(Ids.first())->Text(LdbP_DbVar), "STOCK");
}

TEST_F(PmConnect, LinkedTablesAreSynchronizedFromTheirOwnDatabases) {
  const QString Stock = Dir.filePath("stock.db"), Old = Dir.filePath("old.db");
  ASSERT_EQ(RunSqlite(Stock, {"CREATE TABLE parts (code VARCHAR(12) PRIMARY KEY, label TEXT NOT NULL, price REAL)"}),
            QString());
  ASSERT_EQ(RunSqlite(Old, {"CREATE TABLE archive (id INTEGER PRIMARY KEY, what TEXT)"}), QString());
  ASSERT_TRUE(M.Connect(SqliteValues(Shop)));
  const QString StockId = M.AddLinkDatabase(SqliteValues(Stock)), OldId = M.AddLinkDatabase(SqliteValues(Old));
  ASSERT_TRUE(M.AddLinkTable(StockId, "parts", "stock_parts")) << M.LastError().toStdString();
  ASSERT_TRUE(M.AddLinkTable(OldId, "archive", "")) << M.LastError().toStdString();
  const auto Parts = Db()->Tables().Find("stock_parts"), Archive = Db()->Tables().Find("archive");
  Parts->Store(TblP_Caption, QStringLiteral("Parts"));
  Parts->Fields().Find("price")->Store(FldP_Caption, QStringLiteral("Price each"));
  EXPECT_EQ(M.SynchronizeTable("stock_parts"), 0) << M.LastError().toStdString();

  ASSERT_EQ(RunSqlite(Stock, {"ALTER TABLE parts ADD COLUMN weight REAL", "ALTER TABLE parts DROP COLUMN label"}),
            QString());
  EXPECT_EQ(M.SynchronizeTable("STOCK_PARTS"), 2) << M.LastError().toStdString();
  QStringList Lines = ReportLines(M);
  EXPECT_EQ(Lines.filter(QRegularExpression("^Linked table stock_parts, field (label: removed|weight: added)")).size(), 2)
      << Lines.join(" | ").toStdString();
  EXPECT_EQ(FieldNames(*Parts), QStringList({"code", "price", "weight"}));
  EXPECT_EQ(Parts->Text(TblP_Caption), "Parts");
  EXPECT_EQ(Parts->Fields().Find("price")->Text(FldP_Caption), "Price each");

  // The whole database with its linked ones: the shop's change, the stock's change, and the
  // archive whose file is gone.
  ASSERT_EQ(RunSqlite(Shop, {"CREATE TABLE extra (id INTEGER)"}), QString());
  ASSERT_EQ(RunSqlite(Stock, {"ALTER TABLE parts ADD COLUMN shelf TEXT"}), QString());
  ASSERT_TRUE(QFile::remove(Old));
  ASSERT_TRUE(M.SynchronizeDatabase(true)) << M.LastError().toStdString();
  EXPECT_EQ(M.LastWarning(), "These linked tables could not be synchronized: archive");
  Lines = ReportLines(M);
  EXPECT_TRUE(Lines.contains("Table extra: added")) << Lines.join(" | ").toStdString();
  EXPECT_EQ(Lines.filter(QRegularExpression("^Linked table stock_parts, field shelf: added")).size(), 1);
  EXPECT_EQ(Lines.filter(QRegularExpression("^Linked table archive: not synchronized: Cannot connect to database OLD.DB")).size(), 1)
      << Lines.join(" | ").toStdString();
  EXPECT_EQ(FieldNames(*Parts), QStringList({"code", "price", "weight", "shelf"}));
  EXPECT_EQ(FieldNames(*Archive), QStringList({"id", "what"}));
  EXPECT_TRUE(Archive->Text(TblP_StatusText).startsWith("Cannot connect to database OLD.DB")) << Archive->Text(TblP_StatusText).toStdString();
  EXPECT_TRUE(Db()->Tables().Find("extra"));

  // Alone, the unreadable one fails with its reason, which stays in its status text.
  EXPECT_EQ(M.SynchronizeTable("archive"), -1);
  EXPECT_TRUE(M.LastError().startsWith("Cannot connect to database OLD.DB")) << M.LastError().toStdString();
  EXPECT_EQ(Archive->Text(TblP_StatusText), M.LastError());
  ASSERT_EQ(RunSqlite(Old, {"CREATE TABLE archive (id INTEGER PRIMARY KEY, what TEXT)"}), QString());
  EXPECT_EQ(M.SynchronizeTable("archive"), 0) << M.LastError().toStdString();
  EXPECT_EQ(Archive->Text(TblP_StatusText), "");
}

namespace {

// The project's menu as "Url(Text)[Type]" in display order, the items of the objects only.
QString ObjectMenu(const TModelProject& P) {
  QStringList R;
  for (const auto& I : P.Menus().Items())
    if (!I->Bool(MnuP_CustomUrl))
      R << I->Text(MnuP_Url) + (I->Text(MnuP_Type).isEmpty() ? QString() : "[" + I->Text(MnuP_Type) + "]");
  return R.join(',');
}

}  // namespace

// Each object and chart has one menu item of its own from the moment it enters the project
// until it leaves: a generated page of the site that the menu editor shows (its URL not to be
// edited); the items the user made stay as they are.
TEST_F(PmConnect, EachObjectAndChartKeepsOneMenuItemFromItsEntryToItsRemoval) {
  // The first connect numbers the objects by name, and their items follow.
  ASSERT_TRUE(M.Connect(SqliteValues(Shop))) << M.LastError().toStdString();
  const auto P = M.Project();
  EXPECT_EQ(ObjectMenu(*P), "big_orders,items,orders");
  const auto first = P->Menus().At(0);
  EXPECT_EQ(first->Int(MnuP_ParentId), -1);
  EXPECT_TRUE(first->Bool(MnuP_Show));
  EXPECT_EQ(first->Text(MnuP_Text), "") << "the site shows the object's caption";
  EXPECT_EQ(first->Text(MnuP_Source), "");
  QList<int> ids, orders;
  for (const auto& I : P->Menus().Items()) ids << I->Int(MnuP_Id), orders << I->Int(MnuP_DisplayOrder);
  EXPECT_EQ(ids, (QList<int>{1, 2, 3}));
  EXPECT_EQ(orders, (QList<int>{100, 200, 300}));

  // A custom link of the user's, then objects and charts of every kind join at the end.
  TModelMenuItemValues Own;
  Own.Id = 40;
  Own.Text = "Help";
  Own.Url = "orders";  // reads like an object, but is the user's own address
  Own.CustomUrl = true;
  Own.DisplayOrder = 350;
  ASSERT_TRUE(P->AddMenuItem(Own));
  ASSERT_TRUE(M.AddReport("Sales", "orders")) << M.LastError().toStdString();
  ASSERT_TRUE(M.AddChart("Totals", "Sales")) << M.LastError().toStdString();
  ASSERT_TRUE(M.CopyChart("Totals", "Totals2", "Sales")) << M.LastError().toStdString();
  ASSERT_TRUE(M.AddCustomView("cheap", "SELECT id FROM orders WHERE total < 10", false)) << M.LastError().toStdString();
  ASSERT_TRUE(M.AddReport("About", ""));
  EXPECT_EQ(ObjectMenu(*P), "big_orders,items,orders,Sales,Sales|Totals[Chart],Sales|Totals2[Chart],cheap,About");
  EXPECT_EQ(P->Menus().Find("41")->Int(MnuP_DisplayOrder), 450);
  EXPECT_EQ(P->Menus().Find("42")->Text(MnuP_Url), "Sales|Totals");
  // Adding what is there already (a failed add, an object fetched again) makes no second item.
  EXPECT_FALSE(M.AddChart("Totals", "Sales"));
  P->ObjectEntered(*P->Database()->Tables().Find("orders"));
  EXPECT_EQ(P->Menus().Count(), 9);

  // While the project keeps charts out of the menu, the project's item list leaves them out
  // (the menu collection keeps them).
  P->Store(PrjP_ChartsInMenu, false);
  EXPECT_EQ(P->MenuItemCount(), 7);
  QStringList listed;
  for (int I = 1; I <= P->MenuItemCount(); ++I) listed << P->MenuItem(I)->Text(MnuP_Url);
  EXPECT_EQ(listed, (QStringList{"big_orders", "items", "orders", "orders", "Sales", "cheap", "About"}));
  EXPECT_FALSE(P->MenuItem(8));
  P->Store(PrjP_ChartsInMenu, true);
  EXPECT_EQ(P->MenuItemCount(), 9);

  // Renames follow; removals take the items (a chart's with its object), an item below one
  // moving up; the user's link stays.
  TModelMenuItemValues Under;
  Under.Id = 60;
  Under.ParentId = 43;  // below the second chart's item
  Under.Level = 1;
  Under.Text = "Under";
  Under.Url = "/under";
  Under.CustomUrl = true;
  ASSERT_TRUE(P->AddMenuItem(Under));
  ASSERT_TRUE(P->RenameTable("Sales", "Revenue"));
  TModelCharts Charts(P, P->Database()->Tables().Find("Revenue"), P->Database()->Tables().Find("Revenue")->Charts());
  ASSERT_TRUE(Charts.Rename("Revenue", "Totals", "Sums"));
  EXPECT_EQ(ObjectMenu(*P), "big_orders,items,orders,Revenue,Revenue|Sums[Chart],Revenue|Totals2[Chart],cheap,About");
  ASSERT_TRUE(Charts.Remove("", "sums"));
  ASSERT_TRUE(P->RemoveTable("big_orders"));
  EXPECT_EQ(ObjectMenu(*P), "items,orders,Revenue,Revenue|Totals2[Chart],cheap,About");
  ASSERT_TRUE(P->RemoveTable("Revenue"));
  EXPECT_EQ(ObjectMenu(*P), "items,orders,cheap,About");
  ASSERT_TRUE(P->Menus().Find("60"));
  EXPECT_EQ(P->Menus().Find("60")->Int(MnuP_ParentId), -1);
  EXPECT_EQ(P->Menus().Find("60")->Int(MnuP_Level), 0);
  EXPECT_TRUE(P->HasMenuItem(40));

  // Synchronising brings the items of what the database has and the project not (the view
  // removed above, a new table); a table dropped from the database takes its own.
  ASSERT_EQ(RunSqlite(Shop, {"CREATE TABLE notes (id INTEGER PRIMARY KEY)", "DROP TABLE items"}), QString());
  ASSERT_TRUE(M.SynchronizeDatabase(false)) << M.LastError().toStdString();
  EXPECT_EQ(ObjectMenu(*P), "orders,cheap,About,big_orders,notes");
  // Connecting again makes the database anew: the items of objects it has not go, the others stay.
  const int OrdersItem = P->Menus().At(0)->Int(MnuP_Id);
  ASSERT_TRUE(M.Connect(SqliteValues(Shop))) << M.LastError().toStdString();
  EXPECT_EQ(ObjectMenu(*P), "orders,big_orders,notes");
  EXPECT_EQ(P->Menus().At(0)->Int(MnuP_Id), OrdersItem);
  EXPECT_TRUE(P->HasMenuItem(40));
}
