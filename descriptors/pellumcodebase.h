/*
 * Models the code base as a tree of accessor objects over one shared XML document. The root object
 * owns two list objects, and callers go from a list to an item by index and from there to the next
 * level. Objects are passed around as shared pointers, so a caller may keep a list or an item
 * after letting go of the root object. Setters go through the same node classes as the getters.
 */
#pragma once
// Binding of the code-base file: the plain root "corvane.codebase" with the list objects of
// its script families ("customscripts") and default code entries ("Code").
#include "descriptors/txmlnode.h"

// Declared ahead of the aliases because the classes refer to each other before they are defined. A
// shared pointer to an incomplete class is enough for the members and return types below; the full
// definitions are needed where make_shared is called.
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

// Creates both lists in its constructor and keeps them for its lifetime, so repeated calls of
// Customscripts() or Code() return the same list objects.
class TXMLPellumcodebaseType : public TXMLNode {
 public:
  TXMLPellumcodebaseType(TXMLDocumentRef document, const QDomElement& element);
  QString Date() const;
  QString Version() const;
  QString Desc() const;
  QString Author() const;
  IXMLCustomscriptsTypeList Customscripts() const { return FCustomscripts; }
  IXMLCodeTypeList Code() const { return FCode; }
  void SetDate(const QString& value);
  void SetVersion(const QString& value);
  void SetDesc(const QString& value);
  void SetAuthor(const QString& value);

 private:
  IXMLCustomscriptsTypeList FCustomscripts;
  IXMLCodeTypeList FCode;
};

// One script family. It is both a node with attributes of its own and the collection of its
// scriptcode children.
class TXMLCustomscriptsType : public TXMLNodeCollection {
 public:
  TXMLCustomscriptsType(TXMLDocumentRef document, const QDomElement& element);
  QString Type() const;
  QString Desc() const;
  QString Id() const;
  IXMLScriptcodeType Scriptcode(int index) const;
  void SetType(const QString& value);
  void SetDesc(const QString& value);
  void SetId(const QString& value);
  IXMLScriptcodeType Add();
  IXMLScriptcodeType Insert(int index);
};

// Has no XML element of its own: it is built on the parent and covers the customscripts children
// there. Its constructor therefore takes the parent, where TXMLCustomscriptsType takes the element
// it stands for.
class TXMLCustomscriptsTypeList : public TXMLNodeCollection {
 public:
  TXMLCustomscriptsTypeList(TXMLDocumentRef document, const QDomElement& parent);
  IXMLCustomscriptsType Add();
  IXMLCustomscriptsType Insert(int index);
  IXMLCustomscriptsType Items(int index) const;
};

// Middle level of a script family, with scripts elements as items. Type and Desc belong to this
// level and are separate from the attributes of the same name on the family above.
class TXMLScriptcodeType : public TXMLNodeCollection {
 public:
  TXMLScriptcodeType(TXMLDocumentRef document, const QDomElement& element);
  QString Type() const;
  QString Desc() const;
  IXMLScriptsType Scripts(int index) const;
  void SetType(const QString& value);
  void SetDesc(const QString& value);
  IXMLScriptsType Add();
  IXMLScriptsType Insert(int index);
};

// A group of script elements that share one "for" and one "id" value.
class TXMLScriptsType : public TXMLNodeCollection {
 public:
  TXMLScriptsType(TXMLDocumentRef document, const QDomElement& element);
  QString For() const;
  QString Id() const;
  IXMLScriptType Script(int index) const;
  void SetFor(const QString& value);
  void SetId(const QString& value);
  IXMLScriptType Add();
  IXMLScriptType Insert(int index);
};

class TXMLScriptType : public TXMLNode {
 public:
  using TXMLNode::TXMLNode;
  QString Name() const;
  void SetName(const QString& value);
};

// ScriptType, CodeType, Name and Language together form the key by which DefaultScriptCode finds
// an entry. Their XML names start with capitals, unlike the attributes of the script families, and
// XML names are case-sensitive.
class TXMLCodeType : public TXMLNode {
 public:
  using TXMLNode::TXMLNode;
  QString ScriptType() const;
  QString CodeType() const;
  QString Name() const;
  QString Language() const;
  void SetScriptType(const QString& value);
  void SetCodeType(const QString& value);
  void SetName(const QString& value);
  void SetLanguage(const QString& value);
  // The element text (TXMLNode::Text) is the default code.
};

// Like TXMLCustomscriptsTypeList, a view on children of the parent element, here those named Code.
class TXMLCodeTypeList : public TXMLNodeCollection {
 public:
  TXMLCodeTypeList(TXMLDocumentRef document, const QDomElement& parent);
  IXMLCodeType Add();
  IXMLCodeType Insert(int index);
  IXMLCodeType Items(int index) const;
};

IXMLPellumcodebaseType LoadPellumcodebase(const QString& fileName);
