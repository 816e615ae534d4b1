#pragma once
// A counted reference to a COM interface: adds a reference when copied, releases when it goes.
#include <QString>
#include <cstddef>
#include <utility>

#include "libs/platform/com/comapi.h"

template <class T>
class TComPtr {
public:
  TComPtr() = default;
  TComPtr(std::nullptr_t) {}
  // Adds a reference to p.
  TComPtr(T* p) : FPtr(p) {
    if (FPtr) FPtr->AddRef();
  }
  TComPtr(const TComPtr& other) : TComPtr(other.FPtr) {}
  TComPtr(TComPtr&& other) noexcept : FPtr(std::exchange(other.FPtr, nullptr)) {}
  ~TComPtr() { Reset(); }

  TComPtr& operator=(const TComPtr& other) {
    TComPtr(other).Swap(*this);
    return *this;
  }
  TComPtr& operator=(TComPtr&& other) noexcept {
    TComPtr(std::move(other)).Swap(*this);
    return *this;
  }
  TComPtr& operator=(T* p) {
    TComPtr(p).Swap(*this);
    return *this;
  }

  // Takes over a reference the caller owns (no AddRef).
  static TComPtr Adopt(T* p) {
    TComPtr r;
    r.FPtr = p;
    return r;
  }
  // Hands the reference to the caller.
  T* Detach() { return std::exchange(FPtr, nullptr); }
  void Reset() {
    if (T* p = std::exchange(FPtr, nullptr)) p->Release();
  }
  void Swap(TComPtr& other) noexcept { std::swap(FPtr, other.FPtr); }

  T* Get() const { return FPtr; }
  T* operator->() const { return FPtr; }
  explicit operator bool() const { return FPtr != nullptr; }
  // For a function that returns a new reference through T**.
  T** Out() {
    Reset();
    return &FPtr;
  }
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }

  // QueryInterface of another interface of the same object.
  template <class U>
  HRESULT As(TComPtr<U>* out) const {
    if (!out) return E_POINTER;
    if (!FPtr) {
      out->Reset();
      return E_POINTER;
    }
    return FPtr->QueryInterface(TComIid<U>::Value(), out->OutVoid());
  }
  template <class U>
  TComPtr<U> As() const {
    TComPtr<U> r;
    As(&r);
    return r;
  }
  // Takes interface T of any object.
  HRESULT QueryFrom(IUnknown* object) {
    Reset();
    if (!object) return E_POINTER;
    return object->QueryInterface(TComIid<T>::Value(), OutVoid());
  }

  // A new object of a class, by class id or by ProgID / braced class id text.
  HRESULT CreateInstance(REFCLSID clsid) {
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, TComIid<T>::Value(), OutVoid());
  }
  HRESULT CreateInstance(const QString& progIdOrClsid) {
    Reset();
    return ComCreateObject(progIdOrClsid, TComIid<T>::Value(), OutVoid());
  }

private:
  T* FPtr = nullptr;
};
