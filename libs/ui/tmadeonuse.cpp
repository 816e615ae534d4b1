#include "libs/ui/tmadeonuse.h"

#include <QLayout>
#include <QWidget>

void ShowMadeContent(QWidget* APage, std::initializer_list<QWidget*> AContent) {
  if (!APage->isVisible()) return;
  // Shown first: a layout places no hidden widget.
  for (QWidget* content : AContent) content->show();
  if (QLayout* layout = APage->layout()) {
    layout->invalidate();
    layout->activate();
  }
}
