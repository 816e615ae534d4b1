// A table's multi-page type and search settings on the shared SQLite site: the setup step and
// the tests, each setting beside a table that leaves it off.
#include <QRegularExpression>

#include "site/sitefixture.h"

namespace sitetest {

namespace {
const char* const kPaged = "ts_items";
// Drawn as cards three to a row, two records a page, the pager and page sizes as dropdowns.
const char* const kCards = "ts_cards";
// The footer's aggregates, a column's width and no-wrap.
const char* const kSums = "ts_sums";
}

QStringList TableSettingsTables(const QString& kind) {
  if (kind != "sqlite") return {};
  Exec("sqlite", QString("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name TEXT NOT NULL, city TEXT, note TEXT)").arg(kPaged));
  Exec("sqlite", QString("INSERT INTO %1 VALUES (1, 'Berta', 'Oslo', 'a'), (2, 'Anna', 'Oslo', 'b'), (3, 'Bernd', 'Rome', 'c'), "
                         "(4, 'Carl', 'Oslo', 'd')")
                     .arg(kPaged));
  Exec("sqlite", QString("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name TEXT NOT NULL)").arg(kCards));
  Exec("sqlite", QString("INSERT INTO %1 VALUES (1, 'Ada'), (2, 'Bob'), (3, 'Cy'), (4, 'Dee'), (5, 'Eve')").arg(kCards));
  Exec("sqlite", QString("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name TEXT, price REAL, rate REAL, qty INTEGER)").arg(kSums));
  // Doubles whose sum is not the sum of their texts (0.1 + 0.2 + 0.7), and rates shown at two
  // digits whose shown values add up to more than their own sum (1.01 + 2.68 against 3.68).
  Exec("sqlite", QString("INSERT INTO %1 VALUES (1, 'a', 0.1, 1.005, 1), (2, 'b', 0.2, 2.675, 2), (3, NULL, 0.7, NULL, 4)").arg(kSums));
  return {kPaged, kCards, kSums};
}

// The add and view pages and the search page as an accordion of two pages (id, name and city;
// note), the search page's fields two per row, and the list searched by "Ber" until the visitor
// searches.
void SetUpTableSettings(const QString& kind, TModel& model) {
  if (kind != "sqlite") return;
  for (const auto& [property, value] : QList<QPair<int, QVariant>>{
           {TblP_MultiPageAdd, true},
           {TblP_MultiPageView, true},
           {TblP_MultiPageSearch, true},
           {TblP_MultiPageType, "Accordion"},
           {TblP_MultiPageLabels, "Main Notes"},
           {TblP_AdvancedSearch, true},
           {TblP_SearchFieldsPerRow, 2},
           {TblP_SearchDefault, "Ber"},
       })
    SetObject(model, kPaged, property, value);
  for (const char* f : {"id", "name", "city", "note"}) {
    Set(model, kPaged, f, FldP_PageNo, QString(f) == "note" ? 2 : 1);
    Set(model, kPaged, f, FldP_Search, true);
  }
  for (const auto& [property, value] : QList<QPair<int, QVariant>>{{TblP_UseGlobalTableOptions, false},
                                                                   {TblP_MultiColumn, 3},
                                                                   {TblP_PagerBtnDropdown, true},
                                                                   {TblP_RecPerPage, 2},
                                                                   {TblP_PageSizes, "2,4"}})
    SetObject(model, kCards, property, value);
  Set(model, kSums, "price", FldP_Aggregate, "TOTAL");
  Set(model, kSums, "rate", FldP_Aggregate, "TOTAL");
  Set(model, kSums, "rate", FldP_Format, "Number");
  Set(model, kSums, "rate", FldP_DigitNo, 2);
  Set(model, kSums, "qty", FldP_Aggregate, "AVERAGE");
  Set(model, kSums, "name", FldP_Aggregate, "COUNT");
  Set(model, kSums, "name", FldP_ColumnWidth, "9em");
  Set(model, kSums, "name", FldP_Wrap, false);
}

// The list opens searched by the table's default text; an empty or another search replaces it.
// A table without a default lists every row.
TEST_F(SiteSqlite, TheQuickSearchsDefaultSearchesTheListUntilTheVisitorSearches) {
  Http http;
  EXPECT_EQ(ListedIds(http, Url("/TsItems")), "1,3");
  EXPECT_TRUE(http.Get(Url("/TsItems")).body.contains(R"(<input type="search" name="q" value="Ber")"));
  EXPECT_EQ(ListedIds(http, Url("/TsItems?q=")), "1,2,3,4");
  EXPECT_EQ(ListedIds(http, Url("/TsItems?q=Anna")), "2");
  // A search by the fields is the visitor's too: the default is left out.
  EXPECT_EQ(ListedIds(http, Url("/TsItems?x_Name=Anna")), "2");
  // A table without a default lists every row.
  EXPECT_EQ(Value("sqlite", "SELECT COUNT(*) FROM sr_items"), QString::number(ListedIds(http, Url("/SrItems")).split(',').size()));
}

// The add and view pages and the search page show their pages as an accordion, every page open;
// the add form's fields on both pages are saved. The list feature's tasks keep the tabs of the
// project's default type.
TEST_F(SiteSqlite, MultiPagePagesShowInTheTablesType) {
  Http http;
  for (const char* page : {"/TsItems/Create", "/TsItems/Details?k0=1", "/TsItems/Search"}) {
    SCOPED_TRACE(page);
    const Response r = http.Get(Url(page));
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.body.count(QRegularExpression(R"(<details class="accordion-item" id="[a-z]+-page-\d" open>)")), 2) << r.body.toStdString();
    EXPECT_TRUE(r.body.contains("<summary class=\"accordion-header\">Notes</summary>"));
    EXPECT_FALSE(r.body.contains("nav-tabs"));
  }
  const Response view = http.Get(Url("/TsItems/Details?k0=3"));
  EXPECT_TRUE(view.body.contains("Bernd"));
  const Response saved = Submit(http, Url("/TsItems/Create"), {{"Item.Name", "Dora"}, {"Item.City", "Graz"}, {"Item.Note", "on page 2"}});
  ASSERT_EQ(saved.status, 302) << saved.body.toStdString();
  EXPECT_EQ(Value("sqlite", QString("SELECT city || '/' || note FROM %1 WHERE name = 'Dora'").arg(kPaged)), "Graz/on page 2");

