// The client side: apartments per thread, class lookup in the registry, loading server
// libraries once per process.
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <atomic>
#include <dlfcn.h>
#include <exception>

#include "libs/platform/com/comapi.h"
#include "libs/platform/com/comserver.h"
#include "libs/platform/registry/tregistry.h"

namespace {
// Successful initialisations of this thread that are still open; CoGetClassObject refuses to work
// while it is zero.
thread_local int ThreadInitCount = 0;
// Set by the outermost initialisation and compared by nested ones; its value has no effect while
// ThreadInitCount is zero.
thread_local DWORD ThreadModel = COINIT_APARTMENTTHREADED;
// The sum of the open initialisations of all threads; its return to zero makes CoUninitialize look
// for libraries to unload.
std::atomic<int> ProcessInitCount{0};

// GetClassObject is set in each cached entry, since LoadServer rejects a library without it.
// CanUnloadNow may be null, and such a library stays loaded.
struct TLoadedLibrary {
  void* Handle = nullptr;
  TDllGetClassObject GetClassObject = nullptr;
  TDllCanUnloadNow CanUnloadNow = nullptr;
};

// Guards Libraries(). Both are function statics, made on first use, so they do not depend on the
// order in which global objects are initialised.
QMutex& LibraryMutex() {
  static QMutex mutex;
  return mutex;
}
QHash<QString, TLoadedLibrary>& Libraries() {
  static QHash<QString, TLoadedLibrary> libraries;
  return libraries;
}

// Records the description for this thread and passes the code through, so that a failure can be
// reported and returned in one statement.
HRESULT Fail(HRESULT hr, const QString& description) {
  ComSetErrorInfo(description, QStringLiteral("COM"));
  return hr;
}

// Reads the default value of a key of HKEY_CLASSES_ROOT; false when the key is missing.
bool ReadClassesValue(const QString& key, QString* value, HRESULT* error) {
  // A false result has two meanings: `error` left as the caller set it means the key is missing, a
  // failure code means the registry could not be read. Callers therefore start `error` at S_OK and
  // test it first.
  try {
    TRegistry reg(HKEY_CLASSES_ROOT);
    if (!reg.OpenKeyReadOnly(key)) return false;
    *value = reg.ReadString(QString());
    reg.CloseKey();
    return true;
  } catch (const std::exception& e) {
    *error = Fail(REGDB_E_READREGDB, QStringLiteral("The registry cannot be read: %1").arg(QString::fromUtf8(e.what())));
    return false;
  }
}

// The loaded library of that path, loading it on first use.
HRESULT LoadServer(const QString& path, TLoadedLibrary* out) {
  // Held from the lookup to the insertion, so two threads asking for one path cannot both load and
  // insert it.
  QMutexLocker lock(&LibraryMutex());
  auto it = Libraries().constFind(path);
  if (it != Libraries().constEnd()) {
    *out = *it;
    return S_OK;
  }
  if (!QFileInfo(path).isFile())
    return Fail(CO_E_DLLNOTFOUND, QStringLiteral("The server library \"%1\" does not exist").arg(path));
  // RTLD_NOW reports unresolved symbols here instead of at some later call; RTLD_LOCAL keeps a
  // server's symbols, whose entry points share their names with other servers, out of the global
  // scope.
  void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror clears its message when read, so it is called once and kept.
    const char* why = dlerror();
    return Fail(CO_E_DLLNOTFOUND, QStringLiteral("The server library \"%1\" cannot be loaded: %2")
                                      .arg(path, QString::fromLocal8Bit(why ? why : "")));
  }
  TLoadedLibrary lib;
  lib.Handle = handle;
  lib.GetClassObject = reinterpret_cast<TDllGetClassObject>(dlsym(handle, "DllGetClassObject"));
  lib.CanUnloadNow = reinterpret_cast<TDllCanUnloadNow>(dlsym(handle, "DllCanUnloadNow"));
  if (!lib.GetClassObject) {
    dlclose(handle);
    return Fail(CO_E_ERRORINDLL,
                QStringLiteral("The library \"%1\" is no COM server: it lacks DllGetClassObject").arg(path));
  }
  Libraries().insert(path, lib);
  *out = lib;
  return S_OK;
}
}  // namespace

HRESULT CoInitializeEx(void*, DWORD dwCoInit) {
  if (ThreadInitCount > 0) {
    // Only the apartment bit is compared. A thread that began as apartment threaded and now asks
    // for the other model gets RPC_E_CHANGED_MODE; the counts stay as they were, so that call must
    // not be paired with CoUninitialize.
    if ((ThreadModel & COINIT_APARTMENTTHREADED) != (dwCoInit & COINIT_APARTMENTTHREADED))
      return RPC_E_CHANGED_MODE;
    ++ThreadInitCount;
    ++ProcessInitCount;
    // S_FALSE is still a success that was counted and needs its own CoUninitialize.
    return S_FALSE;
  }
  ThreadModel = dwCoInit;
  ThreadInitCount = 1;
  ++ProcessInitCount;
  return S_OK;
}

