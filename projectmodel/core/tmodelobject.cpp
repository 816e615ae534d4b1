/*
 * Reads and writes the values of one model object through the property table of its kind. Outside
 * callers come in by name or key, pass the checks for applicability, read-only and type, and end
 * in Store, which does the change tracking. An unset value reads as the table's default.
 */
#include "projectmodel/core/tmodelobject.h"

TModelObject::TModelObject(TModelKind AKind, TModelStatePtr AState)
    : FProps(&TModelPropTable::Of(AKind)), FState(std::move(AState)), FValues(*FProps) {}

QVariant TModelObject::Value(int AIndex) const {
  if (FValues->IsSet(AIndex)) return FValues->Get(AIndex);
  return FProps->DefaultValue(AIndex);
}

bool TModelObject::IsDefault(int AIndex, const QVariant& AValue) const {
  const QVariant Default = FProps->DefaultValue(AIndex);
  // QVariant's == can convert between types, so an int 1 and a double 1.0 would pass as equal
  // without this check.
  if (Default.metaType() != AValue.metaType()) return false;
  return Default == AValue;
}

// The old value is read before the write, and setting a property to its default still makes it
// set.
void TModelObject::Store(int AIndex, const QVariant& AValue) {
  const QVariant Old = Value(AIndex);
  FValues.Write(*FState).Set(AIndex, AValue);
  const bool Changed = Old.metaType() != AValue.metaType() || Old != AValue;
  if (Changed) {
    if (!(FProps->At(AIndex).Flags & PmNoFile)) FState->Modified = true;
    // Tells the lists that share this state to check their order at the next read.
    if (AIndex == FProps->OrderIndex()) ++FState->OrderGeneration;
    ValueChanged(AIndex);
  }
}

bool TModelObject::Put(int AIndex, const QVariant& AValue) {
  FState->Begin();
  const TModelPropDef& Def = FProps->At(AIndex);
  if (Def.Flags & PmRO)
    return FState->Fail(QStringLiteral("%1 is read-only").arg(FProps->Name(AIndex)));
  QVariant V;
  QString Error;
  if (!PmConvert(Def, AValue, V, Error)) return FState->Fail(Error);
  Store(AIndex, V);
  return true;
}

QVariant TModelObject::GetProperty(const QString& AKey) const {
  const int I = FProps->IndexOfNameOrKey(AKey);
  if (I < 0) {
    QVariant V;
    if (GetExtraProperty(AKey, V)) return V;
    FState->Fail(QStringLiteral("Unknown property %1").arg(AKey));
    return QVariant();
  }
  if (!Applies(I)) return PmNull();
  return Value(I);
}

bool TModelObject::SetProperty(const QString& AKey, const QVariant& AValue) {
  FState->Begin();
  const int I = FProps->IndexOfNameOrKey(AKey);
  if (I < 0) return FState->Fail(QStringLiteral("Unknown property %1").arg(AKey));
  if (!Applies(I))
    return FState->Fail(QStringLiteral("%1 does not apply to this object").arg(AKey));
  return Put(I, AValue);
}

bool TModelObject::GetExtraProperty(const QString&, QVariant&) const { return false; }
