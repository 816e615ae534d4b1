// Every command the window offers, in each project state: an item that is enabled runs a
// handler; a command whose work is not there yet is shown disabled, never silent.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QToolBar>
#include <QtTest/QTest>

#include "apptest.h"
#include "libs/ui/tpropertygrid.h"
#include "libs/ui/ttreegrid.h"
#include "libs/ui/ttreegridmodel.h"
#include "program/panels/database/tobjecttreedock.h"
#include "program/panels/grids/tfieldgridrules.h"
#include "program/panels/grids/tgridpage.h"
#include "program/panels/options/toptionstab.h"
#include "support/testsupport.h"

namespace {

// Lets the test read how many slots an action's triggered signal has.
struct TActionPeek : QAction {
  using QObject::receivers;
};
bool HasReceiver(QAction* AAction) {
  return static_cast<TActionPeek*>(AAction)->receivers(SIGNAL(triggered(bool))) > 0;
}

class CommandsTest : public AppTest {
 protected:
  // The visible commands of a menu after its popup handler ran, with its submenus'.
  void AddMenu(QMenu* AMenu, QList<QAction*>& AInto) {
    emit AMenu->aboutToShow();
    for (QAction* action : AMenu->actions()) {
      if (action->isSeparator() || !action->isVisible()) continue;
      if (action->menu())
        AddMenu(action->menu(), AInto);
      else
        AInto << action;
    }
  }
  // Every menu, toolbar and context-menu command the user can reach now.
  QList<QAction*> Reachable() {
    QList<QAction*> all;
    for (QAction* top : Window->menuBar()->actions())
      if (top->menu()) AddMenu(top->menu(), all);
    for (QToolBar* bar : Window->findChildren<QToolBar*>())
      for (QAction* action : bar->actions())
        if (!action->isSeparator() && action->isVisible()) all << action;
    for (const char* menu : {"TreeViewPopupMenu", "TableGridPopupMenu", "FieldGridPopupMenu", "FieldGridMultiSelectPopupMenu"})
      AddMenu(Find<QMenu>(menu), all);
    return all;
  }
  // The enabled commands that would run nothing.
  QStringList Silent() {
    QStringList silent;
    for (QAction* action : Reachable()) {
      TActionId id;
      const bool row = Window->Commands().IdOf(action, id);
      if (action->isEnabled() && (row ? !Window->Commands().HasHandler(id) : !HasReceiver(action)))
        silent << (action->objectName().isEmpty() ? action->text() : action->objectName());
    }
    return silent;
  }
  void SelectObject(const QString& AFolder, const QString& AObject, const QString& AField = {}) {
    auto* tree = Find<TObjectTreeDock>();
    TTreeGridNode* node = tree->TreeModel()->FindChild(tree->FolderNode(AFolder), AObject, Qt::CaseSensitive);
    ASSERT_NE(node, nullptr) << AObject.toStdString();
    if (!AField.isEmpty()) node = tree->TreeModel()->FindChild(node, AField, Qt::CaseSensitive);
    ASSERT_NE(node, nullptr) << AField.toStdString();
    tree->SelectNode(node);
    QCoreApplication::processEvents();
  }
  QTemporaryDir Temp;
};

}  // namespace

TEST_F(CommandsTest, EveryIdHasOneActionOfItsOwn) {
  TMainForm& form = Create();
  QSet<QString> names;
  for (int i = 0; i < int(actCount); ++i) {
    QAction* action = form.Action(TActionId(i));
    ASSERT_NE(action, nullptr) << i;
    EXPECT_FALSE(action->objectName().isEmpty()) << i;
    names << action->objectName();
    TActionId back;
    ASSERT_TRUE(form.Commands().IdOf(action, back));
    EXPECT_EQ(back, TActionId(i));
  }
  EXPECT_EQ(names.size(), int(actCount));
  // The tree's menu is made of the window's commands, in the menu's order.
  const QList<QAction*> tree = Find<TObjectTreeDock>()->PopupActions();
  ASSERT_FALSE(tree.isEmpty());
  EXPECT_EQ(tree.first(), form.Action(actSyncTable));
  EXPECT_EQ(tree.first()->text(), "S&ynchronize Table/View");
  EXPECT_EQ(Find<TGridPage>()->FieldRowMenu()->actions(),
            (QList<QAction*>{form.Action(actSetFieldProp), form.Action(actDeleteCustomFields), form.Action(actEditCustomField)}));
}

