#pragma once
// The schema engine: connects a data module to a database, lists its databases, tables and
// views, and reads the fields of tables, views and custom views (SELECT statements) with
// their ADO type codes and attributes. Failures never raise: they are kept in Error().
#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "libs/schemaengine/tschematable.h"
#include "libs/schemaengine/tschematableinfo.h"
#include "libs/schemaengine/tserverkind.h"

class TdmUniDac;
struct TCatalogCache;

class TSchemaEngine {
 public:
  // Uses DataModule when given (not owned), else a data module of its own.
  explicit TSchemaEngine(TdmUniDac* DataModule = nullptr);
  ~TSchemaEngine();
  TSchemaEngine(const TSchemaEngine&) = delete;
  TSchemaEngine& operator=(const TSchemaEngine&) = delete;

  TdmUniDac* DataModule() const { return FDm; }
  // Reads through another data module from now on (not owned; null: the engine's own, when
  // it made one). A client whose modules come and go points the engine at the live one.
  void SetDataModule(TdmUniDac* DataModule) { FDm = DataModule ? DataModule : FOwnDm.get(); }

  // Stored in upper case; derives the server kind.
  void SetServerType(const QString& Value);
  QString ServerType() const { return FServerType; }
  const TServerKind& Kind() const { return FKind; }

  // The schema (PostgreSQL: a comma list filtering the table list; Oracle: the owner).
  QString Schema;
  QString SslCaCert, SslCert, SslCipherList, SslKey, SslMode;
  QString ClientLibrary, EncryptionAlgorithm, EncryptionKey;

  // Connects directly and fills the database list (blank DatabaseName) or the table list.
  // Host is the server; for SQLite and Access the database file; for ODBC the connection
  // string. QuoteChr: its first character is the identifier quote, else the kind's own.
  void LoadDb(const QString& Host, const QString& DatabaseName, const QString& User,
              const QString& Password, int Port, const QString& QuoteChr = {});
  // Lists from the data module's connection as it is already open (the server kind set
  // before), without connecting again.
  void UseOpenConnection(const QString& DatabaseName, const QString& QuoteChr = {});
  void UnLoadDb();

  // Every listed table (empty name) or the entries named exactly ATableName. Entries that
  // cannot be read are left out; Error() holds the message of the last entry read.
  std::vector<TSchemaTable> GetTable(const QString& ATableName = {});
  // One table or view by name, or a custom view: the result columns of the SELECT ASQL.
  // PostgreSQL looks the name up in Schema (GetTable sets it per entry); SQL Server and
  // ODBC read Schema.Name when Schema is set. A custom view (one SELECT statement) is
  // described without changing the database: prepared and described, or, where an ODBC
  // driver describes only what has run, run inside a transaction that is rolled back.
  std::optional<TSchemaTable> GetView(const QString& AName, const QString& ASQL = {});

  // A text that is different once anything the read takes from the schema changed (an object,
  // a column, a key, a default), read in one cheap statement on the open connection; empty
  // where the kind keeps no such mark or it cannot be read (then nothing can be reused).
  // Since, a marker read before on the database: it is given back when nothing it stands for
  // has changed, found without reading the catalog where the server can tell that nothing at
  // all has been committed since.
  QString ChangeMarker(const QString& Since = {}) const;
  // With MarkReads, a GetTable of every table also gives the change marker of what it read
  // (empty where the kind has none): taken in the same snapshot where the kind reads the
  // catalog in one, else just before reading.
  bool MarkReads = false;
  // PostgreSQL reads the marker of a read of at least this many tables on a second connection
  // of the same parameters, in the read's snapshot, while the tables are read (0: never).
  int MarkAsideFrom = 300;
  const QString& ReadMarker() const { return FReadMarker; }

  bool TableExists(const QString& Name) const;
  const std::vector<TSchemaTableInfo>& TableList() const { return FTblList; }
  const QStringList& DatabaseList() const { return FDbList; }
  // Each database name followed by CR LF.
  QString DatabaseNames() const;
  const QString& Error() const { return FError; }
  int ServerVersion() const { return FServerVersion; }
  QChar QuoteChr() const { return FQuoteChr; }
  bool Loaded() const { return FLoaded; }

  // Progress of GetTable over all tables: the text "Reading <name>..." and the percent.
  std::function<void(const QString& Text, int Percent)> OnProgress;

 private:
  struct TContext;
  // For AName (Listed: a listed table or view, not a custom view) when given.
  TContext Context(const QString& AName = {}, bool Listed = false) const;
  // GetView's read, in the context given (GetTable's: its list entry, not looked up again).
  std::optional<TSchemaTable> ReadObject(const TContext& C, const QString& AName, const QString& ASQL);
  // The quote character, and empty lists and error, at the start of a load.
  void BeginLoad(const QString& QuoteChr);
  void ListDatabase(const QString& DatabaseName);

  std::unique_ptr<TdmUniDac> FOwnDm;
  TdmUniDac* FDm = nullptr;
  QString FServerType;
  TServerKind FKind;
  std::vector<TSchemaTableInfo> FTblList;
  QStringList FDbList;
  QString FError;
  QString FHost, FDatabaseName, FUser, FPassword;
  int FPort = 0;
  int FServerVersion = 0;
  QChar FQuoteChr;
  bool FLoaded = false;
  std::shared_ptr<TCatalogCache> FCache;  // catalog read ahead during GetTable
  QString FReadMarker;
};
