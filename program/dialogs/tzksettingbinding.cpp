/*
 * Binds a grid row to a named project setting, with a default standing in on reading when the
 * setting has no value.
 */
#include "program/dialogs/tzksettingbinding.h"

TZKSettingBinding::TZKSettingBinding(const TZK& AModel, const QString& AName, const QVariant& ADefault,
                                     const QString& ACaption, TPropEditorKind AKind)
    : FModel(AModel), FName(AName), FDefault(ADefault), FCaption(ACaption), FKind(AKind) {}

QVariant TZKSettingBinding::Read() const {
  const QVariant Value = FModel.GetSetting(FName);
  // A stored 0 or false is kept, since its text is "0" or "false" and not empty.
  if (!Value.isValid() || Value.isNull() || Value.toString().isEmpty()) return FDefault;
  return Value;
}

bool TZKSettingBinding::Write(const QVariant& AValue, QString& AError) {
  if (FModel.SetSetting(FName, AValue)) return true;
  AError = FModel.LastError();
  return false;
}
