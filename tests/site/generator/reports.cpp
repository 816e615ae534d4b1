// The generator's reports and charts on the demo script: the statements it builds in each kind's
// dialect, the rights the pages need, and the settings it refuses or leaves out with a warning.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "site/sitesupport.h"
#include "support/testsupport.h"

using namespace sitetest;

namespace {

// Generates the demo site with one added report and lets a test read the result. A test builds the
// report's fields with Fields from Products, passes the report to Run, and then looks at the
// returned output and, through Written, at the files below Out. Run has to come before Written.
// GoogleTest makes a new fixture, and so a new Dir, for each test, but the cases a test loops over
// share one Dir and write over each other's script and site.
class ReportsGenerator : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
  // Has to agree with the output folder that DemoScript puts into the script for the same
  // directory.
  QString Out() const { return Dir.path() + "/site"; }

  QJsonObject Demo() { return DemoScript(Dir.path()); }
  // The products' fields as a report's, with settings by field name.
  static QJsonArray Fields(const QJsonObject& source, const QMap<QString, QJsonObject>& settings) {
    // The fields are copied in their order in the source, and a setting replaces the source's
    // value of the same key. A name in settings that no field has is passed over in silence, so a
    // misspelt one leaves the report unchanged and shows up only in a later check.
    QJsonArray fields;
    for (const QJsonValue& v : source["Fields"].toArray()) {
      QJsonObject f = v.toObject();
      const QJsonObject s = settings.value(f["FieldName"].toString());
      for (auto i = s.begin(); i != s.end(); ++i) f[i.key()] = i.value();
      fields << f;
    }
    return fields;
  }
  // The demo with a summary report of the products (charts given), in a kind's dialect.
  Outcome Run(const QString& kind, const QJsonObject& report, const QJsonArray& charts = {}, const QJsonObject& project = {},
              const QJsonArray& languages = {}) {
    QJsonObject script = Demo();
    // An empty list keeps whatever languages the demo script has.
    if (!languages.isEmpty()) script["languages"] = languages;
    // toObject and toArray return copies, so the database, the project and the objects are each
    // put back into the script after the change; without that the generator would see the plain
    // demo.
    QJsonObject database = script["database"].toObject();
    database["Kind"] = kind;
    // The kind's own quotes.
    database.remove("QuoteStart");
    database.remove("QuoteEnd");
    script["database"] = database;
    QJsonObject p = script["project"].toObject();
    for (auto i = project.begin(); i != project.end(); ++i) p[i.key()] = i.value();
    script["project"] = p;
    QJsonArray objects = script["objects"].toArray();
    QJsonObject r = report;
    // The quotes in the name are deliberate: they must be escaped in C# literals and dropped from
    // names of files and folders, where the tests expect StockReport. Name, kind, source and
    // charts are set after the copy, so they win over the same keys in the caller's report.
    r["TableName"] = "Stock \"report\"";
    r["Kind"] = "report";
    r["TableType"] = "REPORT";
    r["SourceTable"] = "PRODUCTS";
    r["Charts"] = charts;
    // The report's own page comes first, then one per chart, tied to it by the chart's name: a
    // chart Fine asks for Fine.cshtml. Charts the generator should refuse are listed too, so a
    // page missing afterwards was left out by the generator.
    QJsonArray files{QJsonObject{{"FileId", "report"}, {"Name", "Report.cshtml"}, {"Flags", 1}}};
    for (const QJsonValue& c : charts)
      files << QJsonObject{{"FileId", "rptchart"}, {"Name", c.toObject()["Name"].toString() + ".cshtml"}, {"Flags", 1},
                           {"Chart", c.toObject()["Name"]}};
    r["Files"] = files;
    objects << r;
    script["objects"] = objects;
    const QString path = Dir.path() + "/run.json";
    testsupport::WriteAll(path, QJsonDocument(script).toJson());
    return Generate(path);
  }
  // Taken by position: the products table must stay the third object of the demo script, or the
  // field names used in the tests no longer fit.
  QJsonObject Products() { return Demo()["objects"].toArray()[2].toObject(); }
  QString Written(const QString& rel) const { return QString::fromUtf8(testsupport::ReadAll(Out() + "/" + rel)); }
};

