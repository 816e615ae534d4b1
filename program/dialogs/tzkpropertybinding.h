#pragma once
// A property-grid row bound to a property of a project object (a table, field or chart) by
// its entry in the object's property table: the caption is the entry's name unless one is
// given, the editor follows its type (Boolean: check box, integer: spin edit, 64-bit integer
// and number: number, else text), a read-only entry makes a read-only row. The value is read
// and written through the object's GetProperty / SetProperty; a refused write answers the
// component's LastError.
#include <functional>

#include "projectmodel/api/tmodelpropdef.h"
#include "projectmodel/api/tzkclient.h"
#include "libs/ui/tpropertybinding.h"

class TZKPropertyBinding : public TPropertyBinding {
 public:
  // AName is the entry's name or key (any letter case); raises EPropertyGridError when the
  // object's table has no such entry.
  TZKPropertyBinding(const TZK& AModel, const TZKTable& ATable, const QString& AName,
                     const QString& ACaption = QString());
  TZKPropertyBinding(const TZK& AModel, const TZKField& AField, const QString& AName,
                     const QString& ACaption = QString());
  TZKPropertyBinding(const TZK& AModel, const TZKChart& AChart, const QString& AName,
                     const QString& ACaption = QString());

  const TModelPropDef& Def() const { return *FDef; }
  // The entry's default, of the entry's type.
  QVariant Default() const;

  QString Name() const override;
  QString Caption() const override;
  TPropEditorKind Kind() const override;
  bool ReadOnly() const override;
  QVariant Read() const override;
  bool Write(const QVariant& AValue, QString& AError) override;

 private:
  template <class W>
  TZKPropertyBinding(const TZK& AModel, const W& AObject, TModelKind AKind, const QString& AName,
                     const QString& ACaption);

  TZK FModel;
  const TModelPropDef* FDef;
  QString FCaption;
  std::function<QVariant(const QString&)> FGet;
  std::function<bool(const QString&, const QVariant&)> FSet;
};
