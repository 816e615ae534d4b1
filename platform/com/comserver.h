#pragma once
// The exports of a server library, from its type description:
//
//   const TComTypeLibrary& TestLibrary();   // a function returning the library's one object
//   CORVANE_COM_SERVER(TestLibrary)
//
// gives extern "C" DllGetClassObject, DllCanUnloadNow, DllRegisterServer and
// DllUnregisterServer (per user: HKCU\Software\Classes), DllRegisterServerEx(perMachine) and
// DllUnregisterServerEx(perMachine) (non-zero: HKLM\Software\Classes), and
// CorvComTypeLibrary() through which corvregsvr prints the IDL.
#include <QString>

#include "platform/com/tcomtypelibrary.h"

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
