#pragma once
// The description of one dual interface: its members in vtable order with their dispatch ids,
// parameter names and types. It drives the generic IDispatch (GetIDsOfNames and Invoke call
// the vtable methods), the registration and the IDL text.
#include <QList>
#include <QString>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "libs/platform/com/comargbinding.h"
#include "libs/platform/com/tolevariant.h"

enum TComMemberKind : WORD {
  mkMethod = DISPATCH_METHOD,
  mkPropertyGet = DISPATCH_PROPERTYGET,
  mkPropertyPut = DISPATCH_PROPERTYPUT,
  mkPropertyPutRef = DISPATCH_PROPERTYPUTREF,
};

enum TComParamFlag : unsigned {
  pfIn = 1,
  pfOut = 2,
  pfRetval = 4,
  pfOptional = 8,
  pfHasDefault = 16,
};

// A parameter name as the description gives it, optionally with "optional" and a default.
struct TComParamSpec {
  TComParamSpec(const char* name) : Name(QString::fromUtf8(name)) {}
  TComParamSpec(const QString& name) : Name(name) {}
  QString Name;
  bool Optional = false;
  bool HasDefault = false;
  TOleVariant Default;
};
// An optional parameter; without a default a VARIANT parameter receives VT_ERROR
// DISP_E_PARAMNOTFOUND and any other type its zero value.
TComParamSpec ComOptional(const QString& name);
TComParamSpec ComOptional(const QString& name, const TOleVariant& defaultValue);

struct TComParamInfo {
  QString Name;
  VARTYPE Type = VT_EMPTY;  // with VT_BYREF for an out parameter
  unsigned Flags = pfIn;
  const GUID* InterfaceId = nullptr;  // for a parameter of a derived interface type
  TOleVariant Default;
  VARTYPE BaseType() const { return VARTYPE(Type & ~VT_BYREF); }
};

// Calls the vtable method with its parameters in VARIANT cells (see comargbinding.h): a plain
// function made for the member's signature, given the method pointer it keeps.
struct TComInvoker {
  HRESULT (*Call)(const void* method, IDispatch* self, VARIANT* cells) = nullptr;
  alignas(void*) unsigned char Method[2 * sizeof(void*)] = {};
  HRESULT operator()(IDispatch* self, VARIANT* cells) const { return Call(Method, self, cells); }
  explicit operator bool() const { return Call != nullptr; }
};

struct TComMemberInfo {
  QString Name;
  DISPID DispId = 0;
  TComMemberKind Kind = mkMethod;
  QList<TComParamInfo> Params;  // declaration order; a retval comes last
  int VtableSlot = -1;          // index in the vtable when the compiler tells it, else -1
  TComInvoker Invoker;
  bool HasRetval() const { return !Params.isEmpty() && (Params.last().Flags & pfRetval); }
};

// Options of a method.
enum TComMethodOption : unsigned {
  moNone = 0,
  moNoRetval = 1,  // the last pointer parameter is a plain [in, out] one, not the result
};

class TComInterfaceInfo {
public:
  TComInterfaceInfo(const QString& name, REFIID iid, const QString& helpString);

  const QString& Name() const { return FName; }
  const IID& Iid() const { return FIid; }
  const QString& HelpString() const { return FHelpString; }
  void SetHelpString(const QString& text) { FHelpString = text; }
  const std::vector<TComMemberInfo>& Members() const { return FMembers; }
  const TComMemberInfo* FindMember(DISPID id, WORD flags) const;
  // The first member of that name, in any letter case; null when none.
  const TComMemberInfo* FindMemberByName(QStringView name) const;

  // IDispatch over these members. `self` is the object's interface pointer for this
  // interface (the vtable that the members belong to). A C++ exception that escapes a member
  // becomes E_UNEXPECTED (or an EComError's negative code) with error information from `source`.
  HRESULT GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, DISPID* rgDispId) const;
  HRESULT Invoke(IDispatch* self, DISPID dispIdMember, REFIID riid, WORD wFlags,
                 DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                 UINT* puArgErr, const QString& source = QString()) const;

  // True when the compiler tells every member's vtable slot and the members ascend through
  // them: the description was written in vtable order (a test of a server library checks it).
  bool VtableOrderKnown() const;

  void AddMember(TComMemberInfo member);
  // The table FindMember looks ids up in, made once the members are in (a library makes it
  // after its description); until then, and after another AddMember, ids are searched.
  void IndexDispIds();

