/*
 * Implements the life cycle of a VARIANT (initialise, clear, copy, dereference) and its conversion
 * from one type to another. A conversion first takes an owned copy of the source with references
 * followed, then Convert builds the result in a separate variant, and the destination is replaced
 * only once that has succeeded. Numeric conversions go through TNumber, which keeps integers and
 * decimals exact until they are narrowed and range-checked for the target. Text is read and
 * written independently of the user's locale. Results are moved with memcpy, so ownership of a
 * string, array or object passes to the destination without another copy or AddRef.
 */
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "libs/platform/com/comapi.h"

namespace {
// 128 bits leave headroom over the 96-bit decimal mantissa: it can be multiplied by 10, or by the
// 10000 of currency, without wrapping.
typedef unsigned __int128 TU128;

// A number in one of the forms the source types hold, before it is narrowed to the target.
struct TNumber {
  enum TKind { nkInt, nkUInt, nkDouble, nkDecimal } Kind = nkInt;
  int64_t I = 0;
  uint64_t U = 0;
  double D = 0;
  // Decimal: |value| = Mantissa / 10^Scale
  TU128 Mantissa = 0;
  int Scale = 0;
  bool Negative = false;
};

// The largest value that fits DECIMAL's Hi32 and Lo64 together, 96 bits.
constexpr TU128 kMaxMantissa = (TU128(1) << 96) - 1;

// n must stay at 38 or below, since 10^39 no longer fits 128 bits.
TU128 Pow10(int n) {
  TU128 r = 1;
  for (int i = 0; i < n; ++i) r *= 10;
  return r;
}

// Rounds Mantissa / 10^Scale to an integer, half to even.
TU128 RoundDecimal(TU128 mantissa, int scale) {
  if (scale == 0) return mantissa;
  const TU128 div = Pow10(scale);
  TU128 q = mantissa / div;
  // Comparing twice the remainder with the divisor avoids fractions. 25 at scale 1 gives q=2, r=5,
  // a tie with q even, so 2; 35 gives q=3, a tie with q odd, so 4.
  const TU128 r = mantissa % div;
  const TU128 twice = r * 2;
  if (twice > div || (twice == div && (q & 1))) ++q;
  return q;
}

// The decimal digits of a mantissa, "0" for zero.
QString MantissaDigits(TU128 mantissa) {
  QString digits;
  do {
    digits.prepend(QChar(u'0' + int(mantissa % 10)));
    mantissa /= 10;
  } while (mantissa);
  return digits;
}

double DecimalToDouble(TU128 mantissa, int scale, bool negative) {
  // Exact for up to 15-17 significant digits; the text route keeps the nearest double.
  double v = QLocale::c().toDouble(MantissaDigits(mantissa) + QStringLiteral("e-") + QString::number(scale));
  return negative ? -v : v;
}

// Pads with zeros until there is at least one digit before the point: mantissa 5 at scale 2
// becomes "005", then "0.05". Trailing zeros stay, so 150 at scale 2 reads "1.50", and zero never
// gets a minus sign.
QString DecimalToText(TU128 mantissa, int scale, bool negative) {
  QString digits = MantissaDigits(mantissa);
  while (digits.size() <= scale) digits.prepend(u'0');
  if (scale > 0) digits.insert(digits.size() - scale, u'.');
  if (negative && mantissa != 0) digits.prepend(u'-');
  return digits;
}

// "[+-]digits[.digits][E[+-]digits]" exactly, in the "C" locale, fitted into 96 bits and at
// most 28 decimal places (extra fraction digits are rounded half to even).
HRESULT DecimalFromText(const QString& input, TNumber* out) {
  static const QRegularExpression re(
      QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d+))?$"));
  const QRegularExpressionMatch m = re.match(input.trimmed());
  if (!m.hasMatch()) return DISP_E_TYPEMISMATCH;
  QString intPart = m.captured(2);
  QString fracPart = m.captured(3);
  // The pattern lets both digit groups be empty, so a lone sign, "." or "E5" has to be turned away
  // here.
  if (intPart.isEmpty() && fracPart.isEmpty()) return DISP_E_TYPEMISMATCH;
  int exponent = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
  if (exponent > 60 || exponent < -60) return exponent > 0 ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
  QString digits = intPart + fracPart;
  // The exponent only moves the point. "12.5e1" gives digits 125 and scale 1-1=0; "1.5e3" gives
  // scale -2, so two zeros are appended to make 1500 at scale 0.
  int scale = int(fracPart.size()) - exponent;
  if (scale < 0) {
    digits += QString(-scale, u'0');
    scale = 0;
  }
  // Strip leading zeros, keep at most what fits.
  int lead = 0;
  while (lead < digits.size() - 1 && digits[lead] == u'0') ++lead;
  digits = digits.mid(lead);
  TU128 mantissa = 0;
  int used = 0;
  // Takes digits from the left while the mantissa still fits 96 bits; `used` ends at the first
  // digit that does not.
  for (; used < digits.size(); ++used) {
    const TU128 next = mantissa * 10 + TU128(digits[used].unicode() - u'0');
    if (next > kMaxMantissa) break;
    mantissa = next;
  }
  const int dropped = int(digits.size()) - used;
  if (dropped > 0) {
    // Only fraction digits may be rounded away. Once more digits are dropped than there are
    // decimal places, the integer part itself is too large.
    if (dropped > scale) return DISP_E_OVERFLOW;  // integer digits that do not fit
    // Round on the dropped digits: first dropped digit decides, ties to even on the rest.
    const int first = digits[used].unicode() - u'0';
    bool rest = false;
    for (int i = used + 1; i < digits.size(); ++i) rest = rest || digits[i] != u'0';
    scale -= dropped;
    if (first > 5 || (first == 5 && (rest || (mantissa & 1)))) {
      // Adding one to the largest mantissa would need a 97th bit, so a decimal place is given up
      // instead: ...950335 divided by 10 is ...95033, and the added one rounds it up to ...95034.
      // With no place left to give up, the value overflows.
      if (mantissa == kMaxMantissa) {
        if (scale == 0) return DISP_E_OVERFLOW;
        mantissa = mantissa / 10 + 1;  // one place fewer
        --scale;
      } else {
        ++mantissa;
      }
    }
  }
  while (scale > 28) {
    mantissa = RoundDecimal(mantissa, 1);
    --scale;
  }
  // `out` is written only from here on, so it keeps its old contents when the text is refused.
  // Convert relies on this when it tries an exact reading and falls back to the double.
  out->Kind = TNumber::nkDecimal;
  out->Mantissa = mantissa;
  out->Scale = scale;
  out->Negative = m.captured(1) == QLatin1String("-") && mantissa != 0;
  return S_OK;
}

