/*
 * Holds an object's property values by index, with the defaults of its kind's property table
 * behind them. An edit by name runs through SetProperty, Put, which converts the value, and Store,
 * which marks the state given to the constructor; Load fills a value without marking anything.
 */
#include "projectmodel/core/tpmobject.h"

TPmObject::TPmObject(TPmKind AKind, TPmStatePtr AState)
    : FProps(&TPmPropTable::Of(AKind)), FState(std::move(AState)) {}

QVariant TPmObject::Value(int AIndex) const {
  if (AIndex < int(FValues.size()) && FValues[AIndex].isValid()) return FValues[AIndex];
  return FProps->DefaultValue(AIndex);
}

void TPmObject::Store(int AIndex, const QVariant& AValue) {
  // Taken before the slot is overwritten, and through Value, so storing the default in an unset
  // slot is no change.
  const QVariant Old = Value(AIndex);
  if (FValues.size() <= size_t(AIndex)) FValues.resize(FProps->Count());
  FValues[AIndex] = AValue;
  // The type counts too: a double 1.0 over an int 1 is a change, although QVariant compares the
  // two as equal.
  const bool Changed = Old.metaType() != AValue.metaType() || Old != AValue;
  if (Changed) {
    if (!(FProps->At(AIndex).Flags & PmNoFile)) FState->Modified = true;
    if (AIndex == FProps->OrderIndex()) ++FState->OrderGeneration;
    ValueChanged(AIndex);
  }
}

void TPmObject::Load(int AIndex, const QVariant& AValue) {
  if (FValues.size() <= size_t(AIndex)) FValues.resize(FProps->Count());
  FValues[AIndex] = AValue;
}

bool TPmObject::Put(int AIndex, const QVariant& AValue) {
  FState->Begin();
  const TPmPropDef& Def = FProps->At(AIndex);
  if (Def.Flags & PmRO)
    return FState->Fail(QStringLiteral("%1 is read-only").arg(FProps->Name(AIndex)));
  QVariant V;
  QString Error;
  if (!PmConvert(Def, AValue, V, Error)) return FState->Fail(Error);
  Store(AIndex, V);
  return true;
}

QVariant TPmObject::GetProperty(const QString& AKey) const {
  FState->Begin();
  const int I = FProps->IndexOfNameOrKey(AKey);
  if (I < 0) {
    QVariant V;
    if (GetExtraProperty(AKey, V)) return V;
    FState->Fail(QStringLiteral("Unknown property %1").arg(AKey));
    return QVariant();
  }
  // A known property that does not apply reads as Null without an error, while SetProperty fails
  // on it.
  if (!Applies(I)) return PmNull();
  return Value(I);
}

bool TPmObject::SetProperty(const QString& AKey, const QVariant& AValue) {
  FState->Begin();
  const int I = FProps->IndexOfNameOrKey(AKey);
  if (I < 0) return FState->Fail(QStringLiteral("Unknown property %1").arg(AKey));
  if (!Applies(I))
    return FState->Fail(QStringLiteral("%1 does not apply to this object").arg(AKey));
  return Put(I, AValue);
}

bool TPmObject::GetExtraProperty(const QString&, QVariant&) const { return false; }
