/*
 * Builds a tab widget with three property grids and fills them from the open project. The
 * constructor creates the grids once and keeps them in FGrids, where a TPage value serves as both
 * array index and tab index. TabASPShow empties and refills them, so it has to run again before
 * another project's values can appear. Button clicks in the audit trail row go through RunHandler
 * to AuditTrailButton, which updates the project first and then the row.
 */
#include "app/options/toptionstab.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "app/core/tappstate.h"
#include "app/options/taudittrail.h"
#include "app/options/toptionrows.h"
#include "ui/thandlerguard.h"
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
  // The entries of pages must stay in TPage order: the third, tabEmailSettings, lands in
  // FGrids[2], which is read as opEmail.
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
  connect(FGrids[opGeneral], &TPropertyGrid::ButtonClicked, this, [this](TPropertyRow* ARow, int AButton) {
    if (ARow && ARow->Name() == QLatin1String("cbAuditTrailTable")) RunHandler([&] { AuditTrailButton(AButton); });
  });
}

void TOptionsTab::AuditTrailButton(int AButton) {
  TPropertyGrid* grid = FGrids[opGeneral];
  TPropertyRow* row = grid->RowByName(QStringLiteral("cbAuditTrailTable"));
  if (!row || !FState.Project) return;
  TAuditTrail audit(FState);
  if (Synchronize) audit.Synchronize = Synchronize;
  if (AButton == 0) {
    if (!audit.EditFieldNames(row->Value().toString(), this)) grid->setFocus();
    return;
  }
  // Any button other than 0 creates a table; an empty name leaves both project and row as they
  // were.
  const QString name = audit.CreateTable(this);
  if (name.isEmpty()) return;
  FState.Project.SetAuditTrailTable(name);
  row->SetValue(name);
}

void TOptionsTab::ShowPage(TPage APage) { pcOptions->setCurrentIndex(APage); }
TOptionsTab::TPage TOptionsTab::CurrentPage() const { return TPage(pcOptions->currentIndex()); }

void TOptionsTab::TabASPShow() {
  // Clearing comes before the project test, so rows of a closed project do not stay behind.
  for (TPropertyGrid* grid : FGrids) grid->Clear();
  if (!FState.IsProjectOpen() || !FState.Project) return;
  FillGeneralOptions(FState, *FGrids[opGeneral]);
  FillPageOptions(FState, *FGrids[opPageOptions]);
  FillEmailSettings(FState, *FGrids[opEmail]);
}