// printf's "%.*G" in the "C" locale, whatever locale the C library is set to (a Qt program
// runs in the user's).
QString DoubleToText(double v, int digits) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, digits);
  // to_chars writes a lower-case exponent, so upper-casing yields the "E" of %G, as in 1E+20.
  return QString::fromLatin1(buffer, r.ptr - buffer).toUpper();
}

// Text to number: integers exactly, otherwise as a double.
HRESULT NumberFromText(const QString& text, TNumber* out) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return DISP_E_TYPEMISMATCH;
  const QLocale c = QLocale::c();
  bool ok = false;
  // Signed is tried before unsigned, so nkUInt results only from text above the int64 maximum,
  // such as "18446744073709551615".
  const qlonglong i = c.toLongLong(t, &ok);
  if (ok) {
    out->Kind = TNumber::nkInt;
    out->I = i;
    return S_OK;
  }
  const qulonglong u = c.toULongLong(t, &ok);
  if (ok) {
    out->Kind = TNumber::nkUInt;
    out->U = u;
    return S_OK;
  }
  static const QRegularExpression plain(
      QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
  if (!plain.match(t).hasMatch()) return DISP_E_TYPEMISMATCH;
  const double d = c.toDouble(t, &ok);
  if (!ok || !std::isfinite(d)) return DISP_E_OVERFLOW;
  out->Kind = TNumber::nkDouble;
  out->D = d;
  return S_OK;
}

// Day 0 of a DATE; both text directions count whole days from it.
const QDate kEpoch(1899, 12, 30);

QString DateToText(DATE d) {
  if (!std::isfinite(d)) return QString();
  // The whole part is the day and the size of the fraction is the time, also before the epoch:
  // -1.25 is day -1 at 06:00, giving "1899-12-29 06:00:00".
  double whole = std::trunc(d);
  qint64 seconds = qint64(std::llround(std::fabs(d - whole) * 86400.0));
  if (seconds >= 86400) {  // rounding reached midnight of the next day
    seconds -= 86400;
    whole += d < 0 ? -1 : 1;
  }
  const QTime time = QTime(0, 0).addSecs(int(seconds));
  // Day 0 stands for "no date", so 0.5 reads "12:00:00" and 0 reads "00:00:00".
  if (whole == 0) return time.toString(QStringLiteral("HH:mm:ss"));
  const QDate date = kEpoch.addDays(qint64(whole));
  const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
  if (seconds == 0) return day;
  return day + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
}

