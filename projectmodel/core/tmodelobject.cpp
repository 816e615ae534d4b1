#include "projectmodel/core/tmodelobject.h"

TModelObject::TModelObject(TModelKind AKind, TModelStatePtr AState)
    : FProps(&TModelPropTable::Of(AKind)), FState(std::move(AState)) {}

QVariant TModelObject::Value(int AIndex) const {
  if (AIndex < int(FValues.size()) && FValues[AIndex].isValid()) return FValues[AIndex];
  return FProps->DefaultValue(AIndex);
}

void TModelObject::Store(int AIndex, const QVariant& AValue) {
  const QVariant Old = Value(AIndex);
  if (FValues.size() <= size_t(AIndex)) FValues.resize(size_t(AIndex) + 1);
  FValues[AIndex] = AValue;
  const bool Changed = Old.metaType() != AValue.metaType() || Old != AValue;
  if (Changed) {
    if (!(FProps->At(AIndex).Flags & PmNoFile)) FState->Modified = true;
    if (AIndex == FProps->OrderIndex()) ++FState->OrderGeneration;
    ValueChanged(AIndex);
  }
}

void TModelObject::Load(int AIndex, const QVariant& AValue) {
  if (FValues.size() <= size_t(AIndex)) FValues.resize(size_t(AIndex) + 1);
  FValues[AIndex] = AValue;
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