HRESULT CoInitialize(void* pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize() {
  if (ThreadInitCount == 0) return;
  --ThreadInitCount;
  // The atomic decrement lets just one thread see zero: with two threads initialised once each,
  // the count goes 2, 1, 0 and the second one frees.
  if (--ProcessInitCount == 0) CoFreeUnusedLibraries();
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, CLSID* lpclsid) {
  if (!lpszProgID || !lpclsid) return E_INVALIDARG;
  *lpclsid = CLSID_NULL;
  const QString progId = QString::fromUtf16(lpszProgID);
  // The name becomes part of a key path, where a backslash would lead to a different, deeper key.
  if (progId.isEmpty() || progId.contains(u'\\'))
    return Fail(CO_E_CLASSSTRING, QStringLiteral("Invalid ProgID \"%1\"").arg(progId));
  QString text;
  HRESULT error = S_OK;
  if (!ReadClassesValue(progId + QStringLiteral("\\Clsid"), &text, &error))
    return FAILED(error) ? error
                         : Fail(CO_E_CLASSSTRING, QStringLiteral("The ProgID \"%1\" is not registered").arg(progId));
  if (!GuidFromString(text, lpclsid))
    return Fail(CO_E_CLASSSTRING,
                QStringLiteral("The ProgID \"%1\" names an invalid class id \"%2\"").arg(progId, text));
  return S_OK;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID) {
  if (!lplpszProgID) return E_INVALIDARG;
  *lplpszProgID = nullptr;
  QString text;
  HRESULT error = S_OK;
  const QString key = QStringLiteral("CLSID\\%1\\ProgID").arg(GuidToString(clsid));
  if (!ReadClassesValue(key, &text, &error) || text.isEmpty())
    return FAILED(error) ? error
                         : Fail(REGDB_E_CLASSNOTREG,
                                QStringLiteral("The class %1 has no ProgID registered").arg(GuidToString(clsid)));
  // Includes the terminator that utf16() supplies: 5 characters take 12 bytes. The caller frees
  // the block with CoTaskMemFree.
  const size_t bytes = size_t(text.size() + 1) * sizeof(OLECHAR);
  *lplpszProgID = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
  if (!*lplpszProgID) return E_OUTOFMEMORY;
  std::memcpy(*lplpszProgID, text.utf16(), bytes);
  return S_OK;
}

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void*, REFIID riid, void** ppv) {
  if (!ppv) return E_INVALIDARG;
  *ppv = nullptr;
  if (ThreadInitCount == 0)
    return Fail(CO_E_NOTINITIALIZED, QStringLiteral("CoInitialize has not been called on this thread"));
  if (!(dwClsContext & CLSCTX_INPROC_SERVER))
    return Fail(REGDB_E_CLASSNOTREG, QStringLiteral("Only in-process servers are supported"));
  const QString clsid = GuidToString(rclsid);
  QString path;
  HRESULT error = S_OK;
  if (!ReadClassesValue(QStringLiteral("CLSID\\%1\\InprocServer32").arg(clsid), &path, &error))
    return FAILED(error) ? error
                         : Fail(REGDB_E_CLASSNOTREG, QStringLiteral("Class not registered: %1").arg(clsid));
  if (path.isEmpty())
    return Fail(REGDB_E_CLASSNOTREG, QStringLiteral("The class %1 names no server library").arg(clsid));
  TLoadedLibrary lib;
  const HRESULT hr = LoadServer(path, &lib);
  if (FAILED(hr)) return hr;
  // LoadServer has released the mutex by now, so the server may itself create objects of other
  // classes while it answers.
  const HRESULT got = lib.GetClassObject(rclsid, riid, ppv);
  // Other failures pass through unchanged, without replacing error information the server may have
  // set.
  if (got == CLASS_E_CLASSNOTAVAILABLE)
    return Fail(got, QStringLiteral("The server library \"%1\" does not offer the class %2").arg(path, clsid));
  return got;
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid,
                         void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory,
                                reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  hr = factory->CreateInstance(pUnkOuter, riid, ppv);
  // The factory is needed for this one creation only and is released whether or not it succeeded;
  // the instance holds its own reference.
  factory->Release();
  if (hr == E_NOINTERFACE)
    return Fail(hr, QStringLiteral("The class %1 does not offer the interface %2")
                        .arg(GuidToString(rclsid), GuidToString(riid)));
  return hr;
}

void CoFreeUnusedLibraries() {
  QMutexLocker lock(&LibraryMutex());
  for (auto it = Libraries().begin(); it != Libraries().end();) {
    // S_OK is the server's word that nothing of it is in use. The entry is erased along with the
    // dlclose, since its function pointers are dead from then on; the next request loads the
    // library again.
    if (it->CanUnloadNow && it->CanUnloadNow() == S_OK) {
      dlclose(it->Handle);
      it = Libraries().erase(it);
    } else {
      ++it;
    }
  }
}

HRESULT ComClassIdFromText(const QString& progIdOrClsid, CLSID* clsid) {
  if (!clsid) return E_INVALIDARG;
  // An opening brace decides for a class id, so malformed braced text is reported as such and not
  // looked up as a ProgID.
  if (progIdOrClsid.startsWith(u'{')) {
    if (GuidFromString(progIdOrClsid, clsid)) return S_OK;
    return Fail(CO_E_CLASSSTRING, QStringLiteral("Invalid class id \"%1\"").arg(progIdOrClsid));
  }
  return CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(progIdOrClsid.utf16()), clsid);
}

HRESULT ComCreateObject(const QString& progIdOrClsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  CLSID clsid;
  const HRESULT hr = ComClassIdFromText(progIdOrClsid, &clsid);
  if (FAILED(hr)) return hr;
  return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, riid, ppv);
}
