#include "libs/platform/com/tcominterfaceinfo.h"

#include <QVarLengthArray>
#include <algorithm>
#include <bit>
#include <exception>

#include "libs/platform/com/ecomerror.h"

TComParamSpec ComOptional(const QString& name) {
  TComParamSpec spec(name);
  spec.Optional = true;
  return spec;
}

TComParamSpec ComOptional(const QString& name, const TOleVariant& defaultValue) {
  TComParamSpec spec(name);
  spec.Optional = true;
  spec.HasDefault = true;
  spec.Default = defaultValue;
  return spec;
}

namespace {
QString FromOle(LPOLESTR s) { return s ? QString::fromUtf16(s) : QString(); }

// Four UTF-16 units below 0x80 in ASCII lower case: bit 7 of a unit + 0x3F is set from 'A'
// on, of a unit + 0x25 after 'Z'; the letters between get 0x20.
inline uint64_t LowerWord(uint64_t w) {
  return w | (((w + 0x003F003F003F003Full) & ~(w + 0x0025002500250025ull) & 0x0080008000800080ull) >> 2);
}

// Fills `out` with an ASCII name of up to kWordNameLength units in ASCII lower case, four
// UTF-16 units to a 64-bit word (the last one padded with zeros), and its hash; false for a
// longer name or one that is not all ASCII. Both sides of a lookup are made here, so the
// order of the units in a word does not matter.
inline bool ToWordName(const char16_t* s, qsizetype length, TComWordName* out) {
  if (length > kWordNameLength) return false;
  const qsizetype full = length / 4;
  uint64_t bits = 0;
  uint64_t hash = 14695981039346656037ull ^ uint64_t(length);
  for (qsizetype i = 0; i < full; ++i) {
    uint64_t w;
    std::memcpy(&w, s + 4 * i, sizeof w);
    bits |= w;
    out->Words[i] = LowerWord(w);
    hash = (hash ^ out->Words[i]) * 1099511628211ull;
  }
  if (const qsizetype rest = length - 4 * full) {
    const char16_t* t = s + 4 * full;
    uint64_t w = t[0];
    if (rest > 1) w |= uint64_t(t[1]) << 16;
    if (rest > 2) w |= uint64_t(t[2]) << 32;
    bits |= w;
    out->Words[full] = LowerWord(w);
    hash = (hash ^ out->Words[full]) * 1099511628211ull;
  }
  out->Length = length;
  out->Hash = hash ^ (hash >> 29);
  return (bits & 0xFF80FF80FF80FF80ull) == 0;
}

bool IsMissing(const VARIANT* v) {
  return v && v->vt == VT_ERROR && v->scode == DISP_E_PARAMNOTFOUND;
}

// VariantInit where every call passes by.
inline void InitVariant(VARIANT* v) {
  std::memset(v, 0, sizeof *v);
  v->vt = VT_EMPTY;
}

// A zero value of the parameter's type, for a result cell or a left-out optional argument.
inline void ZeroOfType(VARIANT* cell, VARTYPE base) {
  InitVariant(cell);
  if (base != VT_VARIANT) cell->vt = base;
}

// Writes a result back through a by-reference argument, in the type the reference has.
// `value` is consumed.
HRESULT StoreByRef(VARIANT* arg, VARIANT* value) {
  if (arg->vt == (VT_BYREF | VT_VARIANT)) {
    if (!arg->pvarVal) return E_POINTER;
    VariantClear(arg->pvarVal);
    std::memcpy(arg->pvarVal, value, sizeof(VARIANT));
    VariantInit(value);
    return S_OK;
  }
  const VARTYPE base = VARTYPE(arg->vt & ~VT_BYREF);
  if (!arg->byref) return E_POINTER;
  TOleVariant typed;
  if (value->vt == base) {
    std::memcpy(static_cast<VARIANT*>(&typed), value, sizeof(VARIANT));
    VariantInit(value);
  } else {
    const HRESULT hr = VariantChangeType(&typed, value, 0, base);
    VariantClear(value);
    if (FAILED(hr)) return hr;
  }
  switch (base) {
    case VT_BSTR:
      SysFreeString(*arg->pbstrVal);
      *arg->pbstrVal = typed.bstrVal;
      break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
      if (*arg->ppunkVal) (*arg->ppunkVal)->Release();
      *arg->ppunkVal = typed.punkVal;
      break;
    case VT_DECIMAL: {
      DECIMAL d = typed.decVal;
      d.wReserved = 0;
      *arg->pdecVal = d;
      break;
    }
    case VT_I1: case VT_UI1: *arg->pbVal = typed.bVal; break;
    case VT_I2: case VT_UI2: case VT_BOOL: *arg->piVal = typed.iVal; break;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: case VT_R4:
      *arg->plVal = typed.lVal;
      break;
    case VT_I8: case VT_UI8: case VT_R8: case VT_CY: case VT_DATE:
      *arg->pllVal = typed.llVal;
      break;
    default: return DISP_E_BADVARTYPE;
  }
  VariantInit(&typed);  // ownership went to the reference
  return S_OK;
}

// Slots own their values; cleared however the call ends. A call's few slots stay on the stack.
struct TCells {
  explicit TCells(int n) : Values(n) {
    for (VARIANT& v : Values) VariantInit(&v);
  }
  ~TCells() {
    for (VARIANT& v : Values) VariantClear(&v);
  }
  QVarLengthArray<VARIANT, 8> Values;
};

void FillExcepInfo(EXCEPINFO* info, HRESULT hr) {
  std::memset(info, 0, sizeof *info);
  info->scode = hr;
  IErrorInfo* error = nullptr;
  if (GetErrorInfo(0, &error) == S_OK && error) {
    error->GetSource(&info->bstrSource);
    error->GetDescription(&info->bstrDescription);
    error->GetHelpFile(&info->bstrHelpFile);
    error->GetHelpContext(&info->dwHelpContext);
    error->Release();
  }
}

// Calls the member with its cells under the error contract: a C++ exception that escapes it
// becomes E_UNEXPECTED (or an EComError's negative code) with error information from `source`;
// a failure fills pExcepInfo and answers DISP_E_EXCEPTION where the caller gave one.
HRESULT CallMember(const TComMemberInfo& m, IDispatch* self, VARIANT* cells, EXCEPINFO* pExcepInfo,
                   const QString& source, REFIID iid) {
  // Stale error information would otherwise pass for this call's.
  SetErrorInfo(0, nullptr);
  HRESULT hr = S_OK;
  try {
    hr = m.Invoker(self, cells);
  } catch (const EComError& e) {
    ComSetErrorInfo(e.Message(), source, iid, e.HelpContext());
    hr = e.Code() < 0 ? e.Code() : E_UNEXPECTED;  // a failure never passes for a success
  } catch (const std::exception& e) {
    ComSetErrorInfo(QString::fromUtf8(e.what()), source, iid);
    hr = E_UNEXPECTED;
  } catch (...) {
    ComSetErrorInfo(QStringLiteral("Unexpected failure"), source, iid);
    hr = E_UNEXPECTED;
  }
  if (FAILED(hr) && pExcepInfo) {
    FillExcepInfo(pExcepInfo, hr);
    return DISP_E_EXCEPTION;
  }
  return hr;
}

// The steps of a call with arguments (or out parameters): its own function, so that a get
// without arguments does not pay for setting up these lists.
[[gnu::noinline]] HRESULT InvokeWithArguments(const TComMemberInfo& m, IDispatch* self, DISPPARAMS* dp,
                                              VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr,
                                              const QString& source, REFIID iid) {
  const bool isPut = (m.Kind & (mkPropertyPut | mkPropertyPutRef)) != 0;
  const int paramCount = int(m.Params.size());
  const int inputs = paramCount - (m.HasRetval() ? 1 : 0);
  QVarLengthArray<int, 8> argFor(paramCount, -1);  // index into rgvarg per parameter
  const int cArgs = int(dp->cArgs);
  const int cNamed = int(dp->cNamedArgs);
  auto argError = [&](int index, HRESULT hr) {
    if (puArgErr) *puArgErr = UINT(index);
    return hr;
  };

  int positional = cArgs - cNamed;
  int fillable = inputs;
  if (isPut) {
    if (inputs == 0) return DISP_E_BADPARAMCOUNT;
    fillable = inputs - 1;
    int valueArg = -1;
    for (int k = 0; k < cNamed; ++k)
      if (dp->rgdispidNamedArgs[k] == DISPID_PROPERTYPUT) valueArg = k;
    if (valueArg < 0) {  // the value is the last positional argument
      if (positional == 0) return DISP_E_PARAMNOTOPTIONAL;
      valueArg = cNamed;
      --positional;
    }
    argFor[inputs - 1] = valueArg;
  }
  if (positional > fillable) return DISP_E_BADPARAMCOUNT;
  for (int i = 0; i < positional; ++i) argFor[i] = cArgs - 1 - i;
  for (int k = 0; k < cNamed; ++k) {
    const DISPID id = dp->rgdispidNamedArgs[k];
    if (id == DISPID_PROPERTYPUT && isPut) continue;
    if (id < 0 || id >= fillable || argFor[id] >= 0)
      return argError(k, DISP_E_PARAMNOTFOUND);
    argFor[id] = k;
  }

  TCells cells(paramCount);
  for (int i = 0; i < paramCount; ++i) {
    const TComParamInfo& p = m.Params[i];
    VARIANT* cell = &cells.Values[i];
    const VARTYPE base = p.BaseType();
    if (p.Flags & pfRetval) {
      ZeroOfType(cell, base);
      continue;
    }
    VARIANT* arg = argFor[i] >= 0 ? &dp->rgvarg[argFor[i]] : nullptr;
    const bool missing = !arg || (IsMissing(arg) && (base != VT_VARIANT || (p.Flags & pfHasDefault)));
    if (missing) {
      if (p.Flags & pfHasDefault) {
        const HRESULT hr = base == VT_VARIANT ? VariantCopy(cell, &p.Default)
                                              : VariantChangeType(cell, &p.Default, 0, base);
        if (FAILED(hr)) return hr;
      } else if (p.Flags & pfOptional) {
        if (base == VT_VARIANT) {
          cell->vt = VT_ERROR;
          cell->scode = DISP_E_PARAMNOTFOUND;
        } else {
          ZeroOfType(cell, base);
        }
      } else {
        return cNamed ? DISP_E_PARAMNOTOPTIONAL : DISP_E_BADPARAMCOUNT;
      }
    } else {
      HRESULT hr = base == VT_VARIANT ? VariantCopyInd(cell, arg)
                                      : VariantChangeType(cell, arg, 0, base);
      if (FAILED(hr)) {
        return argError(argFor[i],
                        hr == DISP_E_OVERFLOW ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH);
      }
      if (p.InterfaceId && cell->punkVal) {
        void* itf = nullptr;
        hr = cell->punkVal->QueryInterface(*p.InterfaceId, &itf);
        cell->punkVal->Release();
        cell->punkVal = static_cast<IUnknown*>(itf);
        if (FAILED(hr)) {
          cell->vt = VT_EMPTY;
          return argError(argFor[i], DISP_E_TYPEMISMATCH);
        }
      }
    }
  }

  const HRESULT hr = CallMember(m, self, cells.Values.data(), pExcepInfo, source, iid);
  if (FAILED(hr)) return hr;

  for (int i = 0; i < paramCount; ++i) {
    const TComParamInfo& p = m.Params[i];
    VARIANT* cell = &cells.Values[i];
    if (p.Flags & pfRetval) {
      if (pVarResult) {
        std::memcpy(pVarResult, cell, sizeof(VARIANT));
        VariantInit(cell);
      }
      continue;
    }
    if (!(p.Flags & pfOut)) continue;
    const int a = argFor[i];
    if (a < 0) continue;
    VARIANT* arg = &dp->rgvarg[a];
    if (!(arg->vt & VT_BYREF)) continue;  // passed by value: the result has nowhere to go
    const HRESULT stored = StoreByRef(arg, cell);
    if (FAILED(stored)) return argError(a, DISP_E_TYPEMISMATCH);
  }
  return hr;
}

}  // namespace

