#include "libs/platform/com/comclient.h"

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

// Calls Invoke with the arguments in dp and fills in the result and the error text.
HRESULT CallInvoke(IDispatch* object, DISPID id, WORD flags, DISPPARAMS* dp, TOleVariant* result,
                   QString* errorText) {
  EXCEPINFO info;
  std::memset(&info, 0, sizeof info);
  UINT argErr = 0;
  // Without arguments nothing the call reads can be the result, so it is filled in place;
  // else it comes into a variant of its own first.
  const bool inPlace = result && dp->cArgs == 0;
  VARIANT value;
  if (!inPlace) VariantInit(&value);
  const HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, dp,
                                    inPlace ? result->Out() : &value, &info, &argErr);
  if (FAILED(hr) && errorText) *errorText = FailureText(hr, &info, argErr, dp->cNamedArgs, dp->cArgs);
  if (!inPlace) {
    if (result) {
      result->Clear();
      std::memcpy(static_cast<VARIANT*>(result), &value, sizeof value);
    } else {
      VariantClear(&value);
    }
  }
  if (info.bstrSource) SysFreeString(info.bstrSource);
  if (info.bstrDescription) SysFreeString(info.bstrDescription);
  if (info.bstrHelpFile) SysFreeString(info.bstrHelpFile);
  return hr;
}

// The same with arguments: rgvarg holds the named arguments first, then the positional ones
// last to first. The variants are shallow views of the caller's, which keep ownership.
__attribute__((noinline)) HRESULT CallInvokeWithArguments(IDispatch* object, DISPID id, WORD flags,
                                                          const QList<TOleVariant>& args, const DISPID* namedIds,
                                                          const VARIANT* const* namedValues, size_t namedCount,
                                                          TOleVariant* result, QString* errorText) {
  std::vector<VARIANT> rg;
  std::vector<DISPID> ids;
  const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0 && !args.isEmpty();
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
  return CallInvoke(object, id, flags, &dp, result, errorText);
}

// args in natural order; namedIds/namedValues (namedCount of them) are the named arguments.
HRESULT InvokeIds(IDispatch* object, DISPID id, WORD flags, const QList<TOleVariant>& args,
                  const DISPID* namedIds, const VARIANT* const* namedValues, size_t namedCount,
                  TOleVariant* result, QString* errorText) {
  if (!object) {
    if (errorText) *errorText = QStringLiteral("No object");
    return E_POINTER;
  }
  if (!args.isEmpty() || namedCount)
    return CallInvokeWithArguments(object, id, flags, args, namedIds, namedValues, namedCount, result, errorText);
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  return CallInvoke(object, id, flags, &none, result, errorText);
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
  LPOLESTR fewNames[kFewNames];
  DISPID fewIds[kFewNames];
  const VARIANT* fewValues[kFewNames] = {};
  std::vector<LPOLESTR> manyNames;
  std::vector<DISPID> manyIds;
  std::vector<const VARIANT*> manyValues;
  LPOLESTR* names = fewNames;
  DISPID* ids = fewIds;
  const VARIANT** values = fewValues;
  if (size_t(count) > kFewNames) {
    manyNames.resize(size_t(count));
    manyIds.resize(size_t(count));
    manyValues.resize(size_t(count));
    names = manyNames.data();
    ids = manyIds.data();
    values = manyValues.data();
  }
  names[0] = const_cast<LPOLESTR>(name);
  values[0] = nullptr;
  for (qsizetype i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  for (qsizetype i = 1; i < count; ++i) {
    const auto& pair = named[i - 1];
    names[i] = const_cast<LPOLESTR>(reinterpret_cast<const OLECHAR*>(pair.first.utf16()));
    values[i] = &pair.second;
  }
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, UINT(count), LOCALE_USER_DEFAULT, ids);
  if (FAILED(hr)) {
    if (errorText) {
      QString unknown = nameText();
      for (qsizetype i = 1; i < count; ++i)
        if (ids[0] != DISPID_UNKNOWN && ids[i] == DISPID_UNKNOWN) unknown = named[i - 1].first;
      *errorText = QStringLiteral("Unknown name \"%1\" [%2]").arg(unknown, ComErrorText(hr));
    }
    return hr;
  }
  return InvokeIds(object, ids[0], flags, args, ids + 1, values + 1, size_t(count - 1), result, errorText);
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
  return DispatchInvoke(object, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, result, errorText);
}

HRESULT DispatchGet(IDispatch* object, const char* name, TOleVariant* result,
                    const QList<TOleVariant>& args, QString* errorText) {
  // An ASCII name widens in place; any other goes through QString's UTF-8 reading.
  if (!name) return DispatchGet(object, QString(), result, args, errorText);
  OLECHAR wide[64];
  const size_t length = std::strlen(name);
  if (length >= std::size(wide)) return DispatchGet(object, QString::fromUtf8(name), result, args, errorText);
  // Four bytes at a time into four units, then the rest one by one.
  static_assert(std::endian::native == std::endian::little, "the first byte widens into the first unit");
  uint32_t bits = 0;
  size_t i = 0;
  for (; i + 4 <= length; i += 4) {
    uint32_t b;
    std::memcpy(&b, name + i, sizeof b);
    bits |= b;
    const uint64_t w = (b & 0xFFu) | (uint64_t(b & 0xFF00u) << 8) | (uint64_t(b & 0xFF0000u) << 16) |
                       (uint64_t(b & 0xFF000000u) << 24);
    std::memcpy(wide + i, &w, sizeof w);
  }
  for (; i < length; ++i) {
    bits |= static_cast<unsigned char>(name[i]);
    wide[i] = OLECHAR(static_cast<unsigned char>(name[i]));
  }
  wide[length] = 0;
  if (bits & 0x80808080u) return DispatchGet(object, QString::fromUtf8(name), result, args, errorText);
  return InvokeByName(object, wide, [&] { return QString::fromUtf8(name); },
                      DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, result, errorText, {});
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
