// The project's database: connecting through the data module and reading its objects
// through the schema engine.
#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryFile>
#include <algorithm>
#include <climits>
#include <unordered_set>

#include "libs/datamodule/tdmunidac.h"
#include "libs/platform/files/tatomicfile.h"
#include "libs/platform/text/textroutines.h"
#include "projectmodel/core/tmodel.h"
#include "projectmodel/core/tmodeldatabase.h"
#include "libs/schemaengine/tschemaengine.h"
#include "libs/sqlparser/tsqlparser.h"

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

// What an open connection was made with: one made with other values is not reused.
QStringList ConnectionKey(const TZKConnectionValues& V) {
  return {V.DbName, V.DbType, V.DbPath, V.DbPhyPath, V.DbConnStr, V.DbSchema, V.DbHost, V.DbPort, V.DbUID, V.DbPWD,
          V.DbSID, V.DbConnectMethod, V.Url, V.Encoding};
}

// Allowed values as the field keeps them: a JSON list of texts (most columns have none).
QString ValuesText(const QStringList& AValues) {
  if (AValues.isEmpty()) return QStringLiteral("[]");
  return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(AValues)).toJson(QJsonDocument::Compact));
}

// Hands each value the field takes from the database to AVisit (the property and the value)
// in turn, while it returns true; whether every one was handed.
template <class F>
bool EachDbValue(const TSchemaField& S, F&& AVisit) {
  return AVisit(FldP_FieldType, S.ADODataType) && AVisit(FldP_FieldTypeName, S.DataTypeName) &&
         AVisit(FldP_NativeType, QString::number(S.NativeDataType)) &&
         AVisit(FldP_Size, int(qBound(qint64(0), S.Size, qint64(INT_MAX)))) && AVisit(FldP_Flags, S.ADOAttributes) &&
         AVisit(FldP_NotNull, S.Required) && AVisit(FldP_PrimaryKey, S.IsPrimaryKey) && AVisit(FldP_Scale, S.Scale) &&
         AVisit(FldP_DbHasDefault, S.DbHasDefault) && AVisit(FldP_DbDefault, S.DbDefault) &&
         AVisit(FldP_AllowedValues, ValuesText(S.AllowedValues)) && AVisit(FldP_AllowsSeveral, S.AllowsSeveral);
}

// Room for the texts ApplyField gives a field at once (the values list is "[]" for most
// columns).
qsizetype TextRoom(const TSchemaField& ASource) { return ASource.DataTypeName.size() + ASource.DbDefault.size() + 24; }

// The field's values as the database has them; its settings are left alone.
void ApplyField(TModelField& AField, const TSchemaField& ASource) {
  AField.ReserveText(TextRoom(ASource));
  EachDbValue(ASource, [&](int AIndex, const auto& AValue) {
    AField.LoadNative(AIndex, AValue);
    return true;
  });
}

// Whether the field reads every value ApplyField would give it: then it has nothing to
// synchronise (no difference, no new edit tag) and applying it would change nothing that is
// read or saved (a project opened again holds no value that was at its default).
bool FieldHolds(const TModelField& AField, const TSchemaField& ASource) {
  return EachDbValue(ASource, [&](int AIndex, const auto& AValue) { return AField.Reads(AIndex, AValue); });
}

void FillTable(TModelTable& ATable, const TSchemaTable& ASource) {
  for (const TSchemaField& F : ASource.Fields)
    if (const auto M = ATable.AddField(F.Name, TextRoom(F))) ApplyField(*M, F);
  ATable.Load(TblP_KeyFields, ASource.PKField);
  ATable.Load(TblP_Loaded, true);
}

// The tables read, by schema and name (the first of a pair), and the listed objects by their
// name in any case: looked up once per object, a search through the whole read would grow with
// the square of the schema.
class TReadIndex {
 public:
  explicit TReadIndex(const std::vector<TSchemaTable>& ATables) {
    FTables.reserve(qsizetype(ATables.size()));
    for (const TSchemaTable& T : ATables) {
      const QString K = Key(T.Schema, T.Name);
      if (!FTables.contains(K)) FTables.insert(K, &T);
    }
  }
  const TSchemaTable* Find(const TSchemaTableInfo& AInfo) const { return FTables.value(Key(AInfo.Schema, AInfo.Name)); }

 private:
  static QString Key(const QString& ASchema, const QString& AName) { return ASchema + QChar(0x1f) + AName; }
  QHash<QString, const TSchemaTable*> FTables;
};

class TListIndex {
 public:
  explicit TListIndex(const std::vector<TSchemaTableInfo>& AList) {
    FByName.reserve(qsizetype(AList.size()));
    for (const TSchemaTableInfo& I : AList) {
      const QString K = I.Name.toCaseFolded();
      if (!FByName.contains(K)) FByName.insert(K, &I);
    }
  }
  // The first listed object of the name, in any case.
  const TSchemaTableInfo* Find(const QString& AName) const {
    const TSchemaTableInfo* I = FByName.value(AName.toCaseFolded());
    return I && I->Name.compare(AName, Qt::CaseInsensitive) == 0 ? I : nullptr;
  }

