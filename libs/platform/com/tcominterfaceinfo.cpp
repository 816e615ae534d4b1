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
// on, of a unit + 0x25 after 'Z'; the letters between get 0x20. A unit from 0x80 on stays at
// 0x80 or above, so a word holding one equals no word of an ASCII name.
inline uint64_t LowerWord(uint64_t w) {
  return w | (((w + 0x003F003F003F003Full) & ~(w + 0x0025002500250025ull) & 0x0080008000800080ull) >> 2);
}

inline uint64_t LoadWord(const char16_t* s) {
  uint64_t w;
  std::memcpy(&w, s, sizeof w);
  return w;
}

// The first word of a name in ASCII lower case: its first four units, or all of a shorter
// one padded with zeros (nothing past its end is read).
inline uint64_t HeadWord(const char16_t* s, qsizetype length) {
  if (length >= 4) return LowerWord(LoadWord(s));
  uint64_t w = 0;
  if (length > 0) w = s[0];
  if (length > 1) w |= uint64_t(s[1]) << 16;
  if (length > 2) w |= uint64_t(s[2]) << 32;
  return LowerWord(w);
}

// The slot key: the first word with the length beside the first unit (bits 7 to 15 of an
// ASCII unit are free).
inline uint64_t AsciiKey(uint64_t head, qsizetype length) { return head ^ (uint64_t(length) << 7); }

// Where a name of more than four units has its further words, in order: from unit 4 on in
// steps of four while a whole step stays short of the end, then its last four units.
template <class F>
inline bool ForRestWords(const char16_t* s, qsizetype length, F&& word) {
  if (length <= 4) return true;
  qsizetype at = 4;
  for (; at + 4 < length; at += 4)
    if (!word(LowerWord(LoadWord(s + at)))) return false;
  return word(LowerWord(LoadWord(s + length - 4)));
}

bool IsAsciiName(QStringView name) {
  for (const QChar c : name)
    if (c.unicode() >= 0x80) return false;
  return true;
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
[[gnu::always_inline]] inline HRESULT CallMember(const TComMemberInfo& m, IDispatch* self, VARIANT* cells, EXCEPINFO* pExcepInfo,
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
  FReaders.clear();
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
    const size_t length = std::max<size_t>(8, std::bit_ceil(FMembers.size() * 4));
    FAsciiSlots.assign(length, TAsciiSlot());
    FAsciiShift = 64 - std::countr_zero(length);
    FAsciiWords.clear();
    for (size_t i = 0; i < FMembers.size(); ++i) AddAsciiSlot(int(i));
  } else {
    AddAsciiSlot(int(FMembers.size() - 1));
  }
}

namespace {
inline size_t AsciiSlotOf(uint64_t key, int shift) { return size_t((key * 0x9E3779B97F4A7C15ull) >> shift); }
}  // namespace

void TComInterfaceInfo::AddAsciiSlot(int index) {
  const QString& name = FMembers[size_t(index)].Name;
  const char16_t* s = QStringView(name).utf16();
  const qsizetype length = name.size();
  if (FindAscii(s, length)) return;  // an earlier one of that name
  const uint64_t head = HeadWord(s, length);
  const size_t mask = FAsciiSlots.size() - 1;
  size_t i = AsciiSlotOf(AsciiKey(head, length), FAsciiShift);
  while (FAsciiSlots[i].Index >= 0) i = (i + 1) & mask;
  FAsciiSlots[i] = {head, index, int(length), int(FAsciiWords.size())};
  ForRestWords(s, length, [this](uint64_t w) {
    FAsciiWords.push_back(w);
    return true;
  });
}

const TComMemberInfo* TComInterfaceInfo::FindAscii(const char16_t* s, qsizetype length) const {
  const uint64_t head = HeadWord(s, length);
  const TAsciiSlot* table = FAsciiSlots.data();
  const size_t mask = FAsciiSlots.size() - 1;
  for (size_t i = AsciiSlotOf(AsciiKey(head, length), FAsciiShift);; i = (i + 1) & mask) {
    const TAsciiSlot& slot = table[i];
    if (slot.Index < 0) return nullptr;
    if (slot.Head != head || slot.Length != length) continue;
    // The words after the first, as ForRestWords gives them.
    if (length > 4) {
      const uint64_t* words = FAsciiWords.data() + slot.Rest;
      qsizetype at = 4;
      while (at + 4 < length && LowerWord(LoadWord(s + at)) == *words) {
        at += 4;
        ++words;
      }
      if (at + 4 < length || LowerWord(LoadWord(s + length - 4)) != *words) continue;
    }
    return &FMembers[size_t(slot.Index)];
  }
}

