#pragma once
// The root of the project model: project life (new, open, save, clear), the named settings,
// the history and the operations that work across objects. Every operation (a call that
// changes or does something; reading a value is none) clears LastError first and sets it on
// failure.
#include <QHash>
#include <QStringList>
#include <QVector>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <optional>

#include "projectmodel/core/tprojectbackups.h"
#include "projectmodel/core/tsecretstore.h"
#include "projectmodel/core/tmodelproject.h"
#include "projectmodel/api/tzkconnectionvalues.h"

class TSchemaEngine;
struct TSchemaTable;

class TModel {
 public:
  TModel();

  const TModelStatePtr& State() const { return FState; }
  QString LastError() const { return FState->LastError; }
  QString LastWarning() const { return FState->LastWarning; }
  // Starts an operation: clears the error texts.
  void Begin() const;

  // Never null: after ClearProject an empty project that is not open.
  std::shared_ptr<TModelProject> Project() const { return FProject; }
  // The site menu's items, the project's.
  TModelList<TModelMenuItem>& Menus() { return FProject->Menus(); }
  bool IsProjectOpen() const { return FOpen; }
  bool Modified() const { return FOpen && (FState->Modified || FProject->SettingsChanged()); }
  int DatabaseCount() const { return FProject->Database() ? 1 : 0; }
  QString FileName() const { return FFileName; }

  bool NewProject(const QString& AName);
  // Nothing is half-loaded: on failure the open project stays as it was. With ASync, a
  // project whose AutoSync is set takes its database's changes; when they cannot be read it
  // stays as in the file, with LastWarning saying why.
  bool Open(const QString& AFileName, bool ASync);
  // Atomic: a failed save leaves the previous file whole.
  bool Save(const QString& AFileName);
  void ClearProject();

  QVariant GetSetting(const QString& AName) const;
  bool SetSetting(const QString& AName, const QVariant& AValue);

  // History.
  int ListBackups(const QString& AFileName, int AMaxCount);
  // 1-based, of the last ListBackups; null when out of range.
  const TModelBackupInfo* Backup(int AIndex) const { return FState->Backup(AIndex); }
  bool RevertToBackup(const QString& AFileName, const QString& AId);
  // The limit of kept versions: "General" "MaxProjectBackupCount" of the settings store,
  // default 50. Tests may put another source in; an empty one goes back to the store.
  static void SetBackupLimitSource(std::function<int()> ASource);
  static int BackupLimit();

  bool ImportCaptions(const QString& AFileName);
  bool ExportCaptions(const QString& AFileName);

  // Objects.
  bool AddChart(const QString& AChart, const QString& ATable);
  bool CopyChart(const QString& ASource, const QString& ANew, const QString& ATable);
  bool AddReport(const QString& AName, const QString& ASourceTable);
  bool RefreshReport(const QString& AName);
  bool CopyTableSettings(const QString& ASource, const QString& ATarget);
  bool CopyFieldSettings(const QString& ASourceTable, const QString& ASourceField, const QString& ATargetTable,
                         const QString& ATargetField);
  bool DeleteRelationship(const QString& AMaster, const QString& ADetail);
  // Custom fields: fields of an object that are an expression of the object's query. Only
  // those can be edited or deleted here; the database's own fields come from the schema.
  bool AddCustomField(const QString& ATable, const QString& AName, const QString& AExpression);
  bool EditCustomField(const QString& ATable, const QString& AField, const QString& AExpression);
  bool DeleteCustomField(const QString& ATable, const QString& AField);
  // Reads the fields of an object that is not loaded yet (dynamic loading) from the connected
  // database, connecting again with the stored values when no connection is open. An object
  // already loaded needs nothing.
  bool LoadTable(const QString& AName);
  // Called when the program becomes active again. What the project holds from outside its
  // file are its passwords, in the secret store, where another instance of the program with
  // the same project (there may be several) or the keyring's own tools may have changed them
  // meanwhile: a password still as it was read or saved takes the stored one. A password
  // changed here and not saved yet stays, and so does one whose entry went away. Nothing the
  // window shows changes.
  void Reload();
  // Projects of the sibling products: their project files cannot be read yet, so this
  // answers false with a LastError naming the file.
  bool ImportProject(const QString& AFileName);
  // The menu items of a related report project (root "Project", version 11 or later, its
  // "MenuItem" elements) join the menu with new ids, their Source the project's "ProjID"
  // ("Sorbel" without one); an earlier import of that project is replaced.
  bool ImportRelatedMenu(const QString& AFileName);

  // The project's database. Connect opens it through the data module and reads its tables
  // and views through the schema engine; the project's database is then made anew from it
  // (with DynamicLoad the objects come without fields). A failed Connect changes nothing.
  // ResetConnection closes the connection and removes the project's database.
  bool Connect(const TZKConnectionValues& AValues);
  void ResetConnection();
  // The databases of a server, one name per line (CR LF); empty text for a provider that has
  // no list.
  QString GetDatabaseNames(const QString& AProvider, const QString& AServer, const QString& APort,
                           const QString& AUser, const QString& APassword, const QString& ASslCaCert,
                           const QString& ASslCert, const QString& ASslCipherList, const QString& ASslKey);

