#pragma once
// A field's own list of values and labels (UserValues) as the User Values panel edits it.
// Stored as items separated by "|", each the value and the label escaped (EscapeListValue),
// double-quoted with inner quotes doubled and joined by ",". The project keeps a label's
// translations by the item's place in the list ("FldTagCaption" + place), so each row remembers
// the place it was read from: moving or removing rows carries the translations along.
#include <QList>
#include <QString>
#include <QStringList>

class TZKLanguage;

struct TUserValue {
  QString Value, Label;
  int Place = 0;  // 1-based place the row was read from; 0 for a new row
};

// Reads the stored text: line breaks separate as "|" does, reading stops at the first empty
// item, and an item that is no value and label pair is left out.
QList<TUserValue> ParseUserValues(const QString& AText);
QString FormatUserValues(const QList<TUserValue>& ARows);

// Moves row AIndex one up or down; false (and nothing changed) at the list's end.
bool MoveUserValueUp(QList<TUserValue>& ARows, int AIndex);
bool MoveUserValueDown(QList<TUserValue>& ARows, int AIndex);

// The translation key of place N.
QString UserValueCaptionKey(int APlace);

// Rewrites the translations of the labels of field AField of table ATable in each language of
// ALanguages for the rows as they stand: row i takes the translations of the place it was read
// from; places no row takes any more are cleared. Then every row's place is its new one.
void MoveUserValueCaptions(const TZKLanguage& AStore, const QStringList& ALanguages, const QString& ATable,
                           const QString& AField, QList<TUserValue>& ARows, int AStoredCount);
