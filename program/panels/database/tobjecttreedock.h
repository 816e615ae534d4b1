#pragma once
// The Database dock panel: the tree of the project's objects by kind with their fields and
// generate boxes, the rebuild that fills it and the table grid's rows together, the
// selection that makes an object current and fills the grids, and the context menu.
#include <QMap>
#include <optional>
#include <QTimer>

#include "projectmodel/api/tzkdatabase.h"
#include "libs/ui/tpaneldock.h"
#include "libs/ui/ttreegridmodel.h"
#include "program/core/tactionrows.h"
#include "program/core/tpanellinks.h"

class QAction;
class QMenu;
class TAppState;
class TTreeGrid;


// Tree levels: 0 the database, 1 the folders, 2 the objects, 3 their fields.
class TObjectTreeDock : public TPanelDock, public TObjectTreeLink {
  Q_OBJECT
 public:
  TObjectTreeDock(TAppState& AState, QWidget* AParent);
  void SetGrids(TObjectTreeGrids* AGrids) override { FGrids = AGrids; }

  // Rebuilds tree, table grid rows and ObjectNames from the project's database.
  void BrowseData();
  // The same after only the objects named were added, removed or changed (the others are
  // shown as they are): those are made again, in the places BrowseData gives them.
  void BrowseChanged(const QStringList& ANames);
  void ClearTree();
  void Clear() { ClearTree(); }
  // One object into the tree, the grid and ObjectNames (the folders must exist).
  void AddObjectNode(const TZKTable& ATable);
  // An object's grid row again, and when ANode is given its box and field nodes.
  void RefreshObjectRow(const TZKTable& ATable, TTreeGridNode* ANode, TTreeGridNode* ARow);
  void RefreshObject(const TZKTable& ATable, TTreeGridNode* ARow) override {
    RefreshObjectRow(ATable, FindObjectNode(ATable, false), ARow);
  }
  void SetTreeUpdating(bool AUpdating) override { TreeUpdating = AUpdating; }
  TTreeGridNode* FindObjectNode(const TZKTable& ATable, bool ASelect);
  // Selects a folder, object or field node without running the selection handling (the
  // grids follow their own focus).
  void SelectQuietly(const QString& AFolder, const QString& AObject = {}, const QString& AField = {}) override;
  // A field node's picture after its key flag changed.
  void SetFieldNodeKey(const QString& AObject, const QString& AField, bool AKey) override;
  // The generate boxes of all object nodes (AName empty) or of the first one of that name.
  void UpdateGenerateStates(const QString& AName) override;
  bool HasTableGen() const;
  // The nodes of a folder (by caption) or, with "FIELD", of the selected object's fields,
  // in the model's order.
  void UpdateTreeViewOrder(const QString& AType) override;

  // Selection handling; ANode null does nothing. Also run directly by other commands.
  void TreeView1Change(TTreeGridNode* ANode);
  // Selects a node (running the selection handling unless refused).
  void SelectNode(TTreeGridNode* ANode);
  void TreeView1Click();
  QString TreeView1Hint(TTreeGridNode* ANode) const;
  // A click on a node's generate box.
  void StateBoxClicked(TTreeGridNode* ANode);
  // The box under the mouse shows highlighted (4, 5), the one left shows plain again.
  void TreeView1MouseMove(const QPoint& APos);
  TTreeGridNode* HotStateNode() const { return FHotStateNode; }
  void TreeView1NodeContextMenu(TTreeGridNode* ANode);
  // The context menu's items: the commands of the window's table (without it the menu is
  // empty).
  void SetActions(TActionRows& ARows);
  // The context menu's item states, by command.
  QMap<TActionId, bool> TreeViewPopupStates() const;
  void TreeViewPopupMenuPopup();
  QList<QAction*> PopupActions() const { return FPopupActions; }
  bool IsObjectNodeSelected() const;

  // The loaded-tables filter.
  bool IsShowLoadedTablesOnly() const;
  bool IsLoaded(const QString& ATableName) const;
  QString LoadedTables(bool AIncludeCustomFiles) const;
  void dxBarBtnShowLoadedTablesOnlyClick(bool AOn);
  void dxBarBtnSortTablesClick();

  void SelectFirst();
  bool HasFocus() const;

  TTreeGrid* Tree() const { return TreeView1; }
  TTreeGridModel* TreeModel() const { return FTree; }
  // The table grid's rows this tree fills.
  TTreeGridModel* TableGridModel() const { return Grid(); }
  TTreeGridNode* RootNode() const;
  TTreeGridNode* FolderNode(const QString& ACaption) const;
  TTreeGridNode* SelectedNode() const;

  bool TreeUpdating = false;
  int Tag = 0;  // 2: the next selection skips the on-demand load

 signals:
  // A command is asked for outside the context menu (a double click).
  void CommandTriggered(TActionId AId);
  // The root was selected: the Settings page is to be shown.
  void SettingsPageRequested();
  // A click on a generate box changed an object's flag.
  void GenerateToggled(const QString& AName, bool AOn);

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  void NodeSelected(TTreeGridNode* APrevious, TTreeGridNode* ANode);
  TTreeGridNode* StateBoxAt(const QPoint& APos) const;
  QRect StateBoxRect(TTreeGridNode* ANode) const;
  void AddFieldNodes(const QList<TZKField>& AFields, TTreeGridNode* ANode);
  // An object's node and grid row, last in their folder (null when the folder is missing).
  std::pair<TTreeGridNode*, TTreeGridNode*> AddObjectRows(const TZKTable& ATable, int AFolder);
  // BrowseChanged's work; false (perhaps halfway) where only BrowseData can tell.
  bool ShowChanged(const TZKDatabase& ADb, const QStringList& ANames);
  static QString RootCaption(const TZKDatabase& ADb);
  TTreeGridModel* Grid() const;
  TZKDatabase Database() const;
  TAppState& FState;
  TObjectTreeGrids* FGrids = nullptr;
  TTreeGridModel* FTree;
  TTreeGrid* TreeView1;
  QMenu* TreeViewPopupMenu;
  QList<QAction*> FPopupActions;
  TActionRows* FActions = nullptr;
  QTimer Timer2;  // pops the menu up after the right-click selection has run
  TTreeGridModel FOwnGrid;  // the rows' home while no grid page is attached
  // Focuses ANode without running the selection handling.
  void FocusQuietly(TTreeGridNode* ANode);
  bool FQuietSelection = false;
  bool FJustSelected = false;  // the click that follows a selection has nothing more to do
  TTreeGridNode* FHotStateNode = nullptr;  // forgotten whenever the tree's nodes go
  // The database's identifier quotes while the tree fills: read once for all its rows.
  struct TQuotes {
    QString Start, End;
  };
  std::optional<TQuotes> FFillQuotes;
  TQuotes Quotes() const;
  void StartFill();
};
