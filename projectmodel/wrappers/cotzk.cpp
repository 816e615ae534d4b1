/*
 * Starts COM on the calling thread and creates the root object.
 */
#include "projectmodel/api/cotzk.h"

#include "libs/platform/com/comapi.h"

TZK CoTZK::Create() {
  CoInitialize(nullptr);
  TComPtr<_TZK> Root;
  ZKCheck(Root.CreateInstance(CLSID_CoTZK));
  return TZK(Root);
}
