#pragma once
// The binding classes are declared as data. Each element type T lists its members in
// XML_MEMBERS_T(X), one X(kind, ...) line per member, and its class body holds
// XML_ELEMENT(T, Base), which writes the constructor and every member of the list:
//
//   X(ATTR_TEXT, P, "xml")         QString P() const and SetP(const QString&), an attribute
//   X(ATTR_INT, P, "xml")          qint32 P() const and SetP(qint32), an attribute
//   X(ATTR_REAL, P, "xml")         double P() const and SetP(double), an attribute
//   X(CHILD_TEXT, P, "xml")        QString P() const and SetP(const QString&), the text of the
//                                  first child element of that name
//   X(CHILD, P, C, "xml")          shared_ptr<C> P(), the first child element of that name,
//                                  created empty when absent
//   X(LIST, P, C)                  shared_ptr<C> P() const, the list object C over this element,
//                                  made once with the accessor
//   X(ITEMS, P, C, "xml")          shared_ptr<C> P(int index) const, Add() and Insert(int
//                                  index): the items of a collection (Base TXMLNodeCollection),
//                                  its children of that name; a collection has one such line
//
// A class a member names is defined above the class that names it (its type must be complete).
#include <memory>

#define XML_ELEMENT(Class, Base)                                                        \
  Class(TXMLDocumentRef document, const QDomElement& element)                           \
      : Base(std::move(document), element XML_MEMBERS_##Class(XML_ITEM_TAG)) {}         \
  XML_MEMBERS_##Class(XML_MEMBER)

#define XML_MEMBER(kind, ...) XML_MEMBER_##kind(__VA_ARGS__)
// The item tag a collection passes to its base; nothing for the other kinds.
#define XML_ITEM_TAG(kind, ...) XML_ITEM_TAG_##kind(__VA_ARGS__)

#define XML_MEMBER_ATTR_TEXT(Prop, xmlName)                                                    \
  QString Prop() const { return GetAttribute(QStringLiteral(xmlName)); }                       \
  void Set##Prop(const QString& value) { SetAttribute(QStringLiteral(xmlName), value); }

#define XML_MEMBER_ATTR_INT(Prop, xmlName)                                         \
  qint32 Prop() const { return AttrInteger(QStringLiteral(xmlName)); }             \
  void Set##Prop(qint32 value) { SetAttrInteger(QStringLiteral(xmlName), value); }

#define XML_MEMBER_ATTR_REAL(Prop, xmlName)                                      \
  double Prop() const { return AttrReal(QStringLiteral(xmlName)); }              \
  void Set##Prop(double value) { SetAttrReal(QStringLiteral(xmlName), value); }

#define XML_MEMBER_CHILD_TEXT(Prop, xmlName)                                                 \
  QString Prop() const { return ChildText(QStringLiteral(xmlName)); }                        \
  void Set##Prop(const QString& value) { SetChildText(QStringLiteral(xmlName), value); }

#define XML_MEMBER_CHILD(Prop, ChildClass, xmlName) \
  std::shared_ptr<ChildClass> Prop() { return Child<ChildClass>(QStringLiteral(xmlName)); }

#define XML_MEMBER_LIST(Prop, ListClass)                                              \
  std::shared_ptr<ListClass> Prop() const { return F##Prop; }                         \
                                                                                      \
 private:                                                                             \
  std::shared_ptr<ListClass> F##Prop = std::make_shared<ListClass>(FDocument, FElement); \
                                                                                      \
 public:

#define XML_MEMBER_ITEMS(Prop, ItemClass, xmlName)                                        \
  std::shared_ptr<ItemClass> Prop(int index) const { return Item<ItemClass>(index); }     \
  std::shared_ptr<ItemClass> Add() { return AddItem<ItemClass>(); }                       \
  std::shared_ptr<ItemClass> Insert(int index) { return InsertItem<ItemClass>(index); }

#define XML_ITEM_TAG_ATTR_TEXT(...)
#define XML_ITEM_TAG_ATTR_INT(...)
#define XML_ITEM_TAG_ATTR_REAL(...)
#define XML_ITEM_TAG_CHILD_TEXT(...)
#define XML_ITEM_TAG_CHILD(...)
#define XML_ITEM_TAG_LIST(...)
#define XML_ITEM_TAG_ITEMS(Prop, ItemClass, xmlName) , QStringLiteral(xmlName)
