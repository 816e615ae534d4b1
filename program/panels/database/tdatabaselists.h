#pragma once
// The drop-down lists of the "Database" and "Schema" boxes, the ODBC data sources, and the
// ODBC administrator of this platform (the user's odbc.ini in the desktop's editor).
#include <QString>
#include <QStringList>

#include "program/panels/database/tconnectioninfo.h"

class TZK;
class TdmUniDac;

// The provider and port the component's database list takes for a type; empty provider for
// a type without a server list.
void DatabaseListProvider(const QString& AType, const QString& APort, QString& AProvider, QString& AOutPort);
// The server's databases, from the component; its error in AError.
QStringList DatabaseNames(const TZK& AModel, const TConnectionFields& AFields, QString& AError);
// The schema names of the server; raises what the connection or query raises, after closing
// the data module. The items read before an error go to APartial.
QStringList SchemaNames(TdmUniDac& ADm, const TConnectionFields& AFields, bool ADialog, QStringList* APartial = nullptr);
// The server text of an Oracle schema list: direct, "server:port:sn=name" (or the name as
// given when it starts with "sid=" or "sn=").
QString OracleServer(const TConnectionFields& AFields);

// The user's and the system's odbc.ini as unixODBC reads them (ODBCINI, ODBCSYSINI).
QString UserOdbcIni();
QString SystemOdbcIni();
// Opens the user's odbc.ini with the desktop's default application, creating it (empty)
// when missing. False with AError when it could not be made or opened.
bool OpenOdbcAdministrator(QString& AError);
