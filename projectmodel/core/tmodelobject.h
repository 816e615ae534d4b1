#pragma once
// One object of the project model: a kind and the values of its kind's property table.
#include <QVariant>

#include "projectmodel/api/tmodelpropdef.h"
#include "projectmodel/core/tmodelstate.h"
#include "projectmodel/core/tmodelvalues.h"
#include "projectmodel/core/tmodelwritten.h"

class TModelObject {
 public:
  TModelObject(TModelKind AKind, TModelStatePtr AState);
  virtual ~TModelObject() = default;
  TModelObject(const TModelObject&) = delete;
  TModelObject& operator=(const TModelObject&) = delete;

  TModelKind Kind() const { return FProps->Kind(); }
  const TModelPropTable& Props() const { return *FProps; }
  const TModelStatePtr& State() const { return FState; }

  // The stored value, or the property's default.
  QVariant Value(int AIndex) const;
  QString Text(int AIndex) const { return Value(AIndex).toString(); }
  bool Bool(int AIndex) const {
    bool V;
    return FValues->NativeBool(AIndex, V) ? V : Value(AIndex).toBool();
  }
  int Int(int AIndex) const {
    int V;
    return FValues->NativeInt(AIndex, V) ? V : Value(AIndex).toInt();
  }
  qlonglong Int64(int AIndex) const { return Value(AIndex).toLongLong(); }
  double Float(int AIndex) const { return Value(AIndex).toDouble(); }
  bool IsSet(int AIndex) const { return FValues->IsSet(AIndex); }
  // The project's count of writes (TModelState::Writes) when this object was last given a
  // value: it was written after a count C when this is above C.
  quint64 LastWrite() const { return FValues.LastWrite(); }

  // Stores a value already of the property's type; marks the project modified when it changes.
  void Store(int AIndex, const QVariant& AValue);
  // Stores without marking anything: loading a file.
  void Load(int AIndex, const QVariant& AValue) { FValues.Write(*FState).Set(AIndex, AValue); }
  // The same for a value of the C++ type (bool, int or QString), without making a QVariant.
  template <class T>
  void LoadNative(int AIndex, const T& AValue) {
    FValues.Write(*FState).SetNative(AIndex, AValue);
  }
  // Whether Load(AIndex, AValue) would change nothing.
  template <class T>
  bool Holds(int AIndex, const T& AValue) const {
    return FValues->Holds(AIndex, AValue);
  }
  // Whether the object has AValue there as the project file keeps it: it holds it, or holds
  // nothing and AValue is the property's default (of its type; an empty text, null or not).
  // The file leaves out a value at its default, so a project opened again holds none of them.
  template <class T>
  bool Reads(int AIndex, const T& AValue) const {
    return FValues->IsSet(AIndex) ? FValues->Holds(AIndex, AValue) : DefaultIs(AIndex, AValue);
  }
  bool IsDefault(int AIndex, const QVariant& AValue) const;
  // The same for a text of a text or variant property, taken without a copy of its own.
  void LoadText(int AIndex, QStringView AText) { FValues.Write(*FState).SetText(AIndex, AText); }
  // Room for the texts about to be loaded (their length in characters).
  void ReserveText(qsizetype AChars) { FValues.Write(*FState).ReserveText(AChars); }

  // The object kinds the property applies to, matched against this object's kind mask.
  virtual unsigned KindMask() const { return PmAny; }
  bool Applies(int AIndex) const { return (FProps->At(AIndex).AppliesTo & KindMask()) != 0; }

  // The checked put of a caller: converts, refuses read-only properties, stores. On failure
  // false with the description in the shared LastError.
  bool Put(int AIndex, const QVariant& AValue);
  // GetProperty/SetProperty: by key or by name; Null where the property does not apply.
  QVariant GetProperty(const QString& AKey) const;
  bool SetProperty(const QString& AKey, const QVariant& AValue);

  // Copies every value of the properties accepted by AFilter from ASource.
  template <class F>
  void CopyValuesFrom(const TModelObject& ASource, F AFilter) {
    for (int I = 0; I < FProps->Count(); ++I)
      if (AFilter(I)) Store(I, ASource.Value(I));
  }
  // Copies the settings (PmIsSetting) of an object of the same kind.
  void CopySettingsFrom(const TModelObject& ASource) {
    CopyValuesFrom(ASource, [this](int I) { return PmIsSetting(FProps->At(I)); });
  }

 protected:
  // A hook for keys that are not in the table (numbered keys such as "TblPageCaption2").
  virtual bool GetExtraProperty(const QString& AKey, QVariant& AValue) const;
  virtual void ValueChanged(int AIndex) {}

  const TModelPropTable* FProps;
  TModelStatePtr FState;

 private:
  // IsDefault for a value of the C++ type, as for the QVariant made of it, without making one.
  template <class T>
  bool DefaultIs(int AIndex, const T& AValue) const {
    return IsDefault(AIndex, QVariant(AValue));
  }
  bool DefaultIs(int AIndex, bool AValue) const { return DefaultOf<bool>(AIndex, AValue); }
  bool DefaultIs(int AIndex, int AValue) const { return DefaultOf<int>(AIndex, AValue); }
  bool DefaultIs(int AIndex, const QString& AValue) const { return DefaultOf<QString>(AIndex, AValue); }
  template <class T>
  bool DefaultOf(int AIndex, const T& AValue) const {
    const QVariant& Default = FProps->DefaultValue(AIndex);
    return Default.metaType() == QMetaType::fromType<T>() && *static_cast<const T*>(Default.constData()) == AValue;
  }

  TModelWritten<TModelValues> FValues;  // unset: the default
};
