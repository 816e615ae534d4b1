// The object tree: the project's objects by kind, from the real component.
#include <QMainWindow>
#include <QSignalSpy>
#include <QtTest/QTest>
#include <QTreeWidget>

#include "database/tobjecttreedock.h"
#include "support/appfixture.h"
#include "ui/ticontable.h"

namespace {

using ObjectTreeTest = TAppFixture;

// Builds the object tree from project files written for the tests and checks its folders, nodes,
// pictures and selection. BrowseData reads the project held in State, replaces the nodes and
// refills State's list of object names, so a project must be opened or fetched before it.
// Selecting a node works the other way: it sets the project's current table and field and makes
// State send CurrentObjectChanged. Folder nodes only group the objects.
QStringList Texts(QTreeWidgetItem* AParent) {
  QStringList texts;
  for (int i = 0; i < AParent->childCount(); ++i) texts << AParent->child(i)->text(0);
  return texts;
}

}  // namespace

TEST_F(ObjectTreeTest, BrowseDataListsTheObjectsByKind) {
  // Each entry reads name, kind and, after the equals sign, the fields. The two tables stand apart
  // in the list on purpose, so that the tree has to bring them together.
  OpenInComponent(ProjectsFile(
      "Kinds.vnx", testsupport::ProjectXml("Kinds", {"orders:TABLE=id:3", "totals:VIEW=", "picked:CUSTOMVIEW=",
                                                     "sales:REPORT=", "remote:LINKTABLE=", "items:TABLE="})));
  TObjectTreeDock dock(*State, nullptr);
  QSignalSpy moved(State.get(), &TAppState::CurrentObjectChanged);
  dock.BrowseData();
  QTreeWidget* tree = dock.Tree();
  EXPECT_EQ(Texts(tree->invisibleRootItem()),
            (QStringList{"Tables", "Views", "Custom Views", "Reports", "Linked Tables"}));
  // Within a folder the objects keep the project's order; sorting by name would put items first.
  EXPECT_EQ(Texts(tree->topLevelItem(0)), (QStringList{"orders", "items"}));
  EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
  ASSERT_EQ(State->ObjectNames.Count(), 6);
  // ORDERS is looked up in capitals although the project says orders, so the search for a name
  // ignores letter case.
  const QList<QPair<QString, int>> kinds = {{"ORDERS", 1}, {"totals", 2}, {"picked", 3},
                                            {"sales", 4},  {"remote", 6}, {"items", 1}};
  for (const auto& [name, kind] : kinds)
    EXPECT_EQ(State->ObjectNames.Kind(State->ObjectNames.IndexOf(name)), kind) << name.toStdString();
  EXPECT_EQ(State->DatabaseName, "shop.db");
  EXPECT_EQ(moved.count(), 1);  // the status bar follows
  // The first node is the Tables folder itself, not the first table in it.
  dock.SelectFirst();
  EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));

  // Rebuilt from a project without a database: empty.
  State->ProjectModel.NewProject("none");
  State->FetchProject();
  dock.BrowseData();
  EXPECT_EQ(tree->topLevelItemCount(), 0);
  EXPECT_EQ(State->ObjectNames.Count(), 0);
  // A project with one table is opened so that Clear has a node to remove; the tree was already
  // empty before.
  OpenInComponent(ProjectsFile("One.vnx", testsupport::ProjectXml("One", {"only:TABLE="})));
  dock.BrowseData();
  EXPECT_EQ(tree->topLevelItemCount(), 1);
  dock.Clear();
  EXPECT_EQ(tree->topLevelItemCount(), 0);
}

