/*
 * Holds at most one error object per thread and turns HRESULT codes into readable text. A failing
 * call builds a TErrorObject through ComSetErrorInfo, which hands it to SetErrorInfo; the caller
 * later collects it through GetErrorInfo or ComTakeErrorDescription, and that empties the slot.
 * Changes to the slot go through ExchangeThreadErrorInfo, so that the process-wide count of
 * threads with an error stays in step with the slots. The slot owns one reference to its object,
 * released on replacement or when the thread ends.
 */
#include <QMutex>
#include <atomic>
#include <utility>

#include "libs/platform/com/comapi.h"

namespace {
// The error object that CreateErrorInfo hands out: written through ICreateErrorInfo, read
// through IErrorInfo.
class TErrorObject final : public IErrorInfo, public ICreateErrorInfo {
public:
  // Both bases derive from IUnknown, so the identity pointer has to be chosen: IID_IUnknown
  // answers with the IErrorInfo side whichever interface was asked. COM clients compare that
  // pointer to tell whether two interfaces belong to one object.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IErrorInfo) {
      *ppv = static_cast<IErrorInfo*>(this);
    } else if (riid == IID_ICreateErrorInfo) {
      *ppv = static_cast<ICreateErrorInfo*>(this);
    } else {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++FRefCount; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The new count is kept in a local because FRefCount no longer exists after the delete.
    const ULONG left = --FRefCount;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE GetGUID(GUID* pGUID) override {
    if (!pGUID) return E_INVALIDARG;
    *pGUID = FGuid;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSource(BSTR* p) override { return Give(FSource, p); }
  HRESULT STDMETHODCALLTYPE GetDescription(BSTR* p) override { return Give(FDescription, p); }
  HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* p) override { return Give(FHelpFile, p); }
  HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* p) override {
    if (!p) return E_INVALIDARG;
    *p = FHelpContext;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetGUID(REFGUID rguid) override {
    FGuid = rguid;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSource(LPOLESTR s) override { return Take(s, FSource); }
  HRESULT STDMETHODCALLTYPE SetDescription(LPOLESTR s) override { return Take(s, FDescription); }
  HRESULT STDMETHODCALLTYPE SetHelpFile(LPOLESTR s) override { return Take(s, FHelpFile); }
  HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD c) override {
    FHelpContext = c;
    return S_OK;
  }

private:
  // Allocates a new BSTR on each call; it belongs to the caller, who frees it with SysFreeString
  // as ComTakeErrorDescription does.
  static HRESULT Give(const QString& value, BSTR* out) {
    if (!out) return E_INVALIDARG;
    *out = SysAllocQString(value);
    return S_OK;
  }
  // The text is copied, so the caller's buffer may go away after the call; null empties the field.
  static HRESULT Take(LPOLESTR s, QString& into) {
    into = s ? QString::fromUtf16(s) : QString();
    return S_OK;
  }

  // Starts at one: that reference belongs to whoever called CreateErrorInfo.
  std::atomic<ULONG> FRefCount{1};
  GUID FGuid = GUID_NULL;
  QString FSource;
  QString FDescription;
  QString FHelpFile;
  DWORD FHelpContext = 0;
};

// The thread's error information. A plain pointer, so that reading it needs no guard of a
// per-thread object (every Invoke clears it); the cleanup object that releases it when the
// thread ends is made when a first one is set.
thread_local IErrorInfo* ThreadErrorInfo = nullptr;
// The threads whose error information is set. While there are none, clearing it has nothing
// to do and needs no look at the thread's own: a thread that set one counts itself first.
std::atomic<int> ThreadsWithErrorInfo{0};

// Stores the thread's error information and keeps the count; gives the one it replaces.
IErrorInfo* ExchangeThreadErrorInfo(IErrorInfo* info) {
  // No reference is added or released here: the one behind `info` passes to the slot and the one
  // behind the result to the caller. The count moves only between empty and set, so replacing one
  // error by another leaves it alone.
  IErrorInfo* old = std::exchange(ThreadErrorInfo, info);
  if (!old && info) ThreadsWithErrorInfo.fetch_add(1, std::memory_order_relaxed);
  if (old && !info) ThreadsWithErrorInfo.fetch_sub(1, std::memory_order_relaxed);
  return old;
}

// The destructor runs at thread end and drops an error that nobody collected.
struct TThreadErrorCleanup {
  ~TThreadErrorCleanup() {
    if (IErrorInfo* info = ExchangeThreadErrorInfo(nullptr)) info->Release();
  }
  // Empty on purpose: a thread_local object with a destructor is set up when the thread first uses
  // it, and this call is that use.
  void Arm() {}
};
thread_local TThreadErrorCleanup ThreadErrorCleanup;

LPOLESTR Ole(const QString& s) {
  return const_cast<LPOLESTR>(reinterpret_cast<const OLECHAR*>(s.utf16()));
}
}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo) {
  if (!pperrinfo) return E_INVALIDARG;
  *pperrinfo = new TErrorObject;
  return S_OK;
}

HRESULT SetErrorInfo(ULONG, IErrorInfo* perrinfo) {
  // Relaxed order is enough because a thread always sees its own increment: if its slot is set, it
  // cannot read zero here. Counts from other threads merely send it down the longer path.
  if (!perrinfo && ThreadsWithErrorInfo.load(std::memory_order_relaxed) == 0) return S_OK;
  if (perrinfo) {
    // Taken before the old object is released, so setting the object that is already stored cannot
    // destroy it.
    perrinfo->AddRef();
    ThreadErrorCleanup.Arm();
  }
  if (IErrorInfo* old = ExchangeThreadErrorInfo(perrinfo)) old->Release();
  return S_OK;
}