TEST_F(CommandsTest, NoEnabledCommandIsSilentInAnyProjectState) {
  const QString demo = testsupport::BinaryDir() + "/demo/demo.vnx";
  ASSERT_TRUE(QFileInfo::exists(demo)) << "build the demo target first";
  const QString copy = Temp.path() + "/demo.vnx";
  ASSERT_TRUE(QFile::copy(demo, copy));
  TMainForm& form = Create();
  form.show();
  QCoreApplication::processEvents();
  // A command without work behind it (Composer): disabled wherever it is shown.
  const QList<TActionId> notYet = {actComposer};
  auto check = [&](const char* AState) {
    SCOPED_TRACE(AState);
    EXPECT_EQ(Silent(), QStringList());
    for (TActionId id : notYet) {
      EXPECT_FALSE(form.Action(id)->isEnabled()) << form.Action(id)->objectName().toStdString();
      EXPECT_FALSE(form.Commands().HasHandler(id));
    }
  };
  check("no project");
  ASSERT_TRUE(State->Model().NewProject("Empty"));
  State->FetchProject();
  check("a project without a database");
  State->Model().ClearProject();
  State->FetchProject();
  form.OpenProjFile(copy, true);
  ASSERT_EQ(State->ProjectModel.DatabaseCount(), 1);
  check("the demo database connected");
  // The tree's menu offers the report commands here, and its rule says so; the dashboard's
  // stays off.
  auto* tree = Find<TObjectTreeDock>();
  EXPECT_TRUE(tree->TreeViewPopupStates().value(actAddReport));
  EXPECT_TRUE(tree->TreeViewPopupStates().value(actAddReportD));
  for (TActionId id : {actAddReport, actAddReportC, actEditReport}) EXPECT_TRUE(form.Commands().HasHandler(id));
  SelectObject("Tables", "orders");
  check("a table current");
  // Several field rows selected: the row menu's rule offers Set field properties.
  TTreeGrid* grid = Find<TGridPage>()->FieldGrid();
  grid->selectAll();
  EXPECT_TRUE(Find<TGridPage>()->FieldRules().RowMenuStates(grid->SelectedNodes()).value(actSetFieldProp));
  check("field rows selected");
  SelectObject("Tables", "orders", "order_id");
  check("a field current");
  SelectObject("Views", "order_totals");
  check("a view current");
}

// A button or menu item the user sees stands for work: the commands that have none here
// (XML Settings, Relationships, Composer and the hidden report buttons) are on no bar or menu
// a user sees.
TEST_F(CommandsTest, NoVisibleBarOrMenuHoldsACommandWithoutWork) {
  TMainForm& form = Create();
  form.show();
  QCoreApplication::processEvents();
  QStringList idle;
  for (QAction* action : Reachable()) {
    TActionId id;
    if (!form.Commands().IdOf(action, id) || form.Commands().HasHandler(id)) continue;
    idle << action->objectName();
  }
  EXPECT_EQ(idle, QStringList());
  EXPECT_EQ(form.findChild<QToolBar*>("Value"), nullptr);
  for (TActionId id : {actXmlSettings, actRelationships, actComposer, actReportSettings, actReportColors, actCompatibility,
                       actPackageManager})
    EXPECT_TRUE(form.Action(id)->associatedObjects().isEmpty() || !form.Action(id)->isVisible())
        << form.Action(id)->objectName().toStdString();
}

