// The model of the visual custom view editor: statements through the project's parser into
// boxes, join links and the select list, and back out as SQL of the dialect.
#include <gtest/gtest.h>

#include "program/core/tquerybuildermodel.h"

namespace {

QList<TQbObject> Shop() {
  return {{"", "orders", {{"id", "int", 4, true}, {"customer", "int", 4, false}, {"total", "decimal", 8, false}}},
          {"", "customers", {{"id", "int", 4, true}, {"name", "varchar", 40, false}}},
          {"sales", "order lines", {{"order_id", "int", 4, false}, {"qty", "int", 4, false}}}};
}

TEST(QueryBuilderModel, AJoinAnAliasAndGroupByRoundTripThroughTheBuilder) {
  TQueryBuilderModel M(TSqlDialect::PostgreSql, Shop());
  const QString Sql = "SELECT o.id, c.name AS customer, COUNT(*) AS n FROM orders o "
                      "LEFT JOIN customers c ON o.customer = c.id WHERE o.total > 10 GROUP BY o.id, c.name "
                      "HAVING COUNT(*) > 1 ORDER BY n DESC";
  EXPECT_TRUE(M.Load(Sql).isEmpty());
  ASSERT_EQ(M.Canvas().BoxCount(), 2);
  ASSERT_EQ(M.Canvas().LinkCount(), 1);
  const TCanvasLink& L = *M.Canvas().Link(M.Canvas().LinkIds()[0]);
  EXPECT_EQ(M.Canvas().Box(L.BeginBox)->Lines[L.BeginLine], "customer");
  ASSERT_EQ(M.Columns.size(), 3);
  EXPECT_EQ(M.Columns[1].Alias, "customer");
  EXPECT_EQ(M.GroupBy, "o.id, c.name");
  EXPECT_EQ(M.Sql().toStdString(), Sql.toStdString());
  // A column taken out of the output, a quoted name in the dialect's quotes.
  M.Columns[2].Output = false;
  M.AddSource("order lines");
  EXPECT_EQ(M.Sql().toStdString(), "SELECT o.id, c.name AS customer FROM orders o LEFT JOIN customers c ON o.customer = c.id, "
                     "sales.\"order lines\" WHERE o.total > 10 GROUP BY o.id, c.name HAVING COUNT(*) > 1 ORDER BY n DESC");
}

TEST(QueryBuilderModel, AnUnknownTableIsAnErrorAtItsPlaceAndACompoundStaysOnTheSqlPage) {
  TQueryBuilderModel M(TSqlDialect::MySql, Shop());
  ASSERT_TRUE(M.Load("SELECT * FROM orders").isEmpty());
  try {
    M.Load("SELECT o.id\nFROM orders o JOIN nowhere n ON n.id = o.id");
    FAIL() << "an unknown table was taken";
  } catch (const ESqlParseError& E) {
    EXPECT_EQ(E.Line(), 2);
    EXPECT_EQ(E.Column(), 20);
    EXPECT_TRUE(QString(E.what()).contains("nowhere"));
  }
  const QStringList W = M.Load("SELECT id FROM orders UNION SELECT id FROM customers");
  ASSERT_EQ(W.size(), 1);
  EXPECT_TRUE(W[0].contains("stays on the SQL page"));
  EXPECT_EQ(M.Sql().toStdString(), "SELECT * FROM orders") << "the model as it was";
  M.Clear();
  EXPECT_EQ(M.Sql().toStdString(), "SELECT *");
}

TEST(QueryBuilderModel, CapitalsInANameAreQuotedWhereTheDialectFoldsCase) {
  const QList<TQbObject> Objects = {{"", "Orders", {{"Id", "int", 4, true}}}};
  for (const auto& [Dialect, Expected] : {std::pair{TSqlDialect::PostgreSql, "SELECT * FROM \"Orders\""},
                                          std::pair{TSqlDialect::Oracle, "SELECT * FROM \"Orders\""},
                                          std::pair{TSqlDialect::MySql, "SELECT * FROM Orders"}}) {
    TQueryBuilderModel M(Dialect, Objects);
    M.AddSource("orders");
    EXPECT_EQ(M.Sql().toStdString(), Expected);
  }
}

TEST(QueryBuilderModel, RelationsJoinAnAddedSourceAutomatically) {
  TQueryBuilderModel M(TSqlDialect::MySql, Shop(), {{"customers", "id", "orders", "customer"}});
  M.AddSource("customers");
  M.AddSource("orders", "o");
  M.Columns = {{"o.total", "", true}};
  EXPECT_EQ(M.Sql().toStdString(), "SELECT o.total FROM customers INNER JOIN orders o ON customers.id = o.customer");
  // A new alias names the box and the source in the FROM list and the join.
  const int Customers = M.Canvas().BoxIds()[0];
  M.SetAlias(Customers, "k");
  EXPECT_EQ(M.Alias(Customers), "k");
  EXPECT_EQ(M.Canvas().Box(Customers)->Caption, "k (customers)");
  EXPECT_EQ(M.Sql().toStdString(), "SELECT o.total FROM customers k INNER JOIN orders o ON k.id = o.customer");
}

}  // namespace
