#pragma once
// The connection values of one database as they travel between the Database tab, the
// connection dialog and the component, and the connection strings built from them.
//
// Every value written into a connection string is quoted when it holds a character that
// could end it or start another key (";", "=", "{", "}", a quote, outer blanks), so a value
// typed by the user never adds a key; the readers here take such values back whole.
#include <QString>
#include <QStringList>
#include <functional>

#include "projectmodel/api/tzkconnectionvalues.h"

class TZKDatabase;
class TZKLinkDatabase;

struct TConnectionInfo {
  QString dbID;  // a linked database's id; empty for the project's own
  QString dbName, dbType, dbUID, dbPWD, dbSchema, dbConnStr, dbPhyPath, dbPath;
  bool dbUseServerMappath = false;
  QString dbHost, dbPort, URL, Encoding, dbConnectMethod, dbSID;

  // In the order of the component's connection arguments.
  TZKConnectionValues Values() const;
};

// What the connection fields of the tab or the dialog hold. Type is the type box's entry
// (empty: none selected).
struct TConnectionFields {
  QString Type;
  QString File, Path, Server, Port, Dsn, OracleName, User, Password, Database, Schema;
  bool OracleDirect = false;
};

// The ODBC drivers the strings name: only drivers the driver manager has registered.
struct TOdbcDriverNames {
  QString SqlServer;   // the driver SQL Server is reached through
  QString MySql;
  QString PostgreSql;
  // From the installed drivers (MariaDB's or MySQL's driver, PostgreSQL's Unicode driver).
  static TOdbcDriverNames Installed(const QString& ASqlServerDriver);
};

// A value for a connection string: as it is when it cannot be misread, else in braces with
// every "}" doubled.
QString ConnStrQuoted(const QString& AValue);
// The value of a key of a connection string (key compared ignoring case, first occurrence;
// a braced or quoted value comes back unquoted); empty when the key is absent.
QString ConnStrValue(const QString& AConnStr, const QString& AKey);
// The string sets a key that a split into fields would lose.
bool HasExtraConnStrKeys(const QString& AConnStr);

// The connection string of the fields by their type (empty for SQLite and unknown types).
// ADialog: the connection dialog's form (the MySQL string carries the option pieces).
QString BuildConnStr(const TConnectionFields& AFields, bool ADbName, bool ADialog, const TOdbcDriverNames& ADrivers);
// The connection string of a linked database from its stored values; AUnchanged when its
// kind has no rule.
QString LinkConnStr(const TZKLinkDatabase& ADb, const TOdbcDriverNames& ADrivers, const QString& AUnchanged);

// Only the letters a to z raised.
QString UpperAscii(const QString& AText);
// The database name the fields denote. The tab raises a SQLite file name; the dialog keeps it.
QString DatabaseNameOf(const TConnectionFields& AFields, bool ADialog);
// The record the fields give (GetConnStr with the database name for the string).
TConnectionInfo ConnectionInfoOf(const TConnectionFields& AFields, bool ADialog, const TOdbcDriverNames& ADrivers);

// The stored values a database or linked database has.
struct TStoredConnection {
  QString DbType, DbConnStr, DbPath, DbPhyPath, DbPWD, DbHost, DbPort, DbUID, DbName, DbSchema;
  static TStoredConnection Of(const TZKDatabase& ADb);
  static TStoredConnection Of(const TZKLinkDatabase& ADb);
  // Puts the values back into the database object.
  void StoreInto(TZKDatabase& ADb) const;
};
// Fills the fields from stored values by the database's type. AOffered: the type box's
// entries; APreferStored: the dialog's choice of the stored MySQL and PostgreSQL values over
// the connection string. Type stays empty when no entry fits. ADrivers is asked only for a
// plain connection string, whose driver may name the MySQL one.
TConnectionFields FieldsOf(const TStoredConnection& AStored, const QStringList& AOffered, bool APreferStored,
                           const std::function<TOdbcDriverNames()>& ADrivers);
TConnectionFields FieldsOf(const TStoredConnection& AStored, const QStringList& AOffered, bool APreferStored,
                           const TOdbcDriverNames& ADrivers);
