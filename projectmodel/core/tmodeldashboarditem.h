#pragma once
// One item of a dashboard report: a report or a chart with its size.
#include "projectmodel/core/tmodelobject.h"

class TModelDashboardItem : public TModelObject {
 public:
  explicit TModelDashboardItem(TModelStatePtr AState) : TModelObject(PmkDashboardItem, std::move(AState)) {}
  QString ListKey() const { return Text(DshP_Name); }
};