TEST_F(ObjectTreeTest, TheTreeKnowsWhenItHasTheFocus) {
  QMainWindow window;
  auto* dock = new TObjectTreeDock(*State, &window);
  window.addDockWidget(Qt::LeftDockWidgetArea, dock);
  auto* other = new QTreeWidget;
  window.setCentralWidget(other);
  window.show();
  window.activateWindow();
  // A widget gets the keyboard focus only in an active window, so without this wait the checks
  // below could fail at random.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // The other widget is a tree as well, so HasFocus has to look at the dock's own tree and not at
  // the kind of the focused widget.
  other->setFocus();
  EXPECT_FALSE(dock->HasFocus());
  dock->Tree()->setFocus();
  EXPECT_TRUE(dock->HasFocus());
  EXPECT_EQ(dock->objectName(), "dpDatabase");  // the stored dock layout goes by this name
}

TEST_F(ObjectTreeTest, NodesShowTheirPicturesAndFieldsAndASelectionMakesItsObjectCurrent) {
  OpenInComponent(ProjectsFile(
      "Pictures.vnx",
      testsupport::ProjectXml("Pictures", {"orders:TABLE=id:3:0:4:pk,customer:202:50,hidden:3", "totals:VIEW=n:3",
                                           "picked:CUSTOMVIEW=", "broken:CUSTOMVIEW=", "remote:LINKTABLE="})));
  TZKDatabase db = State->Project.Database();
  // Tables are counted from 1 here, so 4 is broken and 1 is orders. Both changes come before
  // BrowseData, because the nodes take their pictures and fields from the project while they are
  // built.
  db.Tables().ItemByIndex(4).SetStatusText("the statement does not run");
  db.Tables().ItemByIndex(1).Fields().Item("hidden").SetAvailable(false);
  TObjectTreeDock dock(*State, nullptr);
  dock.BrowseData();
  QTreeWidget* tree = dock.Tree();
  // There is no folder for reports because this project has none: a folder appears only for a kind
  // that has objects.
  const QList<int> folders = {picTablesFolder, picViewsFolder, picCustomViewsFolder, picLinkedTablesFolder};
  ASSERT_EQ(tree->topLevelItemCount(), folders.size());
  for (int i = 0; i < folders.size(); ++i) {
    EXPECT_EQ(ItemPicture(tree->topLevelItem(i)), folders.at(i)) << i;
    EXPECT_FALSE(tree->topLevelItem(i)->icon(0).isNull()) << i;
  }
  QTreeWidgetItem* orders = tree->topLevelItem(0)->child(0);
  EXPECT_EQ(ItemPicture(orders), picTable);
  EXPECT_EQ(ItemPicture(tree->topLevelItem(1)->child(0)), picView);
  EXPECT_EQ(ItemPicture(tree->topLevelItem(2)->child(0)), picCustomView);
  EXPECT_EQ(ItemPicture(tree->topLevelItem(2)->child(1)), picInvalidCustomView);  // its statement failed
  EXPECT_EQ(ItemPicture(tree->topLevelItem(3)->child(0)), picLinkedTable);
  // The fields that are available, with the key's picture.
  EXPECT_EQ(Texts(orders), (QStringList{"id", "customer"}));
  EXPECT_EQ(ItemPicture(orders->child(0)), picKeyField);
  EXPECT_EQ(ItemPicture(orders->child(1)), picField);
  EXPECT_FALSE(orders->isExpanded());

  // Selecting an object makes it current; a field node its object and the field.
  QSignalSpy moved(State.get(), &TAppState::CurrentObjectChanged);
  TZKTables tables = db.Tables();
  tree->setCurrentItem(tree->topLevelItem(1)->child(0));
  EXPECT_EQ(tables.CurrentTableName(), "totals");
  tree->setCurrentItem(orders->child(1));
  EXPECT_EQ(tables.CurrentTableName(), "orders");
  EXPECT_EQ(tables.Item("orders").Fields().CurrentFieldName(), "customer");
  // One signal for the view and one for the field, although the second selection changed both the
  // current table and its current field.
  EXPECT_EQ(moved.count(), 2);
  tree->setCurrentItem(tree->topLevelItem(2));  // a folder moves nothing
  EXPECT_EQ(tables.CurrentTableName(), "orders");
  EXPECT_EQ(moved.count(), 2);
}
