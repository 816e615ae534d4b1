// The window's client over the project model's own core, used until the component's COM
// client is in place: the same calls, the same LastError/LastWarning texts.
#include "app/tcoreprojectmodelclient.h"

#include "platform/registry/tsettingsstore.h"
#include "projectmodel/core/tmodel.h"
#include "projectmodel/core/tmodeldatabase.h"
#include "projectmodel/core/tmodelfield.h"
#include "projectmodel/core/tmodeltable.h"

namespace {

using TModelPtr = std::shared_ptr<TModel>;

// Adapts one core field to TPmField. Each getter reads the field's property at the moment of the
// call and this class caches nothing, so a later change to the field shows through an adapter made
// earlier. The shared pointer keeps the field object alive as long as the adapter is.
class TCoreField : public TPmField {
 public:
  explicit TCoreField(std::shared_ptr<TModelField> F) : FField(std::move(F)) {}
  QString FieldName() override { return FField->Name(); }
  int FieldType() override { return FField->Int(FldP_FieldType); }
  int Flags() override { return FField->Int(FldP_Flags); }
  int Size() override { return FField->Int(FldP_Size); }
  bool PrimaryKey() override { return FField->Bool(FldP_PrimaryKey); }
  bool Register() override { return FField->Bool(FldP_Register); }
  QString LookupSource() override { return FField->Text(FldP_LookupSource); }
  QString LinkTable() override { return FField->Text(FldP_LinkTable); }
  QString EditTag() override { return FField->Text(FldP_EditTag); }
  bool ForceSelection() override { return FField->Bool(FldP_ForceSelection); }

 private:
  std::shared_ptr<TModelField> FField;
};

// Holds the table rather than its field list, so Count, both Item overloads and the current field
// name ask the table again on each call.
class TCoreFields : public TPmFields {
 public:
  explicit TCoreFields(std::shared_ptr<TModelTable> T) : FTable(std::move(T)) {}
  int Count() override { return FTable->Fields().Count(); }
  TPmFieldPtr Item(int AIndex) override {
    // The interface counts from 1 and the core list from 0: Item(1) reads At(0), and Item(Count())
    // reads the last field.
    auto f = FTable->Fields().At(AIndex - 1);
    return f ? std::make_shared<TCoreField>(f) : nullptr;
  }
  TPmFieldPtr Item(const QString& AName) override {
    // Looking a field up by name does not select it here; a caller that wants it current has to
    // call SetCurrent as well.
    auto f = FTable->Fields().Find(AName);
    return f ? std::make_shared<TCoreField>(f) : nullptr;
  }
  QString CurrentFieldName() override { return FTable->CurrentFieldName(); }
  void SetCurrent(const QString& AName) override { FTable->SetCurrentField(AName); }

 private:
  std::shared_ptr<TModelTable> FTable;
};

// Carries a copy of the chart's name and no link to the chart, so it keeps answering with the name
// as it was when Item was called.
class TCoreChart : public TPmChart {
 public:
  explicit TCoreChart(QString AName) : FName(std::move(AName)) {}
  QString ChartName() override { return FName; }

 private:
  QString FName;
};

class TCoreCharts : public TPmCharts {
 public:
  explicit TCoreCharts(std::shared_ptr<TModelTable> T) : FTable(std::move(T)) {}
  QString CurrentChartName() override { return FTable->CurrentChartName(); }
  TPmChartPtr Item(const QString& AName) override {
    // The lookup comes first so that an unknown name returns nullptr and leaves the current chart
    // as it was.
    auto c = FTable->Charts().Find(AName);
    if (!c) return nullptr;
    // Selecting is part of the lookup, as TPmCharts::Item promises. The name is taken from the
    // chart found, not from the argument, so the core gets its own spelling of it.
    FTable->SetCurrentChart(c->Name());
    return std::make_shared<TCoreChart>(c->Name());
  }

 private:
  std::shared_ptr<TModelTable> FTable;
};

class TCoreTable : public TPmTable {
 public:
  explicit TCoreTable(std::shared_ptr<TModelTable> T) : FTable(std::move(T)) {}
  QString TableName() override { return FTable->Name(); }
  // Each call makes a new adapter over the same table. Two results are different pointers but
  // share their state, so a field made current through one is current through the other.
  TPmFieldsPtr Fields() override { return std::make_shared<TCoreFields>(FTable); }
  TPmChartsPtr Charts() override { return std::make_shared<TCoreCharts>(FTable); }

 private:
  std::shared_ptr<TModelTable> FTable;
};

// Works on the database's own current table, so a SetCurrent here is seen by every other adapter
// made over the same database.
class TCoreTables : public TPmTables {
 public:
  explicit TCoreTables(std::shared_ptr<TModelDatabase> D) : FDatabase(std::move(D)) {}
  int Count() override { return FDatabase->Tables().Count(); }
  QString CurrentTableName() override { return FDatabase->CurrentTableName(); }
  void SetCurrent(const QString& AName) override { FDatabase->SetCurrent(AName); }

