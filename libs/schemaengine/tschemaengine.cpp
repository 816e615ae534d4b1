/*
 * Opens a database for the server kind set beforehand, lists its tables, and reads them through
 * the reader of that kind. SetServerType must come first, because its flags pick the branch in
 * every later call. LoadDb and UseOpenConnection both pass through BeginLoad, which empties the
 * old results, and then ListDatabase, which fills the lists that GetTable walks. Readers get the
 * engine's state through Context, so a change to Schema, the version or the cache reaches them
 * only in a context built afterwards.
 */
#include "libs/schemaengine/tschemaengine.h"

#include "libs/datamodule/tdmunidac.h"
#include "libs/schemaengine/readers.h"
#include "libs/schemaengine/sqlrules.h"

struct TSchemaEngine::TContext : TReadContext {};

namespace {

// An ADO connection-string value, in double quotes where a ";" or a quote would otherwise
// end it early (a file name is data, not more of the string).
QString AdoValue(const QString& Value) {
  // Surrounding blanks also force quotes, since a bare value would lose them. Inner quotes are
  // doubled: a;b becomes "a;b" and a"b becomes "a""b".
  if (!Value.contains(';') && !Value.contains('"') && Value == Value.trimmed()) return Value;
  QString v = Value;
  v.replace("\"", "\"\"");
  return "\"" + v + "\"";
}

}  // namespace

TSchemaEngine::TSchemaEngine(TdmUniDac* DataModule) {
  if (DataModule) {
    FDm = DataModule;
  } else {
    FOwnDm = std::make_unique<TdmUniDac>();
    FDm = FOwnDm.get();
  }
}

TSchemaEngine::~TSchemaEngine() = default;

void TSchemaEngine::SetServerType(const QString& Value) {
  FServerType = Value.toUpper();
  FKind = TServerKind::FromServerType(FServerType);
}

TSchemaEngine::TContext TSchemaEngine::Context(const QString& AName, bool Listed) const {
  TContext c;
  if (Listed) {
    for (const TSchemaTableInfo& t : FTblList) {
      // With Schema empty, an entry of any schema matches, so a view of that name in one of them
      // is enough to set IsView. The name must match in letter case.
      if (t.HasInfo && t.Name == AName && (Schema.isEmpty() || t.Schema == Schema)) {
        c.Listed = true;
        if (t.TableType == 2) c.IsView = true;
      }
    }
  }
  c.Dm = FDm;
  c.ServerType = FServerType;
  c.Kind = FKind;
  c.Quote = FQuoteChr;
  c.Schema = Schema;
  c.ServerVersion = FServerVersion;
  c.Cache = FCache;
  return c;
}

QString TSchemaEngine::DatabaseNames() const {
  QString s;
  for (const QString& n : FDbList) s += n + "\r\n";
  return s;
}

