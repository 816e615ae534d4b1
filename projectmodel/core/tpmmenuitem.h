#pragma once
// One item of the site menu, keyed by its Id.
#include "projectmodel/core/tpmobject.h"

class TPmMenuItem : public TPmObject {
 public:
  explicit TPmMenuItem(TPmStatePtr AState) : TPmObject(PmkMenuItem, std::move(AState)) {}
  int Id() const { return Int(MnuP_Id); }
  QString ListKey() const { return QString::number(Id()); }
};