 private:
  std::shared_ptr<TModelDatabase> FDatabase;
};

class TCoreDatabase : public TPmDatabase {
 public:
  explicit TCoreDatabase(std::shared_ptr<TModelDatabase> D) : FDatabase(std::move(D)) {}
  QString DbType() override { return FDatabase->Text(DbP_DbType); }
  QString ServerType() override { return FDatabase->Text(DbP_ServerType); }
  QString DbSchema() override { return FDatabase->Text(DbP_DbSchema); }
  TPmTablesPtr Tables() override { return std::make_shared<TCoreTables>(FDatabase); }
  TPmTablePtr Table(const QString& AName) override {
    // The only call made is the core's by-name lookup, so making the table current, which the
    // interface promises, rests on it. No table found gives nullptr instead of an adapter around
    // nothing.
    auto t = FDatabase->Table(AName);
    return t ? std::make_shared<TCoreTable>(t) : nullptr;
  }

 private:
  std::shared_ptr<TModelDatabase> FDatabase;
};

// Owns its backup record by value, so the three texts do not depend on the model's backup list
// after construction.
class TCoreBackup : public TPmBackup {
 public:
  explicit TCoreBackup(TModelBackupInfo AInfo) : FInfo(std::move(AInfo)) {}
  QString Id() override { return FInfo.Id; }
  QString Name() override { return FInfo.Name; }
  QString Date() override { return FInfo.Date; }

 private:
  TModelBackupInfo FInfo;
};

class TCoreProject : public TPmProject {
 public:
  explicit TCoreProject(TModelPtr AModel) : FModel(std::move(AModel)) {}
  // The project is fetched from the model on each call and not stored. An adapter held while the
  // model switches projects therefore answers for the new project, not for the one it was created
  // under.
  std::shared_ptr<TModelProject> P() { return FModel->Project(); }
  QString LastError() override { return FModel->LastError(); }
  QString LastWarning() override { return FModel->LastWarning(); }
  QString ProjectName() override { return P()->Text(PrjP_ProjectName); }
  void SetProjectName(const QString& AName) override { P()->Put(PrjP_ProjectName, AName); }
  QString ProjectId() override { return P()->Text(PrjP_ProjectId); }
  void SetProjectId(const QString& AId) override { P()->Put(PrjP_ProjectId, AId); }
  QString Theme() override { return P()->Text(PrjP_Theme); }
  bool AutoSync() override { return P()->Bool(PrjP_AutoSync); }
  QString SyncReportFile() override { return P()->Text(PrjP_SyncReportFile); }
  bool MultiLanguage() override { return P()->Bool(PrjP_MultiLanguage); }
  TPmDatabasePtr Database() override {
    // A project without a database gives nullptr, so callers have to test the result before asking
    // for tables.
    auto d = P()->Database();
    return d ? std::make_shared<TCoreDatabase>(d) : nullptr;
  }
  TPmBackupPtr Backup(int AIndex) override {
    // The core hands out a pointer to its own record; the adapter below gets a copy, so it never
    // holds that pointer. The index is passed on unchanged, unlike the field index, which is
    // reduced by one.
    const TModelBackupInfo* info = FModel->Backup(AIndex);
    return info ? std::make_shared<TCoreBackup>(*info) : nullptr;
  }

 private:
  TModelPtr FModel;
};

// Owns the model through a shared pointer that the project adapters share, so a project adapter
// still has a valid model after this client is destroyed.
class TCoreProjectModelClient : public TProjectModelClient {
 public:
  TCoreProjectModelClient() : FModel(std::make_shared<TModel>()) {}
  void SetOwnerWindow(qint32 AHandle) override { FModel->SetOwnerWindow(AHandle); }
  // The result is never null, even with no project open; IsProjectOpen is the test for that.
  TPmProjectPtr Project() override { return std::make_shared<TCoreProject>(FModel); }
  void NewProject(const QString& AName) override { FModel->NewProject(AName); }
  void Open(const QString& AFileName, bool ASync) override { FModel->Open(AFileName, ASync); }
  void Save(const QString& AFileName) override { FModel->Save(AFileName); }
  void ClearProject() override { FModel->ClearProject(); }
  bool Modified() override { return FModel->Modified(); }
  bool IsProjectOpen() override { return FModel->IsProjectOpen(); }
  QString LastError() override { return FModel->LastError(); }
  QVariant GetSetting(const QString& AName) override { return FModel->GetSetting(AName); }
  bool SetSetting(const QString& AName, const QVariant& AValue) override {
    return FModel->SetSetting(AName, AValue);
  }
  int DatabaseCount() override { return FModel->DatabaseCount(); }
  int ListBackups(const QString& AFileName, int AMaxCount) override {
    return FModel->ListBackups(AFileName, AMaxCount);
  }
  bool RevertToBackup(const QString& AFileName, const QString& AId) override {
    return FModel->RevertToBackup(AFileName, AId);
  }
  // The core keeps no outside state to reload, and loads every table with the project.
  void Reload() override {}
  void LoadTable(const QString&) override {}

 private:
  TModelPtr FModel;
};

}  // namespace

// The limit source is set on the TModel class, not on one client, and before the client's model is
// constructed. It is a function rather than a number, so the setting is read again each time the
// core asks and a change needs no new client. Without a stored value the limit is 50.
std::unique_ptr<TProjectModelClient> CreateCoreProjectModelClient() {
  // The history keeps as many versions as the user's setting says.
  TModel::SetBackupLimitSource(
      [] { return AppSettings().ReadInteger("General", "MaxProjectBackupCount", 50); });
  return std::make_unique<TCoreProjectModelClient>();
}
