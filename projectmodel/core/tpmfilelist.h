#pragma once
// A file list with the output flags of its owner.
#include "projectmodel/core/tpmfileitem.h"
#include "projectmodel/core/tpmlist.h"

class TPmFileList : public TPmList<TPmFileItem> {
 public:
  explicit TPmFileList(TPmStatePtr AState) : TPmList<TPmFileItem>(std::move(AState)) {}
};
