// Lookups and user values on the shared sites: the setup step and the tests.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <functional>

#include "projectmodel/core/tmodellanguage.h"
#include "support/testsupport.h"
#include "site/sitefixture.h"

namespace sitetest {

// Regions and their cities (one region hidden by the lookup's filter; city names with LIKE's
// wildcards), and visits whose region and city are lookups, the city's cascading from the region.
QStringList LookupsTables(const QString& kind) {
  // A server database may keep the tables of an earlier run.
  if (kind != "sqlite") Exec(kind, "DROP TABLE IF EXISTS lk_visits, lk_cities, lk_regions");
  const QString text = kind == "sqlite" ? "TEXT" : "VARCHAR(40)";
  Exec(kind, "CREATE TABLE lk_regions (region_id INTEGER PRIMARY KEY, name " + text + " NOT NULL, code " + text + ")");
  Exec(kind, "INSERT INTO lk_regions VALUES (1, 'North', 'N'), (2, 'South', 'S'), (3, 'Hidden', 'H'), (4, 'East', NULL)");
  Exec(kind, "CREATE TABLE lk_cities (city_id INTEGER PRIMARY KEY, region_id INTEGER NOT NULL, name " + text + " NOT NULL)");
  Exec(kind, "INSERT INTO lk_cities VALUES (10, 1, '50% Town'), (11, 1, 'Mid_town'), (12, 1, 'Plain'), "
             "(20, 2, 'Harbour'), (21, 2, '100% Bay'), (30, 3, 'Secret')");
  Exec(kind, "CREATE TABLE lk_visits (visit_id INTEGER PRIMARY KEY, region_id INTEGER REFERENCES lk_regions(region_id), "
             "city_id INTEGER REFERENCES lk_cities(city_id), code " + text + ", region2_id INTEGER, note " + text + ")");
  Exec(kind, "INSERT INTO lk_visits VALUES (1, 1, 11, 'N', 2, 'first'), (2, 2, 21, 'S', 2, 'second')");
  // Words suggested to a text box of notes (one with LIKE's wildcard, one with markup).
  if (kind != "sqlite") Exec(kind, "DROP TABLE IF EXISTS lk_notes, lk_words");
  Exec(kind, "CREATE TABLE lk_words (word_id INTEGER PRIMARY KEY, word " + text + " NOT NULL, tag " + text + ")");
  Exec(kind, "INSERT INTO lk_words VALUES (1, '50% off', 'a'), (2, 'Office', 'b'), (3, '<b>bold</b> & co', 'c'), (4, 'Plain', 'd')");
  Exec(kind, "CREATE TABLE lk_notes (note_id INTEGER PRIMARY KEY, word " + text + ")");
  if (kind != "sqlite") return {"lk_regions", "lk_cities", "lk_visits", "lk_words", "lk_notes"};
  // Choices of several cities and tags, a city picked from a modal list, a shade from a template.
  Exec(kind, "CREATE TABLE lk_picks (pick_id INTEGER PRIMARY KEY, cities TEXT, tags TEXT, city_id INTEGER, shade TEXT)");
  Exec(kind, "INSERT INTO lk_picks VALUES (1, '10,21', 'b,a', 12, 'dark')");
  // Radio and check-box lists in columns and drop-downs, and a select drawn by its template.
  Exec(kind, "CREATE TABLE lk_choices (choice_id INTEGER PRIMARY KEY, shade TEXT, sizes TEXT, extras TEXT, city_id INTEGER)");
  Exec(kind, "INSERT INTO lk_choices VALUES (1, 'b', 'm,l', 'y', 21)");
  // A field's own values with a label translated into German.
  Exec(kind, "CREATE TABLE lk_labels (label_id INTEGER PRIMARY KEY, size TEXT)");
  Exec(kind, "INSERT INTO lk_labels VALUES (1, 'm'), (2, 's')");
  return {"lk_regions", "lk_cities", "lk_visits", "lk_words", "lk_notes", "lk_picks", "lk_choices", "lk_labels"};
}

void SetUpLookups(const QString& kind, TModel& model) {
  // Labels with a comma (written as the entity), quotes and a non-ASCII letter.
  if (kind == "sqlite")
    Set(model, "customers", "country", FldP_UserValues,
        QString::fromUtf8(R"("Norway","Norge"|"France","France"|"Austria","Österreich&#44; AT"|"Italy","Italia"|)"
                          R"("Portugal","Portugal ""PT""")"));
  const auto lookup = [&](const char* field, const char* table, const char* value, const char* display) {
    Set(model, "lk_visits", field, FldP_EditTag, "SELECT");
    Set(model, "lk_visits", field, FldP_LookupSource, "Table");
    Set(model, "lk_visits", field, FldP_LinkTable, table);
    Set(model, "lk_visits", field, FldP_LinkFld, value);
    Set(model, "lk_visits", field, FldP_LinkDispFld, display);
  };
  lookup("region_id", "lk_regions", "region_id", "name");
  Set(model, "lk_visits", "region_id", FldP_Caption, "Region");
  Set(model, "lk_visits", "region_id", FldP_LinkDispFld2, "code");
  Set(model, "lk_visits", "region_id", FldP_LinkOrderFld, "name");
  Set(model, "lk_visits", "region_id", FldP_LinkOrderType, "DESC");
  Set(model, "lk_visits", "region_id", FldP_LinkFilter, "name <> 'Hidden'");
  Set(model, "lk_visits", "region_id", FldP_AutoFill, true);
  Set(model, "lk_visits", "region_id", FldP_AutoFillTargetFields, "code");
  Set(model, "lk_visits", "region_id", FldP_AutoFillSourceFields, "code");
  lookup("city_id", "lk_cities", "city_id", "name");
  Set(model, "lk_visits", "city_id", FldP_Caption, "City");
  Set(model, "lk_visits", "city_id", FldP_ParentFld1, "region_id");
  Set(model, "lk_visits", "city_id", FldP_FilterFld1, "region_id");
  // A lookup kept from another table names a column this one lacks: dropped, not run.
  lookup("region2_id", "lk_regions", "region_id", "population");
  // A text box suggesting words, drawn by a template, in a list of its own size; any text goes.
  const QString n = "lk_notes";
  Set(model, n, "word", FldP_EditTag, "TEXT");
  Set(model, n, "word", FldP_LookupSource, "Table");
  Set(model, n, "word", FldP_LinkTable, "lk_words");
  Set(model, n, "word", FldP_LinkFld, "word");
  Set(model, n, "word", FldP_LinkDispFld, "word");
  Set(model, n, "word", FldP_LinkDispFld2, "tag");
  Set(model, n, "word", FldP_OptionTemplate, R"(<i>{word}</i> [{tag}])");
  Set(model, n, "word", FldP_DropdownWidth, 230);
  Set(model, n, "word", FldP_DropdownHeight, 70);
  if (kind != "sqlite") return;
  const QString t = "lk_picks";
  for (const char* f : {"cities", "city_id"}) {
    Set(model, t, f, FldP_EditTag, "SELECT");
    Set(model, t, f, FldP_LookupSource, "Table");
    Set(model, t, f, FldP_LinkTable, "lk_cities");
    Set(model, t, f, FldP_LinkFld, "city_id");
    Set(model, t, f, FldP_LinkDispFld, "name");
  }
  Set(model, t, "cities", FldP_SelectMulti, true);
  Set(model, t, "cities", FldP_SelectSize, 4);
  Set(model, t, "city_id", FldP_ModalLookup, true);
  Set(model, t, "city_id", FldP_ModalLookupPageSize, 2);
  Set(model, t, "tags", FldP_EditTag, "SELECT");
  Set(model, t, "tags", FldP_LookupSource, "Values");
  Set(model, t, "tags", FldP_SelectMulti, true);
  Set(model, t, "tags", FldP_UserValues, R"("a","Alpha"|"b","Beta"|"c","Gamma")");
  Set(model, t, "shade", FldP_EditTag, "RADIO");
  Set(model, t, "shade", FldP_LookupSource, "Values");
  Set(model, t, "shade", FldP_UserValues, R"("dark","<b>Dark</b>"|"light","Light")");
  Set(model, t, "shade", FldP_OptionTemplate, R"(<span class="shade" data-v="{value}">{text}</span>)");
  const QString c = "lk_choices";
  Set(model, c, "shade", FldP_EditTag, "RADIO");
  Set(model, c, "shade", FldP_LookupSource, "Values");
  Set(model, c, "shade", FldP_UserValues, R"("a","A"|"b","B"|"c","C")");
  Set(model, c, "shade", FldP_RepeatColumns, 2);
  Set(model, c, "sizes", FldP_EditTag, "CHECKBOX");
  Set(model, c, "sizes", FldP_LookupSource, "Values");
  Set(model, c, "sizes", FldP_UserValues, R"("s","Small"|"m","Medium"|"l","Large")");
  Set(model, c, "sizes", FldP_RepeatColumns, 0);
  Set(model, c, "extras", FldP_EditTag, "SELECT");
  Set(model, c, "extras", FldP_LookupSource, "Values");
  Set(model, c, "extras", FldP_SelectMulti, true);
  Set(model, c, "extras", FldP_UserValues, R"("x","<X>"|"y","Y"|"z","Z")");
  Set(model, c, "extras", FldP_Dropdown, true);
  Set(model, c, "extras", FldP_DropdownWidth, 120);
  Set(model, c, "extras", FldP_DropdownHeight, 90);
  Set(model, c, "extras", FldP_RepeatColumns, 3);
  Set(model, c, "city_id", FldP_EditTag, "SELECT");
  Set(model, c, "city_id", FldP_LookupSource, "Table");
  Set(model, c, "city_id", FldP_LinkTable, "lk_cities");
  Set(model, c, "city_id", FldP_LinkFld, "city_id");
  Set(model, c, "city_id", FldP_LinkDispFld, "name");
  Set(model, c, "city_id", FldP_LinkDispFld2, "region_id");
  Set(model, c, "city_id", FldP_DropdownWidth, 150);
  Set(model, c, "city_id", FldP_OptionTemplate, R"(<b>{NAME}</b> &lt;{city_id}&gt; in {region_id} {text} {other})");
  Set(model, "lk_labels", "size", FldP_EditTag, "SELECT");
  Set(model, "lk_labels", "size", FldP_LookupSource, "Values");
  Set(model, "lk_labels", "size", FldP_UserValues, R"("s","Small"|"m","Medium")");
  model.Project()->Language().SetFieldCaption("de-DE", "lk_labels", "size", "FldTagCaption2", "Mittel");
}

namespace {

// The JSON choices the add page's lookup handler answers.
QJsonArray Choices(Http& http, const QString& url) {
  const Response r = http.Get(url);
  EXPECT_EQ(r.status, 200) << url.toStdString() << r.body.toStdString();
  return QJsonDocument::fromJson(r.body.toUtf8()).array();
}

QStringList Texts(const QJsonArray& choices) {
  QStringList texts;
  for (const QJsonValue& c : choices) texts << c["text"].toString();
  return texts;
}

// On a server's site: names in the list, a child's choices, a lookup search taken literally and
// a posted value outside the lookup refused, in the server's own SQL.
void LookupsWorkOnTheServer(const QString& kind, const std::function<QString(const QString&)>& url) {
  Http http;
  const auto rows = TableRows(http.Get(url("/LkVisits")).body);
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].mid(1, 2), QStringList({"North, N", "Mid_town"}));
  const QString lookup = "/LkVisits/Create?handler=Lookup&";
  EXPECT_EQ(Texts(Choices(http, url(lookup + "field=CityId&Item.RegionId=2"))), QStringList({"100% Bay", "Harbour"}));
  EXPECT_EQ(Texts(Choices(http, url(lookup + "field=CityId&Item.RegionId=1&q=%25"))), QStringList({"50% Town"}));
  EXPECT_EQ(Texts(Choices(http, url(lookup + "field=RegionId&q=O"))), QStringList({"South, S", "North, N"}));
  Response r = Submit(http, url("/LkVisits/Create"),
                      {{"Item.VisitId", "7"}, {"Item.RegionId", "1"}, {"Item.CityId", "20"}, {"Item.Note", "posted"}});
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(FieldMessage(r.body, "Item.CityId"), "City: choose one of the listed values.");
  r = Submit(http, url("/LkVisits/Create"),
             {{"Item.VisitId", "7"}, {"Item.RegionId", "2"}, {"Item.CityId", "20"}, {"Item.Note", "posted"}});
  EXPECT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Value(kind, "SELECT city_id FROM lk_visits WHERE note = 'posted'"), "20");
  Exec(kind, "DELETE FROM lk_visits WHERE note = 'posted'");
}

// A text box suggesting a lookup's words: the handler answers the words holding the typed text
// (taken literally, drawn by the template with the words encoded), and whatever is typed is
// stored as typed.
void SuggestionsWork(const QString& kind, const std::function<QString(const QString&)>& url) {
  Http http;
  const Response form = http.Get(url("/LkNotes/Create"));
  ASSERT_EQ(form.status, 200);
  const QString box = QRegularExpression(R"(<(input|select)[^>]*name="Item.Word"[^>]*>)").match(form.body).captured(0);
  EXPECT_TRUE(box.startsWith("<input") && box.contains(R"(data-suggest="Word")") && box.contains(R"(data-min-width="230")") &&
              box.contains(R"(data-max-height="70")"))
      << box.toStdString();
  EXPECT_FALSE(form.body.contains("Office")) << "the words come by the handler only";
  EXPECT_TRUE(form.body.contains(R"(src="/js/lookups.js)"));

  const auto Suggested = [&](const QString& typed) {
    QStringList found;
    for (const QJsonValue& c : Choices(http, url("/LkNotes/Create?handler=Lookup&field=Word&q=" + QUrl::toPercentEncoding(typed))))
      found << c["value"].toString() + " = " + c["html"].toString();
    return found;
  };
  struct Case {
    const char* typed;
    QStringList suggested;
  } cases[] = {
      {"OFF", {"50% off = <i>50% off</i> [a]", "Office = <i>Office</i> [b]"}},
      {"%", {"50% off = <i>50% off</i> [a]"}},
      {"<b>", {"<b>bold</b> & co = <i>&lt;b&gt;bold&lt;/b&gt; &amp; co</i> [c]"}},
      {"_", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Suggested(c.typed), c.suggested) << c.typed;

  // Not one of the words, nor a wildcard for them: stored as typed; a word as well.
  for (const char* typed : {"Freely 100%", "Office"}) {
    const Response r = Submit(http, url("/LkNotes/Create"), {{"Item.NoteId", "5"}, {"Item.Word", typed}});
    EXPECT_EQ(r.status, 302) << typed << r.body.toStdString();
    EXPECT_EQ(Value(kind, "SELECT word FROM lk_notes"), typed);
    Exec(kind, "DELETE FROM lk_notes");
  }
}

}  // namespace

TEST_F(SitePostgreSQL, LookupsWorkInTheServersOwnSql) {
  LookupsWorkOnTheServer(Kind, [](const QString& path) { return Url(path); });
}

TEST_F(SiteMariaDB, LookupsWorkInTheServersOwnSql) {
  LookupsWorkOnTheServer(Kind, [](const QString& path) { return Url(path); });
}

TEST_F(SiteSqlite, ATextBoxSuggestsItsLookupsWordsAndStoresWhatIsTyped) {
  SuggestionsWork(Kind, [](const QString& path) { return Url(path); });
}

TEST_F(SitePostgreSQL, ATextBoxSuggestsItsLookupsWordsAndStoresWhatIsTyped) {
  SuggestionsWork(Kind, [](const QString& path) { return Url(path); });
}

TEST_F(SiteMariaDB, ATextBoxSuggestsItsLookupsWordsAndStoresWhatIsTyped) {
  SuggestionsWork(Kind, [](const QString& path) { return Url(path); });
}

TEST_F(SiteSqlite, LookupsShowTheirDisplayFieldsInTheOrderAndUnderTheFilterSet) {
  Http http;
  const auto rows = TableRows(http.Get(Url("/LkVisits")).body);
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].mid(1, 3), QStringList({"North, N", "Mid_town", "N"}));
  EXPECT_EQ(rows[1].mid(1, 3), QStringList({"South, S", "100% Bay", "S"}));
  // The lookup naming a missing column shows the plain value.
  EXPECT_EQ(rows[0][4], "2");
  const Response view = http.Get(Url("/LkVisits/Details?k0=2"));
  EXPECT_TRUE(view.body.contains("South, S")) << view.body.toStdString();

  // The add form: the regions by name descending without the hidden one; no city before a region is chosen.
  const Response form = http.Get(Url("/LkVisits/Create"));
  const QString body = form.body;
  const qsizetype south = body.indexOf(R"(<option value="2">South, S</option>)");
  const qsizetype north = body.indexOf(R"(<option value="1">North, N</option>)");
  const qsizetype east = body.indexOf(R"(<option value="4">East</option>)");
  ASSERT_GE(south, 0) << body.toStdString();
  EXPECT_TRUE(south < north && north < east);
  EXPECT_FALSE(body.contains("Hidden"));
  EXPECT_FALSE(body.contains("Harbour") || body.contains("Plain"));
  EXPECT_TRUE(body.contains(R"(name="Item.Region2Id")"));
  EXPECT_FALSE(body.contains(QRegularExpression(R"(<select[^>]*Item\.Region2Id)"))) << "the dropped lookup is a plain input";
}

// The list shows a value's label in the visitor's language, also after a visitor of the other
// language had the same list (the labels of a field's own values are kept per language).
TEST_F(SiteSqlite, AValuesLabelFollowsTheVisitorsLanguage) {
  const struct {
    const char* lang;
    QString medium;
  } cases[] = {{"de-DE", "Mittel"}, {"en-US", "Medium"}, {"de-DE", "Mittel"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    Http http;
    const Response list = http.Get(Url(QString("/LkLabels?lang=%1").arg(c.lang)));
    ASSERT_EQ(list.status, 200);
    const auto rows = TableRows(list.body);
    ASSERT_EQ(rows.size(), 2) << list.body.toStdString();
    EXPECT_TRUE(rows[0].contains(c.medium)) << rows[0].join('|').toStdString();
    EXPECT_TRUE(rows[1].contains("Small")) << rows[1].join('|').toStdString();
  }
}

TEST_F(SiteSqlite, AChildLookupOffersOnlyTheChildrenOfTheChosenParent) {
  Http http;
  const auto Lookup = [](const QString& query) { return Url("/LkVisits/Create?handler=Lookup&" + query); };
  // By script: the page's handler answers the children of the region in the query.
  EXPECT_EQ(Texts(Choices(http, Lookup("field=CityId&Item.RegionId=1"))), QStringList({"50% Town", "Mid_town", "Plain"}));
  EXPECT_EQ(Texts(Choices(http, Lookup("field=CityId&Item.RegionId=2"))), QStringList({"100% Bay", "Harbour"}));
  EXPECT_TRUE(Choices(http, Lookup("field=CityId&Item.RegionId=" + QUrl::toPercentEncoding("1 OR 1=1"))).isEmpty());
  EXPECT_EQ(http.Get(Url("/LkVisits/Create?handler=Lookup&field=Note")).status, 404);
  // Without script: the reload button posts the form and gets it back with the region's cities.
  const Response reload = Submit(http, Url("/LkVisits/Create?handler=Reload"), {{"Item.RegionId", "2"}});
  ASSERT_EQ(reload.status, 200);
  EXPECT_TRUE(reload.body.contains(R"(<option value="20">Harbour</option>)")) << reload.body.toStdString();
  EXPECT_FALSE(reload.body.contains("Plain"));
  EXPECT_EQ(Db("SELECT COUNT(*) FROM lk_visits"), "2") << "a reload saves nothing";

  // Choosing a region fills only the configured field from its record.
  const Response fill = http.Get(Url("/LkVisits/Create?handler=Lookup&field=RegionId&fill=true&Item.RegionId=2"));
  EXPECT_EQ(QJsonDocument::fromJson(fill.body.toUtf8()).object(), QJsonObject({{"Item_Code", "S"}})) << fill.body.toStdString();
}

TEST_F(SiteSqlite, APostedValueOutsideItsLookupIsRefused) {
  Http http;
  struct Case {
    const char* region;
    const char* city;
    const char* refused;  // the field whose message the form shows, or none
  } cases[] = {
      {"1", "20", "Item.CityId"},    // a city of another region
      {"3", "30", "Item.RegionId"},  // a region the lookup's filter leaves out
      {"9", "", "Item.RegionId"},    // no such region
      {"2", "20", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.region) + "/" + c.city);
    const QString before = Db("SELECT COUNT(*) FROM lk_visits");
    const Response r = Submit(http, Url("/LkVisits/Create"),
                              {{"Item.RegionId", c.region}, {"Item.CityId", c.city}, {"Item.Note", "posted"}});
    if (c.refused) {
      EXPECT_EQ(r.status, 200);
      EXPECT_EQ(FieldMessage(r.body, c.refused),
                QString(c.refused == QString("Item.CityId") ? "City" : "Region") + ": choose one of the listed values.");
      EXPECT_EQ(Db("SELECT COUNT(*) FROM lk_visits"), before);
    } else {
      EXPECT_EQ(r.status, 302) << r.body.toStdString();
      EXPECT_EQ(Db("SELECT region_id || '/' || city_id FROM lk_visits WHERE note = 'posted'"), "2/20");
    }
  }
  Exec("sqlite", "DELETE FROM lk_visits WHERE note = 'posted'");
  // A user value outside the field's own list.
  auto fields = FormFields(http.Get(Url("/Customers/Edit?k0=3")).body);
  for (auto& f : fields)
    if (f.first == "Item.Country") f.second = "Atlantis";
  const Response r = http.Post(Url("/Customers/Edit?k0=3"), fields);
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(FieldMessage(r.body, "Item.Country").endsWith(": choose one of the listed values.")) << r.body.toStdString();
  EXPECT_EQ(Db("SELECT country FROM customers WHERE customer_id = 3"), "Austria");
}

TEST_F(SiteSqlite, ALookupSearchTakesItsTextLiterally) {
  Http http;
  const auto Lookup = [](const QString& query) { return Url("/LkVisits/Create?handler=Lookup&" + query); };
  EXPECT_EQ(Texts(Choices(http, Lookup("field=CityId&Item.RegionId=1&q=%25"))), QStringList({"50% Town"}));
  EXPECT_EQ(Texts(Choices(http, Lookup("field=CityId&Item.RegionId=1&q=_"))), QStringList({"Mid_town"}));
  EXPECT_EQ(Texts(Choices(http, Lookup("field=CityId&Item.RegionId=1&q=TOWN"))), QStringList({"50% Town", "Mid_town"}));
  EXPECT_EQ(Texts(Choices(http, Lookup("field=RegionId&q=o"))), QStringList({"South, S", "North, N"}));
  EXPECT_TRUE(Choices(http, Lookup("field=RegionId&q=o&p=2")).isEmpty());
}

TEST_F(SiteSqlite, ASelectOfSeveralStoresTheChosenValuesAsOneListCheckedOnTheServer) {
  Http http;
  const Response form = http.Get(Url("/LkPicks/Edit?k0=1"));
  ASSERT_EQ(form.status, 200);
  const QString select = QRegularExpression(R"(<select[^>]*name="Item.Cities"[^>]*>)").match(form.body).captured(0);
  EXPECT_TRUE(select.contains("multiple") && select.contains(R"(size="4")")) << select.toStdString();
  EXPECT_TRUE(form.body.contains(QRegularExpression(R"(<option value="21" selected="selected">100% Bay</option>)"))) << form.body.toStdString();
  // The list shows each chosen value by its name.
  const auto rows = TableRows(http.Get(Url("/LkPicks")).body);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_TRUE(rows[0].contains("50% Town, 100% Bay")) << rows[0].join("|").toStdString();
  EXPECT_TRUE(rows[0].contains("Beta, Alpha")) << rows[0].join("|").toStdString();

  const auto post = [&](const QList<QPair<QString, QString>>& chosen) {
    QList<QPair<QString, QString>> fields;
    for (const auto& f : FormFields(form.body))
      if (f.first != "Item.Cities" && f.first != "Item.Tags") fields << f;
    return http.Post(Url("/LkPicks/Edit?k0=1"), fields + chosen);
  };
  Response r = post({{"Item.Cities", "11"}, {"Item.Cities", "20"}, {"Item.Tags", "c"}, {"Item.Tags", "a"}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Db("SELECT cities || '|' || tags FROM lk_picks WHERE pick_id = 1"), "11,20|c,a");
  // One value outside the lookup, or outside the field's own values, refuses the whole post.
  struct Case {
    const char* field;
    QList<QPair<QString, QString>> chosen;
  } cases[] = {
      {"Item.Cities", {{"Item.Cities", "11"}, {"Item.Cities", "99"}, {"Item.Tags", "a"}}},
      {"Item.Cities", {{"Item.Cities", "11,99"}, {"Item.Tags", "a"}}},
      {"Item.Tags", {{"Item.Cities", "11"}, {"Item.Tags", "a"}, {"Item.Tags", "z"}}},
  };
  for (const Case& c : cases) {
    r = post(c.chosen);
    EXPECT_EQ(r.status, 200) << c.field;
    EXPECT_TRUE(FieldMessage(r.body, c.field).endsWith(": choose one of the listed values.")) << c.field << r.body.toStdString();
  }
  EXPECT_EQ(Db("SELECT cities || '|' || tags FROM lk_picks WHERE pick_id = 1"), "11,20|c,a");
}

TEST_F(SiteSqlite, AModalLookupSearchesItsListAPageAtATime) {
  Http http;
  const Response form = http.Get(Url("/LkPicks/Create"));
  // Without script the field is a plain select of every choice; the script's modal list reads
  // the handler by the field's page size.
  const QString select = QRegularExpression(R"(<select[^>]*name="Item.CityId"[^>]*>)").match(form.body).captured(0);
  EXPECT_TRUE(select.contains(R"(data-modal="CityId")") && select.contains(R"(data-page-size="2")")) << select.toStdString();
  EXPECT_TRUE(form.body.contains(R"(<option value="30">Secret</option>)"));
  EXPECT_TRUE(form.body.contains(R"(src="/js/lookups.js)")) << form.body.toStdString();
  const auto Lookup = [](const QString& query) { return Url("/LkPicks/Create?handler=Lookup&field=CityId&" + query); };
  struct Case {
    const char* query;
    QStringList texts;
  } cases[] = {
      {"q=&p=1", {"100% Bay", "50% Town"}},
      {"q=&p=3", {"Plain", "Secret"}},
      {"q=&p=4", {}},
      {"q=%25", {"100% Bay", "50% Town"}},
      {"q=%25&p=2", {}},
      {"q=t&p=2", {"Secret"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Texts(Choices(http, Lookup(c.query))), c.texts) << c.query;
}

TEST_F(SiteSqlite, TheBrowserPicksAModalLookupFromItsSearchedList) {
  const QString profile = SitesDir() + "/sqlite/chromium-modal";
  QDir(profile).removeRecursively();
  const Outcome r = RunProgram("node", {testsupport::SourceDir() + "/tests/fixtures/site/browser/modal-pick.js",
                                        Url("/LkPicks/Create"), profile, "Item_CityId", "_"},
                               {}, {}, 120000);
  ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
  const QJsonObject result = QJsonDocument::fromJson(r.out.trimmed().toUtf8()).object();
  // "_" taken literally: only the one city whose name holds it.
  EXPECT_EQ(result["shown"].toArray(), QJsonArray({"Mid_town"})) << r.out.toStdString();
  EXPECT_EQ(result["chosen"].toString(), "11");
  EXPECT_TRUE(result["closed"].toBool());
}

TEST_F(SiteSqlite, AModalLookupIsPickedWithoutScriptOnAPlainPageThatLinksBackToTheForm) {
  Http http;
  // The form offers the pick page where script does not run.
  const Response form = http.Get(Url("/LkPicks/Edit?k0=1"));
  const QString link = QRegularExpression(R"x(<noscript><p class="lookup-pick"><a href="([^"]+)">)x").match(form.body).captured(1);
  ASSERT_EQ(link, "/LkPicks/Edit?k0=1&amp;handler=Pick&amp;field=CityId") << form.body.toStdString();
  const auto links = [](const QString& html) {
    QStringList found;
    const QString list = QRegularExpression(R"(<ul class="lookup-choices">[\s\S]*?</ul>)").match(html).captured(0);
    for (const auto& m : QRegularExpression(R"x(<li><a href="([^"]+)">([^<]*)</a></li>)x").globalMatch(list))
      found << m.captured(2) + " " + m.captured(1);
    return found;
  };
  struct Case {
    const char* query;
    QStringList choices;
    bool previous, next;
  } cases[] = {
      // "%" taken literally; a page of the field's two choices at a time.
      {"q=%25", {"100% Bay /LkPicks/Edit?k0=1&amp;Item.CityId=21", "50% Town /LkPicks/Edit?k0=1&amp;Item.CityId=10"}, false, true},
      {"q=t&p=2", {"Secret /LkPicks/Edit?k0=1&amp;Item.CityId=30"}, true, false},
      {"q=%3Cnone%3E", {}, false, false},
  };
  for (const Case& c : cases) {
    const Response r = http.Get(Url(QString("/LkPicks/Edit?k0=1&handler=Pick&field=CityId&") + c.query));
    ASSERT_EQ(r.status, 200) << c.query;
    EXPECT_EQ(links(r.body), c.choices) << c.query;
    EXPECT_FALSE(r.body.contains(R"(<form method="post")")) << "the pick page stands in for the form";
    EXPECT_TRUE(r.body.contains(R"(<input type="hidden" name="k0" value="1" />)")) << "the search keeps the record";
    EXPECT_EQ(r.body.contains(">Previous</a>"), c.previous) << c.query;
    EXPECT_EQ(r.body.contains(">Next</a>"), c.next) << c.query;
    EXPECT_TRUE(r.body.contains(R"(<a class="button secondary" href="/LkPicks/Edit?k0=1">Back to the form</a>)")) << c.query;
  }
  EXPECT_TRUE(http.Get(Url("/LkPicks/Edit?k0=1&handler=Pick&field=CityId&q=%3Cnone%3E")).body.contains(R"(value="&lt;none&gt;")"));
  EXPECT_EQ(http.Get(Url("/LkPicks/Edit?k0=1&handler=Pick&field=Shade")).status, 404) << "no modal lookup of that name";

  // The link back opens the form with the choice made; the post checks it as ever.
  const Response back = http.Get(Url("/LkPicks/Edit?k0=1&Item.CityId=30"));
  EXPECT_TRUE(back.body.contains(R"(<option selected="selected" value="30">Secret</option>)")) << back.body.toStdString();
  const Response added = http.Get(Url("/LkPicks/Create?Item.CityId=21"));
  EXPECT_TRUE(added.body.contains(R"(<option selected="selected" value="21">100% Bay</option>)")) << added.body.toStdString();
  QList<QPair<QString, QString>> fields;
  for (const auto& f : FormFields(back.body))
    if (f.first != "Item.CityId") fields << f;
  const Response refused = http.Post(Url("/LkPicks/Edit?k0=1"), fields + QList<QPair<QString, QString>>{{"Item.CityId", "99"}});
  EXPECT_EQ(refused.status, 200);
  EXPECT_EQ(Db("SELECT city_id FROM lk_picks WHERE pick_id = 1"), "12");
}

TEST_F(SiteSqlite, ARadioListDrawsItsOptionTemplateWithEncodedValues) {
  Http http;
  const Response form = http.Get(Url("/LkPicks/Edit?k0=1"));
  EXPECT_TRUE(form.body.contains(R"(<span class="shade" data-v="dark">&lt;b&gt;Dark&lt;/b&gt;</span>)")) << form.body.toStdString();
  EXPECT_TRUE(form.body.contains(R"(<span class="shade" data-v="light">Light</span>)"));
  EXPECT_FALSE(form.body.contains("<b>Dark"));
}

TEST_F(SiteSqlite, ChoiceListsKeepTheirColumnsAndDropDowns) {
  Http http;
  const Response form = http.Get(Url("/LkChoices/Edit?k0=1"));
  ASSERT_EQ(form.status, 200);
  const QString& h = form.body;
  const auto element = [&](const QString& start) { return QRegularExpression(start + "[^>]*>").match(h).captured(0); };
  // A radio list of two columns; a check-box list flowing on one line; each option its box.
  EXPECT_TRUE(element(R"(<span class="choice-list radio-list" id="Item_Shade")").contains("grid-template-columns:repeat(2,auto)")) << h.toStdString();
  EXPECT_TRUE(element(R"(<span class="choice-list check-list" id="Item_Sizes")").contains(R"(style="display:inline")"));
  EXPECT_TRUE(h.contains(R"(<input type="radio" name="Item.Shade" value="b" checked="checked" />)"));
  for (const char* v : {"m", "l"})
    EXPECT_TRUE(h.contains(QString(R"(<input type="checkbox" name="Item.Sizes" value="%1" checked="checked" />)").arg(v))) << v;
  EXPECT_TRUE(h.contains(R"(<input type="checkbox" name="Item.Sizes" value="s" />)"));
  // A select of several in a drop-down: check boxes in a disclosure whose list keeps to its
  // pixels, its summary the chosen labels.
  EXPECT_TRUE(h.contains(QRegularExpression(R"(<details class="choice-dropdown" id="Item_Extras">\s*<summary>Y</summary>)"))) << h.toStdString();
  EXPECT_TRUE(element(R"(<div class="choice-list")").contains("min-width:120px;max-height:90px;overflow-y:auto;display:inline-grid;grid-template-columns:repeat(3,auto)"));
  EXPECT_TRUE(h.contains(R"(<input type="checkbox" name="Item.Extras" value="x" /> &lt;X&gt;</label>)"));
  EXPECT_FALSE(h.contains(R"(name="Item.Extras" multiple)"));
  // A select's options by its template: the text alone, the lookup row's fields by name
  // filled, encoded once; an unknown name stays as written.
  const QString select = element(R"(<select[^>]*name="Item.CityId")");
  EXPECT_TRUE(select.contains(R"(style="min-width:150px")")) << select.toStdString();
  EXPECT_TRUE(h.contains(R"(<option value="21" selected="selected">100% Bay &lt;21&gt; in 2 100% Bay, 2 {other}</option>)")) << h.toStdString();
  EXPECT_TRUE(h.contains(R"(<option value="10">50% Town &lt;10&gt; in 1 50% Town, 1 {other}</option>)"));

  // The lists post as their controls do; the server still checks each value.
  const auto post = [&](const QList<QPair<QString, QString>>& chosen) {
    QList<QPair<QString, QString>> fields;
    for (const auto& f : FormFields(h))
      if (!QStringList{"Item.Shade", "Item.Sizes", "Item.Extras"}.contains(f.first)) fields << f;
    return http.Post(Url("/LkChoices/Edit?k0=1"), fields + chosen);
  };
  Response r = post({{"Item.Shade", "c"}, {"Item.Sizes", "s"}, {"Item.Sizes", "l"}, {"Item.Extras", "x"}, {"Item.Extras", "z"}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Db("SELECT shade || '|' || sizes || '|' || extras FROM lk_choices WHERE choice_id = 1"), "c|s,l|x,z");
  r = post({{"Item.Shade", "c"}, {"Item.Sizes", "s"}, {"Item.Sizes", "xl"}, {"Item.Extras", "x"}});
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(FieldMessage(r.body, "Item.Sizes").endsWith(": choose one of the listed values.")) << r.body.toStdString();
  EXPECT_EQ(Db("SELECT sizes FROM lk_choices WHERE choice_id = 1"), "s,l");
}

TEST_F(SiteSqlite, TheBrowserSuggestsWordsAsTheVisitorTypesAndTakesAnyText) {
  const QString profile = SitesDir() + "/sqlite/chromium-suggest";
  QDir(profile).removeRecursively();
  const Outcome r = RunProgram("node", {testsupport::SourceDir() + "/tests/fixtures/site/browser/suggest-type.js",
                                        Url("/LkNotes/Create"), profile, "Item_Word"},
                               {}, {}, 120000);
  ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
  const QJsonObject result = QJsonDocument::fromJson(r.out.trimmed().toUtf8()).object();
  const std::string out = r.out.toStdString();
  EXPECT_EQ(result["typed"].toArray(), QJsonArray({"50% off [a]", "Office [b]"})) << out;
  EXPECT_EQ(result["markup"].toString(), "<i>50% off</i> [a]") << out;
  EXPECT_EQ(result["limits"].toArray(), QJsonArray({"230px", "70px"})) << out;
  EXPECT_EQ(result["byKeys"].toString(), "Office") << out;
  EXPECT_TRUE(result["closedByKeys"].toBool()) << out;
  // "%" taken literally: only the word that holds one.
  EXPECT_EQ(result["percent"].toArray(), QJsonArray({"50% off [a]"})) << out;
  EXPECT_EQ(result["byMouse"].toString(), "50% off") << out;
  EXPECT_FALSE(result["freeShown"].toBool()) << out;
  EXPECT_EQ(result["posted"].toString(), "/LkNotes") << out;
  EXPECT_EQ(Db("SELECT word FROM lk_notes"), "Freely 7");
  Exec("sqlite", "DELETE FROM lk_notes");
}

}  // namespace sitetest