HRESULT DateFromText(const QString& input, DATE* out) {
  // The date and the time may each be missing. The inner "^" lets a time stand alone at the start,
  // while after a date it needs a space or "T" before it. Both missing also matches, hence the
  // separate test for empty text.
  static const QRegularExpression re(QStringLiteral(
      "^(?:(\\d{4})-(\\d{1,2})-(\\d{1,2}))?(?:(?:^|[ T])(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
  const QString t = input.trimmed();
  const QRegularExpressionMatch m = re.match(t);
  if (t.isEmpty() || !m.hasMatch()) return DISP_E_TYPEMISMATCH;
  double days = 0;
  if (!m.captured(1).isEmpty()) {
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid()) return DISP_E_TYPEMISMATCH;
    days = double(kEpoch.daysTo(date));
  }
  // The time is added away from zero, the mirror of DateToText: 1899-12-29 06:00 is -1 - 0.25 =
  // -1.25. Seconds left out are captured as empty text and count as 0.
  double fraction = 0;
  if (!m.captured(4).isEmpty()) {
    const int h = m.captured(4).toInt(), mi = m.captured(5).toInt(), s = m.captured(6).toInt();
    if (h > 23 || mi > 59 || s > 59) return DISP_E_TYPEMISMATCH;
    fraction = (h * 3600 + mi * 60 + s) / 86400.0;
  }
  *out = days < 0 ? days - fraction : days + fraction;
  return S_OK;
}

constexpr double kMinDate = -657434.0;   // 0100-01-01
constexpr double kMaxDate = 2958465.99999999;  // 9999-12-31 23:59:59

// Reads the number a variant holds; DISP_E_TYPEMISMATCH when it holds none.
HRESULT ReadNumber(const VARIANT& v, TNumber* n) {
  // Expects a freshly constructed TNumber: the plain integer cases leave Kind at its nkInt
  // default. By-reference and array types match no case and end as a type mismatch.
  switch (v.vt) {
    case VT_EMPTY: n->Kind = TNumber::nkInt; n->I = 0; return S_OK;
    case VT_I1: n->I = v.cVal; return S_OK;
    case VT_I2: n->I = v.iVal; return S_OK;
    case VT_I4: n->I = v.lVal; return S_OK;
    case VT_INT: n->I = v.intVal; return S_OK;
    case VT_I8: n->I = v.llVal; return S_OK;
    case VT_BOOL: n->I = v.boolVal ? -1 : 0; return S_OK;
    case VT_UI1: n->I = v.bVal; return S_OK;
    case VT_UI2: n->I = v.uiVal; return S_OK;
    case VT_UI4: n->I = v.ulVal; return S_OK;
    case VT_UINT: n->I = v.uintVal; return S_OK;
    case VT_UI8: n->Kind = TNumber::nkUInt; n->U = v.ullVal; return S_OK;
    case VT_R4: n->Kind = TNumber::nkDouble; n->D = v.fltVal; return S_OK;
    case VT_R8: n->Kind = TNumber::nkDouble; n->D = v.dblVal; return S_OK;
    case VT_DATE: n->Kind = TNumber::nkDouble; n->D = v.date; return S_OK;
    case VT_CY: {
      n->Kind = TNumber::nkDecimal;
      const int64_t c = v.cyVal.int64;
      n->Negative = c < 0;
      // Negating the smallest int64 directly would overflow. Adding one first, negating and adding
      // one back as unsigned gives 2^63 for it and the plain magnitude for other negatives.
      n->Mantissa = c < 0 ? TU128(-(c + 1)) + 1 : TU128(c);
      n->Scale = 4;
      return S_OK;
    }
    case VT_DECIMAL:
      n->Kind = TNumber::nkDecimal;
      n->Mantissa = (TU128(v.decVal.Hi32) << 64) | TU128(v.decVal.Lo64);
      n->Scale = v.decVal.scale;
      n->Negative = (v.decVal.sign & DECIMAL_NEG) != 0;
      // Pow10 and the currency scaling count on a scale of at most 28, so a DECIMAL with a larger
      // one is refused here, before any arithmetic.
      return n->Scale > 28 ? DISP_E_BADVARTYPE : S_OK;
    case VT_BSTR: return NumberFromText(BstrToQString(v.bstrVal), n);
    default: return DISP_E_TYPEMISMATCH;
  }
}

// The number as a signed 128-bit integer, rounded half to even; false when out of range.
bool NumberToInteger(const TNumber& n, __int128* out) {
  switch (n.Kind) {
    case TNumber::nkInt: *out = n.I; return true;
    case TNumber::nkUInt: *out = n.U; return true;
    case TNumber::nkDouble: {
      // Infinity and NaN must be refused before the cast, as converting them to an integer is
      // undefined.
      if (!std::isfinite(n.D) || std::fabs(n.D) > 1.8e19) return false;
      *out = __int128(std::nearbyint(n.D));
      return true;
    }
    case TNumber::nkDecimal: {
      const TU128 r = RoundDecimal(n.Mantissa, n.Scale);
      *out = n.Negative ? -__int128(r) : __int128(r);
      return true;
    }
  }
  return false;
}

double NumberToDouble(const TNumber& n) {
  switch (n.Kind) {
    case TNumber::nkInt: return double(n.I);
    case TNumber::nkUInt: return double(n.U);
    case TNumber::nkDouble: return n.D;
    case TNumber::nkDecimal: return DecimalToDouble(n.Mantissa, n.Scale, n.Negative);
  }
  return 0;
}

HRESULT NumberToDecimal(const TNumber& n, DECIMAL* out) {
  TNumber d;
  switch (n.Kind) {
    case TNumber::nkInt:
      d.Mantissa = n.I < 0 ? TU128(-(n.I + 1)) + 1 : TU128(n.I);
      d.Negative = n.I < 0;
      break;
    case TNumber::nkUInt: d.Mantissa = n.U; break;
    case TNumber::nkDouble: {
      if (!std::isfinite(n.D)) return DISP_E_OVERFLOW;
      // Fifteen significant digits drop the binary noise of a double, so 0.1 becomes mantissa 1 at
      // scale 1 rather than its long binary expansion.
      const HRESULT hr = DecimalFromText(DoubleToText(n.D, 15), &d);
      if (FAILED(hr)) return hr;
      break;
    }
    case TNumber::nkDecimal: d = n; break;
  }
  // Also zeroes wReserved, which overlays the variant's vt. A caller storing this DECIMAL in a
  // variant must therefore set vt afterwards.
  std::memset(out, 0, sizeof *out);
  out->scale = BYTE(d.Scale);
  out->sign = d.Negative && d.Mantissa ? DECIMAL_NEG : 0;
  out->Hi32 = ULONG(d.Mantissa >> 64);
  out->Lo64 = ULONGLONG(d.Mantissa);
  return S_OK;
}

// The range is checked after rounding: for VT_I1, 126.5 rounds to 126 and fits, while 127.5 rounds
// to 128 and overflows. `out` is untouched on failure.
template <typename T>
HRESULT ToIntegerValue(const TNumber& n, T* out) {
  __int128 v = 0;
  if (!NumberToInteger(n, &v)) return DISP_E_OVERFLOW;
  if (v < __int128(std::numeric_limits<T>::min()) || v > __int128(std::numeric_limits<T>::max()))
    return DISP_E_OVERFLOW;
  *out = T(v);
  return S_OK;
}

// Unsigned targets take a Boolean true as all bits set, as the automation contract does.
template <typename T>
HRESULT ToUnsignedValue(const VARIANT& src, const TNumber& n, T* out) {
  if (src.vt == VT_BOOL) {
    *out = src.boolVal ? std::numeric_limits<T>::max() : 0;
    return S_OK;
  }
  return ToIntegerValue(n, out);
}

// Accepts the words in any case, then falls back to a number, where zero is false. A numeric
// overflow is also reported as a type mismatch.
HRESULT TextToBool(const QString& text, VARIANT_BOOL* out) {
  const QString t = text.trimmed();
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
      t.compare(QLatin1String("#TRUE#"), Qt::CaseInsensitive) == 0) {
    *out = VARIANT_TRUE;
    return S_OK;
  }
  if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
      t.compare(QLatin1String("#FALSE#"), Qt::CaseInsensitive) == 0) {
    *out = VARIANT_FALSE;
    return S_OK;
  }
  TNumber n;
  const HRESULT hr = NumberFromText(t, &n);
  if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
  *out = NumberToDouble(n) != 0 || (n.Kind == TNumber::nkInt && n.I != 0) ? VARIANT_TRUE
                                                                            : VARIANT_FALSE;
  return S_OK;
}

