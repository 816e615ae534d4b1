#pragma once
// The project's database: its connection values and its objects, with the current one.
#include "projectmodel/core/tmodellist.h"
#include "projectmodel/core/tmodeltable.h"

class TModelDatabase : public TModelObject {
 public:
  explicit TModelDatabase(TModelStatePtr AState) : TModelObject(PmkDatabase, AState), FTables(AState) {}

  TModelList<TModelTable>& Tables() { return FTables; }
  const TModelList<TModelTable>& Tables() const { return FTables; }
  int TableCount() const { return FTables.Count(); }
  // Whether the object of that name is there and loaded.
  bool IsLoaded(const QString& AName) const {
    const auto T = FTables.Find(AName);
    return T && T->Bool(TblP_Loaded);
  }

  // Fetching by name or 1-based position makes the object current; by index does not.
  std::shared_ptr<TModelTable> Table(const QVariant& ANameOrPosition);
  std::shared_ptr<TModelTable> TableByIndex(int AIndex) const { return FTables.At(AIndex - 1); }

  QString CurrentTableName() const { return FCurrentTable; }
  bool SetCurrent(const QString& AName);
  void LoadCurrent(const QString& AName) { FCurrentTable = AName; }
  // Keeps the current name in step with renames and removals.
  void TableRenamed(const QString& AOld, const QString& ANew);
  void TableRemoved(const QString& AName);

  // A new object of the given type tag; null (with LastError) when the name is empty or taken.
  std::shared_ptr<TModelTable> AddTable(const QString& AName, const QString& ATableType);

 private:
  TModelList<TModelTable> FTables;
  QString FCurrentTable;
};
