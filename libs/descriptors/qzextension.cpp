/*
 * Opens an extension descriptor and binds its root as typed accessor.
 */
#include "libs/descriptors/qzextension.h"

IXMLQzextensionType LoadQzextension(const QString& fileName) {
  return LoadXmlRoot<TXMLQzextensionType>(fileName, QStringLiteral("qz-extension"));
}
