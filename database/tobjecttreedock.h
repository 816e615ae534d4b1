#pragma once
// The Database dock panel: the tree of the project's objects by kind, its context menu and
// the timer that pops the menu up.
#include <QTimer>

#include "ui/tpaneldock.h"

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TAppState;

class TObjectTreeDock : public TPanelDock {
  Q_OBJECT
 public:
  TObjectTreeDock(TAppState& AState, QWidget* AParent);

  // Rebuilds the tree and ObjectNames from the project's objects, sets DatabaseName.
  void BrowseData();
  // Empties the tree (the project's database is gone from the window).
  void Clear();
  // The selection: an object or field node becomes the component's current object.
  void TreeView1Change(QTreeWidgetItem* ANode);
  // Selects the first node when there is one.
  void SelectFirst();
  // The tree or one of its children has the focus.
  bool HasFocus() const;
  // The properties of the selected object.
  void ObjectProperties();

  QTreeWidget* Tree() const { return tvDatabase; }

 private:
  TAppState& FState;
  QTreeWidget* tvDatabase;
  QMenu* TreePopupMenu;  // filled by the tree's context-menu handler
  QTimer Timer2;         // pops TreePopupMenu up shortly after the context-menu event
};