// Moves the slot's reference to the caller, who must release it. A second call in a row therefore
// finds nothing and answers S_FALSE with a null pointer.
HRESULT GetErrorInfo(ULONG, IErrorInfo** pperrinfo) {
  if (!pperrinfo) return E_INVALIDARG;
  *pperrinfo = ExchangeThreadErrorInfo(nullptr);
  return *pperrinfo ? S_OK : S_FALSE;
}

void ComSetErrorInfo(const QString& description, const QString& source, REFGUID guid,
                     DWORD helpContext) {
  ICreateErrorInfo* create = nullptr;
  if (FAILED(CreateErrorInfo(&create))) return;
  create->SetDescription(Ole(description));
  create->SetSource(Ole(source));
  create->SetGUID(guid);
  create->SetHelpContext(helpContext);
  IErrorInfo* info = nullptr;
  // The references run 1 after creation, 2 after this query, 3 once the thread holds it; the two
  // releases below leave 1, the thread's own.
  if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
    SetErrorInfo(0, info);
    info->Release();
  }
  create->Release();
}

QString ComTakeErrorDescription(QString* source) {
  IErrorInfo* info = nullptr;
  // Cleared first, so that a caller reusing a string does not see an older source when no error is
  // set.
  if (source) source->clear();
  // Reading consumes the error: the description and the source must be fetched in the same call,
  // since a later one finds the slot empty.
  if (GetErrorInfo(0, &info) != S_OK || !info) return QString();
  BSTR text = nullptr;
  info->GetDescription(&text);
  QString description = BstrToQString(text);
  SysFreeString(text);
  if (source) {
    BSTR src = nullptr;
    info->GetSource(&src);
    *source = BstrToQString(src);
    SysFreeString(src);
  }
  info->Release();
  return description;
}

QString ComErrorText(HRESULT hr) {
  struct TName {
    HRESULT Code;
    const char* Name;
  };
  static const TName names[] = {
      {S_OK, "S_OK"},
      {S_FALSE, "S_FALSE"},
      {E_NOTIMPL, "E_NOTIMPL"},
      {E_NOINTERFACE, "E_NOINTERFACE"},
      {E_POINTER, "E_POINTER"},
      {E_ABORT, "E_ABORT"},
      {E_FAIL, "E_FAIL"},
      {E_UNEXPECTED, "E_UNEXPECTED"},
      {E_ACCESSDENIED, "E_ACCESSDENIED"},
      {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
      {E_INVALIDARG, "E_INVALIDARG"},
      {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION"},
      {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE"},
      {REGDB_E_READREGDB, "REGDB_E_READREGDB"},
      {REGDB_E_WRITEREGDB, "REGDB_E_WRITEREGDB"},
      {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
      {SELFREG_E_TYPELIB, "SELFREG_E_TYPELIB"},
      {SELFREG_E_CLASS, "SELFREG_E_CLASS"},
      {CO_E_NOTINITIALIZED, "CO_E_NOTINITIALIZED"},
      {CO_E_CLASSSTRING, "CO_E_CLASSSTRING"},
      {CO_E_DLLNOTFOUND, "CO_E_DLLNOTFOUND"},
      {CO_E_ERRORINDLL, "CO_E_ERRORINDLL"},
      {RPC_E_CHANGED_MODE, "RPC_E_CHANGED_MODE"},
      {DISP_E_UNKNOWNINTERFACE, "DISP_E_UNKNOWNINTERFACE"},
      {DISP_E_MEMBERNOTFOUND, "DISP_E_MEMBERNOTFOUND"},
      {DISP_E_PARAMNOTFOUND, "DISP_E_PARAMNOTFOUND"},
      {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH"},
      {DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME"},
      {DISP_E_NONAMEDARGS, "DISP_E_NONAMEDARGS"},
      {DISP_E_BADVARTYPE, "DISP_E_BADVARTYPE"},
      {DISP_E_EXCEPTION, "DISP_E_EXCEPTION"},
      {DISP_E_OVERFLOW, "DISP_E_OVERFLOW"},
      {DISP_E_BADINDEX, "DISP_E_BADINDEX"},
      {DISP_E_UNKNOWNLCID, "DISP_E_UNKNOWNLCID"},
      {DISP_E_ARRAYISLOCKED, "DISP_E_ARRAYISLOCKED"},
      {DISP_E_BADPARAMCOUNT, "DISP_E_BADPARAMCOUNT"},
      {DISP_E_PARAMNOTOPTIONAL, "DISP_E_PARAMNOTOPTIONAL"},
      {DISP_E_DIVBYZERO, "DISP_E_DIVBYZERO"},
      {TYPE_E_ELEMENTNOTFOUND, "TYPE_E_ELEMENTNOTFOUND"},
  };
  // The unsigned cast prints a negative failure code as eight digits. toUpper also changes the
  // prefix, so 0x8000ffff becomes 0X8000FFFF and then 0x8000FFFF; no hex digit is an X, so only
  // the prefix is replaced.
  const QString number = QStringLiteral("0x%1").arg(uint32_t(hr), 8, 16, QLatin1Char('0')).toUpper()
                             .replace(QLatin1String("0X"), QLatin1String("0x"));
  // A listed code gives its name and number, such as "S_FALSE (0x00000001)"; others give the
  // number alone.
  for (const TName& n : names)
    if (n.Code == hr) return QStringLiteral("%1 (%2)").arg(QLatin1String(n.Name), number);
  return number;
}
