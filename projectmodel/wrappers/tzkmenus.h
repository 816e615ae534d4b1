/*
 * Wraps the menu interface so that callers count, fetch and remove items through plain C++ and Qt
 * types.
 */
#pragma once
// The site menu's items.
#include "projectmodel/wrappers/tzkwrapper.h"
#include "projectmodel/wrappers/tzkmenuitem.h"

class TZKMenus : public TZKWrapper<_TZKMenus> {
 public:
  using TZKWrapper::TZKWrapper;
  int Count() const;
  TZKMenuItem Item(int AIndex) const;  // 1-based
  // Takes an item's id, not the 1-based position that Item uses.
  bool Remove(int AId) const;
  int RemoveImported(const QString& ASource) const;
};
