#pragma once
// Small operations the table and field settings share: the notes after free-text settings,
// the key-field list, multi-update fields, page counts and page labels, the multi-language
// property editor's entry.
#include <QString>
#include <QStringList>

#include "projectmodel/api/tzktable.h"

class TAppState;

// The setting caption an expression note names (empty for an unknown id).
QString ExpressionNoteCaption(int AId);
// The note's text for a setting.
QString ExpressionNoteText(int AId);
// Shows the note (a "show again" message of id AId) when AText is not empty.
void ShowExpressionNote(TAppState& AState, const QString& AText, int AId);

// Key fields: a comma list of names on the table, compared ignoring case.
void AddKeyField(const TZKTable& ATable, const QString& AName);
void RemoveKeyField(const TZKTable& ATable, const QString& AName);
bool HasKeyFields(const TZKTable& ATable);
bool HasMultiUpdateField(const TZKTable& ATable);

// The highest page number of the fields (a negative one or one above the field count is 0).
int GetPageCount(const TZKTable& ATable);
// More than one distinct page number among the fields, as stored (0 and negatives included).
bool IsMultiPage(const TZKTable& ATable);
// Page labels: "|"-separated, a label with a blank, "|", a quote or a control character in
// quotes (inner quotes doubled); reading also splits at unquoted blanks.
QString FormatPageLabels(const QStringList& ALabels);
QStringList ParsePageLabels(const QString& AText);
// Label i (1-based) of n pages: the stored one, or "Page i" when there is none or it is empty.
QStringList PageLabels(const TZKTable& ATable);

// The caption of the property tree node a property id opens (empty for an unknown id).
QString PropertyEditorCaption(int AId);
