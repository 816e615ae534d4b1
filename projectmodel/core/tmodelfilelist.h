#pragma once
// A file list with the output flags of its owner.
#include "projectmodel/core/tmodelfileitem.h"
#include "projectmodel/core/tmodellist.h"

class TModelFileList : public TModelList<TModelFileItem> {
 public:
  explicit TModelFileList(TModelStatePtr AState) : TModelList<TModelFileItem>(std::move(AState)) {}
};
