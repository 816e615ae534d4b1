// The chart check after a report's fields changed: every field a chart names.
#include "program/core/tchartcheck.h"
#include "support/appfixture.h"

namespace {

// Each test gets a project with the table sales and a report on it, held in Report. Chart() adds a
// chart to that report and hands back its object, so what CheckCharts changes can be read through
// the same variable.
class ChartCheckTest : public TAppFixture {
 protected:
  void SetUp() override {
    TAppFixture::SetUp();
    CreateComponent();
    OpenInComponent(ProjectsFile(
        "Sales.vnx", testsupport::ProjectXml("Sales", {"sales:TABLE=id:3:0:4:pk,region:202:50,city:202:50,amount:131:0,qty:3"})));
    // A failed ASSERT in SetUp makes the test framework skip the test body, so no test goes on
    // with an unset Report.
    ASSERT_TRUE(State->Model().AddReport("SalesSummary", "sales"));
    Report = State->LoadedDatabase().Table("SalesSummary");
    Report.SetReportType("summary");
  }
  TZKChart Chart(const QString& AName) {
    EXPECT_TRUE(State->Model().AddChart(AName, "SalesSummary"));
    return Report.Charts().Item(AName);
  }
  TZKTable Report;
};

}  // namespace

TEST_F(ChartCheckTest, EveryChartFieldIsCheckedAndTheLostOnesListed) {
  TZKChart kept = Chart("Kept");
  kept.SetXFieldName("city");
  kept.SetXCaption("City");
  kept.SetYFieldName("amount");
  TZKChart series = Chart("Series");
  series.SetXFieldName("region");
  series.SetXCaption("Region");
  series.SetSeriesFieldName("region");
  // Y fields are split by a bar, their functions and axes by a comma, and the three lists match by
  // position. With qty and gone lost, position 0 remains: amount, SUM and 1.
  series.SetYFieldName("amount|qty|gone");
  series.SetSummaryFunction("SUM,AVG,MAX");
  series.SetSeriesYAxis("1,2,2");
  TZKChart candle = Chart("Candle");
  // With this type a lost Y field is blanked instead of removed, so the number of bars stays the
  // same.
  candle.SetType(5099);
  candle.SetYFieldName("amount|qty|amount|qty");
  TZKChart single = Chart("Single");
  single.SetYFieldName("qty");
  single.SetYCaption("Count");
  const TZKFields fields = Report.Fields();
  // In a summary report a field taken off the list is lost to the charts, although it still exists
  // in the report.
  fields.Item("region").SetList(false);
  fields.Item("qty").SetList(false);
  fields.SetCurrent("city");

  // The result follows the order of the charts and, within one, X field, series field, then Y
  // fields. A field lost in two places is listed twice, as region is.
  const QStringList lost = CheckCharts(Report);
  EXPECT_EQ(lost, (QStringList{"Series: region", "Series: region", "Series: qty", "Series: gone", "Candle: qty",
                               "Candle: qty", "Single: qty"}));
  EXPECT_EQ(fields.CurrentFieldName(), "city");
  EXPECT_EQ(kept.XFieldName(), "city");
  EXPECT_EQ(kept.XCaption(), "City");
  EXPECT_EQ(kept.YFieldName(), "amount");
  EXPECT_EQ(series.XFieldName(), "");
  EXPECT_EQ(series.XCaption(), "");
  EXPECT_EQ(series.SeriesFieldName(), "");
  // The series that stay keep their own summary and axis.
  EXPECT_EQ(series.YFieldName(), "amount");
  EXPECT_EQ(series.SummaryFunction(), "SUM");
  EXPECT_EQ(series.SeriesYAxis(), "1");
  // Open, high, low and close keep their places.
  EXPECT_EQ(candle.YFieldName(), "amount||amount|");
  EXPECT_EQ(single.YFieldName(), "");
  EXPECT_EQ(single.YCaption(), "");
  EXPECT_TRUE(LostChartFieldsMessage(lost).endsWith("\nSeries: region\nSeries: region\nSeries: qty\nSeries: gone\n"
                                                    "Candle: qty\nCandle: qty\nSingle: qty"));
  // The first run has already cleared the lost names, so a second one finds nothing.
  EXPECT_TRUE(CheckCharts(Report).isEmpty());
  EXPECT_EQ(LostChartFieldsMessage({}), "");
}

TEST_F(ChartCheckTest, CrosstabPlacesByRole) {
  Report.SetReportType("crosstab");
  const TZKFields fields = Report.Fields();
  fields.Item("region").SetCrosstabRowId(1);
  fields.Item("city").SetCrosstabColumnId(1);
  fields.Item("amount").SetCrosstabValueId(1);
  TZKChart chart = Chart("Chart1");
  chart.SetXFieldName("amount");  // a value field is no category
  chart.SetSeriesFieldName("city");
  chart.SetYFieldName("region|amount");  // a row field is no value
  // The amount lost is the X field; the one among the Y fields stays, since there it is in its
  // role. The column field city is accepted as a series.
  EXPECT_EQ(CheckCharts(Report), (QStringList{"Chart1: amount", "Chart1: region"}));
  EXPECT_EQ(chart.XFieldName(), "");
  EXPECT_EQ(chart.SeriesFieldName(), "city");
  EXPECT_EQ(chart.YFieldName(), "amount");
}
