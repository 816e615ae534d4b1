// Search on the shared sites: the setup step and the tests.
#include <QUrl>

#include "site/sitefixture.h"

namespace sitetest {

// Items with nullable numbers and notes and names holding LIKE's wildcards; the same rows as a
// view whose quick search wants all words.
QStringList SearchTables(const QString& kind) {
  if (kind != "sqlite") return {};
  Exec("sqlite", "CREATE TABLE sr_items (id INTEGER PRIMARY KEY, name TEXT NOT NULL, qty INTEGER, price REAL, note TEXT)");
  Exec("sqlite", "INSERT INTO sr_items VALUES (1, 'Alpha', 1, 1.5, NULL), (2, 'Beta 50%', 3, 2.5, 'n'), "
                 "(3, 'alpha beta', 5, NULL, NULL), (4, 'Gamma', 7, 4, NULL), (5, 'Delta_x', 9, 5, 'z'), "
                 "(6, 'beta', 4, NULL, 'y'), (7, 'Deltaxx', NULL, 3, NULL)");
  Exec("sqlite", "CREATE VIEW sr_words AS SELECT id, name, note FROM sr_items");
  return {"sr_items", "sr_words"};
}

void SetUpSearch(const QString& kind, TModel& model) {
  if (kind != "sqlite") {
    Set(model, ServerTable(kind), QString::fromUtf8("größe"), FldP_QuickSearch, true);
    return;
  }
  SetObject(model, "sr_items", TblP_AdvancedSearch, true);
  SetObject(model, "sr_items", TblP_ExtendedSearch, true);
  SetObject(model, "sr_items", TblP_SearchType, "OR");
  SetObject(model, "sr_words", TblP_SearchType, "AND");
  for (const char* f : {"name", "qty", "price", "note"}) {
    Set(model, "sr_items", f, FldP_Search, true);
    Set(model, "sr_items", f, FldP_SearchOperator, "USER SELECT");
  }
  Set(model, "sr_items", "qty", FldP_SearchOperator2, "USER SELECT");
  Set(model, "sr_items", "name", FldP_ExtendedSearch, true);
  Set(model, "sr_items", "name", FldP_SearchDefaultValue, "Al");
}

QString ListedIds(Http& http, const QString& url) {
  const Response r = http.Get(url);
  EXPECT_EQ(r.status, 200) << url.toStdString();
  QStringList ids;
  for (const QStringList& row : TableRows(r.body)) ids << row.value(0);
  return ids.join(',');
}

namespace {

QString SqlIds(const QString& table, const QString& where) {
  return Value("sqlite", QString("SELECT COALESCE(group_concat(id), '') FROM (SELECT id FROM %1 WHERE %2 ORDER BY id)")
                             .arg(table, where));
}

}  // namespace

TEST_F(SiteSqlite, AnAdvancedSearchReturnsExactlyTheRowsSqlReturns) {
  Http http;
  struct Case {
    const char* query;
    const char* where;
  } cases[] = {
      {"z_Qty=BETWEEN&x_Qty=3&y_Qty=7&z_Note=IS+NULL", "qty BETWEEN 3 AND 7 AND note IS NULL"},
      {"z_Qty=IS+NULL", "qty IS NULL"},
      {"z_Price=BETWEEN&x_Price=2&y_Price=4.5&z_Qty=IS+NOT+NULL", "price BETWEEN 2 AND 4.5 AND qty IS NOT NULL"},
      {"z_Qty=%3E&x_Qty=4&z_Note=IS+NOT+NULL", "qty > 4 AND note IS NOT NULL"},
      {"z_Qty=%3E%3D&x_Qty=3&w_Qty=%3C&y_Qty=9", "qty >= 3 AND qty < 9"},
      // Price lets the visitor choose no second operator: a posted one is no condition.
      {"z_Price=%3E&x_Price=2&w_Price=%3C&y_Price=4", "price > 2"},
      {"z_Name=LIKE&x_Name=%25", "name LIKE '%!%%' ESCAPE '!'"},
      {"z_Name=ENDS+WITH&x_Name=_x", "name LIKE '%!_x' ESCAPE '!'"},
      {"z_Name=STARTS+WITH&x_Name=ALPHA", "lower(name) LIKE 'alpha%'"},
      {"z_Name=NOT+LIKE&x_Name=a", "lower(name) NOT LIKE '%a%'"},
      // An operator outside the field's list is no condition; nor is BETWEEN with one value.
      {"z_Qty=" "%3B+DELETE+FROM+sr_items&x_Qty=3", "1"},
      {"z_Qty=BETWEEN&x_Qty=3", "1"},
      // A value that is no number matches nothing.
      {"z_Qty=%3D&x_Qty=three", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(ListedIds(http, Url(QString("/SrItems?") + c.query)), SqlIds("sr_items", c.where));
  }
  EXPECT_EQ(Db("SELECT COUNT(*) FROM sr_items"), "7");
  // The list's links keep the search.
  const Response r = http.Get(Url("/SrItems?z_Qty=BETWEEN&x_Qty=3&y_Qty=7&sort=Name"));
  EXPECT_TRUE(r.body.contains("z_Qty=BETWEEN&amp;x_Qty=3&amp;y_Qty=7")) << r.body.toStdString();
}

TEST_F(SiteSqlite, TheSearchPageOffersEachSearchFieldsOwnOperators) {
  Http http;
  const Response page = http.Get(Url("/SrItems/Search"));
  ASSERT_EQ(page.status, 200);
  EXPECT_TRUE(page.body.contains(R"(action="/SrItems")"));
  // A nullable number: ordering operators, BETWEEN and the null tests, no text operators.
  const qsizetype qty = page.body.indexOf(R"(<select name="z_Qty")");
  ASSERT_GE(qty, 0) << page.body.toStdString();
  const QString qtyList = page.body.mid(qty, page.body.indexOf("</select>", qty) - qty);
  EXPECT_TRUE(qtyList.contains(R"(value="BETWEEN")") && qtyList.contains(R"(value="IS NULL")"));
  EXPECT_FALSE(qtyList.contains("LIKE"));
  // A name that may not be null: text operators, no null tests.
  const qsizetype name = page.body.indexOf(R"(<select name="z_Name")");
  const QString nameList = page.body.mid(name, page.body.indexOf("</select>", name) - name);
  EXPECT_TRUE(nameList.contains(R"(value="STARTS WITH")"));
  EXPECT_FALSE(nameList.contains("IS NULL"));
  // The list's extended search shows the name field with its default while nothing is searched for.
  const Response list = http.Get(Url("/SrItems"));
  EXPECT_TRUE(list.body.contains(R"(<input name="x_Name" id="x_Name" value="Al" />)")) << list.body.toStdString();
  EXPECT_TRUE(http.Get(Url("/SrItems?z_Name=LIKE&x_Name=et")).body.contains(R"(<input name="x_Name" id="x_Name" value="et" />)"));
  EXPECT_TRUE(list.body.contains(R"(href="/SrItems/Search")"));
}

TEST_F(SiteSqlite, QuickSearchFindsAnyWordAllWordsOrTheExactText) {
  Http http;
  struct Case {
    const char* path;
    const char* q;
    const char* where;
  } cases[] = {
      {"/SrItems", "gamma delta", "lower(name) LIKE '%gamma%' OR lower(name) LIKE '%delta%'"},
      {"/SrItems", "50%", "name LIKE '%50!%%' ESCAPE '!'"},
      {"/SrWords", "beta alpha", "lower(name) LIKE '%alpha%' AND lower(name) LIKE '%beta%'"},
      {"/SrWords", "delta_", "lower(name) LIKE '%delta!_%' ESCAPE '!'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.q);
    const QString table = QString(c.path) == "/SrItems" ? "sr_items" : "sr_words";
    EXPECT_EQ(ListedIds(http, Url(QString(c.path) + "?q=" + QUrl::toPercentEncoding(c.q))), SqlIds(table, c.where));
  }
  // The customers' search has no type: the whole text is one phrase.
  EXPECT_TRUE(http.Get(Url("/Customers?q=" + QUrl::toPercentEncoding("customer 01"))).body.contains("1 record(s)"));
}

}  // namespace sitetest
