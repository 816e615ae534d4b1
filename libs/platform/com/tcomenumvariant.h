#pragma once
// An enumerator over a list of values taken when it is made (what _NewEnum of a collection can
// hand out). Clones share the list and keep their own position. It holds a lock on the server
// library that made it, when one is given.
#include <QList>
#include <atomic>
#include <memory>

#include "libs/platform/com/tolevariant.h"

class TComTypeLibrary;

class TComEnumVariant final : public IEnumVARIANT {
public:
  // The enumerator holds one reference when made; hand it out with Detach-like care, e.g.
  //   *ppEnum = TComEnumVariant::Create(items, &Library());
  static IEnumVARIANT* Create(const QList<TOleVariant>& items,
                              const TComTypeLibrary* library = nullptr);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override;
  HRESULT STDMETHODCALLTYPE Skip(ULONG celt) override;
  HRESULT STDMETHODCALLTYPE Reset() override;
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** ppEnum) override;

private:
  TComEnumVariant(std::shared_ptr<const QList<TOleVariant>> items, const TComTypeLibrary* library,
                  qsizetype position);
  ~TComEnumVariant();

  std::shared_ptr<const QList<TOleVariant>> FItems;
  const TComTypeLibrary* FLibrary;
  qsizetype FPosition;
  std::atomic<ULONG> FRefCount{1};
};
