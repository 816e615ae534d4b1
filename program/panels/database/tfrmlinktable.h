#pragma once
// The linked-table dialog: the project's linked databases, the tables of the chosen one and
// the names they get in the project; the command that adds the chosen tables.
#include <QDialog>

#include "projectmodel/api/tzkclient.h"

class QComboBox;
class QDialogButtonBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TAppState;
class TObjectTreeDock;

// The statement that lists one schema's tables and views (SQL Server, PostgreSQL), its one
// value the schema's name.
QString LinkSchemaTablesStatement();

class TfrmLinkTable : public QDialog {
  Q_OBJECT
 public:
  // ATypes: the main window's database type list, for the connection dialog.
  TfrmLinkTable(TAppState& AState, const QStringList& ATypes, QWidget* AParent = nullptr);

  enum { colTableName, colLinkTableName };

  QComboBox* edDatabase;
  QPushButton* btnAddDb;
  QPushButton* btnRemoveDb;
  QPushButton* btnSyncDb;
  QTreeWidget* tlTables;
  QDialogButtonBox* DlgBtns;

  TZKLinkDatabase Db;
  bool Synchronized = false;

  bool Execute();
  void FillDatabaseList();
  void edDatabaseChange();
  void btnAddDbClick();
  void btnRemoveDbClick();
  void btnSyncDbClick();
  // The click on a row's check box: chosen rows get a free linked name when they have none.
  void ToggleRow(QTreeWidgetItem* AItem);
  bool FormCloseQuery();
  QString GetLinkDbKind() const;
  void GetLinkQuotes(QString& AOpen, QString& AClose) const;
  bool IsLinkMSSQL() const;
  bool IsLinkMySQL() const;
  bool IsLinkPostgreSQL() const;
  bool IsLinkOracle() const;
  bool IsLinkSQLite() const;
  QString GetNewLinkName(const QString& ABase) const;

  // The command of the object tree: runs the dialog, adds the chosen tables, rebuilds the tree.
  static void AddLinkTables(TAppState& AState, TObjectTreeDock& ATree, const QStringList& ATypes);

 private:
  bool IsLinkKind(const char* AName) const;
  // The table names of Db; false (with the error shown) when they could not be read.
  bool ListTables(QStringList& ANames);
  TAppState& FState;
  QStringList FTypes;
  bool FFilling = false;
};
