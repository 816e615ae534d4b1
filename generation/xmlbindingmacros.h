/*
 * Each macro expands one property into a const getter and a setter prefixed with Set, and keeps no
 * copy of the value. The class must declare both with these signatures, and xmlName must be a
 * string literal because QStringLiteral needs one.
 */
#pragma once
// Definitions of the one-line getters and setters of the binding classes (used in their .cpp
// files only).
#define XML_TEXT_ATTR(Class, Prop, xmlName)                                                     \
  QString Class::Prop() const { return GetAttribute(QStringLiteral(xmlName)); }                 \
  void Class::Set##Prop(const QString& value) { SetAttribute(QStringLiteral(xmlName), value); }

#define XML_INT_ATTR(Class, Prop, xmlName)                                               \
  qint32 Class::Prop() const { return AttrInteger(QStringLiteral(xmlName)); }            \
  void Class::Set##Prop(qint32 value) { SetAttrInteger(QStringLiteral(xmlName), value); }

// Unlike the two above, this one works on the text of a child element and not on an attribute.
#define XML_TEXT_CHILD(Class, Prop, xmlName)                                                     \
  QString Class::Prop() const { return ChildText(QStringLiteral(xmlName)); }                     \
  void Class::Set##Prop(const QString& value) { SetChildText(QStringLiteral(xmlName), value); }
