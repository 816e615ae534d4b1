/*
 * Gives VARIANT the value semantics of a C++ class, on top of the OLE calls that initialise, copy,
 * convert and clear it. A constructor either initialises the structure first or overwrites it
 * whole, because the destructor hands it to VariantClear. Moves copy the raw bytes and then reset
 * the source, which keeps one owner for each string or reference. Conversions fill a temporary
 * that frees itself, and the conversions to QVariant and display text first resolve by-reference
 * values into such a temporary.
 */
#include "libs/platform/com/tolevariant.h"

#include <QDateTime>
#include <cstring>

TOleVariant::TOleVariant() { VariantInit(this); }

TOleVariant::TOleVariant(const TOleVariant& other) {
  // VariantCopy clears its target before writing, so the target must already hold a valid type;
  // stray bytes here could be freed as a string or object.
  VariantInit(this);
  VariantCopy(this, &other);
}

TOleVariant::TOleVariant(TOleVariant&& other) noexcept {
  // Taking the bytes duplicates no string and adds no reference. The source is then initialised,
  // not cleared, since clearing it would free what this object now holds.
  std::memcpy(static_cast<VARIANT*>(this), static_cast<VARIANT*>(&other), sizeof(VARIANT));
  VariantInit(&other);
}

TOleVariant::TOleVariant(const VARIANT& other) {
  VariantInit(this);
  VariantCopy(this, &other);
}

TOleVariant::TOleVariant(int value) {
  VariantInit(this);
  vt = VT_I4;
  lVal = value;
}

TOleVariant::TOleVariant(long value) {
  VariantInit(this);
  vt = VT_I8;
  llVal = value;
}

TOleVariant::TOleVariant(long long value) {
  VariantInit(this);
  vt = VT_I8;
  llVal = value;
}

TOleVariant::TOleVariant(double value) {
  VariantInit(this);
  vt = VT_R8;
  dblVal = value;
}

