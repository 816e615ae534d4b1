/*
 * Binds an XML code base to typed nodes, so that callers walk its elements and attributes as
 * objects. The root holds two lists over its own children: customscripts groups, which nest
 * through scriptcode and scripts down to script, and flat Code entries. Properties read and write
 * attributes of the bound element, and each collection hands its child tag to TXMLNodeCollection.
 * XML names are case-sensitive, so the literals must match the data exactly: Code and its
 * attributes are capitalised, the others are not.
 */
#include "generation/pellumcodebase.h"

#include "generation/xmlbindingmacros.h"

// The document parameter has been moved into the base by the time the lists are built, so they
// take FDocument and FElement instead. Both get the same element because their entries are direct
// children of the root.
TXMLPellumcodebaseType::TXMLPellumcodebaseType(TXMLDocumentRef document, const QDomElement& element)
    : TXMLNode(std::move(document), element),
      FCustomscripts(std::make_shared<TXMLCustomscriptsTypeList>(FDocument, FElement)),
      FCode(std::make_shared<TXMLCodeTypeList>(FDocument, FElement)) {}
XML_TEXT_ATTR(TXMLPellumcodebaseType, Date, "date")
XML_TEXT_ATTR(TXMLPellumcodebaseType, Version, "version")
XML_TEXT_ATTR(TXMLPellumcodebaseType, Desc, "desc")
XML_TEXT_ATTR(TXMLPellumcodebaseType, Author, "author")

TXMLCustomscriptsType::TXMLCustomscriptsType(TXMLDocumentRef document, const QDomElement& element)
    : TXMLNodeCollection(std::move(document), element, QStringLiteral("scriptcode")) {}
XML_TEXT_ATTR(TXMLCustomscriptsType, Type, "type")
XML_TEXT_ATTR(TXMLCustomscriptsType, Desc, "desc")
XML_TEXT_ATTR(TXMLCustomscriptsType, Id, "id")
IXMLScriptcodeType TXMLCustomscriptsType::Scriptcode(int index) const {
  // The class named here must fit the tag given to the constructor, "scriptcode"; nothing at this
  // point compares the two.
  return Item<TXMLScriptcodeType>(index);
}
// The new node is returned so that the caller can fill in its attributes, which are not set here.
IXMLScriptcodeType TXMLCustomscriptsType::Add() { return AddItem<TXMLScriptcodeType>(); }
IXMLScriptcodeType TXMLCustomscriptsType::Insert(int index) {
  return InsertItem<TXMLScriptcodeType>(index);
}

TXMLCustomscriptsTypeList::TXMLCustomscriptsTypeList(TXMLDocumentRef document, const QDomElement& parent)
    : TXMLNodeCollection(std::move(document), parent, QStringLiteral("customscripts")) {}
IXMLCustomscriptsType TXMLCustomscriptsTypeList::Add() { return AddItem<TXMLCustomscriptsType>(); }
IXMLCustomscriptsType TXMLCustomscriptsTypeList::Insert(int index) {
  return InsertItem<TXMLCustomscriptsType>(index);
}
IXMLCustomscriptsType TXMLCustomscriptsTypeList::Items(int index) const {
  return Item<TXMLCustomscriptsType>(index);
}

TXMLScriptcodeType::TXMLScriptcodeType(TXMLDocumentRef document, const QDomElement& element)
    : TXMLNodeCollection(std::move(document), element, QStringLiteral("scripts")) {}
XML_TEXT_ATTR(TXMLScriptcodeType, Type, "type")
XML_TEXT_ATTR(TXMLScriptcodeType, Desc, "desc")
IXMLScriptsType TXMLScriptcodeType::Scripts(int index) const { return Item<TXMLScriptsType>(index); }
IXMLScriptsType TXMLScriptcodeType::Add() { return AddItem<TXMLScriptsType>(); }
IXMLScriptsType TXMLScriptcodeType::Insert(int index) { return InsertItem<TXMLScriptsType>(index); }

TXMLScriptsType::TXMLScriptsType(TXMLDocumentRef document, const QDomElement& element)
    : TXMLNodeCollection(std::move(document), element, QStringLiteral("script")) {}
// This is the text that ScriptsServeObject compares with a report type to choose among the sets of
// a group.
XML_TEXT_ATTR(TXMLScriptsType, For, "for")
XML_TEXT_ATTR(TXMLScriptsType, Id, "id")
IXMLScriptType TXMLScriptsType::Script(int index) const { return Item<TXMLScriptType>(index); }
IXMLScriptType TXMLScriptsType::Add() { return AddItem<TXMLScriptType>(); }
IXMLScriptType TXMLScriptsType::Insert(int index) { return InsertItem<TXMLScriptType>(index); }

XML_TEXT_ATTR(TXMLScriptType, Name, "name")

XML_TEXT_ATTR(TXMLCodeType, ScriptType, "ScriptType")
XML_TEXT_ATTR(TXMLCodeType, CodeType, "CodeType")
XML_TEXT_ATTR(TXMLCodeType, Name, "Name")
XML_TEXT_ATTR(TXMLCodeType, Language, "Language")

TXMLCodeTypeList::TXMLCodeTypeList(TXMLDocumentRef document, const QDomElement& parent)
    : TXMLNodeCollection(std::move(document), parent, QStringLiteral("Code")) {}
IXMLCodeType TXMLCodeTypeList::Add() { return AddItem<TXMLCodeType>(); }
IXMLCodeType TXMLCodeTypeList::Insert(int index) { return InsertItem<TXMLCodeType>(index); }
// Position matters to callers: DefaultScriptCode takes the first match in document order, so the
// order of the entries decides between duplicates.
IXMLCodeType TXMLCodeTypeList::Items(int index) const { return Item<TXMLCodeType>(index); }

IXMLPellumcodebaseType LoadPellumcodebase(const QString& fileName) {
  // The root is bound under this element name, which is not the one the class name suggests.
  return BindXmlRoot<TXMLPellumcodebaseType>(LoadXmlDocument(fileName),
                                             QStringLiteral("corvane.codebase"));
}
