#pragma once
// A linked database: the connection values of a database the linked tables come from.
#include "projectmodel/core/tpmobject.h"

class TPmLinkDatabase : public TPmObject {
 public:
  explicit TPmLinkDatabase(TPmStatePtr AState) : TPmObject(PmkLinkDatabase, std::move(AState)) {}
  QString Id() const { return Text(LdbP_Id); }
  QString ListKey() const { return Id(); }
};
