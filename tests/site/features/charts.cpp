// Charts and dashboards on the shared sites: the setup step and the tests.
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "projectmodel/core/tmodelchart.h"
#include "projectmodel/core/tmodellanguage.h"
#include "site/features/reportsupport.h"
#include "site/sitefixture.h"
#include "support/testsupport.h"

namespace sitetest {

namespace {

const char* kCaption = "</script><script>alert(1)</script>";

std::shared_ptr<TModelChart> AddChart(TModel& model, const QString& report, const QString& name,
                                      const QList<QPair<int, QVariant>>& settings) {
  EXPECT_TRUE(model.AddChart(name, report)) << model.LastError().toStdString();
  const auto chart = Object(model, report)->Charts().Find(name);
  if (chart) {
    for (const auto& [p, v] : settings) {
      EXPECT_TRUE(chart->Put(p, v)) << name.toStdString() << " " << p;
    }
  }
  return chart;
}

}  // namespace

inline constexpr const char* kPrices = "Price history";
inline constexpr const char* kSideways = "SalesSideways";
// Each chart setting of the base folder's chartjs.xml, none at the template's own choice.
const QList<QPair<QString, QVariant>> kSidewaysSettings = {
    {"options.responsive", "1"},          {"options.maintainAspectRatio", "1"},     {"options.plugins.legend.position", "left"},
    {"options.plugins.legend.display", true}, {"options.plugins.title.display", "0"}, {"options.plugins.title.color", "D00000"},
    {"options.plugins.title.font.size", 30},  {"options.animation.duration", 5},     {"options.layout.padding", 24},
    {"options.indexAxis", "y"}};

QStringList ChartsTables(const QString& kind) {
  // Prices per day, two rows on one day (a candle of both), a day that falls and one unchanged.
  if (kind != "sqlite") Exec(kind, "DROP TABLE IF EXISTS chart_prices");
  const QString number = kind == "sqlite" ? "REAL" : "NUMERIC(10,2)";
  Exec(kind, QString("CREATE TABLE chart_prices (id INTEGER PRIMARY KEY, day DATE NOT NULL, label VARCHAR(20), "
                     "open_price %1, high_price %1, low_price %1, close_price %1)")
                 .arg(number));
  Exec(kind, "INSERT INTO chart_prices VALUES (1, '2026-03-02', 'Mon', 10, 14, 9, 13), (2, '2026-03-03', 'Tue', 13, 15, 8, 9), "
             "(3, '2026-03-04', 'Wed', 9, 12, 7, 11), (4, '2026-03-04', 'Wed', 11, 16, 10, 15), (5, '2026-03-05', 'Thu', 15, 15, 15, 15)");
  return {"chart_prices"};
}

void SetUpCharts(const QString& kind, TModel& model) {
  // A bar chart of the sums per region and a pie chart of the counts per city, of one report.
  AddChart(model, kSummary, "SalesBars", {{ChtP_Type, 1001}, {ChtP_XFieldName, "region"}, {ChtP_YFieldName, "amount"},
                                          {ChtP_SummaryFunction, "SUM"}, {ChtP_Caption, "Sales per region"}});
  AddChart(model, kSummary, "SalesPie", {{ChtP_Type, 1005}, {ChtP_XFieldName, "city"}, {ChtP_YFieldName, "qty"},
                                         {ChtP_SummaryFunction, "COUNT"}, {ChtP_Caption, kCaption}, {ChtP_Show, false}});
  // A candlestick chart of the prices, its candles named by the day's label, rising ones green
  // and falling ones red, opaque.
  ASSERT_TRUE(model.AddReport(kPrices, "chart_prices")) << model.LastError().toStdString();
  SetObject(model, kPrices, TblP_ReportType, "summary");
  Set(model, kPrices, "day", FldP_GroupSeq, 1);
  Set(model, kPrices, "id", FldP_List, false);
  AddChart(model, kPrices, "Candles", {{ChtP_Type, 5099}, {ChtP_XFieldName, "day"}, {ChtP_XNameFieldName, "label"},
                                       {ChtP_YFieldName, "open_price|high_price|low_price|close_price"},
                                       {ChtP_ColorPalette, "#00A000|#D00000"}, {ChtP_Alpha, 100}, {ChtP_Caption, "Prices"}});
  // The bar chart's caption and axis title in German where the site has a second language.
  if (kind == "sqlite") {
    // The bars again, not on the report: two regions first, and the project's own Chart.js
    // options of the Charts tab's Advanced page, stored as the tab stores them.
    AddChart(model, kSummary, kSideways, {{ChtP_Type, 1001}, {ChtP_XFieldName, "region"}, {ChtP_YFieldName, "amount"},
                                          {ChtP_SummaryFunction, "SUM"}, {ChtP_Caption, "Sideways"}, {ChtP_Show, false},
                                          {ChtP_SortSeq, "South | east"}});
    for (const auto& [name, value] : kSidewaysSettings)
      ASSERT_TRUE(model.SetExtensionChartProperty("Chartjs", kSummary, kSideways, name, value)) << model.LastError().toStdString();
    model.Project()->Language().SetChartCaption("de-DE", kSummary, "SalesBars", "ChartCaption", "Umsatz je Region");
    model.Project()->Language().SetChartCaption("de-DE", kSummary, "SalesBars", "ChartXAxisName", "Gebiet");
  }
  // A dashboard of the report and its bar chart.
  ASSERT_TRUE(model.AddReport(kDashboard, "")) << model.LastError().toStdString();
  SetObject(model, kDashboard, TblP_ReportType, "dashboard");
  const auto board = Object(model, kDashboard);
  ASSERT_TRUE(board);
  ASSERT_TRUE(board->AddDashboardItem("Item1", "Table", kSummary, "", 640, 420));
  ASSERT_TRUE(board->AddDashboardItem("Item2", "Chart", kSummary, "SalesBars", 600, 460));
  // An item without a size of its own.
  ASSERT_TRUE(board->AddDashboardItem("Item3", "Chart", kSummary, "SalesBars", 0, 0));
}

namespace {

void DataEqualsTheDatabase(const QString& kind, const QString& url) {
  Http http;
  struct Case {
    const char* chart;
    const char* sql;
  } cases[] = {
      {"SalesBars", "SELECT region, SUM(amount) FROM rpt_sales GROUP BY region ORDER BY region"},
      {"SalesPie", "SELECT city, COUNT(*) FROM rpt_sales GROUP BY city ORDER BY city"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chart);
    const Response r = http.Get(url + "/SalesSummary/" + c.chart + "?handler=Data");
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const QJsonObject data = QJsonDocument::fromJson(r.body.toUtf8()).object();
    const QJsonArray labels = data["labels"].toArray();
    const QJsonArray values = data["datasets"].toArray()[0].toObject()["data"].toArray();
    QList<QStringList> shown;
    for (qsizetype i = 0; i < labels.size(); ++i) shown << QStringList{labels[i].toString(), Num(QString::number(values[i].toDouble(), 'g', 10))};
    QList<QStringList> expected = DbRows(kind, c.sql);
    for (QStringList& row : expected) row[1] = Num(row[1]);
    EXPECT_EQ(shown, expected);
  }
  // A drill-down filter of the report narrows the chart too; another field's is not read.
  QJsonObject north = QJsonDocument::fromJson(http.Get(url + "/SalesSummary/SalesBars?handler=Data&Region=North").body.toUtf8()).object();
  EXPECT_EQ(north["labels"].toArray().size(), DbRows(kind, "SELECT region, COUNT(*) FROM rpt_sales GROUP BY region").size());
}

void CaptionStaysText(const QString& url) {
  Http http;
  const Response r = http.Get(url + "/SalesSummary/SalesPie");
  ASSERT_EQ(r.status, 200) << r.body.toStdString();
  EXPECT_FALSE(r.body.contains(kCaption));
  EXPECT_FALSE(r.body.contains("<script>alert"));
  EXPECT_TRUE(r.body.contains("<h1>&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;</h1>")) << r.body.toStdString();
  // The chart's settings travel as JSON in an attribute, typed as they are.
  EXPECT_TRUE(r.body.contains("data-chart=\"{&quot;type&quot;:&quot;pie&quot;,&quot;horizontal&quot;:false,")) << r.body.toStdString();
}

void DashboardShowsItsItems(const QString& url) {
  Http http;
  const Response r = http.Get(url + "/SalesBoard/Report");
  ASSERT_EQ(r.status, 200) << r.body.toStdString();
  EXPECT_TRUE(r.body.contains("style=\"width: 640px; height: 420px;\"")) << r.body.toStdString();
  EXPECT_TRUE(r.body.contains("<iframe src=\"/SalesSummary/Report?embed=1\"")) << r.body.toStdString();
  EXPECT_TRUE(r.body.contains("<iframe src=\"/SalesSummary/SalesBars?embed=1\"")) << r.body.toStdString();
  // Each item alone, without the site's menu.
  const Response item = http.Get(url + "/SalesSummary/SalesBars?embed=1");
  ASSERT_EQ(item.status, 200);
  EXPECT_TRUE(item.body.contains("<body class=\"embedded\">"));
  EXPECT_FALSE(item.body.contains("site-menu"));
}

// A chart page in Chromium: drawn without a script error; the screenshot of its chart.
QImage DrawnInChromium(const QString& page) {
  QTemporaryDir dir;
  EXPECT_TRUE(dir.isValid());
  const QString png = dir.path() + "/chart.png";
  const Outcome r = RunProgram("node", {testsupport::SourceDir() + "/tests/fixtures/site/browser/chart-page.js", page,
                                        dir.path() + "/profile", png},
                               {}, {}, 120000);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject result = QJsonDocument::fromJson(r.out.toUtf8()).object();
  EXPECT_EQ(result["errors"].toArray(), QJsonArray()) << r.out.toStdString();
  EXPECT_EQ(result["alerts"].toArray(), QJsonArray());
  // Only what the site itself lacks in this test run (its compiled theme, an icon) may be missing.
  for (const QJsonValue& f : result["failed"].toArray())
    EXPECT_TRUE(f.toString() == "/css/site.css" || f.toString() == "/favicon.ico") << f.toString().toStdString();
  EXPECT_EQ(result["drawn"].toInt(), 1);
  return QImage(png);
}

// The pixels of an image near a colour.
int Pixels(const QImage& image, int red, int green, int blue) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (qAbs(c.red() - red) < 12 && qAbs(c.green() - green) < 12 && qAbs(c.blue() - blue) < 12) ++n;
    }
  return n;
}

