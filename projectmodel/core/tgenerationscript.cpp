#include "projectmodel/core/tgenerationscript.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <nlohmann/json.hpp>

#include "projectmodel/core/tfileplan.h"
#include "schemaengine/adotypes.h"
#include "schemaengine/tserverkind.h"

using json = nlohmann::ordered_json;

namespace {

const char* const ProgramVersion = "2020.0.9";

std::string Utf8(const QString& AText) { return AText.toStdString(); }

bool IsIntegerType(int AType) {
  switch (AType) {
    case adTinyInt:
    case adSmallInt:
    case adInteger:
    case adBigInt:
    case adUnsignedTinyInt:
    case adUnsignedSmallInt:
    case adUnsignedInt:
    case adUnsignedBigInt:
      return true;
    default:
      return false;
  }
}

json VariantValue(const QVariant& AValue) {
  switch (AValue.metaType().id()) {
    case QMetaType::Bool:
      return AValue.toBool();
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::LongLong:
    case QMetaType::Long:
      return AValue.toLongLong();
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
      return AValue.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
      return AValue.toDouble();
    default:
      return Utf8(AValue.toString());
  }
}

json PropValue(const TModelObject& AObject, int AIndex) {
  if (!AObject.Applies(AIndex)) return nullptr;
  const QVariant V = AObject.Value(AIndex);
  if (!V.isValid() || PmIsNull(V)) return nullptr;
  switch (AObject.Props().At(AIndex).Type) {
    case PmBool:
      return V.toBool();
    case PmInt:
    case PmInt64:
      return V.toLongLong();
    case PmFloat:
      return V.toDouble();
    case PmText:
      return Utf8(V.toString());
    case PmVariant:
      return VariantValue(V);
  }
  return nullptr;
}

// The UTF-8 names of a kind's properties, made once: a project of a thousand tables writes
// them millions of times.
const std::vector<std::string>& NamesOf(const TModelPropTable& AProps) {
  static const auto Names = [] {
    std::vector<std::vector<std::string>> R(PmkCount);
    for (int K = 0; K < PmkCount; ++K) {
      const TModelPropTable& P = TModelPropTable::Of(TModelKind(K));
      for (int I = 0; I < P.Count(); ++I) R[size_t(K)].push_back(Utf8(P.Name(I)));
    }
    return R;
  }();
  return Names[size_t(AProps.Kind())];
}

// Every property of the object by name, secrets left out.
json Props(const TModelObject& AObject) {
  json J = json::object();
  const TModelPropTable& P = AObject.Props();
  const std::vector<std::string>& Names = NamesOf(P);
  // The names of a table are unique: appended without the look-up of operator[].
  auto& Members = J.get_ref<json::object_t&>();
  Members.reserve(size_t(P.Count()) + 8);
  for (int I = 0; I < P.Count(); ++I)
    if (!(P.At(I).Flags & PmSecret)) Members.emplace_back(Names[size_t(I)], PropValue(AObject, I));
  return J;
}

json Files(const TModelFileList& AList, bool AGenAll) {
  json A = json::array();
  for (const auto& F : AList.Items())
    A.push_back({{"FileId", Utf8(F->Text(FilP_FileId))},
                 {"Name", Utf8(F->Text(FilP_FileName))},
                 {"Flags", fileplan::Flags(*F, AGenAll)}});
  return A;
}

json Field(const TModelField& AField, bool ATableColumn) {
  json J = Props(AField);
  const int Flags = AField.Int(FldP_Flags);
  // The database does not take a value for the column: it fills it itself (auto-increment,
  // identity, computed) or the column is no column of a table.
  const bool DbReadOnly = !(Flags & (adFldUpdatable | adFldUnknownUpdatable));
  const bool DbFilled = DbReadOnly && ATableColumn && !AField.Bool(FldP_IsExpression);
  J["AutoIncrement"] = DbFilled && AField.Bool(FldP_PrimaryKey) && IsIntegerType(AField.Int(FldP_FieldType));
  J["ReadOnly"] = AField.Bool(FldP_ReadOnly) || DbReadOnly;
  J["DbFilled"] = DbFilled;
  return J;
}

json Object(const TModelTable& ATable, bool AGenAll) {
  json J = Props(ATable);
  J["Kind"] = Utf8(ATable.TableType().toLower());
  J["Updatable"] = fileplan::Updatable(ATable);
  json Keys = json::array();
  for (const QString& K : fileplan::KeyFields(ATable)) Keys.push_back(Utf8(K));
  J["KeyFields"] = std::move(Keys);
  const bool TableColumns = ATable.TableType().compare(QLatin1String("TABLE"), Qt::CaseInsensitive) == 0 ||
                            ATable.TableType().compare(QLatin1String("LINKTABLE"), Qt::CaseInsensitive) == 0;
  json Fields = json::array();
  for (const auto& F : ATable.Fields().Items()) Fields.push_back(Field(*F, TableColumns));
  J["Fields"] = std::move(Fields);
  json F = Files(ATable.FileList(), AGenAll);
  for (const auto& C : ATable.Charts().Items())
    for (json E : Files(C->FileList(), AGenAll)) {
      E["Chart"] = Utf8(C->Name());
      F.push_back(std::move(E));
    }
  J["Files"] = std::move(F);
  return J;
}

// A value of a connection string, quoted as the ADO.NET connection string builders read it.
QString ConnValue(const QString& AValue) {
  static const QRegularExpression Plain(QStringLiteral("^[^;'\"\\s]([^;'\"]*[^;'\"\\s])?$"));
  if (AValue.isEmpty() || Plain.match(AValue).hasMatch()) return AValue;
  if (!AValue.contains(QLatin1Char('\'')) && AValue.contains(QLatin1Char('"')))
    return QLatin1Char('\'') + AValue + QLatin1Char('\'');
  return QLatin1Char('"') + QString(AValue).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString Join(const QList<QPair<QString, QString>>& AParts) {
  QStringList R;
  for (const auto& [K, V] : AParts)
    if (!V.isEmpty()) R << K + QLatin1Char('=') + ConnValue(V);
  return R.join(QLatin1Char(';'));
}

void DefaultQuotes(const QString& AKind, QString& AStart, QString& AEnd) {
  if (AKind == QLatin1String("mysql")) AStart = AEnd = QStringLiteral("`");
  else if (AKind == QLatin1String("sqlserver") || AKind == QLatin1String("access")) {
    AStart = QStringLiteral("[");
    AEnd = QStringLiteral("]");
  } else
    AStart = AEnd = QStringLiteral("\"");
}

}  // namespace

QString TGenerationScript::DatabaseKind(const TModelDatabase& ADatabase) {
  QString Type = ADatabase.Text(DbP_DbType);
  if (Type.isEmpty()) Type = ADatabase.Text(DbP_ServerType);
  if (Type.compare(QLatin1String("CONNECTIONSTRING"), Qt::CaseInsensitive) == 0) return QStringLiteral("odbc");
  const TServerKind K = TServerKind::FromServerType(Type);
  if (K.IsSqlite) return QStringLiteral("sqlite");
  if (K.IsPostgreSql) return QStringLiteral("postgresql");
  if (K.IsMySql) return QStringLiteral("mysql");
  if (K.IsSqlServer) return QStringLiteral("sqlserver");
  if (K.IsOracle) return QStringLiteral("oracle");
  if (K.IsAccess) return QStringLiteral("access");
  return QStringLiteral("odbc");
}

QString TGenerationScript::ConnectionString(const TModelDatabase& ADatabase, const QString& AProjectFolder) {
  const QString Kind = DatabaseKind(ADatabase);
  const QString Host = ADatabase.Text(DbP_DbHost).trimmed();
  const QString Port = ADatabase.Text(DbP_DbPort).trimmed();
  const QString Name = ADatabase.Text(DbP_DbName);
  const QString User = ADatabase.Text(DbP_DbUID);
  if (Kind == QLatin1String("sqlite")) {
    QString File = ADatabase.Text(DbP_DbPhyPath);
    if (File.isEmpty()) File = ADatabase.Text(DbP_DbPath);
    File.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!File.isEmpty() && QDir::isRelativePath(File) && !AProjectFolder.isEmpty())
      File = QDir(AProjectFolder).absoluteFilePath(File);
    return Join({{QStringLiteral("Data Source"), QDir::cleanPath(File)}});
  }
  if (Kind == QLatin1String("postgresql"))
    return Join({{QStringLiteral("Host"), Host},
                 {QStringLiteral("Port"), Port},
                 {QStringLiteral("Database"), Name},
                 {QStringLiteral("Username"), User},
                 {QStringLiteral("Search Path"), ADatabase.Text(DbP_DbSchema)}});
  if (Kind == QLatin1String("mysql"))
    return Join({{QStringLiteral("Server"), Host},
                 {QStringLiteral("Port"), Port},
                 {QStringLiteral("Database"), Name},
                 {QStringLiteral("User ID"), User}});
  if (Kind == QLatin1String("sqlserver"))
    return Join({{QStringLiteral("Server"), Port.isEmpty() ? Host : Host + QLatin1Char(',') + Port},
                 {QStringLiteral("Database"), Name},
                 {QStringLiteral("User ID"), User}});
  return QString();
}

