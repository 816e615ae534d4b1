#pragma once
// One item of a dashboard report: a report or a chart with its size.
#include "projectmodel/core/tpmobject.h"

class TPmDashboardItem : public TPmObject {
 public:
  explicit TPmDashboardItem(TPmStatePtr AState) : TPmObject(PmkDashboardItem, std::move(AState)) {}
  QString ListKey() const { return Text(DshP_Name); }
};