TComInterfaceInfo::TComInterfaceInfo(const QString& name, REFIID iid, const QString& helpString)
    : FName(name), FIid(iid), FHelpString(helpString) {}

void TComInterfaceInfo::AddMember(TComMemberInfo member) {
  const QString& name = member.Name;
  const auto at = std::upper_bound(FByName.begin(), FByName.end(), name, [this](const QString& n, int i) {
    return n.compare(FMembers[size_t(i)].Name, Qt::CaseInsensitive) < 0;
  });
  FByName.insert(at, int(FMembers.size()));
  const DISPID id = member.DispId;
  const auto idAt = std::upper_bound(FByDispId.begin(), FByDispId.end(), id,
                                     [this](DISPID d, int i) { return d < FMembers[size_t(i)].DispId; });
  FByDispId.insert(idAt, int(FMembers.size()));
  FMembers.push_back(std::move(member));
  FDispIdStart.clear();  // searched until IndexDispIds runs again
  if (!FAsciiNames) return;
  const QString& added = FMembers.back().Name;
  for (const QChar c : added) {
    if (c.unicode() >= 0x80) {
      FAsciiNames = false;  // Qt's case folding decides every lookup from now on
      FAsciiSlots.clear();
      FAsciiWords.clear();
      return;
    }
  }
  if (FMembers.size() * 2 > FAsciiSlots.size()) {
    // Made anew, four times the members long, when half full; in declaration order, so the
    // first declared of equal names keeps the slot.
    FAsciiSlots.assign(std::max<size_t>(8, std::bit_ceil(FMembers.size() * 4)), TAsciiSlot());
    FAsciiWords.clear();
    for (size_t i = 0; i < FMembers.size(); ++i) AddAsciiSlot(int(i));
  } else {
    AddAsciiSlot(int(FMembers.size() - 1));
  }
}

