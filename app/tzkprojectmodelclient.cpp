// The window's client over the project-model component: the component is created by its class
// registration (CoTZK) and driven through the program-side wrappers. Their failures
// (EZKError) reach the window as EProjectModelError.
#include "app/tzkprojectmodelclient.h"

#include "app/mainform.h"
#include "projectmodel/wrappers/tzkclient.h"

namespace {

// Runs one wrapper call and turns its EZKError into EProjectModelError, the type the window
// expects. The return type is taken from the callable, so the same template serves getters and
// void calls, since returning a void expression is allowed. The callable runs before Call returns,
// which is why the lambdas below can capture their arguments by reference.
template <class F>
auto Call(F AFunc) -> decltype(AFunc()) {
  try {
    return AFunc();
  } catch (const EZKError& e) {
    // Only the message is carried over. Exceptions of other types pass through unchanged.
    throw EProjectModelError(e.Message());
  }
}

// The pattern of all the adapters below: it owns a wrapper object by value and sends each member
// through Call. A new member that skips Call would let EZKError out to code that catches only
// EProjectModelError.
class TZKFieldClient : public TPmField {
 public:
  explicit TZKFieldClient(TZKField F) : FField(std::move(F)) {}
  QString FieldName() override { return Call([&] { return FField.FieldName(); }); }
  int FieldType() override { return Call([&] { return FField.FieldType(); }); }
  int Flags() override { return Call([&] { return FField.Flags(); }); }
  int Size() override { return Call([&] { return FField.Size(); }); }
  bool PrimaryKey() override { return Call([&] { return FField.PrimaryKey(); }); }
  bool Register() override { return Call([&] { return FField.Register(); }); }
  QString LookupSource() override { return Call([&] { return FField.LookupSource(); }); }
  QString LinkTable() override { return Call([&] { return FField.LinkTable(); }); }
  QString EditTag() override { return Call([&] { return FField.EditTag(); }); }
  bool ForceSelection() override { return Call([&] { return FField.ForceSelection(); }); }

 private:
  TZKField FField;
};

// Turns an empty wrapper into a null pointer, so callers need one test for "no such field". It is
// shared by both Item overloads; the other adapters make the same test in place.
TPmFieldPtr Wrap(TZKField F) { return F ? std::make_shared<TZKFieldClient>(std::move(F)) : nullptr; }

class TZKFieldsClient : public TPmFields {
 public:
  explicit TZKFieldsClient(TZKFields F) : FFields(std::move(F)) {}
  int Count() override { return Call([&] { return FFields.Count(); }); }
  // The index goes on as it came, counted from 1; subtracting one, as the core client does for its
  // own list, would return the wrong field here. Call encloses just the fetch, and Wrap runs on
  // its result.
  TPmFieldPtr Item(int AIndex) override { return Wrap(Call([&] { return FFields.Item(AIndex); })); }
  TPmFieldPtr Item(const QString& AName) override {
    return Wrap(Call([&] { return FFields.Item(AName); }));
  }
  QString CurrentFieldName() override { return Call([&] { return FFields.CurrentFieldName(); }); }
  void SetCurrent(const QString& AName) override { Call([&] { FFields.SetCurrent(AName); }); }

 private:
  TZKFields FFields;
};

// Keeps the chart's wrapper and asks it for the name each time, where the core client's chart
// adapter holds a copied name.
class TZKChartClient : public TPmChart {
 public:
  explicit TZKChartClient(TZKChart C) : FChart(std::move(C)) {}
  QString ChartName() override { return Call([&] { return FChart.Name(); }); }

 private:
  TZKChart FChart;
};

class TZKChartsClient : public TPmCharts {
 public:
  explicit TZKChartsClient(TZKCharts C) : FCharts(std::move(C)) {}
  QString CurrentChartName() override { return Call([&] { return FCharts.CurrentChartName(); }); }
  TPmChartPtr Item(const QString& AName) override {
    // No separate selecting call is made here: the promise that Item makes the chart current rests
    // on the component's own Item.
    TZKChart chart = Call([&] { return FCharts.Item(AName); });
    return chart ? std::make_shared<TZKChartClient>(std::move(chart)) : nullptr;
  }

