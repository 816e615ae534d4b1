#pragma once
// An in-memory project model for the window's tests: it keeps a project with tables and
// fields, writes a small file on Save and reads it back on Open, and can be told to fail.
#include <QMap>
#include <QStringList>
#include <memory>

#include "app/tprojectmodelclient.h"

struct TFakeField {
  TFakeField(QString AName = QString(), int AType = 3, int AFlags = 4, int ASize = 0)
      : Name(std::move(AName)), Type(AType), Flags(AFlags), Size(ASize) {}
  QString Name;
  int Type = 3;
  int Flags = 4;
  int Size = 0;
  bool PrimaryKey = false;
  bool Register = false;
  QString LookupSource, LinkTable, EditTag;
  bool ForceSelection = false;
};

struct TFakeTable {
  QString Name;
  QList<TFakeField> Fields;
  QString CurrentField;
  QString Type = "TABLE";
};

struct TFakeBackup {
  QString Id, Name, Date;
};

// Everything the fake holds, shared by its objects.
struct TFakeState {
  QString ProjectName, ProjectId, Theme, LastError, LastWarning, SyncReportFile;
  bool AutoSync = false;
  bool Modified = false;
  bool Open = false;
  bool HasDatabase = false;
  QString DbType = "SQLITE", ServerType, DbSchema, DbName = "shop.db";
  QList<TFakeTable> Tables;
  QString CurrentTable;
  QMap<QString, QVariant> Settings;
  QList<TFakeBackup> Backups;
  QString ModelLastError;
  bool RevertResult = true;
  // Failures to act out.
  QString OpenError, OpenWarning, SaveError;
  bool SaveThrows = false;
  bool OpenThrows = false;
  // Every call in order ("Open:/path", "Save:/path", "ClearProject", "RevertToBackup:id", ...).
  QStringList Calls;
  // Settings values as they were at each Save.
  QList<QVariant> GenAllAtSave;
};

class TFakeProjectModel : public TProjectModelClient {
 public:
  explicit TFakeProjectModel(std::shared_ptr<TFakeState> AState);
  void SetOwnerWindow(qint32) override {}
  TPmProjectPtr Project() override;
  void NewProject(const QString& AName) override;
  void Open(const QString& AFileName, bool ASync) override;
  void Save(const QString& AFileName) override;
  void ClearProject() override;
  bool Modified() override { return S->Modified; }
  bool IsProjectOpen() override { return S->Open; }
  QString LastError() override { return S->ModelLastError; }
  QVariant GetSetting(const QString& AName) override { return S->Settings.value(AName); }
  bool SetSetting(const QString& AName, const QVariant& AValue) override;
  int DatabaseCount() override { return S->HasDatabase ? 1 : 0; }
  int ListBackups(const QString& AFileName, int AMaxCount) override;
  bool RevertToBackup(const QString& AFileName, const QString& AId) override;
  void Reload() override { S->Calls << "Reload"; }
  void LoadTable(const QString& AName) override { S->Calls << "LoadTable:" + AName; }

  std::shared_ptr<TFakeState> S;
};

// A state with one database of two tables: "orders" (id primary key, customer text) and
// "customers" (id, name, notes memo).
void AddDemoTables(TFakeState& AState);
