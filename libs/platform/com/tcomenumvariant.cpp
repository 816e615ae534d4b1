/*
 * Walks a fixed list of variants for COM callers, copying values out from the current position
 * onward. Next and Skip advance that position and Reset returns it to the start. Each enumerator,
 * clones included, takes its own library lock when constructed and gives it back when the last
 * Release deletes it.
 */
#include "libs/platform/com/tcomenumvariant.h"

#include "libs/platform/com/tcomtypelibrary.h"

IEnumVARIANT* TComEnumVariant::Create(const QList<TOleVariant>& items,
                                      const TComTypeLibrary* library) {
  return new TComEnumVariant(std::make_shared<const QList<TOleVariant>>(items), library, 0);
}

TComEnumVariant::TComEnumVariant(std::shared_ptr<const QList<TOleVariant>> items,
                                 const TComTypeLibrary* library, qsizetype position)
    : FItems(std::move(items)), FLibrary(library), FPosition(position) {
  if (FLibrary) FLibrary->Lock();
}

TComEnumVariant::~TComEnumVariant() {
  if (FLibrary) FLibrary->Unlock();
}

HRESULT TComEnumVariant::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IEnumVARIANT) {
    *ppv = static_cast<IEnumVARIANT*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG TComEnumVariant::AddRef() { return ++FRefCount; }

ULONG TComEnumVariant::Release() {
  const ULONG left = --FRefCount;
  if (left == 0) delete this;
  return left;
}

HRESULT TComEnumVariant::Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) {
  if (pCeltFetched) *pCeltFetched = 0;
  if (celt && !rgVar) return E_POINTER;
  ULONG fetched = 0;
  while (fetched < celt && FPosition < FItems->size()) {
    // The caller's slots may be uninitialised, and VariantCopy clears its target first, so it must
    // find a valid empty variant.
    VariantInit(&rgVar[fetched]);
    VariantCopy(&rgVar[fetched], &(*FItems)[FPosition]);
    ++fetched;
    ++FPosition;
  }
  if (pCeltFetched) *pCeltFetched = fetched;
  // With five items and the position at 3, Next(4) copies two, reports 2 and answers S_FALSE.
  return fetched == celt ? S_OK : S_FALSE;
}

HRESULT TComEnumVariant::Skip(ULONG celt) {
  const qsizetype left = FItems->size() - FPosition;
  // Skipping exactly what is left still answers S_OK; only a larger count stops at the end with
  // S_FALSE.
  if (qsizetype(celt) > left) {
    FPosition = FItems->size();
    return S_FALSE;
  }
  FPosition += qsizetype(celt);
  return S_OK;
}

HRESULT TComEnumVariant::Reset() {
  FPosition = 0;
  return S_OK;
}

HRESULT TComEnumVariant::Clone(IEnumVARIANT** ppEnum) {
  if (!ppEnum) return E_POINTER;
  *ppEnum = new TComEnumVariant(FItems, FLibrary, FPosition);
  return S_OK;
}
