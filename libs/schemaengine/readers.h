#pragma once
// Inside the engine: what each reader gets, and the readers and list loaders per kind.
// Readers raise EDatabaseError with the message for the connection object's error text.
#include <QChar>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "libs/datamodule/edatabaseerror.h"
#include "libs/schemaengine/tschematable.h"
#include "libs/schemaengine/tschematableinfo.h"
#include "libs/schemaengine/tserverkind.h"

class TdmUniDac;
// Catalog rows read ahead for many tables at once (GetTable over all tables): each kind that
// reads ahead keeps its rows in a class of its own derived from this one.
struct TCatalogCache {
  virtual ~TCatalogCache() = default;
  // The change marker of what was read ahead, read with it where the kind can (see
  // TReadContext::Marker); empty when not.
  QString Marker;
};

struct TReadContext {
  TdmUniDac* Dm = nullptr;
  QString ServerType;
  TServerKind Kind;
  QChar Quote;
  QString Schema;
  int ServerVersion = 0;
  std::shared_ptr<TCatalogCache> Cache;
  bool IsView = false;  // the object read is listed as a view (the list's word, no query)
  bool Listed = false;  // the table list knows the object's kind: IsView needs no query
  bool Marker = false;  // the read ahead also reads the change marker, seeing what it sees
  // With Marker, from this many tables on the marker is read on a second connection while the
  // tables are read (0: never).
  int MarkAsideFrom = 0;
};

struct TListResult {
  std::vector<TSchemaTableInfo> Tables;
  QStringList Databases;
};

// List loaders: fill Out as far as they get; raise on failure.
void LoadPostgreSqlList(const TReadContext& C, const QString& DatabaseName, TListResult& Out);
void LoadMySqlList(const TReadContext& C, const QString& DatabaseName, TListResult& Out);
void LoadSqliteList(const TReadContext& C, TListResult& Out);
void LoadOdbcList(const TReadContext& C, const QString& DatabaseName, TListResult& Out);
void LoadSqlServerList(const TReadContext& C, const QString& DatabaseName, TListResult& Out);
void LoadOracleList(const TReadContext& C, const QString& DatabaseName, TListResult& Out);

// The kinds' change markers (see TSchemaEngine::ChangeMarker); raise on failure.
QString PostgreSqlChangeMarker(const TReadContext& C, const QString& Since);
QString SqliteChangeMarker(const TReadContext& C);
// The PostgreSQL marker as a second connection made like C's reads it in the snapshot of that
// name (exported by a transaction still open; see TReadContext::MarkAsideFrom); none when it
// cannot be read so.
std::optional<QString> PostgreSqlChangeMarkerIn(const TReadContext& C, const QString& Snapshot);

TSchemaTable GetPostgreSqlTable(const TReadContext& C, const QString& AName, const QString& ASQL);
TSchemaTable GetMySqlTable(const TReadContext& C, const QString& AName, const QString& ASQL);
TSchemaTable GetSqliteTable(const TReadContext& C, const QString& AName, const QString& ASQL);
TSchemaTable GetAdoTable(const TReadContext& C, const QString& AName, const QString& ASQL);
TSchemaTable GetSqlServerTable(const TReadContext& C, const QString& AName, const QString& ASQL);
TSchemaTable GetOracleTable(const TReadContext& C, const QString& AName, const QString& ASQL);

// Reads the catalog of the listed tables ahead in a few statements, or gives null where the
// kind reads table by table.
std::shared_ptr<TCatalogCache> PrefetchCatalog(const TReadContext& C,
                                               const std::vector<TSchemaTableInfo>& Tables);
std::shared_ptr<TCatalogCache> PrefetchPgCatalog(const TReadContext& C,
                                                 const std::vector<TSchemaTableInfo>& Tables);
std::shared_ptr<TCatalogCache> PrefetchMySqlCatalog(const TReadContext& C,
                                                    const std::vector<TSchemaTableInfo>& Tables);

// The normalised custom-view statement, refused when it holds more than one statement.
QString CustomViewStatement(const QString& ASQL, bool BackslashEscapes);
