/*
 * Maps an extension's root to typed accessors along two branches: packages, a run of package
 * items, and Project, which leads through Database to Table and on to Chart and Field. Project,
 * Table, Chart and Field also carry attribute definitions, which they share through one list class
 * that wraps the element itself and picks out its "Attribute" children. Single children are
 * reached by tag and repeated ones by index. Letter case matters in the tags: "packages" is lower
 * case, "Project" is not.
 */
#pragma once
// Binding of extension descriptors: the plain root "qz-extension" with its packages and the
// settings it declares at project, table, chart and field level.
#include "libs/descriptors/txmlnode.h"
#include "libs/descriptors/xmlbindingmacros.h"

class TXMLQzextensionType;
class TXMLPackagesType;
class TXMLPackageType;
class TXMLProjectType;
class TXMLDatabaseType;
class TXMLTableType;
class TXMLChartType;
class TXMLFieldType;
class TXMLAttributeType;
class TXMLAttributeTypeList;
using IXMLQzextensionType = std::shared_ptr<TXMLQzextensionType>;
using IXMLPackagesType = std::shared_ptr<TXMLPackagesType>;
using IXMLPackageType = std::shared_ptr<TXMLPackageType>;
using IXMLProjectType = std::shared_ptr<TXMLProjectType>;
using IXMLDatabaseType = std::shared_ptr<TXMLDatabaseType>;
using IXMLTableType = std::shared_ptr<TXMLTableType>;
using IXMLChartType = std::shared_ptr<TXMLChartType>;
using IXMLFieldType = std::shared_ptr<TXMLFieldType>;
using IXMLAttributeType = std::shared_ptr<TXMLAttributeType>;
using IXMLAttributeTypeList = std::shared_ptr<TXMLAttributeTypeList>;

// "desc" is read by name (GetAttribute).
#define XML_MEMBERS_TXMLAttributeType(X) \
  X(ATTR_TEXT, Name, "name")             \
  X(ATTR_TEXT, Type, "type")             \
  X(ATTR_TEXT, Default, "default")       \
  X(ATTR_INT, Min, "min")                \
  X(ATTR_INT, Max, "max")                \
  X(ATTR_TEXT, Option, "option")         \
  X(ATTR_TEXT, Category, "category")

// The "Attribute" children of a project, table, chart or field element.
#define XML_MEMBERS_TXMLAttributeTypeList(X) X(ITEMS, Items, TXMLAttributeType, "Attribute")

#define XML_MEMBERS_TXMLFieldType(X) \
  X(ATTR_TEXT, Cond, "cond")         \
  X(LIST, Attribute, TXMLAttributeTypeList)

#define XML_MEMBERS_TXMLChartType(X) \
  X(ATTR_TEXT, Cond, "cond")         \
  X(LIST, Attribute, TXMLAttributeTypeList)

// Attribute, Chart and Field elements are siblings under one table; the list counts the
// "Attribute" ones alone, so their order among the others does not shift its indexes.
#define XML_MEMBERS_TXMLTableType(X)         \
  X(ATTR_TEXT, Cond, "cond")                 \
  X(LIST, Attribute, TXMLAttributeTypeList)  \
  X(CHILD, Chart, TXMLChartType, "Chart")    \
  X(CHILD, Field, TXMLFieldType, "Field")

#define XML_MEMBERS_TXMLDatabaseType(X) X(CHILD, Table, TXMLTableType, "Table")

// TXMLNode::Child creates a missing element, so walking from Project through Database to Table can
// add empty elements to the document in memory.
#define XML_MEMBERS_TXMLProjectType(X)      \
  X(LIST, Attribute, TXMLAttributeTypeList) \
  X(CHILD, Database, TXMLDatabaseType, "Database")

// Netcore raises a conversion error when absent or not a whole number.
#define XML_MEMBERS_TXMLPackageType(X) \
  X(ATTR_TEXT, Name, "name")           \
  X(ATTR_TEXT, Version, "version")     \
  X(ATTR_INT, Netcore, "netcore")

#define XML_MEMBERS_TXMLPackagesType(X) X(ITEMS, Package, TXMLPackageType, "package")

// "Code" is capitalised here while "script" and "file" are not; a file that writes "code" would
// read as having no such text.
#define XML_MEMBERS_TXMLQzextensionType(X)          \
  X(ATTR_TEXT, Id, "id")                            \
  X(ATTR_TEXT, Name, "name")                        \
  X(ATTR_TEXT, Version, "version")                  \
  X(ATTR_TEXT, Type, "type")                        \
  X(ATTR_TEXT, Author, "author")                    \
  X(CHILD_TEXT, Description, "description")         \
  X(CHILD_TEXT, File, "file")                       \
  X(CHILD_TEXT, Script, "script")                   \
  X(CHILD_TEXT, Stylesheet, "stylesheet")           \
  X(CHILD_TEXT, Code, "Code")                       \
  X(CHILD, Packages, TXMLPackagesType, "packages")  \
  X(CHILD, Project, TXMLProjectType, "Project")

// The integer read in TXMLNode raises on absent or non-numeric text, so test Min and Max with
// HasAttribute before reading them.
class TXMLAttributeType : public TXMLNode {
 public:
  XML_ELEMENT(TXMLAttributeType, TXMLNode)
};

class TXMLAttributeTypeList : public TXMLNodeCollection {
 public:
  XML_ELEMENT(TXMLAttributeTypeList, TXMLNodeCollection)
};

class TXMLFieldType : public TXMLNode {
 public:
  XML_ELEMENT(TXMLFieldType, TXMLNode)
};

class TXMLChartType : public TXMLNode {
 public:
  XML_ELEMENT(TXMLChartType, TXMLNode)
};

class TXMLTableType : public TXMLNode {
 public:
  XML_ELEMENT(TXMLTableType, TXMLNode)
};

class TXMLDatabaseType : public TXMLNode {
 public:
  XML_ELEMENT(TXMLDatabaseType, TXMLNode)
};

class TXMLProjectType : public TXMLNode {
 public:
  XML_ELEMENT(TXMLProjectType, TXMLNode)
};

class TXMLPackageType : public TXMLNode {
 public:
  XML_ELEMENT(TXMLPackageType, TXMLNode)
};

// A collection, because "package" may repeat; an element without any simply has a Count of 0.
class TXMLPackagesType : public TXMLNodeCollection {
 public:
  XML_ELEMENT(TXMLPackagesType, TXMLNodeCollection)
};

class TXMLQzextensionType : public TXMLNode {
 public:
  XML_ELEMENT(TXMLQzextensionType, TXMLNode)
};

// The accessor returned shares ownership of the document, so it and accessors taken from it stay
// valid after the call.
IXMLQzextensionType LoadQzextension(const QString& fileName);
