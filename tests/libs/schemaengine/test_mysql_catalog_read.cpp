// MariaDB's whole-schema read describes its tables from the catalog: no statement is prepared
// for a table the catalog describes whole, one is for a view and for a table with a column of
// a plugin type. (That the descriptions equal the prepared ones is the whole-read test's.)
// Tables whose names differ in case only keep their own columns and keys, read whole or alone.
#include <QSqlQuery>

#include "libs/datamodule/tdmunidac.h"
#include "libs/schemaengine/tschemaengine.h"
#include "scratchdb.h"

namespace {

// The statements the connection has prepared so far.
qint64 Prepared(TSchemaEngine& E) {
  QSqlQuery q(E.DataModule()->UniConnection1());
  if (!q.exec("SHOW SESSION STATUS LIKE 'Com_stmt_prepare'") || !q.next()) return -1;
  return q.value(1).toLongLong();
}

TEST(MySqlCatalogRead, PreparesStatementsOnlyForViewsAndPluginKinds) {
  const auto facts = testsupport::MariaDB();
  REQUIRE_SERVER(facts, "MariaDB");
  TScratchDb db("QMYSQL", facts, testsupport::Fixture("db/mysql_every_kind.sql"));
  ASSERT_EQ(db.Error(), "");
  TSchemaEngine e;
  ASSERT_EQ(LoadScratch(e, "MySQL", facts, db.Name()), "");
  const qint64 before = Prepared(e);
  ASSERT_GE(before, 0);
  const std::vector<TSchemaTable> all = e.GetTable({});
  ASSERT_EQ(e.Error(), "");
  EXPECT_EQ(all.size(), 7u);
  // every_view and plugin_kinds.
  EXPECT_EQ(Prepared(e) - before, 2);

  // A table read alone is described by its statement, as before.
  const qint64 alone = Prepared(e);
  ASSERT_TRUE(e.GetView("every_kind"));
  EXPECT_EQ(Prepared(e) - alone, 1);
  e.UnLoadDb();
}

TEST(MySqlCatalogRead, NamesDifferingInCaseOnlyKeepTheirOwnColumnsAndKeys) {
  const auto facts = testsupport::MariaDB();
  REQUIRE_SERVER(facts, "MariaDB");
  TScratchDb db("QMYSQL", facts, {});
  ASSERT_EQ(db.Error(), "");
  for (const char* sql : {"CREATE TABLE Pairs (b int NOT NULL, a int NOT NULL, big text, PRIMARY KEY (a, b))",
                          "CREATE TABLE pairs (x varchar(5) NOT NULL, y int NOT NULL, PRIMARY KEY (y, x))"})
    ASSERT_EQ(db.Exec(sql), "") << sql;
  TSchemaEngine e;
  ASSERT_EQ(LoadScratch(e, "MySQL", facts, db.Name()), "");
  const auto columns = [](const TSchemaTable& T) {
    QStringList out;
    for (const TSchemaField& f : T.Fields) out << f.Name + ":" + f.DataTypeName;
    return out.join(',') + " key " + T.PKField;
  };
  const QString upper = "b:INT,a:INT,big:TEXT key a,b", lower = "x:VARCHAR,y:INT key y,x";
  std::map<QString, QString> whole;
  for (const TSchemaTable& t : e.GetTable({})) whole[t.Name] = columns(t);
  EXPECT_EQ(whole["Pairs"], upper);
  EXPECT_EQ(whole["pairs"], lower);
  for (const auto& [name, expected] : {std::pair{"Pairs", upper}, std::pair{"pairs", lower}}) {
    const auto alone = e.GetView(name);
    ASSERT_TRUE(alone) << e.Error().toStdString();
    EXPECT_EQ(columns(*alone), expected);
  }
  e.UnLoadDb();
}

}  // namespace
