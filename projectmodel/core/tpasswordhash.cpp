/*
 * Makes and checks salted password hashes held as base64 text. The bytes are a format byte, then
 * algorithm, iterations and salt size as big-endian 32-bit numbers, then salt and key. Hash writes
 * this layout, and Verify reads the parameters back from it and derives the key again.
 */
#include "projectmodel/core/tpasswordhash.h"
#include <QtEndian>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include "libs/platform/text/ecorvaneerror.h"

namespace passwordhash {

namespace {

constexpr char kFormat = 0x01;  // the hasher's version 3
constexpr quint32 kHmacSha512 = 2;
constexpr int kSaltSize = 16;
constexpr int kKeySize = 32;

QByteArray Derive(const QString& APassword, const QByteArray& ASalt, quint32 AIterations, int ASize) {
  const QByteArray Password = APassword.toUtf8();
  QByteArray Key(ASize, '\0');
  if (PKCS5_PBKDF2_HMAC(Password.constData(), int(Password.size()), reinterpret_cast<const unsigned char*>(ASalt.constData()),
                        int(ASalt.size()), int(AIterations), EVP_sha512(), ASize, reinterpret_cast<unsigned char*>(Key.data())) != 1)
    throw ECorvaneError(QStringLiteral("The password could not be hashed."));
  return Key;
}

void Append(QByteArray& ATo, quint32 AValue) {
  char B[4];
  qToBigEndian(AValue, B);
  ATo.append(B, 4);
}

}  // namespace

QString Hash(const QString& APassword, QByteArray ASalt) {
  if (ASalt.isEmpty()) {
    ASalt.resize(kSaltSize);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(ASalt.data()), kSaltSize) != 1)
      throw ECorvaneError(QStringLiteral("No random salt for the password hash."));
  }
  QByteArray R(1, kFormat);
  Append(R, kHmacSha512);
  Append(R, kIterations);
  Append(R, quint32(ASalt.size()));
  R += ASalt;
  R += Derive(APassword, ASalt, kIterations, kKeySize);
  // With the 16-byte salt this is 13 + 16 + 32 = 61 bytes, or 84 base64 characters.
  return QString::fromLatin1(R.toBase64());
}

bool Verify(const QString& AHash, const QString& APassword) {
  const QByteArray R = QByteArray::fromBase64(AHash.toLatin1());
  // Read checks no bounds, so the 13 header bytes must be there first.
  if (R.size() < 13 || R[0] != kFormat) return false;
  const auto Read = [&](int AAt) { return qFromBigEndian<quint32>(R.constData() + AAt); };
  const quint32 Iterations = Read(5), SaltSize = Read(9);
  // The iteration limit bounds the time one check can take; the last test leaves at least one key
  // byte.
  if (Read(1) != kHmacSha512 || Iterations == 0 || Iterations > 10000000 || SaltSize < 8 || 13 + qsizetype(SaltSize) >= R.size())
    return false;
  const QByteArray Salt = R.mid(13, SaltSize), Key = R.mid(13 + SaltSize);
  // Derives as many bytes as the stored key has, so other key sizes verify too.
  const QByteArray Derived = Derive(APassword, Salt, Iterations, int(Key.size()));
  // The comparison takes the same time wherever the bytes differ.
  return CRYPTO_memcmp(Derived.constData(), Key.constData(), size_t(Key.size())) == 0;
}

}  // namespace passwordhash
