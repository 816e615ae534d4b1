#include "libs/platform/com/comclient.h"

#include <QVarLengthArray>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "libs/platform/com/ecomerror.h"
#include "libs/platform/com/tcomptr.h"

namespace {
QString Describe(HRESULT hr, EXCEPINFO* info) {
  QString source;
  QString description;
  HRESULT code = hr;
  if (hr == DISP_E_EXCEPTION && info) {
    if (info->pfnDeferredFillIn) info->pfnDeferredFillIn(info);
    source = BstrToQString(info->bstrSource);
    description = BstrToQString(info->bstrDescription);
    if (info->scode) code = info->scode;
  } else {
    description = ComTakeErrorDescription(&source);
  }
  QString text = ComErrorText(code);
  if (!description.isEmpty()) text = description + QStringLiteral(" [") + text + u']';
  if (!source.isEmpty()) text = source + QStringLiteral(": ") + text;
  return text;
}

// Up to this many names of one call stand on the stack.
constexpr size_t kFewNames = 4;

// The failure as a person reads it; argErr counts into the named arguments first, then into
// the rest of the `count` arguments.
QString FailureText(HRESULT hr, EXCEPINFO* info, UINT argErr, size_t named, size_t count) {
  QString text = Describe(hr, info);
  if (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND || hr == DISP_E_OVERFLOW)
    text += argErr < named ? QStringLiteral(" (named argument)") : QStringLiteral(" (argument %1)").arg(count - argErr);
  return text;
}

// The texts a failed call left in its exception facts.
void FreeExcepInfo(EXCEPINFO& info) {
  if (info.bstrSource) SysFreeString(info.bstrSource);
  if (info.bstrDescription) SysFreeString(info.bstrDescription);
  if (info.bstrHelpFile) SysFreeString(info.bstrHelpFile);
}

// args in natural order; namedIds/namedValues (namedCount of them) are the named arguments.
HRESULT InvokeIds(IDispatch* object, DISPID id, WORD flags, const QList<TOleVariant>& args,
                  const DISPID* namedIds, const VARIANT* const* namedValues, size_t namedCount,
                  TOleVariant* result, QString* errorText) {
  if (!object) {
    if (errorText) *errorText = QStringLiteral("No object");
    return E_POINTER;
  }
  EXCEPINFO info;
  std::memset(&info, 0, sizeof info);
  UINT argErr = 0;
  // rgvarg holds the named arguments first, then the positional ones last to first. The
  // variants are shallow views of the caller's, which keep ownership.
  const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0 && !args.isEmpty();
  std::vector<VARIANT> rg;
  std::vector<DISPID> ids;
  if (put) {
    rg.push_back(args.last());
    ids.push_back(DISPID_PROPERTYPUT);
  }
  for (size_t i = 0; i < namedCount; ++i) {
    rg.push_back(*namedValues[i]);
    ids.push_back(namedIds[i]);
  }
  const int positional = int(args.size()) - (put ? 1 : 0);
  for (int i = positional - 1; i >= 0; --i) rg.push_back(args[i]);
  DISPPARAMS dp = {rg.empty() ? nullptr : rg.data(), ids.empty() ? nullptr : ids.data(),
                   UINT(rg.size()), UINT(ids.size())};
  // Without arguments nothing the call reads can be the result, so it is filled in place.
  const bool inPlace = result && rg.empty();
  TOleVariant value;
  const HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &dp,
                                    inPlace ? result->Out() : value.Out(), &info, &argErr);
  if (FAILED(hr) && errorText) *errorText = FailureText(hr, &info, argErr, ids.size(), rg.size());
  if (result && !inPlace) *result = std::move(value);
  FreeExcepInfo(info);
  return hr;
}
}  // namespace

HRESULT DispatchInvokeId(IDispatch* object, DISPID id, WORD flags, const QList<TOleVariant>& args,
                         TOleVariant* result, QString* errorText) {
  return InvokeIds(object, id, flags, args, nullptr, nullptr, 0, result, errorText);
}

