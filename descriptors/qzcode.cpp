/*
 * Maps a snippet's properties to XML: the short facts are attributes of the root element, while
 * description, code and globalcode are child elements whose text holds the value.
 */
#include "descriptors/qzcode.h"

#include "descriptors/xmlbindingmacros.h"

XML_TEXT_ATTR(TXMLQzcodeType, Name, "name")
XML_TEXT_ATTR(TXMLQzcodeType, Version, "version")
XML_TEXT_ATTR(TXMLQzcodeType, Type, "type")
XML_TEXT_ATTR(TXMLQzcodeType, For, "for")
XML_TEXT_ATTR(TXMLQzcodeType, Author, "author")
XML_TEXT_CHILD(TXMLQzcodeType, Description, "description")
XML_TEXT_CHILD(TXMLQzcodeType, Code, "code")
XML_TEXT_CHILD(TXMLQzcodeType, Globalcode, "globalcode")

IXMLQzcodeType LoadQzcode(const QString& fileName) {
  return LoadXmlRoot<TXMLQzcodeType>(fileName, QStringLiteral("qz-code"));
}
