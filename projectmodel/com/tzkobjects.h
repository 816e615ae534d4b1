#pragma once
// The server objects behind the interfaces: each holds the model (so the component lives as
// long as any object of it), the project it belongs to and the core object it stands for.
// Property accessors come from the property tables, the other members from the member
// table: each forwards to the function of its name on the core object (Impl()), turning
// automation values into Qt ones and back. A failing operation returns a failing HRESULT
// with the description in the thread's error information and in LastError.
#include <memory>
#include <type_traits>

#include "libs/platform/com/com.h"
#include "libs/platform/com/tcomenumvariant.h"
#include "projectmodel/api/tzkinterfaces.h"
#include "projectmodel/com/tzkserver.h"
#include "projectmodel/core/tmodel.h"
#include "projectmodel/core/tmodelcollection.h"

using TModelPtr = std::shared_ptr<TModel>;

// Value conversions between a property type's automation form and the core's QVariant.
template <TModelType T>
struct TZKConv;
template <>
struct TZKConv<PmText> {
  static QVariant In(BSTR V) { return BstrToQString(V); }
  static void Out(const QVariant& V, BSTR* R) { *R = SysAllocQString(V.toString()); }
};
template <>
struct TZKConv<PmBool> {
  static QVariant In(VARIANT_BOOL V) { return V != VARIANT_FALSE; }
  static void Out(const QVariant& V, VARIANT_BOOL* R) { *R = V.toBool() ? VARIANT_TRUE : VARIANT_FALSE; }
};
template <>
struct TZKConv<PmInt> {
  static QVariant In(LONG V) { return int(V); }
  static void Out(const QVariant& V, LONG* R) { *R = LONG(V.toInt()); }
};
template <>
struct TZKConv<PmInt64> {
  static QVariant In(LONGLONG V) { return qlonglong(V); }
  static void Out(const QVariant& V, LONGLONG* R) { *R = LONGLONG(V.toLongLong()); }
};
template <>
struct TZKConv<PmFloat> {
  static QVariant In(double V) { return V; }
  static void Out(const QVariant& V, double* R) { *R = V.toDouble(); }
};
template <>
struct TZKConv<PmVariant> {
  static QVariant In(VARIANT V) { return TOleVariant(V).ToQVariant(); }
  static void Out(const QVariant& V, VARIANT* R) {
    VariantInit(R);
    TOleVariant::FromQVariant(V).Detach(R);
  }
};

// A member table parameter as the core takes it.
template <class T>
struct TZKArg;
template <>
struct TZKArg<tzk::Text> {
  static QString In(BSTR V) { return BstrToQString(V); }
};
template <>
struct TZKArg<tzk::Bool> {
  static bool In(VARIANT_BOOL V) { return V != VARIANT_FALSE; }
};
template <>
struct TZKArg<tzk::Int> {
  static int In(LONG V) { return int(V); }
};
template <>
struct TZKArg<tzk::Variant> {
  static QVariant In(const VARIANT& V) { return TOleVariant(V).ToQVariant(); }
};
// A number becomes an int (a position), anything else a text (a name).
template <>
struct TZKArg<tzk::NameOrPosition> {
  static QVariant In(const VARIANT& V);
};

