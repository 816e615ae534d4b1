#pragma once
// The controls the report wizard and the crosstab dialog share: field boxes whose list is made
// afresh when it drops down, and order buttons that switch between ascending and descending.
#include <QComboBox>
#include <functional>

class QPushButton;

class TFieldBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  // The items of the list, asked for each time it drops down (the text typed or chosen stays).
  std::function<QStringList()> Items;
  void showPopup() override;
};

// An order button holds its order code (1 ascending, 2 descending) and shows it in the
// captions given; a click switches it.
QPushButton* NewOrderButton(QWidget* AParent, const QString& AAscending, const QString& ADescending);
void SetOrderCode(QPushButton* AButton, int AOrder);
int OrderCode(const QPushButton* AButton);
