#include "libs/ui/tmadeonuse.h"

#include <QLayout>
#include <QWidget>

#include <vector>

void ShowMadeContent(QWidget* APage, std::initializer_list<QWidget*> AContent) {
  if (!APage->isVisible()) return;
  // Shown first: a layout places no hidden widget.
  for (QWidget* content : AContent) content->show();
  if (QLayout* layout = APage->layout()) {
    layout->invalidate();
    layout->activate();
  }
}

QWidget* LastInFocusChain(const QWidget* AWidget) { return AWidget->window()->previousInFocusChain(); }

void PlaceMadeInFocusChain(QWidget* APage, QWidget* ALastBefore) {
  QWidget* const window = APage->window();
  QWidget* const firstMade = ALastBefore->nextInFocusChain();
  if (firstMade == window) return;
  const auto takesFocus = [](const QWidget* AWidget) { return AWidget->focusPolicy() != Qt::NoFocus; };
  // The page's older content follows the page in the chain, up to what was made now.
  QWidget* anchor = takesFocus(APage) ? APage : nullptr;
  for (QWidget* w = APage->nextInFocusChain(); w != firstMade && w != window && APage->isAncestorOf(w);
       w = w->nextInFocusChain())
    if (takesFocus(w)) anchor = w;
  // Else the last widget before the page that takes it (a page that is its window has none).
  for (QWidget* w = APage->previousInFocusChain(); !anchor && w != window && !APage->isAncestorOf(w);
       w = w->previousInFocusChain())
    if (takesFocus(w)) anchor = w;
  if (!anchor) return;  // nothing before the page takes the focus: the end of the chain is its place
  std::vector<QWidget*> made;
  for (QWidget* w = firstMade; w != window; w = w->nextInFocusChain())
    if (takesFocus(w) && APage->isAncestorOf(w)) made.push_back(w);
  for (QWidget* w : made) {
    QWidget::setTabOrder(anchor, w);
    anchor = w;
  }
}