TEST_F(ReportsGenerator, GroupsAndSummariesAreTheKindsSqlWithQuotedNames) {
  // A text field grouped by initial letters and a numeric one by tens, descending; sums that
  // skip null/0 and counts, each in the kind's quotes.
  struct Case {
    // The expected texts stand as plain SQL, before C# escaping. With tens, 47 in stock falls into
    // group 40: FLOOR(47 / 10) * 10. The SQLite text stops after the cast, so the rest of that
    // expression is not checked. In the sum, NULLIF turns 0 into null, which SUM skips.
    const char* kind;
    const char* group;
    const char* tens;
    const char* sum;
  } cases[] = {
      {"sqlite", R"(substr("product_name", 1, 2))", R"((CAST(("in_stock") / 10 AS INTEGER))", R"(SUM(NULLIF("unit_price", 0)) AS a0)"},
      {"postgresql", R"(substr("product_name", 1, 2))", R"((FLOOR(("in_stock") / 10) * 10))", R"(SUM(NULLIF("unit_price", 0)) AS a0)"},
      {"mysql", "SUBSTRING(`product_name`, 1, 2)", "(FLOOR((`in_stock`) / 10) * 10)", "SUM(NULLIF(`unit_price`, 0)) AS a0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    QJsonObject report{{"ReportType", "summary"}, {"GrandSummary", true}};
    // The field discontinued asks for a sum and a count. Just the sum is refused, so the count
    // must still turn up in the record below.
    report["Fields"] = Fields(Products(), {
        {"product_name", {{"GroupSeq", 1}, {"GroupingInterval", "f"}, {"GroupingIntervalSize", 2}}},
        {"in_stock", {{"GroupSeq", 2}, {"GroupingInterval", "i"}, {"GroupingIntervalSize", 10}, {"SortOrder", "DESC"}}},
        {"unit_price", {{"SummarySum", true}, {"SummarySkipNull", true}}},
        {"discontinued", {{"SummaryCount", true}, {"SummarySum", true}}},
    });
    const Outcome g = Run(c.kind, report);
    ASSERT_EQ(g.exitCode, 0) << g.err.toStdString();
    // A sum of a field that is no number is left out, and said so.
    EXPECT_TRUE(g.out.contains("Warning: Stock \"report\": discontinued: SUM needs a numeric field")) << g.out.toStdString();
    // As C# string literals in the report's record.
    const QString record = Written("Data/StockReportTable.cs");
    // Each double quote gets a backslash before the search, as the SQL sits inside a C# string:
    // "unit_price" is looked for as \"unit_price\". MySQL's backticks need no escape and stay as
    // they are.
    for (const char* part : {c.group, c.tens, c.sum})
      EXPECT_TRUE(record.contains(QString(part).replace("\"", "\\\""))) << part << "\n" << record.toStdString();
    // One direction per group level, in GroupSeq order: product_name sets no SortOrder and gets
    // ASC, in_stock is level 2 with DESC.
    EXPECT_TRUE(record.contains(R"(Directions = new string[] { "ASC", "DESC" })"));
    // Either quoting is accepted because the same line runs for all three kinds: backticks for
    // MySQL, double quotes for the other two.
    EXPECT_TRUE(record.contains("COUNT(`discontinued`)") || record.contains(R"(COUNT(\"discontinued\"))"));
    EXPECT_TRUE(Written("Pages/StockReport/Report.cshtml").contains("Texts.Phrase(\"RptGrandTotal\")"));
  }
}

// A report that uses the global options pages its groups by the project's groups per page and
// page sizes; one with options of its own by its own.
TEST_F(ReportsGenerator, GroupsPerPageAreTheProjectsWhileTheReportUsesTheGlobalOptions) {
  struct Case {
    bool global;
    const char* perPage;
    const char* sizes;
  } cases[] = {{true, "GroupsPerPage = 3;", "GroupPageSizes = { 1, 3, 7 };"},
               {false, "GroupsPerPage = 2;", "GroupPageSizes = { 2, 4 };"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.global);
    // The report's own values are given in both cases, and the project's differing ones as well,
    // so UseGlobalTableOptions alone decides which are written.
    QJsonObject report{{"ReportType", "summary"}, {"UseGlobalTableOptions", c.global}, {"GroupPerPage", 2}, {"GroupPageSizes", "2,4"}};
    report["Fields"] = Fields(Products(), {{"product_name", {{"GroupSeq", 1}}}});
    // The word ALL in the project's sizes is no number and does not reach the array: "1,3,7,ALL"
    // is expected as { 1, 3, 7 }.
    const Outcome g = Run("sqlite", report, {}, {{"GroupsPerPage", 3}, {"GroupPageSizes", "1,3,7,ALL"}});
    ASSERT_EQ(g.exitCode, 0) << g.err.toStdString();
    const QString record = Written("Data/StockReportTable.cs");
    EXPECT_TRUE(record.contains(c.perPage)) << record.toStdString();
    EXPECT_TRUE(record.contains(c.sizes)) << record.toStdString();
  }
}

TEST_F(ReportsGenerator, PagesNeedTheReportsListRightAndFilterOnlyByParameterFields) {
  QJsonObject report{{"ReportType", "summary"}};
  report["Fields"] = Fields(Products(), {{"category_id", {{"DrilldownParameter", true}}}});
  // The chart gets a page of its own but no right of its own: the checks below want the report's
  // name in the Needs attribute of both pages.
  const QJsonArray charts{QJsonObject{{"Name", "Stock"}, {"Type", 1001}, {"XFieldName", "product_name"}, {"YFieldName", "in_stock"}}};
  const Outcome g = Run("sqlite", report, charts,
                        {{"SecurityType", "Hard Code"}, {"AdminLogin", "admin"}, {"AdminPasswordHash", "AQAAAAIAAYagAAAAEA=="}});
  ASSERT_EQ(g.exitCode, 0) << g.err.toStdString();
  for (const char* page : {"Pages/StockReport/Report.cshtml.cs", "Pages/StockReport/Stock.cshtml.cs"})
    EXPECT_TRUE(Written(page).contains(R"([Needs("Stock \"report\"", Right.List)])")) << page;
  const QString record = Written("Data/StockReportTable.cs");
  // The record names the parameter by its C# property, CategoryId for category_id. Its value is
  // compared through the SQL parameter @dd0 and so is not pasted into the statement.
  EXPECT_TRUE(record.contains(R"(DrillParameters = { "CategoryId" })")) << record.toStdString();
  EXPECT_TRUE(record.contains(R"(" = @dd0")")) << record.toStdString();
  EXPECT_FALSE(record.contains("ProductName\"].Count")) << "only parameter fields are read from the query";
}

