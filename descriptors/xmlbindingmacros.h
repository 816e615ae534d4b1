/*
 * Turns one line per property into a getter and setter pair that forwards to the inherited node
 * accessors, and one line per collection into typed item access. For example,
 * XML_TEXT_ATTR(TXMLQzcodeType, For, "for") defines For() and SetFor(). The class must declare
 * both with matching signatures, or the definitions do not compile. The XML name has to be a
 * string literal because QStringLiteral needs one.
 */
#pragma once
// Definitions of the one-line getters and setters of the binding classes (used in their .cpp
// files only).
#define XML_TEXT_ATTR(Class, Prop, xmlName)                                                     \
  QString Class::Prop() const { return GetAttribute(QStringLiteral(xmlName)); }                 \
  void Class::Set##Prop(const QString& value) { SetAttribute(QStringLiteral(xmlName), value); }

// Uses qint32 on both sides; reading raises a conversion error when the attribute is absent or not
// a whole number.
#define XML_INT_ATTR(Class, Prop, xmlName)                                               \
  qint32 Class::Prop() const { return AttrInteger(QStringLiteral(xmlName)); }            \
  void Class::Set##Prop(qint32 value) { SetAttrInteger(QStringLiteral(xmlName), value); }

// For values kept as the text of a child element instead of an attribute.
#define XML_TEXT_CHILD(Class, Prop, xmlName)                                                     \
  QString Class::Prop() const { return ChildText(QStringLiteral(xmlName)); }                     \
  void Class::Set##Prop(const QString& value) { SetChildText(QStringLiteral(xmlName), value); }

#define XML_REAL_ATTR(Class, Prop, xmlName)                                             \
  double Class::Prop() const { return AttrReal(QStringLiteral(xmlName)); }               \
  void Class::Set##Prop(double value) { SetAttrReal(QStringLiteral(xmlName), value); }

// The typed item access, Add and Insert of a collection accessor.
#define XML_ITEMS(Class, Accessor, ItemClass)                                                   \
  std::shared_ptr<ItemClass> Class::Accessor(int index) const { return Item<ItemClass>(index); } \
  std::shared_ptr<ItemClass> Class::Add() { return AddItem<ItemClass>(); }                       \
  std::shared_ptr<ItemClass> Class::Insert(int index) { return InsertItem<ItemClass>(index); }