private:
  void AddAsciiSlot(int index);
  // The member of an ASCII name in any letter case through the hashed table; null when none
  // (also for a name that is not all ASCII).
  const TComMemberInfo* FindAscii(const char16_t* name, qsizetype length) const;
  const TComMemberInfo* FindMemberByFolding(QStringView name) const;

  QString FName;
  IID FIid;
  QString FHelpString;
  std::vector<TComMemberInfo> FMembers;
  // Member indexes ordered by name without letter case, first declared first among equals:
  // late-bound callers look a name up on every call.
  std::vector<int> FByName;
  // The same first members in an open-addressed table, a power of two long, used while every
  // member name is ASCII (where Qt's case folding and ASCII lower case agree). A name stands
  // in it in ASCII lower case, four UTF-16 units to a 64-bit word: its first word (the slot's
  // key with its length) and, in FAsciiWords, the words that follow, the last one the name's
  // last four units. A lookup reads the caller's name where it is.
  struct TAsciiSlot {
    uint64_t Head = 0;
    int Index = -1;  // -1: empty
    int Length = 0;
    int Rest = 0;  // where its further words start in FAsciiWords
  };
  std::vector<TAsciiSlot> FAsciiSlots;
  std::vector<uint64_t> FAsciiWords;
  int FAsciiShift = 64;  // the key's hash shifted right by this gives its slot
  bool FAsciiNames = true;
  // Member indexes ordered by dispatch id, declaration order among equal ids.
  std::vector<int> FByDispId;
  // Where each id from FDispIdLow on starts in FByDispId (one more entry for the end), when
  // the ids stand close enough together; else empty.
  std::vector<int> FDispIdStart;
  DISPID FDispIdLow = 0;
  // Beside FDispIdStart, per id: the member a get without arguments calls (the first of the
  // id that reads, when its one parameter is the result), null where that call takes the
  // general way.
  struct TReader {
    const TComMemberInfo* Member = nullptr;
    VARTYPE Type = VT_EMPTY;
  };
  std::vector<TReader> FReaders;
};

namespace comdetail {
// The vtable index of a virtual member function under the Itanium C++ ABI (a pointer to a
// virtual member holds 1 + the byte offset in the vtable); -1 when it is not virtual.
template <typename P>
int VtableSlot(P pmf) {
  static_assert(sizeof(P) == 2 * sizeof(void*));
  uintptr_t words[2];
  std::memcpy(words, &pmf, sizeof words);
  if (!(words[0] & 1)) return -1;
  return int((words[0] - 1) / sizeof(void*));
}

template <class C, typename... A, std::size_t... I>
HRESULT CallWith(C* object, HRESULT (STDMETHODCALLTYPE C::*pmf)(A...), VARIANT* cells,
                 std::index_sequence<I...>) {
  return (object->*pmf)(TComArg<A>::Pass(cells[I])...);
}

// Parameters of a vtable method from its C++ signature; names and options from the
// description. retval: the last out parameter is the result.
template <typename... A>
QList<TComParamInfo> Params(const QList<TComParamSpec>& names, bool retval,
                            const QString& valueName) {
  const VARTYPE types[] = {VT_EMPTY, TComArg<A>::Type...};
  const bool outs[] = {false, TComArg<A>::IsOut...};
  const GUID* iids[] = {nullptr, TComArg<A>::Iid()...};
  const int count = int(sizeof...(A));
  QList<TComParamInfo> params;
  for (int i = 0; i < count; ++i) {
    TComParamInfo p;
    p.Type = types[i + 1];
    p.InterfaceId = iids[i + 1];
    p.Flags = outs[i + 1] ? (pfIn | pfOut) : pfIn;
    if (i == count - 1 && retval && outs[i + 1]) p.Flags = pfOut | pfRetval;
    if (i < names.size()) {
      p.Name = names[i].Name;
      if (names[i].Optional) p.Flags |= pfOptional;
      if (names[i].HasDefault) {
        p.Flags |= pfHasDefault;
        p.Default = names[i].Default;
      }
    } else {
      p.Name = (i == count - 1) ? valueName : QStringLiteral("Param%1").arg(i + 1);
    }
    params.append(p);
  }
  return params;
}

// C is Itf or an interface Itf derives from (a member inherited from a base interface).
template <class Itf, class C, typename... A>
TComMemberInfo Member(const QString& name, DISPID id, TComMemberKind kind,
                      HRESULT (STDMETHODCALLTYPE C::*pmf)(A...),
                      const QList<TComParamSpec>& names, bool retval) {
  static_assert(std::is_base_of_v<C, Itf>, "the member belongs to another interface");
  TComMemberInfo m;
  m.Name = name;
  m.DispId = id;
  m.Kind = kind;
  m.Params = Params<A...>(names, retval, QStringLiteral("Value"));
  m.VtableSlot = VtableSlot(pmf);
  typedef HRESULT (STDMETHODCALLTYPE C::*TMethod)(A...);
  static_assert(sizeof(TMethod) <= sizeof m.Invoker.Method);
  std::memcpy(m.Invoker.Method, &pmf, sizeof pmf);
  m.Invoker.Call = [](const void* method, IDispatch* self, VARIANT* cells) -> HRESULT {
    TMethod pmf;
    std::memcpy(&pmf, method, sizeof pmf);
    return CallWith(static_cast<C*>(static_cast<Itf*>(self)), pmf, cells,
                    std::index_sequence_for<A...>{});
  };
  return m;
}
}  // namespace comdetail

