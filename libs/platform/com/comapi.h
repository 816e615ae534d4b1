#pragma once
// The functions of the COM runtime: GUID text, task memory, BSTR, VARIANT, SAFEARRAY, error
// information and the client side (CoInitialize, CoCreateInstance, ...).
#include <QString>

#include "libs/platform/com/cominterfaces.h"

// ---- GUID text: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hex digits -------------
// Number of characters written including the terminating zero (39), or 0 when cchMax is short.
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
// Task memory holding the text; free it with CoTaskMemFree.
HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz);
HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz);
// Accepts the braced form in any letter case; CO_E_CLASSSTRING for anything else.
HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid);
HRESULT IIDFromString(LPCOLESTR lpsz, IID* lpiid);
// Qt forms of the same.
QString GuidToString(REFGUID guid);
bool GuidFromString(const QString& text, GUID* guid);

void* CoTaskMemAlloc(size_t cb);
void* CoTaskMemRealloc(void* pv, size_t cb);
void CoTaskMemFree(void* pv);

// ---- BSTR -------------------------------------------------------------------------------------
BSTR SysAllocString(const OLECHAR* psz);
BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui);  // strIn may be null: ui zero chars
BSTR SysAllocStringByteLen(const char* psz, UINT len);
void SysFreeString(BSTR bstrString);
UINT SysStringLen(BSTR pbstr);  // characters; 0 for a null BSTR
UINT SysStringByteLen(BSTR bstr);
INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz);           // TRUE on success
INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len);
// Conversions to and from QString (a null BSTR is the empty string).
BSTR SysAllocQString(const QString& text);
QString BstrToQString(BSTR bstr);

// ---- VARIANT ----------------------------------------------------------------------------------
void VariantInit(VARIANT* pvarg);
// Frees what the variant owns (BSTR, interface reference, array) and leaves it VT_EMPTY.
HRESULT VariantClear(VARIANT* pvarg);
// Deep copy: a new BSTR, an added reference, a copied array. By-reference values copy the
// reference itself.
HRESULT VariantCopy(VARIANT* pvargDest, const VARIANT* pvargSrc);
// Like VariantCopy, but a by-reference source is copied as the value it refers to.
HRESULT VariantCopyInd(VARIANT* pvarDest, const VARIANT* pvargSrc);
// Conversion in the "C" locale: "." decimal point, no thousands separators, Booleans as "-1"
// and "0", or "True" and "False" with VARIANT_ALPHABOOL (text to Boolean takes both and any
// number), numbers to integers rounded half to
// even with DISP_E_OVERFLOW outside the range, text that does not convert DISP_E_TYPEMISMATCH,
// Null converts to nothing but Null and Empty. Dates as text are "YYYY-MM-DD", "HH:MM:SS" or
// both. An object converts through its default member (DISPID_VALUE) unless
// VARIANT_NOVALUEPROP. pvargDest may equal pvarSrc.
HRESULT VariantChangeType(VARIANT* pvargDest, const VARIANT* pvarSrc, USHORT wFlags, VARTYPE vt);
HRESULT VariantChangeTypeEx(VARIANT* pvargDest, const VARIANT* pvarSrc, LCID lcid, USHORT wFlags,
                            VARTYPE vt);

// ---- SAFEARRAY (element types of automation; VT_VARIANT, VT_BSTR, interfaces own their items)
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
HRESULT SafeArrayDestroy(SAFEARRAY* psa);
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut);
HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt);
UINT SafeArrayGetDim(SAFEARRAY* psa);
UINT SafeArrayGetElemsize(SAFEARRAY* psa);
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound);  // nDim from 1
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound);
// rgsabound of SafeArrayCreate: the leftmost dimension first. rgIndices of Get/PutElement: one
// index per dimension, rgIndices[0] the rightmost (least significant) one. Get copies out (a
// new BSTR, an added reference), Put copies in.
HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* rgIndices, void* pv);
HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* rgIndices, void* pv);
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);
HRESULT SafeArrayLock(SAFEARRAY* psa);
HRESULT SafeArrayUnlock(SAFEARRAY* psa);

// ---- Error information, one per thread ----------------------------------------------------------
// SetErrorInfo keeps a reference (null clears); GetErrorInfo hands it over and clears it
// (S_FALSE and null when there is none).
HRESULT SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo);
HRESULT GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo);
HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo);
// Creates and sets the thread's error information in one step.
void ComSetErrorInfo(const QString& description, const QString& source = QString(),
                     REFGUID guid = GUID_NULL, DWORD helpContext = 0);
// Takes the thread's error information: its description, or empty when there is none.
QString ComTakeErrorDescription(QString* source = nullptr);
// A readable text for an HRESULT: the code's name and number, e.g. "E_FAIL (0x80004005)".
QString ComErrorText(HRESULT hr);

// ---- Client side ------------------------------------------------------------------------------
// Per thread: the first call answers S_OK, later ones S_FALSE; each needs a CoUninitialize.
HRESULT CoInitialize(void* pvReserved);
HRESULT CoInitializeEx(void* pvReserved, DWORD dwCoInit);
void CoUninitialize();
// ProgID -> class id through HKCR\<ProgID>\Clsid (CO_E_CLASSSTRING when not registered).
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, CLSID* lpclsid);
// Class id -> ProgID through HKCR\CLSID\{...}\ProgID; task memory (REGDB_E_CLASSNOTREG).
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);
// Finds HKCR\CLSID\{clsid}\InprocServer32, loads that library once per process and asks its
// DllGetClassObject. Every failure sets the thread's error information with a description.
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void* pvReserved, REFIID riid,
                         void** ppv);
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid,
                         void** ppv);
// Unloads the loaded server libraries whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();

// Qt conveniences over the same: a ProgID or a braced class id.
HRESULT ComClassIdFromText(const QString& progIdOrClsid, CLSID* clsid);
HRESULT ComCreateObject(const QString& progIdOrClsid, REFIID riid, void** ppv);
