/*
 * Opens a code-base file and binds its root as typed accessor.
 */
#include "libs/descriptors/pellumcodebase.h"

IXMLPellumcodebaseType LoadPellumcodebase(const QString& fileName) {
  return LoadXmlRoot<TXMLPellumcodebaseType>(fileName, QStringLiteral("corvane.codebase"));
}
