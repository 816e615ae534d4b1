#pragma once
// The properties of the current object: the code identifiers of the object and its fields
// (the names placeholders and events use), its SQL statement and its error, each page shown
// only when it has content.
#include <QDialog>

#include "libs/ui/tcodeeditor.h"

class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;
class TAppState;

class TfrmProperties : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmProperties(TAppState& AState, QWidget* AParent = nullptr);

  // Set before Execute: the object's statement and its error text (both may be empty).
  QString FSQL;
  QString FError;

  // Fills the dialog from the current table (none: the caption "Properties" and no rows) and
  // the two texts, and shows it modally.
  int Execute();

  QLabel* lblName;
  QLabel* lblType;
  QTabWidget* pcProperties;
  QTreeWidget* vgVariables;
  TCodeEditor* memSQL;
  QPlainTextEdit* memError;
  QDialogButtonBox* btnBox;

 private:
  TAppState& FState;
};
