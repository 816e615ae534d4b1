#pragma once
// The options tab ("ASP.NET") of the settings page: General Options, Page Options (Global)
// and Email Settings, each a grid of rows bound to the open project.
#include <QWidget>

class QTabWidget;
class TAppState;
class TPropertyGrid;

class TOptionsTab : public QWidget {
  Q_OBJECT
 public:
  TOptionsTab(TAppState& AState, QWidget* AParent);

  enum TPage { opGeneral, opPageOptions, opEmail };
  void ShowPage(TPage APage);
  TPage CurrentPage() const;
  // Loads the option pages from the project (the tab's show event); without an open
  // project the pages are empty.
  void TabASPShow();
  TPropertyGrid* Grid(TPage APage) const { return FGrids[APage]; }

 private:
  TAppState& FState;
  QTabWidget* pcOptions;
  TPropertyGrid* FGrids[3] = {};
};
