/*
 * Gives the SQL Server and Oracle readers bodies that ignore their arguments and throw
 * EDatabaseError, so the user gets a plain message and a passed result list stays unchanged.
 */
#include "schemalib/engine/readers.h"

void LoadSqlServerList(const TReadContext&, const QString&, TListResult&) { throw EDatabaseError("SQL Server lists are not available yet"); }
void LoadOracleList(const TReadContext&, const QString&, TListResult&) { throw EDatabaseError("Oracle lists are not available yet"); }
TSchemaTable GetSqlServerTable(const TReadContext&, const QString&, const QString&) { throw EDatabaseError("SQL Server fields are not available yet"); }
TSchemaTable GetOracleTable(const TReadContext&, const QString&, const QString&) { throw EDatabaseError("Oracle fields are not available yet"); }
