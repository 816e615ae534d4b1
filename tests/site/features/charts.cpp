// Charts and dashboards on the shared sites: the setup step and the tests.
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "projectmodel/core/tmodelchart.h"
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

QStringList ChartsTables(const QString&) { return {}; }

void SetUpCharts(const QString&, TModel& model) {
  // A bar chart of the sums per region and a pie chart of the counts per city, of one report.
  AddChart(model, kSummary, "SalesBars", {{ChtP_Type, 1001}, {ChtP_XFieldName, "region"}, {ChtP_YFieldName, "amount"},
                                          {ChtP_SummaryFunction, "SUM"}, {ChtP_Caption, "Sales per region"}});
  AddChart(model, kSummary, "SalesPie", {{ChtP_Type, 1005}, {ChtP_XFieldName, "city"}, {ChtP_YFieldName, "qty"},
                                         {ChtP_SummaryFunction, "COUNT"}, {ChtP_Caption, kCaption}, {ChtP_Show, false}});
  // A dashboard of the report and its bar chart.
  ASSERT_TRUE(model.AddReport(kDashboard, "")) << model.LastError().toStdString();
  SetObject(model, kDashboard, TblP_ReportType, "dashboard");
  const auto board = Object(model, kDashboard);
  ASSERT_TRUE(board);
  ASSERT_TRUE(board->AddDashboardItem("Item1", "Table", kSummary, "", 640, 420));
  ASSERT_TRUE(board->AddDashboardItem("Item2", "Chart", kSummary, "SalesBars", 600, 460));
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

// The chart page in Chromium: drawn without an error, and its bars in the palette's colours.
void ChromiumDrawsTheBars(const QString& url) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString png = dir.path() + "/chart.png";
  const Outcome r = RunProgram("node", {testsupport::SourceDir() + "/tests/fixtures/site/browser/chart-page.js",
                                        url + "/SalesSummary/SalesBars", dir.path() + "/profile", png},
                               {}, {}, 120000);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject result = QJsonDocument::fromJson(r.out.toUtf8()).object();
  EXPECT_EQ(result["errors"].toArray(), QJsonArray()) << r.out.toStdString();
  EXPECT_EQ(result["alerts"].toArray(), QJsonArray());
  // Only what the site itself lacks in this test run (its compiled theme, an icon) may be missing.
  for (const QJsonValue& f : result["failed"].toArray())
    EXPECT_TRUE(f.toString() == "/css/site.css" || f.toString() == "/favicon.ico") << f.toString().toStdString();
  EXPECT_EQ(result["drawn"].toInt(), 1);
  const QImage image(png);
  ASSERT_FALSE(image.isNull());
  // The first colour of the palette at half opacity on white: the bars' fill.
  int bar = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (qAbs(c.red() - 166) < 12 && qAbs(c.green() - 188) < 12 && qAbs(c.blue() - 211) < 12) ++bar;
    }
  EXPECT_GT(bar, image.width() * image.height() / 50) << "bar pixels: " << bar;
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

TEST_F(SitePostgreSQL, MenuListsReportsAndTheirCharts) { MenuListsReportsAndTheirCharts(Url("")); }
TEST_F(SiteMariaDB, MenuListsReportsAndTheirCharts) { MenuListsReportsAndTheirCharts(Url("")); }

TEST_F(SiteSqlite, ChartDataEqualsTheDatabaseGroupBy) { DataEqualsTheDatabase("sqlite", Url("")); }
TEST_F(SitePostgreSQL, ChartDataEqualsTheDatabaseGroupBy) { DataEqualsTheDatabase(Kind, Url("")); }
TEST_F(SiteMariaDB, ChartDataEqualsTheDatabaseGroupBy) { DataEqualsTheDatabase(Kind, Url("")); }

TEST_F(SiteSqlite, ChartCaptionStaysText) { CaptionStaysText(Url("")); }
TEST_F(SitePostgreSQL, ChartCaptionStaysText) { CaptionStaysText(Url("")); }
TEST_F(SiteMariaDB, ChartCaptionStaysText) { CaptionStaysText(Url("")); }

TEST_F(SiteSqlite, DashboardShowsAReportAndAChart) { DashboardShowsItsItems(Url("")); }
TEST_F(SitePostgreSQL, DashboardShowsAReportAndAChart) { DashboardShowsItsItems(Url("")); }
TEST_F(SiteMariaDB, DashboardShowsAReportAndAChart) { DashboardShowsItsItems(Url("")); }

TEST_F(SiteSqlite, HeadlessChromiumDrawsTheBarChart) { ChromiumDrawsTheBars(Url("")); }
TEST_F(SitePostgreSQL, HeadlessChromiumDrawsTheBarChart) { ChromiumDrawsTheBars(Url("")); }
TEST_F(SiteMariaDB, HeadlessChromiumDrawsTheBarChart) { ChromiumDrawsTheBars(Url("")); }

}  // namespace sitetest