// Declares the members of interface Itf in vtable order, e.g.
//   lib.AddInterface<ITestObject>("ITestObject")
//       .Property("Name", 201, &ITestObject::get_Name, &ITestObject::put_Name)
//       .PropertyGet("Count", 202, &ITestObject::get_Count)
//       .Method("Add", 203, &ITestObject::Add, {"A", ComOptional("B", 1)});
// A method's last pointer parameter is its result ([out, retval]) unless moNoRetval; a
// property get's is its value; a put's last parameter is the value assigned.
template <class Itf>
class TComInterfaceBuilder {
public:
  explicit TComInterfaceBuilder(TComInterfaceInfo* info) : FInfo(info) {}

  template <class C, typename... A>
  TComInterfaceBuilder& Method(const QString& name, DISPID id,
                               HRESULT (STDMETHODCALLTYPE C::*pmf)(A...),
                               const QList<TComParamSpec>& names = {}, unsigned options = moNone) {
    FInfo->AddMember(comdetail::Member<Itf>(name, id, mkMethod, pmf, names, !(options & moNoRetval)));
    return *this;
  }
  template <class C, typename... A>
  TComInterfaceBuilder& PropertyGet(const QString& name, DISPID id,
                                    HRESULT (STDMETHODCALLTYPE C::*getter)(A...),
                                    const QList<TComParamSpec>& names = {}) {
    FInfo->AddMember(comdetail::Member<Itf>(name, id, mkPropertyGet, getter, names, true));
    return *this;
  }
  template <class C, typename... A>
  TComInterfaceBuilder& PropertyPut(const QString& name, DISPID id,
                                    HRESULT (STDMETHODCALLTYPE C::*setter)(A...),
                                    const QList<TComParamSpec>& names = {}) {
    FInfo->AddMember(comdetail::Member<Itf>(name, id, mkPropertyPut, setter, names, false));
    return *this;
  }
  template <class C, typename... A>
  TComInterfaceBuilder& PropertyPutRef(const QString& name, DISPID id,
                                       HRESULT (STDMETHODCALLTYPE C::*setter)(A...),
                                       const QList<TComParamSpec>& names = {}) {
    FInfo->AddMember(comdetail::Member<Itf>(name, id, mkPropertyPutRef, setter, names, false));
    return *this;
  }
  // A read-write property: its get and then its put, under one id.
  template <class C, class D, typename... G, typename... P>
  TComInterfaceBuilder& Property(const QString& name, DISPID id,
                                 HRESULT (STDMETHODCALLTYPE C::*getter)(G...),
                                 HRESULT (STDMETHODCALLTYPE D::*setter)(P...),
                                 const QList<TComParamSpec>& names = {}) {
    PropertyGet(name, id, getter, names);
    return PropertyPut(name, id, setter, names);
  }

  TComInterfaceInfo& Info() const { return *FInfo; }

private:
  TComInterfaceInfo* FInfo;
};
