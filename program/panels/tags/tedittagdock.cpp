#include "program/panels/tags/tedittagdock.h"

#include <QComboBox>

#include "program/core/approutines.h"
#include "program/core/tappstate.h"

TEditTagDock::TEditTagDock(TAppState& AState, QWidget* AParent)
    : TPanelDock("dpEditTag", tr("Edit Tag"), AParent), FState(AState), cbValidation(new QComboBox(widget())) {
  cbValidation->setObjectName("cbValidation");
}

void TEditTagDock::LoadValidationFormats() {
  cbValidation->clear();
  for (const QString& name : FState.ValidationNames)
    if (!name.isEmpty()) cbValidation->addItem(name);
  cbValidation->addItems(GeneralSettingList("CustomValidationFunctions"));
}

QStringList TEditTagDock::ValidationFormats() const { return ComboItems(cbValidation); }
