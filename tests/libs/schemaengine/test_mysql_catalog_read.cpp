// MariaDB's whole-schema read describes its tables from the catalog: no statement is prepared
// for a table the catalog describes whole, one is for a view and for a table with a column of
// a plugin type. (That the descriptions equal the prepared ones is the whole-read test's.)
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

}  // namespace
