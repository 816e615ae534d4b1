#include "libs/ui/tpaneldock.h"

TPanelDock::TPanelDock(const QString& AName, const QString& ACaption, QWidget* AParent)
    : QDockWidget(ACaption, AParent) {
  setObjectName(AName);
  setWidget(new QWidget(this));
  connect(this, &QDockWidget::visibilityChanged, this, [this](bool AVisible) {
    // A panel tabbed behind another reports invisible too; only a panel really hidden while
    // its window is shown counts as closed.
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    if (!AVisible && !isVisible() && window && window->isVisible()) emit Closed();
  });
}
