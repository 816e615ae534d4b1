// The main window's side of the database: the Database tab's hooks, removing the database,
// synchronisation, view statements and object names (the panels do the work).
#include <QAction>

#include <QPushButton>
#include <QTabWidget>

#include "program/shell/mainform.h"
#include "program/panels/database/tdatabasesync.h"
#include "program/panels/database/tcustomitems.h"
#include "program/panels/database/tcustomviewcommands.h"
#include "program/panels/generate/tgeneratetab.h"
#include "program/panels/database/tdatabasetab.h"
#include "program/panels/database/tfrmlinktable.h"
#include "program/panels/database/tobjectcommands.h"
#include "program/panels/database/tobjecttreedock.h"
#include "program/panels/database/tviewstatements.h"
#include "program/panels/grids/tfieldgridrules.h"
#include "program/panels/grids/tgridpage.h"
#include "program/panels/reports/treportcommands.h"
#include "libs/ui/ttreegrid.h"
#include "libs/ui/ttreegridmodel.h"
#include "libs/platform/shell/shellroutines.h"
#include "libs/ui/tcursorguard.h"
#include "libs/ui/tdialogservice.h"

// Ties the database panels to the window with callbacks, and forwards the window's database
// commands to the objects built here. WireDatabase has to run before the forwarding methods,
// because they use FSync, FViews, FObjectCommands and FCustomItems without testing them. Control
// runs both ways: a click goes from the window to one of these objects, and the object calls back
// through its hooks to refresh the status bar, switch pages or get a new name. FState is passed to
// each object built here, so RemoveDB resets the state they work with.
void TMainForm::WireDatabase() {
  TDatabaseTab::THooks& hooks = FDatabaseTab->Hooks;
  hooks.NewProj = [this] { NewProj(); };
  hooks.RemoveDB = [this](bool ACloseApp) { RemoveDB(ACloseApp); };
  // SelectFirst comes second because BrowseData works on the same tree and has to be done with it
  // before a node is picked.
  hooks.BrowseData = [this] {
    BrowseData();
    FObjectTree->SelectFirst();
  };
  hooks.UpdateStatusBar = [this](bool AClear) { UpdateStatusBar(AClear); };
  // Only the text changes: the panel's stored picture number is passed back, so its picture stays.
  hooks.SetStatusText = [this](int APanel, const QString& AText) {
    SetStatusPanel(APanel, AText, FStatusPanels[APanel].Image);
  };
  // The Auto Sync button takes the project's stored setting, or keeps its state when there is no
  // project. Generate is enabled only while the model counts at least one database.
  hooks.Connected = [this] {
    if (FState.Project) Action(actAutoSync)->setChecked(FState.Project.AutoSync());
    FGenerateTab->BtnGenerate->setEnabled(FState.Model().DatabaseCount() > 0);
    UpdateStatusBar(false);
  };
  FSync = std::make_unique<TDatabaseSync>(FState, *FDatabaseTab, *FObjectTree);
  FSync->ViewReport = [this](const QString& AFile) { ViewSyncReport(AFile); };
  FSync->SelectRoot = [this] {
    // The root node: the Settings page.
    if (TTreeGridNode* root = FObjectTree->RootNode()) FObjectTree->SelectNode(root);
    // A null tab brings up the settings page and leaves its current tab as it was. This happens
    // even when the tree has no root node.
    ShowSettingsPage(nullptr);
  };
  FSync->EnableSync = [this](bool AEnabled) { Action(actSync)->setEnabled(AEnabled); };
  // The connection string is passed as a function, so it is built from the Database tab at each
  // call and not frozen at wiring time.
  FViews = std::make_unique<TViewStatements>(FState, [this] { return GetConnStr(true); });
  FObjectCommands = std::make_unique<TObjectCommands>(FState, *FObjectTree);
  TObjectCommands::THooks& objects = FObjectCommands->Hooks;
  // DoView and SyncTable are copied into other hook sets further down, so they must be assigned
  // before those copies are made.
  objects.DoView = [this](const QString& AAction, QString& AName, QString& ASql) {
    return DoView(AAction, AName, ASql);
  };
  objects.SyncTable = [this] { dxBarBtnSyncTableClick(false); };
  objects.ObjectsRemoved = [this] { UpdateStatusBar(false); };
  TCustomViewCommands::THooks views;
  views.DoView = objects.DoView;
  views.ConnStr = [this] { return GetConnStr(true); };
  views.GetNewName = [this](const QString& ABase) { return GetNewName(ABase); };
  TReportCommands::THooks reports;
  // Copied while views still holds the function: views is moved from when FCustomViewCommands is
  // built below.
  reports.GetNewName = views.GetNewName;
  reports.ShowReport = [this](const QString& AOld, const QString& AName) { FObjectCommands->ShowReport(AOld, AName); };
  reports.CheckCharts = [this](const TZKTable& ATable) { CheckCharts(ATable); };
  reports.EditDashboardReport = [this] { EditDashboardReport(); };
  FReportCommands = std::make_unique<TReportCommands>(FState, std::move(reports), this);
  FCustomViewCommands = std::make_unique<TCustomViewCommands>(FState, *FObjectTree, std::move(views));
  FCustomItems = std::make_unique<TCustomItems>(FState, *FObjectTree);
  FCustomItems->Hooks.SyncTable = objects.SyncTable;
  FCustomItems->Hooks.OpenHelp = [this](const QString& ATopic) { OpenHelpFile(ATopic); };
}

