#pragma once
// The interfaces of the test server library "corvtest", shared by the server and its tests.
#include "libs/platform/com/cominterfaces.h"

inline constexpr GUID LIBID_CorvTest = {0xFEBC4A87, 0xC384, 0x430F, {0xB0, 0x95, 0x56, 0x40, 0xCA, 0xE7, 0xD2, 0xF5}};
inline constexpr GUID IID_ITestObject = {0x191002F4, 0xFB37, 0x4210, {0x9D, 0x41, 0xE1, 0x05, 0xF3, 0x60, 0x39, 0xBC}};
inline constexpr GUID CLSID_TestObject = {0x1BF8C29D, 0xDA83, 0x4E50, {0xB2, 0xE6, 0x66, 0x0C, 0x49, 0xAC, 0x2E, 0xB9}};
inline constexpr GUID IID_ITestItems = {0x8D724B06, 0xB95B, 0x46BD, {0xAF, 0xF9, 0xFF, 0x4F, 0x26, 0xBA, 0xF4, 0xF7}};
inline constexpr GUID CLSID_TestItems = {0x293FF728, 0x6806, 0x4F1C, {0x9F, 0x83, 0xDF, 0x58, 0x65, 0xC9, 0x66, 0x6E}};

class ITestItems;

// A dual interface that exercises each kind of member and argument.
class ITestObject : public IDispatch {
public:
  virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* Value) = 0;               // 201
  virtual HRESULT STDMETHODCALLTYPE put_Name(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Flag(VARIANT_BOOL* Value) = 0;       // 202
  virtual HRESULT STDMETHODCALLTYPE put_Flag(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Value(VARIANT* Value) = 0;           // 203
  virtual HRESULT STDMETHODCALLTYPE put_Value(VARIANT Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Add(LONG A, LONG B, LONG* Result) = 0;   // 204
  // Separator optional with default "-"; Last optional (left out: First + Separator only).
  virtual HRESULT STDMETHODCALLTYPE Join(BSTR First, BSTR Separator, VARIANT Last, BSTR* Result) = 0;  // 205
  // By reference: Counter + 1, Text in upper case.
  virtual HRESULT STDMETHODCALLTYPE Bump(LONG* Counter, BSTR* Text) = 0;     // 206
  // Always fails with Message as the error description: E_UNEXPECTED, or Code when non-zero.
  virtual HRESULT STDMETHODCALLTYPE Fail(BSTR Message, LONG Code) = 0;       // 207
  virtual HRESULT STDMETHODCALLTYPE get_Items(ITestItems** Value) = 0;       // 208
  virtual HRESULT STDMETHODCALLTYPE get_Child(IDispatch** Value) = 0;        // 209
  virtual HRESULT STDMETHODCALLTYPE putref_Child(IDispatch* Value) = 0;
  // An indexed property.
  virtual HRESULT STDMETHODCALLTYPE get_Cell(LONG Index, LONG* Value) = 0;   // 210
  virtual HRESULT STDMETHODCALLTYPE put_Cell(LONG Index, LONG Value) = 0;
};
COM_DECLARE_IID(ITestObject, IID_ITestObject);

// A collection, its own enumerator (IEnumVARIANT on the same object).
class ITestItems : public IDispatch {
public:
  virtual HRESULT STDMETHODCALLTYPE Item(LONG Index, IDispatch** Result) = 0;     // 0
  virtual HRESULT STDMETHODCALLTYPE Add(BSTR Name, ITestObject** Result) = 0;     // 202
  virtual HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown** Value) = 0;           // -4
  virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* Value) = 0;                   // 204
};
COM_DECLARE_IID(ITestItems, IID_ITestItems);
