/*
 * Implements SAFEARRAY: a descriptor with the bounds and a separate zeroed block for the elements.
 * The element type is stored with the descriptor and decides how elements are copied and released,
 * so the array owns its strings, interface references and variants. Elements go in and out as
 * copies through CopyElement, while SafeArrayAccessData exposes the block itself under a lock. The
 * functions expect descriptors made by AllocDescriptor, because they read the type from the bytes
 * in front of it.
 */
#include <cstdlib>
#include <cstring>

#include "libs/platform/com/comapi.h"

namespace {
// The element type is kept in the four bytes in front of the descriptor.
constexpr size_t kPrefix = 16;

// Zero marks a type that arrays cannot hold; SafeArrayCreate refuses it.
ULONG ElementSize(VARTYPE vt) {
  switch (vt) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR: return 4;
    case VT_I8: case VT_UI8: case VT_R8: case VT_CY: case VT_DATE: return 8;
    case VT_BSTR: case VT_DISPATCH: case VT_UNKNOWN: return sizeof(void*);
    case VT_VARIANT: return sizeof(VARIANT);
    case VT_DECIMAL: return sizeof(DECIMAL);
    default: return 0;
  }
}

VARTYPE StoredType(const SAFEARRAY* psa) {
  VARTYPE vt;
  std::memcpy(&vt, reinterpret_cast<const char*>(psa) - 4, sizeof vt);
  return vt;
}

// The product of the dimensions: 2 by 3 gives 6, and a single empty dimension makes it 0.
size_t ElementCount(const SAFEARRAY* psa) {
  size_t n = 1;
  for (USHORT i = 0; i < psa->cDims; ++i) n *= psa->rgsabound[i].cElements;
  return n;
}

SAFEARRAY* AllocDescriptor(VARTYPE vt, UINT cDims) {
  // SAFEARRAY already contains one bound, so three dimensions need room for two more. cDims must
  // be at least 1, or the subtraction wraps.
  const size_t bytes = kPrefix + sizeof(SAFEARRAY) + (cDims - 1) * sizeof(SAFEARRAYBOUND);
  char* block = static_cast<char*>(std::calloc(1, bytes));
  if (!block) return nullptr;
  SAFEARRAY* psa = reinterpret_cast<SAFEARRAY*>(block + kPrefix);
  std::memcpy(block + kPrefix - 4, &vt, sizeof vt);
  psa->cDims = USHORT(cDims);
  psa->cbElements = ElementSize(vt);
  psa->fFeatures = FADF_HAVEVARTYPE;
  if (vt == VT_BSTR) psa->fFeatures |= FADF_BSTR;
  if (vt == VT_UNKNOWN) psa->fFeatures |= FADF_UNKNOWN;
  if (vt == VT_DISPATCH) psa->fFeatures |= FADF_DISPATCH;
  if (vt == VT_VARIANT) psa->fFeatures |= FADF_VARIANT;
  return psa;
}

// The allocation starts at the prefix, so free needs that address and not the descriptor's.
void FreeDescriptor(SAFEARRAY* psa) { std::free(reinterpret_cast<char*>(psa) - kPrefix); }

// Frees what the elements own.
void ClearElements(SAFEARRAY* psa) {
  // The slots keep their stale pointers afterwards, so this is for elements whose storage is about
  // to be freed.
  if (!psa->pvData) return;
  const VARTYPE vt = StoredType(psa);
  const size_t n = ElementCount(psa);
  for (size_t i = 0; i < n; ++i) {
    void* e = static_cast<char*>(psa->pvData) + i * psa->cbElements;
    if (vt == VT_BSTR) {
      SysFreeString(*static_cast<BSTR*>(e));
    } else if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
      if (IUnknown* u = *static_cast<IUnknown**>(e)) u->Release();
    } else if (vt == VT_VARIANT) {
      VariantClear(static_cast<VARIANT*>(e));
    }
  }
}

// Copies one element into uninitialised storage.
HRESULT CopyElement(VARTYPE vt, void* to, const void* from, ULONG size) {
  if (vt == VT_BSTR) {
    const BSTR s = *static_cast<const BSTR*>(from);
    *static_cast<BSTR*>(to) = s ? SysAllocStringLen(s, SysStringLen(s)) : nullptr;
    return (!s || *static_cast<BSTR*>(to)) ? S_OK : E_OUTOFMEMORY;
  }
  if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
    IUnknown* u = *static_cast<IUnknown* const*>(from);
    if (u) u->AddRef();
    *static_cast<IUnknown**>(to) = u;
    return S_OK;
  }
  if (vt == VT_VARIANT) {
    VariantInit(static_cast<VARIANT*>(to));
    return VariantCopy(static_cast<VARIANT*>(to), static_cast<const VARIANT*>(from));
  }
  std::memcpy(to, from, size);
  return S_OK;
}

