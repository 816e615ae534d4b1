/*
 * Ties the accessors of the code-base binding to the XML names they read and write.
 * LoadPellumcodebase starts at the root element, and the constructors hand the shared document and
 * an element down to the node base classes. Every collection constructor also names the tag of its
 * items. Script families nest as customscripts, scriptcode, scripts and script, while Code entries
 * hang directly below the root.
 */
#include "descriptors/pellumcodebase.h"

#include "descriptors/xmlbindingmacros.h"

// The base class is initialised first, so FDocument and FElement are ready when the two lists are
// built from them. The parameter document has been moved from by then and must not be used for the
// lists. Both lists get the root element as parent, since their items are its direct children.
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
XML_ITEMS(TXMLCustomscriptsType, Scriptcode, TXMLScriptcodeType)

TXMLCustomscriptsTypeList::TXMLCustomscriptsTypeList(TXMLDocumentRef document, const QDomElement& parent)
    : TXMLNodeCollection(std::move(document), parent, QStringLiteral("customscripts")) {}
XML_ITEMS(TXMLCustomscriptsTypeList, Items, TXMLCustomscriptsType)

TXMLScriptcodeType::TXMLScriptcodeType(TXMLDocumentRef document, const QDomElement& element)
    : TXMLNodeCollection(std::move(document), element, QStringLiteral("scripts")) {}
// The tags shift by one level here: a scriptcode element holds scripts elements, and each of those
// is again a collection, of script elements.
XML_TEXT_ATTR(TXMLScriptcodeType, Type, "type")
XML_TEXT_ATTR(TXMLScriptcodeType, Desc, "desc")
XML_ITEMS(TXMLScriptcodeType, Scripts, TXMLScriptsType)

TXMLScriptsType::TXMLScriptsType(TXMLDocumentRef document, const QDomElement& element)
    : TXMLNodeCollection(std::move(document), element, QStringLiteral("script")) {}
XML_TEXT_ATTR(TXMLScriptsType, For, "for")
XML_TEXT_ATTR(TXMLScriptsType, Id, "id")
XML_ITEMS(TXMLScriptsType, Script, TXMLScriptType)

XML_TEXT_ATTR(TXMLScriptType, Name, "name")

XML_TEXT_ATTR(TXMLCodeType, ScriptType, "ScriptType")
XML_TEXT_ATTR(TXMLCodeType, CodeType, "CodeType")
XML_TEXT_ATTR(TXMLCodeType, Name, "Name")
XML_TEXT_ATTR(TXMLCodeType, Language, "Language")

TXMLCodeTypeList::TXMLCodeTypeList(TXMLDocumentRef document, const QDomElement& parent)
    : TXMLNodeCollection(std::move(document), parent, QStringLiteral("Code")) {}
XML_ITEMS(TXMLCodeTypeList, Items, TXMLCodeType)

IXMLPellumcodebaseType LoadPellumcodebase(const QString& fileName) {
  return LoadXmlRoot<TXMLPellumcodebaseType>(fileName, QStringLiteral("corvane.codebase"));
}
