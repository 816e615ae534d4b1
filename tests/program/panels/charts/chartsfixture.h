#pragma once
// A project with a summary report over "sales" (region, city, amount, qty), as the chart
// editors work on it: the report current, the base folder holding the tests' chart descriptor.
#include "support/appfixture.h"

class TChartsFixture : public TAppFixture {
 protected:
  void SetUp() override {
    TAppFixture::SetUp();
    CreateComponent();
    OpenInComponent(ProjectsFile(
        "Sales.vnx", testsupport::ProjectXml("Sales", {"sales:TABLE=id:3:0:4:pk,region:202:50,city:202:50,amount:131:0,qty:3"})));
    ASSERT_TRUE(State->Model().AddReport("SalesSummary", "sales")) << State->Project.LastError().toStdString();
    Report = State->LoadedDatabase().Table("SalesSummary");
    ASSERT_TRUE(Report);
    Report.SetReportType("summary");
    State->BaseFolder = QStringLiteral(CORVANE_SOURCE_DIR "/tests/fixtures/charts/");
  }
  TZKChart AddChart(const QString& AName, int AType = 1001) {
    EXPECT_TRUE(State->Model().AddChart(AName, Report.TableName()));
    TZKChart chart = Report.Charts().Item(AName);
    chart.SetType(AType);
    return chart;
  }
  TZKTable Report;
};
