#pragma once
// The rules of the Lookup Table panel and its dialogs that need no widget: the search operators
// a field offers, the sort/search and allow-add settings, changing the lookup table, the
// link-field check, child lookup fields and auto-fill pairs. Messages are answered as texts for
// the panel to show.
#include <QList>
#include <QString>
#include <QStringList>

#include "projectmodel/api/tzkdatabase.h"
#include "projectmodel/api/tzkfield.h"
#include "projectmodel/api/tzktable.h"

// The field properties a lookup keeps beyond those with members of their own.
QString LookupText(const TZKField& AField, const QString& AName);
void SetLookupText(const TZKField& AField, const QString& AName, const QString& AValue);
bool LookupBool(const TZKField& AField, const QString& AName);

// Display fields 1 to 4 (property names), parent and filter slots 1 to 4.
QString DisplayFieldProperty(int AIndex);
QString ParentFieldProperty(int ASlot);
QString FilterFieldProperty(int ASlot);

struct TSearchOperators {
  QStringList Operator, Operator2;
};
// "USER SELECT", "=", "<>", by type the ordering and text operators, the null tests for a
// nullable field; Operator 2 with an empty entry first and without "BETWEEN"; both empty for a
// type that search does not support.
TSearchOperators LoadSearchOperators(const TZKField& AField);

// The entry check of a link field of the lookup table: Mismatch is the warning when its type
// does not match the field's (text with text, number with number, or the same code); Exempt
// when the current field is a multiple SELECT or a CHECKBOX (which store lists); MultipleLink
// when the link field itself allows multiple selection. Nothing when either is not found.
struct TLinkFieldCheck {
  QString Mismatch;
  bool Exempt = false;
  bool MultipleLink = false;
};
TLinkFieldCheck CheckLinkField(const TZKDatabase& ADatabase, const TZKField& AField, const QString& ALinkField);

// The texts of the show-again messages the panel shows by id: 37 (a sort/search setting with
// a lookup filter) and 25 (allow add with a lookup filter).
extern const QString kLookupFilterWarning;
extern const QString kLookupAddFilterNote;

// "Allow sort/search" and "Text input for search": store the check box text ("True" or not) and
// answer the warnings to show.
QStringList SetAllowSort(const TZKField& AField, const QString& AText);
QStringList SetAllowSearch(const TZKField& AField, const QString& AText);

// "Allow add": on, it marks the lookup table as having an add-option page and its updatable
// display and filter fields as offered there; answers the information to show.
QStringList SetAllowAdd(const TZKDatabase& ADatabase, const TZKField& AField, const QString& AText);

// One child of a parent lookup field, as the child-fields dialog edits it.
struct TChildField {
  QString Field, EditTag, LookupTable, LinkField;
  QString DisplayFields[4];
  QString FilterField;
};
// The children of AParent in ATable (fields with AParent in a parent slot), in field order.
QList<TChildField> LoadChildFields(const TZKTable& ATable, const QString& AParent);
// Writes the children in order (records with an empty Field are skipped), marks each as a
// child, then unlinks the former ones that are not among them. A record naming a field the
// table lacks stops the write there (the records before it stay written, the unlinking is not
// done) and answers false with the error in AError. A child whose four parent slots all hold
// other parents keeps them (not linked, named in AWarnings) and its other settings are stored.
bool SaveChildFields(const TZKTable& ATable, const QString& AParent, const QList<TChildField>& ARecords,
                     QString& AError, QStringList& AWarnings);

// Auto-fill pairs: target fields of the table and source fields of the lookup table, each list
// joined by "||"; pairs without both names are not stored.
struct TAutoFillPair {
  QString Target, Source;
};
QList<TAutoFillPair> AutoFillPairs(const TZKField& AField);
void StoreAutoFillPairs(const TZKField& AField, const QList<TAutoFillPair>& APairs);
