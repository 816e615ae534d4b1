#pragma once
// The Edit Tag panel beside the grid page: the current field's control on the add, edit and
// search pages, with the validation choices.
#include "libs/ui/tpaneldock.h"

class QComboBox;
class TAppState;

class TEditTagDock : public TPanelDock {
  Q_OBJECT
 public:
  TEditTagDock(TAppState& AState, QWidget* AParent);
  // The validation choices: the non-empty validation names in order, then the registry's
  // custom validation functions.
  void LoadValidationFormats();
  QStringList ValidationFormats() const;

 private:
  TAppState& FState;
  QComboBox* cbValidation;
};
