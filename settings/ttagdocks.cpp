/*
 * Defines four dock panels, each passing its fixed object name and translated title to TPanelDock.
 * Only the edit tag dock has content of its own: a combo of validation formats, filled from the
 * application state and the registry. ValidationFormats reads that combo, so it reflects the last
 * LoadValidationFormats call.
 */
#include "settings/ttagdocks.h"

#include <QComboBox>

#include "app/core/tappstate.h"
#include "platform/registry/tsettingsstore.h"

TViewTagDock::TViewTagDock(TAppState&, QWidget* AParent) : TPanelDock("dpViewTag", tr("View Tag"), AParent) {}

TEditTagDock::TEditTagDock(TAppState& AState, QWidget* AParent)
    : TPanelDock("dpEditTag", tr("Edit Tag"), AParent), FState(AState), cbValidation(new QComboBox(widget())) {
  cbValidation->setObjectName("cbValidation");
}

void TEditTagDock::LoadValidationFormats() {
  cbValidation->clear();
  for (const QString& name : FState.ValidationNames)
    if (!name.isEmpty()) cbValidation->addItem(name);
  const QString custom = AppSettings().ReadString("Settings\\General", "CustomValidationFunctions");
  // Splitting an empty string would yield one empty entry and so a blank row, hence the check.
  // Custom names follow the built-in ones.
  if (!custom.isEmpty()) cbValidation->addItems(custom.split(','));
}

QStringList TEditTagDock::ValidationFormats() const {
  QStringList formats;
  for (int i = 0; i < cbValidation->count(); ++i) formats << cbValidation->itemText(i);
  return formats;
}

TUserValuesDock::TUserValuesDock(TAppState&, QWidget* AParent)
    : TPanelDock("dpUserValues", tr("User Values"), AParent) {}

TLookupTableDock::TLookupTableDock(TAppState&, QWidget* AParent)
    : TPanelDock("dpLookupTable", tr("Lookup Table"), AParent) {}
