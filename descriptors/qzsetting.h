/*
 * Describes settings grouped into sections, for reading and editing through typed objects. The
 * path runs from the root by index to a section and by index again to a setting. LoadQzsetting and
 * GetQzsetting are the two ways in, one from a file name and one from a parsed document.
 */
#pragma once
// Binding of setting-definition documents: "qz-setting" over "section" over "setting".
#include "descriptors/txmlnode.h"

class TXMLQzsettingType;
class TXMLSectionType;
class TXMLSettingType;
using IXMLQzsettingType = std::shared_ptr<TXMLQzsettingType>;
using IXMLSectionType = std::shared_ptr<TXMLSectionType>;
using IXMLSettingType = std::shared_ptr<TXMLSettingType>;

class TXMLQzsettingType : public TXMLNodeCollection {
 public:
  TXMLQzsettingType(TXMLDocumentRef document, const QDomElement& element);
  QString Name() const;
  QString Version() const;
  QString Author() const;
  IXMLSectionType Section(int index) const;
  void SetName(const QString& value);
  void SetVersion(const QString& value);
  void SetAuthor(const QString& value);
  IXMLSectionType Add();
  IXMLSectionType Insert(int index);
};

// Both a named node and the collection of its setting children; Setting(int) counts within this
// section, not across the document.
class TXMLSectionType : public TXMLNodeCollection {
 public:
  TXMLSectionType(TXMLDocumentRef document, const QDomElement& element);
  QString Name() const;
  IXMLSettingType Setting(int index) const;
  void SetName(const QString& value);
  IXMLSettingType Add();
  IXMLSettingType Insert(int index);
};

// Value and Options stay text whatever Type says, so the caller does any conversion.
class TXMLSettingType : public TXMLNode {
 public:
  using TXMLNode::TXMLNode;
  QString Name() const;
  QString Id() const;
  QString Options() const;
  // The limits are real numbers, unlike the qint32 limits of TXMLAttributeType, so a bound such as
  // 0.5 can be expressed.
  double Min() const;
  double Max() const;
  QString Type() const;
  QString Value() const;
  void SetName(const QString& value);
  void SetId(const QString& value);
  void SetOptions(const QString& value);
  void SetMin(double value);
  void SetMax(double value);
  void SetType(const QString& value);
  void SetValue(const QString& value);
};

// A definition file; raises as the other root functions do.
IXMLQzsettingType LoadQzsetting(const QString& fileName);
// A document the caller parsed already (for instance from text with ParseXmlText).
IXMLQzsettingType GetQzsetting(TXMLDocumentRef document);
