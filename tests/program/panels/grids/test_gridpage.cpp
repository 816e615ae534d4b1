// The grid page: its tabs, the page restore, the column positions, the auto-update values,
// the chart inspector's types.
#include <QComboBox>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeWidget>

#include "libs/ui/ttreegrid.h"

#include "libs/platform/registry/tsettingsstore.h"
#include "program/panels/grids/tgridpage.h"
#include "support/appfixture.h"

namespace {

class GridPageTest : public TAppFixture {
 protected:
  void SetUp() override {
    TAppFixture::SetUp();
    Page = std::make_unique<TGridPage>(*State, nullptr);
    Tabs = Page->findChild<QTabWidget*>("pcGrid");
    ASSERT_NE(Tabs, nullptr);
  }
  std::unique_ptr<TGridPage> Page;
  QTabWidget* Tabs = nullptr;
};

}  // namespace

TEST_F(GridPageTest, TabsInTheirOrderAndThePageRestore) {
  QStringList names;
  for (int i = 0; i < Tabs->count(); ++i) names << Tabs->widget(i)->objectName();
  EXPECT_EQ(names, (QStringList{"tabTables", "tabFields", "tabTable", "tabCharts", "tabCode", "tabUnsupported"}));
  EXPECT_EQ(Tabs->tabText(4), "Code (Server Events, Client Scripts and Custom Templates)");
  EXPECT_EQ(Tabs->tabToolTip(4), "Server Events, Client Scripts and Custom Templates");
  EXPECT_EQ(Page->CurrentTab(), TGridPage::gtTables);
  QSignalSpy changed(Page.get(), &TGridPage::TabChanged);
  Tabs->setTabVisible(0, false);
  Page->RestorePage(TGridPage::gtCharts);
  EXPECT_EQ(Page->CurrentTab(), TGridPage::gtCharts);
  Page->RestorePage(99);
  EXPECT_EQ(Page->CurrentTab(), TGridPage::gtFields);
  Tabs->setTabVisible(2, false);
  Page->RestorePage(TGridPage::gtTable);
  EXPECT_EQ(Page->CurrentTab(), TGridPage::gtFields);
  EXPECT_GE(changed.count(), 2);
  // No tab visible: nothing changes.
  for (int i = 0; i < Tabs->count(); ++i) Tabs->setTabVisible(i, false);
  const int before = Tabs->currentIndex();
  Page->RestorePage(-1);
  EXPECT_EQ(Tabs->currentIndex(), before);
}

TEST_F(GridPageTest, TablesOnlyOnceTheTableGridHasRows) {
  EXPECT_FALSE(Page->ShowTablesOnly());
  for (int i = 0; i < Tabs->count(); ++i) EXPECT_TRUE(Tabs->isTabVisible(i));
  Page->TableGridModel()->AddRow(nullptr, "Tables");
  Page->RestorePage(TGridPage::gtCode);
  EXPECT_TRUE(Page->ShowTablesOnly());
  EXPECT_EQ(Page->CurrentTab(), TGridPage::gtTables);
  for (int i = 1; i < Tabs->count(); ++i) EXPECT_FALSE(Tabs->isTabVisible(i)) << i;
}

TEST_F(GridPageTest, ColumnPositionsAutoUpdateValuesAndChartTypes) {
  auto* tables = Page->findChild<TTreeGrid*>("tlTables");
  tables->header()->moveSection(0, 1);  // the user dragged "Generate" before "Table"
  Page->UpdateTableGridIndexes();
  Page->UpdateFieldGridIndexes();
  ASSERT_EQ(Page->TableColumnIndex().size(), 48);
  EXPECT_EQ(Page->TableColumnIndex().mid(0, 4), (QList<int>{1, 0, 2, 3}));
  ASSERT_EQ(Page->FieldColumnIndex().size(), 32);
  EXPECT_EQ(Page->FieldColumnIndex().mid(0, 3), (QList<int>{0, 1, 2}));
  EXPECT_TRUE(tables->isColumnHidden(colTableSearch));
  EXPECT_TRUE(tables->isColumnHidden(colTableSearchType));
  EXPECT_FALSE(tables->isColumnHidden(colTableSearchDefault));

  Page->LoadAutoUpdateValues();
  EXPECT_EQ(Page->AutoUpdateValues(), QStringList{""});
  AppSettings().WriteString("Settings\\General", "AutoUpdateValues", "CurrentDate,CurrentUserID");
  Page->LoadAutoUpdateValues();
  EXPECT_EQ(Page->AutoUpdateValues(), (QStringList{"", "CurrentDate", "CurrentUserID"}));

  Page->LoadChartTypes();
  auto* inspector = Page->findChild<QComboBox*>("cbChartType");
  ASSERT_EQ(inspector->count(), State->ChartTypes.size());
  EXPECT_EQ(inspector->itemText(3), "Line 2D Chart");
  EXPECT_EQ(inspector->itemData(3).toInt(), 1002);
}