void TComInterfaceInfo::AddAsciiSlot(int index) {
  const QString& name = FMembers[size_t(index)].Name;
  TComWordName w;
  if (!ToWordName(QStringView(name).utf16(), name.size(), &w)) return;  // too long: found by folding
  if (FindAscii(w)) return;  // an earlier one of that name
  const size_t mask = FAsciiSlots.size() - 1;
  size_t i = w.Hash & mask;
  while (FAsciiSlots[i].Index >= 0) i = (i + 1) & mask;
  FAsciiSlots[i] = {index, int(w.Length), int(FAsciiWords.size()), w.Hash};
  FAsciiWords.insert(FAsciiWords.end(), w.Words, w.Words + (w.Length + 3) / 4);
}

const TComMemberInfo* TComInterfaceInfo::FindAscii(const TComWordName& name) const {
  const size_t mask = FAsciiSlots.size() - 1;
  for (size_t i = name.Hash & mask;; i = (i + 1) & mask) {
    const TAsciiSlot& slot = FAsciiSlots[i];
    if (slot.Index < 0) return nullptr;
    if (slot.Hash != name.Hash || slot.Length != name.Length) continue;
    const uint64_t* words = FAsciiWords.data() + slot.Words;
    const qsizetype count = (name.Length + 3) / 4;
    qsizetype k = 0;
    while (k < count && words[k] == name.Words[k]) ++k;
    if (k == count) return &FMembers[size_t(slot.Index)];
  }
}

