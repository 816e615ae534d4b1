#pragma once
// One entry of a file list (the project's, a table's or a chart's output files).
#include "projectmodel/core/tmodelobject.h"

class TModelFileItem : public TModelObject {
 public:
  explicit TModelFileItem(TModelStatePtr AState) : TModelObject(PmkFileItem, std::move(AState)) {}
  QString ListKey() const { return Text(FilP_FileId); }
};