HRESULT ToText(const VARIANT& v, USHORT flags, QString* out) {
  switch (v.vt) {
    case VT_EMPTY: *out = QString(); return S_OK;
    case VT_BOOL:
      if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL)) {
        *out = v.boolVal ? QStringLiteral("True") : QStringLiteral("False");
      } else {
        *out = v.boolVal ? QStringLiteral("-1") : QStringLiteral("0");
      }
      return S_OK;
    // Seven digits for a float and fifteen for a double are what each holds reliably; a float 0.1
    // would otherwise show the noise of its wider form.
    case VT_R4: *out = DoubleToText(v.fltVal, 7); return S_OK;
    case VT_R8: *out = DoubleToText(v.dblVal, 15); return S_OK;
    case VT_DATE: *out = DateToText(v.date); return S_OK;
    case VT_CY: {
      TNumber n;
      ReadNumber(v, &n);
      // Scale 4 guarantees a point in the text, so trimming zeros stops there and cannot reach the
      // integer digits: "10.0000" becomes "10." and then "10".
      QString t = DecimalToText(n.Mantissa, 4, n.Negative);
      while (t.endsWith(u'0')) t.chop(1);  // currency shows only the places it uses
      if (t.endsWith(u'.')) t.chop(1);
      *out = t;
      return S_OK;
    }
    case VT_DECIMAL: {
      TNumber n;
      const HRESULT hr = ReadNumber(v, &n);
      if (FAILED(hr)) return hr;
      *out = DecimalToText(n.Mantissa, n.Scale, n.Negative);
      return S_OK;
    }
    case VT_UI8: *out = QString::number(v.ullVal); return S_OK;
    case VT_I1: case VT_I2: case VT_I4: case VT_INT: case VT_I8: case VT_UI1: case VT_UI2:
    case VT_UI4: case VT_UINT: {
      TNumber n;
      ReadNumber(v, &n);
      *out = QString::number(n.I);
      return S_OK;
    }
    default: return DISP_E_TYPEMISMATCH;
  }
}