 private:
  TZKCharts FCharts;
};

// Fields and Charts fetch a new wrapper on each call, so a caller looping over fields does better
// to keep one result than to call Fields() for every step.
class TZKTableClient : public TPmTable {
 public:
  explicit TZKTableClient(TZKTable T) : FTable(std::move(T)) {}
  QString TableName() override { return Call([&] { return FTable.TableName(); }); }
  QString TableType() override { return Call([&] { return FTable.TableType(); }); }
  TPmFieldsPtr Fields() override {
    // Two different outcomes must stay apart: a failed call raises EProjectModelError, while a
    // call that succeeds with an empty wrapper returns nullptr.
    TZKFields fields = Call([&] { return FTable.Fields(); });
    return fields ? std::make_shared<TZKFieldsClient>(std::move(fields)) : nullptr;
  }
  TPmChartsPtr Charts() override {
    TZKCharts charts = Call([&] { return FTable.Charts(); });
    return charts ? std::make_shared<TZKChartsClient>(std::move(charts)) : nullptr;
  }

 private:
  TZKTable FTable;
};

// Count and the current table name are asked from the component each time, so they follow changes
// made through other adapters.
class TZKTablesClient : public TPmTables {
 public:
  explicit TZKTablesClient(TZKTables T) : FTables(std::move(T)) {}
  int Count() override { return Call([&] { return FTables.Count(); }); }
  QString CurrentTableName() override { return Call([&] { return FTables.CurrentTableName(); }); }
  void SetCurrent(const QString& AName) override { Call([&] { FTables.SetCurrent(AName); }); }

 private:
  TZKTables FTables;
};

class TZKDatabaseClient : public TPmDatabase {
 public:
  explicit TZKDatabaseClient(TZKDatabase D) : FDatabase(std::move(D)) {}
  QString DbType() override { return Call([&] { return FDatabase.DbType(); }); }
  QString ServerType() override { return Call([&] { return FDatabase.ServerType(); }); }
  QString DbSchema() override { return Call([&] { return FDatabase.DbSchema(); }); }
  QString DbName() override { return Call([&] { return FDatabase.DbName(); }); }
  TPmTablePtr TableByIndex(int AIndex) override {
    // The wrapper is tested before it is moved into the adapter; afterwards the local variable is
    // spent and must not be used.
    TZKTable table = Call([&] { return FDatabase.TableByIndex(AIndex); });
    return table ? std::make_shared<TZKTableClient>(std::move(table)) : nullptr;
  }
  TPmTablesPtr Tables() override {
    TZKTables tables = Call([&] { return FDatabase.Tables(); });
    return tables ? std::make_shared<TZKTablesClient>(std::move(tables)) : nullptr;
  }
  TPmTablePtr Table(const QString& AName) override {
    // Selecting the table is left to the component, as with charts. Code that must not disturb the
    // current table has to use TableByIndex.
    TZKTable table = Call([&] { return FDatabase.Table(AName); });
    return table ? std::make_shared<TZKTableClient>(std::move(table)) : nullptr;
  }

 private:
  TZKDatabase FDatabase;
};

// Each text is a separate call into the component, so any of the three can raise, even after
// Backup itself succeeded.
class TZKBackupClient : public TPmBackup {
 public:
  explicit TZKBackupClient(TZKBackup B) : FBackup(std::move(B)) {}
  QString Id() override { return Call([&] { return FBackup.Id(); }); }
  QString Name() override { return Call([&] { return FBackup.Name(); }); }
  QString Date() override { return Call([&] { return FBackup.Date(); }); }