QString TGenerationScript::PasswordVariable(const TModelProject& AProject, const TModelDatabase& ADatabase) {
  const QString Kind = DatabaseKind(ADatabase);
  if (Kind == QLatin1String("sqlite") || Kind == QLatin1String("access") || Kind == QLatin1String("odbc")) return QString();
  QString Name = AProject.Text(PrjP_ProjectName).toUpper();
  Name.replace(QRegularExpression(QStringLiteral("[^A-Z0-9]+")), QStringLiteral("_"));
  Name.remove(QRegularExpression(QStringLiteral("^_+|_+$")));
  if (Name.isEmpty()) Name = QStringLiteral("CORVANE");
  if (Name[0].isDigit()) Name.prepend(QStringLiteral("SITE_"));
  return Name + QStringLiteral("_DB_PASSWORD");
}

QByteArray TGenerationScript::Build(const TModelProject& AProject, const TPaths& APaths, bool AGenAll,
                                    const std::function<bool(const QString&)>& AProgress, bool& AStopped) {
  AStopped = false;
  // One object at a time: the text of a project of a thousand tables grows without its whole
  // tree in memory. Compact, as JSON readers take it; members in the documented order.
  std::string Text = "{";
  const auto Dump = [&](const json& AValue) { Text += AValue.dump(-1, ' ', false, json::error_handler_t::replace); };
  const auto Member = [&](const char* AName, const json& AValue) {
    if (Text.size() > 1) Text += ',';
    Dump(json(AName));
    Text += ':';
    Dump(AValue);
  };
  Member("format", Format);
  Member("program", {{"name", "Corvane"}, {"version", ProgramVersion}});

  json Project = Props(AProject);
  Project["ProjectFile"] = Utf8(APaths.ProjectFile);
  Project["OutputFolder"] = Utf8(APaths.OutputFolder);
  Project["TemplateFolder"] = Utf8(APaths.TemplateFolder);
  Project["BaseFolder"] = Utf8(APaths.BaseFolder);
  Project["LogFile"] = Utf8(APaths.OutputFolder.isEmpty() ? QString() : APaths.OutputFolder + QStringLiteral("/Corvane.log"));
  Project["Files"] = Files(AProject.FileList(), AGenAll);
  Member("project", Project);

  const auto D = AProject.Database();
  json Database = json::object();
  if (D) {
    Database = Props(*D);
    const QString Kind = DatabaseKind(*D);
    Database["Kind"] = Utf8(Kind);
    Database["ConnectionString"] = Utf8(ConnectionString(*D, QFileInfo(APaths.ProjectFile).absolutePath()));
    Database["PasswordVariable"] = Utf8(PasswordVariable(AProject, *D));
    QString Start = D->Text(DbP_QuoteStart), End = D->Text(DbP_QuoteEnd);
    if (Start.isEmpty() || End.isEmpty()) DefaultQuotes(Kind, Start, End);
    Database["QuoteStart"] = Utf8(Start);
    Database["QuoteEnd"] = Utf8(End);
  }
  Member("database", Database);

  json Languages = json::array();
  const QString Default = AProject.Text(PrjP_DefaultLanguage).trimmed();
  for (const QString& L : AProject.Text(PrjP_Languages).split(QRegularExpression(QStringLiteral("[,;|\\s]+")), Qt::SkipEmptyParts))
    Languages.push_back({{"Id", Utf8(L)}, {"Default", L.compare(Default, Qt::CaseInsensitive) == 0}});
  Member("languages", Languages);

  Text += ",\"objects\":[";
  bool First = true;
  if (D) {
    for (const auto& T : D->Tables().Items()) {
      if (!T->Bool(TblP_Generate) || !fileplan::HasPages(*T)) continue;
      if (AProgress && !AProgress(QStringLiteral("Writing %1...").arg(T->Name()))) {
        AStopped = true;
        return QByteArray();
      }
      if (!First) Text += ',';
      First = false;
      Dump(Object(*T, AGenAll));
    }
  }
  Text += ']';

  json Menu = json::array();
  for (const auto& M : AProject.Menus().Items()) Menu.push_back(Props(*M));
  Member("menu", Menu);
  Text += "}\n";
  return QByteArray(Text.data(), qsizetype(Text.size()));
}
