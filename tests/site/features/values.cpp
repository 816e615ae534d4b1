// Values on the shared sites: keys of every type found again exactly, single-precision numbers
// at their own precision. The setup step and the tests.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <functional>
#include <QUrl>

#include "projectmodel/core/tmodelchart.h"
#include "site/sitefixture.h"

namespace sitetest {

namespace {

// Two rows whose keys differ only in the last digit of one part: a key that loses a fraction,
// an offset or a character finds the other row or none.
const char* const kName = "a/b?c&d=e#f %+\"'<>\u00e9\u2028z";

}  // namespace

// A table with a rule of each kind the database refuses a change by.
QStringList RefusalTables(const QString& kind) {
  const bool sqlite = kind == "sqlite";
  if (!sqlite) {
    Exec(kind, "DROP TABLE IF EXISTS site_refusals");
    Exec(kind, "DROP TABLE IF EXISTS site_groups");
  }
  Exec(kind, "CREATE TABLE site_groups (id INTEGER PRIMARY KEY, name VARCHAR(20))");
  Exec(kind, QString("CREATE TABLE site_refusals (id INTEGER PRIMARY KEY, code VARCHAR(20) UNIQUE, "
                     "category INTEGER%1, price NUMERIC(8,2) CHECK (price > 0)%2)")
                 .arg(sqlite ? " REFERENCES site_groups (id)" : "", sqlite ? "" : ", FOREIGN KEY (category) REFERENCES site_groups (id)"));
  Exec(kind, "INSERT INTO site_groups VALUES (1, 'one'), (2, 'two')");
  Exec(kind, "INSERT INTO site_refusals VALUES (1, 'A-1', 1, 5)");
  return {"site_groups", "site_refusals"};
}

// A date-time beyond milliseconds outside the key.
QString MomentsTable(const QString& kind) {
  if (kind != "sqlite") Exec(kind, "DROP TABLE IF EXISTS site_moments");
  Exec(kind, QString("CREATE TABLE site_moments (id INTEGER PRIMARY KEY, at %1, note VARCHAR(20))")
                 .arg(kind == "postgresql" ? "TIMESTAMP(6)" : kind == "mysql" ? "DATETIME(6)" : "DATETIME"));
  Exec(kind, "INSERT INTO site_moments VALUES (1, '2026-03-04 05:06:07.654321', 'first')");
  return "site_moments";
}

// A date and a date-time (with an offset on PostgreSQL) shown in the visitor's culture: one with
// microseconds, one on the whole second.
QString DatesTable(const QString& kind) {
  if (kind != "sqlite") Exec(kind, "DROP TABLE IF EXISTS site_dates");
  Exec(kind, QString("CREATE TABLE site_dates (id INTEGER PRIMARY KEY, day DATE, at %1)")
                 .arg(kind == "postgresql" ? "TIMESTAMPTZ" : kind == "mysql" ? "DATETIME(6)" : "DATETIME"));
  const QString offset = kind == "postgresql" ? "+02" : "";
  Exec(kind, QString("INSERT INTO site_dates VALUES (1, '2026-03-04', '2026-03-04 05:06:07.654321%1'), "
                     "(2, '2026-12-25', '2026-12-25 17:00:00%1')").arg(offset));
  return "site_dates";
}

QStringList ValuesTables(const QString& kind) {
  const QStringList refusals = RefusalTables(kind) + QStringList{MomentsTable(kind), DatesTable(kind)};
  Exec(kind, "DROP TABLE IF EXISTS site_keys");
  Exec(kind, "DROP TABLE IF EXISTS site_floats");
  const QString name = QString::fromUtf8(kName).replace("'", "''");
  if (kind == "postgresql") {
    Exec(kind, "CREATE TABLE site_keys (stamp TIMESTAMPTZ, local TIMESTAMP, day DATE, at TIME, amount NUMERIC(12,4), "
               "code UUID, name TEXT, note TEXT, PRIMARY KEY (stamp, local, day, at, amount, code, name))");
    for (const char* last : {"6", "7"})
      Exec(kind, QString("INSERT INTO site_keys VALUES ('2026-03-04 05:06:07.12345%1+02', '2026-03-04 05:06:07.65432%1', "
                         "'2026-03-04', '23:59:59.99999%1', 1234.567%1, 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a1%1', '%2%1', 'row %1')")
                     .arg(last, name));
    Exec(kind, "CREATE TABLE site_floats (id INTEGER PRIMARY KEY, weight REAL, ratio FLOAT4 NOT NULL)");
  } else if (kind == "mysql") {
    Exec(kind, "CREATE TABLE site_keys (stamp DATETIME(6), day DATE, amount DECIMAL(12,4), code UUID, name VARCHAR(60) CHARACTER SET utf8mb4, "
               "note VARCHAR(20), PRIMARY KEY (stamp, day, amount, code, name))");
    for (const char* last : {"6", "7"})
      Exec(kind, QString("INSERT INTO site_keys VALUES ('2026-03-04 05:06:07.12345%1', '2026-03-04', 1234.567%1, "
                         "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a1%1', '%2%1', 'row %1')")
                     .arg(last, name));
    Exec(kind, "CREATE TABLE site_floats (id INTEGER PRIMARY KEY, weight FLOAT, ratio FLOAT NOT NULL)");
  } else {
    Exec(kind, "CREATE TABLE site_keys (stamp DATETIME, name TEXT, note TEXT, PRIMARY KEY (stamp, name))");
    for (const char* last : {"6", "7"})
      Exec(kind, QString("INSERT INTO site_keys VALUES ('2026-03-04 05:06:07.12%1', '%2%1', 'row %1')").arg(last, name));
    // Texts the database keeps not NULL: one that may be empty, one its validation demands.
    Exec(kind, "CREATE TABLE site_texts (id INTEGER PRIMARY KEY, phone TEXT NOT NULL, name TEXT NOT NULL)");
    Exec(kind, "INSERT INTO site_texts VALUES (1, '', 'Ann')");
    return QStringList{"site_keys", "site_texts"} + refusals;
  }
  // 12345.67 has seven digits, more than MariaDB writes of a FLOAT.
  Exec(kind, "INSERT INTO site_floats VALUES (1, 32.38, 0.1), (2, 7.7, 1.3), (3, NULL, 2.05), (4, 12345.67, 0.1)");
  // Spatial columns: MariaDB's geometries, PostgreSQL's own geometric types.
  Exec(kind, "DROP TABLE IF EXISTS site_places");
  if (kind == "mysql") {
    Exec(kind, "CREATE TABLE site_places (id INTEGER PRIMARY KEY, spot POINT NOT NULL, area POLYGON, note VARCHAR(20))");
    Exec(kind, "INSERT INTO site_places VALUES (1, ST_GeomFromText('POINT(1 2)'), "
               "ST_GeomFromText('POLYGON((0 0,4 0,4 4,0 0))'), 'first')");
  } else {
    Exec(kind, "CREATE TABLE site_places (id INTEGER PRIMARY KEY, spot POINT NOT NULL, area BOX, note VARCHAR(20))");
    Exec(kind, "INSERT INTO site_places VALUES (1, '(1,2)', '((4,4),(0,0))', 'first')");
    // PostGIS: a geometry of a spatial reference, one of none, a geography, and a geometry whose
    // spatial reference is a check, as older PostGIS made them.
    Exec(kind, "CREATE EXTENSION IF NOT EXISTS postgis");
    Exec(kind, "DROP TABLE IF EXISTS site_gis");
    Exec(kind, "CREATE TABLE site_gis (id INTEGER PRIMARY KEY, spot geometry(Point, 4326) NOT NULL, shape geometry, "
               "place geography(Point, 4326), note VARCHAR(20), legacy geometry CHECK (ST_SRID(legacy) = 4326))");
    Exec(kind, "INSERT INTO site_gis VALUES (1, ST_GeomFromText('POINT(1 2)', 4326), "
               "ST_GeomFromText('LINESTRING(0 0,1 1)'), ST_GeogFromText('POINT(5 6)'), 'first', "
               "ST_GeomFromText('POINT(9 9)', 4326))");
    return QStringList{"site_keys", "site_floats", "site_places", "site_gis"} + refusals;
  }
  return QStringList{"site_keys", "site_floats", "site_places"} + refusals;
}

void SetUpValues(const QString& kind, TModel& model) {
  // The demo's texts that the suites' required checks use: the database keeps them not NULL and
  // their validation demands a value.
  if (kind == "sqlite")
    for (const auto& [table, field] : {std::pair{"customers", "company"}, {"guestbook", "entry"}})
      Set(model, table, field, FldP_ValidateRequired, true);
  Set(model, "site_refusals", "code", FldP_Caption, "Order code");
  Set(model, "site_refusals", "category", FldP_Caption, "Group");
  Set(model, "site_refusals", "price", FldP_Caption, "Unit price");
  if (kind == "sqlite") Set(model, "site_texts", "name", FldP_ValidateRequired, true);
  // A report of the dates grouped by day, each row's date-time listed.
  ASSERT_TRUE(model.AddReport("Dates by day", "site_dates")) << model.LastError().toStdString();
  SetObject(model, "Dates by day", TblP_ReportType, "summary");
  Set(model, "Dates by day", "id", FldP_List, false);
  Set(model, "Dates by day", "day", FldP_GroupSeq, 1);
  // A bar chart of the report by day: its categories are dates.
  ASSERT_TRUE(model.AddChart("DatesBars", "Dates by day")) << model.LastError().toStdString();
  const auto chart = Object(model, "Dates by day")->Charts().Find("DatesBars");
  ASSERT_TRUE(chart);
  const QList<QPair<int, QVariant>> settings = {
      {ChtP_Type, 1001}, {ChtP_XFieldName, "day"}, {ChtP_YFieldName, "id"}, {ChtP_SummaryFunction, "SUM"}};
  for (const auto& [p, v] : settings) EXPECT_TRUE(chart->Put(p, v)) << p;
  // The spatial texts are checked in the list's grid too.
  if (kind != "sqlite") SetObject(model, "site_places", TblP_GridEdit, true);
}

namespace {

// The row links of a list page, as the browser follows them.
QStringList Links(const QString& html, const QString& page) {
  QStringList links;
  static const QRegularExpression href(R"re(href="([^"]*)")re");
  for (auto m = href.globalMatch(html); m.hasNext();) {
    const QString link = HtmlText(m.next().captured(1));
    if (link.contains("/" + page + "?") && !links.contains(link)) links << link;
  }
  return links;
}

// Each row's details and edit pages are found through the list's links, and an edit saved
// unchanged but for its note keeps every key part as it was.
void KeysRoundTrip(const QString& kind, const std::function<QString(const QString&)>& url) {
  Http http;
  const Response list = http.Get(url("/SiteKeys"));
  ASSERT_EQ(list.status, 200) << list.body.left(2000).toStdString();
  const QStringList details = Links(list.body, "Details"), edits = Links(list.body, "Edit");
  ASSERT_EQ(details.size(), 2) << list.body.toStdString();
  ASSERT_EQ(edits.size(), 2);
  for (int i = 0; i < 2; ++i) {
    const Response view = http.Get(url(details[i]));
    ASSERT_EQ(view.status, 200) << details[i].toStdString();
    const QString note = view.body.contains("row 6") ? "row 6" : "row 7";
    EXPECT_NE(view.body.contains("row 6"), view.body.contains("row 7")) << details[i].toStdString();
    const Response edit = http.Get(url(edits[i]));
    ASSERT_EQ(edit.status, 200) << edits[i].toStdString();
    EXPECT_TRUE(edit.body.contains(note)) << edits[i].toStdString();
    auto fields = FormFields(edit.body);
    for (auto& f : fields)
      if (f.first == "Item.Note") f.second = "saved " + note.right(1);
    const Response saved = http.Post(url(edits[i]), fields);
    EXPECT_EQ(saved.status, 302) << saved.body.toStdString();
  }
  EXPECT_EQ(Value(kind, "SELECT COUNT(*) FROM site_keys WHERE note LIKE 'saved %'"), "2");
  const QString name = QString::fromUtf8(kName).replace("'", "''");
  EXPECT_EQ(Value(kind, "SELECT note FROM site_keys WHERE name = '" + name + "7'"), "saved 7");
  if (kind == "postgresql") {
    EXPECT_EQ(Value(kind, "SELECT note FROM site_keys WHERE stamp = '2026-03-04 03:06:07.123457+00' AND "
                          "local = '2026-03-04 05:06:07.654327' AND at = '23:59:59.999997' AND amount = 1234.5677"),
              "saved 7");
  } else if (kind == "mysql") {
    EXPECT_EQ(Value(kind, "SELECT note FROM site_keys WHERE stamp = '2026-03-04 05:06:07.123457' AND amount = 1234.5677"), "saved 7");
  } else {
    EXPECT_EQ(Value(kind, "SELECT note FROM site_keys WHERE stamp = '2026-03-04 05:06:07.127'"), "saved 7");
  }
  EXPECT_EQ(http.Get(url(QString(details[0]).replace(QRegularExpression("k0=[^&]*"), "k0=x"))).status, 404);
}

// A single-precision number is shown as it was written, on every page that shows it, and an
// edit saved unchanged keeps it.
void FloatsShowTheirOwnPrecision(const QString& kind, const std::function<QString(const QString&)>& url) {
  Http http;
  const Response list = http.Get(url("/SiteFloats"));
  ASSERT_EQ(list.status, 200) << list.body.left(2000).toStdString();
  const auto rows = TableRows(list.body);
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[0].mid(0, 3), (QStringList{"1", "32.38", "0.1"}));
  EXPECT_EQ(rows[1].mid(0, 3), (QStringList{"2", "7.7", "1.3"}));
  EXPECT_EQ(rows[2].mid(0, 3), (QStringList{"3", "", "2.05"}));
  EXPECT_EQ(rows[3].mid(0, 3), (QStringList{"4", "12345.67", "0.1"}));
  const QString single = kind == "postgresql" ? "REAL" : "FLOAT";
  for (const auto& [id, weight] : {std::pair{"1", "32.38"}, std::pair{"4", "12345.67"}}) {
    SCOPED_TRACE(weight);
    const Response view = http.Get(url(QString("/SiteFloats/Details?k0=") + id));
    ASSERT_EQ(view.status, 200);
    EXPECT_TRUE(view.body.contains(QString(">%1<").arg(weight))) << view.body.toStdString();
    EXPECT_TRUE(view.body.contains(">0.1<"));
    EXPECT_FALSE(view.body.contains("32.380001") || view.body.contains("12345.7<") || view.body.contains("12345.669"));
    const Response edit = http.Get(url(QString("/SiteFloats/Edit?k0=") + id));
    ASSERT_EQ(edit.status, 200);
    EXPECT_TRUE(edit.body.contains(QString(R"(value="%1")").arg(weight))) << edit.body.toStdString();
    const Response saved = http.Post(url(QString("/SiteFloats/Edit?k0=") + id), FormFields(edit.body));
    EXPECT_EQ(saved.status, 302) << saved.body.toStdString();
    EXPECT_EQ(Value(kind, QString("SELECT COUNT(*) FROM site_floats WHERE id = %1 AND weight = CAST(%2 AS %3) AND ratio = CAST(0.1 AS %3)")
                              .arg(id, weight, single)),
              "1");
  }
  Response saved = Submit(http, url("/SiteFloats/Edit?k0=2"), {{"Item.Id", "2"}, {"Item.Weight", "0.3"}, {"Item.Ratio", "4.25"}});
  EXPECT_EQ(saved.status, 302) << saved.body.toStdString();
  EXPECT_TRUE(http.Get(url("/SiteFloats/Details?k0=2")).body.contains(">0.3<"));
}

// An empty text in a column that may not be NULL saves (back) as an empty text, unless the
// field's validation demands a value.
TEST_F(SiteSqlite, AnEmptyTextSavesIntoANotNullColumnUnlessItsValidationDemandsOne) {
  Http http;
  Response edit = http.Get(Url("/SiteTexts/Edit?k0=1"));
  ASSERT_EQ(edit.status, 200);
  EXPECT_FALSE(edit.body.contains("data-val-required=\"phone")) << "the browser does not demand it either";
  EXPECT_TRUE(edit.body.contains("data-val-required=\"name is required.\""));
  Response r = http.Post(Url("/SiteTexts/Edit?k0=1"), FormFields(edit.body));
  EXPECT_EQ(r.status, 302) << r.body.toStdString();
  r = Submit(http, Url("/SiteTexts/Create"), {{"Item.Id", "2"}, {"Item.Phone", ""}, {"Item.Name", "Bo"}});
  EXPECT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Db("SELECT quote(phone) FROM site_texts WHERE id = 2"), "''");
  r = Submit(http, Url("/SiteTexts/Create"), {{"Item.Id", "3"}, {"Item.Phone", "1"}, {"Item.Name", ""}});
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(FieldMessage(r.body, "Item.Name"), "name is required.");
  EXPECT_EQ(Db("SELECT COUNT(*) FROM site_texts"), "2");
}

// A change the database refuses names the rule in the visitor's words, by the captions of its
// columns; the database's own text stays in the log.
void RefusalsNameTheirRule(const QString& kind, const std::function<QString(const QString&)>& url) {
  Http http;
  const auto add = [&](const QString& id, const QString& code, const QString& category, const QString& price) {
    return Submit(http, url("/SiteRefusals/Create"),
                  {{"Item.Id", id}, {"Item.Code", code}, {"Item.Category", category}, {"Item.Price", price}});
  };
  const struct {
    const char *code, *category, *price, *message;
  } cases[] = {
      {"A-1", "1", "3", "The record was not added: another record has the same Order code."},
      {"B-1", "99", "3", "The record was not added: Group names no record that exists."},
      {"C-1", "2", "-4", "The record was not added: the value of Unit price is not allowed."},
  };
  for (const auto& c : cases) {
    const Response r = add("7", c.code, c.category, c.price);
    EXPECT_EQ(r.status, 200) << c.message;
    EXPECT_TRUE(HtmlText(r.body).contains(c.message)) << c.message << "\n" << r.body.toStdString();
    EXPECT_FALSE(r.body.contains("constraint", Qt::CaseInsensitive)) << "no database text: " << c.message;
  }
  // The server's own checks name the caption too.
  const Response wrong = add("8", "E-1", "x", "abc");
  EXPECT_EQ(wrong.status, 200);
  EXPECT_EQ(HtmlText(FieldMessage(wrong.body, "Item.Category")), "The value 'x' is not valid for Group.");
  EXPECT_EQ(HtmlText(FieldMessage(wrong.body, "Item.Price")), "The value 'abc' is not valid for Unit price.");
  EXPECT_EQ(Value(kind, "SELECT COUNT(*) FROM site_refusals"), "1");
  EXPECT_EQ(add("7", "D-1", "2", "4").status, 302) << "the rules let a good record in";
  http.Get(url("/SiteGroups/Delete?k0=1"));
  const Response r = http.Post(url("/SiteGroups/Delete?k0=1"), {});
  EXPECT_TRUE(HtmlText(r.body).contains("other records refer to this record.")) << r.body.toStdString();
  EXPECT_EQ(Value(kind, "SELECT COUNT(*) FROM site_groups"), "2");
}

TEST_F(SiteSqlite, ARefusedChangeNamesItsRule) { RefusalsNameTheirRule(Kind, [](const QString& p) { return Url(p); }); }
TEST_F(SitePostgreSQL, ARefusedChangeNamesItsRule) { RefusalsNameTheirRule(Kind, [](const QString& p) { return Url(p); }); }
TEST_F(SiteMariaDB, ARefusedChangeNamesItsRule) { RefusalsNameTheirRule(Kind, [](const QString& p) { return Url(p); }); }

// A spatial column is shown and written as text (MariaDB's WKT, PostgreSQL's own form), checked
// by the site before the database sees it; a form saved unchanged keeps it.
void SpatialColumnsAreText(const QString& kind, const std::function<QString(const QString&)>& url) {
  const bool my = kind == "mysql";
  const QString point = my ? "POINT(1 2)" : "(1,2)", area = my ? "POLYGON((0 0,4 0,4 4,0 0))" : "(4,4),(0,0)";
  const QString text = my ? "ST_AsText(%1)" : "CAST(%1 AS TEXT)";
  Http http;
  const Response list = http.Get(url("/SitePlaces"));
  ASSERT_EQ(list.status, 200) << list.body.left(3000).toStdString();
  ASSERT_EQ(TableRows(list.body).size(), 1);
  EXPECT_EQ(TableRows(list.body)[0].mid(0, 4), (QStringList{"1", point, area, "first"}));
  const Response edit = http.Get(url("/SitePlaces/Edit?k0=1"));
  ASSERT_EQ(edit.status, 200);
  Response r = http.Post(url("/SitePlaces/Edit?k0=1"), FormFields(edit.body));
  EXPECT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Value(kind, "SELECT " + QString(text).arg("spot") + " FROM site_places WHERE id = 1"), point);
  EXPECT_EQ(Value(kind, "SELECT " + QString(text).arg("area") + " FROM site_places WHERE id = 1"), area);
  r = Submit(http, url("/SitePlaces/Create"), {{"Item.Id", "2"}, {"Item.Spot", my ? "POINT(3 4)" : "(3,4)"}, {"Item.Note", "new"}});
  EXPECT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Value(kind, "SELECT " + QString(text).arg("spot") + " FROM site_places WHERE id = 2"), my ? "POINT(3 4)" : "(3,4)");
  const struct {
    const char *spot, *message;
  } refused[] = {
      {"nowhere", my ? "spot must be a geometry in WKT, such as POINT(1 2)." : "spot must be written as the database writes it, such as (1,2)."},
      {my ? "POINT(1 2" : "(1,2", my ? "spot must be a geometry in WKT, such as POINT(1 2)." : "spot must be written as the database writes it, such as (1,2)."},
      {"", "spot is required."},
  };
  for (const auto& c : refused) {
    r = Submit(http, url("/SitePlaces/Create"), {{"Item.Id", "3"}, {"Item.Spot", c.spot}, {"Item.Note", "bad"}});
    EXPECT_EQ(r.status, 200) << c.spot;
    EXPECT_EQ(FieldMessage(r.body, "Item.Spot"), c.message) << c.spot;
  }
  EXPECT_EQ(Value(kind, "SELECT COUNT(*) FROM site_places"), "2");
  // The list's grid checks a row's text as the edit page does: a wrong one leaves every row as it was.
  for (const auto& c : refused) {
    if (!*c.spot) continue;
    const Response grid = http.Get(url("/SitePlaces?handler=GridEdit"));
    ASSERT_EQ(grid.status, 200) << grid.body.left(3000).toStdString();
    r = Submit(http, url("/SitePlaces?handler=GridEdit"),
               {{"EditKeys[0]", "k0=2"}, {"EditRows[0].Spot", my ? "POINT(5 6)" : "(5,6)"}, {"EditRows[0].Note", "grid"},
                {"EditKeys[1]", "k0=1"}, {"EditRows[1].Spot", c.spot}, {"EditRows[1].Note", "grid"}});
    EXPECT_EQ(r.status, 200) << c.spot;
    EXPECT_EQ(FieldMessage(r.body, "EditRows[1].Spot"), c.message) << c.spot;
    EXPECT_TRUE(FieldMessage(r.body, "EditRows[0].Spot").isEmpty()) << c.spot;
    EXPECT_EQ(Value(kind, "SELECT note FROM site_places WHERE id = 2"), "new") << c.spot;
    EXPECT_EQ(Value(kind, "SELECT " + QString(text).arg("spot") + " FROM site_places WHERE id = 1"), point) << c.spot;
  }
}

