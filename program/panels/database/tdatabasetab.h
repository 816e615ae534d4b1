#pragma once
// The Database tab of the settings page: the project's database type and connection fields,
// and Connect.
#include <QComboBox>
#include <QMap>
#include <QWidget>
#include <functional>

#include "program/panels/database/tconnectioninfo.h"

class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class TAppState;

// A combo box that tells when its list is about to drop down.
class TDropDownCombo : public QComboBox {
  Q_OBJECT
 public:
  using QComboBox::QComboBox;
  std::function<void()> OnDropDown;
  void showPopup() override;
  // What dropping down does, without the list (tests and the list's own callers).
  void DropDown();
};

// The project's security type once its database is gone, as the Security tab's two boxes
// give it: the user table goes with the database, the hard-coded administrator stays
// ("Use Table" becomes "None", "Both" and "Hard Code" become "Hard Code", anything else empty).
QString SecurityTypeWithoutDatabase(const QString& AType);

class TDatabaseTab : public QWidget {
  Q_OBJECT
 public:
  // ADialog: the fields of the connection dialog (a linked database), which differ from the
  // tab's in a few rules: no Oracle direct mode, no dynamic-load box or Connect button, the
  // SQLite file name as typed, and the dialog's own messages and recent-file list.
  TDatabaseTab(TAppState& AState, QWidget* AParent, bool ADialog = false);
  bool IsDialog() const { return FDialog; }

  // What the tab needs of the main window.
  struct THooks {
    std::function<void()> NewProj;               // start a new project
    std::function<void(bool)> RemoveDB;          // drop the database from the window
    std::function<void()> BrowseData;            // rebuild the tree and select its first node
    std::function<void(bool)> UpdateStatusBar;
    std::function<void(int, const QString&)> SetStatusText;
    std::function<void()> Connected;             // after a successful connect
  };
  THooks Hooks;
  // How long Connect waits for a PostgreSQL or MySQL server's first answer.
  int ServerAnswerTimeout = 5000;

  // The types offered, in this order: "Microsoft SQL Server" (only with a SQL Server ODBC
  // driver), "MySQL", "PostgreSQL", "Oracle" (only with an Oracle driver), "SQLite", "ODBC";
  // the first is selected.
  void FillDbTypes();
  QStringList DbTypes() const;
  QString DbTypeText() const;
  // Loads the tab from the project (the tab's show event and after a project is opened or
  // cleared).
  void TabDatabaseShow();
  // Focus to the type box when it can take it.
  void TakeFocus();
  // Shows the fields of the chosen type.
  void cbDbTypeChange();
  void chkOracleDirectChange();

  bool CheckConnectionInfo(bool ACheckDb);
  TConnectionFields Fields() const;
  TConnectionInfo ConnectionInfoFromUI() const;
  // Loads the fields from stored values (the tab from the project's database, the dialog
  // from a linked database).
  void LoadFields(const TStoredConnection& AStored);
  // Remembers the file or server of a connection that worked.
  void Remember(const TConnectionInfo& AInfo);
  QString DatabaseNameFromUI() const;
  void StoreConnectionInfo(const TConnectionInfo& AInfo);
  QString GetConnStr(bool ADbName) const;
  TOdbcDriverNames Drivers() const;
  bool CheckConnection(bool ACloseFirst);
  void BtnConnectClick();

  // Field handlers.
  void edDbPortChange();
  void edMappathChange();
  void FileOpenEditButtonClick();
  void edDSNButtonClick();
  void cbDbNameDropDown();
  void cbSchemaDropDown();
  void chkDynamicLoadChange();

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  void AddRow(const QString& AName, const QString& ALabel, QWidget* AField);
  void SetRowVisible(const QString& AName, bool AVisible);
  void FocusField(QWidget* AField);
  bool Inform(const QString& AText, QWidget* AFocus);

  TAppState& FState;
  bool FDialog;
  QFormLayout* FForm;
  QMap<QString, QWidget*> FRows;
  bool FLoading = false;
  bool FShowsDatabase = false;  // the fields hold the project's database (loaded or connected)

 public:
  TDropDownCombo* cbDbType;
  TDropDownCombo* FileOpenEdit;
  QLineEdit* edMappath;
  QLabel* lblDbPathHint;
  TDropDownCombo* cbDbServer;
  QLineEdit* edDbPort;
  TDropDownCombo* edDSN;
  QLineEdit* edOracleServiceName;
  QLineEdit* edUID;
  QLineEdit* edPWD;
  TDropDownCombo* cbDbName;
  TDropDownCombo* cbSchema;
  QCheckBox* chkOracleDirect;
  QCheckBox* chkDynamicLoad;
  QPushButton* BtnConnect;
};
