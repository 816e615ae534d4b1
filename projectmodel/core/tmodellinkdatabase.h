#pragma once
// A linked database: the connection values of a database the linked tables come from.
#include "projectmodel/core/tmodelobject.h"

class TModelLinkDatabase : public TModelObject {
 public:
  explicit TModelLinkDatabase(TModelStatePtr AState) : TModelObject(PmkLinkDatabase, std::move(AState)) {}
  QString Id() const { return Text(LdbP_Id); }
  QString ListKey() const { return Id(); }
};
