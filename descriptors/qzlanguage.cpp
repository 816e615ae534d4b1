/*
 * Opens a language file and binds its qz-language root to TXMLQzlanguageType.
 */
#include "descriptors/qzlanguage.h"

IXMLQzlanguageType LoadQzlanguage(const QString& fileName) {
  return LoadXmlRoot<TXMLQzlanguageType>(fileName, QStringLiteral("qz-language"));
}