// A PostGIS column is shown and written as WKT, given its column's spatial reference (4326 by its
// type or by a check, or none), and checked by the site as MariaDB's are: a wrong text or an SQL text writes nothing.
TEST_F(SitePostgreSQL, PostGisColumnsAreShownAndWrittenAsWkt) {
  Http http;
  const Response list = http.Get(Url("/SiteGis"));
  ASSERT_EQ(list.status, 200) << list.body.left(3000).toStdString();
  ASSERT_EQ(TableRows(list.body).size(), 1);
  EXPECT_EQ(TableRows(list.body)[0].mid(0, 5), (QStringList{"1", "POINT(1 2)", "LINESTRING(0 0,1 1)", "POINT(5 6)", "first"}));
  const QString view = HtmlText(http.Get(Url("/SiteGis/Details?k0=1")).body);
  EXPECT_TRUE(view.contains("POINT(1 2)") && view.contains("POINT(5 6)")) << view.toStdString();
  const QString stored = "SELECT ST_AsText(spot) || ' ' || ST_SRID(spot) || ' ' || ST_AsText(shape) || ' ' || ST_SRID(shape) || ' ' || "
                         "ST_AsText(place) || ' ' || note || ' ' || ST_AsText(legacy) || ' ' || ST_SRID(legacy) FROM site_gis WHERE id = 1";
  const auto edit = [&](const QString& spot, const QString& shape, const QString& place) {
    return Submit(http, Url("/SiteGis/Edit?k0=1"),
                  {{"Item.Id", "1"}, {"Item.Spot", spot}, {"Item.Shape", shape}, {"Item.Place", place}, {"Item.Note", "edited"},
                   {"Item.Legacy", "POINT(5 5)"}});
  };
  Response r = edit("POINT(3 4)", "POLYGON((0 0,2 0,2 2,0 0))", "POINT(7 8)");
  EXPECT_EQ(r.status, 302) << r.body.toStdString();
  const QString edited = "POINT(3 4) 4326 POLYGON((0 0,2 0,2 2,0 0)) 0 POINT(7 8) edited POINT(5 5) 4326";
  EXPECT_EQ(Value(Kind, stored), edited);
  const QString wrong = "spot must be a geometry in WKT, such as POINT(1 2).";
  for (const char* spot : {"POINT(1", "POINT(1 2)'); DELETE FROM site_gis; --", "1; DROP TABLE site_gis"}) {
    r = edit(spot, "POINT(0 0)", "POINT(0 0)");
    EXPECT_EQ(r.status, 200) << spot;
    EXPECT_EQ(FieldMessage(r.body, "Item.Spot"), wrong) << spot;
  }
  EXPECT_EQ(Value(Kind, stored), edited);
}

