#pragma once
// The exports of a server library, from its type description. A server library:
//
//   // 1. Its interfaces (a header its clients may share): abstract classes deriving from
//   //    IDispatch, methods in vtable order, each returning HRESULT, a result last as T*.
//   inline constexpr GUID IID_ITestObject = {...};
//   class ITestObject : public IDispatch {
//   public:
//     virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* Value) = 0;
//     virtual HRESULT STDMETHODCALLTYPE put_Name(BSTR Value) = 0;
//     virtual HRESULT STDMETHODCALLTYPE Add(LONG A, LONG B, LONG* Result) = 0;
//   };
//   COM_DECLARE_IID(ITestObject, IID_ITestObject);
//
//   // 2. Its classes: TComObject<Itf, ExtraInterfaces...> gives IUnknown, IDispatch and
//   //    ISupportErrorInfo; Guard() keeps the error contract.
//   class TTestObject : public TComObject<ITestObject> {
//   public:
//     TTestObject() : TComObject(TestLibrary().Class(CLSID_TestObject)) {}
//     HRESULT STDMETHODCALLTYPE get_Name(BSTR* Value) override {
//       return Guard([&] { CheckPointer(Value); *Value = SysAllocQString(FName); });
//     }
//     ...
//   };
//
//   // 3. Its description, in vtable order, and the exports.
//   const TComTypeLibrary& TestLibrary() {
//     static const TComTypeLibrary lib("corvtest", LIBID_CorvTest, 17, 0, "Help string",
//       [](TComTypeLibrary& l) {
//         l.SetElementVersion(16, 0);
//         l.AddInterface<ITestObject>("ITestObject")
//             .Property("Name", 201, &ITestObject::get_Name, &ITestObject::put_Name)
//             .Method("Add", 202, &ITestObject::Add, {"A", "B"});
//         l.AddClass<TTestObject>("TestObject", CLSID_TestObject, "ITestObject");
//       });
//     return lib;
//   }
//   CORVANE_COM_SERVER(TestLibrary)
//
// CORVANE_COM_SERVER gives extern "C" DllGetClassObject, DllCanUnloadNow, DllRegisterServer
// and DllUnregisterServer (per user: HKCU\Software\Classes), DllRegisterServerEx(perMachine)
// and DllUnregisterServerEx(perMachine) (non-zero: HKLM\Software\Classes), and
// CorvComTypeLibrary(), through which corvregsvr prints the IDL.
#include <QString>

#include "libs/platform/com/tcomtypelibrary.h"

// The full path of the loaded library holding `address`.
QString ComModulePath(const void* address);

#define CORVANE_COM_EXPORT extern "C" __attribute__((visibility("default")))

#define CORVANE_COM_SERVER(LibraryFunction)                                                   \
  namespace {                                                                                 \
  /* The library's own address: a symbol no other library can stand in for. */              \
  const char CorvComModuleAnchor = 0;                                                        \
  }                                                                                           \
  CORVANE_COM_EXPORT HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid,   \
                                                              void** ppv) {                   \
    return LibraryFunction().GetClassObject(rclsid, riid, ppv);                               \
  }                                                                                           \
  CORVANE_COM_EXPORT HRESULT STDAPICALLTYPE DllCanUnloadNow() {                               \
    return LibraryFunction().CanUnloadNow();                                                  \
  }                                                                                           \
  CORVANE_COM_EXPORT HRESULT STDAPICALLTYPE DllRegisterServerEx(BOOL perMachine) {            \
    return LibraryFunction().Register(perMachine != 0, ComModulePath(&CorvComModuleAnchor));  \
  }                                                                                           \
  CORVANE_COM_EXPORT HRESULT STDAPICALLTYPE DllUnregisterServerEx(BOOL perMachine) {          \
    return LibraryFunction().Unregister(perMachine != 0);                                     \
  }                                                                                           \
  CORVANE_COM_EXPORT HRESULT STDAPICALLTYPE DllRegisterServer() {                             \
    return LibraryFunction().Register(false, ComModulePath(&CorvComModuleAnchor));            \
  }                                                                                           \
  CORVANE_COM_EXPORT HRESULT STDAPICALLTYPE DllUnregisterServer() {                           \
    return LibraryFunction().Unregister(false);                                               \
  }                                                                                           \
  CORVANE_COM_EXPORT const TComTypeLibrary* STDAPICALLTYPE CorvComTypeLibrary() {             \
    return &LibraryFunction();                                                                \
  }

// The signatures of the exports, for a client that looks them up with dlsym.
typedef HRESULT(STDAPICALLTYPE* TDllGetClassObject)(REFCLSID, REFIID, void**);
typedef HRESULT(STDAPICALLTYPE* TDllCanUnloadNow)();
typedef HRESULT(STDAPICALLTYPE* TDllRegisterServer)();
typedef HRESULT(STDAPICALLTYPE* TDllRegisterServerEx)(BOOL);
typedef const TComTypeLibrary*(STDAPICALLTYPE* TCorvComTypeLibrary)();
