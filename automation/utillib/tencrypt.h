#pragma once
// The Encrypt class: SHA-1 and MD5 digests of a text (its UTF-8 bytes), as lower-case hex.
#include "libs/platform/com/tcomobject.h"
#include "automation/utillib/qzutilsinterfaces.h"

class TEncrypt : public TComObject<IEncrypt> {
 public:
  TEncrypt();
  HRESULT STDMETHODCALLTYPE SHA1Encrypt(BSTR AString, BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE MD5Encrypt(BSTR AString, BSTR* Result) override;
};
