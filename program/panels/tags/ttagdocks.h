#pragma once
// The field dock panels beside the grid page: View Tag, Edit Tag, and below them User Values
// and Lookup Table. Their grids come with the tag settings; the Edit Tag panel already holds
// the validation choices.
#include "libs/ui/tpaneldock.h"

class QComboBox;
class TAppState;

class TViewTagDock : public TPanelDock {
  Q_OBJECT
 public:
  TViewTagDock(TAppState& AState, QWidget* AParent);
};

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

class TUserValuesDock : public TPanelDock {
  Q_OBJECT
 public:
  TUserValuesDock(TAppState& AState, QWidget* AParent);
};

class TLookupTableDock : public TPanelDock {
  Q_OBJECT
 public:
  TLookupTableDock(TAppState& AState, QWidget* AParent);
};
