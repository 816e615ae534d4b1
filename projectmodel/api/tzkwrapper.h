#pragma once
// The common part of the wrappers: how values cross, the interface pointer, the collection
// template, and the members generated from the property and member tables.
#include <QString>
#include <QVariant>
#include <iterator>
#include "libs/platform/com/tbstr.h"
#include "libs/platform/com/tcomptr.h"
#include "libs/platform/com/tolevariant.h"
#include "projectmodel/api/tzkinterfaces.h"
#include "projectmodel/api/ezkerror.h"

// Raises EZKError for a failed status, with the thread's error description.
void ZKCheck(HRESULT AResult);

// The program-side type of a property type, and how it crosses.
template <TModelType T>
struct TZKClientType;
template <>
struct TZKClientType<PmText> {
  using Type = QString;
  static QString Take(BSTR& V) {
    const QString R = BstrToQString(V);
    SysFreeString(V);
    return R;
  }
  static TBStr Hold(const QString& V) { return TBStr(V); }
  static BSTR Pass(const TBStr& H) { return H.Get(); }
};
template <>
struct TZKClientType<PmBool> {
  using Type = bool;
  static bool Take(VARIANT_BOOL V) { return V != VARIANT_FALSE; }
  static VARIANT_BOOL Hold(bool V) { return V ? VARIANT_TRUE : VARIANT_FALSE; }
  static VARIANT_BOOL Pass(VARIANT_BOOL H) { return H; }
};
template <>
struct TZKClientType<PmInt> {
  using Type = int;
  static int Take(LONG V) { return int(V); }
  static LONG Hold(int V) { return LONG(V); }
  static LONG Pass(LONG H) { return H; }
};
template <>
struct TZKClientType<PmInt64> {
  using Type = qlonglong;
  static qlonglong Take(LONGLONG V) { return qlonglong(V); }
  static LONGLONG Hold(qlonglong V) { return LONGLONG(V); }
  static LONGLONG Pass(LONGLONG H) { return H; }
};
template <>
struct TZKClientType<PmFloat> {
  using Type = double;
  static double Take(double V) { return V; }
  static double Hold(double V) { return V; }
  static double Pass(double H) { return H; }
};
template <>
struct TZKClientType<PmVariant> {
  using Type = QVariant;
  static QVariant Take(VARIANT& V) { return TOleVariant::Take(&V).ToQVariant(); }
  static TOleVariant Hold(const QVariant& V) { return TOleVariant::FromQVariant(V); }
  static VARIANT Pass(const TOleVariant& H) { return H; }
};

// The common part of every wrapper: the interface pointer, empty for "no object".
template <class Itf>
class TZKWrapper {
 public:
  TZKWrapper() = default;
  using ItfType = Itf;
  explicit TZKWrapper(TComPtr<Itf> AItf) : FItf(std::move(AItf)) {}
  explicit operator bool() const { return bool(FItf); }
  bool IsNull() const { return !FItf; }
  Itf* Interface() const { return FItf.Get(); }

 protected:
  Itf* I() const {
    if (!FItf) throw EZKError(QStringLiteral("The project-model object is not there (nil)"), E_POINTER);
    return FItf.Get();
  }
  template <TModelType T, class G>
  typename TZKClientType<T>::Type GetValue(G AGetter) const {
    typename TZKComType<T>::Arg V{};
    ZKCheck((I()->*AGetter)(&V));
    return TZKClientType<T>::Take(V);
  }
  template <TModelType T, class P>
  void PutValue(P APutter, const typename TZKClientType<T>::Type& AValue) const {
    const auto H = TZKClientType<T>::Hold(AValue);
    ZKCheck((I()->*APutter)(TZKClientType<T>::Pass(H)));
  }
  TComPtr<Itf> FItf;
};

