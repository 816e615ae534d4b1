/*
 * Converts a value list between its stored text and rows, reorders the rows, and moves the label
 * translations after them. ParseUserValues gives each row its Place; the move functions change
 * only the order and leave Place alone. The difference between a row's index and its Place is what
 * MoveUserValueCaptions works from, and it then sets Place to the new position. Until that call,
 * Place must not be renumbered, or the translations stay with the wrong labels.
 */
#include "program/core/tuservalues.h"

#include <QHash>

#include "libs/platform/text/listroutines.h"
#include "projectmodel/api/tzklanguage.h"

namespace {

// A value or label as stored: escaped, in double quotes with inner ones doubled (the work done
// only where the text needs it: long lists are parsed and stored on every change).
void AppendStored(QString& AOut, const QString& AText) {
  // Escaping covers the characters that separate list parts, since ParseUserValues splits at "|"
  // before it looks at any quotes.
  const bool escape = AText.contains(u'=') || AText.contains(u',') || AText.contains(u'|');
  const QString escaped = escape ? EscapeListValue(AText) : AText;
  AOut += u'"';
  if (escaped.contains(u'"')) AOut += QString(escaped).replace(u'"', QStringLiteral("\"\""));
  else AOut += escaped;
  AOut += u'"';
}

QString Unescaped(const QString& AText) { return AText.contains(u'&') ? UnescapeListValue(AText) : AText; }

}  // namespace

QList<TUserValue> ParseUserValues(const QString& AText) {
  QString text = AText.trimmed();
  // The pair "\r\n" is replaced first. Taken singly, it would give two separators with an empty
  // item between them, and reading would stop there.
  text.replace("\r\n", "\n").replace('\r', '\n').replace('\n', '|');
  QList<TUserValue> rows;
  const QStringList pieces = text.split('|');
  for (int i = 0; i < pieces.size() && !pieces.at(i).isEmpty(); ++i) {
    const QStringList pair = FromDelimitedText(pieces.at(i), u',', u'"', true);
    // Place counts the skipped items too: if the second of three items is no pair, the rows get
    // places 1 and 3.
    if (pair.size() == 2) rows.append({Unescaped(pair.at(0)), Unescaped(pair.at(1)), i + 1});
  }
  return rows;
}

QString FormatUserValues(const QList<TUserValue>& ARows) {
  QString out;
  for (const TUserValue& r : ARows) {
    // Even a row with empty texts writes its quotes, so out is empty only before the first row.
    if (!out.isEmpty()) out += u'|';
    AppendStored(out, r.Value);
    out += u',';
    AppendStored(out, r.Label);
  }
  return out;
}

bool MoveUserValueUp(QList<TUserValue>& ARows, int AIndex) {
  if (AIndex <= 0 || AIndex >= ARows.size()) return false;
  ARows.move(AIndex, AIndex - 1);
  return true;
}

bool MoveUserValueDown(QList<TUserValue>& ARows, int AIndex) {
  if (AIndex < 0 || AIndex >= ARows.size() - 1) return false;
  ARows.move(AIndex, AIndex + 1);
  return true;
}

QString UserValueCaptionKey(int APlace) { return QStringLiteral("FldTagCaption") + QString::number(APlace); }

void MoveUserValueCaptions(const TZKLanguage& AStore, const QStringList& ALanguages, const QString& ATable,
                           const QString& AField, QList<TUserValue>& ARows, int AStoredCount) {
  // Covers the longer of the old and new lists, so places left over by removed rows are visited
  // and cleared. AStoredCount must reach the highest Place in use, as a place that was not read
  // counts as having no text.
  const int last = std::max<int>(AStoredCount, int(ARows.size()));
  for (const QString& lang : ALanguages) {
    // Read every place first: the rows may have swapped places.
    QHash<int, QString> before;
    for (int place = 1; place <= last; ++place)
      before[place] = AStore.GetFieldCaption(lang, ATable, AField, UserValueCaptionKey(place));
    for (int place = 1; place <= last; ++place) {
      // With three stored items, the first two swapped and the third removed, place 1 takes the
      // text of 2, place 2 that of 1, and place 3 becomes empty. A new row has Place 0 and also
      // gets an empty text.
      const int from = place <= ARows.size() ? ARows.at(place - 1).Place : 0;
      const QString text = from > 0 ? before.value(from) : QString();
      if (text != before.value(place)) AStore.SetFieldCaption(lang, ATable, AField, UserValueCaptionKey(place), text);
    }
  }
  // Done after the last language, because each language's pass still needs the old places.
  for (int i = 0; i < ARows.size(); ++i) ARows[i].Place = i + 1;
}
