#include "projectmodel/core/tmodel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <type_traits>

#include "libs/platform/files/tatomicfile.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "projectmodel/core/tcaptionfile.h"
#include "projectmodel/core/tgenerationscript.h"
#include "projectmodel/core/tsecretstore.h"
#include "projectmodel/core/tvnxfile.h"

namespace {

std::function<int()>& LimitSource() {
  static std::function<int()> Source;
  return Source;
}

QString NewGuid() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

// Project files of the sibling products.
const QStringList SiblingExtensions = {QStringLiteral("sbr"), QStringLiteral("dsr"), QStringLiteral("tsr"),
                                       QStringLiteral("drk"), QStringLiteral("tzk"), QStringLiteral("mlq")};

}  // namespace

TModel::TModel() : FState(std::make_shared<TModelState>()), FProject(std::make_shared<TModelProject>(FState)) {}

void TModel::Begin() const { FState->Begin(); }

void TModel::SetBackupLimitSource(std::function<int()> ASource) { LimitSource() = std::move(ASource); }

int TModel::BackupLimit() {
  if (LimitSource()) return LimitSource()();
  return TSettingsStore().ReadInteger(QStringLiteral("General"), QStringLiteral("MaxProjectBackupCount"), 50);
}

bool TModel::NewProject(const QString& AName) {
  Begin();
  FProject = std::make_shared<TModelProject>(FState);
  FProject->Load(PrjP_ProjectName, AName);
  FProject->Load(PrjP_ProjectId, NewGuid());
  FOpen = true;
  FFileName.clear();
  FAborted = false;
  FState->Modified = false;
  FUnboundSecrets.clear();
  FStoredSecrets.clear();
  return true;
}

bool TModel::Open(const QString& AFileName, bool ASync) {
  Begin();
  const QFileInfo Info(AFileName);
  const QString Ext = Info.suffix().toLower();
  if (SiblingExtensions.contains(Ext))
    return FState->Fail(QStringLiteral("%1 is a project file of another product (.%2); it cannot be opened yet.")
                            .arg(AFileName, Ext));
  QFile F(AFileName);
  if (!F.open(QIODevice::ReadOnly))
    return FState->Fail(QStringLiteral("Cannot open %1: %2").arg(AFileName, F.errorString()));
  // Parsed from the file's pages where it can be mapped: a large project is not copied first.
  const qint64 Size = F.size();
  uchar* Mapped = Size > 0 ? F.map(0, Size) : nullptr;
  const QByteArray Data = Mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(Mapped), qsizetype(Size)) : F.readAll();
  QString Error;
  const auto Loaded = TVnxFile::Read(Data, FState, Error);
  F.close();
  if (!Loaded) return FState->Fail(QStringLiteral("%1, %2").arg(AFileName, Error));
  // A file without an id gets one; no warning, since the program stops an open on any.
  if (Loaded->Text(PrjP_ProjectId).isEmpty()) Loaded->Load(PrjP_ProjectId, NewGuid());
  const QString SecretsWarning = ReadSecrets(*Loaded, Info.absoluteFilePath());
  // What saves killed midway left beside the project and in its history.
  TAtomicFile::RemoveStale(Info.absolutePath());
  TAtomicFile::RemoveStale(TProjectBackups::Folder(AFileName));
  FProject = Loaded;
  FOpen = true;
  FFileName = Info.absoluteFilePath();
  FAborted = false;
  FState->Modified = false;
  FProject->MarkSettingsSaved();
  FState->LastWarning = SecretsWarning;
  if (ASync && FProject->Bool(PrjP_AutoSync) && FProject->Database()) {
    // The file was opened: a database that cannot be reached leaves the project as it was
    // read (its report's path included), which is told as a warning, not as a failed open.
    const QVariant Report = FProject->Value(PrjP_SyncReportFile);
    if (Sync(QString(), true) < 0) {
      FProject->Load(PrjP_SyncReportFile, Report);
      const QString Unsynced = QStringLiteral("The project was not synchronized with its database: ") + FState->LastError;
      FState->LastWarning = SecretsWarning.isEmpty() ? Unsynced : SecretsWarning + QLatin1Char('\n') + Unsynced;
      FState->LastError.clear();
    }
  }
  return true;
}

