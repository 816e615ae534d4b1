// A table's multi-page type and search settings on the shared SQLite site: the setup step and
// the tests, each setting beside a table that leaves it off.
#include <QRegularExpression>

#include "site/sitefixture.h"

namespace sitetest {

namespace {
const char* const kPaged = "ts_items";
}

QStringList TableSettingsTables(const QString& kind) {
  if (kind != "sqlite") return {};
  Exec("sqlite", QString("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name TEXT NOT NULL, city TEXT, note TEXT)").arg(kPaged));
  Exec("sqlite", QString("INSERT INTO %1 VALUES (1, 'Berta', 'Oslo', 'a'), (2, 'Anna', 'Oslo', 'b'), (3, 'Bernd', 'Rome', 'c'), "
                         "(4, 'Carl', 'Oslo', 'd')")
                     .arg(kPaged));
  return {kPaged};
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

}  // namespace sitetest
