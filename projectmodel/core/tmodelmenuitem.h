#pragma once
// One item of the site menu, keyed by its Id.
#include "projectmodel/core/tmodelobject.h"

class TModelMenuItem : public TModelObject {
 public:
  explicit TModelMenuItem(TModelStatePtr AState) : TModelObject(PmkMenuItem, std::move(AState)) {}
  int Id() const { return Int(MnuP_Id); }
  QString ListKey() const { return QString::number(Id()); }
};