void TComInterfaceInfo::IndexDispIds() {
  FDispIdStart.clear();
  if (FMembers.empty()) return;
  const DISPID low = FMembers[size_t(FByDispId.front())].DispId;
  const DISPID high = FMembers[size_t(FByDispId.back())].DispId;
  // Ids of one interface mostly stand close together (DISPID_NEWENUM and DISPID_VALUE beside
  // ids from 201 on make some 200 entries); widely spread ones are searched.
  if (int64_t(high) - low >= int64_t(FMembers.size()) * 8 + 1024) return;
  FDispIdLow = low;
  FDispIdStart.assign(size_t(high - low) + 2, -1);
  for (size_t k = FByDispId.size(); k-- > 0;)
    FDispIdStart[size_t(FMembers[size_t(FByDispId[k])].DispId - low)] = int(k);
  // An id without members starts where the next one does, so each id's run ends at the next start.
  FDispIdStart.back() = int(FByDispId.size());
  for (size_t i = FDispIdStart.size() - 1; i-- > 0;)
    if (FDispIdStart[i] < 0) FDispIdStart[i] = FDispIdStart[i + 1];
}

const TComMemberInfo* TComInterfaceInfo::FindMember(DISPID id, WORD flags) const {
  size_t from = 0, to = 0;
  if (!FDispIdStart.empty()) {
    if (id < FDispIdLow || int64_t(id) - FDispIdLow >= int64_t(FDispIdStart.size()) - 1) return nullptr;
    from = size_t(FDispIdStart[size_t(id - FDispIdLow)]);
    to = size_t(FDispIdStart[size_t(id - FDispIdLow) + 1]);
  } else {
    const auto at = std::lower_bound(FByDispId.begin(), FByDispId.end(), id,
                                     [this](int i, DISPID d) { return FMembers[size_t(i)].DispId < d; });
    from = size_t(at - FByDispId.begin());
    for (to = from; to < FByDispId.size() && FMembers[size_t(FByDispId[to])].DispId == id;) ++to;
  }
  for (size_t k = from; k < to; ++k)
    if (FMembers[size_t(FByDispId[k])].Kind & flags) return &FMembers[size_t(FByDispId[k])];
  return nullptr;
}

