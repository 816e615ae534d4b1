/*
 * Declares the COM interfaces and their ids as a binary contract between clients and separately
 * loaded servers. Callers reach objects through vtable slots, so the order and signatures of the
 * methods matter more than their names. Each interface is tied to its id through TComIid, which
 * lets templates find the id from the type alone. Lifetime runs through the AddRef and Release of
 * IUnknown, the base of the interfaces defined here.
 */
#pragma once
// The standard interfaces. Abstract classes without a virtual destructor: the vtable holds the
// methods in declared order, after those of the base, which is the binary contract of COM.
#include "libs/platform/com/comtypes.h"

// TComIid<I>::Value() is the interface id of I; declare it next to each interface with
// COM_DECLARE_IID(I, IID_I) at global scope. TComPtr, TComObject and the type description use
// it.
template <class T>
struct TComIid;
// The general template has no definition, so using TComIid with an interface that lacks this
// declaration fails to compile. The macro leaves out the final semicolon, which the place of use
// supplies.
#define COM_DECLARE_IID(Itf, iid)                     \
  template <>                                         \
  struct TComIid<Itf> {                               \
    static const GUID& Value() { return iid; }        \
  }

// `inline` gives the constant a single address in the program, so the reference from
// TComIid::Value() names the same object in each source file that includes this.
inline constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_ITypeInfo = {0x00020401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IEnumVARIANT = {0x00020404, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IErrorInfo = {0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
inline constexpr GUID IID_ICreateErrorInfo = {0x22F03340, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
inline constexpr GUID IID_ISupportErrorInfo = {0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

// These three take slots 0 to 2 of each interface below. Without a virtual destructor a client
// must not delete through an interface pointer; it calls Release and the object destroys itself,
// as TErrorObject does.
class IUnknown {
public:
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;
};
COM_DECLARE_IID(IUnknown, IID_IUnknown);

// Type information objects are not offered by this runtime (GetTypeInfo answers E_NOTIMPL);
// the type is declared so that IDispatch keeps its binary shape.
class ITypeInfo;

// Its own methods follow the three of IUnknown, so Invoke sits in slot 6. Inserting or reordering
// a method would make already built clients call the wrong one.
class IDispatch : public IUnknown {
public:
  virtual HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames,
                                                  LCID lcid, DISPID* rgDispId) = 0;
  virtual HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid,
                                           WORD wFlags, DISPPARAMS* pDispParams,
                                           VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                           UINT* puArgErr) = 0;
};
COM_DECLARE_IID(IDispatch, IID_IDispatch);

// The object a server library hands to CoGetClassObject; CoCreateInstance asks it for one instance
// and then releases it.
class IClassFactory : public IUnknown {
public:
  virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid,
                                                   void** ppvObject) = 0;
  virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) = 0;
};
COM_DECLARE_IID(IClassFactory, IID_IClassFactory);

// The enumerator behind DispatchForEach, which obtains it from the collection's _NewEnum member.
class IEnumVARIANT : public IUnknown {
public:
  virtual HRESULT STDMETHODCALLTYPE Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) = 0;
  virtual HRESULT STDMETHODCALLTYPE Skip(ULONG celt) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
  virtual HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** ppEnum) = 0;
};
COM_DECLARE_IID(IEnumVARIANT, IID_IEnumVARIANT);

// The reading side of an error. The strings come back as BSTRs that the caller frees.
class IErrorInfo : public IUnknown {
public:
  virtual HRESULT STDMETHODCALLTYPE GetGUID(GUID* pGUID) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSource(BSTR* pBstrSource) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDescription(BSTR* pBstrDescription) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* pBstrHelpFile) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* pdwHelpContext) = 0;
};
COM_DECLARE_IID(IErrorInfo, IID_IErrorInfo);

// The writing side of the same error object: after filling it, query it for IErrorInfo and pass
// that to SetErrorInfo, as ComSetErrorInfo does.
class ICreateErrorInfo : public IUnknown {
public:
  virtual HRESULT STDMETHODCALLTYPE SetGUID(REFGUID rguid) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSource(LPOLESTR szSource) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDescription(LPOLESTR szDescription) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetHelpFile(LPOLESTR szHelpFile) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD dwHelpContext) = 0;
};
COM_DECLARE_IID(ICreateErrorInfo, IID_ICreateErrorInfo);

class ISupportErrorInfo : public IUnknown {
public:
  virtual HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) = 0;
};
COM_DECLARE_IID(ISupportErrorInfo, IID_ISupportErrorInfo);
