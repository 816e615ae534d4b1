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

  // What a type, by its name, lets the input control be: a binary column ("BLOB", "BINARY",
  // "BYTEA") takes only a file upload; a text column may take one; others never.
  static bool IsBinaryTypeName(const QString& ATypeName);
  static bool FileAllowedTypeName(const QString& ATypeName);
  // The edit tag a field of the type keeps: ATag when it fits, else the type's own default.
  static QString FittingEditTag(const QString& ATypeName, const QString& ATag);

 private:
  std::weak_ptr<TModelTable> FTable;
};