// Asks an object for its default member.
HRESULT ValueOf(IDispatch* disp, VARIANT* result) {
  // On success the caller owns `result` and must clear it. Every failure of the object is reported
  // as a type mismatch.
  if (!disp) return DISP_E_TYPEMISMATCH;
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  VariantInit(result);
  // Both flags are passed so that the default member may be either a property or a method.
  const HRESULT hr = disp->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT,
                                  DISPATCH_PROPERTYGET | DISPATCH_METHOD, &none, result, nullptr,
                                  nullptr);
  return FAILED(hr) ? DISP_E_TYPEMISMATCH : S_OK;
}

bool IsKnownType(VARTYPE t) {
  switch (t) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY:
    case VT_DATE: case VT_BSTR: case VT_DISPATCH: case VT_ERROR: case VT_BOOL: case VT_VARIANT:
    case VT_UNKNOWN: case VT_DECIMAL: case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4:
    case VT_I8: case VT_UI8: case VT_INT: case VT_UINT:
      return true;
    default:
      return false;
  }
}

// Converts a plain (not by-reference) source into a fresh variant of type vt.
HRESULT Convert(VARIANT* dest, const VARIANT& src, USHORT flags, VARTYPE vt) {
  // `dest` is treated as raw memory, so nothing in it is released; callers must not pass a variant
  // that still owns something.
  VariantInit(dest);
  if (src.vt == vt) return VariantCopy(dest, &src);
  // An array converts only to its own exact type, through the copy above.
  if ((vt & VT_ARRAY) || (src.vt & VT_ARRAY)) return DISP_E_TYPEMISMATCH;
  if (vt == VT_EMPTY) return S_OK;
  if (vt == VT_NULL) {
    if (src.vt != VT_EMPTY) return DISP_E_TYPEMISMATCH;
    dest->vt = VT_NULL;
    return S_OK;
  }
  if (src.vt == VT_NULL) return DISP_E_TYPEMISMATCH;

  if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
    if (src.vt == VT_EMPTY) {
      dest->vt = vt;
      dest->punkVal = nullptr;
      return S_OK;
    }
    if (src.vt != VT_DISPATCH && src.vt != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
    if (!src.punkVal) {
      dest->vt = vt;
      dest->punkVal = nullptr;
      return S_OK;
    }
    void* p = nullptr;
    // QueryInterface returns a counted reference, which `dest` takes over, so no further AddRef is
    // needed.
    const HRESULT hr = src.punkVal->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &p);
    if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
    dest->vt = vt;
    dest->punkVal = static_cast<IUnknown*>(p);
    return S_OK;
  }
  if (src.vt == VT_DISPATCH || src.vt == VT_UNKNOWN) {
    // IUnknown has no Invoke, so such an object cannot be asked for a value; VARIANT_NOVALUEPROP
    // forbids asking an IDispatch as well.
    if (src.vt == VT_UNKNOWN || (flags & VARIANT_NOVALUEPROP)) return DISP_E_TYPEMISMATCH;
    VARIANT value;
    HRESULT hr = ValueOf(src.pdispVal, &value);
    if (FAILED(hr)) return hr;
    if (value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) {  // no endless chain of objects
      VariantClear(&value);
      return DISP_E_TYPEMISMATCH;
    }
    // This call clears its destination before storing the result, which works because `dest` was
    // initialised at the top.
    hr = VariantChangeType(dest, &value, flags, vt);
    VariantClear(&value);
    return hr;
  }
  if (src.vt == VT_ERROR) {
    if (vt != VT_I4 && vt != VT_UI4 && vt != VT_INT && vt != VT_UINT) return DISP_E_TYPEMISMATCH;
    dest->vt = vt;
    // The 32-bit error code is carried over bit for bit; the four accepted targets share lVal's
    // storage.
    dest->lVal = src.scode;
    return S_OK;
  }

  if (vt == VT_BSTR) {
    QString text;
    const HRESULT hr = ToText(src, flags, &text);
    if (FAILED(hr)) return hr;
    dest->bstrVal = SysAllocQString(text);
    if (!dest->bstrVal) return E_OUTOFMEMORY;
    dest->vt = VT_BSTR;
    return S_OK;
  }
  if (vt == VT_BOOL) {
    VARIANT_BOOL b = VARIANT_FALSE;
    if (src.vt == VT_BSTR) {
      const HRESULT hr = TextToBool(BstrToQString(src.bstrVal), &b);
      if (FAILED(hr)) return hr;
    } else {
      TNumber n;
      const HRESULT hr = ReadNumber(src, &n);
      if (FAILED(hr)) return hr;
      // Tested without rounding, so 0.3 is true although it would become 0 as an integer.
      const bool nonzero = n.Kind == TNumber::nkDecimal ? n.Mantissa != 0
                           : n.Kind == TNumber::nkDouble ? n.D != 0
                           : n.Kind == TNumber::nkUInt   ? n.U != 0
                                                         : n.I != 0;
      b = nonzero ? VARIANT_TRUE : VARIANT_FALSE;
    }
    dest->vt = VT_BOOL;
    dest->boolVal = b;
    return S_OK;
  }
  // Text must look like a date or time here; a bare number such as "1.5" is refused, although the
  // number 1.5 does convert to a date.
  if (vt == VT_DATE && src.vt == VT_BSTR) {
    DATE d = 0;
    const HRESULT hr = DateFromText(BstrToQString(src.bstrVal), &d);
    if (FAILED(hr)) return hr;
    dest->vt = VT_DATE;
    dest->date = d;
    return S_OK;
  }
  // Goes straight from text to decimal, because a detour through a double would keep only about 15
  // digits.
  if (vt == VT_DECIMAL && src.vt == VT_BSTR) {
    TNumber n;
    HRESULT hr = DecimalFromText(BstrToQString(src.bstrVal), &n);
    if (FAILED(hr)) return hr;
    DECIMAL d;
    hr = NumberToDecimal(n, &d);
    if (FAILED(hr)) return hr;
    // decVal overlays the whole variant including vt, so vt has to be set after this assignment.
    dest->decVal = d;
    dest->vt = VT_DECIMAL;
    return S_OK;
  }

  TNumber n;
  HRESULT hr = ReadNumber(src, &n);
  if (FAILED(hr)) return hr;
  if (src.vt == VT_BSTR && n.Kind == TNumber::nkDouble && vt == VT_CY) {
    // Currency from text keeps its four places exactly.
    TNumber exact;
    if (SUCCEEDED(DecimalFromText(BstrToQString(src.bstrVal), &exact))) n = exact;
  }
  switch (vt) {
    case VT_I1: hr = ToIntegerValue(n, &dest->cVal); break;
    case VT_I2: hr = ToIntegerValue(n, &dest->iVal); break;
    case VT_I4: hr = ToIntegerValue(n, &dest->lVal); break;
    case VT_INT: hr = ToIntegerValue(n, &dest->intVal); break;
    case VT_ERROR: hr = ToIntegerValue(n, &dest->scode); break;
    case VT_I8: hr = ToIntegerValue(n, &dest->llVal); break;
    case VT_UI1: hr = ToUnsignedValue(src, n, &dest->bVal); break;
    case VT_UI2: hr = ToUnsignedValue(src, n, &dest->uiVal); break;
    case VT_UI4: hr = ToUnsignedValue(src, n, &dest->ulVal); break;
    case VT_UINT: hr = ToUnsignedValue(src, n, &dest->uintVal); break;
    case VT_UI8: hr = ToUnsignedValue(src, n, &dest->ullVal); break;
    case VT_R4: {
      const double d = NumberToDouble(n);
      // Checked before the cast, since converting a finite double beyond float's range is
      // undefined.
      if (std::fabs(d) > FLT_MAX) return DISP_E_OVERFLOW;
      dest->fltVal = float(d);
      break;
    }
    case VT_R8: dest->dblVal = NumberToDouble(n); break;
    case VT_DATE: {
      const double d = NumberToDouble(n);
      // Written as a negated range test so that NaN, which fails every comparison, is refused too.
      if (!(d >= kMinDate && d <= kMaxDate)) return DISP_E_OVERFLOW;
      dest->date = d;
      break;
    }
    case VT_CY: {
      // Turns the value into a count of ten-thousandths, which ToIntegerValue then rounds and
      // checks against int64. Decimal 1.23456 is 123456 at scale 5; rounding away one place gives
      // 12346, meaning 1.2346.
      TNumber scaled = n;
      if (n.Kind == TNumber::nkDecimal) {
        if (n.Scale > 4) {
          scaled.Mantissa = RoundDecimal(n.Mantissa, n.Scale - 4);
        } else {
          scaled.Mantissa = n.Mantissa * Pow10(4 - n.Scale);
        }
        scaled.Scale = 0;
      } else if (n.Kind == TNumber::nkDouble) {
        scaled.D = n.D * 10000.0;
      } else if (n.Kind == TNumber::nkInt) {
        scaled.Kind = TNumber::nkDecimal;
        scaled.Negative = n.I < 0;
        scaled.Mantissa = (n.I < 0 ? TU128(-(n.I + 1)) + 1 : TU128(n.I)) * 10000;
        scaled.Scale = 0;
      } else {
        scaled.Kind = TNumber::nkDecimal;
        scaled.Negative = false;
        scaled.Mantissa = TU128(n.U) * 10000;
        scaled.Scale = 0;
      }
      if (scaled.Kind == TNumber::nkDecimal && scaled.Mantissa > TU128(1) << 64) return DISP_E_OVERFLOW;
      hr = ToIntegerValue(scaled, &dest->cyVal.int64);
      break;
    }
    case VT_DECIMAL: {
      DECIMAL d;
      hr = NumberToDecimal(n, &d);
      if (SUCCEEDED(hr)) dest->decVal = d;
      break;
    }
    default: return DISP_E_BADVARTYPE;
  }
  if (FAILED(hr)) {
    VariantInit(dest);
    return hr;
  }
  // Set last because the decimal case overwrites vt when it stores decVal.
  dest->vt = vt;
  return S_OK;
}
}  // namespace

