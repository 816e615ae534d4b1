#pragma once
// The charts of an object; fetching one by name (Item) makes it current, and Item is a
// null wrapper when there is none of that name.
#include "projectmodel/api/tzkwrapper.h"
#include "projectmodel/api/tzkchart.h"

class TZKCharts : public TZKCollection<_TZKCharts, TZKChart> {
 public:
  using TZKCollection::TZKCollection;
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZKCharts
#include "projectmodel/api/tzkrows.inc"
#undef TZK_CONTEXT
  // Charts of this collection's table (the generated forms name the chart's table first, as
  // the chart editors pass it).
  bool Remove(const QString& AName) const { return Remove(QString(), AName); }
  bool Rename(const QString& AOld, const QString& ANew) const { return Rename(QString(), AOld, ANew); }
};