  const Response tabs = http.Get(Url("/ListTasks/Edit?k0=" + Value("sqlite", "SELECT MIN(id) FROM list_tasks")));
  ASSERT_EQ(tabs.status, 200);
  EXPECT_TRUE(tabs.body.contains("<ul class=\"nav nav-tabs multi-page\" role=\"tablist\" data-multi-page=\"tabs\">"));
  EXPECT_FALSE(tabs.body.contains("accordion"));
}

// The search page's fields two per row (id and name, city; note on the second page) and a search
// from it; the search page of a table without the settings is one page, one row.
TEST_F(SiteSqlite, TheSearchPagesFieldsStandInRowsOfTheSetNumber) {
  Http http;
  const Response r = http.Get(Url("/TsItems/Search"));
  ASSERT_EQ(r.status, 200);
  const QRegularExpression row(R"(<div class="search-row" data-fields-per-row="2">((?:(?!</div>).)*)</div>)",
                               QRegularExpression::DotMatchesEverythingOption);
  QList<int> sizes;
  for (auto it = row.globalMatch(r.body); it.hasNext();) sizes << int(it.next().captured(1).count("class=\"search-field\""));
  EXPECT_EQ(sizes, (QList<int>{2, 1, 1})) << r.body.toStdString();
  EXPECT_EQ(ListedIds(http, Url("/TsItems?x_City=Oslo&x_Note=d")), "4");

  const Response plain = http.Get(Url("/SrItems/Search"));
  ASSERT_EQ(plain.status, 200);
  EXPECT_FALSE(plain.body.contains("search-row"));
  EXPECT_FALSE(plain.body.contains("data-multi-page"));
}


