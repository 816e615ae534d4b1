/*
 * An in-memory project model for tests, in which every object handed out works on one shared
 * TFakeState. Project, database, table and field wrappers are created afresh on each request and
 * hold little more than that state and a name or index, so a test's change to the state shows at
 * once through wrappers it already has. Many operations add a line to Calls, which lets a test
 * check what was called and in which order. Scripted errors and exceptions in the state steer Open
 * and Save, which otherwise work on real files.
 */
#include "fakeprojectmodel.h"

#include <QFile>
#include <QFileInfo>

namespace {

using TStatePtr = std::shared_ptr<TFakeState>;

// Matches without regard to case and returns the first hit, or null. The pointer leads into the
// Tables list, so it must not be kept across a change to that list; the wrappers look the table up
// again on each call for this reason.
TFakeTable* FindTable(TFakeState& s, const QString& AName) {
  for (TFakeTable& t : s.Tables)
    if (t.Name.compare(AName, Qt::CaseInsensitive) == 0) return &t;
  return nullptr;
}

// Identifies a field by table name and zero-based position, not by pointer. The table and the
// position must still exist in the state when a getter runs. Removing an earlier field makes the
// wrapper show the next one.
class TField : public TPmField {
 public:
  TField(TStatePtr s, QString table, int index) : S(s), Table(table), Index(index) {}
  TFakeField& F() { return FindTable(*S, Table)->Fields[Index]; }
  QString FieldName() override { return F().Name; }
  int FieldType() override { return F().Type; }
  int Flags() override { return F().Flags; }
  int Size() override { return F().Size; }
  bool PrimaryKey() override { return F().PrimaryKey; }
  bool Register() override { return F().Register; }
  QString LookupSource() override { return F().LookupSource; }
  QString LinkTable() override { return F().LinkTable; }
  QString EditTag() override { return F().EditTag; }
  bool ForceSelection() override { return F().ForceSelection; }
  TStatePtr S;
  QString Table;
  int Index;
};

class TFields : public TPmFields {
 public:
  TFields(TStatePtr s, QString table) : S(s), Table(table) {}
  TFakeTable& T() { return *FindTable(*S, Table); }
  int Count() override { return int(T().Fields.size()); }
  TPmFieldPtr Item(int AIndex) override {
    // Callers count from 1, the list from 0. With two fields, Item(2) gives the one at position 1,
    // while Item(0) and Item(3) give null.
    if (AIndex < 1 || AIndex > Count()) return nullptr;
    return std::make_shared<TField>(S, Table, AIndex - 1);
  }
  TPmFieldPtr Item(const QString& AName) override {
    for (int i = 0; i < Count(); ++i)
      if (T().Fields[i].Name.compare(AName, Qt::CaseInsensitive) == 0)
        return std::make_shared<TField>(S, Table, i);
    return nullptr;
  }
  QString CurrentFieldName() override { return T().CurrentField; }
  void SetCurrent(const QString& AName) override { T().CurrentField = AName; }
  TStatePtr S;
  QString Table;
};

// Every table appears to have no charts: no current name, and null for any name asked.
class TCharts : public TPmCharts {
 public:
  QString CurrentChartName() override { return QString(); }
  TPmChartPtr Item(const QString&) override { return nullptr; }
};

class TTable : public TPmTable {
 public:
  TTable(TStatePtr s, QString name) : S(s), Name(name) {}
  QString TableName() override { return FindTable(*S, Name)->Name; }
  QString TableType() override { return FindTable(*S, Name)->Type; }
  TPmFieldsPtr Fields() override { return std::make_shared<TFields>(S, Name); }
  TPmChartsPtr Charts() override { return std::make_shared<TCharts>(); }
  TStatePtr S;
  QString Name;
};

class TTables : public TPmTables {
 public:
  explicit TTables(TStatePtr s) : S(s) {}
  int Count() override { return int(S->Tables.size()); }
  QString CurrentTableName() override { return S->CurrentTable; }
  // Logged in Calls, unlike the change of current table that comes with TDatabase::Table, so a
  // test can tell an explicit selection from a side effect. The name is stored as given, without
  // checking that such a table exists.
  void SetCurrent(const QString& AName) override {
    S->Calls << "SetCurrent:" + AName;
    S->CurrentTable = AName;
  }
  TStatePtr S;
};

class TDatabase : public TPmDatabase {
 public:
  explicit TDatabase(TStatePtr s) : S(s) {}
  QString DbType() override { return S->DbType; }
  QString ServerType() override { return S->ServerType; }
  QString DbSchema() override { return S->DbSchema; }
  QString DbName() override { return S->DbName; }
  // Counts from 1 like the field lookup, but leaves the current table unchanged, in contrast to
  // Table below.
  TPmTablePtr TableByIndex(int AIndex) override {
    if (AIndex < 1 || AIndex > S->Tables.size()) return nullptr;
    return std::make_shared<TTable>(S, S->Tables.at(AIndex - 1).Name);
  }
  TPmTablesPtr Tables() override { return std::make_shared<TTables>(S); }
  TPmTablePtr Table(const QString& AName) override {
    TFakeTable* t = FindTable(*S, AName);
    if (!t) return nullptr;
    S->CurrentTable = t->Name;  // fetching by name makes the table current
    // Uses the stored spelling, so asking for "ORDERS" gives a wrapper named "orders".
    return std::make_shared<TTable>(S, t->Name);
  }
  TStatePtr S;
};

// Holds its own copy of the backup entry, so unlike the other wrappers it does not follow later
// changes to the state.
class TBackup : public TPmBackup {
 public:
  explicit TBackup(TFakeBackup b) : B(b) {}
  QString Id() override { return B.Id; }
  QString Name() override { return B.Name; }
  QString Date() override { return B.Date; }
  TFakeBackup B;
};

class TProject : public TPmProject {
 public:
  explicit TProject(TStatePtr s) : S(s) {}
  QString LastError() override { return S->LastError; }
  QString LastWarning() override { return S->LastWarning; }
  QString ProjectName() override { return S->ProjectName; }
  void SetProjectName(const QString& AName) override { S->ProjectName = AName; }
  QString ProjectId() override { return S->ProjectId; }
  void SetProjectId(const QString& AId) override { S->ProjectId = AId; }
  QString Theme() override { return S->Theme; }
  bool AutoSync() override { return S->AutoSync; }
  QString SyncReportFile() override { return S->SyncReportFile; }
  bool MultiLanguage() override { return false; }
  TPmDatabasePtr Database() override {
    // Null stands for a project without a database; AddDemoTables sets the flag that turns it on.
    return S->HasDatabase ? std::make_shared<TDatabase>(S) : nullptr;
  }
  TPmBackupPtr Backup(int AIndex) override {
    if (AIndex < 1 || AIndex > S->Backups.size()) return nullptr;
    return std::make_shared<TBackup>(S->Backups.at(AIndex - 1));
  }
  TStatePtr S;
};

}  // namespace