 private:
  QHash<QString, const TSchemaTableInfo*> FByName;
};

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
  const TReadIndex ReadIndex(Read);
  QStringList Unread;
  for (const TSchemaTableInfo& I : E->TableList()) {
    // The same name in a second schema cannot be a second object: the first is kept.
    const auto T = D->AddTable(I.Name, I.TypeText().isEmpty() ? QStringLiteral("TABLE") : I.TypeText());
    if (!T) continue;
    T->Load(TblP_SchemaName, I.Schema);
    if (const TSchemaTable* S = Dynamic ? nullptr : ReadIndex.Find(I)) {
      FillTable(*T, *S);
    } else {
      T->Load(TblP_Loaded, false);
      if (!Dynamic) Unread << I.Name;
    }
  }

  // The objects are numbered by name ignoring case, as the Tools command "Sort Tables
  // Alphabetically" numbers them, rather than in the order the catalog lists them; connecting
  // again, the objects the project had before keep the order they had (the user may have moved
  // them), ahead of the new ones.
  {
    const auto Old = FProject->Database();
    // Each name read once, not at each comparison.
    struct TPlace {
      int Before;
      QString Name;
      std::shared_ptr<TModelTable> Table;
    };
    std::vector<TPlace> Sorted;
    Sorted.reserve(D->Tables().Items().size());
    for (const auto& T : D->Tables().Items()) {
      QString Name = T->Name();
      const auto Before = Old ? Old->Tables().Find(Name) : nullptr;
      Sorted.push_back({Before ? Before->Int(TblP_DisplayOrder) : INT_MAX, std::move(Name), T});
    }
    QCollator Collator;
    Collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(Sorted.begin(), Sorted.end(), [&](const TPlace& A, const TPlace& B) {
      return A.Before != B.Before ? A.Before < B.Before : Collator.compare(A.Name, B.Name) < 0;
    });
    for (size_t i = 0; i < Sorted.size(); ++i) Sorted[i].Table->Store(TblP_DisplayOrder, int(i) + 1);
  }
  DropDatabase();
  FProject->SetDatabase(D);
  FProject->MatchObjectMenuItems();
  FEngines[std::this_thread::get_id()] = {E, ConnectionKey(TZKConnectionValues::Of(*D))};
  FState->Modified = true;
  Begin();
  if (!Unread.isEmpty())
    FState->LastWarning = QStringLiteral("The fields of %1 could not be read; they are read when the object is loaded")
                              .arg(Unread.join(QStringLiteral(", ")));
  return true;
}