bool TModel::Save(const QString& AFileName) {
  Begin();
  if (!FOpen) return FState->Fail(QStringLiteral("No project is open"));
  if (AFileName.trimmed().isEmpty()) return FState->Fail(QStringLiteral("No file name given"));
  if (FProject->Text(PrjP_ProjectId).isEmpty()) FProject->Load(PrjP_ProjectId, NewGuid());
  QByteArray Data;
  QString Error;
  if (!TVnxFile::Write(*FProject, Data, Error))
    return FState->Fail(QStringLiteral("Cannot save %1: %2").arg(AFileName, Error));
  const QString Path = QFileInfo(AFileName).absoluteFilePath();
  // The passwords go first: a save stopped after them leaves the earlier file beside passwords
  // bound to where it points, never a newer file beside the earlier passwords. A save that
  // fails puts the earlier passwords back.
  const auto Stored = FStoredSecrets;
  QVector<TSecretBackup> Previous;
  const auto Failed = [&](const QString& AMessage) {
    RestoreSecrets(Previous, Error);
    FStoredSecrets = Stored;
    return FState->Fail(AMessage.arg(AFileName, Error));
  };
  if (!WriteSecrets(*FProject, Path, Error, Previous))
    return Failed(QStringLiteral("Cannot save %1: its passwords cannot be stored: %2"));
  // The version replaced goes into the history once the new one is written (a failed save
  // adds none); a history that cannot be written does not stop the save.
  QByteArray Old;
  bool HadOld = false;
  const bool OldRead = TProjectBackups::ReadCurrent(AFileName, Old, HadOld, Error);
  if (!OldRead) FState->LastWarning = Error;
  if (!TAtomicFile::Write(AFileName, Data, Error)) return Failed(QStringLiteral("Cannot save %1: %2"));
  if (OldRead && HadOld && !TProjectBackups::Keep(AFileName, Old, BackupLimit(), Error)) FState->LastWarning = Error;
  FFileName = Path;
  FState->Modified = false;
  FProject->MarkSettingsSaved();
  return true;
}

void TModel::ClearProject() {
  Begin();
  FProject = std::make_shared<TModelProject>(FState);
  FOpen = false;
  FFileName.clear();
  FState->Modified = false;
  FUnboundSecrets.clear();
  FStoredSecrets.clear();
}

QVariant TModel::GetSetting(const QString& AName) const {
  return FProject->GetSetting(AName);
}

bool TModel::SetSetting(const QString& AName, const QVariant& AValue) {
  Begin();
  if (AName.trimmed().isEmpty()) return FState->Fail(QStringLiteral("A setting needs a name"));
  FProject->SetSetting(AName, AValue);
  return true;
}

int TModel::ListBackups(const QString& AFileName, int AMaxCount) {
  Begin();
  FState->Backups = TProjectBackups::List(AFileName, AMaxCount);
  return FState->Backups.size();
}

bool TModel::RevertToBackup(const QString& AFileName, const QString& AId) {
  Begin();
  // Only a backup of this project's history, never a path the caller makes up.
  const QString Path = TProjectBackups::PathOf(AFileName, AId);
  if (Path.isEmpty()) return FState->Fail(QStringLiteral("Backup %1 of %2 not found").arg(AId, AFileName));
  QFile Source(Path);
  if (!Source.open(QIODevice::ReadOnly))
    return FState->Fail(QStringLiteral("Cannot read %1: %2").arg(Path, Source.errorString()));
  const QByteArray Data = Source.readAll();
  QString Error;
  if (!TVnxFile::Read(Data, FState, Error)) return FState->Fail(QStringLiteral("%1, %2").arg(Path, Error));
  // The version replaced is kept too, so a revert can be undone.
  QByteArray Old;
  bool HadOld = false;
  if (!TProjectBackups::ReadCurrent(AFileName, Old, HadOld, Error)) return FState->Fail(Error);
  if (HadOld && !TProjectBackups::Keep(AFileName, Old, BackupLimit(), Error)) return FState->Fail(Error);
  if (!TAtomicFile::Write(AFileName, Data, Error)) return FState->Fail(QStringLiteral("Cannot write %1: %2").arg(AFileName, Error));
  return true;
}

