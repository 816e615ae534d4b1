// The options tab: its three pages in their order.
#include <QTabWidget>

#include "app/options/toptionstab.h"
#include "support/appfixture.h"

namespace {
using OptionsTabTest = TAppFixture;
}  // namespace

TEST_F(OptionsTabTest, ThreePagesShownByTheirPosition) {
  TOptionsTab tab(*State, nullptr);
  EXPECT_EQ(tab.objectName(), "tabASP");
  auto* pages = tab.findChild<QTabWidget*>("pcOptions");
  ASSERT_NE(pages, nullptr);
  QStringList captions;
  for (int i = 0; i < pages->count(); ++i) captions << pages->tabText(i);
  EXPECT_EQ(captions, (QStringList{"General Options", "Page Options (Global)", "Email Settings"}));
  EXPECT_EQ(tab.CurrentPage(), TOptionsTab::opGeneral);
  // The enum values double as tab indexes, which is why int(page) is compared with currentIndex().
  // The visits start away from the General page open at first and end back on it, so every step is
  // a real change of page.
  const TOptionsTab::TPage order[] = {TOptionsTab::opEmail, TOptionsTab::opPageOptions, TOptionsTab::opGeneral};
  for (TOptionsTab::TPage page : order) {
    tab.ShowPage(page);
    EXPECT_EQ(tab.CurrentPage(), page);
    EXPECT_EQ(pages->currentIndex(), int(page));
  }
}
