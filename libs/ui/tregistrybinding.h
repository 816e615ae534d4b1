#pragma once
// A row bound to a value of the settings store (section, name, default). Integers are kept
// as DWORDs, numbers as text with a "." (the 8-byte float form reads as well); a stored
// INT_MIN or the smallest normal double reads as "no value", which is how the settings have
// always marked one. Text that is empty reads as no value too. Writing Null deletes the
// value; a text that is no integer or number is refused for those types.
#include "libs/ui/tpropertybinding.h"

class TSettingsStore;

enum TRegistryValueType { rvText, rvInteger, rvFloat };

class TRegistryBinding : public TPropertyBinding {
 public:
  // The row is a text row, a spin row or a number row by the type; the caption is the
  // value's name unless one is given.
  TRegistryBinding(const QString& section, const QString& name, TRegistryValueType type = rvText,
                   const QVariant& def = QVariant(), const QString& caption = QString());
  TRegistryBinding(TSettingsStore& store, const QString& section, const QString& name,
                   TRegistryValueType type, const QVariant& def, const QString& caption);

  QString Section() const { return FSection; }
  TRegistryValueType Type() const { return FType; }

  QString Name() const override { return FName; }
  QString Caption() const override { return FCaption.isEmpty() ? FName : FCaption; }
  TPropEditorKind Kind() const override;
  QVariant Read() const override;
  bool Write(const QVariant& value, QString& error) override;

 private:
  TSettingsStore& FStore;
  QString FSection;
  QString FName;
  TRegistryValueType FType;
  QVariant FDefault;
  QString FCaption;
};
