/*
 * Gives the wrappers their shared machinery for calling COM interfaces with Qt types. A property
 * table row becomes accessors through the TZK_WRAP_ macros; these call GetValue or PutValue, which
 * convert with TZKClientType and pass the status to ZKCheck. The wrapper holds the interface in a
 * counted pointer, and a null pointer means there is no object.
 */
#pragma once
// The common part of the wrappers: how values cross, the interface pointer, and the
// accessors generated from the property tables.
#include <QString>
#include <QVariant>
#include "platform/com/tbstr.h"
#include "platform/com/tcomptr.h"
#include "platform/com/tolevariant.h"
#include "projectmodel/com/tzkinterfaces.h"
#include "projectmodel/wrappers/ezkerror.h"

// Raises EZKError for a failed status, with the thread's error description.
void ZKCheck(HRESULT AResult);

// The program-side type of a property type, and how it crosses.
template <TModelType T>
struct TZKClientType;
// Take converts a value received from the interface; Hold and Pass are split so that the converted
// value outlives the call that uses it.
template <>
struct TZKClientType<PmText> {
  using Type = QString;
  // The caller owns a returned BSTR, so it is freed here once copied, and V must not be used
  // afterwards.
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
  // Anything but VARIANT_FALSE counts as true, so a stray 1 is accepted as well as VARIANT_TRUE
  // (-1).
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
  explicit TZKWrapper(TComPtr<Itf> AItf) : FItf(std::move(AItf)) {}
  explicit operator bool() const { return bool(FItf); }
  bool IsNull() const { return !FItf; }
  Itf* Interface() const { return FItf.Get(); }

 protected:
  // Calls go through here, so using an empty wrapper raises EZKError with E_POINTER instead of
  // dereferencing null.
  Itf* I() const {
    if (!FItf) throw EZKError(QStringLiteral("The project-model object is not there (nil)"), E_POINTER);
    return FItf.Get();
  }
  template <TModelType T, class G>
  typename TZKClientType<T>::Type GetValue(G AGetter) const {
    // Zeroed first, so the getter starts from an empty value.
    typename TZKComType<T>::Arg V{};
    ZKCheck((I()->*AGetter)(&V));
    return TZKClientType<T>::Take(V);
  }
  template <TModelType T, class P>
  void PutValue(P APutter, const typename TZKClientType<T>::Type& AValue) const {
    // H must stay a named local: Pass may hand out a pointer into it, which has to be valid until
    // the setter returns.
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
#define TZK_WRAP_PmRO(N, T) TZK_WRAP_GET(N, T)
// Expands to nothing, so such a property gets no accessor in the wrapper.
#define TZK_WRAP_PmKeyOnly(N, T)
// Picks the macro by the row's F column: PmRO gives a getter alone, PmRW a getter and a setter.
#define TZK_WRAP_PROP(N, T, D, F, A, K) TZK_WRAP_##F(N, T)
