#pragma once
// View statements on the project's database: create, alter, drop and read back a view, with
// the database's identifier quotes. The view's SELECT is the user's own statement and runs as
// given, but it must be one statement; the names composed into the statements are quoted
// and the values of the read-back queries are bound, never spliced.
#include <QString>
#include <QVariantList>
#include <functional>

#include "program/core/tdatabasekind.h"

class TAppState;

// The reverse for a name the database returned in quotes; other names come back unchanged.
QString UnquotedName(const QString& AName, const QString& AQuoteStart, const QString& AQuoteEnd);
// Runs of blanks and line breaks made one blank outside literals, quoted names and comments
// (a line comment keeps the line break that ends it).
QString NormalizeSqlBlanks(const QString& AText);
// A view definition as a database returns it made a bare SELECT: its blanks normalised as
// above, and a "CREATE ... VIEW name AS" head taken off.
QString NormalizeViewDefinition(const QString& AText);
// The statement ends at its end: an empty text when it is one statement (trailing ";" and
// blanks allowed), else why not. Literals, quoted names and comments are skipped.
QString SingleStatementProblem(const QString& ASql);

// One statement to run, with the values it binds.
struct TViewQuery {
  QString Sql;
  QVariantList Values;
};

class TViewStatements {
 public:
  // AConnStr: the connection string of the project's database for the kinds the data
  // module does not open directly (ODBC sources).
  TViewStatements(TAppState& AState, std::function<QString()> AConnStr)
      : S(AState), FConnStr(std::move(AConnStr)) {}

  // The project database's quotes (read at each call).
  QString QuotedName(const QString& AName) const;
  QString UnquotedName(const QString& AName) const;

  // Runs "CREATE", "ALTER", "DROP" or "SHOW" for the view AName. CREATE and ALTER take the
  // view's SELECT in ASql; SHOW gives the definition in ASql. False after an error (shown as
  // AName + ": " + the message), and at once, quietly, for a SHOW the kind cannot answer.
  bool DoView(const QString& AAction, QString& AName, QString& ASql);

  // The statement of an action for the kind (no drop-and-recreate); for tests and callers
  // that show it.
  TViewQuery Statement(const QString& AAction, const QString& AName, const QString& ASql, TdbType AKind) const;

 private:
  // Runs the action on a connection of the kind; raises what fails.
  void RunOn(const QString& AAction, QString& AName, QString& ASql, TdbType AKind, bool AViaModule,
             const TViewQuery& AStatement);
  TAppState& S;
  std::function<QString()> FConnStr;
};