bool TModel::ImportCaptions(const QString& AFileName) {
  Begin();
  QString Error;
  if (!TCaptionFile::Import(FProject->Language(), AFileName, Error)) return FState->Fail(Error);
  return true;
}

bool TModel::ExportCaptions(const QString& AFileName) {
  Begin();
  QString Error;
  if (!TCaptionFile::Export(FProject->Language(), AFileName, Error)) return FState->Fail(Error);
  return true;
}

std::shared_ptr<TModelTable> TModel::FindTable(const QString& AName) const {
  const auto D = FProject->Database();
  if (!D) {
    FState->Fail(QStringLiteral("The project has no database"));
    return nullptr;
  }
  auto T = D->Tables().Find(AName);
  if (!T) FState->Fail(QStringLiteral("Object %1 not found").arg(AName));
  return T;
}

bool TModel::AddChart(const QString& AChart, const QString& ATable) {
  Begin();
  const auto T = FindTable(ATable);
  const auto C = T ? T->AddChart(AChart) : nullptr;
  if (C) FProject->ChartEntered(*T, *C);
  return C != nullptr;
}

bool TModel::CopyChart(const QString& ASource, const QString& ANew, const QString& ATable) {
  Begin();
  const auto T = FindTable(ATable);
  if (!T) return false;
  const auto S = T->Charts().Find(ASource);
  if (!S) return FState->Fail(QStringLiteral("Chart %1 not found in %2").arg(ASource, ATable));
  const auto C = T->AddChart(ANew);
  if (!C) return false;
  C->CopyValuesFrom(*S, [](int I) { return I != ChtP_Name && I != ChtP_DisplayOrder; });
  FProject->ChartEntered(*T, *C);
  return true;
}

bool TModel::AddReport(const QString& AName, const QString& ASourceTable) {
  Begin();
  const auto D = FProject->Database();
  if (!D) return FState->Fail(QStringLiteral("The project has no database"));
  std::shared_ptr<TModelTable> Source;
  if (!ASourceTable.isEmpty()) {
    Source = D->Tables().Find(ASourceTable);
    if (!Source) return FState->Fail(QStringLiteral("Object %1 not found").arg(ASourceTable));
  }
  const auto R = D->AddTable(AName, QStringLiteral("REPORT"));
  if (!R) return false;
  FProject->ObjectEntered(*R);
  if (Source) {
    R->Store(TblP_SourceTable, Source->Name());
    return RefreshReport(AName);
  }
  return true;
}

bool TModel::RefreshReport(const QString& AName) {
  Begin();
  const auto R = FindTable(AName);
  if (!R) return false;
  if (R->TableType() != QLatin1String("REPORT")) return FState->Fail(QStringLiteral("%1 is not a report").arg(AName));
  const QString SourceName = R->Text(TblP_SourceTable);
  if (SourceName.isEmpty()) return true;
  const auto S = FProject->Database()->Tables().Find(SourceName);
  if (!S) {
    R->Store(TblP_StatusText, QStringLiteral("Source table %1 not found").arg(SourceName));
    return FState->Fail(R->Text(TblP_StatusText));
  }
  R->Store(TblP_StatusText, QString());
  // The report's fields follow its source: new ones come, gone ones go, kept ones keep
  // their report settings and take the source's schema values.
  for (const auto& F : std::vector<std::shared_ptr<TModelField>>(R->Fields().Items()))
    if (!S->Fields().Contains(F->Name())) R->Fields().Remove(F->Name());
  for (const auto& SF : S->Fields().Items()) {
    auto F = R->Fields().Find(SF->Name());
    if (!F) {
      F = R->AddField(SF->Name());
      F->CopyValuesFrom(*SF, [](int I) { return I != FldP_DisplayOrder; });
    } else {
      F->CopyValuesFrom(*SF, [](int I) { return (TModelPropTable::Of(PmkField).At(I).Flags & PmRO) && I != FldP_FieldName; });
    }
  }
  return true;
}

bool TModel::CopyTableSettings(const QString& ASource, const QString& ATarget) {
  Begin();
  const auto S = FindTable(ASource);
  if (!S) return false;
  const auto T = FindTable(ATarget);
  if (!T) return false;
  T->CopySettingsFrom(*S);
  return true;
}

