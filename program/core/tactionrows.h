#pragma once
// The commands' action rows: each panel declares the rows of its own commands (id, object
// name, caption, shortcut, picture, handler, enabling rule) and the main window collects
// them into one table, which makes one QAction per id. Menus, toolbars and context menus show
// the table's actions; a command is started by its id, never by an object name. A row without
// a handler is a command whose work is not there yet: its action stays disabled.
#include <QKeyCombination>
#include <QMap>
#include <QObject>
#include <array>
#include <functional>
#include <vector>

#include "program/core/tactionid.h"

class QAction;

struct TActionRow {
  TActionId Id;
  const char* Name;     // the action's object name (settings and tests read it)
  const char* Caption;
  const char* Hint;     // the tool tip; empty for none
  QKeyCombination Shortcut;
  int ImageIndex;       // the picture (libs/ui/ticontable); picNone for none
  bool Checkable;
  std::function<void()> Handler;
  // Whether the command may run now; none: whenever it has a handler (the window may still
  // switch it off and on by its own state).
  std::function<bool()> Enabled = {};
};
using TActionRowList = std::vector<TActionRow>;

class TActionRows {
 public:
  // The actions are children of AOwner.
  explicit TActionRows(QObject* AOwner) : FOwner(AOwner) {}
  TActionRows(const TActionRows&) = delete;
  TActionRows& operator=(const TActionRows&) = delete;

  // Makes the actions of the rows; each id has one row in the whole table.
  void Add(const TActionRowList& ARows);
  QAction* Action(TActionId AId) const { return FActions[Index(AId)]; }
  bool HasHandler(TActionId AId) const { return FHandled[Index(AId)]; }
  // The command's id by its action (false for an action of no row).
  bool IdOf(const QAction* AAction, TActionId& AId) const;

  // Runs the enabling rules of these commands (of every row that has one when empty).
  void UpdateStates(const std::vector<TActionId>& AIds = {});
  // Enables the commands of a menu by its own states (a command missing from the map is off);
  // a command without a handler stays off whatever the menu says.
  void SetStates(const QMap<TActionId, bool>& AStates, const QList<QAction*>& AActions);
  // Starts a command asked for by a panel: only when its rule (and handler) allows it.
  void Trigger(TActionId AId);

 private:
  static std::size_t Index(TActionId AId) { return static_cast<std::size_t>(AId); }
  static constexpr std::size_t kCount = static_cast<std::size_t>(actCount);
  QObject* FOwner;
  std::array<QAction*, kCount> FActions{};
  std::array<std::function<bool()>, kCount> FRules{};
  std::array<bool, kCount> FHandled{};
};
