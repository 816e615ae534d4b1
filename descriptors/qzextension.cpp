/*
 * Connects the extension descriptor's accessors to their XML names. Three mechanisms are at work:
 * attributes and text children go through the binding macros, single nested elements are fetched
 * with Child, and repeated elements are served by collections. Project, table, chart and field
 * objects build their Attribute list in the constructor, from the document and element already
 * stored in the base class.
 */
#include "descriptors/qzextension.h"

#include "descriptors/xmlbindingmacros.h"

XML_TEXT_ATTR(TXMLQzextensionType, Id, "id")
XML_TEXT_ATTR(TXMLQzextensionType, Name, "name")
XML_TEXT_ATTR(TXMLQzextensionType, Version, "version")
XML_TEXT_ATTR(TXMLQzextensionType, Type, "type")
XML_TEXT_ATTR(TXMLQzextensionType, Author, "author")
XML_TEXT_CHILD(TXMLQzextensionType, Description, "description")
XML_TEXT_CHILD(TXMLQzextensionType, File, "file")
XML_TEXT_CHILD(TXMLQzextensionType, Script, "script")
XML_TEXT_CHILD(TXMLQzextensionType, Stylesheet, "stylesheet")
XML_TEXT_CHILD(TXMLQzextensionType, Code, "Code")
IXMLPackagesType TXMLQzextensionType::Packages() { return Child<TXMLPackagesType>(QStringLiteral("packages")); }
// Child adds the element when it is missing, so even a read can change the document.
// ExtensionDeclaresSettings checks the DOM before it calls this. The tag is written with a
// capital, unlike "packages".
IXMLProjectType TXMLQzextensionType::Project() { return Child<TXMLProjectType>(QStringLiteral("Project")); }

TXMLPackagesType::TXMLPackagesType(TXMLDocumentRef document, const QDomElement& element)
    : TXMLNodeCollection(std::move(document), element, QStringLiteral("package")) {}
XML_ITEMS(TXMLPackagesType, Package, TXMLPackageType)

XML_TEXT_ATTR(TXMLPackageType, Name, "name")
XML_TEXT_ATTR(TXMLPackageType, Version, "version")
XML_INT_ATTR(TXMLPackageType, Netcore, "netcore")

TXMLAttributeTypeList::TXMLAttributeTypeList(TXMLDocumentRef document, const QDomElement& parent)
    : TXMLNodeCollection(std::move(document), parent, QStringLiteral("Attribute")) {}
// One list class serves four levels. Project, table, chart and field each pass their own element
// as parent, so the settings of a table stay apart from those of its fields.
XML_ITEMS(TXMLAttributeTypeList, Items, TXMLAttributeType)

TXMLProjectType::TXMLProjectType(TXMLDocumentRef document, const QDomElement& element)
    : TXMLNode(std::move(document), element),
      FAttribute(std::make_shared<TXMLAttributeTypeList>(FDocument, FElement)) {}
// Not const, because a missing Database element is created. A chain such as Database()->Table() on
// an empty project leaves both elements in the document.
IXMLDatabaseType TXMLProjectType::Database() { return Child<TXMLDatabaseType>(QStringLiteral("Database")); }

IXMLTableType TXMLDatabaseType::Table() { return Child<TXMLTableType>(QStringLiteral("Table")); }

TXMLTableType::TXMLTableType(TXMLDocumentRef document, const QDomElement& element)
    : TXMLNode(std::move(document), element),
      FAttribute(std::make_shared<TXMLAttributeTypeList>(FDocument, FElement)) {}
XML_TEXT_ATTR(TXMLTableType, Cond, "cond")
IXMLChartType TXMLTableType::Chart() { return Child<TXMLChartType>(QStringLiteral("Chart")); }
// Chart and Field are siblings below Table; asking for one does not create the other.
IXMLFieldType TXMLTableType::Field() { return Child<TXMLFieldType>(QStringLiteral("Field")); }

TXMLChartType::TXMLChartType(TXMLDocumentRef document, const QDomElement& element)
    : TXMLNode(std::move(document), element),
      FAttribute(std::make_shared<TXMLAttributeTypeList>(FDocument, FElement)) {}
XML_TEXT_ATTR(TXMLChartType, Cond, "cond")

TXMLFieldType::TXMLFieldType(TXMLDocumentRef document, const QDomElement& element)
    : TXMLNode(std::move(document), element),
      FAttribute(std::make_shared<TXMLAttributeTypeList>(FDocument, FElement)) {}
// The condition is handed out as plain text; nothing is evaluated here.
XML_TEXT_ATTR(TXMLFieldType, Cond, "cond")

XML_TEXT_ATTR(TXMLAttributeType, Name, "name")
XML_TEXT_ATTR(TXMLAttributeType, Type, "type")
XML_TEXT_ATTR(TXMLAttributeType, Default, "default")
XML_INT_ATTR(TXMLAttributeType, Min, "min")
XML_INT_ATTR(TXMLAttributeType, Max, "max")
XML_TEXT_ATTR(TXMLAttributeType, Option, "option")
XML_TEXT_ATTR(TXMLAttributeType, Category, "category")

IXMLQzextensionType LoadQzextension(const QString& fileName) {
  return LoadXmlRoot<TXMLQzextensionType>(fileName, QStringLiteral("qz-extension"));
}