bool TModel::CopyFieldSettings(const QString& ASourceTable, const QString& ASourceField, const QString& ATargetTable,
                                 const QString& ATargetField) {
  Begin();
  const auto ST = FindTable(ASourceTable);
  if (!ST) return false;
  const auto TT = FindTable(ATargetTable);
  if (!TT) return false;
  const auto SF = ST->Fields().Find(ASourceField);
  if (!SF) return FState->Fail(QStringLiteral("Field %1 not found in %2").arg(ASourceField, ASourceTable));
  const auto TF = TT->Fields().Find(ATargetField);
  if (!TF) return FState->Fail(QStringLiteral("Field %1 not found in %2").arg(ATargetField, ATargetTable));
  TF->CopySettingsFrom(*SF);
  return true;
}

bool TModel::DeleteRelationship(const QString& AMaster, const QString& ADetail) {
  Begin();
  return FProject->DeleteRelationship(AMaster, ADetail);
}

bool TModel::AddCustomField(const QString& ATable, const QString& AName, const QString& AExpression) {
  Begin();
  const auto T = FindTable(ATable);
  if (!T) return false;
  if (AExpression.trimmed().isEmpty()) return FState->Fail(QStringLiteral("A custom field needs an expression"));
  const auto F = T->AddField(AName.trimmed());
  if (!F) return false;
  F->Store(FldP_IsExpression, true);
  F->Store(FldP_Expression, AExpression);
  return true;
}

bool TModel::EditCustomField(const QString& ATable, const QString& AField, const QString& AExpression) {
  Begin();
  const auto T = FindTable(ATable);
  if (!T) return false;
  const auto F = T->Fields().Find(AField);
  if (!F) return FState->Fail(QStringLiteral("Field %1 not found in %2").arg(AField, ATable));
  if (!F->Bool(FldP_IsExpression)) return FState->Fail(QStringLiteral("%1 is not a custom field").arg(F->Name()));
  if (AExpression.trimmed().isEmpty()) return FState->Fail(QStringLiteral("A custom field needs an expression"));
  F->Store(FldP_Expression, AExpression);
  return true;
}

bool TModel::DeleteCustomField(const QString& ATable, const QString& AField) {
  Begin();
  const auto T = FindTable(ATable);
  if (!T) return false;
  const auto F = T->Fields().Find(AField);
  if (!F) return FState->Fail(QStringLiteral("Field %1 not found in %2").arg(AField, ATable));
  if (!F->Bool(FldP_IsExpression)) return FState->Fail(QStringLiteral("%1 is not a custom field").arg(F->Name()));
  return T->RemoveField(F->Name());
}

bool TModel::LoadTable(const QString& AName) {
  Begin();
  const auto T = FindTable(AName);
  if (!T) return false;
  if (T->Bool(TblP_Loaded)) return true;
  return ReadFields(*T);
}

bool TModel::ImportProject(const QString& AFileName) {
  Begin();
  if (!QFileInfo::exists(AFileName)) return FState->Fail(QStringLiteral("File %1 not found").arg(AFileName));
  return FState->Fail(QStringLiteral("%1 is a project file of another product; it cannot be imported yet.").arg(AFileName));
}

