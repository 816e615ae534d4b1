#pragma once
// The Database panel's commands: the object tree's context menu and the field grid's custom
// field commands, run on the panel's command objects.
#include <QStringList>
#include <functional>

#include "program/core/tactionrows.h"

class TAppState;
class TCustomItems;
class TCustomViewCommands;
class TDatabaseSync;
class TDatabaseTab;
class TObjectCommands;
class TObjectTreeDock;

// What the commands run on; the main window makes them and keeps them alive.
struct TDatabaseActionTargets {
  TAppState& State;
  TDatabaseTab& Tab;
  TObjectTreeDock& Tree;
  TDatabaseSync& Sync;
  TObjectCommands& Objects;
  TCustomViewCommands& Views;
  TCustomItems& Items;
  // The field grid's selected rows' field names, in selection order.
  std::function<QStringList()> SelectedFieldNames;
};

TActionRowList DatabaseActionRows(const TDatabaseActionTargets& ATargets);
