#include "app/options/toptionstab.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "app/core/tappstate.h"
#include "app/options/toptionrows.h"
#include "ui/ticontable.h"
#include "ui/tpropertygrid.h"

TOptionsTab::TOptionsTab(TAppState& AState, QWidget* AParent) : QWidget(AParent), FState(AState) {
  setObjectName("tabASP");
  pcOptions = new QTabWidget(this);
  pcOptions->setObjectName("pcOptions");
  (new QVBoxLayout(this))->addWidget(pcOptions);
  const struct {
    const char* Name;
    const char* Caption;
    int Picture;
  } pages[] = {{"tabGeneralOptions", "General Options", picOptions},
               {"tabPageOptions", "Page Options (Global)", picPageOptions},
               {"tabEmailSettings", "Email Settings", picEmail}};
  int i = 0;
  for (const auto& page : pages) {
    auto* w = new QWidget(pcOptions);
    w->setObjectName(QLatin1String(page.Name));
    auto* grid = new TPropertyGrid(w);
    grid->setObjectName(QLatin1String(page.Name) + "Grid");
    (new QVBoxLayout(w))->addWidget(grid);
    FGrids[i++] = grid;
    pcOptions->addTab(w, ProgramIcon(page.Picture), tr(page.Caption));
  }
  pcOptions->setCurrentIndex(opGeneral);
}

void TOptionsTab::ShowPage(TPage APage) { pcOptions->setCurrentIndex(APage); }
TOptionsTab::TPage TOptionsTab::CurrentPage() const { return TPage(pcOptions->currentIndex()); }

void TOptionsTab::TabASPShow() {
  for (TPropertyGrid* grid : FGrids) grid->Clear();
  if (!FState.IsProjectOpen() || !FState.Project) return;
  FillGeneralOptions(FState, *FGrids[opGeneral]);
  FillPageOptions(FState, *FGrids[opPageOptions]);
  FillEmailSettings(FState, *FGrids[opEmail]);
}