TFakeProjectModel::TFakeProjectModel(std::shared_ptr<TFakeState> AState) : S(std::move(AState)) {}

TPmProjectPtr TFakeProjectModel::Project() { return std::make_shared<TProject>(S); }

void TFakeProjectModel::NewProject(const QString& AName) {
  S->Calls << "NewProject:" + AName;
  S->ProjectName = AName;
  S->Open = true;
  S->Modified = false;
  S->LastError.clear();
  S->LastWarning.clear();
}

void TFakeProjectModel::Open(const QString& AFileName, bool ASync) {
  S->Calls << QString("Open:%1:%2").arg(AFileName).arg(ASync ? "sync" : "nosync");
  // Thrown after the call is logged but before anything else changes, so the earlier errors,
  // project name and flags survive.
  if (S->OpenThrows) throw EProjectModelError("Catastrophic failure");
  S->LastError = S->OpenError;
  S->LastWarning = S->OpenWarning;
  QFile f(AFileName);
  // The file is opened only when no error is scripted, so a test can script a failure for a path
  // that does not exist. A file that cannot be opened ends in LastError, not in an exception.
  if (S->OpenError.isEmpty() && !f.open(QIODevice::ReadOnly))
    S->LastError = "Cannot open " + AFileName + ".";
  if (!S->LastError.isEmpty()) {
    // A failed open clears the name but leaves Open and Modified at their earlier values.
    S->ProjectName.clear();
    return;
  }
  QString text = QString::fromUtf8(f.readAll());
  // Takes the text between the first name=" and the next quote: <project name="Shop" id="7"/>
  // gives Shop. A file without it, such as <project/>, gives an empty string, and the name then
  // comes from the file, with demo.v2.xml becoming demo.v2.
  QString name = text.section("name=\"", 1).section('"', 0, 0);
  S->ProjectName = name.isEmpty() ? QFileInfo(AFileName).completeBaseName() : name;
  S->Open = true;
  S->Modified = false;
}

