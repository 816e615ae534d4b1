#pragma once
// Bindings of the theme-settings file ("qz-theme" over "category" over "style") and of theme
// files ("theme" over "style"). Both formats call their setting element "style"; one accessor
// class serves both and offers the attributes of either.
#include <QList>

#include "libs/descriptors/txmlnode.h"
#include "libs/descriptors/xmlbindingmacros.h"

class TXMLQzthemeType;
class TXMLCategoryType;
class TXMLStyleType;
class TXMLThemeType;
using IXMLQzthemeType = std::shared_ptr<TXMLQzthemeType>;
using IXMLCategoryType = std::shared_ptr<TXMLCategoryType>;
using IXMLStyleType = std::shared_ptr<TXMLStyleType>;
using IXMLThemeType = std::shared_ptr<TXMLThemeType>;

// The attributes of both formats: Name to Options in the theme-settings file, Value in a
// theme file.
#define XML_MEMBERS_TXMLStyleType(X) \
  X(ATTR_TEXT, Name, "name")         \
  X(ATTR_TEXT, Id, "id")             \
  X(ATTR_TEXT, Type, "type")         \
  X(ATTR_INT, Min, "min")            \
  X(ATTR_INT, Max, "max")            \
  X(ATTR_INT, Default, "default")    \
  X(ATTR_TEXT, Options, "options")   \
  X(ATTR_TEXT, Value, "value")

#define XML_MEMBERS_TXMLCategoryType(X) \
  X(ATTR_TEXT, Name, "name")            \
  X(ITEMS, Style, TXMLStyleType, "style")

#define XML_MEMBERS_TXMLQzthemeType(X) \
  X(ATTR_TEXT, Name, "name")           \
  X(ATTR_TEXT, Version, "version")     \
  X(ATTR_TEXT, Author, "author")       \
  X(ITEMS, Category, TXMLCategoryType, "category")

#define XML_MEMBERS_TXMLThemeType(X) \
  X(ATTR_TEXT, Name, "name")         \
  X(ATTR_TEXT, Version, "version")   \
  X(ATTR_TEXT, Author, "author")     \
  X(ITEMS, Style, TXMLStyleType, "style")

class TXMLStyleType : public TXMLNode {
 public:
  XML_ELEMENT(TXMLStyleType, TXMLNode)
};

class TXMLCategoryType : public TXMLNodeCollection {
 public:
  XML_ELEMENT(TXMLCategoryType, TXMLNodeCollection)
};

class TXMLQzthemeType : public TXMLNodeCollection {
 public:
  XML_ELEMENT(TXMLQzthemeType, TXMLNodeCollection)
};

class TXMLThemeType : public TXMLNodeCollection {
 public:
  XML_ELEMENT(TXMLThemeType, TXMLNodeCollection)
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
