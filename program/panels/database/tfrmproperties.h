#pragma once
// The properties of the current object: its name and type, its SQL statement and its error.
#include <QDialog>

#include "libs/ui/tcodeeditor.h"

class QLabel;
class QPlainTextEdit;
class TAppState;

class TfrmProperties : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmProperties(TAppState& AState, QWidget* AParent = nullptr);

  // Set before Execute: the object's statement and its error text (both may be empty).
  QString FSQL;
  QString FError;

  // Fills the dialog from the current table and the two texts and shows it modally.
  int Execute();

  QLabel* lblName;
  QLabel* lblType;
  TCodeEditor* memSQL;
  QPlainTextEdit* memError;

 private:
  TAppState& FState;
};
