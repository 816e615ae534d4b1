#pragma once
// The options tab ("ASP.NET") of the settings page: General Options, Page Options (Global)
// and Email Settings, each a grid of rows bound to the open project.
#include <QWidget>
#include <functional>

#include "libs/ui/tmadeonuse.h"
#include "program/core/tfocustarget.h"

class QTabWidget;
class TAppState;
class TPropertyGrid;

class TOptionsTab : public TMadeOnUse<QWidget> {
  Q_OBJECT
 public:
  TOptionsTab(TAppState& AState, QWidget* AParent);

  enum TPage { opGeneral, opPageOptions, opEmail };
  void ShowPage(TPage APage);
  TPage CurrentPage() const;
  // Loads the option pages from the project (the tab's show event); without an open
  // project the pages are empty.
  void TabASPShow();
  TPropertyGrid* Grid(TPage APage) const { return Reached(FGrids[APage]); }
  // Shows the page of a box a failed check is about and focuses its row when it can take
  // the focus; false for a box this tab does not hold.
  bool FocusTarget(TFocusTarget ATarget);
  // Tools > Languages; the default-language row follows when the General Options page is
  // in front.
  void dxBarBtnLangClick();
  // The quiet synchronisation after the audit-trail table is made (the window's, which also
  // rebuilds the object tree); the component's own when not set.
  std::function<bool()> Synchronize;

 private:
  // The pages are made when the tab is first shown or reached through any of its functions.
  void MakeContent() override;
  TAppState& FState;
  QTabWidget* pcOptions = nullptr;
  TPropertyGrid* FGrids[3] = {};
  // The audit-trail table row's buttons: the field names (0) and "Create Table" (1).
  void AuditTrailButton(int AButton);

 protected:
  // The folder rows' path hints, in the status bar while the mouse is over them.
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
};