// A group of parameters as the core takes it (one value built from the fields).
inline void TZKAssign(QString& ATo, BSTR AFrom) { ATo = BstrToQString(AFrom); }
inline void TZKAssign(QString& ATo, const VARIANT& AFrom) { ATo = TOleVariant(AFrom).ToQVariant().toString(); }
inline void TZKAssign(bool& ATo, const VARIANT& AFrom) { ATo = TOleVariant(AFrom).ToBool(); }
inline void TZKAssign(bool& ATo, VARIANT_BOOL AFrom) { ATo = AFrom != VARIANT_FALSE; }
inline void TZKAssign(int& ATo, LONG AFrom) { ATo = int(AFrom); }
#define TZK_STORE_FIELD(V, T, N) TZKAssign(V.N, N);
#define TZK_APPEND_FIELD(V, T, N) V << TZKArg<tzk::T>::In(N);
#define TZK_GROUP_IN(G, CORE, STORE)                                 \
  template <>                                                        \
  struct TZKArg<tzk::G> {                                            \
    static CORE In(TZK_DROP1(~ TZK_FIELDS_##G(TZK_COM_FIELD, ~))) { \
      CORE V;                                                        \
      TZK_FIELDS_##G(STORE, V) return V;                             \
    }                                                                \
  };
TZK_GROUP_IN(ScriptKey, QStringList, TZK_APPEND_FIELD)
TZK_GROUP_IN(Connection, TZKConnectionValues, TZK_STORE_FIELD)
TZK_GROUP_IN(MenuValues, TModelMenuItemValues, TZK_STORE_FIELD)

// The class of each interface's objects; the root's is CoTZK.
template <class Itf>
struct TZKClassOf;
inline constexpr const GUID& CLSID_TZK = CLSID_CoTZK;
#define TZK_CLASS_OF(W)                                   \
  template <>                                             \
  struct TZKClassOf<_##W> {                               \
    static const GUID& Id() { return CLSID_##W; }         \
  };
TZK_INTERFACES(TZK_CLASS_OF)
#undef TZK_CLASS_OF

// The server object that stands for a core value (a shared object, a list, a part of one);
// TZK_SERVES declares it after the server class.
template <class Core>
struct TZKServerFor;
#define TZK_SERVES(CORE, SERVER) \
  template <>                    \
  struct TZKServerFor<CORE> {    \
    using Type = SERVER;         \
  }

// A new server object as a reference the caller owns.
template <class Obj, class... A>
auto* TZKNewRef(A&&... AArgs) {
  auto* I = (new Obj(std::forward<A>(AArgs)...))->GetInterface();
  I->AddRef();
  return I;
}

// What an object hands on to the objects it gives out.
struct TZKContext {
  TModelPtr Model;
  std::shared_ptr<TModelProject> Project;  // null for the root, which follows the model's
};

template <class Itf>
class TZKBase : public TComObject<Itf> {
 public:
  using Interface = Itf;
  explicit TZKBase(const TZKContext& AContext)
      : TComObject<Itf>(Corvn17Library().Class(TZKClassOf<Itf>::Id())),
        FModel(AContext.Model),
        FProject(AContext.Project) {}

 protected:
  // Every member runs here: the operation's error texts are cleared first, and a failure of
  // the core becomes a failing HRESULT with its description.
  template <class F>
  HRESULT Op(F&& ABody) {
    FModel->Begin();
    return this->Guard(std::forward<F>(ABody));
  }
  // Reading a value or fetching an object is no operation of its own: LastError stays, so
  // that a caller can fetch the project again and then read the error of its last call.
  template <class F>
  HRESULT Read(F&& ABody) {
    return this->Guard(std::forward<F>(ABody));
  }
  [[noreturn]] void Fail(HRESULT ACode = E_FAIL) const {
    const QString E = FModel->LastError();
    throw EComError(E.isEmpty() ? QStringLiteral("The operation failed") : E, ACode);
  }
  TZKContext Child() const { return {FModel, FProject ? FProject : FModel->Project()}; }

  // Stores what ACall answers in the out parameter of result type R. A false answer of a
  // Boolean keeps LastError and the call succeeds; an object that is not there is null.
  template <class R, class O, class F>
  void Give(typename TZKCom<R>::Arg* AOut, const O& AOwner, F&& ACall) {
    this->CheckPointer(AOut);
    if constexpr (std::is_same_v<R, tzk::Text>) {
      *AOut = SysAllocQString(ACall());
    } else if constexpr (std::is_same_v<R, tzk::Bool>) {
      *AOut = static_cast<bool>(ACall()) ? VARIANT_TRUE : VARIANT_FALSE;
    } else if constexpr (std::is_same_v<R, tzk::Int>) {
      *AOut = LONG(ACall());
    } else if constexpr (std::is_same_v<R, tzk::Variant>) {
      TZKConv<PmVariant>::Out(ACall(), AOut);
    } else if constexpr (std::is_same_v<R, tzk::Property>) {
      const QVariant V = ACall();
      if (!V.isValid()) Fail(DISP_E_UNKNOWNNAME);
      TZKConv<PmVariant>::Out(V, AOut);
    } else if constexpr (std::is_same_v<R, tzk::Checked>) {
      if (!ACall()) Fail(DISP_E_TYPEMISMATCH);
      *AOut = VARIANT_TRUE;
    } else if constexpr (std::is_same_v<R, tzk::Done>) {
      ACall();
      *AOut = VARIANT_TRUE;
    } else {
      *AOut = Make<R>(AOwner, ACall());
    }
  }
  // An enumerator over the objects of element interface R that ACall lists.
  template <class R, class F>
  void GiveEnum(IUnknown** AOut, F&& ACall) {
    this->CheckPointer(AOut);
    QList<TOleVariant> Items;
    for (const auto& E : ACall()) {
      const TComPtr<R> P = TComPtr<R>::Adopt(Make<R>(nullptr, E));
      Items.append(TOleVariant(static_cast<IDispatch*>(P.Get())));
    }
    *AOut = TComEnumVariant::Create(Items, &Corvn17Library());
  }
  // The object of interface R for a core value, owned by AOwner; null for a null value.
  template <class R, class O, class V>
  R* Make(const O& AOwner, V&& AValue) const {
    using Value = std::remove_cvref_t<V>;
    using Server = typename TZKServerFor<Value>::Type;
    static_assert(std::is_same_v<typename Server::Interface, R>, "the member gives out another kind of object");
    if constexpr (std::is_constructible_v<bool, const Value&>)
      if (!AValue) return nullptr;
    return TZKNewRef<Server>(Child(), AOwner, std::forward<V>(AValue));
  }

  TModelPtr FModel;
  std::shared_ptr<TModelProject> FProject;
};

// An object that stands for one shared core object (with its property table, if any).
template <class Itf, class Core>
class TZKPropObject : public TZKBase<Itf> {
 public:
  template <class O>
  TZKPropObject(const TZKContext& AContext, const O& /*owner*/, std::shared_ptr<Core> ACore)
      : TZKBase<Itf>(AContext), FCore(std::move(ACore)) {}
  Core& Impl() const { return *FCore; }
  const std::shared_ptr<Core>& ImplPtr() const { return FCore; }

 protected:
  template <TModelType T>
  HRESULT Get(int AIndex, typename TZKComType<T>::Arg* AValue) {
    return this->Read([&] {
      this->CheckPointer(AValue);
      TZKConv<T>::Out(FCore->Value(AIndex), AValue);
    });
  }
  template <TModelType T>
  HRESULT Put(int AIndex, typename TZKComType<T>::Arg AValue) {
    return this->Op([&] {
      if (!FCore->Put(AIndex, TZKConv<T>::In(AValue))) this->Fail(DISP_E_TYPEMISMATCH);
    });
  }
  std::shared_ptr<Core> FCore;
};

// An object that stands for a part of a core object (the caption store of the project).
template <class Itf, class Core>
class TZKPartObject : public TZKBase<Itf> {
 public:
  TZKPartObject(const TZKContext& AContext, std::shared_ptr<void> AOwner, Core& APart)
      : TZKBase<Itf>(AContext), FOwner(std::move(AOwner)), FPart(&APart) {}
  Core& Impl() const { return *FPart; }
  const std::shared_ptr<void>& ImplPtr() const { return FOwner; }

 private:
  std::shared_ptr<void> FOwner;  // keeps the part alive
  Core* FPart;
};

// A collection object: a collection of tmodelcollection.h over the owner's list.
template <class Itf, class Coll>
class TZKCollectionObj : public TZKBase<Itf> {
 public:
  template <class O, class L>
  TZKCollectionObj(const TZKContext& AContext, const O& AOwner, L& AList)
      : TZKBase<Itf>(AContext), FImpl(AContext.Project, AOwner, AList) {}
  Coll& Impl() { return FImpl; }
  std::nullptr_t ImplPtr() const { return nullptr; }  // the items need nothing of it

 private:
  Coll FImpl;
};

// The members of the member table, by kind: each forwards to Impl().Name(...).
#define TZK_CORE_ARGS(...) TZK_DROP1(~ TZK_MAP(TZK_CORE_ARG, __VA_ARGS__))
#define TZK_CORE_ARG(T, N) TZK_PARAM(TZK_CORE_ARG1, TZK_CORE_ARGG, T, N)
#define TZK_CORE_ARG1(T, N) , TZKArg<tzk::T>::In(N)
#define TZK_CORE_ARGG(T, N) , TZKArg<tzk::T>::In(TZK_DROP1(~ TZK_FIELDS_##T(TZK_FIELD_NAME, ~)))
#define TZK_FIELD_NAME(X, T, N) , N
#define TZK_SRV_CALL(N, ...) [&]() -> decltype(auto) { return this->Impl().N(TZK_CORE_ARGS(__VA_ARGS__)); }
#define TZK_SRV_GIVE(HOW, GET, OUT, N, R, ...)                                            \
  HRESULT STDMETHODCALLTYPE GET##N(TZK_COM_PARAMS(R, OUT, __VA_ARGS__)) override {       \
    return this->HOW([&] { this->template Give<tzk::R>(OUT, this->ImplPtr(), TZK_SRV_CALL(N, __VA_ARGS__)); }); \
  }
