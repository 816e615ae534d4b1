/*
 * Binds a settings description in XML to typed nodes on three levels: the root holds sections, a
 * section holds settings, and a setting is a leaf with attributes only. Getters and setters work
 * straight on the attributes of the bound element, so a change is made in the document itself and
 * no copy has to be written back. A caller enters through one of the two functions at the end and
 * walks down by index.
 */
#include "generation/qzsetting.h"

// The tag given here decides which children the collection is about; it belongs together with
// TXMLSectionType, which Section, Add and Insert name.
TXMLQzsettingType::TXMLQzsettingType(TXMLDocumentRef document, const QDomElement& element)
    : TXMLNodeCollection(std::move(document), element, QStringLiteral("section")) {}
QString TXMLQzsettingType::Name() const { return GetAttribute(QStringLiteral("name")); }
QString TXMLQzsettingType::Version() const { return GetAttribute(QStringLiteral("version")); }
QString TXMLQzsettingType::Author() const { return GetAttribute(QStringLiteral("author")); }
IXMLSectionType TXMLQzsettingType::Section(int index) const { return Item<TXMLSectionType>(index); }
void TXMLQzsettingType::SetName(const QString& value) { SetAttribute(QStringLiteral("name"), value); }
void TXMLQzsettingType::SetVersion(const QString& value) { SetAttribute(QStringLiteral("version"), value); }
void TXMLQzsettingType::SetAuthor(const QString& value) { SetAttribute(QStringLiteral("author"), value); }
// The section comes back without a name or settings from this call; the caller sets them on the
// returned node.
IXMLSectionType TXMLQzsettingType::Add() { return AddItem<TXMLSectionType>(); }
IXMLSectionType TXMLQzsettingType::Insert(int index) { return InsertItem<TXMLSectionType>(index); }

// One level down the same pattern repeats with "setting" children, so indexes here count within
// one section and not across the whole document.
TXMLSectionType::TXMLSectionType(TXMLDocumentRef document, const QDomElement& element)
    : TXMLNodeCollection(std::move(document), element, QStringLiteral("setting")) {}
QString TXMLSectionType::Name() const { return GetAttribute(QStringLiteral("name")); }
IXMLSettingType TXMLSectionType::Setting(int index) const { return Item<TXMLSettingType>(index); }
void TXMLSectionType::SetName(const QString& value) { SetAttribute(QStringLiteral("name"), value); }
IXMLSettingType TXMLSectionType::Add() { return AddItem<TXMLSettingType>(); }
IXMLSettingType TXMLSectionType::Insert(int index) { return InsertItem<TXMLSettingType>(index); }

QString TXMLSettingType::Name() const { return GetAttribute(QStringLiteral("name")); }
QString TXMLSettingType::Id() const { return GetAttribute(QStringLiteral("id")); }
QString TXMLSettingType::Options() const { return GetAttribute(QStringLiteral("options")); }
// The limits are converted to numbers, while Value stays text whatever Type says. Nothing here
// holds a value against Min and Max, so code that edits a setting has to do that itself.
double TXMLSettingType::Min() const { return AttrReal(QStringLiteral("min")); }
double TXMLSettingType::Max() const { return AttrReal(QStringLiteral("max")); }
QString TXMLSettingType::Type() const { return GetAttribute(QStringLiteral("type")); }
QString TXMLSettingType::Value() const { return GetAttribute(QStringLiteral("value")); }
void TXMLSettingType::SetName(const QString& value) { SetAttribute(QStringLiteral("name"), value); }
void TXMLSettingType::SetId(const QString& value) { SetAttribute(QStringLiteral("id"), value); }
void TXMLSettingType::SetOptions(const QString& value) { SetAttribute(QStringLiteral("options"), value); }
void TXMLSettingType::SetMin(double value) { SetAttrReal(QStringLiteral("min"), value); }
void TXMLSettingType::SetMax(double value) { SetAttrReal(QStringLiteral("max"), value); }
void TXMLSettingType::SetType(const QString& value) { SetAttribute(QStringLiteral("type"), value); }
// The text is stored as given, without a look at Type, Options or the limits.
void TXMLSettingType::SetValue(const QString& value) { SetAttribute(QStringLiteral("value"), value); }

// Goes through GetQzsetting, so that a file and a document already in memory are bound under the
// same root name.
IXMLQzsettingType LoadQzsetting(const QString& fileName) {
  return GetQzsetting(LoadXmlDocument(fileName));
}

// The document is taken by value and moved on, so a caller that still needs its own reference
// passes a copy.
IXMLQzsettingType GetQzsetting(TXMLDocumentRef document) {
  return BindXmlRoot<TXMLQzsettingType>(std::move(document), QStringLiteral("qz-setting"));
}
