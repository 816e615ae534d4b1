/*
 * Opens a snippet file and binds its root as typed accessor.
 */
#include "libs/descriptors/qzcode.h"

IXMLQzcodeType LoadQzcode(const QString& fileName) {
  return LoadXmlRoot<TXMLQzcodeType>(fileName, QStringLiteral("qz-code"));
}