namespace {
// name: zero-terminated; nameText() gives it as a QString for the error text.
template <class TNameText>
HRESULT InvokeByName(IDispatch* object, const OLECHAR* name, const TNameText& nameText, WORD flags,
                     const QList<TOleVariant>& args, TOleVariant* result, QString* errorText,
                     const TNamedArgs& named) {
  if (!object) {
    if (errorText) *errorText = QStringLiteral("No object");
    return E_POINTER;
  }
  // Looked up on every call: the names stay where they are, the lists on the stack unless
  // there are many named arguments.
  const qsizetype count = named.size() + 1;
  QVarLengthArray<LPOLESTR, kFewNames> names(count);
  QVarLengthArray<DISPID, kFewNames> ids(count, DISPID_UNKNOWN);
  QVarLengthArray<const VARIANT*, kFewNames> values(count);
  names[0] = const_cast<LPOLESTR>(name);
  values[0] = nullptr;
  for (qsizetype i = 1; i < count; ++i) {
    const auto& pair = named[i - 1];
    names[i] = const_cast<LPOLESTR>(reinterpret_cast<const OLECHAR*>(pair.first.utf16()));
    values[i] = &pair.second;
  }
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names.data(), UINT(count), LOCALE_USER_DEFAULT, ids.data());
  if (FAILED(hr)) {
    if (errorText) {
      QString unknown = nameText();
      for (qsizetype i = 1; i < count; ++i)
        if (ids[0] != DISPID_UNKNOWN && ids[i] == DISPID_UNKNOWN) unknown = named[i - 1].first;
      *errorText = QStringLiteral("Unknown name \"%1\" [%2]").arg(unknown, ComErrorText(hr));
    }
    return hr;
  }
  return InvokeIds(object, ids[0], flags, args, ids.data() + 1, values.data() + 1, size_t(count - 1), result, errorText);
}

// The failure of a get without arguments: its text where the caller wants it, and the
// exception facts freed (only a failure fills them).
[[gnu::noinline]] void GetFailed(HRESULT hr, EXCEPINFO& info, UINT argErr, QString* errorText) {
  if (errorText) *errorText = FailureText(hr, &info, argErr, 0, 0);
  FreeExcepInfo(info);
}

[[gnu::noinline]] QString UnknownNameText(const QString& name, HRESULT hr) {
  return QStringLiteral("Unknown name \"%1\" [%2]").arg(name, ComErrorText(hr));
}

// A get without arguments, as a walk over an object model makes most: the calls InvokeByName
// and InvokeIds make for it, without their lists and copies.
template <class TNameText>
HRESULT GetWithoutArgs(IDispatch* object, const OLECHAR* name, const TNameText& nameText, TOleVariant* result,
                       QString* errorText) {
  if (!object) {
    if (errorText) *errorText = QStringLiteral("No object");
    return E_POINTER;
  }
  LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) {
    if (errorText) *errorText = UnknownNameText(nameText(), hr);
    return hr;
  }
  EXCEPINFO info;
  std::memset(&info, 0, sizeof info);
  UINT argErr = 0;
  DISPPARAMS dp = {nullptr, nullptr, 0, 0};
  VARIANT scratch;  // the result nobody asked for
  VARIANT* out = result ? result->Out() : &scratch;
  if (!result) VariantInit(&scratch);
  hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &dp, out, &info,
                      &argErr);
  if (!result) VariantClear(&scratch);
  if (FAILED(hr)) GetFailed(hr, info, argErr, errorText);
  return hr;
}
}  // namespace

HRESULT DispatchInvoke(IDispatch* object, const QString& name, WORD flags,
                       const QList<TOleVariant>& args, TOleVariant* result, QString* errorText,
                       const TNamedArgs& named) {
  return InvokeByName(object, reinterpret_cast<const OLECHAR*>(name.utf16()), [&] { return name; }, flags,
                      args, result, errorText, named);
}

HRESULT DispatchGet(IDispatch* object, const QString& name, TOleVariant* result,
                    const QList<TOleVariant>& args, QString* errorText) {
  if (args.isEmpty())
    return GetWithoutArgs(object, reinterpret_cast<const OLECHAR*>(name.utf16()), [&] { return name; }, result,
                          errorText);
  return DispatchInvoke(object, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, result, errorText);
}