void TComInterfaceInfo::IndexDispIds() {
  FDispIdStart.clear();
  FReaders.clear();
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
  FReaders.assign(FDispIdStart.size() - 1, TReader());
  for (size_t i = 0; i < FReaders.size(); ++i) {
    const TComMemberInfo* m = FindMember(DISPID(low + DISPID(i)), DISPATCH_METHOD | DISPATCH_PROPERTYGET);
    if (m && m->Params.size() == 1 && (m->Params.first().Flags & pfRetval))
      FReaders[i] = {m, m->Params.first().BaseType()};
  }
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
  if (FAsciiNames && !FAsciiSlots.empty()) {
    if (const TComMemberInfo* m = FindAscii(name.utf16(), name.size())) return m;
    if (IsAsciiName(name)) return nullptr;  // else its letters may fold to an ASCII name's
  }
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

namespace {
// The parameters named after the member's name (see GetIDsOfNames); `first` is the member.
[[gnu::noinline]] HRESULT ParameterIds(const std::vector<TComMemberInfo>& members, const TComMemberInfo& first,
                                       LPOLESTR* rgszNames, UINT cNames, DISPID* rgDispId) {
  HRESULT hr = S_OK;
  for (UINT i = 1; i < cNames; ++i) {
    const QString name = FromOle(rgszNames[i]);
    // A property's get and put share the id; a name may stand in either's parameters.
    for (const TComMemberInfo& m : members) {
      if (m.DispId != first.DispId || rgDispId[i] != DISPID_UNKNOWN) continue;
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
}  // namespace

HRESULT TComInterfaceInfo::GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames,
                                         DISPID* rgDispId) const {
  if (!rgszNames || !rgDispId) return E_INVALIDARG;
  if (cNames == 0) return S_OK;
  for (UINT i = 0; i < cNames; ++i) rgDispId[i] = DISPID_UNKNOWN;
  const char16_t* name = rgszNames[0];
  if (!name) return DISP_E_UNKNOWNNAME;
  const TComMemberInfo* member = nullptr;
  if (FAsciiNames && !FAsciiSlots.empty()) member = FindAscii(name, QtPrivate::qustrlen(name));
  if (!member) member = FindMemberByName(QStringView(name));
  if (!member) return DISP_E_UNKNOWNNAME;
  rgDispId[0] = member->DispId;
  return cNames == 1 ? S_OK : ParameterIds(FMembers, *member, rgszNames, cNames, rgDispId);
}

HRESULT TComInterfaceInfo::Invoke(IDispatch* self, DISPID dispIdMember, REFIID riid, WORD wFlags,
                                  DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                  EXCEPINFO* pExcepInfo, UINT* puArgErr,
                                  const QString& source) const {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  DISPPARAMS* dp = pDispParams ? pDispParams : &none;

  // A get without arguments, as late-bound readers call most, of a member whose one
  // parameter is the result: the member fills the caller's result in place.
  if (dp->cArgs == 0 && dp->cNamedArgs == 0 && wFlags == (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) {
    const size_t at = size_t(int64_t(dispIdMember) - FDispIdLow);
    if (at < FReaders.size() && FReaders[at].Member) {
      VARIANT cell;
      VARIANT* out = pVarResult ? pVarResult : &cell;
      ZeroOfType(out, FReaders[at].Type);
      const HRESULT hr = CallMember(*FReaders[at].Member, self, out, pExcepInfo, source, FIid);
      if (FAILED(hr) || out == &cell) {
        VariantClear(out);
      }
      return hr;
    }
  }

  if (pVarResult) InitVariant(pVarResult);
  if ((dp->cArgs && !dp->rgvarg) || dp->cNamedArgs > dp->cArgs ||
      (dp->cNamedArgs && !dp->rgdispidNamedArgs))
    return E_INVALIDARG;
  const TComMemberInfo* m = FindMember(dispIdMember, wFlags);
  if (!m) return DISP_E_MEMBERNOTFOUND;

  // The same get where no index by id is made (or another kind of call asks for it).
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