// Overwrites without releasing, so it suits fresh memory or a variant whose contents have been
// handed on; VariantClear is for one that owns something.
void VariantInit(VARIANT* pvarg) {
  if (!pvarg) return;
  std::memset(pvarg, 0, sizeof *pvarg);
  pvarg->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* pvarg) {
  if (!pvarg) return E_INVALIDARG;
  // A by-reference variant only points at storage owned elsewhere, so nothing is released for it.
  if (!(pvarg->vt & VT_BYREF)) {
    if (pvarg->vt & VT_ARRAY) {
      if (pvarg->parray) SafeArrayDestroy(pvarg->parray);
    } else {
      switch (pvarg->vt) {
        case VT_BSTR: SysFreeString(pvarg->bstrVal); break;
        case VT_DISPATCH:
        case VT_UNKNOWN:
          if (pvarg->punkVal) pvarg->punkVal->Release();
          break;
        default: break;
      }
    }
  }
  VariantInit(pvarg);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* pvargDest, const VARIANT* pvargSrc) {
  if (!pvargDest || !pvargSrc) return E_INVALIDARG;
  if (pvargDest == pvargSrc) return S_OK;
  // The duplicate is completed before the destination is cleared. A failed allocation then leaves
  // the destination as it was, and a source kept alive only by the destination's old contents is
  // still readable while it is copied.
  VARIANT copy;
  std::memcpy(&copy, pvargSrc, sizeof copy);
  if (!(copy.vt & VT_BYREF)) {
    if (copy.vt & VT_ARRAY) {
      copy.parray = nullptr;
      if (pvargSrc->parray) {
        const HRESULT hr = SafeArrayCopy(pvargSrc->parray, &copy.parray);
        if (FAILED(hr)) return hr;
      }
    } else if (copy.vt == VT_BSTR) {
      if (pvargSrc->bstrVal) {
        // Copied by length, so zero characters inside the string survive. A null BSTR stays null.
        copy.bstrVal = SysAllocStringLen(pvargSrc->bstrVal, SysStringLen(pvargSrc->bstrVal));
        if (!copy.bstrVal) return E_OUTOFMEMORY;
      }
    } else if (copy.vt == VT_DISPATCH || copy.vt == VT_UNKNOWN) {
      if (copy.punkVal) copy.punkVal->AddRef();
    }
  }
  VariantClear(pvargDest);
  std::memcpy(pvargDest, &copy, sizeof copy);
  return S_OK;
}

