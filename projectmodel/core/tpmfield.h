#pragma once
// A field of a project object.
#include <memory>

#include "projectmodel/core/tpmobject.h"

class TPmTable;

class TPmField : public TPmObject {
 public:
  explicit TPmField(TPmStatePtr AState) : TPmObject(PmkField, std::move(AState)) {}
  QString Name() const { return Text(FldP_FieldName); }
  QString ListKey() const { return Name(); }
  // The kinds of the owning object decide which field properties apply.
  unsigned KindMask() const override;
  void SetTable(const std::weak_ptr<TPmTable>& ATable) { FTable = ATable; }
  std::shared_ptr<TPmTable> Table() const { return FTable.lock(); }

 private:
  std::weak_ptr<TPmTable> FTable;
};
