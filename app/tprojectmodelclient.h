#pragma once
// The program's view of the project-model component: the calls the main window makes on
// `_TZK`, `_TZKProject`, `_TZKDatabase`, ... Every call may raise EProjectModelError (a
// failed status). The objects are fetched anew by the callers; none is held across user
// actions. CreateProjectModelClient makes the component's client; tests swap the factory.
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>

class EProjectModelError : public std::runtime_error {
 public:
  explicit EProjectModelError(const QString& AMessage)
      : std::runtime_error(AMessage.toStdString()), FMessage(AMessage) {}
  QString Message() const { return FMessage; }

 private:
  QString FMessage;
};

class TPmField {
 public:
  virtual ~TPmField() = default;
  virtual QString FieldName() = 0;
  virtual int FieldType() = 0;  // ADO DataTypeEnum code
  virtual int Flags() = 0;      // ADO attribute bits
  virtual int Size() = 0;
  virtual bool PrimaryKey() = 0;
  virtual bool Register() = 0;
  virtual QString LookupSource() = 0;
  virtual QString LinkTable() = 0;
  virtual QString EditTag() = 0;
  virtual bool ForceSelection() = 0;
};
using TPmFieldPtr = std::shared_ptr<TPmField>;

class TPmFields {
 public:
  virtual ~TPmFields() = default;
  virtual int Count() = 0;
  virtual TPmFieldPtr Item(int AIndex) = 0;  // 1-based
  virtual TPmFieldPtr Item(const QString& AName) = 0;
  virtual QString CurrentFieldName() = 0;
  virtual void SetCurrent(const QString& AName) = 0;
};
using TPmFieldsPtr = std::shared_ptr<TPmFields>;

class TPmChart {
 public:
  virtual ~TPmChart() = default;
  virtual QString ChartName() = 0;
};
using TPmChartPtr = std::shared_ptr<TPmChart>;

class TPmCharts {
 public:
  virtual ~TPmCharts() = default;
  virtual QString CurrentChartName() = 0;
  // Makes the chart current; nullptr when there is none of that name.
  virtual TPmChartPtr Item(const QString& AName) = 0;
};
using TPmChartsPtr = std::shared_ptr<TPmCharts>;

class TPmTable {
 public:
  virtual ~TPmTable() = default;
  virtual QString TableName() = 0;
  virtual QString TableType() = 0;  // "TABLE", "VIEW", "CUSTOMVIEW", "REPORT", "LINKTABLE"
  virtual TPmFieldsPtr Fields() = 0;
  virtual TPmChartsPtr Charts() = 0;
};
using TPmTablePtr = std::shared_ptr<TPmTable>;

class TPmTables {
 public:
  virtual ~TPmTables() = default;
  virtual int Count() = 0;
  virtual QString CurrentTableName() = 0;
  virtual void SetCurrent(const QString& AName) = 0;
};
using TPmTablesPtr = std::shared_ptr<TPmTables>;

class TPmDatabase {
 public:
  virtual ~TPmDatabase() = default;
  virtual QString DbType() = 0;
  virtual QString ServerType() = 0;
  virtual QString DbSchema() = 0;
  virtual QString DbName() = 0;
  virtual TPmTablesPtr Tables() = 0;
  // 1-based, in display order; leaves the current table alone.
  virtual TPmTablePtr TableByIndex(int AIndex) = 0;
  // By name; makes the table current. nullptr when there is none of that name.
  virtual TPmTablePtr Table(const QString& AName) = 0;
};
using TPmDatabasePtr = std::shared_ptr<TPmDatabase>;

class TPmBackup {
 public:
  virtual ~TPmBackup() = default;
  virtual QString Id() = 0;
  virtual QString Name() = 0;
  virtual QString Date() = 0;
};
using TPmBackupPtr = std::shared_ptr<TPmBackup>;

class TPmProject {
 public:
  virtual ~TPmProject() = default;
  virtual QString LastError() = 0;
  virtual QString LastWarning() = 0;
  virtual QString ProjectName() = 0;
  virtual void SetProjectName(const QString& AName) = 0;
  virtual QString ProjectId() = 0;
  virtual void SetProjectId(const QString& AId) = 0;
  virtual QString Theme() = 0;
  virtual bool AutoSync() = 0;
  virtual QString SyncReportFile() = 0;
  virtual bool MultiLanguage() = 0;
  virtual TPmDatabasePtr Database() = 0;
  virtual TPmBackupPtr Backup(int AIndex) = 0;  // 1-based, after ListBackups
};
using TPmProjectPtr = std::shared_ptr<TPmProject>;

// `_TZK`, the component's root object.
class TProjectModelClient {
 public:
  virtual ~TProjectModelClient() = default;
  virtual void SetOwnerWindow(qint32 AHandle) = 0;
  virtual TPmProjectPtr Project() = 0;
  virtual void NewProject(const QString& AName) = 0;
  virtual void Open(const QString& AFileName, bool ASync) = 0;
  virtual void Save(const QString& AFileName) = 0;
  virtual void ClearProject() = 0;
  virtual bool Modified() = 0;
  virtual bool IsProjectOpen() = 0;
  virtual QString LastError() = 0;
  virtual QVariant GetSetting(const QString& AName) = 0;
  virtual bool SetSetting(const QString& AName, const QVariant& AValue) = 0;
  virtual int DatabaseCount() = 0;
  virtual int ListBackups(const QString& AFileName, int AMaxCount) = 0;
  virtual bool RevertToBackup(const QString& AFileName, const QString& AId) = 0;
  virtual void Reload() = 0;
  virtual void LoadTable(const QString& AName) = 0;
};

using TProjectModelFactory = std::function<std::unique_ptr<TProjectModelClient>()>;

// Creates the component's client; raises EProjectModelError when it cannot be created.
std::unique_ptr<TProjectModelClient> CreateProjectModelClient();
// Replaces the factory (tests); an empty one puts the component's own back.
void SetProjectModelFactory(TProjectModelFactory AFactory);
