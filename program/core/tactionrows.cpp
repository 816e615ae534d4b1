/*
 * Turns rows of command descriptions into QActions and controls when they can run. Add fills three
 * arrays indexed by the command id: the action, its enabling rule and whether it has a handler.
 * UpdateStates, SetStates and Trigger read these arrays, so a command's row has to be added before
 * it can be enabled or started.
 */
#include "program/core/tactionrows.h"

#include <QAction>

#include "libs/ui/thandlerguard.h"
#include "libs/ui/ticontable.h"

void TActionRows::Add(const TActionRowList& ARows) {
  for (const TActionRow& row : ARows) {
    const std::size_t i = Index(row.Id);
    Q_ASSERT(i < kCount && !FActions[i]);
    auto* action = new QAction(QObject::tr(row.Caption), FOwner);
    action->setObjectName(QLatin1String(row.Name));
    if (row.Hint && *row.Hint) action->setToolTip(QObject::tr(row.Hint));
    if (row.Shortcut != QKeyCombination()) action->setShortcut(QKeySequence(row.Shortcut));
    action->setProperty("ImageIndex", row.ImageIndex);
    action->setIcon(ProgramIcon(row.ImageIndex));
    action->setCheckable(row.Checkable);
    FActions[i] = action;
    FRules[i] = row.Enabled;
    FHandled[i] = bool(row.Handler);
    if (row.Handler) {
      QObject::connect(action, &QAction::triggered, action, Guarded(row.Handler));
    } else {
      // Whatever state the window sets, a command with nothing to run is never offered.
      action->setEnabled(false);
      // Switching off emits enabledChanged again, this time with false, so the handler stops after
      // one round.
      QObject::connect(action, &QAction::enabledChanged, action, [action](bool AOn) {
        if (AOn) action->setEnabled(false);
      });
    }
  }
}

bool TActionRows::IdOf(const QAction* AAction, TActionId& AId) const {
  for (std::size_t i = 0; i < kCount; ++i)
    if (FActions[i] && FActions[i] == AAction) {
      AId = static_cast<TActionId>(i);
      return true;
    }
  return false;
}

void TActionRows::UpdateStates(const std::vector<TActionId>& AIds) {
  auto update = [this](std::size_t i) {
    // A command without a rule keeps its present state here.
    if (FActions[i] && FRules[i]) FActions[i]->setEnabled(FHandled[i] && FRules[i]());
  };
  if (AIds.empty())
    for (std::size_t i = 0; i < kCount; ++i) update(i);
  for (TActionId id : AIds) update(Index(id));
}

void TActionRows::SetStates(const QMap<TActionId, bool>& AStates, const QList<QAction*>& AActions) {
  for (QAction* action : AActions) {
    TActionId id;
    // IdOf writes the id on a match alone, so it must be tested before the id is read.
    if (IdOf(action, id)) action->setEnabled(HasHandler(id) && AStates.value(id));
  }
}

void TActionRows::Trigger(TActionId AId) {
  QAction* action = Action(AId);
  if (!action || !HasHandler(AId)) return;
  // The rule runs afresh, since the action's state may date from an earlier update.
  UpdateStates({AId});
  if (action->isEnabled()) action->trigger();
}
