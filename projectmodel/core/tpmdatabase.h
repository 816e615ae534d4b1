#pragma once
// The project's database: its connection values and its objects, with the current one.
#include "projectmodel/core/tpmlist.h"
#include "projectmodel/core/tpmtable.h"

class TPmDatabase : public TPmObject {
 public:
  explicit TPmDatabase(TPmStatePtr AState) : TPmObject(PmkDatabase, AState), FTables(AState) {}

  TPmList<TPmTable>& Tables() { return FTables; }
  const TPmList<TPmTable>& Tables() const { return FTables; }

  // Fetching by name or 1-based position makes the object current; by index does not.
  std::shared_ptr<TPmTable> Table(const QVariant& ANameOrPosition);
  std::shared_ptr<TPmTable> TableByIndex(int AIndex) const { return FTables.At(AIndex - 1); }

  QString CurrentTableName() const { return FCurrentTable; }
  bool SetCurrent(const QString& AName);
  void LoadCurrent(const QString& AName) { FCurrentTable = AName; }
  // Keeps the current name in step with renames and removals.
  void TableRenamed(const QString& AOld, const QString& ANew);
  void TableRemoved(const QString& AName);

  // A new object of the given type tag; null (with LastError) when the name is empty or taken.
  std::shared_ptr<TPmTable> AddTable(const QString& AName, const QString& ATableType);

 private:
  TPmList<TPmTable> FTables;
  QString FCurrentTable;
};