// One sound chart stands among four that cannot be drawn, which shows that a refused chart neither
// stops the run nor takes its neighbours with it. LostY names one good and one lost value field: a
// single lost part is enough to drop the whole chart.
TEST_F(ReportsGenerator, ChartsNamingLostFieldsOrUnknownTypesAreLeftOutWithAWarning) {
  QJsonObject report{{"ReportType", "summary"}};
  report["Fields"] = Fields(Products(), {});
  const QJsonArray charts{
      QJsonObject{{"Name", "Fine"}, {"Type", 2001}, {"XFieldName", "product_name"}, {"YFieldName", "unit_price"},
                  {"SeriesFieldName", "category_id"}, {"ColorPalette", "#112233,red;x,#445566"}},
      QJsonObject{{"Name", "LostY"}, {"Type", 4001}, {"XFieldName", "product_name"}, {"YFieldName", "unit_price|gone"}},
      QJsonObject{{"Name", "LostSeries"}, {"Type", 2002}, {"XFieldName", "product_name"}, {"YFieldName", "unit_price"},
                  {"SeriesFieldName", "vanished"}},
      QJsonObject{{"Name", "LostX"}, {"Type", 1001}, {"XFieldName", "nothing"}, {"YFieldName", "unit_price"}},
      QJsonObject{{"Name", "Odd"}, {"Type", 3002}, {"XFieldName", "product_name"}, {"YFieldName", "unit_price"}},
  };
  const Outcome g = Run("postgresql", report, charts);
  ASSERT_EQ(g.exitCode, 0) << g.err.toStdString();
  for (const char* warning : {"chart LostY: its value field \"gone\" is no field of the report",
                              "chart LostSeries: its series field \"vanished\" is no field of the report",
                              "chart LostX: its category field \"nothing\" is no field of the report",
                              "chart Odd: its type 3002 is not drawn by this template"})
    EXPECT_TRUE(g.out.contains(warning)) << warning << "\n" << g.out.toStdString();
  EXPECT_TRUE(QFile::exists(Out() + "/Pages/StockReport/Fine.cshtml"));
  for (const char* lost : {"LostY", "LostSeries", "LostX", "Odd"}) EXPECT_FALSE(QFile::exists(Out() + "/Pages/StockReport/" + lost + ".cshtml")) << lost;
  // Only colours of the form #RRGGBB reach the page, as JSON values.
  const QString canvas = Written("Pages/StockReport/Fine.cshtml");
  // The palette given was "#112233,red;x,#445566"; what lies between the two colours is dropped
  // and their order is kept.
  EXPECT_TRUE(canvas.contains(R"(palette = new[] { "#112233", "#445566" })")) << canvas.toStdString();
  // The series column carries PostgreSQL's double quotes, escaped once more for the C# literal.
  EXPECT_TRUE(Written("Data/StockReportTable.cs").contains(R"(Series = "\"category_id\"")"));
  // No candlestick: no financial chart scripts.
  EXPECT_FALSE(QFile::exists(Out() + "/wwwroot/lib/chartjs-chart-financial/chartjs-chart-financial.min.js"));
  EXPECT_FALSE(Written("Pages/StockReport/Fine.cshtml").contains("chartjs-chart-financial"));
}

// A candlestick: its open, high, low and close fields (the four parts of its value fields) as a
// candle per category, named by its name field; the financial scripts come with it. Fields that
// are lost or no numbers leave it out.
TEST_F(ReportsGenerator, CandlesticksTakeTheirFourFieldsAndBringTheFinancialScripts) {
  // Of the three charts, Candles is complete, Lost names an unknown field and has three parts
  // instead of four, and Texts has four known fields of which product_name is no number. The last
  // two must fail with different warnings.
  QJsonObject report{{"ReportType", "summary"}};
  report["Fields"] = Fields(Products(), {});
  const QJsonArray charts{
      QJsonObject{{"Name", "Candles"}, {"Type", 5099}, {"XFieldName", "product_id"}, {"XNameFieldName", "product_name"},
                  {"YFieldName", "unit_price|in_stock|category_id|unit_price"}},
      QJsonObject{{"Name", "Lost"}, {"Type", 5099}, {"XFieldName", "product_id"}, {"YFieldName", "unit_price|gone|in_stock"}},
      QJsonObject{{"Name", "Texts"}, {"Type", 5099}, {"XFieldName", "product_id"},
                  {"YFieldName", "unit_price|product_name|in_stock|unit_price"}},
  };
  const Outcome g = Run("mysql", report, charts);
  ASSERT_EQ(g.exitCode, 0) << g.err.toStdString();
  const QString record = Written("Data/StockReportTable.cs");
  EXPECT_TRUE(record.contains(R"(Name = "`product_name`")")) << record.toStdString();
  // The four parts are open, high, low and close in that order, and the position picks the
  // function: the average for open and close, MAX for high, MIN for low. The field unit_price is
  // used twice and still gives two separate values, y0 and y3.
  for (const char* value : {R"x(new("y0", "AVG(`unit_price`)")x", R"x(new("y1", "MAX(`in_stock`)")x", R"x(new("y2", "MIN(`category_id`)")x",
                            R"x(new("y3", "AVG(`unit_price`)")x"})
    EXPECT_TRUE(record.contains(value)) << value;
  // The warning shows the list filled up to four parts, hence the bar at its end: the close field
  // was not given.
  EXPECT_TRUE(g.out.contains("chart Lost: its open, high, low and close fields \"unit_price|gone|in_stock|\" are not all fields")) << g.out.toStdString();
  EXPECT_TRUE(g.out.contains("chart Texts: its open, high, low and close fields must be numbers")) << g.out.toStdString();
  const QString page = Written("Pages/StockReport/Candles.cshtml");
  EXPECT_TRUE(page.contains("candlestick = true, time = false")) << page.toStdString();
  EXPECT_TRUE(page.contains(R"(<script src="~/lib/chartjs-chart-financial/chartjs-chart-financial.min.js")"));
  // The date adapter must be copied along with the financial script, even though this page says
  // time = false.
  for (const char* file : {"chartjs-chart-financial/chartjs-chart-financial.min.js", "chartjs-adapter-date-fns/chartjs-adapter-date-fns.bundle.min.js"})
    EXPECT_TRUE(QFile::exists(Out() + "/wwwroot/lib/" + file)) << file;
}

// A chart's titles per language: a dual-Y chart's first axis takes its own title where the
// language has one, else the Y axis title; the second axis its own.
TEST_F(ReportsGenerator, DualYTitlesPerLanguage) {
  QJsonObject report{{"ReportType", "summary"}};
  report["Fields"] = Fields(Products(), {});
  // YCaption holds both axis titles split by a bar: Price for the first axis, Stock for the
  // second. They are what a language without titles of its own falls back to.
  const QJsonArray charts{QJsonObject{{"Name", "Both"}, {"Type", 4031}, {"XFieldName", "product_name"},
                                      {"YFieldName", "unit_price|in_stock"}, {"YCaption", "Price|Stock"}, {"Caption", "Both axes"}}};
  // Builds a language entry whose captions are nested by "charts", then the report's name, then
  // the chart's name. The report's name has to match the one Run sets, quotes included, or the
  // titles would not be found.
  const auto language = [](const char* id, bool isDefault, const QJsonObject& chart) {
    return QJsonObject{{"Id", QString(id) + ".xml"}, {"LanguageId", id}, {"Default", isDefault},
                       {"Captions", QJsonObject{{"charts", QJsonObject{{"Stock \"report\"", QJsonObject{{"Both", chart}}}}}}}};
  };
  // The order of the languages is the order of the texts in each row checked below: en, de, fr.
  // The default language has no titles for the chart, so the first column shows the chart's own.
  const Outcome g = Run("sqlite", report, charts, {{"MultiLanguage", true}},
                        {language("en", true, {}),
                         language("de", false, {{"ChartCaption", "Beide"}, {"ChartYAxisName", "Preis"}, {"ChartSYAxisName", "Lager"}}),
                         language("fr", false, {{"ChartYAxisName", "Prix"}, {"ChartPYAxisName", "Prix (gauche)"}})});
  ASSERT_EQ(g.exitCode, 0) << g.err.toStdString();
  const QString texts = Written("Data/Texts.cs");
  const QString page = Written("Pages/StockReport/Both.cshtml");
  // The keys of the chart's title and its two axis titles, in the order the page names them.
  const QRegularExpression keys(R"re(title = Texts\.Caption\("([^"]+)"\).*yTitles = new\[\] \{ Texts\.Caption\("([^"]+)"\), Texts\.Caption\("([^"]+)"\))re",
                                QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch m = keys.match(page);
  // Stops here if the page does not match: the captured keys would be empty and the rows below
  // would fail without showing why. The keys are read from the page rather than written into the
  // test, so their form may change.
  ASSERT_TRUE(m.hasMatch()) << page.toStdString();
  // Finds the row of a key in Texts.cs and returns what stands between its braces. The key is
  // escaped because it may hold characters with a meaning in a pattern. A missing row gives an
  // empty string, and a title with a closing brace would cut the row short.
  const auto row = [&](const QString& key) {
    const QRegularExpression line("\\[\"" + QRegularExpression::escape(key) + "\"\\] = new\\[\\] \\{ ([^}]*) \\}");
    return line.match(texts).captured(1);
  };
  EXPECT_EQ(row(m.captured(1)), R"x("Both axes", "Beide", "Both axes")x");
  // German has only a Y axis title, so Preis serves the first axis. French has both, and the first
  // axis's own, "Prix (gauche)", wins over Prix.
  EXPECT_EQ(row(m.captured(2)), R"x("Price", "Preis", "Prix (gauche)")x");
  // French names no second axis title, so the chart's Stock is used there.
  EXPECT_EQ(row(m.captured(3)), R"x("Stock", "Lager", "Stock")x");
}

// The chart's own titles of its two axes win over the parts of the Y axis title; a language's
// own title of an axis wins over them; a single-Y chart keeps the Y axis title.
TEST_F(ReportsGenerator, DualYAxisTitlesOfTheChartsOwn) {
  QJsonObject report{{"ReportType", "summary"}};
  report["Fields"] = Fields(Products(), {});
  // Shared by both charts, so the single-Y chart also carries Left and Right and the test can show
  // that it ignores them.
  const QJsonObject own{{"XFieldName", "product_name"}, {"YCaption", "Price|Stock"},
                        {"PrimaryYCaption", "Left"}, {"SecondaryYCaption", "Right"}};
  QJsonObject dual = own, single = own;
  dual["Name"] = "Both", dual["Type"] = 4031, dual["YFieldName"] = "unit_price|in_stock";
  single["Name"] = "One", single["Type"] = 1001, single["YFieldName"] = "unit_price", single["YCaption"] = "Price";
  // French sets just the second axis title of the chart Both. The first axis must therefore read
  // Left in both languages, and the second Right in English and Droite in French.
  const QJsonObject fr{{"Id", "fr.xml"}, {"LanguageId", "fr"}, {"Default", false},
                       {"Captions", QJsonObject{{"charts", QJsonObject{{"Stock \"report\"", QJsonObject{{"Both", QJsonObject{{"ChartSYAxisName", "Droite"}}}}}}}}}};
  const Outcome g = Run("sqlite", report, QJsonArray{dual, single}, {{"MultiLanguage", true}},
                        {QJsonObject{{"Id", "en.xml"}, {"LanguageId", "en"}, {"Default", true}}, fr});
  ASSERT_EQ(g.exitCode, 0) << g.err.toStdString();
  const QString texts = Written("Data/Texts.cs");
  const QRegularExpression keys(R"re(yTitles = new\[\] \{ Texts\.Caption\("([^"]+)"\), Texts\.Caption\("([^"]+)"\))re");
  const auto row = [&](const QString& key) {
    const QRegularExpression line("\\[\"" + QRegularExpression::escape(key) + "\"\\] = new\\[\\] \\{ ([^}]*) \\}");
    return line.match(texts).captured(1);
  };
  const QRegularExpressionMatch both = keys.match(Written("Pages/StockReport/Both.cshtml"));
  ASSERT_TRUE(both.hasMatch());
  EXPECT_EQ(row(both.captured(1)), R"x("Left", "Left")x");
  EXPECT_EQ(row(both.captured(2)), R"x("Right", "Droite")x");
  // The page of the single-Y chart also names two axis titles, so the same pattern fits; the first
  // is the one checked, and it must be Price and not Left.
  const QRegularExpressionMatch one = keys.match(Written("Pages/StockReport/One.cshtml"));
  ASSERT_TRUE(one.hasMatch());
  EXPECT_EQ(row(one.captured(1)), R"x("Price", "Price")x");
}

}  // namespace

TEST_F(ReportsGenerator, ReportFieldSettingsThatCannotApplyAreLeftOutWithAWarning) {
  // These three report settings are ones the generator honours; they are here so that the quiet
  // list below can prove they draw no warning.
  QJsonObject report{{"ReportType", "summary"}, {"ShowCompactSummaryFooter", true}, {"ShowGroupHeaderAsRow", true}, {"GenReport", true}};
  // The same DelimiterSeparatedValues is set on two fields: product_name has no search and must
  // lose it, category_id has one and must keep it. The unit_price field is searched but is no
  // date, so its DateInterval is refused.
  report["Fields"] = Fields(Products(), {
      {"product_name", {{"DelimiterSeparatedValues", true}}},
      {"unit_price", {{"ExtendedSearch", true}, {"DateInterval", "Month"}}},
      // A date field here (no database is asked).
      {"in_stock", {{"FieldType", 133}, {"Search", true}, {"DateFilters", R"("Relative Weeks",Fortnights)"}, {"DateInterval", "Decade"},
                    {"DefaultYear", "this year"}, {"DefaultMonth", "7"}}},
      {"category_id", {{"Search", true}, {"DelimiterSeparatedValues", true}}},
  });
  const Outcome g = Run("sqlite", report);
  ASSERT_EQ(g.exitCode, 0) << g.err.toStdString();
  for (const char* warning : {
           "product_name: DelimiterSeparatedValues needs the field's Search or ExtendedSearch; left out.",
           "unit_price: DateInterval apply to a date field the report searches by; left out.",
           "in_stock: DateFilters names \"Fortnights\", which is no relative-date filter; it is left out.",
           "in_stock: DateInterval \"Decade\" is none of Year, Quarter, Month, Day; it is left out.",
           "in_stock: DefaultYear \"this year\" is no number from 1 to 9998; the page opens without it.",
       })
    EXPECT_TRUE(g.out.contains(QString("Warning: Stock \"report\": ") + warning)) << warning << "\n" << g.out.toStdString();
  // The settings the page honours draw no warning.
  for (const char* quiet : {"category_id", "does not honour", "ShowCompactSummaryFooter", "ShowGroupHeaderAsRow", "GenReport"})
    EXPECT_FALSE(g.out.contains(quiet)) << quiet << "\n" << g.out.toStdString();
  const QString record = Written("Data/StockReportTable.cs");
  // An IN list is the sign that a field takes several values: category_id has it, while
  // product_name, whose setting was left out, must not.
  EXPECT_TRUE(record.contains(R"(\"category_id\" IN ()")) << record.toStdString();
  EXPECT_FALSE(record.contains(R"(\"product_name\" IN ()"));
  // Only the weeks of the known filter; without an interval no default is read.
  EXPECT_TRUE(record.contains(R"(new string[] { "LastWeek", "ThisWeek", "NextWeek" }, "",)")) << record.toStdString();
  // The month 7 is a valid number and is written, although the interval was refused; the year
  // "this year" is not, and leaves a null like the defaults that were not set.
  EXPECT_TRUE(record.contains(R"(new int?[] { null, null, 7, null })")) << record.toStdString();
}

TEST_F(ReportsGenerator, ACrosstabTakesItsFunctionsFromTheReportNotTheFieldsCopies) {
  // The two lists are split at "||" and read in pairs: the first unit_price with SUM, the second
  // with MAX. The same field may thus stand in several rows.
  QJsonObject report{{"ReportType", "crosstab"}, {"CrosstabValueFields", "unit_price||unit_price"}, {"CrosstabSummaryFunctions", "SUM||MAX"}};
  // The dialog's copies on the field: both rows' bits and the last row's function (any other,
  // as a stale copy would hold).
  report["Fields"] = Fields(Products(), {
      {"product_name", {{"CrosstabRowId", 1}}},
      {"category_id", {{"CrosstabColumnId", 1}}},
      {"unit_price", {{"CrosstabValueId", 3}, {"SummaryFunction", "COUNT"}}},
  });
  const Outcome g = Run("postgresql", report);
  ASSERT_EQ(g.exitCode, 0) << g.err.toStdString();
  const QString record = Written("Data/StockReportTable.cs");
  // The pairs become a0 and a1 in the order of the report's lists. The text starts with a comma
  // because it continues a list of columns.
  EXPECT_TRUE(record.contains(R"(Aggregates = ", SUM(COALESCE(\"unit_price\", 0)) AS a0, MAX(COALESCE(\"unit_price\", 0)) AS a1")")) << record.toStdString();
  // COUNT could only come from the field's stale SummaryFunction, and a2 would be a third value
  // beside the two rows of the report.
  for (const char* copy : {R"(COUNT(\"unit_price\"))", "COUNT(*) AS a", "AS a2"}) EXPECT_FALSE(record.contains(copy)) << copy;
}
