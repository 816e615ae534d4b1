#pragma once
// Where a property-grid row's value lives: a registry value, a project setting, a property
// of a project object. A bound row reads its value from the binding and writes the user's
// changes back through it; a refused write shows the binding's message and the row keeps
// the stored value. An options grid is then a list of bindings (TPropertyGrid::AddBoundRows).
#include <QString>
#include <QVariant>
#include <functional>

#include "libs/ui/tpropgridrow.h"

class TPropertyBinding {
 public:
  virtual ~TPropertyBinding();

  // The row a binding makes: its name (an identifier), caption, editor kind and whether
  // the value may be changed. What else a kind needs (items, bounds) the caller sets on the
  // row.
  virtual QString Name() const = 0;
  virtual QString Caption() const { return Name(); }
  virtual TPropEditorKind Kind() const { return ekText; }
  virtual bool ReadOnly() const { return false; }

  // The value as stored, or the binding's default where nothing is stored; Null (an
  // invalid QVariant or a null one) for no value.
  virtual QVariant Read() const = 0;
  // Stores a value; false, with the reason in Error, when the store refuses it. Raises
  // what the store raises when it fails.
  virtual bool Write(const QVariant& value, QString& error) = 0;
};

// A row bound to a pair of functions.
class TFunctionBinding : public TPropertyBinding {
 public:
  using TRead = std::function<QVariant()>;
  using TWrite = std::function<bool(const QVariant&, QString&)>;
  TFunctionBinding(QString AName, QString ACaption, TPropEditorKind AKind, TRead ARead, TWrite AWrite)
      : FName(std::move(AName)), FCaption(std::move(ACaption)), FKind(AKind), FRead(std::move(ARead)),
        FWrite(std::move(AWrite)) {}
  QString Name() const override { return FName; }
  QString Caption() const override { return FCaption; }
  TPropEditorKind Kind() const override { return FKind; }
  QVariant Read() const override { return FRead(); }
  bool Write(const QVariant& AValue, QString& AError) override { return FWrite(AValue, AError); }

 private:
  QString FName, FCaption;
  TPropEditorKind FKind;
  TRead FRead;
  TWrite FWrite;
};
