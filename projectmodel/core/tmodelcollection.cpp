/*
 * Looks up, removes and renames charts; the last two change the table first and tell the project
 * only when that succeeded.
 */
#include "projectmodel/core/tmodelcollection.h"

TModelCharts::Ptr TModelCharts::Item(const QString& AName) {
  const Ptr C = FList->Find(AName);
  // Uses the chart's own spelling, as keys ignore case; a miss leaves the current chart unchanged.
  if (C) FOwner->SetCurrentChart(C->Name());
  return C;
}

bool TModelCharts::Remove(const QString& ATable, const QString& AName) {
  const auto T = TableOf(ATable);
  if (!T || !T->RemoveChart(AName)) return false;
  FProject->ChartRemoved(T->Name(), AName);
  return true;
}

bool TModelCharts::Rename(const QString& ATable, const QString& AOld, const QString& ANew) {
  const auto T = TableOf(ATable);
  if (!T || !T->RenameChart(AOld, ANew)) return false;
  FProject->ChartRenamed(T->Name(), AOld, ANew);
  return true;
}

std::shared_ptr<TModelTable> TModelCharts::TableOf(const QString& AName) const {
  // Answered before the database is asked for, so the owner is found even when the project has
  // none.
  if (AName.isEmpty() || AName.compare(FOwner->Name(), Qt::CaseInsensitive) == 0) return FOwner;
  const auto D = FProject->Database();
  auto T = D ? D->Tables().Find(AName) : nullptr;
  if (!T) FProject->State()->Fail(QStringLiteral("Object %1 not found").arg(AName));
  return T;
}
