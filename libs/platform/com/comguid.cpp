/*
 * Converts GUIDs to and from their 38-character braced text and supplies the COM task allocator.
 * Parsing goes through ParseGuid and formatting through GuidToString, so the exported functions
 * differ only in their buffers and error codes. Text from StringFromCLSID comes from
 * CoTaskMemAlloc and is the caller's to free with CoTaskMemFree.
 */
#include <QByteArray>
#include <cstdlib>
#include <cstring>
#include <string>

#include "libs/platform/com/comapi.h"

namespace {
int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Reads `digits` hex digits at text[pos]; false on anything else.
bool ReadHex(const char16_t* text, int pos, int digits, uint64_t* value) {
  uint64_t v = 0;
  for (int i = 0; i < digits; ++i) {
    const int h = HexValue(text[pos + i]);
    if (h < 0) return false;
    // Each digit shifts the earlier ones up four bits: "1F" gives 1, then 16 + 15 = 31.
    v = (v << 4) | uint64_t(h);
  }
  *value = v;
  return true;
}

bool ParseGuid(const char16_t* s, qsizetype length, GUID* out) {
  // Checking the length first keeps the fixed positions inside the text: braces at 0 and 37,
  // dashes at 9, 14, 19 and 24.
  if (!s || length != 38 || s[0] != u'{' || s[37] != u'}' || s[9] != u'-' || s[14] != u'-' ||
      s[19] != u'-' || s[24] != u'-')
    return false;
  uint64_t v = 0;
  // Filled apart from `out`, which stays untouched when a later digit turns out to be invalid.
  GUID g;
  if (!ReadHex(s, 1, 8, &v)) return false;
  g.Data1 = uint32_t(v);
  if (!ReadHex(s, 10, 4, &v)) return false;
  g.Data2 = uint16_t(v);
  if (!ReadHex(s, 15, 4, &v)) return false;
  g.Data3 = uint16_t(v);
  for (int i = 0; i < 2; ++i) {
    if (!ReadHex(s, 20 + 2 * i, 2, &v)) return false;
    g.Data4[i] = uint8_t(v);
  }
  for (int i = 0; i < 6; ++i) {
    if (!ReadHex(s, 25 + 2 * i, 2, &v)) return false;
    g.Data4[2 + i] = uint8_t(v);
  }
  *out = g;
  return true;
}

}  // namespace

QString GuidToString(REFGUID g) {
  // Room for 38 characters and the terminator.
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                unsigned(g.Data1), unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1],
                g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return QString::fromLatin1(buffer);
}

bool GuidFromString(const QString& text, GUID* guid) {
  if (!guid) return false;
  return ParseGuid(reinterpret_cast<const char16_t*>(text.constData()), text.size(), guid);
}

int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
  // The 39 counts the terminator, as the result does; a smaller buffer gets nothing written and
  // the answer 0.
  if (!lpsz || cchMax < 39) return 0;
  const QString text = GuidToString(rguid);
  std::memcpy(lpsz, text.constData(), 38 * sizeof(OLECHAR));
  lpsz[38] = 0;
  return 39;
}

HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz) {
  if (!lplpsz) return E_INVALIDARG;
  *lplpsz = static_cast<LPOLESTR>(CoTaskMemAlloc(39 * sizeof(OLECHAR)));
  if (!*lplpsz) return E_OUTOFMEMORY;
  StringFromGUID2(rclsid, *lplpsz, 39);
  return S_OK;
}

HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz) { return StringFromCLSID(rclsid, lplpsz); }

HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid) {
  if (!pclsid) return E_INVALIDARG;
  if (!lpsz || !*lpsz) {  // an empty text is the null class id
    *pclsid = CLSID_NULL;
    return S_OK;
  }
  if (!ParseGuid(lpsz, qsizetype(std::char_traits<OLECHAR>::length(lpsz)), pclsid)) return CO_E_CLASSSTRING;
  return S_OK;
}

HRESULT IIDFromString(LPCOLESTR lpsz, IID* lpiid) {
  // Only the code for malformed text is changed; empty or null text still yields the null id with
  // S_OK.
  const HRESULT hr = CLSIDFromString(lpsz, lpiid);
  return hr == CO_E_CLASSSTRING ? E_INVALIDARG : hr;
}

// A size of zero asks for one byte, so a null result means failure only. In the reallocation it
// also avoids realloc with size zero, which may free the block.
void* CoTaskMemAlloc(size_t cb) { return std::malloc(cb ? cb : 1); }
void* CoTaskMemRealloc(void* pv, size_t cb) { return std::realloc(pv, cb ? cb : 1); }
void CoTaskMemFree(void* pv) { std::free(pv); }
