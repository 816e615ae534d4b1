/*
 * Ties one flat element to typed members, with short facts in attributes and longer texts in child
 * elements.
 */
#pragma once
// Binding of code snippet files: the plain element "qz-code".
#include "libs/descriptors/txmlnode.h"
#include "libs/descriptors/xmlbindingmacros.h"

class TXMLQzcodeType;
using IXMLQzcodeType = std::shared_ptr<TXMLQzcodeType>;

// ChildText gives "" for a missing child, so an absent "globalcode" and an empty one read alike.
#define XML_MEMBERS_TXMLQzcodeType(X)          \
  X(ATTR_TEXT, Name, "name")                   \
  X(ATTR_TEXT, Version, "version")             \
  X(ATTR_TEXT, Type, "type")                   \
  X(ATTR_TEXT, For, "for")                     \
  X(ATTR_TEXT, Author, "author")               \
  X(CHILD_TEXT, Description, "description")    \
  X(CHILD_TEXT, Code, "code")                  \
  X(CHILD_TEXT, Globalcode, "globalcode")

class TXMLQzcodeType : public TXMLNode {
 public:
  XML_ELEMENT(TXMLQzcodeType, TXMLNode)
};

IXMLQzcodeType LoadQzcode(const QString& fileName);
