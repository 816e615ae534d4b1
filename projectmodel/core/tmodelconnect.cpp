// The project's database: connecting through the data module and reading its objects
// through the schema engine.
#include <climits>

#include "datamodule/tdmunidac.h"
#include "projectmodel/core/tmodel.h"
#include "projectmodel/core/tmodeldatabase.h"
#include "schemaengine/tschemaengine.h"

namespace {

// The schema engine's server type for a database type; a stored connection string goes
// through ODBC.
QString ServerTypeOf(const QString& ADbType) {
  if (ADbType.compare(QLatin1String("CONNECTIONSTRING"), Qt::CaseInsensitive) == 0) return QStringLiteral("ODBC");
  return ADbType;
}

int DefaultPort(const TServerKind& AKind) {
  if (AKind.IsMySql) return 3306;
  if (AKind.IsPostgreSql) return 5432;
  if (AKind.IsSqlServer) return 1433;
  return 0;
}

// What the engine connects to: the file of a file database, the string of an ODBC source,
// else the server.
QString HostOf(const TZKConnectionValues& AValues, const TServerKind& AKind) {
  if (AKind.IsSqlite || AKind.IsAccess) return AValues.DbPhyPath;
  if (AKind.IsMySql || AKind.IsPostgreSql || AKind.IsOracle || AKind.IsSqlServer) return AValues.DbHost;
  return AValues.DbConnStr;
}

// A message never carries a password, whatever a driver put in it.
QString WithoutSecret(QString AText, const QString& ASecret) {
  if (!ASecret.isEmpty()) AText.replace(ASecret, QStringLiteral("********"));
  return AText;
}

// Connects the engine with the values; empty when it is connected, else what failed, naming
// the database and where it is (a connection string is not shown: it may hold a password).
QString OpenEngine(TSchemaEngine& AEngine, const TZKConnectionValues& AValues) {
  AEngine.SetServerType(ServerTypeOf(AValues.DbType));
  const TServerKind& K = AEngine.Kind();
  const bool Server = K.IsMySql || K.IsPostgreSql || K.IsOracle || K.IsSqlServer;
  const QString Where = K.IsSqlite || K.IsAccess ? AValues.DbPhyPath
                        : Server                ? AValues.DbHost
                                                : QStringLiteral("its ODBC source");
  const QString Head = AValues.DbName.isEmpty()
                           ? QStringLiteral("Cannot connect to %1: ").arg(Where)
                           : QStringLiteral("Cannot connect to database %1 on %2: ").arg(AValues.DbName, Where);
  bool PortOk = true;
  const int Port = TdmUniDac::ParsePort(AValues.DbPort.trimmed(), DefaultPort(K), &PortOk);
  if (!PortOk) return Head + QStringLiteral("port '%1' is not a valid integer").arg(AValues.DbPort);
  AEngine.Schema = AValues.DbSchema;
  AEngine.LoadDb(HostOf(AValues, K), AValues.DbName, AValues.DbUID, AValues.DbPWD, Port);
  if (AEngine.Error().isEmpty()) return QString();
  return WithoutSecret(Head + AEngine.Error(), AValues.DbPWD);
}

// The field's values as the database has them; its settings are left alone.
void ApplyField(TModelField& AField, const TSchemaField& ASource) {
  AField.Load(FldP_FieldType, ASource.ADODataType);
  AField.Load(FldP_FieldTypeName, ASource.DataTypeName);
  AField.Load(FldP_NativeType, QString::number(ASource.NativeDataType));
  AField.Load(FldP_Size, int(qBound(qint64(0), ASource.Size, qint64(INT_MAX))));
  AField.Load(FldP_Flags, ASource.ADOAttributes);
  AField.Load(FldP_NotNull, ASource.Required);
  AField.Load(FldP_PrimaryKey, ASource.IsPrimaryKey);
}

void FillTable(TModelTable& ATable, const TSchemaTable& ASource) {
  for (const TSchemaField& F : ASource.Fields)
    if (const auto M = ATable.AddField(F.Name)) ApplyField(*M, F);
  ATable.Load(TblP_KeyFields, ASource.PKField);
  ATable.Load(TblP_Loaded, true);
}

const TSchemaTable* Find(const std::vector<TSchemaTable>& ATables, const TSchemaTableInfo& AInfo) {
  for (const TSchemaTable& T : ATables)
    if (T.Name == AInfo.Name && T.Schema == AInfo.Schema) return &T;
  return nullptr;
}

}  // namespace