TEST_F(SitePostgreSQL, SpatialColumnsAreShownAndWrittenAsText) { SpatialColumnsAreText(Kind, [](const QString& p) { return Url(p); }); }
TEST_F(SiteMariaDB, SpatialColumnsAreShownAndWrittenAsText) { SpatialColumnsAreText(Kind, [](const QString& p) { return Url(p); }); }

// A date-time with microseconds outside the key is shown whole (in the visitor's culture), edited
// in the browser's date-time box (milliseconds at most), and a form saved as the box showed it
// keeps the microseconds; a time changed in the box is saved as given.
void MicrosecondsOutsideTheKeyAreKept(const QString& kind, const std::function<QString(const QString&)>& url) {
  const QString stored = kind == "postgresql" ? "to_char(at, 'YYYY-MM-DD HH24:MI:SS.US')"
                         : kind == "mysql"    ? "DATE_FORMAT(at, '%Y-%m-%d %H:%i:%s.%f')"
                                              : "at";
  Exec(kind, "UPDATE site_moments SET at = '2026-03-04 05:06:07.654321', note = 'first' WHERE id = 1");
  Http http;
  EXPECT_TRUE(http.Get(url("/SiteMoments/Details?k0=1")).body.contains("3/4/2026 5:06:07.654321"));
  const Response edit = http.Get(url("/SiteMoments/Edit?k0=1"));
  ASSERT_EQ(edit.status, 200);
  static const QRegularExpression box(R"re(<input[^>]*name="Item.At"[^>]*>)re");
  const QString input = box.match(edit.body).captured(0);
  EXPECT_TRUE(input.contains(R"(type="datetime-local")")) << input.toStdString();
  EXPECT_TRUE(input.contains(R"(value="2026-03-04T05:06:07.654")")) << input.toStdString();
  EXPECT_TRUE(input.contains(R"(step="0.001")")) << "a box without it refuses a value with seconds";
  auto fields = FormFields(edit.body);
  for (auto& f : fields)
    if (f.first == "Item.Note") f.second = "saved";
  Response r = http.Post(url("/SiteMoments/Edit?k0=1"), fields);
  EXPECT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Value(kind, "SELECT " + stored + " FROM site_moments WHERE id = 1"), "2026-03-04 05:06:07.654321");
  EXPECT_EQ(Value(kind, "SELECT note FROM site_moments WHERE id = 1"), "saved");
  for (auto& f : fields)
    if (f.first == "Item.At") f.second = "2026-03-04T05:06:07.655";
  http.Get(url("/SiteMoments/Edit?k0=1"));
  r = http.Post(url("/SiteMoments/Edit?k0=1"), fields);
  EXPECT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Value(kind, "SELECT " + stored + " FROM site_moments WHERE id = 1"),
            kind == "sqlite" ? "2026-03-04 05:06:07.655" : "2026-03-04 05:06:07.655000");
}

