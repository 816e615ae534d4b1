// The window itself: pages, tabs, dock panels, actions, menus, toolbars, status bar, timers.
#include "app/mainform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/tqzmessageboxdlg.h"

// Set by the constructor before any widget is built and cleared by the destructor, so it is null
// outside the window's lifetime.
TMainForm* MainForm = nullptr;
std::unique_ptr<TProjectModelClient> ProjectModel;
TPmProjectPtr Project;
QString ProjectName;
QString ProjectFileName;
QString DatabaseName;
TObjectNames ObjectNames;
TqzMessageBoxDlg* MessageBoxDlg = nullptr;
std::array<bool, 51> ShowAgainFlags{};
std::array<QString, 15> ValidationCodes;
std::array<QString, 15> ValidationNames;
QMap<int, QString> DateFormats;
QString VersionText;
QString VersionNumber;
QString TemplateZipName;
QString TemplateBaseUrl;
QString HomePageUrl;
QString BaseFolder;
QString NodeFolder;
QStringList PreviewHtml;
QStringList ThemeScss;
bool PreviewReady = false;
IXMLPellumcodebaseType CodeBase;
// ScrollbarMode holds a position in this list, 0 to 3, so reordering the entries changes what a
// held number selects.
const QStringList ScrollbarModes = {"Default", "Touch", "Classic", "Hybrid"};

namespace {

// Pages are appended, so the order of calls fixes each page's index. The tab widget owns the page;
// the returned pointer must not be deleted by the caller.
QWidget* AddPage(QTabWidget* APages, const QString& AName, const QString& ACaption) {
  auto* page = new QWidget(APages);
  page->setObjectName(AName);
  APages->addTab(page, ACaption);
  return page;
}

// Gives APage its layout. A widget can hold only one layout, so call this once for a page, and
// only for a page that has none yet.
QTreeWidget* AddTree(QWidget* APage, const QString& AName) {
  auto* tree = new QTreeWidget(APage);
  tree->setObjectName(AName);
  auto* layout = new QVBoxLayout(APage);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree);
  return tree;
}

// The dock starts with an empty content widget, which callers fill through dock->widget(). The
// object name matters beyond lookup: QMainWindow identifies docks by it when it saves and restores
// a layout.
QDockWidget* AddDock(QMainWindow* AWindow, const QString& AName, const QString& ACaption,
                     Qt::DockWidgetArea AArea) {
  auto* dock = new QDockWidget(ACaption, AWindow);
  dock->setObjectName(AName);
  dock->setWidget(new QWidget(dock));
  AWindow->addDockWidget(AArea, dock);
  return dock;
}

}  // namespace

// The order matters: the global pointer and SetMainWindow come first so that code run while
// building can already reach the window, and FormCreate comes last because by then the widgets,
// actions and timers exist.
TMainForm::TMainForm(const QStringList& AArguments, QWidget* AParent)
    : QMainWindow(AParent), FArguments(AArguments) {
  setObjectName("MainForm");
  MainForm = this;
  SetMainWindow(this);
  // The page index travels in wParam. Messages other than WM_RESTOREPAGE are ignored, and the
  // answer is 0 in either case.
  FMessageWindow.SetHandler([this](UINT msg, WPARAM wParam, LPARAM) -> LRESULT {
    if (msg == WM_RESTOREPAGE) WMRestorePage(int(wParam));
    return 0;
  });
  BuildWindow();
  FormCreate();
}

// FormDestroy runs here, while the child widgets are still alive; Qt deletes them later, in the
// base class destructor. The pointer test leaves MainForm alone if another window has taken it
// over meanwhile.
TMainForm::~TMainForm() {
  FormDestroy();
  if (MainForm == this) MainForm = nullptr;
}