void ChromiumDrawsTheBars(const QString& url) {
  const QImage image = DrawnInChromium(url + "/SalesSummary/SalesBars");
  ASSERT_FALSE(image.isNull());
  // The first colour of the palette at half opacity on white: the bars' fill.
  const int bar = Pixels(image, 166, 188, 211);
  EXPECT_GT(bar, image.width() * image.height() / 50) << "bar pixels: " << bar;
}

// The candles: their data is the database's per day (the mean open and close of a day's rows,
// its highest high and lowest low), named by the day's label; Chromium draws rising and falling
// candles in the palette's two colours.
void CandlesAreTheDatabasesAndDrawn(const QString& kind, const QString& url) {
  Http http;
  const Response r = http.Get(url + "/PriceHistory/Candles?handler=Data");
  ASSERT_EQ(r.status, 200) << r.body.toStdString();
  const QJsonObject data = QJsonDocument::fromJson(r.body.toUtf8()).object();
  QStringList labels;
  for (const QJsonValue& v : data["labels"].toArray()) labels << v.toString();
  EXPECT_EQ(labels, QStringList({"Mon", "Tue", "Wed", "Thu"}));
  const QJsonArray sets = data["datasets"].toArray();
  ASSERT_EQ(sets.size(), 4);
  QList<QStringList> shown;
  for (qsizetype i = 0; i < labels.size(); ++i) {
    QStringList row;
    for (const QJsonValue& set : sets) row << Num(QString::number(set.toObject()["data"].toArray()[i].toDouble(), 'g', 10));
    shown << row;
  }
  QList<QStringList> expected = DbRows(kind, "SELECT AVG(open_price), MAX(high_price), MIN(low_price), AVG(close_price) "
                                             "FROM chart_prices GROUP BY day ORDER BY day");
  for (QStringList& row : expected)
    for (QString& v : row) v = Num(v);
  EXPECT_EQ(shown, expected);
  const Response page = http.Get(url + "/PriceHistory/Candles");
  EXPECT_TRUE(page.body.contains("/lib/chartjs-chart-financial/chartjs-chart-financial.min.js")) << page.body.toStdString();
  const QImage image = DrawnInChromium(url + "/PriceHistory/Candles");
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(Pixels(image, 0, 160, 0), 100) << "rising candles";
  EXPECT_GT(Pixels(image, 208, 0, 0), 30) << "falling candles";
}

