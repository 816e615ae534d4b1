#include "descriptors/qzlanguage.h"

#include "descriptors/xmlbindingmacros.h"

TXMLQzlanguageType::TXMLQzlanguageType(TXMLDocumentRef document, const QDomElement& element)
    : TXMLNodeCollection(std::move(document), element, QStringLiteral("phrase")) {}
XML_TEXT_ATTR(TXMLQzlanguageType, Date, "date")
XML_TEXT_ATTR(TXMLQzlanguageType, Version, "version")
XML_TEXT_ATTR(TXMLQzlanguageType, Id, "id")
XML_TEXT_ATTR(TXMLQzlanguageType, Name, "name")
XML_TEXT_ATTR(TXMLQzlanguageType, Desc, "desc")
XML_TEXT_ATTR(TXMLQzlanguageType, Author, "author")
XML_ITEMS(TXMLQzlanguageType, Phrase, TXMLPhraseType)

XML_TEXT_ATTR(TXMLPhraseType, Id, "id")
XML_TEXT_ATTR(TXMLPhraseType, Value, "value")
XML_TEXT_ATTR(TXMLPhraseType, Client, "client")

IXMLQzlanguageType LoadQzlanguage(const QString& fileName) {
  return LoadXmlRoot<TXMLQzlanguageType>(fileName, QStringLiteral("qz-language"));
}
