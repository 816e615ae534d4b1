/*
 * Binds setting definitions in three levels, where the root and the sections are collections and
 * the settings are leaves. The root can come from a file or from a document already in memory, and
 * both ways ask for the same root tag, so the accessors behave alike afterwards.
 */
#include "descriptors/qzsetting.h"

#include "descriptors/xmlbindingmacros.h"

TXMLQzsettingType::TXMLQzsettingType(TXMLDocumentRef document, const QDomElement& element)
    : TXMLNodeCollection(std::move(document), element, QStringLiteral("section")) {}
XML_TEXT_ATTR(TXMLQzsettingType, Name, "name")
XML_TEXT_ATTR(TXMLQzsettingType, Version, "version")
XML_TEXT_ATTR(TXMLQzsettingType, Author, "author")
XML_ITEMS(TXMLQzsettingType, Section, TXMLSectionType)

TXMLSectionType::TXMLSectionType(TXMLDocumentRef document, const QDomElement& element)
    : TXMLNodeCollection(std::move(document), element, QStringLiteral("setting")) {}
XML_TEXT_ATTR(TXMLSectionType, Name, "name")
XML_ITEMS(TXMLSectionType, Setting, TXMLSettingType)

XML_TEXT_ATTR(TXMLSettingType, Name, "name")
XML_TEXT_ATTR(TXMLSettingType, Id, "id")
XML_TEXT_ATTR(TXMLSettingType, Options, "options")
XML_REAL_ATTR(TXMLSettingType, Min, "min")
XML_REAL_ATTR(TXMLSettingType, Max, "max")
XML_TEXT_ATTR(TXMLSettingType, Type, "type")
XML_TEXT_ATTR(TXMLSettingType, Value, "value")

IXMLQzsettingType LoadQzsetting(const QString& fileName) {
  return LoadXmlRoot<TXMLQzsettingType>(fileName, QStringLiteral("qz-setting"));
}

// Takes the document reference by value and moves it on, so a caller that still needs the document
// keeps its own reference by passing a copy.
IXMLQzsettingType GetQzsetting(TXMLDocumentRef document) {
  return BindXmlRoot<TXMLQzsettingType>(std::move(document), QStringLiteral("qz-setting"));
}