// Creates the widgets first, then the actions and what is built from them, and connects the page
// and dock signals last. Adding the first page to a tab widget already emits currentChanged, so
// earlier connections would run the handlers on a half-built window.
void TMainForm::BuildWindow() {
  setMinimumWidth(500);
  FPlacement.SetMinWidth(500);
  resize(1100, 750);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  tsGrid = AddPage(PageControl1, "tsGrid", tr("Grids"));
  tsSettings = AddPage(PageControl1, "tsSettings", tr("Settings"));
  setCentralWidget(PageControl1);

  pcGrid = new QTabWidget(tsGrid);
  pcGrid->setObjectName("pcGrid");
  (new QVBoxLayout(tsGrid))->addWidget(pcGrid);
  // The order of these six calls gives the grid page indexes: Tables 0, Fields 1, Table 2, Charts
  // 3, Code 4, Unsupported Fields 5. WM_RESTOREPAGE carries a page index, so inserting a page in
  // the middle shifts what its senders ask for.
  tabTables = AddPage(pcGrid, "tabTables", tr("Tables"));
  tabFields = AddPage(pcGrid, "tabFields", tr("Fields"));
  tabTable = AddPage(pcGrid, "tabTable", tr("Table"));
  tabCharts = AddPage(pcGrid, "tabCharts", tr("Charts"));
  tabCode = AddPage(pcGrid, "tabCode", tr("Code"));
  tabUnsupported = AddPage(pcGrid, "tabUnsupported", tr("Unsupported Fields"));
  tlTables = AddTree(tabTables, "tlTables");
  tlTables->setHeaderLabels({tr("Table"), tr("Generate"), tr("Search")});
  tlFields = AddTree(tabFields, "tlFields");
  tlFields->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tlFields->setHeaderLabels({tr("Field Name"), tr("Auto-Update Value")});
  UnSupFieldGrid = AddTree(tabUnsupported, "UnSupFieldGrid");

  pcChart = new QTabWidget(tabCharts);
  pcChart->setObjectName("pcChart");
  (new QVBoxLayout(tabCharts))->addWidget(pcChart);
  QWidget* chartGeneral = AddPage(pcChart, "tabChartGeneral", tr("General"));
  cbChartType = new QComboBox(chartGeneral);
  cbChartType->setObjectName("cbChartType");

  auto* codeLayout = new QHBoxLayout(tabCode);
  tvEvents = new QTreeWidget(tabCode);
  tvEvents->setObjectName("tvEvents");
  tvEvents->setHeaderHidden(true);
  smEvent = new QPlainTextEdit(tabCode);
  smEvent->setObjectName("smEvent");
  // The stretch factors 1 and 3 give the event tree about a quarter of the width: of 800 pixels,
  // roughly 200 for the tree and 600 for the editor.
  codeLayout->addWidget(tvEvents, 1);
  codeLayout->addWidget(smEvent, 3);

  pcSettings = new QTabWidget(tsSettings);
  pcSettings->setObjectName("pcSettings");
  (new QVBoxLayout(tsSettings))->addWidget(pcSettings);
  tabDatabase = AddPage(pcSettings, "tabDatabase", tr("Database"));
  tabASP = AddPage(pcSettings, "tabASP", tr("Options"));
  tabHTML = AddPage(pcSettings, "tabHTML", tr("HTML"));
  tabSecurity = AddPage(pcSettings, "tabSecurity", tr("Security"));
  tabGenerate = AddPage(pcSettings, "tabGenerate", tr("Generate"));
  tabSpare = AddPage(pcSettings, "tabSpare", QString());
  cbDbType = new QComboBox(tabDatabase);
  cbDbType->setObjectName("cbDbType");
  (new QVBoxLayout(tabDatabase))->addWidget(cbDbType, 0, Qt::AlignTop | Qt::AlignLeft);

  pcOptions = new QTabWidget(tabASP);
  pcOptions->setObjectName("pcOptions");
  (new QVBoxLayout(tabASP))->addWidget(pcOptions);
  AddPage(pcOptions, "tabGeneralOptions", tr("General Options"));
  AddPage(pcOptions, "tabPageOptions", tr("Page Options (Global)"));
  AddPage(pcOptions, "tabEmailSettings", tr("Email Settings"));

  pcHTML = new QTabWidget(tabHTML);
  pcHTML->setObjectName("pcHTML");
  (new QVBoxLayout(tabHTML))->addWidget(pcHTML);
  QWidget* htmlGeneral = AddPage(pcHTML, "tabHTMLGeneral", tr("General"));
  AddPage(pcHTML, "tabHTMLStyles", tr("Styles"));
  cbTheme = new QComboBox(htmlGeneral);
  cbTheme->setObjectName("cbTheme");

  dpDatabase = AddDock(this, "dpDatabase", tr("Database"), Qt::LeftDockWidgetArea);
  tvDatabase = AddTree(dpDatabase->widget(), "tvDatabase");
  tvDatabase->setHeaderHidden(true);
  dpMasterDetail = AddDock(this, "dpMasterDetail", tr("Master/Detail"), Qt::BottomDockWidgetArea);
  dpViewTag = AddDock(this, "dpViewTag", tr("View Tag"), Qt::RightDockWidgetArea);
  dpEditTag = AddDock(this, "dpEditTag", tr("Edit Tag"), Qt::RightDockWidgetArea);
  dpLookupTable = AddDock(this, "dpLookupTable", tr("Lookup Table"), Qt::RightDockWidgetArea);
  dpUserValues = AddDock(this, "dpUserValues", tr("User Values"), Qt::RightDockWidgetArea);
  // The field panels share one dock site.
  tabifyDockWidget(dpViewTag, dpEditTag);
  // Each call stacks its second dock on its first, so the chain puts all four field panels into
  // one tab group. A further panel joins by being tabbed onto a member of the group.
  tabifyDockWidget(dpEditTag, dpLookupTable);
  tabifyDockWidget(dpLookupTable, dpUserValues);
  // Sizes pair with docks by position: 250 for the database tree and 300 for dpEditTag. The latter
  // sets the width of its whole tab group, because the tabbed docks share one area.
  resizeDocks({dpDatabase, dpEditTag}, {250, 300}, Qt::Horizontal);
  auto* editTagPanel = new QWidget(dpEditTag->widget());
  cbValidation = new QComboBox(editTagPanel);
  cbValidation->setObjectName("cbValidation");
  cbAutoUpdateValue = new QComboBox(tabFields);
  cbAutoUpdateValue->setObjectName("cbAutoUpdateValue");
  // A widget hidden explicitly stays hidden when its parent page is shown, so the box does not
  // appear on the Fields page until some code shows it.
  cbAutoUpdateValue->hide();

  // BuildActions must run before the menus and toolbars, which fetch actions by name through
  // Action(). That lookup returns null for a name not yet registered.
  BuildActions();
  BuildMenus();
  BuildToolbars();
  BuildStatusBar();
  BuildTimers();

  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
  // Switching the inner grid page runs the same handler as switching the main page, so
  // PageControl1Change must work from the current state of both controls and not assume which one
  // changed.
  connect(pcGrid, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
  connect(pcSettings, &QTabWidget::currentChanged, this, [this] { PageControl2Change(); });
  // visibilityChanged(false) also arrives when another tab covers the dock and when the whole
  // window is hidden. A covered dock still reports isVisible(), and a hidden window fails its own
  // isVisible(), so the close handler runs only when the dock itself is hidden while the window
  // stays up.
  connect(dpDatabase, &QDockWidget::visibilityChanged, this, [this](bool visible) {
    if (!visible && !dpDatabase->isVisible() && isVisible()) dpDatabaseClose();
  });
  connect(dpViewTag, &QDockWidget::visibilityChanged, this, [this](bool visible) {
    if (!visible && isVisible() && !dpViewTag->isVisible()) dpViewTagClose();
  });
  connect(dpEditTag, &QDockWidget::visibilityChanged, this, [this](bool visible) {
    if (!visible && isVisible() && !dpEditTag->isVisible()) dpEditTagClose();
  });
  // Every state but active counts as deactivation. Going from active to inactive and then to
  // hidden therefore calls ApplicationDeactivate twice in a row, so it must tolerate repeated
  // calls.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState st) {
    if (st == Qt::ApplicationActive)
      ApplicationActivate();
    else
      ApplicationDeactivate();
  });
  // A filter on the application object sees events for other objects before they are delivered,
  // dialogs included. eventFilter must therefore be quick and pass on whatever it does not handle.
  qApp->installEventFilter(this);
}