#define TZK_SRV_VOID(HOW, GET, OUT, N, R, ...)                                             \
  HRESULT STDMETHODCALLTYPE GET##N(TZK_COM_PARAMS(R, OUT, __VA_ARGS__)) override {        \
    return this->HOW([&] { this->Impl().N(TZK_CORE_ARGS(__VA_ARGS__)); });               \
  }
#define TZK_SRV_MEMBER(HOW, GET, OUT, N, R, ...) \
  TZK_IF(TZK_IS_VOID(R))(TZK_SRV_VOID, TZK_SRV_GIVE)(HOW, GET, OUT, N, R, __VA_ARGS__)
#define TZK_SRV_Get(ITF, N, D, R, ...) TZK_SRV_MEMBER(Read, get_, Value, N, R, __VA_ARGS__)
#define TZK_SRV_ListGet TZK_SRV_Get
#define TZK_SRV_Method(ITF, N, D, R, ...) TZK_SRV_MEMBER(Op, , Result, N, R, __VA_ARGS__)
#define TZK_SRV_Query(ITF, N, D, R, ...) TZK_SRV_MEMBER(Read, , Result, N, R, __VA_ARGS__)
#define TZK_SRV_ListQuery TZK_SRV_Query
#define TZK_SRV_Prop(ITF, N, D, R)                                                   \
  TZK_SRV_GIVE(Read, get_, Value, N, R)                                            \
  HRESULT STDMETHODCALLTYPE put_##N(TZKCom<tzk::R>::Arg Value) override {          \
    return this->Op([&] { this->Impl().Set##N(TZKArg<tzk::R>::In(Value)); });     \
  }
#define TZK_SRV_Enum(ITF, N, D, R)                                                                          \
  HRESULT STDMETHODCALLTYPE get_##N(IUnknown** Value) override {                                         \
    return this->Read([&] { this->template GiveEnum<tzk::R>(Value, [&]() -> decltype(auto) { return this->Impl().Items(); }); }); \
  }

#define TZK_IMPL_GET(N, T, I) \
  HRESULT STDMETHODCALLTYPE get_##N(TZKComType<T>::Arg* Value) override { return this->template Get<T>(I, Value); }
#define TZK_IMPL_PUT(N, T, I) \
  HRESULT STDMETHODCALLTYPE put_##N(TZKComType<T>::Arg Value) override { return this->template Put<T>(I, Value); }
#define TZK_IMPL_PmRW(N, T, I) TZK_IMPL_GET(N, T, I) TZK_IMPL_PUT(N, T, I)
#define TZK_IMPL_PmSecret(N, T, I) TZK_IMPL_GET(N, T, I) TZK_IMPL_PUT(N, T, I)
#define TZK_IMPL_PmNoFile(N, T, I) TZK_IMPL_GET(N, T, I) TZK_IMPL_PUT(N, T, I)
#define TZK_IMPL_PmContent(N, T, I) TZK_IMPL_GET(N, T, I) TZK_IMPL_PUT(N, T, I)
#define TZK_IMPL_PmRO(N, T, I) TZK_IMPL_GET(N, T, I)
#define TZK_IMPL_PmKeyOnly(N, T, I)
#define TZK_IMPL_PmROByName(N, T, I)
