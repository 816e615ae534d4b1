// The handler guard every slot runs through, and the dock panel that tells its closing.
#include <QMainWindow>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "libs/platform/text/ecorvaneerror.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/tpaneldock.h"
#include "libs/ui/tscripteddialogservice.h"

// Runs handlers that throw and checks where the exception ends: in an error box for RunHandler and
// Guarded, in no box at all for RunSilently. The false or true that comes back tells the caller
// whether the handler got through. TScriptedDialogService is not passed to the guard, yet it
// records the boxes, so it is created before the handlers run. The dock test counts Closed signals
// to tell a real close from a panel that is merely hidden.
TEST(HandlerGuard, AnExceptionEndsInAnErrorBoxWithItsText) {
  TScriptedDialogService dialogs;
  const std::function<void()> raisers[] = {
      [] { throw ECorvaneError("The project-model component is not available."); },
      [] { throw std::runtime_error("plain failure"); },
      [] { throw 42; },
  };
  for (const auto& raise : raisers) EXPECT_FALSE(RunHandler(raise));
  EXPECT_EQ(dialogs.MessageTexts(), (QStringList{"The project-model component is not available.", "plain failure",
                                                 "An unknown error occurred."}));
  for (const auto& prompt : dialogs.Prompts()) EXPECT_EQ(prompt.Type, mtError);
  bool ran = false;
  EXPECT_TRUE(RunHandler([&] { ran = true; }));
  EXPECT_TRUE(ran);
  // Still the three from the raisers: a handler that succeeds shows nothing.
  EXPECT_EQ(dialogs.Prompts().size(), 3);
}

TEST(HandlerGuard, ASilentHandlerOnlyLogs) {
  TScriptedDialogService dialogs;
  EXPECT_FALSE(RunSilently("test", [] { throw ECorvaneError("logged"); }));
  EXPECT_TRUE(RunSilently("test", [] {}));
  EXPECT_TRUE(dialogs.Prompts().isEmpty());
}

TEST(HandlerGuard, AGuardedSlotKeepsTheExceptionFromTheEventLoop) {
  TScriptedDialogService dialogs;
  QTimer timer;
  timer.setSingleShot(true);
  int calls = 0;
  QObject::connect(&timer, &QTimer::timeout, &timer, Guarded([&] {
                     ++calls;
                     throw ECorvaneError("timer failed");
                   }));
  timer.start(0);
  // The timer can fire only while events are processed, which this macro does until calls is 1 or
  // two seconds are over.
  QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 2000);
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{"timer failed"});
}

TEST(PanelDock, TellsOnlyACloseByTheUser) {
  QMainWindow window;
  auto* first = new TPanelDock("dpFirst", "First", &window);
  auto* second = new TPanelDock("dpSecond", "Second", &window);
  window.addDockWidget(Qt::RightDockWidgetArea, first);
  window.addDockWidget(Qt::RightDockWidgetArea, second);
  // Tabbed docks share one place, so raising one hides the other; a panel that took hiding for
  // closing would be caught below.
  window.tabifyDockWidget(first, second);
  EXPECT_EQ(first->objectName(), "dpFirst");
  EXPECT_EQ(first->windowTitle(), "First");
  ASSERT_NE(first->widget(), nullptr);
  // The spies are connected before the window is shown, so a signal sent during the first show
  // would count too.
  QSignalSpy closedFirst(first, &TPanelDock::Closed);
  QSignalSpy closedSecond(second, &TPanelDock::Closed);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Switching the tab shows the other panel: no close.
  first->raise();
  QCoreApplication::processEvents();
  second->raise();
  QCoreApplication::processEvents();
  EXPECT_EQ(closedFirst.count() + closedSecond.count(), 0);
  second->close();
  EXPECT_EQ(closedSecond.count(), 1);
  // The window going away hides its panels without a close of theirs.
  window.hide();
  EXPECT_EQ(closedFirst.count(), 0);
}
