#include "app/options/toptionstab.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/ticontable.h"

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
  for (const auto& page : pages) {
    auto* w = new QWidget(pcOptions);
    w->setObjectName(QLatin1String(page.Name));
    pcOptions->addTab(w, ProgramIcon(page.Picture), tr(page.Caption));
  }
  pcOptions->setCurrentIndex(opGeneral);
}

void TOptionsTab::ShowPage(TPage APage) { pcOptions->setCurrentIndex(APage); }
TOptionsTab::TPage TOptionsTab::CurrentPage() const { return TPage(pcOptions->currentIndex()); }

void TOptionsTab::TabASPShow() {
  // The option pages' loading comes with the project option pages.
}
