/*
 * Gives access to the linked databases by position or by id; valid positions run from 1 to
 * Count().
 */
#pragma once
// The linked databases.
#include "projectmodel/wrappers/tzkwrapper.h"
#include "projectmodel/wrappers/tzklinkdatabase.h"

class TZKDatabases : public TZKWrapper<_TZKDatabases> {
 public:
  using TZKWrapper::TZKWrapper;
  int Count() const;
  TZKLinkDatabase Item(int AIndex) const;  // 1-based
  TZKLinkDatabase ItemById(const QString& AId) const;
};