HRESULT VariantCopyInd(VARIANT* pvarDest, const VARIANT* pvargSrc) {
  if (!pvarDest || !pvargSrc) return E_INVALIDARG;
  if (!(pvargSrc->vt & VT_BYREF)) return VariantCopy(pvarDest, pvargSrc);
  const VARTYPE base = pvargSrc->vt & ~VT_BYREF;
  if (!pvargSrc->byref) return E_INVALIDARG;
  // Follows a reference to another variant, and does so again if that one is itself a reference.
  if (base == VT_VARIANT) return VariantCopyInd(pvarDest, pvargSrc->pvarVal);
  VARIANT value;
  VariantInit(&value);
  value.vt = base;
  if (base & VT_ARRAY) {
    value.parray = *pvargSrc->pparray;
  } else {
    // Types of equal width share one member, as only the bits are moved: a VT_R4 travels through
    // lVal and a VT_R8 through llVal.
    switch (base) {
      case VT_I1: case VT_UI1: value.bVal = *pvargSrc->pbVal; break;
      case VT_I2: case VT_UI2: case VT_BOOL: value.iVal = *pvargSrc->piVal; break;
      case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: case VT_R4:
        value.lVal = *pvargSrc->plVal;
        break;
      case VT_I8: case VT_UI8: case VT_R8: case VT_DATE: case VT_CY:
        value.llVal = *pvargSrc->pllVal;
        break;
      case VT_BSTR: value.bstrVal = *pvargSrc->pbstrVal; break;
      case VT_DISPATCH: case VT_UNKNOWN: value.punkVal = *pvargSrc->ppunkVal; break;
      case VT_DECIMAL: {
        const DECIMAL d = *pvargSrc->pdecVal;
        value.decVal = d;
        value.vt = VT_DECIMAL;
        break;
      }
      default: return DISP_E_BADVARTYPE;
    }
  }
  // `value` borrows what the reference points at; VariantCopy makes it our own.
  VARIANT result;
  VariantInit(&result);
  const HRESULT hr = VariantCopy(&result, &value);
  if (FAILED(hr)) return hr;
  if (pvarDest == pvargSrc) {
    std::memcpy(pvarDest, &result, sizeof result);  // the reference owned nothing
    return S_OK;
  }
  VariantClear(pvarDest);
  std::memcpy(pvarDest, &result, sizeof result);
  return S_OK;
}

