#pragma once
// The main window. One class; its handlers live in several files by subsystem
// (app/mainform_*.cpp and the mainform_*.cpp files of the other areas).
#include <QAction>
#include <QBitArray>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

#include "app/tobjectnames.h"
#include "app/tprojectmodelclient.h"
#include "descriptors/pellumcodebase.h"
#include "platform/winmsg/tmessagewindow.h"
#include "ui/tformplacement.h"
#include "ui/tdialogservice.h"

class QComboBox;
class QSqlDatabase;
class QDockWidget;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TqzMessageBoxDlg;
class TfrmCheckList;

// The kind of the project's database.
enum TdbType { dbAccess, dbMSSQL, dbMSSQLCE, dbMySQL, dbOracle, dbPostgreSQL, dbODBC, dbSQLite, dbOther };

// Keeps a field in a field list; CurrentField is the field current when the list was asked.
using TCheckFieldFunc = std::function<bool(TPmField& AField, TPmField* CurrentField)>;

// State of the main window's unit, shared by the subsystems.
class TMainForm;
extern TMainForm* MainForm;
extern std::unique_ptr<TProjectModelClient> ProjectModel;
extern TPmProjectPtr Project;
extern QString ProjectName;
extern QString ProjectFileName;
extern QString DatabaseName;
extern TObjectNames ObjectNames;
extern TqzMessageBoxDlg* MessageBoxDlg;
extern std::array<bool, 51> ShowAgainFlags;  // ids 1..50; index 0 unused
extern std::array<QString, 15> ValidationCodes;
extern std::array<QString, 15> ValidationNames;
extern QMap<int, QString> DateFormats;
extern QString VersionText;
extern QString VersionNumber;
extern QString TemplateZipName;
extern QString TemplateBaseUrl;
extern QString HomePageUrl;
extern QString BaseFolder;
extern QString NodeFolder;
extern QStringList PreviewHtml;
extern QStringList ThemeScss;
extern bool PreviewReady;
// The code base the Code tab shows, held from start to exit.
extern IXMLPellumcodebaseType CodeBase;
extern const QStringList ScrollbarModes;