TOleVariant::TOleVariant(bool value) {
  VariantInit(this);
  vt = VT_BOOL;
  // VARIANT_TRUE is -1, not 1, so a C++ bool cannot be stored directly.
  boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

TOleVariant::TOleVariant(const QString& value) {
  VariantInit(this);
  vt = VT_BSTR;
  bstrVal = SysAllocQString(value);
}

TOleVariant::TOleVariant(const char* utf8) : TOleVariant(QString::fromUtf8(utf8)) {}

TOleVariant::TOleVariant(const char16_t* text) {
  VariantInit(this);
  vt = VT_BSTR;
  bstrVal = SysAllocString(text);
}

TOleVariant::TOleVariant(IDispatch* value) {
  VariantInit(this);
  vt = VT_DISPATCH;
  pdispVal = value;
  // VariantClear in the destructor gives this reference back. A null pointer still yields
  // VT_DISPATCH, not an empty variant.
  if (value) value->AddRef();
}

TOleVariant::TOleVariant(IUnknown* value) {
  VariantInit(this);
  vt = VT_UNKNOWN;
  punkVal = value;
  if (value) value->AddRef();
}

TOleVariant::~TOleVariant() { VariantClear(this); }

TOleVariant& TOleVariant::operator=(const TOleVariant& other) {
  if (this != &other) VariantCopy(this, &other);
  return *this;
}

TOleVariant& TOleVariant::operator=(TOleVariant&& other) noexcept {
  if (this != &other) {
    // The old value goes first, since overwriting its bytes would leak it. The self test keeps the
    // object from clearing the very value it is about to take.
    VariantClear(this);
    std::memcpy(static_cast<VARIANT*>(this), static_cast<VARIANT*>(&other), sizeof(VARIANT));
    VariantInit(&other);
  }
  return *this;
}

TOleVariant& TOleVariant::operator=(const VARIANT& other) {
  VariantCopy(this, &other);
  return *this;
}

TOleVariant TOleVariant::Null() {
  TOleVariant v;
  v.vt = VT_NULL;
  return v;
}

TOleVariant TOleVariant::Missing() { return Error(DISP_E_PARAMNOTFOUND); }

TOleVariant TOleVariant::Error(SCODE code) {
  TOleVariant v;
  v.vt = VT_ERROR;
  v.scode = code;
  return v;
}

TOleVariant TOleVariant::Take(VARIANT* from) {
  TOleVariant v;
  if (from) {
    std::memcpy(static_cast<VARIANT*>(&v), from, sizeof(VARIANT));
    VariantInit(from);
  }
  return v;
}

TOleVariant TOleVariant::FromQVariant(const QVariant& value) {
  if (!value.isValid()) return TOleVariant();
  // A null string is let through and becomes a VT_BSTR; other typed nulls become VT_NULL.
  if (value.isNull() && value.typeId() != QMetaType::QString) return Null();
  switch (value.typeId()) {
    case QMetaType::Bool: return TOleVariant(value.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return TOleVariant(value.toInt());
    // UInt is widened with the 64-bit types because 4000000000 does not fit a VT_I4.
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong: return TOleVariant(value.toLongLong());
    case QMetaType::Float:
    case QMetaType::Double: return TOleVariant(value.toDouble());
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
      const QDateTime dt = value.toDateTime();
      TOleVariant v;
      v.vt = VT_DATE;
      // VT_DATE counts days from midnight of 30 December 1899, with the time as a fraction: 1
      // January 1900 06:00 is 194400000 ms later, which gives 2.25. The base uses the time spec of
      // the value.
      const qint64 ms = QDateTime(QDate(1899, 12, 30), QTime(0, 0), dt.timeSpec()).msecsTo(dt);
      v.date = double(ms) / 86400000.0;
      return v;
    }
    default: return TOleVariant(value.toString());
  }
}

void TOleVariant::Clear() { VariantClear(this); }

VARIANT* TOleVariant::Out() {
  VariantClear(this);
  return this;
}

void TOleVariant::Detach(VARIANT* into) {
  if (!into) return;
  // Whatever `into` held is overwritten without being freed, hence the demand that it be empty.
  // With a null `into` the value stays here.
  std::memcpy(into, static_cast<VARIANT*>(this), sizeof(VARIANT));
  VariantInit(this);
}

HRESULT TOleVariant::ChangeType(VARTYPE type, TOleVariant* out) const {
  // Out() clears the target before the source is read, so `out` must not be this same object.
  return VariantChangeType(out->Out(), this, 0, type);
}

QString TOleVariant::ToString(HRESULT* hr) const {
  TOleVariant v;
  const HRESULT r = VariantChangeType(v.Out(), this, VARIANT_ALPHABOOL, VT_BSTR);
  if (hr) *hr = r;
  // A failed conversion and an empty text both return an empty string; only `hr` tells them apart.
  return SUCCEEDED(r) ? BstrToQString(v.bstrVal) : QString();
}

namespace {
// The value as type vt, read from the converted variant's member; `fallback` when it does not
// convert.
template <typename T>
T Converted(const TOleVariant& v, VARTYPE vt, T VARIANT::*member, T fallback, HRESULT* hr) {
  // The member must be the one that vt fills, such as lVal for VT_I4, since the members share
  // storage.
  TOleVariant out;
  const HRESULT r = v.ChangeType(vt, &out);
  if (hr) *hr = r;
  return SUCCEEDED(r) ? out.*member : fallback;
}
}  // namespace

LONG TOleVariant::ToInt(HRESULT* hr) const { return Converted(*this, VT_I4, &VARIANT::lVal, LONG(0), hr); }

LONGLONG TOleVariant::ToInt64(HRESULT* hr) const {
  return Converted(*this, VT_I8, &VARIANT::llVal, LONGLONG(0), hr);
}

double TOleVariant::ToDouble(HRESULT* hr) const { return Converted(*this, VT_R8, &VARIANT::dblVal, 0.0, hr); }

bool TOleVariant::ToBool(HRESULT* hr) const {
  return Converted(*this, VT_BOOL, &VARIANT::boolVal, VARIANT_FALSE, hr) != VARIANT_FALSE;
}

IDispatch* TOleVariant::Dispatch() const {
  const VARIANT* v = this;
  // One level of reference to another variant is followed, then the same tests apply to the inner
  // value.
  if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) v = v->pvarVal;
  if (v->vt == VT_DISPATCH) return v->pdispVal;
  if (v->vt == (VT_BYREF | VT_DISPATCH) && v->ppdispVal) return *v->ppdispVal;
  if (v->vt == VT_UNKNOWN && v->punkVal) {
    IDispatch* d = nullptr;
    if (SUCCEEDED(v->punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d)))) {
      d->Release();  // the variant keeps the object alive
      return d;
    }
  }
  return nullptr;
}

