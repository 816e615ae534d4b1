#pragma once
// The main window: the frame (pages, menus, toolbars, status bar, dock sites), the project
// file commands and the handlers every command starts from. The tabs, grid page and dock
// panels are widget classes of their own areas, each owning its widgets and handlers; a
// handler here that belongs to one of them is a one-line forwarder. The state the window
// shares with its panels is the TAppState it is given.
#include <QMainWindow>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <array>
#include <memory>

#include "program/core/tactionrows.h"
#include "program/core/tappstate.h"
#include "program/panels/generate/tupdatecheck.h"
#include "libs/platform/winmsg/tmessagewindow.h"
#include "libs/ui/tformplacement.h"

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QToolBar;
class TDatabaseSync;
class TAMCustomAboutDialog;
class TDatabaseTab;
class TfrmSetting;
class TEditTagDock;
class TGenerateTab;
class TTableTab;
class TGridPage;
class TCodeTab;
class THtmlTab;
class TLookupTableDock;
class TMasterDetailDock;
class TObjectTreeDock;
class TOptionsTab;
class TSecurityTab;
class TUserValuesDock;
class TViewTagDock;
class TViewStatements;
class TObjectCommands;
class TCustomViewCommands;
class TReportCommands;
class TCustomItems;

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  // AArguments: the program's arguments without the program name.
  explicit TMainForm(TAppState& AState, const QStringList& AArguments = QStringList(),
                     QWidget* AParent = nullptr);
  ~TMainForm() override;

  // The window's handle for window messages (WM_RESTOREPAGE, the component's owner window).
  HWND Handle() const { return FMessageWindow.Handle(); }
  QAction* Action(TActionId AId) const { return FCommands.Action(AId); }
  // Every command's action, with the panels' (the table the menus are made of).
  const TActionRows& Commands() const { return FCommands; }

  // Lifecycle (the constructor, showEvent, closeEvent and the destructor run them).
  void FormCreate();
  void FormShow();
  bool FormClose();
  void FormDestroy();
  void ArrangeToolbars();
  bool ToolbarsArranged() const { return FToolbarsArranged; }

  // Project file commands.
  void FileNew();
  void FileOpen(bool ASync);
  void MRUListClick(const QString& AFileName);
  void OpenProjFile(const QString& AFileName, bool ASync);
  void AddToMRU(const QString& AFileName);
  QStringList RecentProjects() const { return FRecentProjects; }
  void FileSave();
  bool SaveProjectAs();
  void dxBarBtnSaveCopyClick();
  bool SaveProjFile(const QString& AFileName);
  void RenameProject(const QString& AOldName, const QString& ANewName);
  bool CloseProj(bool ACloseApp);
  // What closing asks before the project goes: with unsaved changes, whether to save them
  // (and the save). False when the user cancelled or the save did not happen.
  bool SaveBeforeClose();
  // Opens a file in place of the open project (whose save question was asked): a file the
  // component cannot open at all is refused with the component's error and the open project
  // stays; otherwise the project is closed and the file opened.
  void OpenInPlaceOfProject(const QString& AFileName, bool ASync);
  // Why the component cannot open the file at all; empty when it can.
  QString OpenRefusal(const QString& AFileName);
  void ClearProj(bool ACloseApp);
  void NewProj();
  void dxBarBtnHistoryClick();
  void FileMenuPopup();

  // Frame and navigation.
  void UpdateCaption();
  void UpdateStatusBar(bool AClear);
  QString StatusText(int APanel) const;
  int StatusImage(int APanel) const;
  // Writes a passing text into the message panel; AOwner identifies the writer.
  void ShowPassingStatus(const QString& AText, quintptr AOwner);
  void WMRestorePage(int APageIndex);
  bool FormShortCut(int AKey, Qt::KeyboardModifiers AModifiers);
  void ShellOpen(const QString& ATarget);
  // The synchronization report with the desktop's viewer; when none opens it, in a window of
  // the program.
  void ViewSyncReport(const QString& AFile);
  // The link to the running site in the status bar ("" none runs).
  QString SiteLinkAddress() const;
  // The settings page's tab in front, and whether the main page control shows the grid page.
  QWidget* CurrentSettingsTab() const;
  bool GridPageShown() const;
  void dxBarBtnDbsClick();
  void dxBarBtnCodeClick();
  void dxBarBtnHTMLClick();
  void dxBarBtnSecuClick();
  void dxBarBtnGenClick();
  void dxBarBtnCodeGeneralClick();
  void dxBarBtnScriptListOptionClick();
  void dxBarBtnEmailSettingsClick();
  void dxBarBtnHTMLGeneralClick();
  void dxBarBtnStylesClick();
  void dxBarBtnTblClick();
  void ShowCopiedSettings(const QString& ATarget, bool AFields);
  void dxBarBtnTablesClick();
  void PageControl1Change();
  void PageControl2Change();
  void dxBarBtnShowTViewClick();
  void dxBarBtnShowLoadedTablesOnlyClick();
  void dxBarBtnGenerateAllClick();
  void dxBarBtnGenerateLastClick();
  void dpDatabaseClose();
  void dpViewTagClose();
  void dpEditTagClose();
  void dxBarBtnViewTagClick();
  void dxBarBtnEditTagClick();
  // The Table tab's page options shown or hidden.
  void dxBarBtnTableSpecificClick();
  // The Edit Tag panel on the current field's report settings.
  void dxBarBtnReportFieldSettingsClick();
  bool dxBarManager1Docking(const QString& ABarName) const;
  void ViewMenuPopup();
  void HelpContentsItemClick();
  // Opens a page of the help (empty: its contents); the Help buttons of the dialogs call it.
  void OpenHelpFile(const QString& APage);
  void dxBarBtnHPageClick();
  void HelpAbout();
  void FileExit();
  void miSelectAllClick();
  void miUnselectAllClick();
  void ApplicationActivate();
  void ApplicationDeactivate();

  // Tools menu.
  void ToolsMenuPopup();
  void dxBarBtnCustomSettingsClick();
  void dxBarBtnCopyTableSettingsClick();
  void dxBarBtnCopyFieldSettingsClick();
  void dxBarBtnAddPackageClick();
  void dxBarBtnImportClick();
  void dxBarBtnLangClick();
  void dxBarBtnLocaleClick();

  // The multi-language property editor, opened on property AId (1 "Table Captions" ... 19),
  // or on the property node of a caption ("Site Title").
  void ShowPropertyEditor(int AId);
  void ShowPropertyEditorOn(const QString& ACaption);
  // Tools > Extensions, and the two items the dialog's Tables and Fields grids borrow.
  void dxBarBtnExtClick();
  void miApplyColToAllClick();
  void miApplyRowToAllClick();
  QAction* miApplyColToAll() const { return FApplyColToAll; }
  QAction* miApplyRowToAll() const { return FApplyRowToAll; }

  // Handlers that start here and belong to a panel.
  void TabDatabaseShow();
  void TabASPShow();
  void BrowseData();
  void RemoveDB(bool ACloseApp);
  bool ImportReportProject(const QString& AVerb, const QString& AFileName);
  void BtnGenerateClick();
  void ObjectProperties();
  void LoadCharts(const TZKTable& ATable);
  // After a report editor's OK: chart fields the report lost are cleared, and named.
  void CheckCharts(const TZKTable& ATable);
  void dxBarBtnAddReportDClick();
  void EditDashboardReport();

  // The database: connection, synchronisation, view statements, names.
  void BtnConnectClick();
  // Removing the project's database after a warning (no control of the window runs it), and
  // showing the Database tab loaded again.
  void RemoveDatabaseClick();
  void ShowDatabaseTabClick();
  bool CheckConnectionInfo(bool ACheckDb);
  QString GetConnStr(bool ADbName) const;
  void dxBarBtnSyncClick();
  void dxBarBtnSyncTableClick(bool AFromCommand);
  void dxBarBtnAutoSyncClick();
  bool SynchronizeDB(bool ACheckLinkDb);
  bool DoView(const QString& AAction, QString& AName, QString& ASql);
  QString QuotedName(const QString& AName) const;
  QString UnquotedName(const QString& AName) const;
  QString GetNewName(const QString& ABaseName) const;

  // Object commands of the tree and the grids.
  void dxBarBtnPropertiesClick();
  void dxBarBtnDeleteCustomViewClick();
  void dxBarBtnDeleteFileClick();
  void dxBarBtnAddLinkTableClick();
  void dxBarBtnDeleteCustomFieldClick();
  // AFieldNames: the field grid's selected rows' field names, in selection order.
  void dxBarBtnDeleteCustomFieldsClick(const QStringList& AFieldNames);
  // The field names of the field grid's selected rows, in selection order.
  QStringList SelectedFieldNames() const;
  void dxBarBtnDeleteInvalidObjectsClick();
  void RefreshOrphanReportPictures();
  TObjectCommands& ObjectCommands() const { return *FObjectCommands; }
  // Custom views and database views of the tree.
  TCustomViewCommands& CustomViewCommands() const { return *FCustomViewCommands; }
  TReportCommands& ReportCommands() const { return *FReportCommands; }
  void dxBarBtnAddCustomFieldClick();
  void dxBarBtnEditCustomFieldClick();
  // The field grid's Edit Custom Field: the command above.
  void dxBarBtnEditACustomFieldClick() { dxBarBtnEditCustomFieldClick(); }
  void dxBarBtnAddFileClick();
  // The object tree's own commands (sorting) and the custom files' editing.
  TObjectTreeDock& ObjectTree() const { return *FObjectTree; }
  TCustomItems& CustomItems() const { return *FCustomItems; }
  void ThemeChange();
  void StartUpdateCheck(int ATag);
  void dxBarBtnUpdateTemplateClick();
  void dxBarBtnDeleteTemplateCacheClick();
  const TUpdateCheck& UpdateCheck() const { return FUpdateCheck; }

  // The code editor dialog: the Scripts & Stylesheets command, and the HTML tab's stylesheet
  // file edited in CSS.
  void dxBarBtnScriptsClick();
  void EditStylesheetFile(const QString& AFileName);
  // The menu editor (Tools > Menu Editor).
  void dxBarBtnMenuEditorClick();

  // The frame's timers: the passing status text, the reload on returning to the program.
  QTimer Timer1, Timer4;
  // Keeps the caption's mark for unsaved changes up to date.
  QTimer FModifiedTimer;
  bool FCaptionModified = false;
  void UpdateModifiedMark();
  quintptr Timer1Tag = 0;

 protected:
  void showEvent(QShowEvent* AEvent) override;
  void closeEvent(QCloseEvent* AEvent) override;
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  TActionRowList ShellActionRows();
  void BuildWindow();
  void BuildActions();
  void BuildMenus();
  void BuildToolbars();
  void BuildStatusBar();
  void BuildTimers();
  void SetStatusPanel(int APanel, const QString& AText, int AImage);
  void ShowSettingsPage(QWidget* ATab);
  // The settings page with the Database tab in front, loaded.
  void ShowDatabaseTab();
  // Enabled and down states of the actions that follow the project's state.
  void UpdateActions();
  void SaveToolbarLayout();
  bool LoadToolbarLayout();
  QString ProjectFolderForDialogs(bool ACreate);
  void RememberProjectFolder(const QString& AFileName);
  // A folder given for node: true when it holds the program; otherwise says so in an error
  // box ("node (>= 10.12) not found in <folder>.").
  bool CheckNodeFolder(const QString& AFolder);
  // The copy dialogs' caption, help and the items of their source and target rows.
  void PrepareCopyDialog(TfrmSetting& ADialog, const QString& ACaption, const QString& AHelp,
                         bool AIncludeCustomFiles);
  // After a failed open: the component's project cleared and fetched again.
  void DropProject();
  void RefillRecentMenu();
  // Ties the Database tab, the tree, synchronisation and view statements to the window.
  void WireDatabase();
  // Ties the field grid and the four field panels together, and their buttons to the editors.
  void WireTagDocks();
  // Another field row got the focus: the tag toolbars follow its cells, the panels rebuild.
  void UpdateTagToolbars(const QString& AEditTag, const QString& AViewTag, const QString& ADataType, const QString& AEdit);
  // User Values and Lookup Table as the Edit Tag page goes with them (hidden with the panel).
  void ShowTagOptionPanels();
  // The field panels edit the focused row of the Fields tab: while the grid page shows no
  // Fields tab (a dashboard, a custom file, the table list) they are put away, and come back
  // as the View menu has them when it is shown again.
  void UpdateFieldPanels();
  void ShowFieldPanels(bool AShown);
  bool FFieldPanelsAway = false;
  bool FPuttingFieldPanelsAway = false;
  void RefreshEditTagColumn();
  // The code editors behind the tag panels' button rows.
  void EditClientEvents();
  void EditOptionTemplate(const QString& ATemplate);
  void EditCustomTag(bool AView, int AButton);

  TAppState& FState;
  TMessageWindow FMessageWindow;
  TFormPlacement FPlacement{this, QStringLiteral("MainForm")};
  QStringList FArguments;
  bool FShown = false;
  bool FDestroyed = false;
  bool FToolbarsArranged = false;
  TActionRows FCommands{this};

  QTabWidget* PageControl1 = nullptr;  // the grid page and the settings page, tabs hidden
  QWidget* tsSettings = nullptr;
  QTabWidget* pcSettings = nullptr;    // Database, ASP.NET, HTML, Security, Generate, spare
  QWidget* tabSpare = nullptr;
  TGridPage* FGridPage = nullptr;
  TTableTab* FTableTab = nullptr;
  TCodeTab* FCodeTab = nullptr;
  TDatabaseTab* FDatabaseTab = nullptr;
  TOptionsTab* FOptionsTab = nullptr;
  THtmlTab* FHtmlTab = nullptr;
  TSecurityTab* FSecurityTab = nullptr;
  TGenerateTab* FGenerateTab = nullptr;
  TObjectTreeDock* FObjectTree = nullptr;
  std::unique_ptr<TDatabaseSync> FSync;
  // The search for a usable node, read aside while the window comes up (see FormCreate).
  std::unique_ptr<QThread> FNodeLookup;
  std::unique_ptr<TViewStatements> FViews;
  std::unique_ptr<TObjectCommands> FObjectCommands;
  std::unique_ptr<TCustomViewCommands> FCustomViewCommands;
  std::unique_ptr<TReportCommands> FReportCommands;
  std::unique_ptr<TCustomItems> FCustomItems;
  TMasterDetailDock* FMasterDetail = nullptr;
  TViewTagDock* FViewTag = nullptr;
  TEditTagDock* FEditTag = nullptr;
  TLookupTableDock* FLookupTable = nullptr;
  TUserValuesDock* FUserValues = nullptr;
  QMenu* FileMenu = nullptr;
  QMenu* ViewMenu = nullptr;
  QMenu* ToolsMenu = nullptr;
  QMenu* HelpMenu = nullptr;
  QList<QToolBar*> FToolbarRows[3];  // the top dock's rows
  TUpdateCheck FUpdateCheck{FState};
  TAMCustomAboutDialog* AMCustomAboutDialog1 = nullptr;
  // The Extensions dialog's popup items (made with the first run of the dialog).
  QAction* FApplyColToAll = nullptr;
  QAction* FApplyRowToAll = nullptr;

  struct TStatusPanel {
    QLabel* Label = nullptr;
    QLabel* Picture = nullptr;
    int Image = -1;
  };
  std::array<TStatusPanel, 4> FStatusPanels;
  QLabel* FSiteLink = nullptr;  // the running site's address, shown while it runs
  void ShowSiteLink(const QString& AAddress);
  void BrowserFailed(const QString& AAddress, const QString& AWhy);
  QList<QAction*> FRecentActions;
  QStringList FRecentProjects;  // newest first; the first 10 are stored at the end
};
