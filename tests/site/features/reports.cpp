// Reports on the shared sites: the setup step and the tests.
#include <algorithm>
#include <functional>

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>

#include "projectmodel/core/tpasswordhash.h"
#include "site/features/reportsupport.h"
#include "site/sitefixture.h"
#include "support/testsupport.h"

namespace sitetest {

namespace {

// Crosstab of cities by record id, paged by two cities; its cells link to the detail report.
constexpr const char* kCities = "Sales by city";
// A report that the Default level may not list (the Editors level may).
constexpr const char* kRestricted = "Sales restricted";
// Users of the security feature's user table, one of each level.
struct ReportUser {
  int id, level;
  const char* login;
  const char* password;
};
constexpr ReportUser kReader{60, 0, "rpt_reader", "Reader-Pw60"};
constexpr ReportUser kEditor{61, 1, "rpt_editor", "Editor-Pw61"};

// The summary of the sales with its group levels as rows and each group's summaries in one row.
constexpr const char* kAsRows = "Sales as rows";
// Totals of a single-precision column.
constexpr const char* kFloats = "Weight totals";
// Sales by date: the relative periods and the day of a year of its date, several regions in
// one box, its search asked by GET only.
constexpr const char* kByDate = "Sales by date";
// The same sales opening on May 2024 by default, its region searched as one value, its search
// taken from a form post too.
constexpr const char* kByDefault = "Sales by default";

// The rows of rpt_dates: some dated from today, some in 2024.
struct DatedSale {
  int id;
  const char* region;
  QDate sold;
};
QList<DatedSale> DatedSales() {
  const QDate t = QDate::currentDate();
  return {{1, "North", t.addDays(-400)}, {2, "South", t.addDays(-20)}, {3, "North", t.addDays(-1)},
          {4, "East", t},                {5, "South", t.addDays(1)},   {6, "North", t.addDays(40)},
          {7, "North", QDate(2024, 2, 10)}, {8, "South", QDate(2024, 5, 3)}, {9, "North", QDate(2024, 5, 20)}};
}

}  // namespace

QStringList ReportsTables(const QString& kind) {
  if (kind != "sqlite") Exec(kind, "DROP TABLE IF EXISTS rpt_sales");
  Exec(kind, QString("CREATE TABLE rpt_sales (id INTEGER PRIMARY KEY, region VARCHAR(40) NOT NULL, city VARCHAR(40), "
                     "sold DATE NOT NULL, amount %1, qty INTEGER)")
                 .arg(kind == "sqlite" ? "REAL" : "NUMERIC(10,2)"));
  // Two regions of two cities, a missing amount and quantity, a region that is markup, a city
  // that is none, a year of its own.
  Exec(kind, QString("INSERT INTO rpt_sales VALUES (1, 'North', 'Oslo', '2026-01-05', 10.5, 1), "
                     "(2, 'North', 'Oslo', '2026-02-07', 20, 2), (3, 'North', 'Bergen', '2026-01-20', NULL, 3), "
                     "(4, 'South', 'Rome', '2026-03-01', 7.25, NULL), (5, 'South', 'Rome', '2026-03-15', 2.75, 4), "
                     "(6, 'South', 'Bari', '2026-05-30', 100, 5), (7, '%1', 'Nowhere', '2025-12-31', 1, 1), "
                     "(8, 'East', NULL, '2026-01-11', 3, 0)")
                 .arg(kMarkup));
  for (const char* table : {"rpt_floats", "rpt_dates"})
    if (kind != "sqlite") Exec(kind, QString("DROP TABLE IF EXISTS ") + table);
  // Single precision where the kind has it (SQLite keeps every REAL as a double); values of
  // seven digits, whose float sums differ from the sums of the values.
  Exec(kind, QString("CREATE TABLE rpt_floats (id INTEGER PRIMARY KEY, region VARCHAR(20) NOT NULL, weight %1)")
                 .arg(kind == "postgresql" ? "FLOAT4" : kind == "mysql" ? "FLOAT" : "REAL"));
  Exec(kind, "INSERT INTO rpt_floats VALUES (1, 'A', 12345.67), (2, 'A', 23456.78), (3, 'A', 34567.89), (4, 'A', 0.01), "
             "(5, 'B', 32.38), (6, 'B', 7.7), (7, 'B', NULL), (8, 'B', 1.3)");
  Exec(kind, "CREATE TABLE rpt_dates (id INTEGER PRIMARY KEY, region VARCHAR(20) NOT NULL, sold DATE NOT NULL, amount INTEGER)");
  for (const DatedSale& d : DatedSales())
    Exec(kind, QString("INSERT INTO rpt_dates VALUES (%1, '%2', '%3', %4)").arg(d.id).arg(d.region, d.sold.toString(Qt::ISODate)).arg(d.id * 10));
  for (const ReportUser& u : {kReader, kEditor})
    Exec(kind, QString("INSERT INTO sec_users (id, login, pwd, lvl, active) VALUES (%1, '%2', '%3', %4, 1)")
                   .arg(u.id).arg(u.login, passwordhash::Hash(u.password)).arg(u.level));
  return {"rpt_sales", "rpt_floats", "rpt_dates"};
}

void SetUpReports(const QString& kind, TModel& model) {
  if (kind == "sqlite") {
    // The demo's report over the shared customers: no groups, its rows listed.
    ASSERT_TRUE(model.AddReport("Sales by customer", "customers")) << model.LastError().toStdString();
    SetObject(model, "Sales by customer", TblP_ReportType, "summary");
  }
  const auto add = [&](const QString& name, const QString& type) {
    ASSERT_TRUE(model.AddReport(name, "rpt_sales")) << model.LastError().toStdString();
    SetObject(model, name, TblP_ReportType, type);
  };
  // Two grouping levels, sums and averages with null as zero, sums and counts that skip null/0.
  add(kSummary, "summary");
  for (const char* f : {"id", "sold"}) Set(model, kSummary, f, FldP_List, false);
  Set(model, kSummary, "region", FldP_GroupSeq, 1);
  Set(model, kSummary, "city", FldP_GroupSeq, 2);
  for (const char* f : {"region", "city"}) Set(model, kSummary, f, FldP_ShowSummary, true);
  for (int p : {FldP_SummarySum, FldP_SummaryAvg}) Set(model, kSummary, "amount", p, true);
  for (int p : {FldP_SummarySum, FldP_SummaryCount, FldP_SummarySkipNull}) Set(model, kSummary, "qty", p, true);
  SetObject(model, kSummary, TblP_GrandSummary, true);
  SetObject(model, kSummary, TblP_UseGlobalTableOptions, false);
  // Its exports break the page after every second region.
  for (int p : {TblP_ExportCSV, TblP_ExportHTML, TblP_ExportWord, TblP_ExportExcel, TblP_ExportPDF}) SetObject(model, kSummary, p, true);
  SetObject(model, kSummary, TblP_ExportPageBreakCount, 2);
  Set(model, kSummary, "city", FldP_DetailReport, kDetail);
  Set(model, kSummary, "city", FldP_DrilldownSourceFields, "city");
  Set(model, kSummary, "city", FldP_DrilldownTargetFields, "city");

  // The detail report: filtered by city and id from a link, never by region.
  add(kDetail, "summary");
  for (const char* f : {"city", "id"}) Set(model, kDetail, f, FldP_DrilldownParameter, true);

  // A crosstab by month of the year chosen, with row sums and the grand summary.
  add(kCrosstab, "crosstab");
  Set(model, kCrosstab, "region", FldP_CrosstabRowId, 1);
  Set(model, kCrosstab, "sold", FldP_CrosstabColumnId, 1);
  Set(model, kCrosstab, "sold", FldP_CrosstabColumnInterval, "m");
  Set(model, kCrosstab, "sold", FldP_YearSelect, true);
  Set(model, kCrosstab, "amount", FldP_CrosstabValueId, 1);
  SetObject(model, kCrosstab, TblP_CrosstabValueFields, "amount");
  SetObject(model, kCrosstab, TblP_CrosstabSummaryFunctions, "SUM");
  for (int p : {TblP_IncludeRowSums, TblP_GrandSummary}) SetObject(model, kCrosstab, p, true);

  // Two row levels with a subtotal per region, quarters of the year chosen, and the rows that
  // have no value in that year.
  add(kQuarters, "crosstab");
  Set(model, kQuarters, "region", FldP_CrosstabRowId, 1);
  Set(model, kQuarters, "region", FldP_ShowSummary, true);
  Set(model, kQuarters, "city", FldP_CrosstabRowId, 2);
  Set(model, kQuarters, "sold", FldP_CrosstabColumnId, 1);
  Set(model, kQuarters, "sold", FldP_CrosstabColumnInterval, "q");
  Set(model, kQuarters, "sold", FldP_YearSelect, true);
  SetObject(model, kQuarters, TblP_CrosstabValueFields, "amount");
  SetObject(model, kQuarters, TblP_CrosstabSummaryFunctions, "SUM");
  for (int p : {TblP_IncludeRowSums, TblP_ShowEmptyRows}) SetObject(model, kQuarters, p, true);
  // Its search takes several regions in one box.
  Set(model, kQuarters, "region", FldP_ExtendedSearch, true);
  Set(model, kQuarters, "region", FldP_DelimiterSeparatedValues, true);

  // Cities by record id, two cities a page with the page's and the grand summary; a cell links
  // to the detail report by its city and its id.
  add(kCities, "crosstab");
  Set(model, kCities, "city", FldP_CrosstabRowId, 1);
  Set(model, kCities, "id", FldP_CrosstabColumnId, 1);
  Set(model, kCities, "amount", FldP_CrosstabValueId, 1);
  SetObject(model, kCities, TblP_CrosstabValueFields, "amount");
  SetObject(model, kCities, TblP_CrosstabSummaryFunctions, "SUM");
  for (int p : {TblP_IncludeRowSums, TblP_PageSummary, TblP_GrandSummary}) SetObject(model, kCities, p, true);
  SetObject(model, kCities, TblP_UseGlobalTableOptions, false);
  SetObject(model, kCities, TblP_GroupPerPage, 2);
  SetObject(model, kCities, TblP_GroupPageSizes, "2,3");
  Set(model, kCities, "city", FldP_DrilldownParameter, true);
  Set(model, kCities, "amount", FldP_DetailReport, kDetail);
  Set(model, kCities, "amount", FldP_DrilldownSourceFields, "city||id");
  Set(model, kCities, "amount", FldP_DrilldownTargetFields, "city||id");

  // Listed by Editors only; anonymous visitors may view but not list it.
  add(kRestricted, "summary");
  Set(model, kRestricted, "region", FldP_GroupSeq, 1);
  Set(model, kRestricted, "city", FldP_DrilldownParameter, true);
  SetObject(model, kRestricted, TblP_UseGlobalTableOptions, false);
  SetObject(model, kRestricted, TblP_ExportCSV, true);
  SetObject(model, kRestricted, TblP_UserLevelPermissions, QString(R"(0,"Default",32;1,"Editors",40)"));
  SetObject(model, kRestricted, TblP_AnonymousUserLevel, 32);

  // As the summary report, its levels as rows and its summaries compact.
  add(kAsRows, "summary");
  for (const char* f : {"id", "sold"}) Set(model, kAsRows, f, FldP_List, false);
  Set(model, kAsRows, "region", FldP_GroupSeq, 1);
  Set(model, kAsRows, "city", FldP_GroupSeq, 2);
  for (const char* f : {"region", "city"}) Set(model, kAsRows, f, FldP_ShowSummary, true);
  for (int p : {FldP_SummarySum, FldP_SummaryAvg}) Set(model, kAsRows, "amount", p, true);
  for (int p : {FldP_SummarySum, FldP_SummaryCount, FldP_SummarySkipNull}) Set(model, kAsRows, "qty", p, true);
  SetObject(model, kAsRows, TblP_GrandSummary, true);
  SetObject(model, kAsRows, TblP_ShowGroupHeaderAsRow, true);
  SetObject(model, kAsRows, TblP_ShowCompactSummaryFooter, true);

  ASSERT_TRUE(model.AddReport(kFloats, "rpt_floats")) << model.LastError().toStdString();
  SetObject(model, kFloats, TblP_ReportType, "summary");
  Set(model, kFloats, "id", FldP_List, false);
  Set(model, kFloats, "region", FldP_GroupSeq, 1);
  Set(model, kFloats, "region", FldP_ShowSummary, true);
  Set(model, kFloats, "weight", FldP_SummarySum, true);
  SetObject(model, kFloats, TblP_GrandSummary, true);

  for (const char* name : {kByDate, kByDefault}) {
    ASSERT_TRUE(model.AddReport(name, "rpt_dates")) << model.LastError().toStdString();
    SetObject(model, name, TblP_ReportType, "summary");
    for (const char* f : {"region", "sold"}) Set(model, name, f, FldP_ExtendedSearch, true);
  }
  Set(model, kByDate, "sold", FldP_DateFilters, R"("Past / Future","Relative Day Periods","Relative Days")");
  Set(model, kByDate, "sold", FldP_DateInterval, "Day");
  Set(model, kByDate, "region", FldP_DelimiterSeparatedValues, true);
  Set(model, kByDefault, "sold", FldP_DateInterval, "Month");
  Set(model, kByDefault, "sold", FldP_DefaultYear, "2024");
  Set(model, kByDefault, "sold", FldP_DefaultMonth, "5");
  SetObject(model, kByDefault, TblP_UseGlobalTableOptions, false);
  SetObject(model, kByDefault, TblP_ExtendedSearch, true);
  SetObject(model, kByDefault, TblP_GenReport, true);
}

namespace {

QString MonthOf(const QString& kind, const char* column) {
  if (kind == "sqlite") return QString("CAST(strftime('%m', %1) AS INTEGER)").arg(column);
  return kind == "postgresql" ? QString("CAST(EXTRACT(MONTH FROM %1) AS INTEGER)").arg(column) : QString("MONTH(%1)").arg(column);
}
QString QuarterOf(const QString& kind, const char* column) {
  if (kind == "sqlite") return QString("((CAST(strftime('%m', %1) AS INTEGER) + 2) / 3)").arg(column);
  return kind == "postgresql" ? QString("CAST(EXTRACT(QUARTER FROM %1) AS INTEGER)").arg(column) : QString("QUARTER(%1)").arg(column);
}
QString YearOf(const QString& kind, const char* column) {
  if (kind == "sqlite") return QString("CAST(strftime('%Y', %1) AS INTEGER)").arg(column);
  return kind == "postgresql" ? QString("CAST(EXTRACT(YEAR FROM %1) AS INTEGER)").arg(column) : QString("YEAR(%1)").arg(column);
}

// The summary rows of a report page by their label ("North Sum"), their value cells after it.
QMap<QString, QStringList> SummaryRows(const QString& html) {
  QMap<QString, QStringList> r;
  for (const QStringList& row : ReportRows(html))
    if (row.size() > 1 && !row[0].isEmpty()) r[HtmlText(row[0]).simplified()] = row.mid(1);
  return r;
}

void GroupSumsEqualTheDatabase(const QString& kind, const QString& url) {
  Http http;
  const Response r = http.Get(url + "/SalesSummary/Report");
  ASSERT_EQ(r.status, 200) << r.body.toStdString();
  const QMap<QString, QStringList> rows = SummaryRows(r.body);
  // Each group of both levels, and the grand summary, as the database's own GROUP BY has them: a
  // missing amount counts as zero, a missing or zero quantity is skipped.
  const QString values = "SUM(COALESCE(amount, 0)), AVG(COALESCE(amount, 0)), SUM(NULLIF(qty, 0)), COUNT(NULLIF(qty, 0))";
  QList<QStringList> expected = DbRows(kind, "SELECT region, " + values + " FROM rpt_sales GROUP BY region");
  for (QStringList row : DbRows(kind, "SELECT city, " + values + " FROM rpt_sales WHERE city IS NOT NULL GROUP BY region, city"))
    expected << row;
  QStringList grand = DbRows(kind, "SELECT 'Grand Total', " + values + " FROM rpt_sales").value(0);
  expected << grand;
  ASSERT_GE(expected.size(), 9);
  for (const QStringList& e : expected) {
    SCOPED_TRACE(e.join(" | ").toStdString());
    ASSERT_TRUE(rows.contains(e[0] + " Sum")) << rows.keys().join(", ").toStdString();
    EXPECT_EQ(Num(rows[e[0] + " Sum"].value(0)), Num(e[1]));
    EXPECT_EQ(Num(rows[e[0] + " Average"].value(0)), Num(QString::number(e[2].toDouble(), 'f', 4)));
    EXPECT_EQ(Num(rows[e[0] + " Sum"].value(1)), Num(e[3]));
    EXPECT_EQ(Num(rows[e[0] + " Count"].value(1)), Num(e[4]));
  }
  // The markup region is text on the page.
  EXPECT_FALSE(r.body.contains(kMarkup));
  EXPECT_TRUE(r.body.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
}

// The detail rows (id first) a detail report page shows.
QStringList DetailCities(const QString& html) {
  QStringList cities;
  for (const QStringList& row : ReportRows(html))
    if (row.size() == 7 && row[0].isEmpty()) cities << HtmlText(row[3]);
  return cities;
}

void DrillDownFiltersByItsParametersOnly(const QString& kind, const QString& url) {
  Http http;
  const Response summary = http.Get(url + "/SalesSummary/Report");
  ASSERT_EQ(summary.status, 200);
  static const QRegularExpression link(R"re(<a href="([^"]*SalesDetail/Report\?[^"]*)">Oslo</a>)re");
  const auto m = link.match(summary.body);
  ASSERT_TRUE(m.hasMatch()) << summary.body.toStdString();
  const QString href = HtmlText(m.captured(1));
  EXPECT_TRUE(href.endsWith("?City=Oslo")) << href.toStdString();
  const Response detail = http.Get(url + href);
  ASSERT_EQ(detail.status, 200);
  const int oslo = Value(kind, "SELECT COUNT(*) FROM rpt_sales WHERE city = 'Oslo'").toInt();
  EXPECT_EQ(DetailCities(detail.body), QStringList(oslo, "Oslo"));

  const int all = DetailCities(http.Get(url + "/SalesDetail/Report").body).size();
  ASSERT_EQ(all, Value(kind, "SELECT COUNT(*) FROM rpt_sales").toInt());
  struct Case {
    const char* query;
    int status, rows;
  } cases[] = {
      // Not a drill-down parameter of the detail report: not read.
      {"?Region=North", 200, all},
      {"?Amount=20", 200, all},
      // SQL in a text value is a value: it matches no city.
      {"?City=Oslo%27%20OR%20%271%27%3D%271", 200, 0},
      // SQL in a number is no number: refused.
      {"?Id=1%20OR%201%3D1", 400, 0},
      {"?Id=2", 200, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const Response r = http.Get(url + "/SalesDetail/Report" + c.query);
    EXPECT_EQ(r.status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(DetailCities(r.body).size(), c.rows);
    }
  }
  EXPECT_EQ(Value(kind, "SELECT COUNT(*) FROM rpt_sales").toInt(), all);
}

void CrosstabCellsEqualTheDatabase(const QString& kind, const QString& url) {
  Http http;
  struct Case {
    const char* query;
    int year;
  } cases[] = {{"", 2026}, {"?year=2025", 2025}, {"?year=1999", 2026}, {"?year=2026%3BDROP%20TABLE%20rpt_sales", 2026}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const Response r = http.Get(url + "/SalesByMonth/Report" + c.query);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    QMap<QString, QStringList> page;
    for (const QStringList& row : ReportRows(r.body)) page[HtmlText(row.value(0))] = row.mid(1);
    // Per region twelve months and the row sum; then the grand summary.
    QMap<QString, QStringList> expected;
    const QString year = QString::number(c.year);
    for (const QStringList& row : DbRows(kind, QString("SELECT region, %1, SUM(amount) FROM rpt_sales WHERE %2 = %3 GROUP BY region, %1")
                                                   .arg(MonthOf(kind, "sold"), YearOf(kind, "sold"), year))) {
      QStringList& cells = expected[row[0]];
      if (cells.isEmpty()) cells = QStringList(13, QString());
      cells[row[1].toInt() - 1] = Num(row[2]);
    }
    for (const QStringList& row : DbRows(kind, QString("SELECT region, SUM(amount) FROM rpt_sales WHERE %1 = %2 GROUP BY region")
                                                   .arg(YearOf(kind, "sold"), year)))
      expected[row[0]][12] = Num(row[1]);
    QStringList grand(13, QString());
    for (const QStringList& row : DbRows(kind, QString("SELECT %1, SUM(amount) FROM rpt_sales WHERE %2 = %3 GROUP BY %1")
                                                   .arg(MonthOf(kind, "sold"), YearOf(kind, "sold"), year)))
      grand[row[0].toInt() - 1] = Num(row[1]);
    grand[12] = Num(Value(kind, QString("SELECT SUM(amount) FROM rpt_sales WHERE %1 = %2").arg(YearOf(kind, "sold"), year)));
    expected["Grand Total"] = grand;
    ASSERT_EQ(page.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
      QStringList shown;
      for (const QString& cell : page[it.key()]) shown << Num(cell);
      EXPECT_EQ(shown, it.value()) << it.key().toStdString();
    }
    EXPECT_TRUE(r.body.contains(QString("<option value=\"%1\" selected=\"selected\">").arg(c.year))) << r.body.toStdString();
  }
  // The headers are the months' names.
  const Response r = http.Get(url + "/SalesByMonth/Report");
  EXPECT_TRUE(r.body.contains("<th colspan=\"1\">Jan</th>")) << r.body.toStdString();
  EXPECT_TRUE(r.body.contains("&lt;script&gt;") || !r.body.contains(kMarkup));
  EXPECT_EQ(Value(kind, "SELECT COUNT(*) FROM rpt_sales").toInt(), 8);
}

// Subtotals after each region's last row, the rows of other years empty.
void CrosstabSubtotalsAndEmptyRows(const QString& kind, const QString& url) {
  Http http;
  const Response r = http.Get(url + "/SalesByQuarter/Report");
  ASSERT_EQ(r.status, 200) << r.body.toStdString();
  QStringList order;
  QMap<QString, QStringList> page;
  for (const QStringList& row : ReportRows(r.body)) {
    const QString key = HtmlText(row.value(0)) + "|" + HtmlText(row.value(1));
    order << key;
    for (const QString& cell : row.mid(2)) page[key] << Num(cell);
  }
  // A missing amount counts as zero.
  const QString where = YearOf(kind, "sold") + " = 2026";
  QMap<QString, QStringList> expected;
  QStringList rows;
  for (const QStringList& row : DbRows(kind, "SELECT DISTINCT region, city FROM rpt_sales ORDER BY 1 ASC, 2 ASC")) {
    expected[row[0] + "|" + row[1]] = QStringList(5, QString());
    rows << row[0] + "|" + row[1];
  }
  for (const QStringList& row : DbRows(kind, QString("SELECT region, city, %1, SUM(COALESCE(amount, 0)) FROM rpt_sales WHERE %2 GROUP BY region, city, %1")
                                                 .arg(QuarterOf(kind, "sold"), where)))
    expected[row[0] + "|" + row[1]][row[2].toInt() - 1] = Num(row[3]);
  for (const QStringList& row : DbRows(kind, "SELECT region, city, SUM(COALESCE(amount, 0)) FROM rpt_sales WHERE " + where + " GROUP BY region, city"))
    expected[row[0] + "|" + row[1]][4] = Num(row[2]);
  for (const QStringList& row : DbRows(kind, QString("SELECT region, %1, SUM(COALESCE(amount, 0)) FROM rpt_sales WHERE %2 GROUP BY region, %1")
                                                 .arg(QuarterOf(kind, "sold"), where))) {
    QStringList& cells = expected[row[0] + "|Total"];
    if (cells.isEmpty()) cells = QStringList(5, QString());
    cells[row[1].toInt() - 1] = Num(row[2]);
  }
  for (const QStringList& row : DbRows(kind, "SELECT region, SUM(COALESCE(amount, 0)) FROM rpt_sales WHERE " + where + " GROUP BY region"))
    expected[row[0] + "|Total"][4] = Num(row[1]);
  EXPECT_EQ(page, expected);
  // The markup region has no value in 2026: its row stands empty, without a subtotal.
  EXPECT_EQ(page.value(QString(kMarkup) + "|Nowhere"), QStringList(5, QString()));
  // Each region's subtotal follows its last row.
  for (qsizetype i = 0; i < order.size(); ++i)
    if (order[i].endsWith("|Total")) {
      EXPECT_GT(i, 0);
      EXPECT_EQ(order[i - 1].section('|', 0, 0), order[i].section('|', 0, 0));
      EXPECT_TRUE(i + 1 == order.size() || order[i + 1].section('|', 0, 0) != order[i].section('|', 0, 0)) << order[i].toStdString();
    }
  EXPECT_TRUE(r.body.contains("<th colspan=\"1\">Q1</th>"));
}

// The report's rows through the exports' CSV writer: its group fields first, in its order.
void ExportsTheRowsInTheReportsOrder(const QString& kind, const QString& url) {
  Http http;
  const Response r = http.Get(url + "/SalesSummary/Report?handler=Export&format=csv");
  ASSERT_EQ(r.status, 200) << r.body.toStdString();
  QStringList lines = r.body.split(QRegularExpression("\\r?\\n"), Qt::SkipEmptyParts);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.takeFirst().remove(QChar(0xFEFF)), "region,city,amount,qty");
  QStringList regions;
  for (const QString& line : lines) regions << line.section(',', 0, 0).remove('"');
  QStringList expected;
  for (const QStringList& row : DbRows(kind, "SELECT region FROM rpt_sales ORDER BY region ASC, city ASC")) expected << row[0];
  EXPECT_EQ(regions, expected);
  EXPECT_EQ(http.Get(url + "/SalesSummary/Report?handler=Export&format=xml").status, 404) << "a format the report does not offer";
}

// The exports break the page after every second region: each format read back by a real
// reader holds the first two regions' rows on its first page, the rest on the second.
void ExportsBreakThePageEveryTwoGroups(const QString& kind, const QString& url) {
  QStringList regions;
  for (const QStringList& row : DbRows(kind, "SELECT region FROM rpt_sales ORDER BY region ASC, city ASC")) regions << row[0];
  QStringList firstTwo = regions;
  firstTwo.removeDuplicates();
  ASSERT_EQ(firstTwo.size(), 4);
  firstTwo = firstTwo.mid(0, 2);
  const qsizetype split = std::count_if(regions.begin(), regions.end(), [&](const QString& r) { return firstTwo.contains(r); });
  const QList<QStringList> expected = {regions.mid(0, split), regions.mid(split)};
  QTemporaryDir dir;
  for (const char* format : {"html", "word", "excel", "pdf"}) {
    SCOPED_TRACE(format);
    // The readers know a file by its extension.
    const QString file = dir.filePath(QString("export.") + (QString(format) == "word" ? "docx" : QString(format) == "excel" ? "xlsx" : format));
    const Outcome got = RunProgram("curl", {"-s", "-o", file, "-w", "%{http_code}", url + "/SalesSummary/Report?handler=Export&format=" + format});
    ASSERT_EQ(got.out, "200");
    if (QString(format) == "pdf") {
      const Outcome text = RunProgram("pdftotext", {"-layout", file, "-"});
      ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
      const QStringList pages = text.out.split('\f', Qt::SkipEmptyParts);
      ASSERT_EQ(pages.size(), 2) << text.out.toStdString();
      for (const QString region : {"North", "South", "East"})
        EXPECT_EQ(pages[0].contains(region), firstTwo.contains(region)) << region.toStdString();
      continue;
    }
    const Outcome read = RunProgram("/usr/bin/python3", {testsupport::SourceDir() + "/tests/fixtures/site/reports/export_pages.py", format, file});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    QList<QStringList> pages;
    for (const QJsonValue& page : QJsonDocument::fromJson(read.out.toUtf8()).array()) {
      QStringList cells;
      for (const QJsonValue& cell : page.toArray()) cells << cell.toString();
      pages << cells;
    }
    EXPECT_EQ(pages, expected);
  }
}

// The city crosstab, page by page: each page two cities' rows, its page summary and the grand
// summary, every cell as the database's GROUP BY has it; each cell links to its city's and id's
// detail row; a page size of its own keeps the filter.
void CrosstabPagesWithSummariesAndCellLinks(const QString& kind, const QString& url) {
  QStringList cities, ids;
  for (const QStringList& row : DbRows(kind, "SELECT city FROM rpt_sales GROUP BY city ORDER BY city ASC")) cities << row[0];
  for (const QStringList& row : DbRows(kind, "SELECT id FROM rpt_sales ORDER BY id ASC")) ids << row[0];
  ASSERT_EQ(cities.size(), 6);
  // Per city (or the one total row) its cells by id and its row sum last.
  const auto table = [&](const QString& where, const QString& total = {}) {
    const QString key = total.isEmpty() ? "city" : "'" + total + "'";
    const QString by = total.isEmpty() ? " GROUP BY city" : "";
    QMap<QString, QStringList> rows;
    for (const QStringList& r : DbRows(kind, QString("SELECT %1, id, SUM(COALESCE(amount, 0)) FROM rpt_sales WHERE %2 GROUP BY %3id").arg(key, where, total.isEmpty() ? "city, " : ""))) {
      QStringList& cells = rows[r[0]];
      if (cells.isEmpty()) cells = QStringList(ids.size() + 1, QString());
      cells[ids.indexOf(r[1])] = Num(r[2]);
    }
    for (const QStringList& r : DbRows(kind, QString("SELECT %1, SUM(COALESCE(amount, 0)) FROM rpt_sales WHERE %2%3").arg(key, where, by)))
      rows[r[0]][ids.size()] = Num(r[1]);
    return rows;
  };
  Http http;
  int links = 0;
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    const QStringList shown = cities.mid((page - 1) * 2, 2);
    QStringList in;
    for (const QString& c : shown) in << (c.isEmpty() ? "city IS NULL" : "city = '" + c + "'");
    QMap<QString, QStringList> expected = table("(" + in.join(" OR ") + ")");
    expected["Page Total"] = table("(" + in.join(" OR ") + ")", "Page Total").value("Page Total");
    expected["Grand Total"] = table("1 = 1", "Grand Total").value("Grand Total");
    const Response r = http.Get(url + "/SalesByCity/Report?p=" + QString::number(page));
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    QMap<QString, QStringList> got;
    for (const QStringList& row : ReportRows(r.body)) {
      QStringList cells;
      for (const QString& cell : row.mid(1)) cells << Num(cell);
      got[HtmlText(row.value(0))] = cells;
    }
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(r.body.contains("?p=" + QString::number(page % 3 + 1) + "\"")) << "the pager links the other pages";

    static const QRegularExpression link(R"re(<a href="([^"]*SalesDetail/Report\?[^"]*)">)re");
    for (auto m = link.globalMatch(r.body); m.hasNext();) {
      const QString href = HtmlText(m.next().captured(1));
      const QUrlQuery query(href.section('?', 1));
      const QString city = query.queryItemValue("City", QUrl::FullyDecoded), id = query.queryItemValue("Id");
      EXPECT_TRUE(shown.contains(city)) << href.toStdString();
      EXPECT_FALSE(city.isEmpty()) << "a row without a city links nowhere: " << href.toStdString();
      ++links;
      EXPECT_EQ(Value(kind, QString("SELECT city FROM rpt_sales WHERE id = %1").arg(id.toInt())), city) << href.toStdString();
      EXPECT_EQ(DetailCities(http.Get(url + href).body), QStringList{city}) << href.toStdString();
    }
  }
  EXPECT_EQ(links, Value(kind, "SELECT COUNT(*) FROM rpt_sales WHERE city IS NOT NULL").toInt());
  // Another page size keeps a drill-down's filter and starts at the first page.
  const Response oslo = http.Get(url + "/SalesByCity/Report?City=Oslo&p=2");
  ASSERT_EQ(oslo.status, 200);
  EXPECT_TRUE(oslo.body.contains("href=\"/SalesByCity/Report?City=Oslo&amp;groups=3\"")) << oslo.body.toStdString();
  QStringList rows;
  for (const QStringList& row : ReportRows(http.Get(url + "/SalesByCity/Report?City=Oslo&groups=3").body)) rows << HtmlText(row.value(0));
  EXPECT_EQ(rows, (QStringList{"Oslo", "Page Total", "Grand Total"}));
}

// A user whose level may not list a report gets no page of it, no export and no drill-down
// through it, and no menu item; a user whose level may gets them all.
void ReportListRightIsChecked(const QString& kind, const QString& url) {
  const QString page = url + "/SalesRestricted/Report";
  const QStringList asks = {page, page + "?handler=Export&format=csv", page + "?City=Oslo"};
  Http anonymous;
  for (const QString& ask : asks) {
    SCOPED_TRACE(ask.toStdString());
    const Response r = anonymous.Get(ask);
    EXPECT_EQ(r.status, 302);
    EXPECT_TRUE(r.location.contains("/Login?ReturnUrl=")) << r.location.toStdString();
  }
  const auto logIn = [&](Http& http, const ReportUser& u) {
    return Submit(http, url + "/Login", {{"UserName", u.login}, {"Password", u.password}}).status;
  };
  Http reader, editor;
  ASSERT_EQ(logIn(reader, kReader), 302);
  ASSERT_EQ(logIn(editor, kEditor), 302);
  for (const QString& ask : asks) {
    SCOPED_TRACE(ask.toStdString());
    const Response refused = reader.Get(ask);
    EXPECT_EQ(refused.status, 403);
    EXPECT_FALSE(refused.body.contains("Oslo"));
    EXPECT_EQ(editor.Get(ask).status, 200);
  }
  // The drill-down keeps the editor to Oslo's region.
  const QString oslo = editor.Get(page + "?City=Oslo").body;
  EXPECT_TRUE(oslo.contains("North") && !oslo.contains("South") && !oslo.contains("Rome")) << oslo.toStdString();
  const QString readersHome = reader.Get(url + "/").body, editorsHome = editor.Get(url + "/").body;
  EXPECT_FALSE(readersHome.contains("SalesRestricted/Report")) << readersHome.toStdString();
  EXPECT_TRUE(editorsHome.contains("SalesRestricted/Report")) << editorsHome.toStdString();
}


// A crosstab's rows, its empty ones too, keep to the regions its box names.
void CrosstabTakesSeveralValuesInOneBox(const QString& url) {
  Http http;
  const auto regions = [&](const QString& query) {
    const Response r = http.Get(url + "/SalesByQuarter/Report" + query);
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(R"(name="x_Region")"));
    QStringList found;
    for (const QStringList& row : ReportRows(r.body)) found << HtmlText(row.value(0));
    found.removeDuplicates();
    found.sort();
    return found;
  };
  EXPECT_EQ(regions("?x_Region=South,North"), (QStringList{"North", "South"}));
  EXPECT_EQ(regions("?x_Region=East"), QStringList{"East"});
  EXPECT_EQ(regions(""), (QStringList{kMarkup, "East", "North", "South"}));
}

// The group levels of a summary report as columns of their own (the default) or as rows across
// the table, and each group's summaries one row per function (the default) or in one row.
void LevelsAsColumnsOrRowsAndCompactFooters(const QString& url) {
  Http http;
  const Response columns = http.Get(url + "/SalesSummary/Report");
  const Response rows = http.Get(url + "/SalesAsRows/Report");
  ASSERT_EQ(columns.status, 200) << columns.body.toStdString();
  ASSERT_EQ(rows.status, 200) << rows.body.toStdString();
  static const QRegularExpression headers(R"(<th>([^<]*)</th>)");
  const auto headersOf = [](const QString& html) {
    QStringList h;
    for (auto m = headers.globalMatch(html.section("</thead>", 0, 0)); m.hasNext();) h << m.next().captured(1);
    return h;
  };
  EXPECT_EQ(headersOf(columns.body), (QStringList{"region", "city", "amount", "qty"}));
  EXPECT_EQ(headersOf(rows.body), (QStringList{"", "amount", "qty"}));
  const QList<QStringList> asColumns = ReportRows(columns.body), asRows = ReportRows(rows.body);
  // Oslo's group: in the city column under North's row, or a row of its own.
  EXPECT_TRUE(asColumns.contains(QStringList{"North", "", "", ""})) << columns.body.toStdString();
  EXPECT_TRUE(asColumns.contains(QStringList{"", "Oslo", "", ""})) << columns.body.toStdString();
  EXPECT_TRUE(asRows.contains(QStringList{"region: North"})) << rows.body.toStdString();
  EXPECT_TRUE(asRows.contains(QStringList{"city: Oslo"})) << rows.body.toStdString();
  // The summaries: a row for each function, or one row whose cells name their functions; the
  // same values both ways.
  const QMap<QString, QStringList> perFunction = SummaryRows(columns.body), compact = SummaryRows(rows.body);
  EXPECT_FALSE(columns.body.contains("Sum: "));
  for (const QString group : {"North", "Oslo", "Grand Total"}) {
    SCOPED_TRACE(group.toStdString());
    ASSERT_TRUE(perFunction.contains(group + " Sum") && perFunction.contains(group + " Average"));
    EXPECT_FALSE(compact.contains(group + " Sum"));
    ASSERT_TRUE(compact.contains(group)) << compact.keys().join(", ").toStdString();
    EXPECT_EQ(compact[group].value(0), "Sum: " + perFunction[group + " Sum"].value(0) + ", Average: " + perFunction[group + " Average"].value(0));
    EXPECT_EQ(compact[group].value(1), "Sum: " + perFunction[group + " Sum"].value(1) + ", Count: " + perFunction[group + " Count"].value(1));
  }
}

// A decimal text in millionths, exactly.
qint64 Millionths(const QString& text) {
  QString t = text.trimmed();
  const bool negative = t.startsWith('-');
  if (negative) t.remove(0, 1);
  const QStringList parts = t.split('.');
  qint64 v = parts[0].toLongLong() * 1000000;
  if (parts.size() > 1) v += parts[1].leftJustified(6, '0').left(6).toLongLong();
  return negative ? -v : v;
}

// Each group's total and the grand total of a single-precision column are the sums of the
// values the report shows, at the precision it shows them: the shortest text that reads back as
// the stored float, also on MariaDB, which writes a FLOAT with six significant digits.
void FloatTotalsAreTheSumsOfTheShownValues(const QString& kind, const QString& url) {
  Http http;
  const Response r = http.Get(url + "/WeightTotals/Report");
  ASSERT_EQ(r.status, 200) << r.body.toStdString();
  QMap<QString, qint64> sums;
  QMap<QString, QStringList> shown, totals;
  QString group;
  for (const QStringList& row : ReportRows(r.body)) {
    if (row.size() == 1 && row[0].startsWith("region: ")) group = row[0].mid(8);
    else if (row.size() == 2 && row[0].isEmpty() && !row[1].isEmpty()) {
      shown[group] << row[1];
      sums[group] += Millionths(row[1]);
      sums["Grand Total"] += Millionths(row[1]);
    } else if (row.size() == 2) totals[row[0]] << row[1];
  }
  EXPECT_EQ(shown["A"], (QStringList{"12345.67", "23456.78", "34567.89", "0.01"})) << kind.toStdString() << r.body.toStdString();
  EXPECT_EQ(shown["B"], (QStringList{"32.38", "7.7", "1.3"}));
  const QMap<QString, QString> expected{{"A", "70370.35"}, {"B", "41.38"}, {"Grand Total", "70411.73"}};
  for (auto e = expected.begin(); e != expected.end(); ++e) {
    SCOPED_TRACE(e.key().toStdString());
    EXPECT_EQ(totals[e.key() + " Sum"], QStringList{e.value()});
    EXPECT_EQ(Millionths(e.value()), sums[e.key()]);
  }
}

// The ids of the detail rows of a report without groups (the id its first column), sorted.
QStringList ReportIds(const QString& html) {
  QList<int> ids;
  for (const QStringList& row : ReportRows(html))
    if (row.size() == 5 && row[0].isEmpty()) ids << row[1].toInt();
  std::sort(ids.begin(), ids.end());
  QStringList r;
  for (int id : ids) r << QString::number(id);
  return r;
}
QStringList DatedIds(const std::function<bool(const DatedSale&)>& keep) {
  QStringList r;
  for (const DatedSale& d : DatedSales())
    if (keep(d)) r << QString::number(d.id);
  return r;
}

// The date field's relative periods and its year, month and day choose the rows from today and
// in the calendar; the region box takes several regions. Every value is a parameter: one that is
// none of the choices, or no number, is refused, and text holding SQL is only text.
void DateAidsChooseTheirRows(const QString& kind, const QString& url) {
  Http http;
  const QDate t = QDate::currentDate();
  const auto all = [](const DatedSale&) { return true; };
  struct Case {
    QString query;
    QStringList ids;
  };
  const QList<Case> cases = {
      {"", DatedIds(all)},
      {"?rf_Sold=Yesterday", DatedIds([&](const DatedSale& d) { return d.sold == t.addDays(-1); })},
      {"?rf_Sold=Today", DatedIds([&](const DatedSale& d) { return d.sold == t; })},
      {"?rf_Sold=Tomorrow", DatedIds([&](const DatedSale& d) { return d.sold == t.addDays(1); })},
      {"?rf_Sold=Last7Days", DatedIds([&](const DatedSale& d) { return d.sold > t.addDays(-7) && d.sold <= t; })},
      {"?rf_Sold=Last30Days", DatedIds([&](const DatedSale& d) { return d.sold > t.addDays(-30) && d.sold <= t; })},
      {"?rf_Sold=Next7Days", DatedIds([&](const DatedSale& d) { return d.sold >= t && d.sold < t.addDays(7); })},
      {"?rf_Sold=Past", DatedIds([&](const DatedSale& d) { return d.sold < t; })},
      {"?rf_Sold=Future", DatedIds([&](const DatedSale& d) { return d.sold > t; })},
      {"?ry_Sold=2024", DatedIds([](const DatedSale& d) { return d.sold.year() == 2024; })},
      {"?ry_Sold=2024&rm_Sold=5", {"8", "9"}},
      {"?ry_Sold=2024&rm_Sold=5&rd_Sold=20", {"9"}},
      // A month without its year chooses nothing.
      {"?rm_Sold=5", DatedIds(all)},
      {"?rf_Sold=Past&ry_Sold=2024&rm_Sold=2", {"7"}},
      {"?x_Region=North,%20East", DatedIds([](const DatedSale& d) { return QString(d.region) != "South"; })},
      {"?x_Region=South", DatedIds([](const DatedSale& d) { return QString(d.region) == "South"; })},
      {"?x_Region=South&rf_Sold=Past", DatedIds([&](const DatedSale& d) { return QString(d.region) == "South" && d.sold < t; })},
      {"?x_Region=North%27%20OR%20%271%27%3D%271", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query.toStdString());
    const Response r = http.Get(url + "/SalesByDate/Report" + c.query);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(ReportIds(r.body), c.ids);
  }
  for (const char* refused : {"?rf_Sold=Today%27%20OR%20%271%27%3D%271", "?rf_Sold=LastYear", "?rf_Sold=Today&rf_Sold=Past",
                              "?ry_Sold=2024%20OR%201%3D1", "?ry_Sold=-1", "?ry_Sold=2024&rm_Sold=13", "?ry_Sold=2024&rm_Sold=2&rd_Sold=30",
                              "?x_Region=A&x_Region=B"}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(http.Get(url + "/SalesByDate/Report" + refused).status, 400);
  }
  EXPECT_EQ(Value(kind, "SELECT COUNT(*) FROM rpt_dates"), "9");
  // The form offers the periods of the field's filters only, and a year, month and day.
  const QString page = http.Get(url + "/SalesByDate/Report").body;
  for (const char* offered : {R"(value="Past")", R"(value="Last14Days")", R"(value="Tomorrow")", R"(name="ry_Sold")", R"(name="rm_Sold")",
                              R"(name="rd_Sold")", R"(name="x_Region")"})
    EXPECT_TRUE(page.contains(offered)) << offered;
  for (const char* absent : {R"(value="ThisWeek")", R"(value="LastMonth")", R"(value="NextYear")", R"(name="rq_Sold")"})
    EXPECT_FALSE(page.contains(absent)) << absent;
}

// The defaults choose the rows until the visitor searches; without DelimiterSeparatedValues a
// box holds one value, commas and all.
void DefaultsHoldUntilTheVisitorSearches(const QString& url) {
  Http http;
  struct Case {
    const char* query;
    QStringList ids;
  } cases[] = {
      {"", {"8", "9"}},
      {"?ry_Sold=", DatedIds([](const DatedSale&) { return true; })},
      {"?ry_Sold=2024&rm_Sold=2", {"7"}},
      {"?x_Region=North", DatedIds([](const DatedSale& d) { return QString(d.region) == "North"; })},
      {"?x_Region=North,South", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const Response r = http.Get(url + "/SalesByDefault/Report" + c.query);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(ReportIds(r.body), c.ids);
  }
  const QString page = http.Get(url + "/SalesByDefault/Report").body;
  EXPECT_TRUE(page.contains(R"(name="ry_Sold" id="ry_Sold" min="1" max="9998")")) << page.toStdString();
  EXPECT_TRUE(page.contains(R"(value="2024")"));
  EXPECT_TRUE(page.contains(R"(<option value="5" selected="selected">)")) << page.toStdString();
  EXPECT_FALSE(http.Get(url + "/SalesByDefault/Report?ry_Sold=").body.contains(R"(value="2024")"));
}

// "Generate report by HTTP GET/POST": the report takes its search from a posted form (with its
// token) as from the query; without it, its form asks by GET and a post is refused.
void GenReportTakesAPostedSearch(const QString& url) {
  Http http;
  const Response posting = http.Get(url + "/SalesByDefault/Report");
  ASSERT_EQ(posting.status, 200);
  EXPECT_TRUE(posting.body.contains(R"(<form method="post" class="search report-search")")) << posting.body.toStdString();
  const Response posted = http.Post(url + "/SalesByDefault/Report", {{"ry_Sold", "2024"}, {"rm_Sold", "2"}});
  ASSERT_EQ(posted.status, 200) << posted.body.toStdString();
  EXPECT_EQ(ReportIds(posted.body), QStringList{"7"});
  EXPECT_TRUE(posted.body.contains(R"(value="2024")"));
  EXPECT_EQ(http.Post(url + "/SalesByDefault/Report", {{"ry_Sold", "2024"}}, false).status, 400);
  EXPECT_EQ(ReportIds(http.Get(url + "/SalesByDefault/Report?ry_Sold=2024&rm_Sold=2").body), QStringList{"7"});

  const Response getting = http.Get(url + "/SalesByDate/Report");
  EXPECT_TRUE(getting.body.contains(R"(<form method="get" class="search report-search")")) << getting.body.toStdString();
  EXPECT_EQ(http.Post(url + "/SalesByDate/Report", {{"ry_Sold", "2024"}}).status, 405);
}

}  // namespace

TEST_F(SiteSqlite, CrosstabSubtotalsFollowTheirGroupsAndEmptyRowsStay) { CrosstabSubtotalsAndEmptyRows("sqlite", Url("")); }
TEST_F(SitePostgreSQL, CrosstabSubtotalsFollowTheirGroupsAndEmptyRowsStay) { CrosstabSubtotalsAndEmptyRows(Kind, Url("")); }
TEST_F(SiteMariaDB, CrosstabSubtotalsFollowTheirGroupsAndEmptyRowsStay) { CrosstabSubtotalsAndEmptyRows(Kind, Url("")); }

TEST_F(SiteSqlite, SummaryReportExportsItsRowsInItsOrder) { ExportsTheRowsInTheReportsOrder("sqlite", Url("")); }
TEST_F(SitePostgreSQL, SummaryReportExportsItsRowsInItsOrder) { ExportsTheRowsInTheReportsOrder(Kind, Url("")); }
TEST_F(SiteMariaDB, SummaryReportExportsItsRowsInItsOrder) { ExportsTheRowsInTheReportsOrder(Kind, Url("")); }

TEST_F(SiteSqlite, SummaryReportGroupsEqualTheDatabaseGroupBy) { GroupSumsEqualTheDatabase("sqlite", Url("")); }
TEST_F(SitePostgreSQL, SummaryReportGroupsEqualTheDatabaseGroupBy) { GroupSumsEqualTheDatabase(Kind, Url("")); }
TEST_F(SiteMariaDB, SummaryReportGroupsEqualTheDatabaseGroupBy) { GroupSumsEqualTheDatabase(Kind, Url("")); }

TEST_F(SiteSqlite, ReportDrillDownFiltersByItsParametersOnly) { DrillDownFiltersByItsParametersOnly("sqlite", Url("")); }
TEST_F(SitePostgreSQL, ReportDrillDownFiltersByItsParametersOnly) { DrillDownFiltersByItsParametersOnly(Kind, Url("")); }
TEST_F(SiteMariaDB, ReportDrillDownFiltersByItsParametersOnly) { DrillDownFiltersByItsParametersOnly(Kind, Url("")); }

TEST_F(SiteSqlite, CrosstabByMonthEqualsTheDatabaseGroupBy) { CrosstabCellsEqualTheDatabase("sqlite", Url("")); }
TEST_F(SitePostgreSQL, CrosstabByMonthEqualsTheDatabaseGroupBy) { CrosstabCellsEqualTheDatabase(Kind, Url("")); }
TEST_F(SiteMariaDB, CrosstabByMonthEqualsTheDatabaseGroupBy) { CrosstabCellsEqualTheDatabase(Kind, Url("")); }

TEST_F(SiteSqlite, SummaryReportExportsBreakThePageEveryNGroups) { ExportsBreakThePageEveryTwoGroups("sqlite", Url("")); }

TEST_F(SiteSqlite, CrosstabPagesWithSummariesAndCellLinks) { CrosstabPagesWithSummariesAndCellLinks("sqlite", Url("")); }
TEST_F(SitePostgreSQL, CrosstabPagesWithSummariesAndCellLinks) { CrosstabPagesWithSummariesAndCellLinks(Kind, Url("")); }
TEST_F(SiteMariaDB, CrosstabPagesWithSummariesAndCellLinks) { CrosstabPagesWithSummariesAndCellLinks(Kind, Url("")); }

TEST_F(SiteSqlite, ReportListRightIsChecked) { ReportListRightIsChecked("sqlite", Url("")); }
TEST_F(SitePostgreSQL, ReportListRightIsChecked) { ReportListRightIsChecked(Kind, Url("")); }
TEST_F(SiteMariaDB, ReportListRightIsChecked) { ReportListRightIsChecked(Kind, Url("")); }

TEST_F(SiteSqlite, SummaryLevelsAreColumnsOrRowsAndFootersPerFunctionOrCompact) { LevelsAsColumnsOrRowsAndCompactFooters(Url("")); }

TEST_F(SitePostgreSQL, ReportTotalsOfFloatsAreTheSumsOfTheShownValues) { FloatTotalsAreTheSumsOfTheShownValues(Kind, Url("")); }
TEST_F(SiteMariaDB, ReportTotalsOfFloatsAreTheSumsOfTheShownValues) { FloatTotalsAreTheSumsOfTheShownValues(Kind, Url("")); }

TEST_F(SiteSqlite, ReportDateAidsAndSeveralValuesChooseTheirRows) { DateAidsChooseTheirRows("sqlite", Url("")); }
TEST_F(SitePostgreSQL, ReportDateAidsAndSeveralValuesChooseTheirRows) { DateAidsChooseTheirRows(Kind, Url("")); }
TEST_F(SiteMariaDB, ReportDateAidsAndSeveralValuesChooseTheirRows) { DateAidsChooseTheirRows(Kind, Url("")); }

TEST_F(SiteSqlite, ReportDateDefaultsHoldUntilTheVisitorSearches) { DefaultsHoldUntilTheVisitorSearches(Url("")); }
TEST_F(SitePostgreSQL, ReportDateDefaultsHoldUntilTheVisitorSearches) { DefaultsHoldUntilTheVisitorSearches(Url("")); }
TEST_F(SiteMariaDB, ReportDateDefaultsHoldUntilTheVisitorSearches) { DefaultsHoldUntilTheVisitorSearches(Url("")); }

TEST_F(SiteSqlite, GenReportTakesAPostedSearch) { GenReportTakesAPostedSearch(Url("")); }
TEST_F(SiteSqlite, CrosstabTakesSeveralValuesInOneBox) { CrosstabTakesSeveralValuesInOneBox(Url("")); }

}  // namespace sitetest
