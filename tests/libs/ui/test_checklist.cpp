// The check-list picker and the hourglass guard.
#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <gtest/gtest.h>

#include "libs/ui/tcursorguard.h"
#include "libs/ui/tfrmchecklist.h"
#include "libs/ui/ticontable.h"
#include "libs/ui/tscripteddialogservice.h"

// Drives the check-list dialog without a user: a scripted service gets a callback that clicks the
// dialog's own buttons, and Execute turns the outcome into true or false. Rows are addressed by
// the index AddItem returns, and a heading takes up an index too. The last test covers the cursor
// guard, which works on the application-wide stack of override cursors and so has to leave that
// stack empty.
TEST(TfrmCheckList, CallersFillCheckAndReadBack) {
  TfrmCheckList dlg;
  EXPECT_EQ(dlg.size(), QSize(394, 426));
  EXPECT_FALSE(dlg.btnOK->isDefault());
  EXPECT_EQ(dlg.PageControl->currentWidget(), dlg.tsCheckList);
  dlg.AddHeading("Tables");
  int orders = dlg.AddItem("orders", true, 20);
  int locked = dlg.AddItem("locked", false, -1, false);
  // An item's picture is the image list's.
  const QIcon shown = dlg.ItemList->item(orders)->icon();
  ASSERT_FALSE(shown.isNull());
  EXPECT_EQ(shown.pixmap(16, 16).toImage(), ProgramIcon(picTable).pixmap(16, 16).toImage());
  EXPECT_NE(shown.pixmap(16, 16).toImage(), ProgramIcon(picField).pixmap(16, 16).toImage());
  EXPECT_TRUE(dlg.ItemList->item(locked)->icon().isNull());
  EXPECT_EQ(dlg.IndexOf("orders"), orders);
  EXPECT_EQ(dlg.IndexOf("absent"), -1);

  TScriptedDialogService service;
  // Registered before Execute, which hands the open dialog to this callback instead of waiting for
  // a user.
  service.AnswerDialog([&](QDialog& d) {
    EXPECT_EQ(&d, &dlg);
    dlg.SetChecked(orders, false);
    // Disabling a row does not stop code from checking it.
    dlg.SetChecked(locked, true);
    dlg.btnOK->click();
    return d.result();
  });
  EXPECT_TRUE(dlg.Execute());
  EXPECT_FALSE(dlg.Checked(orders));
  EXPECT_TRUE(dlg.Checked(locked));
  EXPECT_FALSE(dlg.Checked(0));  // a heading has no check

  service.AnswerDialog([&](QDialog& d) {
    dlg.btnCancel->click();
    return d.result();
  });
  EXPECT_FALSE(dlg.Execute());
}

TEST(TfrmCheckList, PopupSelectsAllEnabledItems) {
  TfrmCheckList dlg;
  dlg.AddHeading("Fields");
  dlg.AddItem("a", false);
  dlg.AddItem("b", false);
  dlg.AddItem("off", false, -1, false);
  QList<QAction*> actions = dlg.CheckListPopupMenu->actions();
  ASSERT_EQ(actions.size(), 2);
  actions.at(0)->trigger();
  // The heading holds row 0, so "a", "b" and "off" are rows 1, 2 and 3; the action passes over the
  // disabled row 3.
  EXPECT_TRUE(dlg.Checked(1) && dlg.Checked(2));
  EXPECT_FALSE(dlg.Checked(3));
  actions.at(1)->trigger();
  EXPECT_FALSE(dlg.Checked(1) || dlg.Checked(2));
}

TEST(TfrmCheckList, PlainListAfterSwitchingPages) {
  TfrmCheckList dlg;
  dlg.ItemList2->addItems({"first", "second"});
  EXPECT_EQ(dlg.PageControl->currentWidget(), dlg.tsCheckList);  // not switched yet
  dlg.ShowList();
  EXPECT_EQ(dlg.PageControl->currentWidget(), dlg.tsList);
  EXPECT_EQ(dlg.SelectedLine(), -1);
  dlg.ItemList2->setCurrentRow(1);
  EXPECT_EQ(dlg.SelectedLine(), 1);
}

TEST(TCursorGuard, RestoresThePreviousCursorOnEveryWayOut) {
  ASSERT_EQ(QApplication::overrideCursor(), nullptr);
  try {
    TCursorGuard guard;
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Unwinding destroys the guard before the handler runs, so the cursor is already back there.
    throw std::runtime_error("failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  {
    QApplication::setOverrideCursor(Qt::CrossCursor);
    TCursorGuard guard;
    // After an early Restore the destructor must not pop again, or it would take the cross cursor
    // set outside the guard.
    guard.Restore();
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
  }
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
  QApplication::restoreOverrideCursor();
}
