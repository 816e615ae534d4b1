#pragma once
// What the ODBC driver manager knows, and the safe form of ODBC connection-string values.
#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>

// Names of the installed ODBC drivers (as odbcinst.ini lists them).
QStringList OdbcDriverNames();
// The data sources the driver manager knows (user and system), sorted, without repeats.
QStringList OdbcDataSources();
// The first installed driver whose name contains Part (letter case ignored), or empty.
QString FindOdbcDriver(const QString& Part);
// The same among names already listed (each listing reads the driver manager's files).
QString FindOdbcDriver(const QString& Part, const QStringList& Names);
// A connection-string value in braces, so that ";", "=" and "}" inside it stay data.
QString OdbcBraced(const QString& Value);
// The key=value parts of a connection string; a value in braces or quotes comes back whole
// and unquoted (a doubled closing character inside counts as one), other values trimmed.
QList<QPair<QString, QString>> SplitConnectionString(const QString& ConnectionString);
// The driver a data source names (user sources before system ones), or empty.
QString OdbcDataSourceDriver(const QString& Dsn);
// An ODBC connection string as Qt's ODBC driver must be given it: a string that names a
// data source but no driver gets that source's DRIVER in front, so the driver keeps the
// string whole.
QString QodbcConnectionString(const QString& OdbcString);