// Resets the connection and, unless the program is closing, also clears what the project and
// window show of the database. Without a database in the model only the Generate button and the
// actions are refreshed.
void TMainForm::RemoveDB(bool ACloseApp) {
  const TZK& model = FState.Model();
  if (model.DatabaseCount() > 0) {
    {
      TCursorGuard cursor;
      FObjectTree->setEnabled(false);
      // The destructor enables the tree again even if ResetConnection throws. It does so
      // unconditionally, so a tree that was disabled before the call comes out enabled.
      struct TEnable {
        QWidget* Tree;
        ~TEnable() { Tree->setEnabled(true); }
      } enable{FObjectTree};
      model.ResetConnection();
    }
    // When the program closes, the project's security type, the names and the page are left
    // untouched, and the button updates at the end are skipped too.
    if (ACloseApp) return;
    if (FState.Project) FState.Project.SetSecurityType(SecurityTypeWithoutDatabase(FState.Project.SecurityType()));
    // An empty name is also what makes RemoveDatabaseClick return without asking.
    FState.DatabaseName.clear();
    FObjectTree->Clear();
    FState.ObjectNames.Clear();
    UpdateStatusBar(true);
    ShowSettingsPage(nullptr);
    Action(actViewTag)->setEnabled(false);
    Action(actEditTag)->setEnabled(false);
  }
  // The count is read again because ResetConnection may have changed it since the test above.
  FGenerateTab->BtnGenerate->setEnabled(FState.Model().DatabaseCount() > 0);
  UpdateActions();
}

// Asks before removing, and any answer but OK leaves the project as it is. An empty database name
// means there is nothing to remove, so no question is put.
void TMainForm::RemoveDatabaseClick() {
  if (FState.DatabaseName.isEmpty()) return;
  const QString text =
      tr("Are you sure you want to remove database '%1' from this project?").arg(FState.DatabaseName) + "\r\n\r\n" +
      tr("WARNING: If you proceed, all current settings (except project level settings) will be lost.");
  if (MessageDlg(text, mtWarning, mbOK | mbCancel) != mrOK) return;
  RemoveDB(false);
  // RemoveDB switches to the settings page only if the model had a database. Otherwise the grid
  // page can still be current here, and it then stays.
  if (PageControl1->currentWidget() == tsSettings) ShowDatabaseTab();
}

void TMainForm::ShowDatabaseTabClick() { ShowDatabaseTab(); }

void TMainForm::BtnConnectClick() { FDatabaseTab->BtnConnectClick(); }
bool TMainForm::CheckConnectionInfo(bool ACheckDb) { return FDatabaseTab->CheckConnectionInfo(ACheckDb); }
QString TMainForm::GetConnStr(bool ADbName) const { return FDatabaseTab->GetConnStr(ADbName); }
void TMainForm::dxBarBtnSyncClick() { FSync->dxBarBtnSyncClick(); }
void TMainForm::dxBarBtnSyncTableClick(bool AFromCommand) { FSync->dxBarBtnSyncTableClick(AFromCommand); }
// Writes the button's state to the project, the opposite direction to the Connected hook. Without
// a project nothing is stored.
void TMainForm::dxBarBtnAutoSyncClick() {
  if (FState.Project) FState.Project.SetAutoSync(Action(actAutoSync)->isChecked());
}
bool TMainForm::SynchronizeDB(bool ACheckLinkDb) { return FSync->SynchronizeDB(ACheckLinkDb); }
// AName and ASql are references passed straight on, so the caller's own strings can be changed by
// the call.
bool TMainForm::DoView(const QString& AAction, QString& AName, QString& ASql) {
  return FViews->DoView(AAction, AName, ASql);
}
QString TMainForm::QuotedName(const QString& AName) const { return FViews->QuotedName(AName); }
QString TMainForm::UnquotedName(const QString& AName) const { return FViews->UnquotedName(AName); }

QString TMainForm::GetNewName(const QString& ABaseName) const { return FObjectCommands->GetNewName(ABaseName); }
void TMainForm::dxBarBtnPropertiesClick() { FObjectCommands->dxBarBtnPropertiesClick(); }
void TMainForm::dxBarBtnDeleteCustomViewClick() { FObjectCommands->dxBarBtnDeleteCustomViewClick(); }
void TMainForm::dxBarBtnDeleteFileClick() { FObjectCommands->dxBarBtnDeleteFileClick(); }
void TMainForm::dxBarBtnAddLinkTableClick() { TfrmLinkTable::AddLinkTables(FState, *FObjectTree, FDatabaseTab->DbTypes()); }
void TMainForm::dxBarBtnDeleteCustomFieldClick() { FObjectCommands->dxBarBtnDeleteCustomFieldClick(); }
void TMainForm::dxBarBtnDeleteCustomFieldsClick(const QStringList& AFieldNames) {
  FObjectCommands->dxBarBtnDeleteCustomFieldsClick(AFieldNames);
}
// Takes the names from the text in the grid's field name column, in the order SelectedNodes gives
// the rows. No selection gives an empty list.
QStringList TMainForm::SelectedFieldNames() const {
  QStringList names;
  for (const TTreeGridNode* row : FGridPage->FieldGrid()->SelectedNodes()) names << row->Text(colFieldName);
  return names;
}
void TMainForm::dxBarBtnDeleteInvalidObjectsClick() { FObjectCommands->dxBarBtnDeleteInvalidObjectsClick(); }
void TMainForm::RefreshOrphanReportPictures() { FObjectCommands->RefreshOrphanReportPictures(); }
void TMainForm::dxBarBtnAddCustomFieldClick() { FCustomItems->dxBarBtnAddCustomFieldClick(); }
void TMainForm::dxBarBtnEditCustomFieldClick() { FCustomItems->dxBarBtnEditCustomFieldClick(); }
void TMainForm::dxBarBtnAddFileClick() { FCustomItems->dxBarBtnAddFileClick(); }
