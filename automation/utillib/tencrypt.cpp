/*
 * Both methods pass their text to one helper and differ only in the algorithm they name.
 */
#include "automation/utillib/tencrypt.h"

#include <QCryptographicHash>

#include "automation/utillib/qzutilslibrary.h"

namespace {
// Hex digits fit Latin-1, so the conversion loses nothing: the 20 bytes of SHA-1 give 40
// characters, the 16 of MD5 give 32.
BSTR Digest(BSTR AString, QCryptographicHash::Algorithm AAlgorithm) {
  return SysAllocQString(QString::fromLatin1(
      QCryptographicHash::hash(BstrToQString(AString).toUtf8(), AAlgorithm).toHex()));
}
}  // namespace

TEncrypt::TEncrypt() : TComObject(QzUtilsLibrary().Class(CLSID_Encrypt)) {}

HRESULT TEncrypt::SHA1Encrypt(BSTR AString, BSTR* Result) {
  return Guard([&] {
    CheckPointer(Result);
    *Result = Digest(AString, QCryptographicHash::Sha1);
  });
}

HRESULT TEncrypt::MD5Encrypt(BSTR AString, BSTR* Result) {
  return Guard([&] {
    CheckPointer(Result);
    *Result = Digest(AString, QCryptographicHash::Md5);
  });
}
