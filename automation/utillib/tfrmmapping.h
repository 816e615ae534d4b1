#pragma once
// The mapping dialog: a two-column grid of names (left, fixed) and values (right, typed or
// picked from the options), a tip below it, OK and Skip.
#include <QDialog>
#include <QStringList>

class QLabel;
class QScrollArea;
class QSplitter;
class QTableWidget;
class QDialogButtonBox;

class TfrmMapping : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmMapping(QWidget* AParent = nullptr);

  QDialogButtonBox* DialogButtons;
  QSplitter* splMapping;
  QTableWidget* tlMapping;
  QScrollArea* sbTitle;
  QLabel* lbTitle;
  QStringList FOptions;

  void SetTitle(const QString& AText);
  QString HeaderCaption(int AColumn) const;
  void SetHeaderCaption(int AColumn, const QString& AText);
  void AddItem(const QString& AName);
  // The value of the first row below the header whose name equals AName (letter case
  // counts); empty when none.
  QString GetItem(const QString& AName) const;
  // The editor of a row's value.
  class QComboBox* ValueEditor(int ARow) const;

 protected:
  void showEvent(QShowEvent* AEvent) override;
};
