#include <cstdlib>
#include <cstring>
#include <limits>

#include "libs/platform/com/comapi.h"

namespace {
// Layout: [uint32 byte length][characters][16-bit zero]. The BSTR points at the characters.
constexpr size_t kHeader = sizeof(uint32_t);

size_t OleLength(const OLECHAR* s) {
  size_t n = 0;
  if (s)
    while (s[n]) ++n;
  return n;
}

BSTR AllocBytes(const void* data, size_t bytes) {
  if (bytes > std::numeric_limits<uint32_t>::max() - 16) return nullptr;
  // Two zero bytes after an odd byte length as well, so the text always ends in a zero char.
  char* block = static_cast<char*>(std::malloc(kHeader + bytes + 3));
  if (!block) return nullptr;
  const uint32_t length = uint32_t(bytes);
  std::memcpy(block, &length, kHeader);
  if (data) {
    std::memcpy(block + kHeader, data, bytes);
  } else {
    std::memset(block + kHeader, 0, bytes);
  }
  std::memset(block + kHeader + bytes, 0, 3);
  return reinterpret_cast<BSTR>(block + kHeader);
}

char* Block(BSTR b) { return reinterpret_cast<char*>(b) - kHeader; }
}  // namespace

BSTR SysAllocString(const OLECHAR* psz) {
  if (!psz) return nullptr;
  return AllocBytes(psz, OleLength(psz) * sizeof(OLECHAR));
}

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
  return AllocBytes(strIn, size_t(ui) * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(const char* psz, UINT len) { return AllocBytes(psz, len); }

void SysFreeString(BSTR bstrString) {
  if (bstrString) std::free(Block(bstrString));
}

UINT SysStringByteLen(BSTR bstr) {
  if (!bstr) return 0;
  uint32_t length;
  std::memcpy(&length, Block(bstr), kHeader);
  return length;
}

UINT SysStringLen(BSTR pbstr) { return SysStringByteLen(pbstr) / sizeof(OLECHAR); }

INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len) {
  if (!pbstr) return FALSE;
  // psz may point into the old string, so the new one is made before the old one goes.
  BSTR fresh = SysAllocStringLen(psz, len);
  if (!fresh) return FALSE;
  SysFreeString(*pbstr);
  *pbstr = fresh;
  return TRUE;
}

INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz) {
  return SysReAllocStringLen(pbstr, psz, UINT(OleLength(psz)));
}

BSTR SysAllocQString(const QString& text) {
  return AllocBytes(text.constData(), size_t(text.size()) * sizeof(OLECHAR));
}

QString BstrToQString(BSTR bstr) {
  if (!bstr) return QString();
  return QString::fromUtf16(bstr, qsizetype(SysStringLen(bstr)));
}