TEST_F(CommandsTest, ADoubleClickRunsEditReportAndACommandWithoutWorkNeverRuns) {
  TMainForm& form = Create();
  // A command asked for by id runs only when its handler is there and allowed.
  int runs = 0, composed = 0;
  QObject::connect(form.Action(actEditReport), &QAction::triggered, [&] { ++runs; });
  emit Find<TObjectTreeDock>()->CommandTriggered(actEditReport);
  EXPECT_EQ(runs, 1);
  // The Composer command has no work behind it.
  QObject::connect(form.Action(actComposer), &QAction::triggered, [&] { ++composed; });
  form.Action(actComposer)->setEnabled(true);  // the window cannot switch it on
  EXPECT_FALSE(form.Action(actComposer)->isEnabled());
  emit Find<TObjectTreeDock>()->CommandTriggered(actComposer);
  EXPECT_EQ(composed, 0);
}

// Save takes what an open cell editor holds: the editor is posted before the component writes.
TEST_F(CommandsTest, SaveWritesWhatAnOpenGridCellEditorHolds) {
  const QString copy = Temp.path() + "/demo.vnx";
  ASSERT_TRUE(QFile::copy(testsupport::BinaryDir() + "/demo/demo.vnx", copy));
  TMainForm& form = Create();
  form.show();
  form.OpenProjFile(copy, true);
  ASSERT_EQ(State->ProjectModel.DatabaseCount(), 1);
  SelectObject("Tables", "orders");
  TTreeGrid* grid = Find<TGridPage>()->FieldGrid();
  TTreeGridNode* row = grid->GridModel()->FindChild(grid->GridModel()->Root(), "notes", Qt::CaseSensitive);
  ASSERT_NE(row, nullptr);
  ASSERT_NE(State->Project.Database().Table("orders").Fields().Item("notes").ColumnWidth(), "137");
  grid->FocusNode(row, colWidth);
  grid->edit(grid->currentIndex());
  auto* editor = grid->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "137");
  ASSERT_TRUE(grid->Editing());
  form.FileSave();
  EXPECT_FALSE(grid->Editing());
  TZK other = CoTZK::Create();
  ASSERT_TRUE(other.Open(copy, true)) << other.LastError().toStdString();
  EXPECT_EQ(other.Project().Database().Table("orders").Fields().Item("notes").ColumnWidth(), "137");
  EXPECT_FALSE(State->ProjectModel.Modified());
}

TEST_F(CommandsTest, AFailedUploadFolderCheckFocusesTheUploadFolderRow) {
  const QString copy = Temp.path() + "/demo.vnx";
  ASSERT_TRUE(QFile::copy(testsupport::BinaryDir() + "/demo/demo.vnx", copy));
  TMainForm& form = Create();
  form.show();
  QApplication::setActiveWindow(&form);
  form.OpenProjFile(copy, true);
  ASSERT_EQ(State->ProjectModel.DatabaseCount(), 1);
  TZKTable orders = State->Project.Database().Table("orders");
  orders.SetGenerate(true);
  orders.Fields().Item("notes").SetEditTag("FILE");
  orders.Fields().Item("notes").SetAdd(true);
  State->Project.SetUploadPath(QString());
  State->ShowAgainFlags[48] = true;
  form.dxBarBtnDbsClick();
  form.BtnGenerateClick();
  QCoreApplication::processEvents();
  auto* options = Find<TOptionsTab>();
  EXPECT_EQ(form.CurrentSettingsTab(), options);
  EXPECT_FALSE(form.GridPageShown());
  EXPECT_EQ(options->CurrentPage(), TOptionsTab::opGeneral);
  TPropertyGrid* grid = options->Grid(TOptionsTab::opGeneral);
  ASSERT_NE(grid->FocusedRow(), nullptr);
  EXPECT_EQ(grid->FocusedRow()->Name(), "edUploadPath");
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_TRUE(grid->isAncestorOf(QApplication::focusWidget()));
}