// The window owns the action and Actions indexes it by name. Names must be unique: a second insert
// under the same name replaces the map entry, while the first action lives on unreachable by name.
// A shortcut takes effect only once the action sits on a widget such as a menu.
QAction* TMainForm::AddAction(const QString& AName, const QString& ACaption,
                              const QKeySequence& AShortcut) {
  auto* action = new QAction(ACaption, this);
  action->setObjectName(AName);
  if (!AShortcut.isEmpty()) action->setShortcut(AShortcut);
  Actions.insert(AName, action);
  return action;
}

// Runs a handler from a menu or toolbar: exceptions end at the handler, shown as errors.
#define CORV_HANDLER(call)                                                 \
  [this] {                                                                 \
    try {                                                                  \
      call;                                                                \
    } catch (const EProjectModelError& e) {                                \
      ErrorBox(e.Message());                                               \
    } catch (const std::exception& e) {                                    \
      ErrorBox(QString::fromUtf8(e.what()));                               \
    }                                                                      \
  }

// Handlers that can throw are wrapped in CORV_HANDLER because Qt does not support exceptions
// passing through signal delivery and the event loop. The macro captures this, so it can be used
// only inside member functions.
void TMainForm::BuildActions() {
  connect(AddAction("dxBarBtnNew", tr("&New"), QKeySequence(Qt::CTRL | Qt::Key_N)),
          &QAction::triggered, this, CORV_HANDLER(FileNew()));
  connect(AddAction("dxBarBtnOpen", tr("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O)),
          &QAction::triggered, this, CORV_HANDLER(FileOpen(true)));
  connect(AddAction("dxBarBtnOpenNoSync", tr("Open &without Auto Sync...")), &QAction::triggered,
          this, CORV_HANDLER(FileOpen(false)));
  connect(AddAction("dxBarBtnSave", tr("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S)),
          &QAction::triggered, this, CORV_HANDLER(FileSave()));
  connect(AddAction("dxBarBtnSaveAs", tr("Save &As..."),
                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)),
          &QAction::triggered, this, CORV_HANDLER(SaveProjectAs()));
  connect(AddAction("dxBarBtnSaveCopy", tr("Save a Cop&y..."),
                    QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S)),
          &QAction::triggered, this, CORV_HANDLER(dxBarBtnSaveCopyClick()));
  connect(AddAction("dxBarBtnClose", tr("&Close"), QKeySequence(Qt::CTRL | Qt::Key_W)),
          &QAction::triggered, this, CORV_HANDLER(CloseProj(false)));
  connect(AddAction("dxBarBtnHistory", tr("&History")), &QAction::triggered, this,
          CORV_HANDLER(dxBarBtnHistoryClick()));
  AddAction("dxBarBtnImport", tr("&Import..."));
  connect(AddAction("dxBarBtnExit", tr("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_Q)),
          &QAction::triggered, this, CORV_HANDLER(FileExit()));

  connect(AddAction("dxBarBtnDbs", tr("Select Database")), &QAction::triggered, this,
          CORV_HANDLER(dxBarBtnDbsClick()));
  connect(AddAction("dxBarBtnCode", tr("ASP.NET Settings")), &QAction::triggered, this,
          CORV_HANDLER(dxBarBtnCodeClick()));
  connect(AddAction("dxBarBtnHTML", tr("HTML Settings")), &QAction::triggered, this,
          CORV_HANDLER(dxBarBtnHTMLClick()));
  connect(AddAction("dxBarBtnSecu", tr("Security Settings")), &QAction::triggered, this,
          CORV_HANDLER(dxBarBtnSecuClick()));
  connect(AddAction("dxBarBtnGen", tr("Generate ASP.NET")), &QAction::triggered, this,
          CORV_HANDLER(dxBarBtnGenClick()));
  connect(AddAction("dxBarBtnCodeGeneral", tr("ASP.NET General Settings")), &QAction::triggered,
          this, CORV_HANDLER(dxBarBtnCodeGeneralClick()));
  connect(AddAction("dxBarBtnScriptListOption", tr("Page Options (Global)")), &QAction::triggered,
          this, CORV_HANDLER(dxBarBtnScriptListOptionClick()));
  connect(AddAction("dxBarBtnEmailSettings", tr("Email Settings")), &QAction::triggered, this,
          CORV_HANDLER(dxBarBtnEmailSettingsClick()));
  connect(AddAction("dxBarBtnHTMLGeneral", tr("General")), &QAction::triggered, this,
          CORV_HANDLER(dxBarBtnHTMLGeneralClick()));
  connect(AddAction("dxBarBtnStyles", tr("Styles")), &QAction::triggered, this,
          CORV_HANDLER(dxBarBtnStylesClick()));
  connect(AddAction("dxBarBtnTables", tr("Tables")), &QAction::triggered, this,
          CORV_HANDLER(dxBarBtnTablesClick()));
  QAction* showTView = AddAction("dxBarBtnShowTView", tr("&Database"));
  showTView->setCheckable(true);
  showTView->setChecked(true);
  // The connection is to triggered, not toggled: setChecked does not emit triggered, so code may
  // bring the check mark in line with the dock without running the click handler.
  connect(showTView, &QAction::triggered, this, CORV_HANDLER(dxBarBtnShowTViewClick()));
  QAction* loadedOnly = AddAction("dxBarBtnShowLoadedTablesOnly", tr("Show Loaded Tables Only"));
  loadedOnly->setCheckable(true);
  QAction* autoSync = AddAction("dxBarBtnAutoSync", tr("Auto Sync"));
  autoSync->setCheckable(true);
  QAction* wordWrap = AddAction("dxBarBtnWordWrap", tr("Word Wrap"));
  wordWrap->setCheckable(true);

  // Generate All Scripts and Generate Last Selected Files run through FormShortCut's keys.
  AddAction("dxBarBtnGenAll", tr("&Generate All Scripts"))->setShortcutVisibleInContextMenu(true);
  AddAction("dxBarBtnGenLast", tr("Ge&nerate Last Selected Files"));
  // The menu item passes FormShortCut the key it stands for, so menu and keyboard share one path:
  // F9 alone for all scripts, F9 with Ctrl for the last selected files. Giving the action a real
  // shortcut would make Qt take the key before that path sees it.
  connect(Action("dxBarBtnGenAll"), &QAction::triggered, this,
          [this] { FormShortCut(Qt::Key_F9, Qt::NoModifier); });
  connect(Action("dxBarBtnGenLast"), &QAction::triggered, this,
          [this] { FormShortCut(Qt::Key_F9, Qt::ControlModifier); });

  // name + 8 skips the prefix "dxBarBtn", so "dxBarBtnViewTag" starts with the caption "ViewTag".
  // Names in this list must be at least that long and carry the prefix. The setText calls below
  // replace these provisional captions with translated ones; a name without such a call keeps its
  // bare, untranslated remainder.
  for (const char* name : {"dxBarBtnViewTag", "dxBarBtnEditTag", "dxBarBtnTableSpecific",
                           "dxBarBtnMasterDetail", "dxBarBtnReportFieldSettings",
                           "dxBarBtnXmlSettings", "dxBarBtnRelationships",
                           "dxBarBtnReportSettings", "dxBarBtnReportColors",
                           "dxBarBtnCompatibility", "dxBarBtnPackageManager"})
    AddAction(name, QString::fromLatin1(name + 8));
  // Action() gives null for an unknown name and the result is used unchecked, so every name here
  // must match one in the loop above exactly.
  Action("dxBarBtnViewTag")->setText(tr("View Tag"));
  Action("dxBarBtnEditTag")->setText(tr("Edit Tag"));
  Action("dxBarBtnTableSpecific")->setText(tr("Table-specific Options"));
  Action("dxBarBtnMasterDetail")->setText(tr("Master/Detail"));
  Action("dxBarBtnReportFieldSettings")->setText(tr("Report Field Settings"));
  Action("dxBarBtnXmlSettings")->setText(tr("XML Settings"));
  Action("dxBarBtnRelationships")->setText(tr("Relationships"));
  Action("dxBarBtnReportSettings")->setText(tr("Report Settings"));
  Action("dxBarBtnReportColors")->setText(tr("Report Colors"));
  Action("dxBarBtnCompatibility")->setText(tr("Compatibility Properties"));
  Action("dxBarBtnPackageManager")->setText(tr("Package Manager"));

  connect(AddAction("HelpContentsItem", tr("&Contents")), &QAction::triggered, this,
          CORV_HANDLER(HelpContentsItemClick()));
  connect(AddAction("dxBarBtnHPage", tr("Corvane &Home Page")), &QAction::triggered, this,
          CORV_HANDLER(dxBarBtnHPageClick()));
  connect(AddAction("HelpAboutItem", tr("&About...")), &QAction::triggered, this,
          CORV_HANDLER(HelpAbout()));
  connect(AddAction("miSelectAll", tr("Select &All")), &QAction::triggered, this,
          [this] { miSelectAllClick(); });
  connect(AddAction("miUnselectAll", tr("&Unselect All")), &QAction::triggered, this,
          [this] { miUnselectAllClick(); });
}

void TMainForm::BuildMenus() {
  FileMenu = menuBar()->addMenu(tr("&Project"));
  FileMenu->setObjectName("FileMenu");
  for (const char* name : {"dxBarBtnNew", "dxBarBtnOpen", "dxBarBtnOpenNoSync"})
    FileMenu->addAction(Action(name));
  FileMenu->addSeparator();
  for (const char* name : {"dxBarBtnSave", "dxBarBtnSaveAs", "dxBarBtnSaveCopy", "dxBarBtnClose"})
    FileMenu->addAction(Action(name));
  FileMenu->addSeparator();
  FileMenu->addAction(Action("dxBarBtnHistory"));
  FileMenu->addAction(Action("dxBarBtnImport"));
  // While nothing stands between this separator and the next, QMenu shows the two as one, since it
  // collapses neighbouring separators by default.
  FileMenu->addSeparator()->setObjectName("RecentSeparator");
  FileMenu->addSeparator();
  FileMenu->addAction(Action("dxBarBtnExit"));
  // aboutToShow comes each time the menu opens and before it is drawn, so entries that depend on
  // the current state can be refreshed at that moment and need no updating elsewhere.
  connect(FileMenu, &QMenu::aboutToShow, this, CORV_HANDLER(FileMenuPopup()));

  ViewMenu = menuBar()->addMenu(tr("&View"));
  ViewMenu->setObjectName("ViewMenu");
  ViewMenu->addAction(Action("dxBarBtnShowTView"));
  ViewMenu->addAction(Action("dxBarBtnShowLoadedTablesOnly"));
  connect(ViewMenu, &QMenu::aboutToShow, this, CORV_HANDLER(ViewMenuPopup()));

  QMenu* settings = menuBar()->addMenu(tr("&Settings"));
  for (const char* name : {"dxBarBtnDbs", "dxBarBtnCodeGeneral", "dxBarBtnScriptListOption",
                           "dxBarBtnEmailSettings", "dxBarBtnHTMLGeneral", "dxBarBtnStyles",
                           "dxBarBtnSecu", "dxBarBtnGen"})
    settings->addAction(Action(name));

  ToolsMenu = menuBar()->addMenu(tr("&Tools"));
  ToolsMenu->setObjectName("ToolsMenu");
  // The keys are shown here but handled by FormShortCut, so F3 stays free for the editor.
  Action("dxBarBtnGenAll")->setText(tr("&Generate All Scripts") + "\tF9");
  // QMenu draws the text after the tab in its shortcut column without registering a key. These
  // texts must be kept in step by hand with the keys FormShortCut reacts to.
  Action("dxBarBtnGenLast")->setText(tr("Ge&nerate Last Selected Files") + "\tCtrl+F9");
  ToolsMenu->addAction(Action("dxBarBtnGenAll"));
  ToolsMenu->addAction(Action("dxBarBtnGenLast"));

  HelpMenu = menuBar()->addMenu(tr("&Help"));
  HelpMenu->setObjectName("HelpMenu");
  HelpMenu->addAction(Action("HelpContentsItem"));
  HelpMenu->addAction(Action("dxBarBtnHPage"));
  HelpMenu->addSeparator();
  HelpMenu->addAction(Action("HelpAboutItem"));
}

// makeBar only creates the bars and collects them by row; the loop at the end places them. Within
// a row, bars appear in the order of the makeBar calls.
void TMainForm::BuildToolbars() {
  auto makeBar = [this](const QString& AName, const QString& ACaption, int ARow,
                        std::initializer_list<const char*> AActions) {
    auto* bar = new QToolBar(ACaption, this);
    bar->setObjectName(AName);
    for (const char* name : AActions) bar->addAction(Action(name));
    // Bars that dxBarManager1Docking refuses are limited to the top area; the others keep
    // QToolBar's default, which allows all four sides.
    if (!dxBarManager1Docking(AName)) bar->setAllowedAreas(Qt::TopToolBarArea);
    ToolbarRows[ARow] << bar;
    return bar;
  };
  makeBar("Main", tr("Main"), 0, {"dxBarBtnNew", "dxBarBtnOpen", "dxBarBtnSave", "dxBarBtnClose"});
  makeBar("Project", tr("Project"), 1, {"dxBarBtnSaveAs", "dxBarBtnSaveCopy", "dxBarBtnHistory"});
  makeBar("Settings", tr("Settings"), 1,
          {"dxBarBtnDbs", "dxBarBtnTables", "dxBarBtnSecu", "dxBarBtnGen"});
  makeBar("Options", tr("Options"), 1,
          {"dxBarBtnCodeGeneral", "dxBarBtnScriptListOption", "dxBarBtnEmailSettings",
           "dxBarBtnHTMLGeneral", "dxBarBtnStyles"});
  makeBar("EditTag", tr("Edit Tag"), 2, {"dxBarBtnViewTag", "dxBarBtnEditTag"});
  makeBar("ViewAs", tr("View As"), 2, {"dxBarBtnTableSpecific", "dxBarBtnMasterDetail"});
  makeBar("Value", tr("Value"), 2, {"dxBarBtnRelationships", "dxBarBtnXmlSettings"});
  for (int row = 0; row < 3; ++row) {
    // A break starts a new line, so rows 1 and 2 need one and row 0 does not. The result is Main
    // on the first line, Project, Settings and Options on the second, and EditTag, ViewAs and
    // Value on the third.
    if (row > 0) addToolBarBreak(Qt::TopToolBarArea);
    for (QToolBar* bar : ToolbarRows[row]) addToolBar(Qt::TopToolBarArea, bar);
  }
}

void TMainForm::BuildStatusBar() {
  // A width of 0 marks the stretching panel. Panels 0 to 2 take 600 pixels together, so in a
  // window 1100 wide panel 3 gets somewhat under 500, less spacing and size grip.
  const int widths[4] = {200, 200, 200, 0};
  for (int i = 0; i < 4; ++i) {
    auto* label = new QLabel(statusBar());
    label->setObjectName(QString("StatusPanel%1").arg(i));
    if (widths[i]) {
      label->setFixedWidth(widths[i]);
      statusBar()->addWidget(label);
    } else {
      statusBar()->addWidget(label, 1);
    }
    FStatusPanels[i].Label = label;
  }
  // Panels 2 and 3 keep the image number -1 from TStatusPanel.
  FStatusPanels[0].Image = 4;
  FStatusPanels[1].Image = 20;
}

// Sets intervals and handlers but starts nothing. QTimer repeats by default, so the handlers of
// Timer1, Timer2, Timer4 and Timer5 stop their timer first to act once per start; Timer3 goes on
// calling StoreEditedCode every 250 ms until something stops it.
void TMainForm::BuildTimers() {
  Timer1.setInterval(5000);
  Timer2.setInterval(50);
  Timer3.setInterval(250);
  Timer4.setInterval(500);
  Timer5.setInterval(250);
  connect(&Timer1, &QTimer::timeout, this, [this] {
    Timer1.stop();
    // Clears a passing message after five seconds but keeps the panel's image. Resetting Timer1Tag
    // to 0 then records that no writer owns the panel.
    SetStatusPanel(3, QString(), FStatusPanels[3].Image);
    Timer1Tag = 0;
  });
  TreePopupMenu = new QMenu(this);
  TreePopupMenu->setObjectName("TreePopupMenu");
  connect(&Timer2, &QTimer::timeout, this, [this] {
    Timer2.stop();
    // The tree fills this menu, so it can be empty, in which case nothing pops up. The position is
    // read when the timer fires, 50 ms after the start, so the menu follows a pointer that has
    // moved since.
    if (!TreePopupMenu->isEmpty()) TreePopupMenu->popup(QCursor::pos());
  });
  connect(&Timer3, &QTimer::timeout, this, CORV_HANDLER(StoreEditedCode()));
  connect(&Timer4, &QTimer::timeout, this, [this] {
    // Stopping before Reload matters: if the reload took longer than the 500 ms interval, a
    // running timer would be due again at once. ProjectModel can be null, and then the tick does
    // nothing.
    Timer4.stop();
    try {
      if (ProjectModel) ProjectModel->Reload();
    } catch (const std::exception& e) {
      ErrorBox(QString::fromUtf8(e.what()));
    }
  });
  connect(&Timer5, &QTimer::timeout, this, [this] {
    Timer5.stop();
    // Lets pending paint and other events through before the preview is drawn, while clicks and
    // keys stay queued and cannot start a command in the middle. The timer is already stopped, so
    // this call cannot deliver its timeout again and nest the handler.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    TimedPreview();
  });
}

// Show events come again when the window is hidden and reshown or restored, so placement and
// FormShow are tied to the first one. Placement is restored before the base class handles the
// event. FShown is set before FormShow, so a show event during it does not start it again, and a
// failed FormShow is reported but not retried.
void TMainForm::showEvent(QShowEvent* AEvent) {
  if (!FShown) FPlacement.Restore();
  QMainWindow::showEvent(AEvent);
  if (FShown) return;
  FShown = true;
  try {
    FormShow();
  } catch (const std::exception& e) {
    ErrorBox(QString::fromUtf8(e.what()));
  }
}

void TMainForm::closeEvent(QCloseEvent* AEvent) {
  bool close = true;
  try {
    close = FormClose();
  } catch (const std::exception& e) {
    ErrorBox(QString::fromUtf8(e.what()));
    // An exception in FormClose counts as a refusal: the error is shown and the window stays open,
    // so a failure while closing does not end the program.
    close = false;
  }
  if (close)
    AEvent->accept();
  else
    AEvent->ignore();
}
