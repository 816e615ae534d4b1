/*
 * Declares the wrapper for a master/detail link, joining property accessors generated from a table
 * with hand-declared methods for the field pairs.
 */
#pragma once
// A master/detail relationship and its field pairs.
#include "projectmodel/wrappers/tzkwrapper.h"

class TZKRelationship : public TZKWrapper<_TZKRelationship> {
 public:
  using ItfType = _TZKRelationship;
  using TZKWrapper::TZKWrapper;
// The generated accessors name interface members through ItfType, so that alias has to stand in
// the class.
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/core/props_relationship.def"
#undef PM_PROP
  int FieldCount() const;
  QString MasterField(int AIndex) const;  // 1-based
  QString DetailField(int AIndex) const;
  bool AddFieldPair(const QString& AMaster, const QString& ADetail) const;
};
