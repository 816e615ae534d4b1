#pragma once
// Binding of setting-definition documents: "qz-setting" over "section" over "setting".
#include "libs/descriptors/txmlnode.h"
#include "libs/descriptors/xmlbindingmacros.h"

class TXMLQzsettingType;
class TXMLSectionType;
class TXMLSettingType;
using IXMLQzsettingType = std::shared_ptr<TXMLQzsettingType>;
using IXMLSectionType = std::shared_ptr<TXMLSectionType>;
using IXMLSettingType = std::shared_ptr<TXMLSettingType>;

#define XML_MEMBERS_TXMLSettingType(X) \
  X(ATTR_TEXT, Name, "name")           \
  X(ATTR_TEXT, Id, "id")               \
  X(ATTR_TEXT, Options, "options")     \
  X(ATTR_REAL, Min, "min")             \
  X(ATTR_REAL, Max, "max")             \
  X(ATTR_TEXT, Type, "type")           \
  X(ATTR_TEXT, Value, "value")

#define XML_MEMBERS_TXMLSectionType(X) \
  X(ATTR_TEXT, Name, "name")           \
  X(ITEMS, Setting, TXMLSettingType, "setting")

#define XML_MEMBERS_TXMLQzsettingType(X) \
  X(ATTR_TEXT, Name, "name")             \
  X(ATTR_TEXT, Version, "version")       \
  X(ATTR_TEXT, Author, "author")         \
  X(ITEMS, Section, TXMLSectionType, "section")

class TXMLSettingType : public TXMLNode {
 public:
  XML_ELEMENT(TXMLSettingType, TXMLNode)
};

class TXMLSectionType : public TXMLNodeCollection {
 public:
  XML_ELEMENT(TXMLSectionType, TXMLNodeCollection)
};

class TXMLQzsettingType : public TXMLNodeCollection {
 public:
  XML_ELEMENT(TXMLQzsettingType, TXMLNodeCollection)
};

// A definition file; raises as the other root functions do.
IXMLQzsettingType LoadQzsetting(const QString& fileName);
// A document the caller parsed already (for instance from text with ParseXmlText).
IXMLQzsettingType GetQzsetting(TXMLDocumentRef document);