// Cards three to a row, two to a page; the pages and the page sizes open from a button each, and
// their links lead to the page and the size. The plain list keeps its grid and its pager.
TEST_F(SiteSqlite, TheListDrawsCardsInItsColumnsAndItsPagerAsDropdowns) {
  Http http;
  const auto cards = [](const QString& body) {
    QStringList names;
    const QRegularExpression card(R"(<div class="card">.*?<dt>[Nn]ame</dt><dd>([^<]*)</dd>)", QRegularExpression::DotMatchesEverythingOption);
    for (auto it = card.globalMatch(body); it.hasNext();) names << it.next().captured(1);
    return names.join(',');
  };
  Response r = http.Get(Url("/TsCards"));
  ASSERT_EQ(r.status, 200) << r.body.toStdString();
  EXPECT_TRUE(r.body.contains(R"(<div class="cards" data-columns="3" style="display:grid;grid-template-columns:repeat(3,minmax(0,1fr));)"))
      << r.body.toStdString();
  EXPECT_FALSE(r.body.contains("<table class=\"grid\">"));
  EXPECT_EQ(cards(r.body), "Ada,Bob");
  const QRegularExpression pages(R"(<details class="dropdown pages"><summary class="button">Page 1 of 3</summary><div class="dropdown-menu">(.*?)</div></details>)",
                                 QRegularExpression::DotMatchesEverythingOption);
  const QString menu = pages.match(r.body).captured(1);
  EXPECT_EQ(menu.count("<a class=\"page"), 3) << r.body.toStdString();
  EXPECT_TRUE(menu.contains(QRegularExpression(R"(<a class="page current" href="[^"]*\bp=1">1</a>)"))) << menu.toStdString();
  EXPECT_TRUE(r.body.contains(R"(<details class="dropdown page-size"><summary class="button">Records per page: 2</summary>)"));
  EXPECT_FALSE(r.body.contains(R"(<select id="ps")"));
  EXPECT_EQ(cards(http.Get(Url("/TsCards?p=3")).body), "Eve");
  // The size link of 4: four cards, two pages.
  const QString four = QRegularExpression(R"re(<a href="([^"]*ps=4[^"]*)">4</a>)re").match(r.body).captured(1).replace("&amp;", "&");
  ASSERT_FALSE(four.isEmpty()) << r.body.toStdString();
  r = http.Get(Url(four));
  EXPECT_EQ(cards(r.body), "Ada,Bob,Cy,Dee");
  EXPECT_TRUE(r.body.contains("<summary class=\"button\">Page 1 of 2</summary>"));
  // A record's links are on its card.
  EXPECT_TRUE(r.body.contains(R"(<div class="actions">)"));

  const Response plain = http.Get(Url("/TsItems"));
  EXPECT_TRUE(plain.body.contains("<table class=\"grid\">"));
  EXPECT_FALSE(plain.body.contains("class=\"cards\""));
  EXPECT_FALSE(plain.body.contains("dropdown pages"));
  EXPECT_FALSE(plain.body.contains("<tfoot>"));
}

// The footer holds each column's aggregate over the listed rows, a total of doubles the sum of
// the values as shown, a total at two digits the sum of the rounded values; the width and
// no-wrap of a column on its header and cells. A search narrows the rows the footer counts.
TEST_F(SiteSqlite, TheListsFooterAggregatesTheShownValues) {
  Http http;
  const auto footer = [&](const QString& url) {
    const Response r = http.Get(Url(url));
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    const QRegularExpression foot(R"(<tfoot>\s*<tr class="aggregates">(.*?)</tr>)", QRegularExpression::DotMatchesEverythingOption);
    QStringList cells;
    const QRegularExpression cell(R"(<td[^>]*>(?:<span class="aggregate" data-aggregate="[A-Z]+">([^<]*)</span>)?</td>)");
    for (auto it = cell.globalMatch(foot.match(r.body).captured(1)); it.hasNext();) {
      const QString c = it.next().captured(1);
      if (!c.isEmpty()) cells << c;
    }
    return std::make_pair(cells.join(" | "), r.body);
  };
  const auto [all, body] = footer("/TsSums");
  EXPECT_EQ(all, "Count: 2 | Total: 1 | Total: 3.69 | Average: 2.33") << body.toStdString();
  EXPECT_TRUE(body.contains(R"(<th style="width:9em;white-space:nowrap">)")) << body.toStdString();
  EXPECT_EQ(body.count(R"(<td style="width:9em;white-space:nowrap">)"), 3 + 1);
  EXPECT_EQ(footer("/TsSums?q=b").first, "Count: 1 | Total: 0.2 | Total: 2.68 | Average: 2");
}

}  // namespace sitetest
