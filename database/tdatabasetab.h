#pragma once
// The Database tab of the settings page: the database type and, with later issues, the
// connection fields and the Connect button.
#include <QWidget>

class QComboBox;
class TAppState;

class TDatabaseTab : public QWidget {
  Q_OBJECT
 public:
  TDatabaseTab(TAppState& AState, QWidget* AParent);

  // The types offered, in this order: "Microsoft SQL Server" (only with a SQL Server ODBC
  // driver), "MySQL", "PostgreSQL", "Oracle" (only with an Oracle driver), "SQLite", "ODBC";
  // the first is selected.
  void FillDbTypes();
  QStringList DbTypes() const;
  // Loads the tab from the project (the tab's show event and after a project is opened or
  // cleared).
  void TabDatabaseShow();
  // Focus to the type box when it can take it.
  void TakeFocus();

 private:
  TAppState& FState;
  QComboBox* cbDbType;
};
