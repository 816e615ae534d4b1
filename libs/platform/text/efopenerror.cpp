/*
 * Builds the one text that the base class then gives out both as Message() and as what().
 */
#include "libs/platform/text/efopenerror.h"

namespace {
QString Text(const QString& fileName, const QString& reason) {
  return QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason);
}
}  // namespace

EFOpenError::EFOpenError(const QString& fileName, const QString& reason)
    : ECorvaneError(Text(fileName, reason)), FFileName(fileName) {}