namespace {
// A UTF-8 name that does not widen on the stack, or a call with arguments.
[[gnu::noinline]] HRESULT GetByUtf8Name(IDispatch* object, const char* name, TOleVariant* result,
                                        const QList<TOleVariant>& args, QString* errorText) {
  const QString text = QString::fromUtf8(name);
  if (args.isEmpty()) return DispatchGet(object, text, result, args, errorText);
  return InvokeByName(object, reinterpret_cast<const OLECHAR*>(text.utf16()), [&] { return text; },
                      DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, result, errorText, {});
}
}  // namespace

HRESULT DispatchGet(IDispatch* object, const char* name, TOleVariant* result,
                    const QList<TOleVariant>& args, QString* errorText) {
  // An ASCII name widens in place; any other goes through QString's UTF-8 reading.
  if (!name) return DispatchGet(object, QString(), result, args, errorText);
  OLECHAR wide[64];
  const size_t length = std::strlen(name);
  if (length >= std::size(wide) || !args.isEmpty()) return GetByUtf8Name(object, name, result, args, errorText);
  // Four bytes at a time into four units; whether all were ASCII is asked once at the end.
  static_assert(std::endian::native == std::endian::little);
  uint32_t high = 0;
  size_t i = 0;
  for (; i + 4 <= length; i += 4) {
    uint32_t w;
    std::memcpy(&w, name + i, sizeof w);
    high |= w;
    const uint64_t units = (w & 0xFFull) | (uint64_t(w & 0xFF00u) << 8) | (uint64_t(w & 0xFF0000u) << 16) |
                           (uint64_t(w & 0xFF000000u) << 24);
    std::memcpy(wide + i, &units, sizeof units);
  }
  for (; i < length; ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    high |= c;
    wide[i] = OLECHAR(c);
  }
  if (high & 0x80808080u) return GetByUtf8Name(object, name, result, args, errorText);
  wide[length] = 0;
  return GetWithoutArgs(object, wide, [&] { return QString::fromUtf8(name); }, result, errorText);
}

HRESULT DispatchPut(IDispatch* object, const QString& name, const TOleVariant& value,
                    QString* errorText) {
  const WORD flags = (value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) ? DISPATCH_PROPERTYPUTREF
                                                                         : DISPATCH_PROPERTYPUT;
  HRESULT hr = DispatchInvoke(object, name, flags, {value}, nullptr, errorText);
  // An object property without a putref takes the object through its put.
  if (hr == DISP_E_MEMBERNOTFOUND && flags == DISPATCH_PROPERTYPUTREF)
    hr = DispatchInvoke(object, name, DISPATCH_PROPERTYPUT, {value}, nullptr, errorText);
  return hr;
}

HRESULT DispatchForEach(IDispatch* collection,
                        const std::function<bool(const TOleVariant&)>& visit, QString* errorText) {
  TOleVariant enumerator;
  HRESULT hr = DispatchInvokeId(collection, DISPID_NEWENUM, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                {}, &enumerator, errorText);
  if (FAILED(hr)) return hr;
  TComPtr<IEnumVARIANT> items;
  IUnknown* unknown = (enumerator.vt == VT_UNKNOWN || enumerator.vt == VT_DISPATCH) ? enumerator.punkVal : nullptr;
  hr = items.QueryFrom(unknown);
  if (FAILED(hr)) {
    if (errorText) *errorText = QStringLiteral("_NewEnum returned no enumerator [%1]").arg(ComErrorText(hr));
    return hr;
  }
  for (;;) {
    TOleVariant item;
    ULONG fetched = 0;
    hr = items->Next(1, item.Out(), &fetched);
    if (FAILED(hr)) {
      if (errorText) *errorText = QStringLiteral("Enumeration failed [%1]").arg(ComErrorText(hr));
      return hr;
    }
    if (fetched == 0) return S_OK;
    if (!visit(item)) return S_OK;
  }
}

HRESULT OleCheck(HRESULT hr) {
  if (SUCCEEDED(hr)) return hr;
  const QString description = ComTakeErrorDescription();
  throw EComError(description.isEmpty() ? ComErrorText(hr) : description, hr);
}