const TComMemberInfo* TComInterfaceInfo::FindMemberByName(QStringView name) const {
  TComWordName w;
  if (FAsciiNames && !FAsciiSlots.empty() && ToWordName(name.utf16(), name.size(), &w)) return FindAscii(w);
  return FindMemberByFolding(name);
}

const TComMemberInfo* TComInterfaceInfo::FindMemberByFolding(QStringView name) const {
  const auto at = std::lower_bound(FByName.begin(), FByName.end(), name, [this](int i, QStringView n) {
    return QStringView(FMembers[size_t(i)].Name).compare(n, Qt::CaseInsensitive) < 0;
  });
  if (at == FByName.end() || QStringView(FMembers[size_t(*at)].Name).compare(name, Qt::CaseInsensitive) != 0)
    return nullptr;
  return &FMembers[size_t(*at)];
}

bool TComInterfaceInfo::VtableOrderKnown() const {
  int last = -1;
  for (const TComMemberInfo& m : FMembers) {
    if (m.VtableSlot < 0 || m.VtableSlot <= last) return false;
    last = m.VtableSlot;
  }
  return true;
}

HRESULT TComInterfaceInfo::GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames,
                                         DISPID* rgDispId) const {
  if (!rgszNames || !rgDispId) return E_INVALIDARG;
  if (cNames == 0) return S_OK;
  for (UINT i = 0; i < cNames; ++i) rgDispId[i] = DISPID_UNKNOWN;
  const TComMemberInfo* member =
      rgszNames[0] ? FindMemberByName(QStringView(static_cast<const char16_t*>(rgszNames[0]))) : nullptr;
  if (!member) return DISP_E_UNKNOWNNAME;
  rgDispId[0] = member->DispId;
  HRESULT hr = S_OK;
  for (UINT i = 1; i < cNames; ++i) {
    const QString name = FromOle(rgszNames[i]);
    // A property's get and put share the id; a name may stand in either's parameters.
    for (const TComMemberInfo& m : FMembers) {
      if (m.DispId != member->DispId || rgDispId[i] != DISPID_UNKNOWN) continue;
      for (int p = 0; p < m.Params.size(); ++p) {
        if (!(m.Params[p].Flags & pfRetval) &&
            m.Params[p].Name.compare(name, Qt::CaseInsensitive) == 0) {
          rgDispId[i] = DISPID(p);
          break;
        }
      }
    }
    if (rgDispId[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT TComInterfaceInfo::Invoke(IDispatch* self, DISPID dispIdMember, REFIID riid, WORD wFlags,
                                  DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                  EXCEPINFO* pExcepInfo, UINT* puArgErr,
                                  const QString& source) const {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (pVarResult) InitVariant(pVarResult);
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  DISPPARAMS* dp = pDispParams ? pDispParams : &none;
  if ((dp->cArgs && !dp->rgvarg) || dp->cNamedArgs > dp->cArgs ||
      (dp->cNamedArgs && !dp->rgdispidNamedArgs))
    return E_INVALIDARG;
  const TComMemberInfo* m = FindMember(dispIdMember, wFlags);
  if (!m) return DISP_E_MEMBERNOTFOUND;

  // No arguments and the one parameter the result: a property get or a method as late-bound
  // readers call it most. The steps of InvokeWithArguments come to this for it.
  if (dp->cArgs == 0 && m->Params.size() == 1 && (m->Params.first().Flags & pfRetval)) {
    VARIANT cell;
    ZeroOfType(&cell, m->Params.first().BaseType());
    const HRESULT hr = CallMember(*m, self, &cell, pExcepInfo, source, FIid);
    if (SUCCEEDED(hr) && pVarResult) {
      std::memcpy(pVarResult, &cell, sizeof(VARIANT));
    } else {
      VariantClear(&cell);
    }
    return hr;
  }

  return InvokeWithArguments(*m, self, dp, pVarResult, pExcepInfo, puArgErr, source, FIid);
}
