/*
 * Passes each creation request to the class info and turns outside references into a lock on the
 * class's library.
 */
#include "libs/platform/com/tcomclassfactory.h"

#include "libs/platform/com/tcomtypelibrary.h"

TComClassFactory::TComClassFactory(const TComClassInfo& classInfo) : FClass(classInfo) {}

HRESULT TComClassFactory::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IClassFactory) {
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG TComClassFactory::AddRef() {
  const ULONG count = ++FRefCount;
  // Only the step from 0 to 1 locks, and the step back to 0 unlocks, so three references still
  // hold one lock.
  if (count == 1) FClass.Library().Lock();
  return count;
}

ULONG TComClassFactory::Release() {
  const ULONG count = --FRefCount;
  if (count == 0) FClass.Library().Unlock();  // the factory itself lives as long as the library
  return count;
}

HRESULT TComClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (pUnkOuter) return CLASS_E_NOAGGREGATION;
  return FClass.CreateInstance(riid, ppv);
}

HRESULT TComClassFactory::LockServer(BOOL fLock) {
  // These locks add to the one held by references, so each TRUE call needs its own FALSE call.
  if (fLock) {
    FClass.Library().Lock();
  } else {
    FClass.Library().Unlock();
  }
  return S_OK;
}