 private:
  TZKBackup FBackup;
};

// Holds the project wrapper obtained when Project() was called. The core client's adapter instead
// looks its project up on each call, so callers should fetch the project anew after opening or
// creating one and not rely on either behaviour.
class TZKProjectClient : public TPmProject {
 public:
  explicit TZKProjectClient(TZKProject P) : FProject(std::move(P)) {}
  // Reading the error text is itself a component call and can raise, so a handler that reports
  // LastError has to allow for that.
  QString LastError() override { return Call([&] { return FProject.LastError(); }); }
  QString LastWarning() override { return Call([&] { return FProject.LastWarning(); }); }
  QString ProjectName() override { return Call([&] { return FProject.ProjectName(); }); }
  void SetProjectName(const QString& AName) override {
    Call([&] { FProject.SetProjectName(AName); });
  }
  QString ProjectId() override { return Call([&] { return FProject.ProjectId(); }); }
  void SetProjectId(const QString& AId) override { Call([&] { FProject.SetProjectId(AId); }); }
  QString Theme() override { return Call([&] { return FProject.Theme(); }); }
  bool AutoSync() override { return Call([&] { return FProject.AutoSync(); }); }
  QString SyncReportFile() override { return Call([&] { return FProject.SyncReportFile(); }); }
  bool MultiLanguage() override { return Call([&] { return FProject.MultiLanguage(); }); }
  TPmDatabasePtr Database() override {
    // A null result means that the project gave no database; it is not an error and no exception
    // accompanies it.
    TZKDatabase db = Call([&] { return FProject.Database(); });
    return db ? std::make_shared<TZKDatabaseClient>(std::move(db)) : nullptr;
  }
  TPmBackupPtr Backup(int AIndex) override {
    // The index counts from 1 in the list made by the last ListBackups, so that call has to come
    // first.
    TZKBackup backup = Call([&] { return FProject.Backup(AIndex); });
    return backup ? std::make_shared<TZKBackupClient>(std::move(backup)) : nullptr;
  }

 private:
  TZKProject FProject;
};

// The root adapter. The objects it hands out hold their own wrappers and have no pointer back to
// this client.
class TZKProjectModelClient : public TProjectModelClient {
 public:
  explicit TZKProjectModelClient(TZK AModel) : FModel(std::move(AModel)) {}
  void SetOwnerWindow(qint32 AHandle) override { Call([&] { FModel.SetOwnerWindow(AHandle); }); }
  TPmProjectPtr Project() override {
    // The result can be null here, whereas the core client always returns an adapter. Code that
    // has to work with both must test the pointer and not only IsProjectOpen.
    TZKProject project = Call([&] { return FModel.Project(); });
    return project ? std::make_shared<TZKProjectClient>(std::move(project)) : nullptr;
  }
  void NewProject(const QString& AName) override { Call([&] { FModel.NewProject(AName); }); }
  void Open(const QString& AFileName, bool ASync) override {
    Call([&] { FModel.Open(AFileName, ASync); });
  }
  void Save(const QString& AFileName) override { Call([&] { FModel.Save(AFileName); }); }
  void ClearProject() override { Call([&] { FModel.ClearProject(); }); }
  bool Modified() override { return Call([&] { return FModel.Modified(); }); }
  bool IsProjectOpen() override { return Call([&] { return FModel.IsProjectOpen(); }); }
  QString LastError() override { return Call([&] { return FModel.LastError(); }); }
  QVariant GetSetting(const QString& AName) override {
    return Call([&] { return FModel.GetSetting(AName); });
  }
  bool SetSetting(const QString& AName, const QVariant& AValue) override {
    // The bool is the component's answer for a call that went through; a failed status arrives as
    // an exception instead, so callers may have to handle both.
    return Call([&] { return FModel.SetSetting(AName, AValue); });
  }
  int DatabaseCount() override { return Call([&] { return FModel.DatabaseCount(); }); }
  int ListBackups(const QString& AFileName, int AMaxCount) override {
    return Call([&] { return FModel.ListBackups(AFileName, AMaxCount); });
  }
  bool RevertToBackup(const QString& AFileName, const QString& AId) override {
    return Call([&] { return FModel.RevertToBackup(AFileName, AId); });
  }
  void Reload() override { Call([&] { FModel.Reload(); }); }
  void LoadTable(const QString& AName) override { Call([&] { FModel.LoadTable(AName); }); }

  // Public so that ProjectModelComponent can hand out its address.
  TZK FModel;
};

}  // namespace

std::unique_ptr<TProjectModelClient> CreateZKProjectModelClient() {
  // Creation runs inside Call as well, so a component that cannot be created raises
  // EProjectModelError before any client exists.
  TZK model = Call([] { return CoTZK::Create(); });
  return std::make_unique<TZKProjectModelClient>(std::move(model));
}

// The pointer leads into the window's client, which keeps ownership: it must not be deleted, and
// it dangles once ProjectModel is replaced or reset. Calls made through it bypass Call, so their
// failures arrive as EZKError and the caller has to handle that type.
TZK* ProjectModelComponent() {
  // A dynamic_cast of a null pointer gives null, so having no client and having one of another
  // class, such as the core's, end in the same nullptr.
  auto* client = dynamic_cast<TZKProjectModelClient*>(ProjectModel.get());
  return client ? &client->FModel : nullptr;
}