QVariant TOleVariant::ToQVariant() const {
  TOleVariant v;
  // The copy has its references resolved, so the cases below need no VT_BYREF forms.
  if (FAILED(VariantCopyInd(&v, this))) return QVariant();
  switch (v.vt) {
    case VT_EMPTY: return QVariant();
    case VT_NULL: return QVariant::fromValue(nullptr);
    case VT_BOOL: return QVariant(v.boolVal != VARIANT_FALSE);
    case VT_I1: return QVariant(int(v.cVal));
    case VT_I2: return QVariant(int(v.iVal));
    case VT_I4: return QVariant(int(v.lVal));
    case VT_INT: return QVariant(v.intVal);
    case VT_UI1: return QVariant(int(v.bVal));
    case VT_UI2: return QVariant(int(v.uiVal));
    case VT_UI4: return QVariant(uint(v.ulVal));
    case VT_UINT: return QVariant(uint(v.uintVal));
    case VT_I8: return QVariant(qlonglong(v.llVal));
    case VT_UI8: return QVariant(qulonglong(v.ullVal));
    case VT_R4: return QVariant(double(v.fltVal));
    case VT_R8: return QVariant(v.dblVal);
    case VT_CY:
    case VT_DECIMAL: return QVariant(v.ToDouble());
    case VT_DATE: {
      // The cast truncates towards zero, so half a millisecond is added away from zero first:
      // 999.9999 becomes 1000, not 999.
      const qint64 ms = qint64(v.date * 86400000.0 + (v.date < 0 ? -0.5 : 0.5));
      return QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(ms));
    }
    case VT_BSTR: return QVariant(BstrToQString(v.bstrVal));
    default: return QVariant();
  }
}

QString TOleVariant::DisplayText() const {
  TOleVariant v;
  if (FAILED(VariantCopyInd(&v, this))) return QStringLiteral("(Invalid)");
  switch (v.vt) {
    case VT_EMPTY: return QStringLiteral("(Empty)");
    case VT_NULL: return QStringLiteral("(Null)");
    case VT_DISPATCH:
    case VT_UNKNOWN: return v.punkVal ? QStringLiteral("(Object)") : QStringLiteral("(Nothing)");
    case VT_ERROR:
      // The unsigned cast keeps a negative code at eight hex digits: DISP_E_PARAMNOTFOUND shows as
      // "(Error 0x80020004)".
      return QStringLiteral("(Error 0x%1)").arg(uint32_t(v.scode), 8, 16, QLatin1Char('0'));
    default: break;
  }
  // VT_ARRAY is a flag combined with the element type, so the switch above cannot match it.
  if (v.vt & VT_ARRAY) return QStringLiteral("(Array)");
  HRESULT hr = S_OK;
  const QString text = v.ToString(&hr);
  return SUCCEEDED(hr) ? text : QStringLiteral("(Variant type %1)").arg(v.vt);
}
