#pragma once
// What the ODBC driver manager knows, and the safe form of ODBC connection-string values.
#include <QString>
#include <QStringList>

// Names of the installed ODBC drivers (as odbcinst.ini lists them).
QStringList OdbcDriverNames();
// The first installed driver whose name contains Part (letter case ignored), or empty.
QString FindOdbcDriver(const QString& Part);
// A connection-string value in braces, so that ";", "=" and "}" inside it stay data.
QString OdbcBraced(const QString& Value);