HRESULT VariantChangeType(VARIANT* pvargDest, const VARIANT* pvarSrc, USHORT wFlags, VARTYPE vt) {
  if (!pvargDest || !pvarSrc) return E_INVALIDARG;
  // VT_VARIANT passes IsKnownType but is valid only behind a reference or in an array, so it is
  // refused as a target by itself.
  if ((vt & VT_BYREF) || (!(vt & VT_ARRAY) && !IsKnownType(vt)) || vt == VT_VARIANT)
    return DISP_E_BADVARTYPE;
  VARIANT source;
  VariantInit(&source);
  // Working from an owned copy lets source and destination be the same variant, and gives Convert
  // the plain source it requires.
  HRESULT hr = VariantCopyInd(&source, pvarSrc);
  if (FAILED(hr)) return hr;
  VARIANT result;
  hr = Convert(&result, source, wFlags, vt);
  VariantClear(&source);
  if (FAILED(hr)) return hr;
  // The old value is released only after the conversion succeeded. When a reference is converted
  // in place it owns nothing, so it is simply overwritten.
  if (pvargDest != pvarSrc || !(pvarSrc->vt & VT_BYREF)) VariantClear(pvargDest);
  std::memcpy(pvargDest, &result, sizeof result);
  return S_OK;
}

// The locale argument is ignored: text conversions use the same fixed formats for every LCID.
HRESULT VariantChangeTypeEx(VARIANT* pvargDest, const VARIANT* pvarSrc, LCID, USHORT wFlags,
                            VARTYPE vt) {
  return VariantChangeType(pvargDest, pvarSrc, wFlags, vt);
}
