#include "libs/ui/tmadeonuse.h"

#include <QLayout>
#include <QWidget>

void ShowMadeContent(QWidget* APage, QWidget* AContent) {
  if (!APage->isVisible()) return;
  // Shown first: a layout places no hidden widget.
  AContent->show();
  if (QLayout* layout = APage->layout()) {
    layout->invalidate();
    layout->activate();
  }
}
