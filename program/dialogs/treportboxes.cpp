/*
 * Refills field boxes as they drop down and keeps an order button's state in its dynamic
 * properties "captions" and "order", so no button subclass is needed.
 */
#include "program/dialogs/treportboxes.h"

#include <QPushButton>
#include <QStyle>

void TFieldBox::showPopup() {
  if (Items) {
    const QString text = currentText();
    // Without this, clearing and refilling would be signalled as changes of the choice.
    QSignalBlocker block(this);
    clear();
    addItems(Items());
    if (isEditable()) setCurrentText(text);
    else setCurrentIndex(std::max(0, findText(text)));
  }
  QComboBox::showPopup();
}

QPushButton* NewOrderButton(QWidget* AParent, const QString& AAscending, const QString& ADescending) {
  auto* button = new QPushButton(AParent);
  button->setProperty("captions", QStringList{AAscending, ADescending});
  // Needs "captions" to be set already, as the button's text is taken from there.
  SetOrderCode(button, 1);
  QObject::connect(button, &QPushButton::clicked, button, [button] { SetOrderCode(button, OrderCode(button) == 1 ? 2 : 1); });
  return button;
}

void SetOrderCode(QPushButton* AButton, int AOrder) {
  // A code other than 2 counts as 1.
  AButton->setProperty("order", AOrder == 2 ? 2 : 1);
  AButton->setText(AButton->property("captions").toStringList().value(AOrder == 2 ? 1 : 0));
  AButton->setIcon(AButton->style()->standardIcon(AOrder == 2 ? QStyle::SP_ArrowDown : QStyle::SP_ArrowUp));
}

int OrderCode(const QPushButton* AButton) { return AButton->property("order").toInt(); }
