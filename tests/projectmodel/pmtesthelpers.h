#pragma once
// Builders for project-model tests: objects with every property set to a value that is not
// its default, and a property-by-property comparison from the property tables.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "projectmodel/api/tzkconnectionvalues.h"
#include "projectmodel/core/tmodel.h"
#include "support/testsupport.h"

namespace pmtest {

// A file's bytes (empty when it cannot be read), and writing them anew.
QByteArray ReadAll(const QString& APath);
void WriteAll(const QString& APath, const QByteArray& AData);

// A value of the property's type that differs from its default; ASalt makes objects differ.
QVariant NonDefault(const TModelPropTable& AProps, int AIndex, int ASalt);
// Sets every property (read-only ones too) except those AKeep accepts to a non-default value.
void FillAll(TModelObject& AObject, int ASalt, const std::function<bool(int)>& AKeep = {});
// Empty when equal, else the first differing property named with APath.
QString Difference(const TModelObject& A, const TModelObject& B, const QString& APath);
// Every object, collection and value of two projects; empty when equal.
QString ProjectDifference(const TModelProject& A, const TModelProject& B);

// Runs the statements on a SQLite file (made when missing); the first error, or empty.
QString RunSqlite(const QString& APath, const QStringList& AStatements);

// The connection values of database ADb on a test server of the type AType ("PostgreSQL", "MySQL").
TZKConnectionValues ServerValues(const char* AType, const testsupport::ServerFacts& AFacts, const QString& ADb);

// A project holding every object kind, every property set to a non-default value.
void BuildFullProject(TModel& AModel);
// A project with a database and the named tables (type "TABLE"), each with fields F1..FN.
void BuildTables(TModel& AModel, const QStringList& ATables, int AFieldCount);

// A session bus of the test's own, listening in AFolder, that starts no service on demand (an
// installed keyring would otherwise start on the first question). Its address, or empty when
// dbus-daemon cannot run.
QByteArray StartPrivateBus(QProcess& ABus, const QString& AFolder);

}  // namespace pmtest