  // Synchronisation with the database's schema, of every table and view or of one object.
  // Settings of what still exists are kept, new objects and fields get the defaults, dropped
  // ones go, a changed type, size, nullability or key is taken over; a renamed column is a
  // drop and an add. Custom fields, custom views, reports and linked tables are the
  // project's own and stay. Every run writes a report (SyncReportFile) naming each change.
  // Synchronize only compares: the number of changes, -1 with LastError on failure.
  int Synchronize();
  // Linked tables are not synchronised yet: with ALinkDatabases a warning says so.
  bool SynchronizeDatabase(bool ALinkDatabases);
  // The number of changes made to the object, -1 with LastError on failure.
  int SynchronizeTable(const QString& AName);
  // Reads one table or view again as SynchronizeTable does, without a report; one not loaded
  // yet is loaded. Other objects are the project's own: nothing to read.
  bool RefreshTable(const QString& AName);

  // Custom views: a SELECT statement the site treats as a table, kept in the project only.
  // Its fields are the statement's result columns as the database describes it, without
  // running it; a statement that cannot be described adds nothing. With ACopySettings the
  // fields that have the name of a field of the statement's first table (its SourceTable)
  // take that field's settings.
  bool AddCustomView(const QString& AName, const QString& ASQL, bool ACopySettings);
  // Describes the stored statement again: fields still there keep their settings. One that
  // cannot be described keeps its fields and gets the error as its StatusText.
  bool RefreshCustomView(const QString& AName);
  // A view that has been made in the database: read as tables are, its statement kept.
  bool AddDatabaseView(const QString& AName, const QString& ASQL, bool ACopySettings);
  // The custom view has been made in the database as the view ANewName (only the letter case
  // may differ): the object becomes that view with its settings, its fields read again.
  bool ConvertCustomView(const QString& AOldName, const QString& ANewName);

  // Linked databases; AddLinkDatabase answers the new id (empty on failure).
  QString AddLinkDatabase(const TZKConnectionValues& AValues);
  bool UpdateLinkDatabase(const QString& AId, const TZKConnectionValues& AValues);
  bool RemoveLinkDatabase(const QString& AId);
  // A table of a linked database joins the project under ALinkedName (its own name when
  // empty) as a "LINKTABLE" object with the fields its database has; RefreshLinkTable reads
  // them again, keeping the settings of the fields that stay.
  bool AddLinkTable(const QString& ADatabaseId, const QString& ATableName, const QString& ALinkedName);
  bool RefreshLinkTable(const QString& AName);
  // The name of the project's database when the last whole synchronisation ended.
  QString SyncDatabaseName() const { return FSyncDatabaseName; }
  // The objects the last whole synchronisation that succeeded added, removed or changed, one
  // name a line (CR LF), in no particular order: it left every other object as it was.
  QString SyncChangedObjects() const { return FSyncChanged.join(QStringLiteral("\r\n")); }

  // Extensions and their properties (Null when nothing is stored).
  bool AddExtension(const QString& AName, const QString& AFile, const QString& ADescriptor);
  QVariant GetExtensionProperty(const QString& AExt, const QString& AAttr) const;
  bool SetExtensionProperty(const QString& AExt, const QString& AAttr, const QVariant& AValue);
  QVariant GetExtensionTableProperty(const QString& AExt, const QString& ATable, const QString& AAttr) const;
  bool SetExtensionTableProperty(const QString& AExt, const QString& ATable, const QString& AAttr, const QVariant& AValue);
  QVariant GetExtensionFieldProperty(const QString& AExt, const QString& ATable, const QString& AField,
                                     const QString& AAttr) const;
  bool SetExtensionFieldProperty(const QString& AExt, const QString& ATable, const QString& AField, const QString& AAttr,
                                 const QVariant& AValue);
  QVariant GetExtensionChartProperty(const QString& AExt, const QString& ATable, const QString& AChart,
                                     const QString& AAttr) const;
  bool SetExtensionChartProperty(const QString& AExt, const QString& ATable, const QString& AChart, const QString& AAttr,
                                 const QVariant& AValue);

  // Code templates under their seven-part keys; an empty code removes the template.
  QString GetCodeTemplate(const QStringList& AKey) const;
  bool SetCodeTemplate(const QStringList& AKey, const QString& ACode);

  // Starts a generation run: clears Aborted, checks what the run needs (a database; the
  // template, unpacked into the template cache, and a writable project folder, where they are
  // set already), reads the fields of objects to generate that are not loaded yet and plans
  // every file list with its output flags. Answers how many objects are to be generated; 0
  // with LastError on failure.
  int PrepareGeneration();
  // Writes the generation script (docs/generation-script.md) and answers its path. Progress
  // lines go to the project's ProgressWindow. Empty with LastError on failure (no template or
  // project folder, nothing selected, a file that cannot be written), and empty without one
  // when Aborted was set meanwhile.
  QString GenerationScript();
  // The script's file for the project: in the user's cache, one per project.
  QString GenerationScriptFile() const;
  QString BaseFolder() const { return FBaseFolder; }
  void SetBaseFolder(const QString& AValue) { FBaseFolder = AValue; }
  bool Aborted() const { return FAborted; }
  void SetAborted(bool AValue) { FAborted = AValue; }
  qint32 OwnerWindow() const { return FOwnerWindow; }
  void SetOwnerWindow(qint32 AValue) { FOwnerWindow = AValue; }