// The same stored dates in the culture of each visitor's language on the list, view and report
// pages (a date by its short date, a date-time with the fraction it has and, read with its offset,
// the offset), while the edit form's boxes keep ISO 8601, the form of HTML's date boxes.
struct ShownDates {
  const char* lang;
  QString day, at, wholeDay, wholeAt;
};

void DatesFollowTheVisitorsCulture(const QString& kind, const std::function<QString(const QString&)>& url,
                                   const QList<ShownDates>& cases) {
  // en-US puts a narrow space before AM and PM in newer ICU data: compared as a space.
  const auto page = [](const Response& r) { return HtmlText(r.body).replace(QChar(0x202F), ' '); };
  for (const ShownDates& c : cases) {
    SCOPED_TRACE(c.lang);
    Http http;
    const QString lang = c.lang[0] ? QString("?lang=") + c.lang : QString();
    const Response list = http.Get(url("/SiteDates" + lang));
    ASSERT_EQ(list.status, 200) << list.body.left(2000).toStdString();
    auto rows = TableRows(list.body);
    ASSERT_EQ(rows.size(), 2);
    for (auto& row : rows)
      for (auto& cell : row) cell = HtmlText(cell).replace(QChar(0x202F), ' ');
    EXPECT_EQ(rows[0].mid(0, 3), (QStringList{"1", c.day, c.at}));
    EXPECT_EQ(rows[1].mid(0, 3), (QStringList{"2", c.wholeDay, c.wholeAt}));
    const QString view = page(http.Get(url("/SiteDates/Details?k0=1")));
    EXPECT_TRUE(view.contains(c.day)) << view.toStdString();
    EXPECT_TRUE(view.contains(c.at));
    EXPECT_FALSE(view.contains("2026-03-04"));
    const QString report = page(http.Get(url("/DatesByDay/Report")));
    for (const QString& text : {c.day, c.at, c.wholeDay, c.wholeAt}) EXPECT_TRUE(report.contains(text)) << text.toStdString() << report.toStdString();
    EXPECT_FALSE(report.contains("2026-03-04")) << report.toStdString();
    // The chart of the report labels its dates alike.
    const Response data = http.Get(url("/DatesByDay/DatesBars?handler=Data"));
    ASSERT_EQ(data.status, 200) << data.body.toStdString();
    QStringList labels;
    for (const QJsonValue& v : QJsonDocument::fromJson(data.body.toUtf8()).object()["labels"].toArray()) labels << v.toString();
    EXPECT_EQ(labels, (QStringList{c.day, c.wholeDay}));
    // The edit form's boxes hold ISO 8601 whatever the language.
    const Response edit = http.Get(url("/SiteDates/Edit?k0=1"));
    ASSERT_EQ(edit.status, 200);
    const auto fields = FormFields(edit.body);
    const auto field = [&](const QString& name) {
      for (const auto& f : fields)
        if (f.first == name) return f.second;
      return QString();
    };
    EXPECT_EQ(field("Item.Day"), "2026-03-04");
    EXPECT_EQ(field("Item.At"), kind == "postgresql" ? "2026-03-04 03:06:07.654321 +00:00" : "2026-03-04T05:06:07.654");
  }
}

