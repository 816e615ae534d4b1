#pragma once
// Folder paths the user types for the generated site (kept in its Windows form where it is
// an absolute path).
#include <QString>

// Trims, takes a quoted path out of its quotes, makes every separator ADelimiter ("\" for
// an absolute path), drops repeated and trailing separators and ends a non-empty result
// with one delimiter.
QString CleanPath(const QString& APath, const QString& ADelimiter);
// A drive path ("C:\...", also behind "\\?\") or a UNC path ("\\server\share", also as
// "\\?\UNC\server\share").
bool IsAbsolutePath(const QString& APath);
// The text between a leading quote and its closing quote, a doubled quote counting as one;
// the rest of the text when the quote is not closed; the text itself when it does not start
// with the quote.
QString DequotedText(const QString& AText, QChar AQuote);
