#pragma once
// Our SELECT parser: takes a SELECT statement (or a compound of them: UNION, INTERSECT,
// EXCEPT, MINUS) apart without a database. It reports per SELECT the select items, the data
// sources of the FROM clause with their join links, and the clause texts. What it cannot
// parse raises ESqlParseError; it never guesses.
#include <QList>
#include <QString>
#include <QStringList>

#include "libs/sqlparser/esqlparseerror.h"
#include "libs/sqlparser/tsqltokenizer.h"

// A column reference: qualifier parts and the column, all without quote characters.
struct TSqlColumnRef {
  QStringList Qualifier;  // e.g. {"dbo", "orders"} or {"o"}; empty when unqualified
  QString Column;         // "*" for a qualified star
  // "qualifier.column" as the column reference's name.
  QString Text() const;
};

struct TSqlSelectItem {
  QString Expression;  // the expression as written (comments dropped, blanks collapsed)
  QString Alias;       // without quotes
  bool HasAlias = false;
  bool IsStar = false;  // "*" or "q.*"
  // The whole expression is a column reference (for an aggregate: its argument is).
  bool IsColumn = false;
  TSqlColumnRef Column;
  // The whole expression is one call of COUNT, SUM, AVG, MIN or MAX.
  bool IsAggregate = false;
  QString Aggregate;      // the function's name as written
  bool AggregateDistinct = false;
  QString AggregateArgument;  // the argument as written
  // Every column reference of the expression, in order.
  QList<TSqlColumnRef> References;
};

struct TSqlDataSource {
  QStringList Qualifier;  // schema or owner (and database) parts
  QString Table;          // empty for a subquery
  QString Alias;
  bool IsSubquery = false;
  // "alias (table)" with an alias, "table (qualifier)" with a schema, else "table".
  QString Name() const;
  bool Matches(const QStringList& AQualifier) const;
};

struct TSqlJoinLink {
  int Left = -1;   // index of the data source
  int Right = -1;
  TSqlColumnRef LeftColumn;
  TSqlColumnRef RightColumn;
  bool LeftOuter = false;
  bool RightOuter = false;
  // "INNER", "LEFT", "RIGHT" or "OUTER".
  QString JoinType() const;
};

enum TSqlClause { scSelect, scFrom, scWhere, scGroupBy, scHaving, scOrderBy, scClauseCount };

struct TSqlSelect {
  bool Distinct = false;
  QList<TSqlSelectItem> Items;
  bool HasFrom = false;
  QList<TSqlDataSource> Sources;
  QList<TSqlJoinLink> Links;
  // The clause texts without their keywords, comments dropped, whitespace between tokens one
  // blank (literals untouched); the select text keeps DISTINCT or TOP.
  QString Clauses[scClauseCount];

  // The data source a column reference names: by alias, else by table name (with its
  // qualifier when the reference has more parts); an unqualified column belongs to the one
  // source of a single-source FROM. -1 when none or ambiguous.
  int SourceOf(const TSqlColumnRef& ARef) const;
};

struct TSqlStatement {
  QList<TSqlSelect> Selects;  // more than one for a compound
  bool IsSingleSelect() const { return Selects.size() == 1; }
};

// Parses one statement (an optional ";" may end it). Raises ESqlParseError.
TSqlStatement ParseSqlSelect(const QString& AText, TSqlDialect ADialect);

// The text form the updatable guess reads: trimmed, each whitespace character one blank.
QString PrepareSqlText(const QString& AText);
// A statement looks updatable when its prepared text starts with "SELECT " and holds none of
// " GROUP BY ", " UNION ", " DISTINCT ", " DISTINCTROW ", " HAVING " (any letter case).
bool GuessSqlUpdatable(const QString& APreparedText);