TEST_F(SiteSqlite, DatesFollowTheVisitorsCulture) {
  DatesFollowTheVisitorsCulture(Kind, [](const QString& p) { return Url(p); },
                                {{"en-US", "3/4/2026", "3/4/2026 5:06:07.654321 AM", "12/25/2026", "12/25/2026 5:00:00 PM"},
                                 {"de-DE", "04.03.2026", "04.03.2026 05:06:07,654321", "25.12.2026", "25.12.2026 17:00:00"}});
}
// A date read as a date and an instant read with its offset (in UTC) where the provider reads them so.
TEST_F(SitePostgreSQL, DatesFollowTheVisitorsCulture) {
  DatesFollowTheVisitorsCulture(Kind, [](const QString& p) { return Url(p); },
                                {{"", "3/4/2026", "3/4/2026 3:06:07.654321 AM +00:00", "12/25/2026", "12/25/2026 3:00:00 PM +00:00"}});
}
TEST_F(SiteMariaDB, DatesFollowTheVisitorsCulture) {
  DatesFollowTheVisitorsCulture(Kind, [](const QString& p) { return Url(p); },
                                {{"", "3/4/2026", "3/4/2026 5:06:07.654321 AM", "12/25/2026", "12/25/2026 5:00:00 PM"}});
}

