/*
 * Answers for the case without a project: callers of SettingBinding must expect nullptr.
 */
#include "program/dialogs/tsettingdialogmodel.h"

#include "libs/ui/tpropertybinding.h"

TSettingDialogModel::~TSettingDialogModel() = default;

std::unique_ptr<TPropertyBinding> TSettingDialogModel::SettingBinding(const QString&, const QVariant&) {
  return nullptr;
}
