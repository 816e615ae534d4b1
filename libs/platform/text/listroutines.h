#pragma once
// Values inside option lists, and lists held in one text.
#include <QChar>
#include <QString>
#include <QStringList>

// "&" -> "&#38;" (first), "=" -> "&#61;", "," -> "&#44;", "|" -> "&#124;", and back.
QString EscapeListValue(const QString& value);
QString UnescapeListValue(const QString& value);

// A list in one text, items separated by the delimiter. Writing: an item that holds the
// delimiter or the quote character (and, unless strict, a blank or a control character) is
// enclosed in quote characters with inner quote characters doubled; a list of one empty item
// is written as two quote characters. Reading: a quoted item may hold anything, a doubled
// quote character in it stands for one; unless strict, blanks and control characters outside
// quotes also separate items and are skipped around them; a delimiter at the very end adds an
// empty item.
QString DelimitedText(const QStringList& items, QChar delimiter = u',', QChar quote = u'"',
                      bool strict = false);
QStringList FromDelimitedText(const QString& text, QChar delimiter = u',', QChar quote = u'"',
                              bool strict = false);

// The comma text of a list: delimiter ",", quote character '"', not strict.
QString CommaText(const QStringList& items);
QStringList FromCommaText(const QString& text);
