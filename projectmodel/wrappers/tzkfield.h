/*
 * Offers field properties two ways: accessors generated from the property table, and GetProperty
 * and SetProperty for names known only at run time.
 */
#pragma once
// A field.
#include "projectmodel/wrappers/tzkwrapper.h"

class TZKField : public TZKWrapper<_TZKField> {
 public:
  using ItfType = _TZKField;
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/core/props_field.def"
#undef PM_PROP
  QVariant GetProperty(const QString& AName) const;
  bool SetProperty(const QString& AName, const QVariant& AValue) const;
};
