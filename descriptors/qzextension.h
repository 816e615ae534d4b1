/*
 * Leads from an extension's root to its packages and its declared settings. Packages gives a
 * collection, while Project leads through Database to Table, which offers Chart and Field. The
 * project, table, chart and field objects each own a list of Attribute entries, made together with
 * the object. The single nested elements are fetched by calls that may add them, so code that
 * merely wants to know whether something is declared has to look at the DOM first.
 */
#pragma once
// Binding of extension descriptors: the plain root "qz-extension" with its packages and the
// settings it declares at project, table, chart and field level.
#include "descriptors/txmlnode.h"

// Needed before the aliases and because the root class returns pointers to classes defined further
// down.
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

// Keeps no child objects as members: Packages and Project look up their element on each call, and
// are not const because they may create it.
class TXMLQzextensionType : public TXMLNode {
 public:
  using TXMLNode::TXMLNode;
  QString Id() const;
  QString Name() const;
  QString Version() const;
  QString Type() const;
  QString Author() const;
  QString Description() const;
  QString File() const;
  QString Script() const;
  QString Stylesheet() const;
  QString Code() const;
  // Single child elements: created empty when absent.
  IXMLPackagesType Packages();
  IXMLProjectType Project();
  void SetId(const QString& value);
  void SetName(const QString& value);
  void SetVersion(const QString& value);
  void SetType(const QString& value);
  void SetAuthor(const QString& value);
  void SetDescription(const QString& value);
  void SetFile(const QString& value);
  void SetScript(const QString& value);
  void SetStylesheet(const QString& value);
  void SetCode(const QString& value);
};

// Stands for the packages element itself, so the items are its package children. An extension
// without packages gets an empty element as soon as Packages() is called.
class TXMLPackagesType : public TXMLNodeCollection {
 public:
  TXMLPackagesType(TXMLDocumentRef document, const QDomElement& element);
  IXMLPackageType Package(int index) const;
  IXMLPackageType Add();
  IXMLPackageType Insert(int index);
};

class TXMLPackageType : public TXMLNode {
 public:
  using TXMLNode::TXMLNode;
  QString Name() const;
  QString Version() const;
  // Raises a conversion error when absent or not a whole number.
  qint32 Netcore() const;
  void SetName(const QString& value);
  void SetVersion(const QString& value);
  void SetNetcore(qint32 value);
};

// Covers the Attribute children of whichever element is passed as parent; it has no element of its
// own.
class TXMLAttributeTypeList : public TXMLNodeCollection {
 public:
  TXMLAttributeTypeList(TXMLDocumentRef document, const QDomElement& parent);
  IXMLAttributeType Add();
  IXMLAttributeType Insert(int index);
  IXMLAttributeType Items(int index) const;
};

// Top level of the declared settings. Its own Attribute list holds project-wide settings, and
// Database leads to the narrower levels.
class TXMLProjectType : public TXMLNode {
 public:
  TXMLProjectType(TXMLDocumentRef document, const QDomElement& element);
  IXMLAttributeTypeList Attribute() const { return FAttribute; }
  IXMLDatabaseType Database();

 private:
  IXMLAttributeTypeList FAttribute;
};

// A mere step between Project and Table: it has no attributes or settings in this binding.
class TXMLDatabaseType : public TXMLNode {
 public:
  using TXMLNode::TXMLNode;
  IXMLTableType Table();
};

// Holds table-level settings in its own Attribute list and gives access to the chart and field
// levels. Cond is an attribute of the Table element and independent of the Cond of the chart or
// field.
class TXMLTableType : public TXMLNode {
 public:
  TXMLTableType(TXMLDocumentRef document, const QDomElement& element);
  QString Cond() const;
  IXMLAttributeTypeList Attribute() const { return FAttribute; }
  IXMLChartType Chart();
  IXMLFieldType Field();
  void SetCond(const QString& value);

 private:
  IXMLAttributeTypeList FAttribute;
};

class TXMLChartType : public TXMLNode {
 public:
  TXMLChartType(TXMLDocumentRef document, const QDomElement& element);
  QString Cond() const;
  IXMLAttributeTypeList Attribute() const { return FAttribute; }
  void SetCond(const QString& value);

 private:
  IXMLAttributeTypeList FAttribute;
};

class TXMLFieldType : public TXMLNode {
 public:
  TXMLFieldType(TXMLDocumentRef document, const QDomElement& element);
  QString Cond() const;
  IXMLAttributeTypeList Attribute() const { return FAttribute; }
  void SetCond(const QString& value);

 private:
  IXMLAttributeTypeList FAttribute;
};

// One declared setting. The attributes are read separately, so nothing here checks that Default
// lies between Min and Max or suits Type.
class TXMLAttributeType : public TXMLNode {
 public:
  using TXMLNode::TXMLNode;
  QString Name() const;
  QString Type() const;
  QString Default() const;
  // Min and Max are read through AttrInteger, as Netcore is, so an absent or non-numeric value
  // raises a conversion error here too. Read them just where the setting is known to carry limits.
  qint32 Min() const;
  qint32 Max() const;
  QString Option() const;
  QString Category() const;
  void SetName(const QString& value);
  void SetType(const QString& value);
  void SetDefault(const QString& value);
  void SetMin(qint32 value);
  void SetMax(qint32 value);
  void SetOption(const QString& value);
  void SetCategory(const QString& value);
  // "desc" is read by name (GetAttribute).
};

IXMLQzextensionType LoadQzextension(const QString& fileName);
