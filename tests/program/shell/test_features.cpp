// The Security tab and the Master/Detail panel: the names the main window's navigation and
// the stored dock layout find them by.
#include <QMainWindow>
#include <QSignalSpy>
#include <QtTest/QTest>

#include "program/panels/masterdetail/tmasterdetaildock.h"
#include "program/panels/security/tsecuritytab.h"
#include "support/appfixture.h"

namespace {
using FeaturesTest = TAppFixture;
}  // namespace

TEST_F(FeaturesTest, PanelsKeepTheirNamesAndTheMasterDetailPanelTellsItsClose) {
  QMainWindow window;
  TSecurityTab tab(*State, nullptr);
  EXPECT_EQ(tab.objectName(), "tabSecurity");
  auto* dock = new TMasterDetailDock(*State, &window);
  window.addDockWidget(Qt::BottomDockWidgetArea, dock);
  EXPECT_EQ(dock->objectName(), "dpMasterDetail");
  EXPECT_EQ(dock->windowTitle(), "Master/Detail");
  QSignalSpy closed(dock, &TPanelDock::Closed);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  dock->close();
  EXPECT_EQ(closed.count(), 1);
}
