#pragma once
// The base of a server object: reference counting, QueryInterface over its dual interface Itf
// (plus any Extra interfaces and ISupportErrorInfo), the generic IDispatch from the class's
// type description, a lock on the library while it lives, and the error contract: Guard()
// runs a member body and turns a C++ exception into E_UNEXPECTED (or an EComError's code) with
// the thread's error information (description, the class's ProgID as source, the interface
// id). A class writes only its vtable methods:
//
//   class TTestObject : public TComObject<ITestObject> {
//   public:
//     TTestObject() : TComObject(TestLibrary().Class(CLSID_TestObject)) {}
//     HRESULT STDMETHODCALLTYPE get_Name(BSTR* Value) override {
//       return Guard([&] { *Value = SysAllocQString(FName); });
//     }
//   };
#include <QString>
#include <atomic>
#include <exception>
#include <type_traits>

#include "libs/platform/com/ecomerror.h"
#include "libs/platform/com/tcomtypelibrary.h"

template <class Itf, class... Extra>
class TComObject : public Itf, public ISupportErrorInfo, public Extra... {
public:
  explicit TComObject(const TComClassInfo& classInfo) : FClass(classInfo) { FClass.Library().Lock(); }
  virtual ~TComObject() { FClass.Library().Unlock(); }
  TComObject(const TComObject&) = delete;
  TComObject& operator=(const TComObject&) = delete;

  // The object's identity (IUnknown) and its default interface.
  IUnknown* GetUnknown() { return static_cast<Itf*>(this); }
  Itf* GetInterface() { return static_cast<Itf*>(this); }
  const TComClassInfo& ClassInfo() const { return FClass; }
  ULONG RefCount() const { return FRefCount.load(); }

  // ---- IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == TComIid<Itf>::Value()) {
      *ppv = static_cast<Itf*>(this);
    } else if (riid == IID_ISupportErrorInfo) {
      *ppv = static_cast<ISupportErrorInfo*>(this);
    } else {
      (void)(QueryExtra<Extra>(riid, ppv) || ...);
    }
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++FRefCount; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --FRefCount;
    if (left == 0) delete this;
    return left;
  }

  // ---- IDispatch (no type information objects; the description answers)
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override {
    if (!pctinfo) return E_POINTER;
    *pctinfo = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
    if (ppTInfo) *ppTInfo = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID,
                                          DISPID* rgDispId) override {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    return FClass.DefaultInterface().GetIDsOfNames(rgszNames, cNames, rgDispId);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags,
                                   DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                   EXCEPINFO* pExcepInfo, UINT* puArgErr) override {
    const TComInterfaceInfo& itf = FClass.DefaultInterface();
    // A call without arguments hands the member nothing of the caller's: the caller's own
    // reference lasts through it. With arguments the caller's code can run inside the call (an
    // object passed where a number or text is wanted is asked for its value) and release that
    // last reference: the object keeps one of its own until the call is over.
    if (!pDispParams || pDispParams->cArgs == 0)
      return itf.Invoke(static_cast<Itf*>(this), dispIdMember, riid, wFlags, pDispParams, pVarResult, pExcepInfo,
                        puArgErr, FClass.ProgId());
    AddRef();
    const HRESULT hr = itf.Invoke(static_cast<Itf*>(this), dispIdMember, riid, wFlags, pDispParams, pVarResult,
                                  pExcepInfo, puArgErr, FClass.ProgId());
    Release();
    return hr;
  }

  // ---- ISupportErrorInfo
  HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override {
    return riid == TComIid<Itf>::Value() ? S_OK : S_FALSE;
  }

protected:
  // Sets the thread's error information as the error contract wants it and returns `code`.
  HRESULT Error(const QString& description, HRESULT code = E_UNEXPECTED, DWORD helpContext = 0) const {
    ComSetErrorInfo(description, FClass.ProgId(), TComIid<Itf>::Value(), helpContext);
    return code;
  }
  // Runs a member body. The body returns nothing (S_OK) or an HRESULT; a thrown EComError
  // returns its code, any other exception E_UNEXPECTED, both with the error information.
  template <class F>
  HRESULT Guard(F&& body) noexcept {
    try {
      if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
        body();
        return S_OK;
      } else {
        return body();
      }
    } catch (const EComError& e) {
      return Error(e.Message(), e.Code() < 0 ? e.Code() : E_UNEXPECTED, e.HelpContext());
    } catch (const std::exception& e) {
      return Error(QString::fromUtf8(e.what()));
    } catch (...) {
      return Error(QStringLiteral("Unexpected failure"));
    }
  }
  // For a result pointer a caller left null.
  static void CheckPointer(const void* p) {
    if (!p) throw EComError(QStringLiteral("Invalid pointer"), E_POINTER);
  }

private:
  template <class E>
  bool QueryExtra(REFIID riid, void** ppv) {
    if (riid == TComIid<E>::Value()) {
      *ppv = static_cast<E*>(this);
      return true;
    }
    return false;
  }

  const TComClassInfo& FClass;
  std::atomic<ULONG> FRefCount{0};
};
