#pragma once
// The shared rules of the field readers: statement normalising, row limits, identifier
// quoting, default values, ENUM/SET value lists and server version numbers. Pure functions.
#include <QChar>
#include <QString>
#include <QStringList>
#include <utility>

// Trims, drops the trailing run of ";", blanks and line comments, removes "--" comments and
// folds runs of blanks and line breaks into one blank, all outside string literals, quoted
// identifiers and block comments, which stay as written; normalising twice changes nothing
// more. BackslashEscapes (MySQL text): a backslash escapes the next character inside quotes,
// "#" starts a line comment and "--" starts one only before a blank, and a "--" that is no
// comment is parted from what follows by "/**/" where a blank would make it one. Otherwise
// PostgreSQL's E'...' and dollar-quoted strings and Oracle's q'[...]' strings are literals
// too, and from a block comment that holds another "/*" (nested on PostgreSQL and SQL Server,
// not on SQLite and Oracle) the text stays as written.
QString NormalizeSql(const QString& Sql, bool BackslashEscapes = false);
// True when the (normalised) text holds no ";" outside literals, i.e. one statement; without
// BackslashEscapes in both readings of nested block comments.
bool IsSingleStatement(const QString& NormalizedSql, bool BackslashEscapes = false);
// Appends " LIMIT 0" to a plain SELECT without UNION and LIMIT.
QString AddRowLimit(const QString& NormalizedSql);

// Quotes an identifier with the quote character Q (a null QChar: no quoting). With "[" or
// "]", a well-formed bracketed identifier is taken as is.
QString QuoteName(const QString& Name, QChar Q);
// Text in single quotes, inner single quotes doubled (for the rare statement that cannot bind).
QString QuoteString(const QString& Value);

bool IsTextType(int AdoType);
bool IsDateTimeType(int AdoType);
// Empty for empty V; text and date/time types in double quotes (inner " as \"); else V.
QString QuoteDefault(const QString& V, int AdoType);
// The normalised default of a column. ServerType is the connection's upper-case server type
// text; IsSqlServer its SQL Server kind. A default that is an expression (a function call)
// stays one, unquoted; on MySQL the reader says so by Expression, as only its catalog knows.
QString NormalizeDefault(const QString& D, int AdoType, const QString& ServerType,
                         bool IsSqlServer, bool Expression = false);

// A MySQL string literal ('it\'s', 'a''b') as its value; any other text unchanged. MariaDB
// writes the default of a TEXT or BLOB column so.
QString UnquoteMySqlLiteral(const QString& Text);

// The allowed-values text of an ENUM or SET column from the server's comma list
// ("'a','b'"), one "value","value" line per value ending in CR LF; empty when unsplittable.
QString EnumTagValues(const QString& List);
// The values of that comma list in their order, unquoted; empty when unsplittable.
QStringList EnumValues(const QString& List);

// The length (or precision) and scale a declared type text gives: "NUMERIC(8,2)" is 8 and 2,
// "varchar(10)" 10 and 0, a type without them 0 and 0.
std::pair<qint64, int> DeclaredSizeAndScale(const QString& DeclType);

// The server version number major*10000 + minor*100 + release from a version text.
int VersionNumber(const QString& VersionText);
// The first part of a version text as a whole number; Ok false when it is not one.
int VersionFirstPart(const QString& VersionText, bool* Ok);

// Names joined as comma text: a name with a blank, a comma or a double quote is written in
// double quotes with inner double quotes doubled.
QString CommaText(const QStringList& Names);

// The identifier quote character of a server kind when none is given.
QChar DefaultQuoteChr(bool IsMySql, bool IsPostgreSql, bool IsOracle, bool IsSqlite,
                      bool IsAccess, bool IsSqlServer);
