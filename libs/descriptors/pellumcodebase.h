/*
 * Describes a four-level tree, customscripts over scriptcode over scripts over script, beside a
 * flat run of Code entries. The XML_MEMBERS tables tie members to attribute names and child tags,
 * and the classes below them rest on TXMLNode for a single element or TXMLNodeCollection for a run
 * of items. The two list classes view the root itself through one child tag each, so two kinds of
 * children can share that parent. Reading starts at LoadPellumcodebase and goes down one accessor
 * per level.
 */
#pragma once
// Binding of the code-base file: the plain root "corvane.codebase" with the list objects of
// its script families ("customscripts") and default code entries ("Code").
#include "libs/descriptors/txmlnode.h"
#include "libs/descriptors/xmlbindingmacros.h"

class TXMLPellumcodebaseType;
class TXMLCustomscriptsType;
class TXMLCustomscriptsTypeList;
class TXMLScriptcodeType;
class TXMLScriptsType;
class TXMLScriptType;
class TXMLCodeType;
class TXMLCodeTypeList;
using IXMLPellumcodebaseType = std::shared_ptr<TXMLPellumcodebaseType>;
using IXMLCustomscriptsType = std::shared_ptr<TXMLCustomscriptsType>;
using IXMLCustomscriptsTypeList = std::shared_ptr<TXMLCustomscriptsTypeList>;
using IXMLScriptcodeType = std::shared_ptr<TXMLScriptcodeType>;
using IXMLScriptsType = std::shared_ptr<TXMLScriptsType>;
using IXMLScriptType = std::shared_ptr<TXMLScriptType>;
using IXMLCodeType = std::shared_ptr<TXMLCodeType>;
using IXMLCodeTypeList = std::shared_ptr<TXMLCodeTypeList>;

#define XML_MEMBERS_TXMLScriptType(X) X(ATTR_TEXT, Name, "name")

#define XML_MEMBERS_TXMLScriptsType(X) \
  X(ATTR_TEXT, For, "for")             \
  X(ATTR_TEXT, Id, "id")               \
  X(ITEMS, Script, TXMLScriptType, "script")

// This "type" is separate from the one on the enclosing customscripts element; TCustomScript keeps
// them apart as ScriptCodeType and ScriptType.
#define XML_MEMBERS_TXMLScriptcodeType(X) \
  X(ATTR_TEXT, Type, "type")              \
  X(ATTR_TEXT, Desc, "desc")              \
  X(ITEMS, Scripts, TXMLScriptsType, "scripts")

#define XML_MEMBERS_TXMLCustomscriptsType(X) \
  X(ATTR_TEXT, Type, "type")                 \
  X(ATTR_TEXT, Desc, "desc")                 \
  X(ATTR_TEXT, Id, "id")                     \
  X(ITEMS, Scriptcode, TXMLScriptcodeType, "scriptcode")

// The "customscripts" children of the root.
#define XML_MEMBERS_TXMLCustomscriptsTypeList(X) \
  X(ITEMS, Items, TXMLCustomscriptsType, "customscripts")

// The element text (TXMLNode::Text) is the default code.
#define XML_MEMBERS_TXMLCodeType(X)      \
  X(ATTR_TEXT, ScriptType, "ScriptType") \
  X(ATTR_TEXT, CodeType, "CodeType")     \
  X(ATTR_TEXT, Name, "Name")             \
  X(ATTR_TEXT, Language, "Language")

// The "Code" children of the root.
#define XML_MEMBERS_TXMLCodeTypeList(X) X(ITEMS, Items, TXMLCodeType, "Code")

// The LIST entries name no tag because both lists wrap the root element; the tag that picks their
// items stands in each list's own table.
#define XML_MEMBERS_TXMLPellumcodebaseType(X)         \
  X(ATTR_TEXT, Date, "date")                          \
  X(ATTR_TEXT, Version, "version")                    \
  X(ATTR_TEXT, Desc, "desc")                          \
  X(ATTR_TEXT, Author, "author")                      \
  X(LIST, Customscripts, TXMLCustomscriptsTypeList)   \
  X(LIST, Code, TXMLCodeTypeList)

class TXMLScriptType : public TXMLNode {
 public:
  XML_ELEMENT(TXMLScriptType, TXMLNode)
};

class TXMLScriptsType : public TXMLNodeCollection {
 public:
  XML_ELEMENT(TXMLScriptsType, TXMLNodeCollection)
};

class TXMLScriptcodeType : public TXMLNodeCollection {
 public:
  XML_ELEMENT(TXMLScriptcodeType, TXMLNodeCollection)
};

class TXMLCustomscriptsType : public TXMLNodeCollection {
 public:
  XML_ELEMENT(TXMLCustomscriptsType, TXMLNodeCollection)
};

class TXMLCustomscriptsTypeList : public TXMLNodeCollection {
 public:
  XML_ELEMENT(TXMLCustomscriptsTypeList, TXMLNodeCollection)
};

// A plain node, not a collection: its code must be text or CDATA, since Text() raises once the
// element holds a child element.
class TXMLCodeType : public TXMLNode {
 public:
  XML_ELEMENT(TXMLCodeType, TXMLNode)
};

class TXMLCodeTypeList : public TXMLNodeCollection {
 public:
  XML_ELEMENT(TXMLCodeTypeList, TXMLNodeCollection)
};

class TXMLPellumcodebaseType : public TXMLNode {
 public:
  XML_ELEMENT(TXMLPellumcodebaseType, TXMLNode)
};

// Raises when the file cannot be parsed or when its root differs from the expected tag, even in
// letter case alone.
IXMLPellumcodebaseType LoadPellumcodebase(const QString& fileName);
