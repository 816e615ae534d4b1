#pragma once
// Uniquely named scratch databases on the test servers, filled from a fixture script and
// dropped at the end, so that parallel test runs never meet.
#include <QSqlDatabase>
#include <QString>

#include "libs/schemaengine/tschematable.h"
#include "support/testsupport.h"

// One field's expected default text and read-only mark.
struct TFieldExpect {
  const char* Name;
  const char* Default;
  bool ReadOnly;
};
// Checks each field's default and read-only mark, and that the updatable bit agrees.
void ExpectFields(const TSchemaTable& T, std::initializer_list<TFieldExpect> Cases);
// Checks that a view's column over a numbered key column is no key, not numbered and writable.
void ExpectKeylessView(const TSchemaTable& V, const char* Column);

// Checks the "filled" table of the *_filled.sql fixtures: a column the database fills (the
// numbered id, defaults, the generated column) is never required, a NOT NULL one without
// is; numeric(8,2) has size 8 and scale 2; the defaults as written; Moods are the enum's
// values (empty where the reader reads none). Without TellsGenerated (ODBC drivers) the
// generated column is checked for Required only: psqlODBC gives its expression as a default
// and SQLite's driver leaves it out of the column catalog.
void ExpectFilledColumns(const TSchemaTable& T, const QStringList& Moods, bool TellsGenerated = true);

// A SQLite file at Path made from the fixture script (a path below tests/fixtures); the first
// error or empty.
QString MakeSqliteFile(const QString& Path, const QString& Fixture);

class TSchemaEngine;
// Connects E to the scratch database Db of the server F with the server type Type
// ("PostgreSQL": in its schema public); the engine's error, empty when connected.
QString LoadScratch(TSchemaEngine& E, const char* Type, const testsupport::ServerFacts& F, const QString& Db);

// Runs the statements of a script (separated by ";" at a line end); returns the first error.
QString RunScript(QSqlDatabase Db, const QString& FixturePath);

class TScratchDb {
 public:
  // Driver "QPSQL" or "QMYSQL"; Script may be empty.
  TScratchDb(const QString& Driver, const testsupport::ServerFacts& Facts, const QString& Script);
  ~TScratchDb();
  const QString& Name() const { return FName; }
  const QString& Error() const { return FError; }
  // Runs one statement in the scratch database.
  QString Exec(const QString& Sql);

 private:
  QString FDriver, FName, FError, FAdmin, FConn;
  testsupport::ServerFacts FFacts;
};
