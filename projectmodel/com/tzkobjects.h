#pragma once
// The server objects behind the interfaces: each holds the model (so the component lives as
// long as any object of it) and the core object it stands for. Property accessors come from
// the property tables; a failing operation returns a failing HRESULT with the description in
// the thread's error information and in LastError.
#include <memory>

#include "platform/com/com.h"
#include "projectmodel/com/tzkinterfaces.h"
#include "projectmodel/com/tzkserver.h"
#include "projectmodel/core/tmodel.h"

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

// A new server object as a reference the caller owns.
template <class Obj, class... A>
auto* TZKNewRef(A&&... AArgs) {
  auto* I = (new Obj(std::forward<A>(AArgs)...))->GetInterface();
  I->AddRef();
  return I;
}

template <class Itf>
class TZKBase : public TComObject<Itf> {
 public:
  TZKBase(const CLSID& AClass, TModelPtr AModel)
      : TComObject<Itf>(Corvn17Library().Class(AClass)), FModel(std::move(AModel)) {}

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
  // For operations that answer a WordBool: false keeps LastError; the call succeeds.
  static void Answer(bool AValue, VARIANT_BOOL* AResult) {
    TComObject<Itf>::CheckPointer(AResult);
    *AResult = AValue ? VARIANT_TRUE : VARIANT_FALSE;
  }
  template <class I>
  static void Hand(I* AObject, I** AResult) {
    TComObject<Itf>::CheckPointer(AResult);
    *AResult = AObject;
  }
  TModelPtr FModel;
};

// An object with a property table.
template <class Itf, class Core>
class TZKPropObject : public TZKBase<Itf> {
 public:
  TZKPropObject(const CLSID& AClass, TModelPtr AModel, std::shared_ptr<Core> ACore)
      : TZKBase<Itf>(AClass, std::move(AModel)), FCore(std::move(ACore)) {}
  const std::shared_ptr<Core>& CoreObject() const { return FCore; }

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
  HRESULT GetPropertyOf(BSTR AName, VARIANT* AResult) {
    return this->Read([&] {
      this->CheckPointer(AResult);
      const QVariant V = FCore->GetProperty(BstrToQString(AName));
      if (!V.isValid()) this->Fail(DISP_E_UNKNOWNNAME);
      TZKConv<PmVariant>::Out(V, AResult);
    });
  }
  HRESULT SetPropertyOf(BSTR AName, VARIANT AValue, VARIANT_BOOL* AResult) {
    return this->Op([&] {
      if (!FCore->SetProperty(BstrToQString(AName), TOleVariant(AValue).ToQVariant())) this->Fail(DISP_E_TYPEMISMATCH);
      if (AResult) *AResult = VARIANT_TRUE;
    });
  }
  std::shared_ptr<Core> FCore;
};

#define TZK_IMPL_GET(N, T, I) \
  HRESULT STDMETHODCALLTYPE get_##N(TZKComType<T>::Arg* Value) override { return this->template Get<T>(I, Value); }
#define TZK_IMPL_PUT(N, T, I) \
  HRESULT STDMETHODCALLTYPE put_##N(TZKComType<T>::Arg Value) override { return this->template Put<T>(I, Value); }
#define TZK_IMPL_PmRW(N, T, I) TZK_IMPL_GET(N, T, I) TZK_IMPL_PUT(N, T, I)
#define TZK_IMPL_PmSecret(N, T, I) TZK_IMPL_GET(N, T, I) TZK_IMPL_PUT(N, T, I)
#define TZK_IMPL_PmNoFile(N, T, I) TZK_IMPL_GET(N, T, I) TZK_IMPL_PUT(N, T, I)
#define TZK_IMPL_PmRO(N, T, I) TZK_IMPL_GET(N, T, I)
#define TZK_IMPL_PmKeyOnly(N, T, I)
