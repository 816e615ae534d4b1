#include "libs/platform/com/comclient.h"

#include <QVarLengthArray>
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

// args in natural order; namedIds/namedValues are the named arguments.
HRESULT InvokeIds(IDispatch* object, DISPID id, WORD flags, const QList<TOleVariant>& args,
                  const std::vector<DISPID>& namedIds, const std::vector<const VARIANT*>& namedValues,
                  TOleVariant* result, QString* errorText) {
  if (!object) {
    if (errorText) *errorText = QStringLiteral("No object");
    return E_POINTER;
  }
  // rgvarg holds the named arguments first, then the positional ones last to first. The
  // variants are shallow views of the caller's, which keep ownership.
  const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0 && !args.isEmpty();
  std::vector<VARIANT> rg;
  std::vector<DISPID> ids;
  if (put) {
    rg.push_back(args.last());
    ids.push_back(DISPID_PROPERTYPUT);
  }
  for (size_t i = 0; i < namedIds.size(); ++i) {
    rg.push_back(*namedValues[i]);
    ids.push_back(namedIds[i]);
  }
  const int positional = int(args.size()) - (put ? 1 : 0);
  for (int i = positional - 1; i >= 0; --i) rg.push_back(args[i]);
  DISPPARAMS dp = {rg.empty() ? nullptr : rg.data(), ids.empty() ? nullptr : ids.data(),
                   UINT(rg.size()), UINT(ids.size())};
  EXCEPINFO info;
  std::memset(&info, 0, sizeof info);
  UINT argErr = 0;
  // Without arguments nothing the call reads can be the result, so it is filled in place.
  const bool inPlace = result && rg.empty();
  TOleVariant value;
  const HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &dp,
                                    inPlace ? result->Out() : value.Out(), &info, &argErr);
  if (FAILED(hr) && errorText) {
    *errorText = Describe(hr, &info);
    if (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND || hr == DISP_E_OVERFLOW)
      *errorText += argErr < ids.size() ? QStringLiteral(" (named argument)")
                                        : QStringLiteral(" (argument %1)").arg(rg.size() - argErr);
  }
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrHelpFile);
  if (result && !inPlace) *result = std::move(value);
  return hr;
}
}  // namespace

HRESULT DispatchInvokeId(IDispatch* object, DISPID id, WORD flags, const QList<TOleVariant>& args,
                         TOleVariant* result, QString* errorText) {
  return InvokeIds(object, id, flags, args, {}, {}, result, errorText);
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
  // Looked up on every call: the names stay where they are, the lists on the stack.
  auto text = [](const QString& t) { return const_cast<LPOLESTR>(reinterpret_cast<const OLECHAR*>(t.utf16())); };
  QVarLengthArray<LPOLESTR, 4> names{const_cast<LPOLESTR>(name)};
  for (const auto& pair : named) names.append(text(pair.first));
  QVarLengthArray<DISPID, 4> ids(names.size(), DISPID_UNKNOWN);
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names.data(), UINT(names.size()),
                                     LOCALE_USER_DEFAULT, ids.data());
  if (FAILED(hr)) {
    if (errorText) {
      QString unknown = nameText();
      for (qsizetype i = 1; i < ids.size(); ++i)
        if (ids[0] != DISPID_UNKNOWN && ids[i] == DISPID_UNKNOWN) unknown = named[i - 1].first;
      *errorText = QStringLiteral("Unknown name \"%1\" [%2]").arg(unknown, ComErrorText(hr));
    }
    return hr;
  }
  std::vector<DISPID> namedIds(ids.begin() + 1, ids.end());
  std::vector<const VARIANT*> namedValues;
  for (const auto& pair : named) namedValues.push_back(&pair.second);
  return InvokeIds(object, ids[0], flags, args, namedIds, namedValues, result, errorText);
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
  size_t n = 0;
  for (; name[n]; ++n) {
    const auto c = static_cast<unsigned char>(name[n]);
    if (c >= 0x80 || n + 1 == std::size(wide))
      return DispatchGet(object, QString::fromUtf8(name), result, args, errorText);
    wide[n] = OLECHAR(c);
  }
  wide[n] = 0;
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
