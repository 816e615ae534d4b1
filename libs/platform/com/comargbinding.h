#pragma once
// How the generic IDispatch passes a VARIANT to a vtable method parameter of a given C++ type
// and back. Each parameter lives in a VARIANT cell already converted to the parameter's type:
// an [in] value is read from the cell, an out parameter (T*) points into the cell's value.
//
// C++ type -> automation type: LONG (int) VT_I4, VARIANT_BOOL (short) VT_BOOL, BSTR VT_BSTR,
// double VT_R8, float VT_R4, LONGLONG VT_I8, BYTE VT_UI1, ULONG VT_UI4, ULONGLONG VT_UI8,
// CY VT_CY, VARIANT VT_VARIANT, IDispatch* VT_DISPATCH, IUnknown* VT_UNKNOWN; T* is the same
// type by reference (an out parameter). 16-bit integers therefore always mean VARIANT_BOOL.
#include <cstdint>
#include <type_traits>

#include "libs/platform/com/cominterfaces.h"

template <typename T>
struct TComArg;

#define COM_ARG_BINDING(CppType, VarType, Member)                          \
  template <>                                                              \
  struct TComArg<CppType> {                                                \
    static constexpr VARTYPE Type = VarType;                               \
    static constexpr bool IsOut = false;                                   \
    static const GUID* Iid() { return nullptr; }                           \
    static CppType Pass(VARIANT& cell) { return cell.Member; }             \
    static CppType* Address(VARIANT& cell) { return &cell.Member; }        \
  }

COM_ARG_BINDING(LONG, VT_I4, lVal);
COM_ARG_BINDING(VARIANT_BOOL, VT_BOOL, boolVal);
COM_ARG_BINDING(BSTR, VT_BSTR, bstrVal);
COM_ARG_BINDING(double, VT_R8, dblVal);
COM_ARG_BINDING(float, VT_R4, fltVal);
COM_ARG_BINDING(LONGLONG, VT_I8, llVal);
COM_ARG_BINDING(BYTE, VT_UI1, bVal);
COM_ARG_BINDING(ULONG, VT_UI4, ulVal);
COM_ARG_BINDING(ULONGLONG, VT_UI8, ullVal);
COM_ARG_BINDING(CY, VT_CY, cyVal);
COM_ARG_BINDING(IDispatch*, VT_DISPATCH, pdispVal);
COM_ARG_BINDING(IUnknown*, VT_UNKNOWN, punkVal);
#undef COM_ARG_BINDING

template <>
struct TComArg<VARIANT> {
  static constexpr VARTYPE Type = VT_VARIANT;
  static constexpr bool IsOut = false;
  static const GUID* Iid() { return nullptr; }
  static VARIANT Pass(VARIANT& cell) { return cell; }  // a bitwise view; the cell keeps ownership
  static VARIANT* Address(VARIANT& cell) { return &cell; }
};

template <typename T>
struct TComArg<T*> {
  static constexpr VARTYPE Type = VARTYPE(TComArg<T>::Type | VT_BYREF);
  static constexpr bool IsOut = true;
  static const GUID* Iid() { return TComArg<T>::Iid(); }
  static T* Pass(VARIANT& cell) { return TComArg<T>::Address(cell); }
};

// An interface pointer to a derived interface (e.g. IqzSQLTable*) travels as VT_DISPATCH
// when it derives from IDispatch, else as VT_UNKNOWN.
template <typename T>
  requires(std::is_base_of_v<IUnknown, T> && !std::is_same_v<T, IUnknown> &&
           !std::is_same_v<T, IDispatch>)
struct TComArg<T*> {
  static constexpr VARTYPE Type = std::is_base_of_v<IDispatch, T> ? VT_DISPATCH : VT_UNKNOWN;
  static constexpr bool IsOut = false;
  // The dispatcher asks the object for this interface before the call.
  static const GUID* Iid() { return &TComIid<T>::Value(); }
  static T* Pass(VARIANT& cell) { return reinterpret_cast<T*>(cell.punkVal); }
  static T** Address(VARIANT& cell) { return reinterpret_cast<T**>(&cell.punkVal); }
};
template <typename T>
  requires(std::is_base_of_v<IUnknown, T> && !std::is_same_v<T, IUnknown> &&
           !std::is_same_v<T, IDispatch>)
struct TComArg<T**> {
  static constexpr VARTYPE Type = VARTYPE(TComArg<T*>::Type | VT_BYREF);
  static constexpr bool IsOut = true;
  static const GUID* Iid() { return TComArg<T*>::Iid(); }
  static T** Pass(VARIANT& cell) { return TComArg<T*>::Address(cell); }
};