HRESULT Offset(SAFEARRAY* psa, const LONG* rgIndices, size_t* offset) {
  if (!psa || !rgIndices) return E_INVALIDARG;
  size_t index = 0;
  size_t stride = 1;
  for (USHORT d = 0; d < psa->cDims; ++d) {
    const SAFEARRAYBOUND& b = psa->rgsabound[d];
    // Computed in 64 bits, so that an index far from the lower bound cannot overflow. With one
    // dimension of five 8-byte elements starting at 1, index 3 is position 2 and offset 16;
    // indexes 0 and 6 give DISP_E_BADINDEX.
    const int64_t i = int64_t(rgIndices[d]) - b.lLbound;
    if (i < 0 || i >= int64_t(b.cElements)) return DISP_E_BADINDEX;
    index += size_t(i) * stride;
    stride *= b.cElements;
  }
  *offset = index * psa->cbElements;
  return S_OK;
}
}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound) {
  if (cDims == 0 || cDims > 64 || !rgsabound || ElementSize(vt) == 0) return nullptr;
  SAFEARRAY* psa = AllocDescriptor(vt, cDims);
  if (!psa) return nullptr;
  // Bounds are stored in reverse, which is why SafeArrayGetLBound and SafeArrayGetUBound read
  // dimension 1 from the last entry.
  for (UINT i = 0; i < cDims; ++i) psa->rgsabound[i] = rgsabound[cDims - 1 - i];
  const size_t n = ElementCount(psa);
  // Zeroed memory makes each element valid at once: a null string, a null interface or an empty
  // variant. An array without elements still gets a block, so null means failure only.
  psa->pvData = std::calloc(n ? n : 1, psa->cbElements);
  if (!psa->pvData) {
    FreeDescriptor(psa);
    return nullptr;
  }
  return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) {
  const SAFEARRAYBOUND bound = {cElements, lLbound};
  return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
  if (!psa) return S_OK;
  // Checked before anything is released, so a refused call leaves the array intact.
  if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
  // The elements go first, then their block, then the descriptor: clearing needs the type, bounds
  // and data pointer that it holds.
  ClearElements(psa);
  std::free(psa->pvData);
  FreeDescriptor(psa);
  return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut) {
  if (!ppsaOut) return E_INVALIDARG;
  *ppsaOut = nullptr;
  if (!psa) return S_OK;
  const VARTYPE vt = StoredType(psa);
  SAFEARRAY* copy = AllocDescriptor(vt, psa->cDims);
  if (!copy) return E_OUTOFMEMORY;
  // Already in stored order, so they are copied straight and not reversed again.
  for (USHORT i = 0; i < psa->cDims; ++i) copy->rgsabound[i] = psa->rgsabound[i];
  const size_t n = ElementCount(psa);
  // The zeroes matter if a copy fails halfway: SafeArrayDestroy then releases the elements done so
  // far and finds nothing to release in the rest.
  copy->pvData = std::calloc(n ? n : 1, psa->cbElements);
  if (!copy->pvData) {
    FreeDescriptor(copy);
    return E_OUTOFMEMORY;
  }
  for (size_t i = 0; i < n; ++i) {
    const size_t off = i * psa->cbElements;
    const HRESULT hr = CopyElement(vt, static_cast<char*>(copy->pvData) + off,
                                   static_cast<char*>(psa->pvData) + off, psa->cbElements);
    if (FAILED(hr)) {
      SafeArrayDestroy(copy);
      return hr;
    }
  }
  *ppsaOut = copy;
  return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt) {
  if (!psa || !pvt) return E_INVALIDARG;
  *pvt = StoredType(psa);
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }
UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound) {
  if (!psa || !plLbound) return E_INVALIDARG;
  if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
  *plLbound = psa->rgsabound[psa->cDims - nDim].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound) {
  if (!psa || !plUbound) return E_INVALIDARG;
  if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
  const SAFEARRAYBOUND& b = psa->rgsabound[psa->cDims - nDim];
  *plUbound = LONG(int64_t(b.lLbound) + int64_t(b.cElements) - 1);
  return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* rgIndices, void* pv) {
  if (!pv) return E_INVALIDARG;
  size_t off = 0;
  const HRESULT hr = Offset(psa, rgIndices, &off);
  if (FAILED(hr)) return hr;
  // The caller receives its own copy and must release it. What `pv` held before is overwritten
  // without being released.
  return CopyElement(StoredType(psa), pv, static_cast<char*>(psa->pvData) + off, psa->cbElements);
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* rgIndices, void* pv) {
  size_t off = 0;
  HRESULT hr = Offset(psa, rgIndices, &off);
  if (FAILED(hr)) return hr;
  const VARTYPE vt = StoredType(psa);
  void* slot = static_cast<char*>(psa->pvData) + off;
  // A BSTR and an interface are passed as the value itself, the others by address.
  const void* from = pv;
  if (vt == VT_BSTR || vt == VT_DISPATCH || vt == VT_UNKNOWN) from = &pv;
  else if (!pv) return E_INVALIDARG;
  alignas(16) char fresh[sizeof(VARIANT) > sizeof(DECIMAL) ? sizeof(VARIANT) : sizeof(DECIMAL)];
  // The copy is made before the old element is released, so a failure leaves the array unchanged
  // and an element can be replaced by its own value.
  hr = CopyElement(vt, fresh, from, psa->cbElements);
  if (FAILED(hr)) return hr;
  if (vt == VT_BSTR) {
    SysFreeString(*static_cast<BSTR*>(slot));
  } else if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
    if (IUnknown* u = *static_cast<IUnknown**>(slot)) u->Release();
  } else if (vt == VT_VARIANT) {
    VariantClear(static_cast<VARIANT*>(slot));
  }
  // Moves ownership from `fresh` to the slot byte by byte, so `fresh` must not be cleared
  // afterwards.
  std::memcpy(slot, fresh, psa->cbElements);
  return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  // Locks nest. Here they hold off SafeArrayDestroy only; reading and writing elements does not
  // look at them.
  ++psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa) {
  if (!psa) return E_INVALIDARG;
  // Stops an unlock without a lock from wrapping the counter, which would leave the array
  // impossible to destroy.
  if (psa->cLocks == 0) return E_UNEXPECTED;
  --psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData) {
  if (!psa || !ppvData) return E_INVALIDARG;
  // Each successful call needs a SafeArrayUnaccessData, or SafeArrayDestroy keeps answering
  // DISP_E_ARRAYISLOCKED. The pointer refers to the array's own storage, not to a copy.
  SafeArrayLock(psa);
  *ppvData = psa->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }
