#pragma once
// A field of a project object.
#include <memory>

#include "projectmodel/core/tmodelobject.h"

class TModelTable;

class TModelField : public TModelObject {
 public:
  explicit TModelField(TModelStatePtr AState) : TModelObject(PmkField, std::move(AState)) {}
  QString Name() const { return Text(FldP_FieldName); }
  QString ListKey() const { return Name(); }
  // The kinds of the owning object decide which field properties apply.
  unsigned KindMask() const override;
  void SetTable(const std::weak_ptr<TModelTable>& ATable) { FTable = ATable; }
  std::shared_ptr<TModelTable> Table() const { return FTable.lock(); }

 private:
  std::weak_ptr<TModelTable> FTable;
};
