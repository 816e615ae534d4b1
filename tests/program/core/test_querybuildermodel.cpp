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
  // PostgreSQL: every name the builder writes is quoted; the expressions stay as written.
  EXPECT_EQ(M.Sql().toStdString(), "SELECT o.id, c.name AS \"customer\", COUNT(*) AS \"n\" FROM \"orders\" \"o\" "
                                   "LEFT JOIN \"customers\" \"c\" ON \"o\".\"customer\" = \"c\".\"id\" WHERE o.total > 10 "
                                   "GROUP BY o.id, c.name HAVING COUNT(*) > 1 ORDER BY n DESC");
  // A column taken out of the output, a source added without a join.
  M.Columns[2].Output = false;
  M.AddSource("order lines");
  EXPECT_EQ(M.Sql().toStdString(), "SELECT o.id, c.name AS \"customer\" FROM \"orders\" \"o\" LEFT JOIN \"customers\" \"c\" "
                                   "ON \"o\".\"customer\" = \"c\".\"id\", \"sales\".\"order lines\" WHERE o.total > 10 "
                                   "GROUP BY o.id, c.name HAVING COUNT(*) > 1 ORDER BY n DESC");
  // The same statement in MySQL comes back as it was written.
  TQueryBuilderModel My(TSqlDialect::MySql, Shop());
  EXPECT_TRUE(My.Load(Sql).isEmpty());
  EXPECT_EQ(My.Sql().toStdString(), Sql.toStdString());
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

// Two rules: the statement the builder writes quotes every name in PostgreSQL and Oracle (and
// only names that need it elsewhere); the names the builder lists from the database are quoted
// only when they are not plain, or, where the database folds case, hold capitals.
TEST(QueryBuilderModel, TheStatementAndTheListedNamesEachFollowTheirQuotingRule) {
  const QList<TQbObject> Objects = {{"", "Orders", {{"Id", "int", 4, true}}}, {"", "lines", {{"qty", "int", 4, false}}}};
  for (const auto& [Dialect, Expected] :
       {std::pair{TSqlDialect::PostgreSql, "SELECT \"Orders\".\"Id\", \"lines\".\"qty\" FROM \"Orders\", \"lines\""},
        std::pair{TSqlDialect::Oracle, "SELECT \"Orders\".\"Id\", \"lines\".\"qty\" FROM \"Orders\", \"lines\""},
        std::pair{TSqlDialect::MySql, "SELECT Orders.Id, lines.qty FROM Orders, lines"},
        std::pair{TSqlDialect::Sqlite, "SELECT Orders.Id, lines.qty FROM Orders, lines"}}) {
    SCOPED_TRACE(int(Dialect));
    TQueryBuilderModel M(Dialect, Objects);
    const int Orders = M.AddSource("orders"), Lines = M.AddSource("lines");
    EXPECT_TRUE(M.AddColumn(Orders, 0));
    EXPECT_TRUE(M.AddColumn(Lines, 0));
    EXPECT_FALSE(M.AddColumn(Lines, 1)) << "no such field";
    EXPECT_EQ(M.Sql().toStdString(), Expected);
  }
  const struct {
    TSqlDialect dialect;
    const char *name, *listed;
  } names[] = {{TSqlDialect::PostgreSql, "orders", "orders"},          {TSqlDialect::PostgreSql, "Orders", "\"Orders\""},
               {TSqlDialect::Oracle, "ORDERS", "\"ORDERS\""},           {TSqlDialect::MySql, "Orders", "Orders"},
               {TSqlDialect::MySql, "order lines", "`order lines`"},    {TSqlDialect::Sqlite, "2024_sales", "2024_sales"},
               {TSqlDialect::SqlServer, "a]b", "[a]]b]"}};
  for (const auto& n : names) {
    const bool brackets = n.dialect == TSqlDialect::SqlServer, backticks = n.dialect == TSqlDialect::MySql;
    const QString open = brackets ? "[" : backticks ? "`" : "\"", close = brackets ? "]" : backticks ? "`" : "\"";
    EXPECT_EQ(TQueryBuilderModel::MetadataName(n.name, n.dialect, open, close).toStdString(), n.listed) << n.name;
  }
}

// A field dragged onto a field of another source joins them; the same pair twice, a source
// with itself or a line that is not there is refused.
TEST(QueryBuilderModel, DraggingAFieldOntoAnotherSourcesFieldJoinsThem) {
  TQueryBuilderModel M(TSqlDialect::Sqlite, Shop());
  const int Orders = M.AddSource("orders"), Customers = M.AddSource("customers");
  TCanvasModel& C = M.Canvas();
  C.SelectBox(Orders, C.LineOf(Orders, "customer"));
  EXPECT_FALSE(C.CanLinkTo(Orders, 0)) << "a source with itself";
  EXPECT_FALSE(C.CanLinkTo(Customers, 7));
  ASSERT_TRUE(C.DropLink(Customers, C.LineOf(Customers, "id")));
  C.SelectBox(Customers, C.LineOf(Customers, "id"));
  EXPECT_FALSE(C.CanLinkTo(Orders, C.LineOf(Orders, "customer"))) << "the same pair the other way";
  M.AddColumn(Orders, C.LineOf(Orders, "total"));
  M.AddColumn(Customers, C.LineOf(Customers, "name"));
  EXPECT_EQ(M.FieldChoices(), (QStringList{"orders.id", "orders.customer", "orders.total", "customers.id", "customers.name"}));
  EXPECT_EQ(M.Sql().toStdString(),
            "SELECT orders.total, customers.name FROM orders INNER JOIN customers ON orders.customer = customers.id");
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