void TFakeProjectModel::Save(const QString& AFileName) {
  S->Calls << "Save:" + AFileName;
  // Recorded before any scripted failure, so each save attempt leaves the GenAll value in force at
  // that moment.
  S->GenAllAtSave << S->Settings.value("GenAll");
  if (S->SaveThrows) throw EProjectModelError("Save raised");
  S->LastError = S->SaveError;
  // On a scripted error nothing is written and Modified keeps its value, as it does when the file
  // cannot be opened.
  if (!S->LastError.isEmpty()) return;
  QFile f(AFileName);
  if (!f.open(QIODevice::WriteOnly)) {
    S->LastError = "Cannot write " + AFileName + ".";
    return;
  }
  // Both values go into one arg call, so a "%2" inside the project name is not taken for a
  // placeholder. Open reads the name back from this form.
  f.write(QString("<project name=\"%1\" id=\"%2\"/>\n").arg(S->ProjectName, S->ProjectId).toUtf8());
  S->Modified = false;
}

// Drops only the name and the two flags; tables, settings, backups and the last messages remain in
// the state.
void TFakeProjectModel::ClearProject() {
  S->Calls << "ClearProject";
  S->Open = false;
  S->ProjectName.clear();
  S->Modified = false;
}

bool TFakeProjectModel::SetSetting(const QString& AName, const QVariant& AValue) {
  S->Settings.insert(AName, AValue);
  return true;
}

int TFakeProjectModel::ListBackups(const QString& AFileName, int AMaxCount) {
  S->Calls << QString("ListBackups:%1:%2").arg(AFileName).arg(AMaxCount);
  // Returns the number of backups capped at AMaxCount: three backups with a limit of 2 give 2. The
  // entries themselves are then fetched through the project's Backup, counting from 1.
  return int(qMin<qsizetype>(S->Backups.size(), AMaxCount));
}

// Only logs the id and returns the scripted result; project and files stay untouched.
bool TFakeProjectModel::RevertToBackup(const QString& AFileName, const QString& AId) {
  S->Calls << "RevertToBackup:" + AId;
  return S->RevertResult;
}

// Appends to the tables already there, so a second call creates duplicates, of which FindTable
// sees only the first. Only the id of orders is marked as primary key here; the id of customers is
// not.
void AddDemoTables(TFakeState& s) {
  s.HasDatabase = true;
  TFakeTable orders{"orders", {}, QString()};
  TFakeField id{"id", 3, 4};
  id.PrimaryKey = true;
  orders.Fields << id << TFakeField{"customer", 202, 4, 50};
  TFakeTable customers{"customers", {}, QString()};
  customers.Fields << TFakeField{"id", 3, 4} << TFakeField{"name", 202, 4, 50}
                   << TFakeField{"notes", 201, 4, 0};
  s.Tables << orders << customers;
}
