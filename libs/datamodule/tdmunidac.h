#pragma once
// The data module: one database connection ("UniConnection1") for the server kinds and one
// ODBC connection ("ADOConnection1") for Access and ODBC sources, each opened per use.
// Every instance has connections of its own, so several modules can live at once.
#include <QSqlDatabase>
#include <QString>

#include "libs/datamodule/edatabaseerror.h"

typedef struct pg_conn PGconn;
typedef struct st_mysql MYSQL;
struct sqlite3;

class TdmUniDac {
 public:
  TdmUniDac();
  ~TdmUniDac();
  TdmUniDac(const TdmUniDac&) = delete;
  TdmUniDac& operator=(const TdmUniDac&) = delete;

  // Address of a database driver's own HTTP tunnel for MySQL and PostgreSQL (the schema
  // library sets it when a URL answers its probe as one). The client libraries under QtSql
  // have no such tunnel, so Open refuses it with a clear error; the schema library's tunnel
  // script (its URL method) is the way through HTTP.
  QString HttpUrl;

  // Closes everything, then connects "UniConnection1" for ProviderName ("PostgreSQL",
  // "MySQL", "Oracle", "SQL Server", "SQLite"). Any SSL option asks for an encrypted
  // connection, and one that is not encrypted is refused. Raises EDatabaseError on failure
  // and leaves nothing open behind it.
  void Open(const QString& ProviderName, const QString& Server, const QString& Port,
            const QString& Username, const QString& Password, const QString& Database,
            const QString& Schema = {}, const QString& SslCaCert = {}, const QString& SslCert = {},
            const QString& SslCipherList = {}, const QString& SslKey = {},
            const QString& SslMode = {}, const QString& ClientLibrary = {},
            const QString& EncryptionAlgorithm = {}, const QString& EncryptionKey = {});
  // Opens "ADOConnection1" read-only from an ADO-style connection string: an ODBC string
  // (optionally "Provider=MSDASQL;..."), or a Jet/ACE string for an Access file, which goes
  // through mdbtools' ODBC driver. Raises EDatabaseError on failure.
  void OpenAdo(const QString& ConnectionString);
  // Closes both connections; closing what is closed is harmless.
  void Close();
  void DataModuleDestroy() { Close(); }

  bool Connected() const;
  bool AdoConnected() const;
  QString ProviderName() const { return FProvider; }
  QSqlDatabase UniConnection1() const { return FUni; }
  QSqlDatabase ADOConnection1() const { return FAdo; }
  // The server's version text as its client library reports it.
  QString ServerVersion() const;
  // Version of the ODBC driver behind "ADOConnection1" (what ADO calls "Provider Version").
  QString AdoProviderVersion() const;
  // What the server kind reports itself as over ODBC (SQL_DBMS_NAME), or empty.
  QString AdoDbmsName() const;

  // Native handles of "UniConnection1" (null when the provider is another one).
  PGconn* PgConnection() const;
  MYSQL* MySqlConnection() const;
  sqlite3* SqliteConnection() const;
  // The ODBC connection handle (SQLHDBC) of "UniConnection1" (SQL Server, Oracle) or of
  // "ADOConnection1".
  void* OdbcConnection() const;
  void* AdoOdbcConnection() const;

  void StartTransaction();
  void Rollback();

  // Port text: empty or blank gives Default; an optional "-" and decimal digits give the
  // number, where 0 or less means Default; anything else (or above 65535) is refused.
  static int ParsePort(const QString& Port, int Default, bool* Ok);
  // The ODBC connection strings Open and OpenAdo build (values braced where they must be).
  static QString SqlServerConnectionString(const QString& Driver, const QString& Server, int Port,
                                           const QString& Username, const QString& Password,
                                           const QString& Database);
  // Oracle: a TNS name, or host:port:sn=SERVICE / host:port:sid=SID for a direct connection
  // (a malformed direct form raises EDatabaseError).
  static QString OracleConnectionString(const QString& Driver, const QString& Server,
                                        const QString& Username, const QString& Password);
  static QString AccessConnectionString(const QString& Driver, const QString& File);
  // An ADO connection string as ODBC parts; Provider, Data Source and the Jet database
  // password are handed back apart.
  static QString OdbcFromAdo(const QString& ConnectionString, QString* Provider,
                             QString* DataSource, QString* Password);

 private:
  void OpenPostgreSQL(const QString& Server, const QString& Port, const QString& Username,
                      const QString& Password, const QString& Database, const QString& Schema,
                      const QString& SslCaCert, const QString& SslCert,
                      const QString& SslCipherList, const QString& SslKey,
                      const QString& SslMode);
  void OpenMySQL(const QString& Server, const QString& Port, const QString& Username,
                 const QString& Password, const QString& Database, const QString& SslCaCert,
                 const QString& SslCert, const QString& SslCipherList, const QString& SslKey);
  void OpenSQLite(const QString& Database, const QString& ClientLibrary);
  void OpenSqlServer(const QString& Server, const QString& Port, const QString& Username,
                     const QString& Password, const QString& Database);
  void OpenOracle(const QString& Server, const QString& Username, const QString& Password,
                  const QString& Schema);
  QSqlDatabase NewConnection(const QString& Driver, const QString& What);
  [[noreturn]] void FailUni(const QString& What, const QString& Reason);

  QString FProvider;
  QString FUniName;
  QString FAdoName;
  QSqlDatabase FUni;
  QSqlDatabase FAdo;
};
