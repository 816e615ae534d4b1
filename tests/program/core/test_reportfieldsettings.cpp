// The report field settings on the real component: the grouping items a field's type offers and
// the codes they store, the relative-date filters' stored list and the date interval's rows.
#include "program/core/treportfieldsettings.h"
#include "projectmodel/api/tzkfields.h"
#include "projectmodel/api/tzkproject.h"
#include "projectmodel/api/tzktables.h"
#include "support/appfixture.h"

namespace {

class ReportFieldSettingsTest : public TAppFixture {
 protected:
  void SetUp() override {
    TAppFixture::SetUp();
    QByteArray xml = testsupport::ProjectXml("Reports", {"sales:REPORT=region:202:50:4,amount:3:0:4,day:135:0:4",
                                                         "matrix:REPORT=region:202:50:4,day:135:0:4"});
    // The report type is put in by matching the attribute text exactly. If ProjectXml wrote these
    // attributes in another order or spacing, replace would change nothing and the table would be
    // left without a ReportType.
    xml.replace(R"(TableName="sales" TableType="REPORT")", R"(TableName="sales" TableType="REPORT" ReportType="summary")");
    xml.replace(R"(TableName="matrix" TableType="REPORT")", R"(TableName="matrix" TableType="REPORT" ReportType="crosstab")");
    OpenInComponent(ProjectsFile("Reports.vnx", xml));
  }
  // The setters can be called on a const TZKField, so the tests keep the result in a const local
  // and still write through it.
  TZKField Field(const QString& ATable, const QString& AName) const {
    return State->Project.Database().Tables().Item(ATable).Fields().Item(AName);
  }
};

}  // namespace

TEST_F(ReportFieldSettingsTest, GroupingItemsStoreTheirCodesAndShowAgain) {
  // The last argument asks for the items of a crosstab column, the one before it for those of a
  // grouped field. With both false a type offers nothing, and type 128 has no items even when
  // grouping is on.
  EXPECT_EQ(GroupingItems(202, true, false),
            (QStringList{"Normal", "1st Letter", "2 Initial Letters", "3 Initial Letters", "4 Initial Letters",
                         "5 Initial Letters"}));
  EXPECT_EQ(GroupingItems(135, false, true), (QStringList{"Year", "Quarter", "Month", "Date", "Date/Time"}));
  EXPECT_TRUE(GroupingItems(135, false, false).isEmpty());
  EXPECT_TRUE(GroupingItems(128, true, false).isEmpty());
  struct Case {
    const char* table;
    const char* field;
    bool column;
    const char* item;
    const char* code;
    qint64 size;
  } cases[] = {
      {"sales", "region", false, "3 Initial Letters", "f", 3},
      {"sales", "amount", false, "500s", "i", 500},
      {"sales", "day", false, "Week", "w", 0},
      {"sales", "region", false, "Normal", "n", 3},
  };
  // The order of the cases matters. "3 Initial Letters" stores "f" with size 3 on region, and the
  // last case stores "Normal" on the same field: the code becomes "n" but the size stays 3,
  // because that item doesn't reset it. "Week" expects 0 as no size was ever stored for day.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const TZKField f = Field(c.table, c.field);
    StoreGrouping(f, c.item, c.column);
    EXPECT_EQ(f.GroupingInterval(), c.code);
    EXPECT_EQ(f.GroupingIntervalSize(), c.size);
    // Reading the item back from the stored code and size must give the text that was chosen, so
    // the two directions have to change together.
    EXPECT_EQ(GroupingItem(f, true, c.column), c.item);
  }
  // The crosstab's column field keeps its bucket apart; a size the list lacks leaves the row.
  const TZKField column = Field("matrix", "day");
  // With the column flag set the code goes to CrosstabColumnInterval, so reading it back needs the
  // same flag.
  StoreGrouping(column, "Date/Time", true);
  EXPECT_EQ(column.CrosstabColumnInterval(), "dt");
  EXPECT_EQ(GroupingItem(column, false, true), "Date/Time");
  const TZKField region = Field("sales", "region");
  // Code "f" is known, but the list only offers 2 to 5 initial letters, so size 9 matches no item
  // and the result is empty rather than the nearest one.
  region.SetGroupingInterval("f");
  region.SetGroupingIntervalSize(9);
  EXPECT_EQ(GroupingItem(region, true, false), "");
}

TEST_F(ReportFieldSettingsTest, DateFiltersAreASortedListAndDefaultRowsFollowTheInterval) {
  const TZKField day = Field("sales", "day");
  // The filters are added out of order and "Relative Days" twice, yet the stored list is sorted
  // and holds it once. "Relative Day Periods" comes before "Relative Days" because a space sorts
  // before "s".
  SetDateFilter(day, "Past / Future", true);
  SetDateFilter(day, "Relative Days", true);
  SetDateFilter(day, "Relative Day Periods", true);
  SetDateFilter(day, "Relative Days", true);
  EXPECT_EQ(day.DateFilters(), R"("Past / Future","Relative Day Periods","Relative Days")");
  // Switching a filter off removes only its own entry, although its name shares the beginning
  // "Relative Day" with another.
  SetDateFilter(day, "Relative Day Periods", false);
  EXPECT_EQ(day.DateFilters(), R"("Past / Future","Relative Days")");
  EXPECT_TRUE(HasDateFilter(day, "Relative Days"));
  EXPECT_FALSE(HasDateFilter(day, "Relative Weeks"));
  // Each interval brings the coarser rows with it, except that quarter and month exclude each
  // other: "Quarter" gives year and quarter, while "Day" gives year, month and day without
  // quarter. An empty interval gives no rows.
  struct Case {
    const char* interval;
    bool year, quarter, month, dayRow;
  } cases[] = {{"", false, false, false, false},
               {"Year", true, false, false, false},
               {"Quarter", true, true, false, false},
               {"Month", true, false, true, false},
               {"Day", true, false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interval);
    const TDateIntervalRows rows = DateIntervalRows(c.interval);
    EXPECT_EQ(rows.Year, c.year);
    EXPECT_EQ(rows.Quarter, c.quarter);
    EXPECT_EQ(rows.Month, c.month);
    EXPECT_EQ(rows.Day, c.dayRow);
  }
}
