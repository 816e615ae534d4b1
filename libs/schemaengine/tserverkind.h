#pragma once
// The server kind a server type text names (letter case ignored). Several flags can hold at
// once; readers test MySQL, PostgreSQL, Oracle, SQL Server, SQLite in this order and send
// everything else (Access, ODBC, any other text) to the ODBC reader.
#include <QString>

struct TServerKind {
  bool IsAccess = false;
  bool IsSqlServer = false;
  bool IsMySql = false;
  bool IsPostgreSql = false;
  bool IsOracle = false;
  bool IsOdbc = false;
  bool IsSqlite = false;

  static TServerKind FromServerType(const QString& ServerType) {
    TServerKind k;
    k.IsAccess = ServerType.contains("ACCESS", Qt::CaseInsensitive);
    k.IsSqlServer = ServerType.contains("SQL Server", Qt::CaseInsensitive);
    k.IsMySql = ServerType.contains("MYSQL", Qt::CaseInsensitive);
    k.IsPostgreSql = ServerType.compare("POSTGRESQL", Qt::CaseInsensitive) == 0;
    k.IsOracle = ServerType.compare("ORACLE", Qt::CaseInsensitive) == 0;
    k.IsSqlite = ServerType.compare("SQLITE", Qt::CaseInsensitive) == 0;
    k.IsOdbc = ServerType.contains("ODBC", Qt::CaseInsensitive) ||
               !(k.IsAccess || k.IsSqlServer || k.IsMySql || k.IsPostgreSql || k.IsOracle ||
                 k.IsSqlite);
    return k;
  }
};
