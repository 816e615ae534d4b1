#include "app/options/toptionstab.h"

#include <QTabWidget>
#include <QVBoxLayout>

TOptionsTab::TOptionsTab(TAppState& AState, QWidget* AParent) : QWidget(AParent), FState(AState) {
  setObjectName("tabASP");
  pcOptions = new QTabWidget(this);
  pcOptions->setObjectName("pcOptions");
  (new QVBoxLayout(this))->addWidget(pcOptions);
  const char* pages[][2] = {{"tabGeneralOptions", "General Options"},
                            {"tabPageOptions", "Page Options (Global)"},
                            {"tabEmailSettings", "Email Settings"}};
  for (const auto& page : pages) {
    auto* w = new QWidget(pcOptions);
    w->setObjectName(QLatin1String(page[0]));
    pcOptions->addTab(w, tr(page[1]));
  }
  pcOptions->setCurrentIndex(opGeneral);
}

void TOptionsTab::ShowPage(TPage APage) { pcOptions->setCurrentIndex(APage); }
TOptionsTab::TPage TOptionsTab::CurrentPage() const { return TPage(pcOptions->currentIndex()); }

void TOptionsTab::TabASPShow() {
  // The option pages' loading comes with the project option pages.
}