bool TModel::Connect(const TZKConnectionValues& AValues) {
  Begin();
  if (!FOpen) return FState->Fail(QStringLiteral("No project is open"));
  auto E = std::make_shared<TSchemaEngine>();
  const QString Error = OpenEngine(*E, AValues);
  if (!Error.isEmpty()) return FState->Fail(Error);

  // Built aside and put in place whole, so that nothing of the project changes before the
  // database has been read.
  auto D = std::make_shared<TModelDatabase>(FState);
  AValues.StoreInto(*D);
  D->Load(DbP_Name, AValues.DbName);
  D->Load(DbP_ServerType, E->ServerType());
  D->Load(DbP_ServerVersion, QString::number(E->ServerVersion()));
  const QChar Quote = E->QuoteChr();
  D->Load(DbP_QuoteStart, Quote.isNull() ? QString() : QString(Quote));
  D->Load(DbP_QuoteEnd, Quote == QLatin1Char('[') ? QStringLiteral("]") : Quote.isNull() ? QString() : QString(Quote));

  const bool Dynamic = FProject->Bool(PrjP_DynamicLoad);
  const std::vector<TSchemaTable> Read = Dynamic ? std::vector<TSchemaTable>() : E->GetTable();
  QStringList Unread;
  for (const TSchemaTableInfo& I : E->TableList()) {
    // The same name in a second schema cannot be a second object: the first is kept.
    const auto T = D->AddTable(I.Name, I.TypeText().isEmpty() ? QStringLiteral("TABLE") : I.TypeText());
    if (!T) continue;
    T->Load(TblP_SchemaName, I.Schema);
    if (const TSchemaTable* S = Dynamic ? nullptr : Find(Read, I)) {
      FillTable(*T, *S);
    } else {
      T->Load(TblP_Loaded, false);
      if (!Dynamic) Unread << I.Name;
    }
  }

  DropDatabase();
  FProject->SetDatabase(D);
  FEngine = E;
  FState->Modified = true;
  Begin();
  if (!Unread.isEmpty())
    FState->LastWarning = QStringLiteral("The fields of %1 could not be read; they are read when the object is loaded")
                              .arg(Unread.join(QStringLiteral(", ")));
  return true;
}

void TModel::ResetConnection() {
  Begin();
  FEngine.reset();
  DropDatabase();
}

void TModel::DropDatabase() {
  const auto D = FProject->Database();
  if (!D) return;
  for (const auto& T : std::vector<std::shared_ptr<TModelTable>>(D->Tables().Items())) FProject->RemoveTable(T->Name());
  FProject->SetDatabase(nullptr);
  FState->Modified = true;
}

TSchemaEngine* TModel::Engine() {
  if (FEngine) return FEngine.get();
  const auto D = FProject->Database();
  if (!D) {
    FState->Fail(QStringLiteral("The project has no database"));
    return nullptr;
  }
  auto E = std::make_shared<TSchemaEngine>();
  const QString Error = OpenEngine(*E, TZKConnectionValues::Of(*D));
  if (!Error.isEmpty()) {
    FState->Fail(Error);
    return nullptr;
  }
  FEngine = E;
  return FEngine.get();
}

bool TModel::ReadFields(TModelTable& ATable) {
  TSchemaEngine* E = Engine();
  if (!E) return FState->Fail(QStringLiteral("Cannot read %1: %2").arg(ATable.Name(), FState->LastError));
  // Listed again: the object may have gone since the connection was opened.
  const auto D = FProject->Database();
  E->Schema = D->Text(DbP_DbSchema);
  E->UseOpenConnection(D->Text(DbP_DbName));
  const std::vector<TSchemaTable> Read =
      E->Error().isEmpty() ? E->GetTable(ATable.Name()) : std::vector<TSchemaTable>();
  for (const TSchemaTable& S : Read)
    if (S.Schema == ATable.Text(TblP_SchemaName)) {
      FillTable(ATable, S);
      FState->Modified = true;
      Begin();
      return true;
    }
  const QString Why = E->Error().isEmpty() ? QStringLiteral("it is not in the database") : E->Error();
  return FState->Fail(QStringLiteral("Cannot read %1: %2").arg(ATable.Name(), Why));
}

QString TModel::GetDatabaseNames(const QString& AProvider, const QString& AServer, const QString& APort,
                                 const QString& AUser, const QString& APassword, const QString& ASslCaCert,
                                 const QString& ASslCert, const QString& ASslCipherList, const QString& ASslKey) {
  Begin();
  if (AProvider.trimmed().isEmpty()) return QString();
  TSchemaEngine E;
  E.SslCaCert = ASslCaCert;
  E.SslCert = ASslCert;
  E.SslCipherList = ASslCipherList;
  E.SslKey = ASslKey;
  TZKConnectionValues V;
  V.DbType = AProvider;
  V.DbHost = AServer;
  V.DbPort = APort;
  V.DbUID = AUser;
  V.DbPWD = APassword;
  const QString Error = OpenEngine(E, V);
  if (!Error.isEmpty()) {
    FState->Fail(Error);
    return QString();
  }
  return E.DatabaseNames();
}
