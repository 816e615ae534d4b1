#pragma once
// One entry of a file list (the project's, a table's or a chart's output files).
#include "projectmodel/core/tpmobject.h"

class TPmFileItem : public TPmObject {
 public:
  explicit TPmFileItem(TPmStatePtr AState) : TPmObject(PmkFileItem, std::move(AState)) {}
  QString ListKey() const { return Text(FilP_FileId); }
};