// The bar chart's caption and axis title in the visitor's language, in the page's title, its
// heading, the chart's own title and the dashboard's frame; English where none is asked.
void ChartCaptionInTheVisitorsLanguage(const QString& url) {
  Http http;
  struct Case {
    const char* query;
    const char* caption;
    const char* axis;
  } cases[] = {{"", "Sales per region", "region"}, {"?lang=de-DE", "Umsatz je Region", "Gebiet"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const Response r = http.Get(url + "/SalesSummary/SalesBars" + c.query);
    ASSERT_EQ(r.status, 200);
    EXPECT_TRUE(r.body.contains(QString("<title>%1 - ").arg(c.caption))) << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(QString("<h1>%1</h1>").arg(c.caption)));
    EXPECT_TRUE(r.body.contains(QString("&quot;title&quot;:&quot;%1&quot;,&quot;xTitle&quot;:&quot;%2&quot;").arg(c.caption, c.axis)))
        << r.body.toStdString();
    const Response board = http.Get(url + "/SalesBoard/Report" + c.query);
    EXPECT_TRUE(board.body.contains(QString("title=\"%1\"></iframe>").arg(c.caption))) << board.body.toStdString();
  }
}

// The menu that lists the objects (the servers' sites have no menu items): each report, and
// after it its charts.
void MenuListsReportsAndTheirCharts(const QString& url) {
  Http http;
  const Response r = http.Get(url + "/");
  ASSERT_EQ(r.status, 200);
  const QString menu = r.body.section("<nav class=\"site-menu\">", 1).section("</nav>", 0, 0);
  const qsizetype report = menu.indexOf("<li><a href=\"/SalesSummary/Report\">Sales summary</a></li>");
  EXPECT_GE(report, 0) << menu.toStdString();
  EXPECT_GT(menu.indexOf("<li class=\"chart\"><a href=\"/SalesSummary/SalesBars\">Sales per region</a></li>"), report);
  EXPECT_GT(menu.indexOf("<li><a href=\"/SalesBoard/Report\">Sales board</a></li>"), report);
  EXPECT_FALSE(menu.contains(kCaption));
}

}  // namespace

