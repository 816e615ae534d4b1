/*
 * Binds a "qz-setting" root, either from a file or from a document already parsed.
 */
#include "libs/descriptors/qzsetting.h"

IXMLQzsettingType LoadQzsetting(const QString& fileName) {
  return LoadXmlRoot<TXMLQzsettingType>(fileName, QStringLiteral("qz-setting"));
}

IXMLQzsettingType GetQzsetting(TXMLDocumentRef document) {
  return BindXmlRoot<TXMLQzsettingType>(std::move(document), QStringLiteral("qz-setting"));
}
