#pragma once
// The class factory of one class: every CreateInstance makes a new object. While referenced it
// holds a lock on its library, so DllCanUnloadNow answers S_FALSE.
#include <atomic>

#include "libs/platform/com/cominterfaces.h"

class TComClassInfo;

class TComClassFactory final : public IClassFactory {
public:
  explicit TComClassFactory(const TComClassInfo& classInfo);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) override;

private:
  const TComClassInfo& FClass;
  std::atomic<ULONG> FRefCount{0};
};