QString TModel::AddLinkDatabase(const TZKConnectionValues& AValues) {
  Begin();
  auto L = std::make_shared<TModelLinkDatabase>(FState);
  const QString Id = NewGuid();
  L->Load(LdbP_Id, Id);
  AValues.StoreInto(*L);
  // The variable the list shows and the site's password variable starts from; one of its own
  // among the project's linked databases.
  auto& Links = FProject->LinkDatabases();
  const QString Base = TGenerationScript::LinkVariablePart(*L, Links.Count() + 1);
  const auto Taken = [&](const QString& AVar) {
    for (const auto& Other : Links.Items())
      if (Other->Text(LdbP_DbVar).compare(AVar, Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  QString Var = Base;
  for (int N = 2; Taken(Var); ++N) Var = Base + QStringLiteral("_%1").arg(N);
  L->Store(LdbP_DbVar, Var);
  Links.Append(L);
  FState->Modified = true;
  return Id;
}

bool TModel::UpdateLinkDatabase(const QString& AId, const TZKConnectionValues& AValues) {
  Begin();
  const auto L = FProject->LinkDatabases().Find(AId);
  if (!L) return FState->Fail(QStringLiteral("Linked database %1 not found").arg(AId));
  AValues.StoreInto(*L);
  return true;
}

bool TModel::RemoveLinkDatabase(const QString& AId) {
  Begin();
  if (!FProject->LinkDatabases().Remove(AId))
    return FState->Fail(QStringLiteral("Linked database %1 not found").arg(AId));
  // Its linked tables go with it.
  if (const auto D = FProject->Database())
    for (const auto& T : std::vector<std::shared_ptr<TModelTable>>(D->Tables().Items()))
      if (T->TableType() == QLatin1String("LINKTABLE") && T->Text(TblP_LinkDatabaseId).compare(AId, Qt::CaseInsensitive) == 0)
        FProject->RemoveTable(T->Name());
  FState->Modified = true;
  return true;
}

bool TModel::AddExtension(const QString& AName, const QString& AFile, const QString& ADescriptor) {
  Begin();
  return FProject->AddExtension(AName, AFile, ADescriptor) != nullptr;
}

QVariant TModel::ExtensionValue(const QString& AExt, const QString& AScope, const QString& ATable,
                                const QString& AItem, const QString& AAttr) const {
  const auto E = FProject->Extensions().Find(AExt);
  return E ? E->Get(AScope, ATable, AItem, AAttr) : PmNull();
}

bool TModel::SetExtensionValue(const QString& AExt, const QString& AScope, const QString& ATable, const QString& AItem,
                               const QString& AAttr, const QVariant& AValue) {
  Begin();
  if (AExt.trimmed().isEmpty() || AAttr.trimmed().isEmpty())
    return FState->Fail(QStringLiteral("An extension property needs an extension and a name"));
  FProject->EnsureExtension(AExt)->Set(AScope, ATable, AItem, AAttr, AValue);
  return true;
}

QVariant TModel::GetExtensionProperty(const QString& AExt, const QString& AAttr) const {
  return ExtensionValue(AExt, QStringLiteral("project"), {}, {}, AAttr);
}
bool TModel::SetExtensionProperty(const QString& AExt, const QString& AAttr, const QVariant& AValue) {
  return SetExtensionValue(AExt, QStringLiteral("project"), {}, {}, AAttr, AValue);
}
QVariant TModel::GetExtensionTableProperty(const QString& AExt, const QString& ATable, const QString& AAttr) const {
  return ExtensionValue(AExt, QStringLiteral("table"), ATable, {}, AAttr);
}
bool TModel::SetExtensionTableProperty(const QString& AExt, const QString& ATable, const QString& AAttr,
                                       const QVariant& AValue) {
  return SetExtensionValue(AExt, QStringLiteral("table"), ATable, {}, AAttr, AValue);
}
QVariant TModel::GetExtensionFieldProperty(const QString& AExt, const QString& ATable, const QString& AField,
                                           const QString& AAttr) const {
  return ExtensionValue(AExt, QStringLiteral("field"), ATable, AField, AAttr);
}
bool TModel::SetExtensionFieldProperty(const QString& AExt, const QString& ATable, const QString& AField,
                                       const QString& AAttr, const QVariant& AValue) {
  return SetExtensionValue(AExt, QStringLiteral("field"), ATable, AField, AAttr, AValue);
}
QVariant TModel::GetExtensionChartProperty(const QString& AExt, const QString& ATable, const QString& AChart,
                                           const QString& AAttr) const {
  return ExtensionValue(AExt, QStringLiteral("chart"), ATable, AChart, AAttr);
}
bool TModel::SetExtensionChartProperty(const QString& AExt, const QString& ATable, const QString& AChart,
                                       const QString& AAttr, const QVariant& AValue) {
  return SetExtensionValue(AExt, QStringLiteral("chart"), ATable, AChart, AAttr, AValue);
}

QString TModel::GetCodeTemplate(const QStringList& AKey) const {
  if (!FProject->HasCustomScript(AKey)) return QString();
  return FProject->CustomScriptItem(AKey)->Code();
}

bool TModel::SetCodeTemplate(const QStringList& AKey, const QString& ACode) {
  Begin();
  if (ACode.isEmpty()) {
    if (FProject->HasCustomScript(AKey)) FProject->DeleteCustomScript(AKey);
    return true;
  }
  FProject->AddCustomScript(AKey);
  FProject->CustomScriptItem(AKey)->Store(ScrP_Code, ACode);
  return true;
}

namespace {

// What a secret of the project's own is for: the mail server account, and the administrator
// account of the site generated into the project folder.
QVector<int> ProjectTargetProps(int AIndex) {
  switch (AIndex) {
    case PrjP_SMTPServerPassword: return {PrjP_SMTPServer, PrjP_SMTPServerPort, PrjP_SMTPServerUsername};
    case PrjP_AdminPassword: return {PrjP_AdminLogin, PrjP_ProjectFolder};
    default: return {};
  }
}

// A database's secrets are bound to its connection values, and to a connection string the
// file itself carries (only files written before connection strings left the file do): a
// password must not reach a string that names another server than its values.
QStringList DatabaseTarget(const TModelObject& ADatabase, TModel::TSecretUse AUse) {
  const TZKConnectionValues V = TZKConnectionValues::Of(ADatabase);
  return V.Target() << (AUse == TModel::SecretsRead ? V.DbConnStr : QString());
}

// Where each password of a project lives: the object, its property and what it is bound to.
template <class O>
struct TSecretSlot {
  O* Object;
  int Index;
  TSecretBinding Binding;
};

// A secret whose target values name nothing (all empty, or as a new project has them: a mail
// account not set up yet) would go to any file with the project's id; it is bound to the
// project file's path as well.
QStringList BoundTarget(QStringList ATarget, bool ANamesNothing, const QString& AFileName) {
  if (ANamesNothing) ATarget.append(AFileName);
  return ATarget;
}

bool AllEmpty(const QStringList& AValues) {
  return std::all_of(AValues.cbegin(), AValues.cend(), [](const QString& V) { return V.isEmpty(); });
}

// For a const project the slots only read. AFileName: the project file read or written,
// absolute.
template <class P, class O = std::conditional_t<std::is_const_v<P>, const TModelObject, TModelObject>>
QVector<TSecretSlot<O>> SecretSlots(P& AProject, TModel::TSecretUse AUse, const QString& AFileName) {
  QVector<TSecretSlot<O>> Result;
  const QString Id = AProject.Text(PrjP_ProjectId);
  const auto Add = [&](O* AObject, int AIndex, const QString& ASlot, const QStringList& ATarget, bool ANamesNothing) {
    Result.append({AObject, AIndex, {Id, ASlot, BoundTarget(ATarget, ANamesNothing, AFileName)}});
  };
  const TModelPropTable& T = AProject.Props();
  for (int I = 0; I < T.Count(); ++I) {
    if (!(T.At(I).Flags & PmSecret)) continue;
    QStringList Target;
    bool AtDefaults = true;
    for (const int B : ProjectTargetProps(I)) {
      Target.append(AProject.Text(B));
      AtDefaults = AtDefaults && Target.last() == QString::fromUtf8(T.At(B).Default);
    }
    Add(&AProject, I, QStringLiteral("project/") + T.Name(I), Target, AtDefaults);
  }
  // A connection string may carry a password, so it is kept with the passwords.
  if (const auto D = AProject.Database()) {
    const QStringList Target = DatabaseTarget(*D, AUse);
    Add(D.get(), DbP_DbPWD, QStringLiteral("database/DbPWD"), Target, AllEmpty(Target));
    Add(D.get(), DbP_DbConnStr, QStringLiteral("database/DbConnStr"), Target, AllEmpty(Target));
  }
  for (const auto& L : AProject.LinkDatabases().Items()) {
    const QStringList Target = DatabaseTarget(*L, AUse);
    Add(L.get(), LdbP_DbPWD, QStringLiteral("linkdatabase/%1/DbPWD").arg(L->Id()), Target, AllEmpty(Target));
    Add(L.get(), LdbP_DbConnStr, QStringLiteral("linkdatabase/%1/DbConnStr").arg(L->Id()), Target, AllEmpty(Target));
  }
  return Result;
}

}  // namespace

QVector<QPair<QString, QString>> TModel::Secrets(const TModelProject& AProject) {
  QVector<QPair<QString, QString>> Result;
  for (const auto& S : SecretSlots(AProject, SecretsWrite, QString())) Result.append({S.Binding.Slot, S.Object->Text(S.Index)});
  return Result;
}

bool TModel::WriteSecrets(const TModelProject& AProject, const QString& AFileName, QString& AError,
                          QVector<TSecretBackup>& APrevious) {
  for (const auto& S : SecretSlots(AProject, SecretsWrite, AFileName)) {
    QString ReadError;
    const QString Before = TSecretStore::Read(S.Binding, &ReadError);
    const QString Value = S.Object->Text(S.Index);
    // An entry that could not be read is not put back: nothing known would replace it.
    if (!TSecretStore::Write(S.Binding, Value, AError)) return false;
    if (ReadError.isEmpty() && Before != Value) APrevious.append({S.Binding, Before});
    FStoredSecrets.insert(S.Binding.Slot, {S.Binding.Key(), Value});
  }
  // Entries of the earlier store dropped on opening that could not be removed then.
  while (!FUnboundSecrets.isEmpty()) {
    if (!TSecretStore::RemoveUnbound(FUnboundSecrets.first(), AError)) return false;
    FUnboundSecrets.removeFirst();
  }
  return true;
}

void TModel::RestoreSecrets(const QVector<TSecretBackup>& APrevious, QString& AError) {
  QString Error;
  for (auto It = APrevious.crbegin(); It != APrevious.crend(); ++It)
    if (!TSecretStore::Write(It->Binding, It->Value, Error))
      AError += QStringLiteral("; the passwords stored before cannot be put back: ") + Error;
}

QString TModel::ReadSecrets(TModelProject& AProject, const QString& AFileName) {
  FUnboundSecrets.clear();
  FStoredSecrets.clear();
  QString ReadError;
  QStringList Dropped;
  // The store holds what the file must not; a value the file itself still carries stays
  // when the store has none. The bindings are all taken before a value is loaded, from the
  // values as the file has them.
  for (const auto& S : SecretSlots(AProject, SecretsRead, AFileName)) {
    const QString Value = TSecretStore::Read(S.Binding, &ReadError);
    // The earlier store kept secrets under the project id alone, with no word of where they
    // were to go: no file can show that it points where such a secret was stored for (a copy
    // of the project pointing at another server carries the same id). So none is handed out;
    // it is removed, and the user types it again.
    if (Value.isEmpty() && !TSecretStore::ReadUnbound(S.Binding, &ReadError).isEmpty()) {
      Dropped.append(S.Binding.Slot);
      QString Error;
      if (!TSecretStore::RemoveUnbound(S.Binding, Error)) FUnboundSecrets.append(S.Binding);
    }
    if (!Value.isEmpty() || S.Object->Text(S.Index).isEmpty()) S.Object->Load(S.Index, Value);
    FStoredSecrets.insert(S.Binding.Slot, {S.Binding.Key(), S.Object->Text(S.Index)});
  }
  QStringList Warnings;
  if (!ReadError.isEmpty()) Warnings.append(QStringLiteral("The project's passwords were not read. ") + ReadError);
  if (!Dropped.isEmpty())
    Warnings.append(QStringLiteral("Passwords an earlier version stored for this project (%1) do not say which server "
                                   "they are for; they were removed instead of being used. Enter them again and save "
                                   "the project.")
                        .arg(Dropped.join(QStringLiteral(", "))));
  return Warnings.join(QLatin1Char('\n'));
}

void TModel::Reload() {
  Begin();
  for (const auto& S : SecretSlots(*FProject, SecretsWrite, FFileName)) {
    const auto It = FStoredSecrets.find(S.Binding.Slot);
    if (It == FStoredSecrets.end() || It->Key != S.Binding.Key() || It->Value != S.Object->Text(S.Index)) continue;
    const QString Value = TSecretStore::Read(S.Binding);
    if (Value.isEmpty() || Value == It->Value) continue;
    // What the store holds is what the file stands for: taking it changes nothing to save.
    S.Object->Load(S.Index, Value);
    It->Value = Value;
  }
}