// The custom sort sequence: its regions first, in its order (letter case ignored), the others
// after them in the chart's order; a chart without one draws them in its order.
TEST_F(SiteSqlite, TheCustomSortSequenceDrawsItsCategoriesFirst) {
  Http http;
  const auto labels = [&](const char* chart) {
    const Response r = http.Get(Url(QString("/SalesSummary/%1?handler=Data").arg(chart)));
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    QStringList found;
    for (const QJsonValue& v : QJsonDocument::fromJson(r.body.toUtf8()).object()["labels"].toArray()) found << v.toString();
    return found;
  };
  QStringList byRegion;
  for (const QStringList& row : DbRows("sqlite", "SELECT DISTINCT region FROM rpt_sales ORDER BY region")) byRegion << row[0];
  ASSERT_EQ(labels("SalesBars"), byRegion);
  QStringList ordered = {"South", "East"};
  for (const QString& region : byRegion)
    if (!ordered.contains(region)) ordered << region;
  EXPECT_EQ(labels(kSideways), ordered);
}

// The chart settings of the Advanced page: on the page as JSON data, and each in the options
// Chromium draws the chart with (the bars along the y axis, the legend on the left, ...); a chart
// without them is drawn with the template's own.
TEST_F(SiteSqlite, TheChartSettingsAreTheOptionsTheChartIsDrawnWith) {
  Http http;
  const Response page = http.Get(Url(QString("/SalesSummary/") + kSideways));
  ASSERT_EQ(page.status, 200);
  EXPECT_TRUE(page.body.contains("&quot;options.indexAxis&quot;:&quot;y&quot;")) << page.body.toStdString();
  EXPECT_FALSE(http.Get(Url("/SalesSummary/SalesBars")).body.contains("data-settings"));

  const auto drawnWith = [](const QString& url) {
    QTemporaryDir dir;
    const Outcome r = RunProgram("node", {testsupport::SourceDir() + "/tests/fixtures/site/browser/chart-page.js", url,
                                          dir.path() + "/profile", dir.path() + "/chart.png"},
                                 {}, {}, 120000);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(result["errors"].toArray(), QJsonArray()) << r.out.toStdString();
    return QString::fromUtf8(QJsonDocument(result["drawnWith"].toObject()).toJson(QJsonDocument::Compact));
  };
  EXPECT_EQ(drawnWith(Url(QString("/SalesSummary/") + kSideways)),
            R"({"animationDuration":5,"axes":{"x":"linear","y":"category"},"indexAxis":"y","legend":{"display":true,"position":"left"},)"
            R"("maintainAspectRatio":true,"padding":24,"responsive":true,"title":{"color":"#D00000","display":false,"size":30}})");
  EXPECT_EQ(drawnWith(Url("/SalesSummary/SalesBars")),
            R"({"animationDuration":false,"axes":{"x":"category","y":"linear"},"indexAxis":"x","legend":{"display":false,"position":"top"},)"
            R"("maintainAspectRatio":true,"padding":{},"responsive":false,"title":{"color":"#666","display":true,"size":12}})")
      << "the template's own, Chart.js's default padding";
}

TEST_F(SitePostgreSQL, MenuListsReportsAndTheirCharts) { MenuListsReportsAndTheirCharts(Url("")); }
TEST_F(SiteMariaDB, MenuListsReportsAndTheirCharts) { MenuListsReportsAndTheirCharts(Url("")); }

TEST_F(SiteSqlite, ChartDataEqualsTheDatabaseGroupBy) { DataEqualsTheDatabase("sqlite", Url("")); }
TEST_F(SitePostgreSQL, ChartDataEqualsTheDatabaseGroupBy) { DataEqualsTheDatabase(Kind, Url("")); }
TEST_F(SiteMariaDB, ChartDataEqualsTheDatabaseGroupBy) { DataEqualsTheDatabase(Kind, Url("")); }

TEST_F(SiteSqlite, ChartCaptionStaysText) { CaptionStaysText(Url("")); }
TEST_F(SitePostgreSQL, ChartCaptionStaysText) { CaptionStaysText(Url("")); }
TEST_F(SiteMariaDB, ChartCaptionStaysText) { CaptionStaysText(Url("")); }

// A dashboard item without a height is as high as its chart drawn whole, in Chromium.
TEST_F(SiteSqlite, ADashboardItemWithoutASizeShowsItsChartWhole) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const Outcome r = RunProgram("node", {testsupport::SourceDir() + "/tests/fixtures/site/browser/dashboard-fit.js",
                                        Url("/SalesBoard/Report"), dir.path() + "/profile"},
                               {}, {}, 120000);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject result = QJsonDocument::fromJson(r.out.toUtf8()).object();
  EXPECT_EQ(result["errors"].toArray(), QJsonArray()) << r.out.toStdString();
  const QJsonArray items = result["items"].toArray();
  ASSERT_EQ(items.size(), 1) << r.out.toStdString();
  const QJsonObject item = items[0].toObject();
  EXPECT_GT(item["chartBottom"].toInt(), 200) << "the chart is drawn at its own height: " << r.out.toStdString();
  EXPECT_GE(item["frame"].toInt(), item["content"].toInt()) << r.out.toStdString();
  EXPECT_GE(item["frame"].toInt(), item["chartBottom"].toInt()) << r.out.toStdString();
}

TEST_F(SiteSqlite, DashboardShowsAReportAndAChart) { DashboardShowsItsItems(Url("")); }
TEST_F(SitePostgreSQL, DashboardShowsAReportAndAChart) { DashboardShowsItsItems(Url("")); }
TEST_F(SiteMariaDB, DashboardShowsAReportAndAChart) { DashboardShowsItsItems(Url("")); }

TEST_F(SiteSqlite, ChartCaptionInTheVisitorsLanguage) { ChartCaptionInTheVisitorsLanguage(Url("")); }

TEST_F(SiteSqlite, CandlestickDataIsTheDatabasesAndChromiumDrawsIt) { CandlesAreTheDatabasesAndDrawn("sqlite", Url("")); }
TEST_F(SitePostgreSQL, CandlestickDataIsTheDatabasesAndChromiumDrawsIt) { CandlesAreTheDatabasesAndDrawn(Kind, Url("")); }
TEST_F(SiteMariaDB, CandlestickDataIsTheDatabasesAndChromiumDrawsIt) { CandlesAreTheDatabasesAndDrawn(Kind, Url("")); }

TEST_F(SiteSqlite, HeadlessChromiumDrawsTheBarChart) { ChromiumDrawsTheBars(Url("")); }
TEST_F(SitePostgreSQL, HeadlessChromiumDrawsTheBarChart) { ChromiumDrawsTheBars(Url("")); }
TEST_F(SiteMariaDB, HeadlessChromiumDrawsTheBarChart) { ChromiumDrawsTheBars(Url("")); }

}  // namespace sitetest