  // The project's passwords and their places in the secret store.
  static QVector<QPair<QString, QString>> Secrets(const TModelProject& AProject);
  // Secret bindings are taken from the values as the file has them (reading) or as they are
  // written (saving).
  enum TSecretUse { SecretsRead, SecretsWrite };

 private:
  std::shared_ptr<TModelTable> FindTable(const QString& AName) const;
  // An extension's value in a scope ("project", "table", "field", "chart"), and setting one.
  QVariant ExtensionValue(const QString& AExt, const QString& AScope, const QString& ATable, const QString& AItem,
                          const QString& AAttr) const;
  bool SetExtensionValue(const QString& AExt, const QString& AScope, const QString& ATable, const QString& AItem,
                         const QString& AAttr, const QVariant& AValue);
  // The connection of the project's database, opened again from its values when there is
  // none or its values have changed; null with LastError when it cannot be opened.
  TSchemaEngine* Engine();
  // Fills a table that is not loaded from the database.
  bool ReadFields(TModelTable& ATable);
  // The changes that bring the project's tables and views (all, or the one named) in line
  // with the database, made when AApply; written to the report when AReport. -1 on failure.
  int Sync(const QString& AOnly, bool AApply, bool AReport = true, bool ALinked = false);
  // One linked table compared with (and, when AApply, brought in line with) its own database;
  // false, with the reason in its status text and LastError, when it cannot be read.
  bool SyncLinkTable(TModelTable& ATable, bool AApply, QStringList& AChanges);
  // The result columns of a custom view's statement; empty with LastError when they cannot
  // be described.
  std::optional<TSchemaTable> DescribeCustomView(const QString& AName, const QString& ASQL);
  // The object's SourceTable (the statement's first table when the project has it) and,
  // with ACopy, its fields' settings on the fields of that name.
  // A view of the database (any letter case) as it reads now, under its own name.
  std::optional<TSchemaTable> ReadDatabaseView(const QString& AName);
  void TakeSource(TModelTable& AView, const QString& ASQL, bool ACopy);
  // The table as the linked database has it; false with LastError.
  bool ReadLinkTable(const QString& ADatabaseId, const QString& ATableName, TSchemaTable& ARead);
  void WriteSyncReport(const QString& ADbName, const QStringList& AChanges, const QString& AError);
  // Removes the project's database, its objects' relationships with them.
  void DropDatabase();
  // AFileName: the project file written or read, absolute. Reading answers the warning to give
  // (the store could not be read, earlier entries were dropped), empty when none.
  // APrevious gets what the store held under each entry written, for RestoreSecrets.
  struct TSecretBackup {
    TSecretBinding Binding;
    QString Value;
  };
  bool WriteSecrets(const TModelProject& AProject, const QString& AFileName, QString& AError,
                    QVector<TSecretBackup>& APrevious);
  // Puts back what a save wrote before its project file failed: the store again holds what
  // the file on disk stands for. What cannot be put back is added to AError.
  void RestoreSecrets(const QVector<TSecretBackup>& APrevious, QString& AError);
  QString ReadSecrets(TModelProject& AProject, const QString& AFileName);
  // The checks both generation steps make; false with LastError. AOutputFolder: the project
  // folder, absolute, "/" separated. With ARequired the template and the folder must be set.
  bool CheckGeneration(bool ARequired, QString& ATemplateFolder, QString& AOutputFolder);

  TModelStatePtr FState;
  std::shared_ptr<TModelProject> FProject;
  bool FOpen = false;
  QString FFileName;
  // Entries of the earlier, unbound store dropped on opening that could not be removed then.
  QVector<TSecretBinding> FUnboundSecrets;
  // Each password slot's value as last read from or written to the secret store, with the
  // key of the entry it went under.
  struct TStoredSecret {
    QString Key;
    QString Value;
  };
  QHash<QString, TStoredSecret> FStoredSecrets;
  bool FAborted = false;
  QString FBaseFolder;
  qint32 FOwnerWindow = 0;
  // Where the report of a project not saved yet goes: a file of this model's own.
  QString FUnsavedSyncReport;
  // The open connection of each thread that reads the database, with the values it was made
  // with: a connection is used only on the thread that opened it (a client may read on a
  // thread of its own, one call at a time).
  struct TOpenEngine {
    std::shared_ptr<TSchemaEngine> Engine;
    QStringList Key;
  };
  std::map<std::thread::id, TOpenEngine> FEngines;
  QString FSyncDatabaseName;
  QStringList FSyncChanged;
  // The schema as the last whole compare read it: the merge the user confirms right after
  // takes it instead of reading again, while the schema's change marker still matches.
  struct TComparedRead;
  std::shared_ptr<TComparedRead> FCompared;
};
