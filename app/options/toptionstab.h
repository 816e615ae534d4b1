#pragma once
// The options tab ("ASP.NET") of the settings page: General Options, Page Options (Global)
// and Email Settings.
#include <QWidget>

class QTabWidget;
class TAppState;

class TOptionsTab : public QWidget {
  Q_OBJECT
 public:
  TOptionsTab(TAppState& AState, QWidget* AParent);

  enum TPage { opGeneral, opPageOptions, opEmail };
  void ShowPage(TPage APage);
  TPage CurrentPage() const;
  // Loads the option pages from the project (the tab's show event).
  void TabASPShow();

 private:
  TAppState& FState;
  QTabWidget* pcOptions;
};
