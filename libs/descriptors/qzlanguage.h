#pragma once
// Binding of language files: "qz-language" over "phrase".
#include "libs/descriptors/txmlnode.h"
#include "libs/descriptors/xmlbindingmacros.h"

class TXMLQzlanguageType;
class TXMLPhraseType;
using IXMLQzlanguageType = std::shared_ptr<TXMLQzlanguageType>;
using IXMLPhraseType = std::shared_ptr<TXMLPhraseType>;

#define XML_MEMBERS_TXMLPhraseType(X) \
  X(ATTR_TEXT, Id, "id")              \
  X(ATTR_TEXT, Value, "value")        \
  X(ATTR_TEXT, Client, "client")

#define XML_MEMBERS_TXMLQzlanguageType(X) \
  X(ATTR_TEXT, Date, "date")              \
  X(ATTR_TEXT, Version, "version")        \
  X(ATTR_TEXT, Id, "id")                  \
  X(ATTR_TEXT, Name, "name")              \
  X(ATTR_TEXT, Desc, "desc")              \
  X(ATTR_TEXT, Author, "author")          \
  X(ITEMS, Phrase, TXMLPhraseType, "phrase")

class TXMLPhraseType : public TXMLNode {
 public:
  XML_ELEMENT(TXMLPhraseType, TXMLNode)
};

class TXMLQzlanguageType : public TXMLNodeCollection {
 public:
  XML_ELEMENT(TXMLQzlanguageType, TXMLNodeCollection)
};

IXMLQzlanguageType LoadQzlanguage(const QString& fileName);

// True for an id a language file may carry: a well-formed language tag ("en", "de-CH",
// "zh-Hant-TW"); captions are kept under it and sites accept it, so nothing else is taken.
bool IsLanguageTag(const QString& AId);