bool TSchemaEngine::TableExists(const QString& Name) const {
  for (const TSchemaTableInfo& t : FTblList) {
    // Case and schema are ignored here, while GetTable compares exactly: for a listed Orders,
    // "orders" exists, yet GetTable("orders") returns nothing.
    if (t.Name.compare(Name, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

void TSchemaEngine::LoadDb(const QString& Host, const QString& DatabaseName, const QString& User,
                           const QString& Password, int Port, const QString& QuoteChr) {
  FHost = Host;
  FDatabaseName = DatabaseName;
  FUser = User;
  FPassword = Password;
  FPort = Port;
  // Clears the lists and the error before connecting, so a failed connection leaves empty lists
  // beside its message and not those of the previous database.
  BeginLoad(QuoteChr);

  const QString port = QString::number(Port);
  const bool blankDb = DatabaseName.trimmed().isEmpty();
  // A blank name asks for the server's database list: no database to connect to.
  const QString database = blankDb ? QString() : DatabaseName;
  try {
    if (FKind.IsMySql) {
      FDm->HttpUrl.clear();
      FDm->Open("MySQL", Host, port, User, Password, database, {}, SslCaCert, SslCert,
                SslCipherList, SslKey);
    } else if (FKind.IsPostgreSql) {
      FDm->HttpUrl.clear();
      FDm->Open("PostgreSQL", Host, port, User, Password, database, Schema, SslCaCert,
                SslCert, SslCipherList, SslKey, SslMode);
    } else if (FKind.IsOracle) {
      if (!blankDb) Schema = DatabaseName;  // the owner whose objects are listed
      FDm->Open("Oracle", Host, "-1", User, Password, DatabaseName,
                blankDb ? QString() : DatabaseName);
    } else if (FKind.IsSqlServer) {
      FDm->Open("SQL Server", Host, port, User, Password, database, Schema);
    } else if (FKind.IsSqlite) {
      FDm->Open("SQLite", {}, {}, {}, {}, Host, {}, {}, {}, {}, {}, {}, ClientLibrary,
                EncryptionAlgorithm, EncryptionKey);
    } else {
      FDm->Close();
      QString cs;
      if (FKind.IsAccess) {
        // The Jet provider cannot open the .accdb format, so the file extension picks the
        // provider.
        if (Host.endsWith(".accdb", Qt::CaseInsensitive)) {
          cs = "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + AdoValue(Host) +
               ";Persist Security Info=False;";
        } else {
          cs = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + AdoValue(Host) + ";";
        }
        if (!Password.isEmpty()) cs += "Jet OLEDB:Database Password=" + AdoValue(Password) + ";";
      } else {
        // For the remaining kinds Host is already a whole connection string. It goes in unquoted,
        // and User, Password and Port play no part in it.
        cs = Host;
      }
      FDm->OpenAdo(cs);
    }
  } catch (const EDatabaseError& e) {
    FError = e.Message().trimmed();
    return;
  }

  ListDatabase(DatabaseName);
}

void TSchemaEngine::UseOpenConnection(const QString& DatabaseName, const QString& QuoteChr) {
  FDatabaseName = DatabaseName;
  BeginLoad(QuoteChr);
  // Kinds outside these five are opened by OpenAdo, so their state has to be asked of the ADO
  // connection. The list must stay in step with the branches of LoadDb and ListDatabase.
  const bool ado = !(FKind.IsMySql || FKind.IsPostgreSql || FKind.IsOracle || FKind.IsSqlServer ||
                     FKind.IsSqlite);
  if (ado ? !FDm->AdoConnected() : !FDm->Connected()) {
    FError = "No database connection is open";
    return;
  }
  if (FKind.IsOracle && !DatabaseName.trimmed().isEmpty()) Schema = DatabaseName;
  ListDatabase(DatabaseName);
}

void TSchemaEngine::BeginLoad(const QString& QuoteChr) {
  if (!QuoteChr.isEmpty()) {
    FQuoteChr = QuoteChr[0];
  } else {
    FQuoteChr = DefaultQuoteChr(FKind.IsMySql, FKind.IsPostgreSql, FKind.IsOracle,
                                FKind.IsSqlite, FKind.IsAccess, FKind.IsSqlServer);
  }
  FError.clear();
  FDbList.clear();
  FTblList.clear();
  // Tells that a load has begun, not that it succeeded: it stays true after a failed connection,
  // and Error() tells the difference.
  FLoaded = true;
}

void TSchemaEngine::ListDatabase(const QString& DatabaseName) {
  const bool blankDb = DatabaseName.trimmed().isEmpty();
  // Filled outside the try block's scope, so whatever a list reader stored before it failed is
  // still kept below, together with the error.
  TListResult out;
  try {
    FServerVersion = 0;
    if (FKind.IsMySql || FKind.IsPostgreSql || FKind.IsOracle || FKind.IsSqlServer ||
        FKind.IsSqlite) {
      FServerVersion = VersionNumber(FDm->ServerVersion());
    } else {
      bool ok = false;
      const QString v = FDm->AdoProviderVersion();
      const int n = VersionFirstPart(v, &ok);
      // Lands in the catch below: FServerVersion stays 0 and no list is read.
      if (!ok) throw EDatabaseError(QStringLiteral("'%1' is not a valid integer value").arg(v));
      FServerVersion = n;
    }
    // Built only after FServerVersion is set, because Context takes the version over for the list
    // readers.
    const TContext c = Context();
    if (FKind.IsMySql) {
      LoadMySqlList(c, DatabaseName, out);
    } else if (FKind.IsPostgreSql) {
      LoadPostgreSqlList(c, DatabaseName, out);
    } else if (FKind.IsOracle) {
      LoadOracleList(c, DatabaseName, out);
    } else if (FKind.IsSqlServer) {
      LoadSqlServerList(c, DatabaseName, out);
    } else if (FKind.IsSqlite) {
      LoadSqliteList(c, out);
    } else if (!blankDb) {
      if (FKind.IsAccess) Schema.clear();
      // A second context is needed because c was built before Schema was cleared and still carries
      // the old value.
      TContext c2 = Context();
      LoadOdbcList(c2, DatabaseName, out);
    }
  } catch (const EDatabaseError& e) {
    FError = e.Message();
  } catch (const std::exception& e) {
    FError = QString::fromUtf8(e.what());
  }
  FTblList = std::move(out.Tables);
  FDbList = std::move(out.Databases);
}

QString TSchemaEngine::ChangeMarker(const QString& Since) const {
  // An ADO connection does not count here, and only PostgreSQL and SQLite have a marker. A failed
  // read also gives the empty text and leaves Error() as it was.
  if (!FDm || !FDm->Connected()) return QString();
  try {
    if (FKind.IsPostgreSql) return PostgreSqlChangeMarker(Context(), Since);
    if (FKind.IsSqlite) return SqliteChangeMarker(Context());
  } catch (const EDatabaseError&) {
  }
  return QString();
}

void TSchemaEngine::UnLoadDb() {
  // Closes the connection even when the data module belongs to the caller.
  FDm->Close();
  FError.clear();
  FDbList.clear();
  FTblList.clear();
  FHost.clear();
  FDatabaseName.clear();
  Schema.clear();
  FUser.clear();
  FPassword.clear();
  FPort = 0;
  FServerType.clear();
  FServerVersion = 0;
  FQuoteChr = QChar();
  SslCaCert.clear();
  SslCert.clear();
  SslCipherList.clear();
  SslKey.clear();
  SslMode.clear();
  // From here GetView and GetTable read nothing until BeginLoad sets the flag again.
  FLoaded = false;
}

std::optional<TSchemaTable> TSchemaEngine::GetView(const QString& AName, const QString& ASQL) {
  FError.clear();
  if (!FLoaded) return std::nullopt;
  // Only an empty ASQL is looked up in the table list, so a custom view that shares its name with
  // a listed view is not taken for it.
  return ReadObject(Context(AName, ASQL.isEmpty()), AName, ASQL);
}

std::optional<TSchemaTable> TSchemaEngine::ReadObject(const TContext& c, const QString& AName, const QString& ASQL) {
  try {
    // The first flag that holds wins: the type "MySQL ODBC" sets both IsMySql and IsOdbc and goes
    // to the MySQL reader.
    TSchemaTable t = FKind.IsMySql        ? GetMySqlTable(c, AName, ASQL)
                     : FKind.IsPostgreSql ? GetPostgreSqlTable(c, AName, ASQL)
                     : FKind.IsOracle     ? GetOracleTable(c, AName, ASQL)
                     : FKind.IsSqlServer  ? GetSqlServerTable(c, AName, ASQL)
                     : FKind.IsSqlite     ? GetSqliteTable(c, AName, ASQL)
                                          : GetAdoTable(c, AName, ASQL);
    // The one place of the rule, so that every kind and ODBC agree on it.
    for (TSchemaField& f : t.Fields) {
      if (f.DbFills()) f.Required = false;
    }
    return t;
  } catch (const EDatabaseError& e) {
    FError = e.Message();
  } catch (const std::exception& e) {
    FError = QString::fromUtf8(e.what());
  }
  return std::nullopt;
}

std::vector<TSchemaTable> TSchemaEngine::GetTable(const QString& ATableName) {
  std::vector<TSchemaTable> result;
  const bool all = ATableName.isEmpty();
  const std::vector<TSchemaTableInfo> entries = FTblList;  // a reader must not disturb the loop
  const int count = int(entries.size());
  // PostgreSQL reads the marker with the catalog it reads ahead; a marker read after the
  // tables could tell of a change they missed, so where it is not read with them it comes first.
  const bool marked = MarkReads && all;
  // The minimum of two tables matches PrefetchCatalog, which reads nothing ahead for fewer; a
  // single table therefore gets its marker from ChangeMarker.
  const bool markedAhead = marked && FLoaded && FKind.IsPostgreSql && count >= 2;
  // A read by name leaves the marker of the last full read in place.
  if (all) FReadMarker = marked && !markedAhead ? ChangeMarker() : QString();
  if (all && FLoaded) {
    try {
      TContext c = Context();
      c.Marker = markedAhead;
      c.MarkAsideFrom = MarkAsideFrom;
      FCache = PrefetchCatalog(c, entries);
      if (FCache && markedAhead) FReadMarker = FCache->Marker;
    } catch (const EDatabaseError&) {
      // FReadMarker stays empty in this case when the marker was to come with the catalog.
      FCache.reset();  // read table by table instead
    }
  }
  for (int i = 0; i < count; ++i) {
    const TSchemaTableInfo& e = entries[i];
    if (!all && e.Name != ATableName) continue;
    // The readers look the name up in this schema. The public field keeps the value of the last
    // matching entry after the call, so a caller that needs its own setting must put it back.
    Schema = e.HasInfo ? e.Schema : QString();
    FError.clear();
    if (all && OnProgress) OnProgress(QStringLiteral("Reading %1...").arg(e.Name).left(255), -1);
    std::optional<TSchemaTable> t;
    if (FLoaded) {
      // The entry is the listed object: what Context would look up in the list is its own.
      TContext c = Context();
      c.Listed = e.HasInfo;
      c.IsView = e.HasInfo && e.TableType == 2;
      t = ReadObject(c, e.Name, {});
    }
    if (t) {
      t->Schema = Schema;
      if (e.HasInfo && e.TableType == 2) t->TableType = "VIEW";
      result.push_back(std::move(*t));
    }
    // Counts entries that failed too, so the end is always 100: three entries report 33, 66 and
    // 100. The empty text marks a percent-only call, as -1 marks a text-only one.
    if (all && OnProgress) OnProgress({}, (i + 1) * 100 / count);
  }
  // The cache is a picture of the catalog for this run only; kept longer, it would answer later
  // reads with old data.
  FCache.reset();
  return result;
}

std::shared_ptr<TCatalogCache> PrefetchCatalog(const TReadContext& C,
                                               const std::vector<TSchemaTableInfo>& Tables) {
  if (Tables.size() < 2) return nullptr;
  if (C.Kind.IsMySql) return PrefetchMySqlCatalog(C, Tables);
  if (C.Kind.IsPostgreSql) return PrefetchPgCatalog(C, Tables);
  return nullptr;
}

QString CustomViewStatement(const QString& ASQL, bool BackslashEscapes) {
  const QString sql = NormalizeSql(ASQL, BackslashEscapes);
  // The check runs on the normalized text, which is also what is returned, so the caller runs
  // exactly what was checked.
  if (!IsSingleStatement(sql, BackslashEscapes)) {
    throw EDatabaseError("A custom view must be one SELECT statement");
  }
  return sql;
}