#define TZK_WRAP_GET(N, T) \
  TZKClientType<T>::Type N() const { return GetValue<T>(&ItfType::get_##N); }
#define TZK_WRAP_PUT(N, T) \
  void Set##N(const TZKClientType<T>::Type& AValue) const { PutValue<T>(&ItfType::put_##N, AValue); }
#define TZK_WRAP_PmRW(N, T) TZK_WRAP_GET(N, T) TZK_WRAP_PUT(N, T)
#define TZK_WRAP_PmSecret(N, T) TZK_WRAP_GET(N, T) TZK_WRAP_PUT(N, T)
#define TZK_WRAP_PmNoFile(N, T) TZK_WRAP_GET(N, T) TZK_WRAP_PUT(N, T)
#define TZK_WRAP_PmContent(N, T) TZK_WRAP_GET(N, T) TZK_WRAP_PUT(N, T)
#define TZK_WRAP_PmRO(N, T) TZK_WRAP_GET(N, T)
#define TZK_WRAP_PmKeyOnly(N, T)
#define TZK_WRAP_PmROByName(N, T)
#define TZK_WRAP_PROP(N, T, D, F, A, K) TZK_WRAP_##F(N, T)

// ---- the members of the member table ----------------------------------------------------
#define TZK_DECLARE_WRAPPER(W) class W;
TZK_INTERFACES(TZK_DECLARE_WRAPPER)
#undef TZK_DECLARE_WRAPPER
struct TZKScriptKey;
struct TZKConnectionValues;
struct TZKMenuItemValues;

// A text argument for the length of the call.
struct TZKTextArg {
  TBStr Value;
  operator BSTR() const { return Value.Get(); }
};
// An object's name or its 1-based position, as Table("Orders") and Table(2) pass them.
class TZKNameOrPosition {
 public:
  TZKNameOrPosition(const QString& AName) : FValue(AName) {}
  TZKNameOrPosition(const char* AName) : FValue(QString::fromUtf8(AName)) {}
  TZKNameOrPosition(int APosition) : FValue(APosition) {}
  const TOleVariant& Value() const { return FValue; }

 private:
  TOleVariant FValue;
};

// How a type of the member table crosses on the program's side: Type is what a member
// answers, Param what it takes, Pass makes the automation argument, Take the answer.
template <class T>
struct TZKClient;
template <>
struct TZKClient<tzk::Void> {
  using Type = void;
};
template <>
struct TZKClient<tzk::Text> {
  using Type = QString;
  using Param = const QString&;
  static TZKTextArg Pass(const QString& V) { return {TBStr(V)}; }
  static QString Take(BSTR& V) { return TZKClientType<PmText>::Take(V); }
};
template <>
struct TZKClient<tzk::Bool> {
  using Type = bool;
  using Param = bool;
  static VARIANT_BOOL Pass(bool V) { return V ? VARIANT_TRUE : VARIANT_FALSE; }
  static bool Take(VARIANT_BOOL V) { return V != VARIANT_FALSE; }
};
template <>
struct TZKClient<tzk::Checked> : TZKClient<tzk::Bool> {};
template <>
struct TZKClient<tzk::Done> : TZKClient<tzk::Bool> {};
template <>
struct TZKClient<tzk::Int> {
  using Type = int;
  using Param = int;
  static LONG Pass(int V) { return LONG(V); }
  static int Take(LONG V) { return int(V); }
};
template <>
struct TZKClient<tzk::Variant> {
  using Type = QVariant;
  using Param = const QVariant&;
  static TOleVariant Pass(const QVariant& V) { return TOleVariant::FromQVariant(V); }
  static QVariant Take(VARIANT& V) { return TOleVariant::Take(&V).ToQVariant(); }
};
template <>
struct TZKClient<tzk::Property> : TZKClient<tzk::Variant> {};
template <>
struct TZKClient<tzk::NameOrPosition> {
  using Param = const TZKNameOrPosition&;
  static const TOleVariant& Pass(const TZKNameOrPosition& V) { return V.Value(); }
};
template <>
struct TZKClient<tzk::ScriptKey> {
  using Param = const TZKScriptKey&;
};
template <>
struct TZKClient<tzk::Connection> {
  using Param = const TZKConnectionValues&;
};
template <>
struct TZKClient<tzk::MenuValues> {
  using Param = const TZKMenuItemValues&;
};
// An interface answers its wrapper, null when there is no object.
template <class Itf>
struct TZKWrapperOf;
#define TZK_WRAPPER_OF(W)    \
  template <>                \
  struct TZKWrapperOf<_##W> { \
    using Type = W;          \
  };
TZK_INTERFACES(TZK_WRAPPER_OF)
#undef TZK_WRAPPER_OF
template <class Itf>
struct TZKClient {
  using Type = typename TZKWrapperOf<Itf>::Type;
  static Type Take(Itf* V) { return Type(TComPtr<Itf>::Adopt(V)); }
};

// Calls a member whose answer of type R comes in a trailing out argument.
template <class R, class F>
typename TZKClient<R>::Type ZKAnswer(F&& ACall) {
  typename TZKCom<R>::Arg Out{};
  ZKCheck(ACall(&Out));
  return TZKClient<R>::Take(Out);
}

#define TZK_CLIENT_PARAMS(...) TZK_DROP1(~ TZK_MAP(TZK_CLIENT_PARAM, __VA_ARGS__))
#define TZK_CLIENT_PARAM(T, N) , TZKClient<tzk::T>::Param N
#define TZK_CLIENT_ARGS(...) TZK_MAP(TZK_CLIENT_ARG, __VA_ARGS__)
#define TZK_CLIENT_ARG(T, N) TZK_PARAM(TZK_CLIENT_ARG1, TZK_CLIENT_ARGG, T, N)
#define TZK_CLIENT_ARG1(T, N) , TZKClient<tzk::T>::Pass(N)
#define TZK_CLIENT_ARGG(T, N) TZK_FIELDS_##T(TZK_CLIENT_FIELD, N)
#define TZK_CLIENT_FIELD(X, T, N) , TZKClient<tzk::T>::Pass(X.N)

// Declarations in the wrapper class (TZK_WDECL_) and their definitions (TZK_WDEF_, in
// tzkwrappers.cpp); the collection template serves the List members and enumeration.
#define TZK_WDECL_Get(ITF, N, D, R, ...) TZKClient<tzk::R>::Type N(TZK_CLIENT_PARAMS(__VA_ARGS__)) const;
#define TZK_WDECL_Prop(ITF, N, D, R) \
  TZKClient<tzk::R>::Type N() const; \
  void Set##N(TZKClient<tzk::R>::Param AValue) const;
#define TZK_WDECL_Method TZK_WDECL_Get
#define TZK_WDECL_Query TZK_WDECL_Get
#define TZK_WDECL_ListGet(...)
#define TZK_WDECL_ListQuery(...)
#define TZK_WDECL_Enum(...)

#define TZK_WDEF_CALL(GET, N, R, ...)                                                                 \
  TZKClient<tzk::R>::Type TZK_CURRENT::N(TZK_CLIENT_PARAMS(__VA_ARGS__)) const {                     \
    TZK_IF(TZK_IS_VOID(R))(TZK_WDEF_VOID, TZK_WDEF_ANSWER)(GET##N, R, TZK_CLIENT_ARGS(__VA_ARGS__)) \
  }
#define TZK_WDEF_VOID(M, R, ...) ZKCheck(I()->M(TZK_DROP1(~ __VA_ARGS__)));
#define TZK_WDEF_ANSWER(M, R, ...) \
  return ZKAnswer<tzk::R>([&](TZKCom<tzk::R>::Arg* Out) { return I()->M(TZK_DROP1(~ __VA_ARGS__, Out)); });
#define TZK_WDEF_Get(ITF, N, D, R, ...) TZK_WDEF_CALL(get_, N, R, __VA_ARGS__)
#define TZK_WDEF_Method(ITF, N, D, R, ...) TZK_WDEF_CALL(, N, R, __VA_ARGS__)
#define TZK_WDEF_Query TZK_WDEF_Method
#define TZK_WDEF_Prop(ITF, N, D, R)                                                        \
  TZK_WDEF_CALL(get_, N, R)                                                              \
  void TZK_CURRENT::Set##N(TZKClient<tzk::R>::Param AValue) const {                     \
    ZKCheck(I()->put_##N(TZKClient<tzk::R>::Pass(AValue)));                              \
  }
#define TZK_WDEF_ListGet(...)
#define TZK_WDEF_ListQuery(...)
#define TZK_WDEF_Enum(...)

// Walks a collection through its enumerator: for (TZKTable T : Database.Tables()) ...
template <class Elem>
class TZKEnumIterator {
 public:
  using value_type = Elem;
  using difference_type = std::ptrdiff_t;
  TZKEnumIterator() = default;
  explicit TZKEnumIterator(TComPtr<IEnumVARIANT> AEnum) : FEnum(std::move(AEnum)) { Next(); }
  const Elem& operator*() const { return FCurrent; }
  TZKEnumIterator& operator++() {
    Next();
    return *this;
  }
  void operator++(int) { Next(); }
  bool operator==(std::default_sentinel_t) const { return !FEnum; }

 private:
  void Next() {
    TOleVariant V;
    ULONG Got = 0;
    ZKCheck(FEnum->Next(1, &V, &Got));
    if (Got == 0) {
      FEnum = {};
      return;
    }
    typename Elem::ItfType* Item = nullptr;
    if (IDispatch* D = V.Dispatch()) ZKCheck(D->QueryInterface(TComIid<typename Elem::ItfType>::Value(), reinterpret_cast<void**>(&Item)));
    FCurrent = Elem(TComPtr<typename Elem::ItfType>::Adopt(Item));
  }
  TComPtr<IEnumVARIANT> FEnum;
  Elem FCurrent;
};

// The members every collection has, served alike for each one: Count, Item by what the
// collection's Item takes (a name, a 1-based position, or either), ItemByIndex and Exists
// where the interface has them, and enumeration in display order.
template <class Itf, class Elem>
class TZKCollection : public TZKWrapper<Itf> {
  using ElemItf = typename Elem::ItfType;
  // What the interface's Item takes.
  template <class K>
  static constexpr bool KeyIs = requires(Itf* I, K Key, ElemItf** R) { I->Item(Key, R); };
  template <class F>
  static Elem Fetch(F&& ACall) {
    ElemItf* Out = nullptr;
    ZKCheck(ACall(&Out));
    return Elem(TComPtr<ElemItf>::Adopt(Out));
  }

 public:
  using TZKWrapper<Itf>::TZKWrapper;
  int Count() const {
    return ZKAnswer<tzk::Int>([&](LONG* Out) { return this->I()->get_Count(Out); });
  }
  // A null wrapper when there is none.
  Elem Item(const QString& AName) const
    requires(KeyIs<BSTR> || KeyIs<VARIANT>)
  {
    if constexpr (KeyIs<BSTR>)
      return Fetch([&](ElemItf** Out) { return this->I()->Item(TBStr(AName).Get(), Out); });
    else
      return Fetch([&](ElemItf** Out) { return this->I()->Item(TOleVariant(AName), Out); });
  }
  Elem Item(int APosition) const
    requires(KeyIs<LONG> || KeyIs<VARIANT>)
  {
    if constexpr (KeyIs<LONG>)
      return Fetch([&](ElemItf** Out) { return this->I()->Item(APosition, Out); });
    else
      return Fetch([&](ElemItf** Out) { return this->I()->Item(TOleVariant(APosition), Out); });
  }
  Elem ItemByIndex(int APosition) const
    requires requires(Itf* I, ElemItf** R) { I->ItemByIndex(LONG(), R); }
  {
    return Fetch([&](ElemItf** Out) { return this->I()->ItemByIndex(APosition, Out); });
  }
  bool Exists(const QString& AName) const
    requires requires(Itf* I, VARIANT_BOOL* R) { I->Exists(BSTR(), R); }
  {
    return ZKAnswer<tzk::Bool>([&](VARIANT_BOOL* Out) { return this->I()->Exists(TBStr(AName).Get(), Out); });
  }
  TZKEnumIterator<Elem> begin() const {
    IUnknown* Unknown = nullptr;
    ZKCheck(this->I()->get__NewEnum(&Unknown));
    const TComPtr<IUnknown> Holder = TComPtr<IUnknown>::Adopt(Unknown);
    IEnumVARIANT* Enum = nullptr;
    ZKCheck(Unknown ? Unknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&Enum)) : E_POINTER);
    return TZKEnumIterator<Elem>(TComPtr<IEnumVARIANT>::Adopt(Enum));
  }
  std::default_sentinel_t end() const { return {}; }
};
