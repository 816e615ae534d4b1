/*
 * Looks up, selects and adds the objects of a database while tracking the current one by name. A
 * failed lookup reports through the shared state and leaves the current name as it was. Because
 * that name is plain text, code that renames or removes an object has to call TableRenamed or
 * TableRemoved as well.
 */
#include "projectmodel/core/tmodeldatabase.h"

std::shared_ptr<TModelTable> TModelDatabase::Table(const QVariant& ANameOrPosition) {
  std::shared_ptr<TModelTable> T;
  const int Id = ANameOrPosition.metaType().id();
  if (Id == QMetaType::Int || Id == QMetaType::LongLong || Id == QMetaType::Short || Id == QMetaType::UInt ||
      Id == QMetaType::Double) {
    // Positions count from 1, so 1 becomes index 0. A numeric string such as "2" does not come
    // here; it is looked up as a name.
    T = FTables.At(ANameOrPosition.toInt() - 1);
    if (!T) FState->Fail(QStringLiteral("There is no object at position %1").arg(ANameOrPosition.toInt()));
  } else {
    const QString Name = ANameOrPosition.toString();
    T = FTables.Find(Name);
    if (!T) FState->Fail(QStringLiteral("Object %1 not found").arg(Name));
  }
  if (T) FCurrentTable = T->Name();
  return T;
}

bool TModelDatabase::SetCurrent(const QString& AName) {
  FState->Begin();
  if (AName.isEmpty()) {
    FCurrentTable.clear();
    return true;
  }
  const auto T = FTables.Find(AName);
  if (!T) return FState->Fail(QStringLiteral("Object %1 not found").arg(AName));
  FCurrentTable = T->Name();
  return true;
}

void TModelDatabase::TableRenamed(const QString& AOld, const QString& ANew) {
  if (FCurrentTable.compare(AOld, Qt::CaseInsensitive) == 0) FCurrentTable = ANew;
}

void TModelDatabase::TableRemoved(const QString& AName) {
  if (FCurrentTable.compare(AName, Qt::CaseInsensitive) == 0) FCurrentTable.clear();
}

std::shared_ptr<TModelTable> TModelDatabase::AddTable(const QString& AName, const QString& ATableType) {
  FState->Begin();
  if (AName.trimmed().isEmpty()) {
    FState->Fail(QStringLiteral("An object name cannot be empty"));
    return nullptr;
  }
  if (FTables.Contains(AName)) {
    FState->Fail(QStringLiteral("Object %1 already exists").arg(AName));
    return nullptr;
  }
  auto T = std::make_shared<TModelTable>(FState);
  T->Load(TblP_TableName, AName);
  T->Load(TblP_TableType, ATableType);
  // Adding does not make the object current; that takes Table or SetCurrent.
  FTables.Append(T);
  FState->Modified = true;
  return T;
}