void TModel::ResetConnection() {
  Begin();
  // This thread's connection closes here; another thread's no longer matches the project and
  // is closed on that thread when it next reads.
  FEngines.erase(std::this_thread::get_id());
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
  const auto D = FProject->Database();
  if (!D) {
    FState->Fail(QStringLiteral("The project has no database"));
    return nullptr;
  }
  // Another project, or values changed since: connect anew.
  const TZKConnectionValues V = TZKConnectionValues::Of(*D);
  TOpenEngine& Open = FEngines[std::this_thread::get_id()];
  if (Open.Engine && Open.Key == ConnectionKey(V)) return Open.Engine.get();
  Open = {};
  auto E = std::make_shared<TSchemaEngine>();
  const QString Error = OpenEngine(*E, V);
  if (!Error.isEmpty()) {
    FState->Fail(Error);
    return nullptr;
  }
  Open = {E, ConnectionKey(V)};
  return E.get();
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

namespace {

// Only the database's own objects are synchronised.
bool IsSchemaObject(const TModelTable& ATable) {
  return ATable.TableType() == QLatin1String("TABLE") || ATable.TableType() == QLatin1String("VIEW");
}

QString ObjectWords(const QString& ATableType, const QString& AName) {
  if (ATableType == QLatin1String("LINKTABLE")) return QStringLiteral("Linked table ") + AName;
  return (ATableType == QLatin1String("VIEW") ? QStringLiteral("View ") : QStringLiteral("Table ")) + AName;
}

bool IsLinkTable(const TModelTable& ATable) { return ATable.TableType() == QLatin1String("LINKTABLE"); }

QString TypeWords(const QString& ATypeName, int AType) {
  return ATypeName.isEmpty() ? QStringLiteral("type code %1").arg(AType) : ATypeName;
}

QString YesNo(bool AValue) { return AValue ? QStringLiteral("yes") : QStringLiteral("no"); }

// What differs between a field of the project and its column, in words; empty when nothing.
QStringList FieldDifferences(const TModelField& AField, const TSchemaField& AColumn) {
  QStringList R;
  // A size inside the type's name ("VARCHAR(40)") is told as the size.
  const auto Bare = [](const QString& AName) { return AName.section(QLatin1Char('('), 0, 0).trimmed(); };
  if (AField.Int(FldP_FieldType) != AColumn.ADODataType ||
      Bare(AField.Text(FldP_FieldTypeName)).compare(Bare(AColumn.DataTypeName), Qt::CaseInsensitive) != 0)
    R << QStringLiteral("type was %1, is %2")
             .arg(TypeWords(AField.Text(FldP_FieldTypeName), AField.Int(FldP_FieldType)),
                  TypeWords(AColumn.DataTypeName, AColumn.ADODataType));
  const qint64 Size = qBound(qint64(0), AColumn.Size, qint64(INT_MAX));
  if (AField.Value(FldP_Size).toLongLong() != Size)
    R << QStringLiteral("size was %1, is %2").arg(AField.Value(FldP_Size).toLongLong()).arg(Size);
  if (AField.Int(FldP_Scale) != AColumn.Scale)
    R << QStringLiteral("scale was %1, is %2").arg(AField.Int(FldP_Scale)).arg(AColumn.Scale);
  if (AField.Bool(FldP_NotNull) != AColumn.Required)
    R << QStringLiteral("nulls allowed was %1, is %2").arg(YesNo(!AField.Bool(FldP_NotNull)), YesNo(!AColumn.Required));
  if (AField.Bool(FldP_PrimaryKey) != AColumn.IsPrimaryKey)
    R << QStringLiteral("primary key was %1, is %2").arg(YesNo(AField.Bool(FldP_PrimaryKey)), YesNo(AColumn.IsPrimaryKey));
  const auto DefaultWords = [](bool AHas, const QString& AText) { return AHas ? AText : QStringLiteral("none"); };
  if (AField.Bool(FldP_DbHasDefault) != AColumn.DbHasDefault || AField.Text(FldP_DbDefault) != AColumn.DbDefault)
    R << QStringLiteral("default was %1, is %2")
             .arg(DefaultWords(AField.Bool(FldP_DbHasDefault), AField.Text(FldP_DbDefault)),
                  DefaultWords(AColumn.DbHasDefault, AColumn.DbDefault));
  const QString Values = ValuesText(AColumn.AllowedValues);
  if (AField.Text(FldP_AllowedValues) != Values || AField.Bool(FldP_AllowsSeveral) != AColumn.AllowsSeveral)
    R << QStringLiteral("allowed values were %1%2, are %3%4")
             .arg(AField.Text(FldP_AllowedValues), AField.Bool(FldP_AllowsSeveral) ? QStringLiteral(" (several)") : QString(),
                  Values, AColumn.AllowsSeveral ? QStringLiteral(" (several)") : QString());
  if (R.isEmpty() && AField.Int(FldP_Flags) != AColumn.ADOAttributes)
    R << QStringLiteral("attributes were 0x%1, are 0x%2")
             .arg(QString::number(AField.Int(FldP_Flags), 16), QString::number(AColumn.ADOAttributes, 16));
  return R;
}

// The columns read of one table by their name in any case: looked up once per field, a search
// through all of them would grow with the square of the columns. The first column of a name
// in any case answers, as a search from the first would find it.
class TColumnIndex {
 public:
  explicit TColumnIndex(const TSchemaTable& ATable) : FTable(ATable) {
    FByHash.reserve(ATable.Fields.size());
    for (size_t I = 0; I < ATable.Fields.size(); ++I) FByHash.emplace_back(CaseInsensitiveHash(ATable.Fields[I].Name), I);
    std::sort(FByHash.begin(), FByHash.end());
  }
  const TSchemaField* Find(const QString& AName) const {
    const size_t H = CaseInsensitiveHash(AName);
    for (auto It = std::lower_bound(FByHash.begin(), FByHash.end(), std::pair(H, size_t(0)));
         It != FByHash.end() && It->first == H; ++It)
      if (FTable.Fields[It->second].Name.compare(AName, Qt::CaseInsensitive) == 0) return &FTable.Fields[It->second];
    return nullptr;
  }

 private:
  const TSchemaTable& FTable;
  std::vector<std::pair<size_t, size_t>> FByHash;  // sorted: a hash's columns in their order
};

// The changes of one object's fields; made when AApply. Custom fields stay. AHolds, when given,
// tells whether the object holds all that applying them would give it (which may be so only
// where no change is listed: a change the list leaves out, a field's native type, counts).
QStringList SyncFields(TModelTable& ATable, const TSchemaTable& ARead, bool AApply, bool* AHolds = nullptr) {
  const QString Object = ObjectWords(ATable.TableType(), ATable.Name());
  QStringList R;
  bool Holds = true;
  const TColumnIndex Columns(ARead);
  for (const auto& F : std::vector<std::shared_ptr<TModelField>>(ATable.Fields().Items())) {
    if (F->Bool(FldP_IsExpression)) continue;
    const TSchemaField* C = Columns.Find(F->Name());
    if (C && FieldHolds(*F, *C)) continue;
    Holds = false;
    if (!C) {
      R << QStringLiteral("%1, field %2: removed (it was %3)")
               .arg(Object, F->Name(), TypeWords(F->Text(FldP_FieldTypeName), F->Int(FldP_FieldType)));
      if (AApply) ATable.RemoveField(F->Name());
      continue;
    }
    QStringList What = FieldDifferences(*F, *C);
    // A new type may not take the input control the field had; an unchanged type keeps what
    // the user chose.
    const QString Tag = F->Text(FldP_EditTag);
    const bool Retyped = F->Int(FldP_FieldType) != C->ADODataType ||
                         F->Text(FldP_FieldTypeName).compare(C->DataTypeName, Qt::CaseInsensitive) != 0;
    const QString Fitting = Retyped ? TModelField::FittingEditTag(C->DataTypeName, Tag) : Tag;
    if (Fitting != Tag) What << QStringLiteral("edit tag was %1, is %2").arg(Tag, Fitting);
    if (!What.isEmpty()) R << QStringLiteral("%1, field %2: %3").arg(Object, F->Name(), What.join(QStringLiteral("; ")));
    if (AApply) {
      ApplyField(*F, *C);
      if (Fitting != Tag) F->Store(FldP_EditTag, Fitting);
    }
  }
  for (const TSchemaField& C : ARead.Fields) {
    if (ATable.Fields().Find(C.Name)) continue;  // kept above, or a custom field that keeps the name
    Holds = false;
    R << QStringLiteral("%1, field %2: added (%3)").arg(Object, C.Name, TypeWords(C.DataTypeName, C.ADODataType));
    if (AApply)
      if (const auto M = ATable.AddField(C.Name, TextRoom(C))) ApplyField(*M, C);
  }
  if (AHolds) *AHolds = Holds && ATable.Text(TblP_KeyFields) == ARead.PKField;
  if (AApply) ATable.Load(TblP_KeyFields, ARead.PKField);
  return R;
}

}  // namespace

bool TModel::SyncLinkTable(TModelTable& ATable, bool AApply, QStringList& AChanges) {
  TSchemaTable Read;
  if (!ReadLinkTable(ATable.Text(TblP_LinkDatabaseId), ATable.Text(TblP_SourceTable), Read)) {
    ATable.Store(TblP_StatusText, FState->LastError);
    return false;
  }
  AChanges << SyncFields(ATable, Read, AApply);
  if (AApply) {
    ATable.Store(TblP_StatusText, QString());
    ATable.Load(TblP_Loaded, true);
  }
  return true;
}

struct TModel::TComparedRead {
  QStringList Key;  // the connection, the database and the schema read
  QString Marker;
  std::vector<TSchemaTableInfo> List;
  std::vector<TSchemaTable> Tables;
  // The objects that hold all the compare read, and the project's count of writes when it
  // ended: while that is the same, the merge has nothing to do for them.
  std::unordered_set<const TModelTable*> Unchanged;
  quint64 Writes = 0;
};

int TModel::Sync(const QString& AOnly, bool AApply, bool AReport, bool ALinked) {
  const auto D = FProject->Database();
  if (!D) {
    FState->Fail(QStringLiteral("The project has no database"));
    return -1;
  }
  std::shared_ptr<TModelTable> Only;
  if (!AOnly.isEmpty()) {
    Only = D->Tables().Find(AOnly);
    if (!Only) {
      FState->Fail(QStringLiteral("Object %1 not found").arg(AOnly));
      return -1;
    }
    if (IsLinkTable(*Only)) {
      // A linked table lives in its own database: only that one is asked.
      QStringList Changes;
      const bool Read = SyncLinkTable(*Only, AApply, Changes);
      const QString Error = Read ? QString() : FState->LastError;
      if (Read) Begin();
      const auto Link = FProject->LinkDatabases().Find(Only->Text(TblP_LinkDatabaseId));
      if (AReport) WriteSyncReport(Link ? Link->Text(LdbP_DbName) : QString(), Changes, Error);
      if (!Read) {
        FState->Fail(Error);
        return -1;
      }
      if (AApply && !Changes.isEmpty()) FState->Modified = true;
      return int(Changes.size());
    }
    if (!IsSchemaObject(*Only)) {
      FState->Fail(QStringLiteral("%1 is not a table or view of the database").arg(Only->Name()));
      return -1;
    }
  }
  const QString DbName = D->Text(DbP_DbName);
  QStringList Changes;
  QString Error;
  // A kept read serves the one merge that follows its compare, never a later one.
  const std::shared_ptr<TComparedRead> Compared = std::move(FCompared);
  FCompared.reset();
  const bool Untouched = Compared && Compared->Writes == FState->Writes();
  std::unordered_set<const TModelTable*> Unchanged;
  // What a whole merge changes: the objects it removes, and those it writes to but the ones it
  // found holding all it read (they are only given their key again).
  const bool Whole = AApply && !Only;
  const quint64 WritesBefore = FState->Writes();
  QStringList Removed;
  std::unordered_set<const TModelTable*> Holding;
  if (Whole) FSyncChanged.clear();
  if (TSchemaEngine* E = Engine()) {
    E->Schema = D->Text(DbP_DbSchema);
    const QStringList Key = ConnectionKey(TZKConnectionValues::Of(*D)) << DbName << E->Schema;
    // A merge that has its compare's read first asks whether the schema is still as it was
    // then: then the compare's list and read stand. A compare keeps the marker of what it
    // lists and reads.
    const bool Takes = AApply && !Only && Compared && Compared->Key == Key;
    QString Marker = Takes ? E->ChangeMarker(Compared->Marker) : QString();
    const bool Reuse = Takes && !Marker.isEmpty() && Compared->Marker == Marker;
    std::vector<TSchemaTableInfo> List;
    if (Reuse) {
      List = std::move(Compared->List);
    } else {
      E->UseOpenConnection(DbName);
      Error = E->Error();
      List = E->TableList();
    }
    // A compare keeps the marker of what it reads.
    E->MarkReads = !AApply && !Only;
    std::vector<TSchemaTable> Read = !Error.isEmpty() ? std::vector<TSchemaTable>()
                                     : Reuse          ? std::move(Compared->Tables)
                                     : Only           ? E->GetTable(Only->Name())
                                                      : E->GetTable();
    E->MarkReads = false;
    if (!AApply && !Only && Error.isEmpty()) Marker = E->ReadMarker();
    const TReadIndex ReadIndex(Read);
    const TListIndex ListIndex(List);
    const auto Listed = [&](const QString& AName) { return ListIndex.Find(AName); };
    const auto TypeOf = [](const TSchemaTableInfo& I) {
      return I.TypeText().isEmpty() ? QStringLiteral("TABLE") : I.TypeText();
    };
    // Nothing is changed unless every object concerned could be read: a table that cannot
    // be read must not lose its fields.
    for (const TSchemaTableInfo& I : List) {
      if (!Error.isEmpty()) break;
      if (Only && I.Name.compare(Only->Name(), Qt::CaseInsensitive) != 0) continue;
      const auto T = D->Tables().Find(I.Name);
      const bool Kept = T && IsSchemaObject(*T) && TypeOf(I) == T->TableType();
      const bool Needed = Kept ? T->Bool(TblP_Loaded) : (!T || IsSchemaObject(*T)) && !FProject->Bool(PrjP_DynamicLoad);
      if (Needed && !ReadIndex.Find(I))
        Error = QStringLiteral("Cannot read %1: %2").arg(I.Name, E->Error().isEmpty() ? QStringLiteral("it cannot be read") : E->Error());
    }
    if (Error.isEmpty()) {
      const bool Dynamic = FProject->Bool(PrjP_DynamicLoad);
      for (const auto& T : std::vector<std::shared_ptr<TModelTable>>(D->Tables().Items())) {
        if (!IsSchemaObject(*T) || (Only && T != Only)) continue;
        const TSchemaTableInfo* I = Listed(T->Name());
        if (!I || TypeOf(*I) != T->TableType()) {
          Changes << ObjectWords(T->TableType(), T->Name()) + QStringLiteral(": removed");
          if (Whole) Removed << T->Name();
          if (AApply) FProject->RemoveTable(T->Name());
        } else if (T->Bool(TblP_Loaded)) {
          const TSchemaTable& S = *ReadIndex.Find(*I);
          if (Reuse && Untouched && Compared->Unchanged.count(T.get())) continue;
          bool Holds = false;
          Changes << SyncFields(*T, S, AApply, &Holds);
          if (Holds) (AApply ? Holding : Unchanged).insert(T.get());
        }
      }
      std::vector<std::shared_ptr<TModelTable>> Added;
      for (const TSchemaTableInfo& I : List) {
        if (Only && I.Name.compare(Only->Name(), Qt::CaseInsensitive) != 0) continue;
        const auto T = D->Tables().Find(I.Name);
        // Kept, or an object of the project's own that has the name.
        if (T && (!IsSchemaObject(*T) || TypeOf(I) == T->TableType())) continue;
        Changes << ObjectWords(TypeOf(I), I.Name) + QStringLiteral(": added");
        if (!AApply) continue;
        const auto N = D->AddTable(I.Name, TypeOf(I));
        if (!N) continue;
        N->Load(TblP_SchemaName, I.Schema);
        const TSchemaTable* S = ReadIndex.Find(I);
        if (S && !Dynamic) FillTable(*N, *S);
        else N->Load(TblP_Loaded, false);
        Added.push_back(N);
      }
      FProject->ObjectsEntered(Added);
    }
    if (!AApply && Error.isEmpty() && !Marker.isEmpty())
      FCompared = std::make_shared<TComparedRead>(
          TComparedRead{Key, Marker, std::move(List), std::move(Read), std::move(Unchanged)});
  } else {
    Error = FState->LastError;
  }
  // The linked tables after the project's own database, each from its own; one that cannot
  // be read keeps its fields and says why in its status text.
  QStringList Unread;
  if (ALinked && Error.isEmpty())
    for (const auto& T : std::vector<std::shared_ptr<TModelTable>>(D->Tables().Items())) {
      if (!IsLinkTable(*T)) continue;
      if (!SyncLinkTable(*T, AApply, Changes)) {
        Changes << ObjectWords(T->TableType(), T->Name()) + QStringLiteral(": not synchronized: ") + FState->LastError;
        Unread << T->Name();
      }
    }

  // The object operations used above leave their own texts behind.
  if (Error.isEmpty()) Begin();
  if (!Unread.isEmpty())
    FState->LastWarning = QStringLiteral("These linked tables could not be synchronized: %1").arg(Unread.join(QStringLiteral(", ")));
  if (AReport) WriteSyncReport(DbName, Changes, Error);
  if (FCompared) FCompared->Writes = FState->Writes();  // the compare's own writes done
  if (AApply && !Only) FSyncDatabaseName = D->Text(DbP_Name);
  if (Whole && Error.isEmpty()) {
    FSyncChanged = std::move(Removed);
    for (const auto& T : D->Tables().Items())
      if (T->LastWrite() > WritesBefore && !Holding.count(T.get())) FSyncChanged << T->Name();
  }
  if (!Error.isEmpty()) {
    FState->Fail(Error);
    return -1;
  }
  if (AApply && !Changes.isEmpty()) FState->Modified = true;
  return int(Changes.size());
}

// What was changed (or would be), or why nothing could be.
void TModel::WriteSyncReport(const QString& ADbName, const QStringList& AChanges, const QString& AError) {
  // Beside the project file; a project not saved yet has no folder of its own, so its report
  // is a file made once for this model in the temporary folder (never a name from the project).
  QString Report;
  if (!FFileName.isEmpty()) {
    Report = QFileInfo(FFileName).absolutePath() + QLatin1Char('/') + QFileInfo(FFileName).completeBaseName() +
             QStringLiteral(".sync.txt");
  } else {
    if (FUnsavedSyncReport.isEmpty()) {
      QTemporaryFile T(QDir::temp().filePath(QStringLiteral("corvane-sync-XXXXXX.txt")));
      T.setAutoRemove(false);
      if (T.open()) FUnsavedSyncReport = T.fileName();
    }
    Report = FUnsavedSyncReport;
  }
  QStringList Lines;
  Lines << QStringLiteral("Synchronization of %1 with database %2, %3")
               .arg(FProject->Text(PrjP_ProjectName), ADbName,
                    QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  Lines << QString();
  if (!AError.isEmpty()) Lines << QStringLiteral("Failed: ") + AError;
  else if (AChanges.isEmpty()) Lines << QStringLiteral("No changes.");
  else Lines << AChanges;
  const QByteArray Text = (Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
  QString WriteError = QStringLiteral("no temporary file could be made");
  const bool Written = !Report.isEmpty() && TAtomicFile::Write(Report, Text, WriteError);
  FProject->Load(PrjP_SyncReportFile, Written ? Report : QString());
  if (!Written)
    FState->LastWarning = QStringLiteral("The synchronization report %1 could not be written: %2").arg(Report, WriteError);
}

int TModel::Synchronize() {
  Begin();
  return Sync(QString(), false);
}

bool TModel::SynchronizeDatabase(bool ALinkDatabases) {
  Begin();
  return Sync(QString(), true, true, ALinkDatabases) >= 0;
}

int TModel::SynchronizeTable(const QString& AName) {
  Begin();
  return Sync(AName, true);
}

bool TModel::RefreshTable(const QString& AName) {
  Begin();
  const auto T = FindTable(AName);
  if (!T) return false;
  if (!IsSchemaObject(*T)) return true;
  if (!T->Bool(TblP_Loaded)) return ReadFields(*T);
  return Sync(T->Name(), true, false) >= 0;
}

namespace {

// How the database kind writes SQL: its quotes, literals and comments.
TSqlDialect DialectOf(const QString& ADbType) {
  if (ADbType.compare(QLatin1String("SQLITE"), Qt::CaseInsensitive) == 0) return TSqlDialect::Sqlite;
  if (ADbType.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0) return TSqlDialect::PostgreSql;
  if (ADbType.compare(QLatin1String("MySQL"), Qt::CaseInsensitive) == 0) return TSqlDialect::MySql;
  if (ADbType.compare(QLatin1String("ORACLE"), Qt::CaseInsensitive) == 0) return TSqlDialect::Oracle;
  if (ADbType.compare(QLatin1String("ACCESS"), Qt::CaseInsensitive) == 0) return TSqlDialect::Access;
  if (ADbType.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive)) return TSqlDialect::SqlServer;
  return TSqlDialect::Sql2003;
}

// Why the statement is no query a custom view can stand on, or empty: one SELECT (or WITH ...
// SELECT), which never changes the database when it runs. Only the words are looked at, so a
// query our parser cannot take apart is still judged.
QString NotAQuery(const QString& ASQL, TSqlDialect ADialect) {
  QList<TSqlToken> Tokens;
  try {
    Tokens = TSqlTokenizer(ASQL, ADialect).Tokens();
  } catch (const ESqlParseError& E) {
    return E.Message();
  }
  Tokens.removeLast();  // the end
  qsizetype First = 0;
  while (First < Tokens.size() && Tokens[First].IsOp("(")) ++First;
  if (First == Tokens.size() || !(Tokens[First].IsWord("SELECT") || Tokens[First].IsWord("WITH")))
    return QStringLiteral("it is not a SELECT statement");
  for (qsizetype I = 0; I < Tokens.size(); ++I) {
    const TSqlToken& T = Tokens[I];
    if (T.IsOp(";")) {
      if (I + 1 < Tokens.size()) return QStringLiteral("it holds more than one statement");
      continue;
    }
    if (T.Kind != TSqlToken::tkWord) continue;
    // A word right before a bracket is a function (replace(), insert()).
    if (I + 1 < Tokens.size() && Tokens[I + 1].IsOp("(")) continue;
    const bool Locking = I > 0 && (Tokens[I - 1].IsWord("FOR") || Tokens[I - 1].IsWord("KEY"));
    for (const char* W : {"INSERT", "UPDATE", "DELETE", "MERGE", "TRUNCATE", "DROP", "CREATE", "ALTER", "GRANT",
                          "REVOKE", "CALL", "EXEC", "EXECUTE", "COPY", "INTO"})
      if (T.IsWord(W) && !(Locking && T.IsWord("UPDATE")))
        return QStringLiteral("it is not a SELECT statement (%1)").arg(T.Value);
  }
  return QString();
}

}  // namespace

std::optional<TSchemaTable> TModel::DescribeCustomView(const QString& AName, const QString& ASQL) {
  const QString Head = QStringLiteral("Cannot describe custom view %1: ").arg(AName);
  if (ASQL.trimmed().isEmpty()) {
    FState->Fail(Head + QStringLiteral("it has no SELECT statement"));
    return std::nullopt;
  }
  // Some servers describe a DELETE ... RETURNING as well as a query: only a query is a view.
  const QString Why = NotAQuery(ASQL, DialectOf(FProject->Database()->Text(DbP_DbType)));
  if (!Why.isEmpty()) {
    FState->Fail(Head + Why);
    return std::nullopt;
  }
  TSchemaEngine* E = Engine();
  if (!E) {
    FState->Fail(Head + FState->LastError);
    return std::nullopt;
  }
  const auto D = FProject->Database();
  E->Schema = D->Text(DbP_DbSchema);
  E->UseOpenConnection(D->Text(DbP_DbName));
  std::optional<TSchemaTable> R;
  if (E->Error().isEmpty()) R = E->GetView(AName, ASQL);
  if (!R) {
    FState->Fail(Head + (E->Error().isEmpty() ? QStringLiteral("the database cannot describe it") : E->Error()));
  } else if (R->Fields.empty()) {
    // A statement that gives no rows (a DELETE, say, which some servers describe as well) is
    // no view.
    FState->Fail(Head + QStringLiteral("the statement gives no columns"));
    R.reset();
  }
  return R;
}

void TModel::TakeSource(TModelTable& AView, const QString& ASQL, bool ACopy) {
  // The first table of the FROM clause, and what each column stands for in the select list;
  // a statement our parser cannot take apart gives neither.
  QString First;
  QHash<QString, QString> Expressions;
  try {
    const TSqlStatement Statement = ParseSqlSelect(ASQL, DialectOf(FProject->Database()->Text(DbP_DbType)));
    const TSqlSelect& Select = Statement.Selects.first();
    if (!Select.Sources.isEmpty() && !Select.Sources.first().IsSubquery) First = Select.Sources.first().Table;
    for (const TSqlSelectItem& I : Select.Items) {
      const QString Name = I.HasAlias ? I.Alias : I.IsColumn && !I.IsStar ? I.Column.Column : QString();
      if (!Name.isEmpty() && !Expressions.contains(Name.toLower())) Expressions.insert(Name.toLower(), I.Expression);
    }
  } catch (const ESqlParseError&) {
  }
  if (AView.TableType() == QLatin1String("CUSTOMVIEW"))
    for (const auto& F : AView.Fields().Items())
      if (!F->Bool(FldP_IsExpression)) F->Store(FldP_CustomViewExpression, Expressions.value(F->Name().toLower()));
  const auto S = FProject->Database()->Tables().Find(First);
  const bool Usable = S && S.get() != &AView && IsSchemaObject(*S);
  AView.Store(TblP_SourceTable, Usable ? S->Name() : QString());
  if (!Usable || !ACopy) return;
  for (const auto& F : AView.Fields().Items())
    if (const auto SF = S->Fields().Find(F->Name())) F->CopySettingsFrom(*SF);
}

bool TModel::AddCustomView(const QString& AName, const QString& ASQL, bool ACopySettings) {
  Begin();
  const auto D = FProject->Database();
  if (!D) return FState->Fail(QStringLiteral("The project has no database"));
  const QString Name = AName.trimmed();
  if (Name.isEmpty()) return FState->Fail(QStringLiteral("An object name cannot be empty"));
  if (D->Tables().Find(Name)) return FState->Fail(QStringLiteral("Object %1 already exists").arg(Name));
  const std::optional<TSchemaTable> Read = DescribeCustomView(Name, ASQL);
  if (!Read) return false;
  const auto T = D->AddTable(Name, QStringLiteral("CUSTOMVIEW"));
  if (!T) return false;
  T->Store(TblP_CustomViewStatement, ASQL);
  FillTable(*T, *Read);
  TakeSource(*T, ASQL, ACopySettings);
  FProject->ObjectEntered(*T);
  FState->Modified = true;
  return true;
}

bool TModel::RefreshCustomView(const QString& AName) {
  Begin();
  const auto T = FindTable(AName);
  if (!T) return false;
  if (T->TableType() != QLatin1String("CUSTOMVIEW"))
    return FState->Fail(QStringLiteral("%1 is not a custom view").arg(T->Name()));
  const QString SQL = T->Text(TblP_CustomViewStatement);
  const std::optional<TSchemaTable> Read = DescribeCustomView(T->Name(), SQL);
  // The error stays with the object so that the program can show what is wrong with it.
  T->Store(TblP_StatusText, Read ? QString() : FState->LastError);
  if (!Read) return false;
  SyncFields(*T, *Read, true);
  TakeSource(*T, SQL, false);
  T->Load(TblP_Loaded, true);
  FState->Modified = true;
  return true;
}

std::optional<TSchemaTable> TModel::ReadDatabaseView(const QString& AName) {
  const auto Failed = [&](const QString& AWhy) {
    FState->Fail(QStringLiteral("Cannot read view %1: %2").arg(AName, AWhy));
    return std::nullopt;
  };
  TSchemaEngine* E = Engine();
  if (!E) return Failed(FState->LastError);
  const auto D = FProject->Database();
  E->Schema = D->Text(DbP_DbSchema);
  E->UseOpenConnection(D->Text(DbP_DbName));
  // Listed anew: the view has just been made.
  const TSchemaTableInfo* Info = nullptr;
  for (const TSchemaTableInfo& I : E->TableList())
    if (I.Name.compare(AName, Qt::CaseInsensitive) == 0 && I.TypeText() == QLatin1String("VIEW")) Info = &I;
  if (!Info) return Failed(E->Error().isEmpty() ? QStringLiteral("it is not a view of the database") : E->Error());
  const std::vector<TSchemaTable> Read = E->GetTable(Info->Name);
  const TSchemaTable* S = TReadIndex(Read).Find(*Info);
  if (!S) return Failed(E->Error().isEmpty() ? QStringLiteral("it cannot be read") : E->Error());
  return *S;
}

bool TModel::AddDatabaseView(const QString& AName, const QString& ASQL, bool ACopySettings) {
  Begin();
  const auto D = FProject->Database();
  if (!D) return FState->Fail(QStringLiteral("The project has no database"));
  if (D->Tables().Find(AName)) return FState->Fail(QStringLiteral("Object %1 already exists").arg(AName));
  const std::optional<TSchemaTable> S = ReadDatabaseView(AName);
  if (!S) return false;
  const auto T = D->AddTable(S->Name, QStringLiteral("VIEW"));
  if (!T) return false;
  T->Load(TblP_SchemaName, S->Schema);
  T->Store(TblP_ViewStatement, ASQL);
  FillTable(*T, *S);
  TakeSource(*T, ASQL, ACopySettings);
  FProject->ObjectEntered(*T);
  FState->Modified = true;
  return true;
}

bool TModel::ConvertCustomView(const QString& AOldName, const QString& ANewName) {
  Begin();
  const auto T = FindTable(AOldName);
  if (!T) return false;
  if (T->TableType() != QLatin1String("CUSTOMVIEW"))
    return FState->Fail(QStringLiteral("%1 is not a custom view").arg(T->Name()));
  if (T->Name().compare(ANewName, Qt::CaseInsensitive) != 0)
    return FState->Fail(QStringLiteral("Custom view %1 cannot become view %2: the names differ").arg(T->Name(), ANewName));
  const std::optional<TSchemaTable> S = ReadDatabaseView(ANewName);
  if (!S) return false;
  // Renamed first (relationships, captions and extensions follow), then made a view.
  if (T->Name() != ANewName && !FProject->RenameTable(T->Name(), ANewName)) return false;
  T->Load(TblP_TableType, QStringLiteral("VIEW"));
  T->Load(TblP_SchemaName, S->Schema);
  T->Store(TblP_ViewStatement, T->Text(TblP_CustomViewStatement));
  T->Store(TblP_CustomViewStatement, QString());
  T->Store(TblP_StatusText, QString());
  SyncFields(*T, *S, true);
  T->Load(TblP_Loaded, true);
  FState->Modified = true;
  Begin();
  return true;
}

bool TModel::ReadLinkTable(const QString& ADatabaseId, const QString& ATableName, TSchemaTable& ARead) {
  const auto L = FProject->LinkDatabases().Find(ADatabaseId);
  if (!L) return FState->Fail(QStringLiteral("Linked database %1 not found").arg(ADatabaseId));
  const TZKConnectionValues V = TZKConnectionValues::Of(*L);
  TSchemaEngine E;
  const QString Error = OpenEngine(E, V);
  if (!Error.isEmpty()) return FState->Fail(Error);
  // The name as the database spells it: the engine reads by the exact name.
  QString Name = ATableName;
  for (const TSchemaTableInfo& I : E.TableList())
    if (I.Name.compare(ATableName, Qt::CaseInsensitive) == 0) {
      Name = I.Name;
      break;
    }
  for (const TSchemaTable& S : E.GetTable(Name))
    if (S.Name == Name) {
      ARead = S;
      return true;
    }
  const QString Why = E.Error().isEmpty() ? QStringLiteral("it is not in database %1").arg(V.DbName) : E.Error();
  return FState->Fail(QStringLiteral("Cannot read %1: %2").arg(ATableName, WithoutSecret(Why, V.DbPWD)));
}

bool TModel::AddLinkTable(const QString& ADatabaseId, const QString& ATableName, const QString& ALinkedName) {
  Begin();
  const auto D = FProject->Database();
  if (!D) return FState->Fail(QStringLiteral("The project has no database"));
  const QString Name = ALinkedName.trimmed().isEmpty() ? ATableName.trimmed() : ALinkedName.trimmed();
  if (D->Tables().Find(Name)) return FState->Fail(QStringLiteral("The table name '%1' already exists in the project.").arg(Name));
  // Read first: a table that cannot be read adds nothing.
  TSchemaTable Read;
  if (!ReadLinkTable(ADatabaseId, ATableName.trimmed(), Read)) return false;
  const auto T = D->AddTable(Name, QStringLiteral("LINKTABLE"));
  if (!T) return false;
  T->Load(TblP_LinkDatabaseId, FProject->LinkDatabases().Find(ADatabaseId)->Id());
  T->Load(TblP_SourceTable, Read.Name);
  T->Load(TblP_SchemaName, Read.Schema);
  FillTable(*T, Read);
  FProject->ObjectEntered(*T);
  FState->Modified = true;
  Begin();
  return true;
}

bool TModel::RefreshLinkTable(const QString& AName) {
  Begin();
  const auto T = FindTable(AName);
  if (!T) return false;
  if (T->TableType() != QLatin1String("LINKTABLE"))
    return FState->Fail(QStringLiteral("%1 is not a linked table").arg(T->Name()));
  TSchemaTable Read;
  if (!ReadLinkTable(T->Text(TblP_LinkDatabaseId), T->Text(TblP_SourceTable), Read)) return false;
  if (!SyncFields(*T, Read, true).isEmpty()) FState->Modified = true;
  T->Load(TblP_Loaded, true);
  Begin();
  return true;
}
