#pragma once
// Password hashes in the form ASP.NET Core's PasswordHasher reads and verifies (its version 3:
// PBKDF2 with HMAC-SHA512, a random salt), so that a generated site holds only the hash of a
// password the project keeps among its secrets.
#include <QByteArray>
#include <QString>

namespace passwordhash {

constexpr int kIterations = 100000;

// The hash of APassword with ASalt (16 random bytes when empty), as base64 text.
QString Hash(const QString& APassword, QByteArray ASalt = {});
// Whether AHash (as Hash writes it) is the hash of APassword.
bool Verify(const QString& AHash, const QString& APassword);

}  // namespace passwordhash
