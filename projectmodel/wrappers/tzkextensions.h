/*
 * Takes its member declarations from the shared rows, included with TZK_CURRENT naming this class,
 * on top of what TZKCollection provides.
 */
#pragma once
// The extensions of the project, by name.
#include "projectmodel/wrappers/tzkwrapper.h"
#include "projectmodel/wrappers/tzkextension.h"

class TZKExtensions : public TZKCollection<_TZKExtensions, TZKExtension> {
 public:
  using TZKCollection::TZKCollection;
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZKExtensions
#include "projectmodel/com/tzkrows.inc"
#undef TZK_CONTEXT
};