// The window message of the object tree asking for a grid page (WParam: the page index).
inline constexpr UINT WM_RESTOREPAGE = WM_USER + 104;

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  // AArguments: the program's arguments without the program name.
  explicit TMainForm(const QStringList& AArguments = QStringList(), QWidget* AParent = nullptr);
  ~TMainForm() override;

  // The window's handle for window messages (WM_RESTOREPAGE, the component's owner window).
  HWND Handle() const { return FMessageWindow.Handle(); }

  // Lifecycle (showEvent, closeEvent and the destructor run them).
  void FormCreate();
  void FormShow();
  bool FormClose();
  void FormDestroy();
  void ArrangeToolbars();

  // Start-up services of the grids and the code tab.
  void UpdateTableGridIndexes();
  void UpdateFieldGridIndexes();
  void LoadAutoUpdateValues();
  void LoadValidationFormats();
  void LoadCodeBase();

  // Shared routines.
  void OpenHelpFile(const QString& APage);
  // The help viewer's arguments for a page (empty: the contents).
  QString HelpFileArguments(const QString& APage) const;

  // Project file commands.
  void FileNew();
  void FileOpen(bool ASync);
  void MRUListClick(const QString& AFileName);
  void OpenProjFile(const QString& AFileName, bool ASync);
  void AddToMRU(const QString& AFileName);
  QStringList RecentProjects() const;
  void FileSave();
  bool SaveProjectAs();
  void dxBarBtnSaveCopyClick();
  bool SaveProjFile(const QString& AFileName);
  void RenameProject(const QString& AOldName, const QString& ANewName);
  bool CloseProj(bool ACloseApp);
  void ClearProj(bool ACloseApp);
  void NewProj();
  void dxBarBtnHistoryClick();
  void FileMenuPopup();

  // Current objects, field lists and bookmarks.
  TPmTablePtr GetCurrentTable();
  TPmFieldPtr GetCurrentField();
  TPmChartPtr GetCurrentChart();
  void SetBookmark();
  void GotoBookmark();
  int BookmarkDepth() const { return int(FBookmarkTables.size()); }
  // Fills ASL with an empty entry and the field names (the field types alongside).
  void GetFld(const QString& ATableName, QStringList& ASL, const TCheckFieldFunc& AFunc,
              QList<int>* ATypes = nullptr);
  void GetLnkFld(const QString& ATableName, QStringList& ASL);
  void GetFld2(const QString& ATableName, QStringList& ASL);
  void GetFld3(const QString& ATableName, QStringList& ASL, bool NeedUpdatable);
  void GetFld4(const QString& ATableName, QStringList& ASL);
  void GetFld5(const QString& ATableName, QStringList& ASL);
  void GetFld6(const QString& ATableName, QStringList& ASL);
  static QString DataTypeToText(int FieldDataType);
  void GetSQLQuote(QString& sDlmtS, QString& sDlmtE);
  void LoadTable(const QString& AName);

  // Database kind.
  TdbType GetDbType();
  bool IsMySQL();
  bool IsPostgreSQL();
  bool IsOracle();
  bool IsMSSQL();
  bool IsSQLite();
  // The statement the after-connect step runs on an Oracle connection with a schema set,
  // empty when there is nothing to run.
  QString CurrentSchemaStatement();
  // After-connect step of the connections the program opens on the project's database:
  // selects the project's schema on Oracle. A failing statement raises to the opener.
  void ADOConnectionAfterConnect(QSqlDatabase& ASender);

  // Show-again messages.
  void ShowAgainMessage(int AId, TMsgDlgType AType, const QString& AMessage);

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
  void dxBarBtnTablesClick();
  void PageControl1Change();
  void PageControl2Change();
  void dxBarBtnShowTViewClick();
  void dpDatabaseClose();
  void dpViewTagClose();
  void dpEditTagClose();
  bool dxBarManager1Docking(const QString& ABarName) const;
  void ViewMenuPopup();
  void HelpContentsItemClick();
  void dxBarBtnHPageClick();
  void HelpAbout();
  void FileExit();
  void miSelectAllClick();
  void miUnselectAllClick();
  void ApplicationActivate();
  void ApplicationDeactivate();

  // Handlers owned by the other subsystems; app/mainform_later.cpp holds their first forms.
  void TabDatabaseShow();
  void TabASPShow();
  void BrowseData();
  void RemoveDB(bool ACloseApp);
  bool ImportReportProject(const QString& AVerb, const QString& AFileName);
  void BtnGenerateClick();
  void ObjectProperties();
  void LoadCharts(TPmTablePtr ATable);
  int GetReportImageIndex(TPmTablePtr ATable);
  void ThemeChange();
  QString FindNodeFolder();
  bool CreatePreviewBrowser();
  void LoadThemes();
  void StartUpdateCheck(int ATag);
  void TimedPreview();
  void StoreEditedCode();

  // Widgets and actions other subsystems reach.
  QTabWidget* PageControl1 = nullptr;  // the main page control: grid page, settings page
  QWidget* tsGrid = nullptr;
  QWidget* tsSettings = nullptr;
  QTabWidget* pcGrid = nullptr;  // Tables, Fields, Table, Charts, Code, Unsupported Fields
  QWidget* tabTables = nullptr;
  QWidget* tabFields = nullptr;
  QWidget* tabTable = nullptr;
  QWidget* tabCharts = nullptr;
  QWidget* tabCode = nullptr;
  QWidget* tabUnsupported = nullptr;
  QTabWidget* pcSettings = nullptr;  // Database, ASP.NET, HTML, Security, Generate, spare
  QWidget* tabDatabase = nullptr;
  QWidget* tabASP = nullptr;
  QWidget* tabHTML = nullptr;
  QWidget* tabSecurity = nullptr;
  QWidget* tabGenerate = nullptr;
  QWidget* tabSpare = nullptr;
  QTabWidget* pcOptions = nullptr;  // General Options, Page Options (Global), Email Settings
  QTabWidget* pcHTML = nullptr;     // General, Styles
  QTabWidget* pcChart = nullptr;    // General, ...
  QTreeWidget* tvDatabase = nullptr;
  QTreeWidget* tlTables = nullptr;
  QTreeWidget* tlFields = nullptr;
  QTreeWidget* UnSupFieldGrid = nullptr;
  QTreeWidget* tvEvents = nullptr;
  QPlainTextEdit* smEvent = nullptr;
  QComboBox* cbDbType = nullptr;
  QComboBox* cbTheme = nullptr;
  QComboBox* cbChartType = nullptr;
  QComboBox* cbValidation = nullptr;
  QComboBox* cbAutoUpdateValue = nullptr;
  QDockWidget* dpDatabase = nullptr;
  QDockWidget* dpViewTag = nullptr;
  QDockWidget* dpEditTag = nullptr;
  QDockWidget* dpLookupTable = nullptr;
  QDockWidget* dpUserValues = nullptr;
  QDockWidget* dpMasterDetail = nullptr;
  QMenu* FileMenu = nullptr;
  QMenu* ViewMenu = nullptr;
  QMenu* ToolsMenu = nullptr;
  QMenu* HelpMenu = nullptr;
  QMenu* TreePopupMenu = nullptr;  // the object tree's context menu, filled by the tree
  QList<QToolBar*> ToolbarRows[3];  // the top dock's rows
  QMap<QString, QAction*> Actions;  // by object name ("dxBarBtnSave", ...)
  QAction* Action(const QString& AName) const { return Actions.value(AName); }
  QTimer Timer1, Timer2, Timer3, Timer4, Timer5;
  quintptr Timer1Tag = 0;

  // Fixed lists and values set up at start.
  int FNewId = 0;
  int ScrollbarMode = 0;  // position in ScrollbarModes of the look-and-feel mode
  bool ToolbarsArranged = false;
  int UpdateCheckTag = 0;
  bool UpdateCheckStarted = false;
  QMap<QString, QStringList> ReturnPageChoices;  // table-option row -> choices
  QList<int> TableColumnIndex;
  QList<int> FieldColumnIndex;

 protected:
  void showEvent(QShowEvent* AEvent) override;
  void closeEvent(QCloseEvent* AEvent) override;
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  void BuildWindow();
  void BuildActions();
  void BuildMenus();
  void BuildToolbars();
  void BuildStatusBar();
  void BuildTimers();
  QAction* AddAction(const QString& AName, const QString& ACaption,
                     const QKeySequence& AShortcut = QKeySequence());
  void SetStatusPanel(int APanel, const QString& AText, int AImage);
  void ShowSettingsPage(QWidget* ATab);
  void SaveToolbarLayout();
  bool LoadToolbarLayout();
  QString ProjectFolderForDialogs(bool ACreate);
  // After a failed open: the component's project cleared and fetched again.
  void DropProject();
  void RefillRecentMenu();

  TMessageWindow FMessageWindow;
  TFormPlacement FPlacement{this, QStringLiteral("MainForm")};
  QStringList FArguments;
  bool FShown = false;
  bool FDestroyed = false;
  QStringList FBookmarkTables;
  QStringList FBookmarkFields;
  struct TStatusPanel {
    QLabel* Label = nullptr;
    int Image = -1;
  };
  std::array<TStatusPanel, 4> FStatusPanels;
  QList<QAction*> FRecentActions;
  QStringList FRecentProjects;  // newest first; the first 10 are stored at the end
};