TEST_F(SiteSqlite, MicrosecondsOutsideTheKeyAreKept) { MicrosecondsOutsideTheKeyAreKept(Kind, [](const QString& p) { return Url(p); }); }
TEST_F(SitePostgreSQL, MicrosecondsOutsideTheKeyAreKept) { MicrosecondsOutsideTheKeyAreKept(Kind, [](const QString& p) { return Url(p); }); }
TEST_F(SiteMariaDB, MicrosecondsOutsideTheKeyAreKept) { MicrosecondsOutsideTheKeyAreKept(Kind, [](const QString& p) { return Url(p); }); }
TEST_F(SiteSqlite, KeysOfEveryTypeRoundTripExactly) { KeysRoundTrip(Kind, [](const QString& p) { return Url(p); }); }
TEST_F(SitePostgreSQL, KeysOfEveryTypeRoundTripExactly) { KeysRoundTrip(Kind, [](const QString& p) { return Url(p); }); }
TEST_F(SiteMariaDB, KeysOfEveryTypeRoundTripExactly) { KeysRoundTrip(Kind, [](const QString& p) { return Url(p); }); }
TEST_F(SitePostgreSQL, SinglePrecisionNumbersShowTheirOwnPrecision) {
  FloatsShowTheirOwnPrecision(Kind, [](const QString& p) { return Url(p); });
}
TEST_F(SiteMariaDB, SinglePrecisionNumbersShowTheirOwnPrecision) {
  FloatsShowTheirOwnPrecision(Kind, [](const QString& p) { return Url(p); });
}

}  // namespace
}  // namespace sitetest
