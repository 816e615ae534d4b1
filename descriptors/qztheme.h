#pragma once
// Bindings of the theme-settings file ("qz-theme" over "category" over "style") and of theme
// files ("theme" over "style"). Both formats call their setting element "style"; one accessor
// class serves both and offers the attributes of either.
#include <QList>

#include "descriptors/txmlnode.h"

class TXMLQzthemeType;
class TXMLCategoryType;
class TXMLStyleType;
class TXMLThemeType;
using IXMLQzthemeType = std::shared_ptr<TXMLQzthemeType>;
using IXMLCategoryType = std::shared_ptr<TXMLCategoryType>;
using IXMLStyleType = std::shared_ptr<TXMLStyleType>;
using IXMLThemeType = std::shared_ptr<TXMLThemeType>;

class TXMLQzthemeType : public TXMLNodeCollection {
 public:
  TXMLQzthemeType(TXMLDocumentRef document, const QDomElement& element);
  QString Name() const;
  QString Version() const;
  QString Author() const;
  IXMLCategoryType Category(int index) const;
  void SetName(const QString& value);
  void SetVersion(const QString& value);
  void SetAuthor(const QString& value);
  IXMLCategoryType Add();
  IXMLCategoryType Insert(int index);
};

class TXMLCategoryType : public TXMLNodeCollection {
 public:
  TXMLCategoryType(TXMLDocumentRef document, const QDomElement& element);
  QString Name() const;
  IXMLStyleType Style(int index) const;
  void SetName(const QString& value);
  IXMLStyleType Add();
  IXMLStyleType Insert(int index);
};

class TXMLStyleType : public TXMLNode {
 public:
  using TXMLNode::TXMLNode;
  // Theme-settings file.
  QString Name() const;
  QString Id() const;
  QString Type() const;
  qint32 Min() const;
  qint32 Max() const;
  qint32 Default() const;
  QString Options() const;
  // Theme file.
  QString Value() const;
  void SetName(const QString& value);
  void SetId(const QString& value);
  void SetType(const QString& value);
  void SetMin(qint32 value);
  void SetMax(qint32 value);
  void SetDefault(qint32 value);
  void SetOptions(const QString& value);
  void SetValue(const QString& value);
};

class TXMLThemeType : public TXMLNodeCollection {
 public:
  TXMLThemeType(TXMLDocumentRef document, const QDomElement& element);
  QString Name() const;
  QString Version() const;
  QString Author() const;
  IXMLStyleType Style(int index) const;
  void SetName(const QString& value);
  void SetVersion(const QString& value);
  void SetAuthor(const QString& value);
  IXMLStyleType Add();
  IXMLStyleType Insert(int index);
  // The document's text indented by two blanks per level, one element per line, with an
  // XML declaration of version "1.0" and no encoding (the file is UTF-8).
  QString IndentedXML() const;
};

IXMLQzthemeType LoadQztheme(const QString& fileName);
IXMLThemeType LoadTheme(const QString& fileName);
// A new document with an empty root "theme".
IXMLThemeType CreateThemeDocument();

// One selectable theme of the themes folder.
struct TThemeFileInfo {
  QString Name;     // the theme's "name"
  QString XmlFile;  // full path
};

// The selectable themes of a folder: every "*.xml" whose document element is exactly "theme",
// in listing order, except the two base themes ("Bootstrap" and "AdminLTE", compared trimmed
// and ignoring case). A file that does not parse is left out silently.
QList<TThemeFileInfo> ScanThemeFiles(const QString& themesFolder);
