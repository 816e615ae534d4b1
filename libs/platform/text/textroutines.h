#pragma once
// Plain text conversions shared by every layer.
#include <QString>
#include <QtGlobal>

// The value of the longest leading part of the text that reads as a 32-bit integer, growing
// one character at a time and stopping at the first part that does not read: "2020.0.9"
// gives 2020, "-5" gives 0 (a lone "-" does not read), so does a text starting with a blank.
qint32 LeadingInteger(const QString& text);

// The whole text reads as a 64-bit integer (leading blanks, a sign, decimal digits or a
// hexadecimal number written "$1F" / "0x1F").
bool IsIntegerText(const QString& text);

// The whole text reads as a floating-point number with the decimal separator of the
// current locale (QLocale()); blanks around it are allowed, group separators are not.
bool IsFloatText(const QString& text);

// The key project objects are known by: names that differ only in letter case (any letters,
// not only ASCII ones) name the same object. The component keys its collections by it, and the
// program's duplicate checks compare with it, so both refuse and find the same names.
QString NameKey(const QString& name);
inline bool SameName(const QString& a, const QString& b) { return NameKey(a) == NameKey(b); }

// A hash of the text's characters folded one by one, as a comparison ignoring case
// (Qt::CaseInsensitive) folds them: texts that compare equal so have the same hash. A hashed
// look-up by it, confirmed by that comparison, finds what a search comparing each would.
size_t CaseInsensitiveHash(QStringView text);

// "True" or "False".
QString BoolToText(bool value);

// True for "True" in any letter case, and for any integer text except "0"; else false.
bool TextToBool(const QString& text);

// The field grid's size column shows the size as it is.
int DisplaySize(int size);

// The part of the text between the first opening text and the first closing text after it
// (both found ignoring case); empty when the opening text does not occur; the rest of the
// text when the closing text does not. With keep, a non-empty result comes back wrapped in
// the opening and closing texts.
QString StrBetween(const QString& text, const QString& opening, const QString& closing, bool keep);

// Percent-encoding for a URL path: the characters * < > # % " { } | \ ^ [ ] ` +, blanks and
// control characters and every non-ASCII character become %XX per UTF-8 byte; then every
// "&" becomes "%26".
QString UrlEncode(const QString& text);

// The class pair of a navigation bar colour class of a theme: "navbar-dark" and
// "navbar-light" stay; the light colours get " navbar-light", all others " navbar-dark".
QString NavbarClass(const QString& colorClass);
