#pragma once
// A property-grid row bound to one of the project's named settings (_TZK.GetSetting /
// SetSetting). A setting that is missing, Null or empty text reads as the default; a
// refused write answers the component's LastError.
#include "projectmodel/api/tzkclient.h"
#include "libs/ui/tpropertybinding.h"

class TZKSettingBinding : public TPropertyBinding {
 public:
  TZKSettingBinding(const TZK& AModel, const QString& AName, const QVariant& ADefault = QVariant(),
                    const QString& ACaption = QString(), TPropEditorKind AKind = ekText);

  QString Name() const override { return FName; }
  QString Caption() const override { return FCaption.isEmpty() ? FName : FCaption; }
  TPropEditorKind Kind() const override { return FKind; }
  QVariant Read() const override;
  bool Write(const QVariant& AValue, QString& AError) override;

 private:
  TZK FModel;
  QString FName;
  QVariant FDefault;
  QString FCaption;
  TPropEditorKind FKind;
};
