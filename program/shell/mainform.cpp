// The window itself: pages and panels, menus, toolbars, status bar, timers.
#include "program/shell/mainform.h"

#include "libs/platform/shell/shellroutines.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QHBoxLayout>
#include <QImageReader>
#include <QThread>
#include <QVBoxLayout>

#include "program/panels/html/thtmltab.h"
#include "program/panels/options/toptionstab.h"
#include "program/core/tbackgroundread.h"
#include "program/panels/database/tdatabasesync.h"
#include "program/panels/database/tdatabasetab.h"
#include "program/panels/database/tcustomitems.h"
#include "program/panels/database/tcustomviewcommands.h"
#include "program/panels/database/tobjectcommands.h"
#include "program/panels/database/tviewstatements.h"
#include "program/panels/database/tobjecttreedock.h"
#include "program/panels/masterdetail/tmasterdetaildock.h"
#include "program/editors/tfrmrelationships.h"
#include "program/panels/security/tsecuritytab.h"
#include "program/panels/generate/tgeneratetab.h"
#include "program/dialogs/tfrmdrilldown.h"
#include "program/panels/charts/tchartstab.h"
#include "program/panels/code/tcodetab.h"
#include "program/panels/grids/tgridpage.h"
#include "program/panels/reports/treportcommands.h"
#include "program/panels/table/ttabletab.h"
#include "program/panels/tags/ttagdocks.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/ticontable.h"

namespace {

// Reading any picture by its file loads every image-format plugin, and the window's first
// toolbar reads one (its extension button's). They are loaded aside, once in the process,
// while the window is built, so that the toolbar finds them loaded.
void LoadImagePluginsAside() {
  // The static pointer outlives the first window, so a second window finds it set and starts no
  // other thread.
  static QThread* thread = nullptr;
  if (thread) return;
  thread = QThread::create([] { QImageReader::supportedImageFormats(); });
  thread->start();
  // Runs when the application object is destroyed. Waiting first matters because a QThread must
  // not be deleted while it still runs.
  qAddPostRoutine([] {
    thread->wait();
    delete thread;
  });
}

}  // namespace

// The message handler is in place before the window's handle is published in the state, so whoever
// reads the handle finds a window that answers. FormCreate comes last, when the widgets, actions
// and timers exist.
TMainForm::TMainForm(TAppState& AState, const QStringList& AArguments, QWidget* AParent)
    : QMainWindow(AParent), FState(AState), FArguments(AArguments) {
  // Started before anything else, so that the loading overlaps with as much of the window's
  // building as possible.
  LoadImagePluginsAside();
  setObjectName("MainForm");
  SetMainWindow(this);
  // WM_RESTOREPAGE carries its page in wParam. Every message is answered with 0, whether it was
  // handled or not.
  FMessageWindow.SetHandler([this](UINT msg, WPARAM wParam, LPARAM) -> LRESULT {
    if (msg == WM_RESTOREPAGE) RunHandler([&] { WMRestorePage(int(wParam)); });
    return 0;
  });
  FMessageWindow.SetWindowObject(this);
  FState.MainWindowHandle = Handle();
  BuildWindow();
  FormCreate();
}

TMainForm::~TMainForm() {
  // The lookup has to end before the window is taken apart, so closing can take as long as the
  // lookup still needs.
  if (FNodeLookup) FNodeLookup->wait();
  // An exception leaving a destructor would end the program, so FormDestroy runs inside
  // RunSilently.
  RunSilently("FormDestroy", [this] { FormDestroy(); });
  // The handle is cleared just when it is still this window's own; one that another window has set
  // since stays.
  if (FState.MainWindowHandle == Handle()) FState.MainWindowHandle = 0;
}

// The order counts: pages come first, then the docks that are handed to them or wired to them,
// then actions, then the menus and toolbars that look actions up. Several callbacks set early use
// FObjectTree or FMasterDetail, which are created further down. They read the member when called,
// so none of them may be called before those docks exist.
void TMainForm::BuildWindow() {
  setMinimumWidth(500);
  // The placement gets the same minimum as the window itself; the two numbers should change
  // together.
  FPlacement.SetMinWidth(500);
  resize(1100, 750);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  FGridPage = new TGridPage(FState, PageControl1);
  FCodeTab = new TCodeTab(FState, FGridPage);
  FGridPage->SetCodeTab(FCodeTab, FCodeTab);
  auto* chartsTab = new TChartsTab(FState, FGridPage);
  chartsTab->ShowPropertyEditor = [this](int AId) { ShowPropertyEditor(AId); };
  chartsTab->UpdateGenerateStates = [this](const QString& AName) { FObjectTree->UpdateGenerateStates(AName); };
  // The three strings are both input and result. They are written after Execute returns true, so a
  // cancelled dialog returns false and leaves the caller's values as they were.
  chartsTab->DrillDown = [this](QString& AReport, QString& ASource, QString& ATarget) {
    TfrmDrillDown dlg(FState, this);
    dlg.DetailReport = AReport;
    dlg.SetSourceFields(ASource);
    dlg.SetTargetFields(ATarget);
    if (!dlg.Execute()) return false;
    AReport = dlg.DetailReport;
    ASource = dlg.SourceFields();
    ATarget = dlg.TargetFields();
    return true;
  };
  FGridPage->SetChartsTab(chartsTab, chartsTab);
  PageControl1->addTab(FGridPage, tr("Grids"));
  // The table tab fills a page that the grid page already owns, so TablePage gets a layout here
  // with the tab as its single widget.
  auto* tableTab = new TTableTab(FState, FGridPage->TablePage());
  (new QVBoxLayout(FGridPage->TablePage()))->addWidget(tableTab);
  FGridPage->OnLoadTableOptions = [tableTab] { tableTab->LoadTableOptions(); };
  tableTab->ShowPropertyEditor = [this](int AId) { ShowPropertyEditor(AId); };
  tableTab->ObjectChanged = [this](const QString& AName) {
    FGridPage->RefreshObjectRows(AName);
    FObjectTree->UpdateGenerateStates(AName);
  };
  FTableTab = tableTab;
  // The relations are loaded in either case; APlain decides just whether the panel can be used.
  tableTab->LoadMasterDetail = [this](bool APlain) {
    FMasterDetail->Load();
    FMasterDetail->setEnabled(APlain);
  };
  tsSettings = new QWidget(PageControl1);
  tsSettings->setObjectName("tsSettings");
  PageControl1->addTab(tsSettings, tr("Settings"));
  setCentralWidget(PageControl1);

  pcSettings = new QTabWidget(tsSettings);
  pcSettings->setObjectName("pcSettings");
  (new QVBoxLayout(tsSettings))->addWidget(pcSettings);
  FDatabaseTab = new TDatabaseTab(FState, pcSettings);
  pcSettings->addTab(FDatabaseTab, tr("Database"));
  FOptionsTab = new TOptionsTab(FState, pcSettings);
  FOptionsTab->Synchronize = [this] { return SynchronizeDB(false); };
  pcSettings->addTab(FOptionsTab, tr("Options"));
  FHtmlTab = new THtmlTab(FState, pcSettings);
  FHtmlTab->OnEditStylesheet = [this](const QString& AFileName) { EditStylesheetFile(AFileName); };
  pcSettings->addTab(FHtmlTab, tr("HTML"));
  FSecurityTab = new TSecurityTab(FState, pcSettings);
  // The sender address the Advanced command asks for is on the options tab.
  FSecurityTab->FocusControl = [this](TFocusTarget ATarget) {
    ShowSettingsPage(FOptionsTab);
    FOptionsTab->FocusTarget(ATarget);
  };
  pcSettings->addTab(FSecurityTab, tr("Security"));
  FGenerateTab = new TGenerateTab(FState, pcSettings);
  pcSettings->addTab(FGenerateTab, tr("Generate"));
  tabSpare = new QWidget(pcSettings);
  tabSpare->setObjectName("tabSpare");
  pcSettings->addTab(tabSpare, QString());

  FObjectTree = new TObjectTreeDock(FState, this);
  addDockWidget(Qt::LeftDockWidgetArea, FObjectTree);
  // The grid page is built before the tree, so it gets the tree here and not in its constructor.
  FGridPage->SetObjectTree(FObjectTree);
  FMasterDetail = new TMasterDetailDock(FState, this);
  FMasterDetail->EditRelationships = [this](const QString& ATable, const QList<TRelationship>& ACurrent,
                                            QList<TRelationship>& AResult) {
    return TfrmRelationships::Edit(FState, ATable, ACurrent, AResult, this);
  };
  addDockWidget(Qt::BottomDockWidgetArea, FMasterDetail);
  FViewTag = new TViewTagDock(FState, this);
  FEditTag = new TEditTagDock(FState, this);
  FLookupTable = new TLookupTableDock(FState, this);
  FUserValues = new TUserValuesDock(FState, this);
  FUserValues->OnShowPropertyEditor = [this](int AId) { RunHandler([&] { ShowPropertyEditor(AId); }); };
  // The field panels share one dock site.
  for (QDockWidget* dock : std::initializer_list<QDockWidget*>{FViewTag, FEditTag, FLookupTable, FUserValues})
    addDockWidget(Qt::RightDockWidgetArea, dock);
  // Each panel is laid over the one before it, giving one tab group in the order View Tag, Edit
  // Tag, Lookup Table, User Values. All four must already have been added to the window.
  tabifyDockWidget(FViewTag, FEditTag);
  tabifyDockWidget(FEditTag, FLookupTable);
  tabifyDockWidget(FLookupTable, FUserValues);
  // The tabbed panels share one width, so naming one of them sizes the whole group.
  resizeDocks({FObjectTree, FEditTag}, {250, 300}, Qt::Horizontal);
  // The master/detail panel is shown from the start; empty, it would get no height at all.
  resizeDocks({FMasterDetail}, {160}, Qt::Vertical);

  WireDatabase();
  WireTagDocks();
  // Must come before the menus and toolbars, which fetch their entries with Action, and before the
  // next line, which does the same.
  BuildActions();
  Action(actShowTView)->setChecked(true);
  BuildMenus();
  BuildToolbars();
  BuildStatusBar();
  BuildTimers();

  // Connected after all pages are in: QTabWidget reports a change of page when its first tab is
  // added, and the handlers would otherwise run on a half-built window.
  connect(PageControl1, &QTabWidget::currentChanged, this, Guarded([this] { PageControl1Change(); }));
  // Changing a tab inside the grid page leads to the same handler as changing the outer page.
  connect(FGridPage, &TGridPage::TabChanged, this, Guarded([this] { PageControl1Change(); }));
  connect(pcSettings, &QTabWidget::currentChanged, this, Guarded([this] { PageControl2Change(); }));
  connect(FObjectTree, &TPanelDock::Closed, this, Guarded([this] { dpDatabaseClose(); }));
  connect(FGridPage, &TGridPage::GridsPageRequested, this, Guarded([this] {
    PageControl1->setCurrentWidget(FGridPage);
    UpdateFieldPanels();
  }));
  connect(FObjectTree, &TObjectTreeDock::SettingsPageRequested, this,
          Guarded([this] { PageControl1->setCurrentWidget(tsSettings); }));
  // The commands the tree and the grids ask for outside their menus.
  const auto runCommand = [this](TActionId AId) { FCommands.Trigger(AId); };
  connect(FObjectTree, &TObjectTreeDock::CommandTriggered, this, runCommand);
  connect(FGridPage, &TGridPage::CommandTriggered, this, runCommand);
  connect(FGridPage, &TGridPage::PropertyEditorRequested, this,
          [this](int AId) { RunHandler([&] { ShowPropertyEditor(AId); }); });
  FHtmlTab->OnPropertyEditor = [this](const QString& ACaption) { ShowPropertyEditorOn(ACaption); };
  connect(FViewTag, &TPanelDock::Closed, this, Guarded([this] { dpViewTagClose(); }));
  connect(FEditTag, &TPanelDock::Closed, this, Guarded([this] { dpEditTagClose(); }));
  connect(&FState, &TAppState::ProjectChanged, this, Guarded([this] { UpdateActions(); }));
  connect(&FState, &TAppState::CurrentObjectChanged, this, Guarded([this] { UpdateStatusBar(false); }));
  connect(&FState, &TAppState::PassingStatus, this,
          [this](const QString& AText, quintptr AOwner) { RunHandler([&] { ShowPassingStatus(AText, AOwner); }); });
  // Every state other than active counts as deactivation, whether the application is inactive,
  // hidden or suspended.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState AState) {
    RunHandler([&] { AState == Qt::ApplicationActive ? ApplicationActivate() : ApplicationDeactivate(); });
  });
  // A filter on the application object sees events for all objects, not just this window's. It is
  // installed last, so the building above does not pass through it.
  qApp->installEventFilter(this);
}

// The menus hold the same action objects as the toolbars, so enabling, checking or hiding an
// action shows in both. The aboutToShow handlers run just before a menu opens, the last chance to
// change its entries.
void TMainForm::BuildMenus() {
  auto add = [this](QMenu* AMenu, std::initializer_list<TActionId> AIds) {
    for (TActionId id : AIds) AMenu->addAction(Action(id));
  };
  FileMenu = menuBar()->addMenu(tr("&Project"));
  FileMenu->setObjectName("FileMenu");
  add(FileMenu, {actNew, actOpen, actOpenNoSync});
  FileMenu->addSeparator();
  add(FileMenu, {actSave, actSaveAs, actSaveCopy, actClose});
  FileMenu->addSeparator();
  add(FileMenu, {actHistory, actImport});
  // The object name lets code find this place in the menu. Nothing stands between it and the next
  // separator yet, and Qt draws neighbouring separators in a menu as one.
  FileMenu->addSeparator()->setObjectName("RecentSeparator");
  FileMenu->addSeparator();
  add(FileMenu, {actExit});
  connect(FileMenu, &QMenu::aboutToShow, this, Guarded([this] { FileMenuPopup(); }));

  ViewMenu = menuBar()->addMenu(tr("&View"));
  ViewMenu->setObjectName("ViewMenu");
  add(ViewMenu, {actShowTView, actShowLoadedTablesOnly, actViewTag, actEditTag});
  connect(ViewMenu, &QMenu::aboutToShow, this, Guarded([this] { ViewMenuPopup(); }));

  QMenu* settings = menuBar()->addMenu(tr("&Settings"));
  add(settings, {actDbs, actCodeGeneral, actScriptListOption, actEmailSettings, actHTMLGeneral, actStyles,
                 actSecu, actGen});

  ToolsMenu = menuBar()->addMenu(tr("&Tools"));
  ToolsMenu->setObjectName("ToolsMenu");
  add(ToolsMenu, {actGenAll, actGenLast});
  ToolsMenu->addSeparator();
  add(ToolsMenu, {actSync, actAutoSync});
  ToolsMenu->addSeparator();
  add(ToolsMenu, {actLanguages, actMultiLangEditor});
  ToolsMenu->addSeparator();
  add(ToolsMenu, {actExtensions, actCustomSettings, actLocaleSettings, actCopyTableSettings, actCopyFieldSettings,
                  actSortTables});
  ToolsMenu->addSeparator();
  add(ToolsMenu, {actDeleteTemplateCache, actUpdateTemplate});
  ToolsMenu->addSeparator();
  add(ToolsMenu, {actMenuEditor});
  ToolsMenu->addSeparator();
  add(ToolsMenu, {actScriptsStylesheets});
  ToolsMenu->addSeparator();
  // Composer has no work here: it stands in no menu.
  add(ToolsMenu, {actNuGetPackages});
  Action(actComposer)->setVisible(false);
  connect(ToolsMenu, &QMenu::aboutToShow, this, Guarded([this] { ToolsMenuPopup(); }));

  HelpMenu = menuBar()->addMenu(tr("&Help"));
  HelpMenu->setObjectName("HelpMenu");
  add(HelpMenu, {actHelpContents, actHPage});
  HelpMenu->addSeparator();
  add(HelpMenu, {actHelpAbout});
}

void TMainForm::BuildToolbars() {
  // Pictures only (the captions are the buttons' tips), so the first-start rows fit a window
  // 1,100 pixels wide.
  setToolButtonStyle(Qt::ToolButtonIconOnly);
  setIconSize(QSize(22, 22));
  // The bar is only made and filed under its row here; the loop at the end puts it in the window.
  // That way the rows can be laid out in order whatever the order of the calls.
  auto makeBar = [this](const QString& AName, const QString& ACaption, int ARow,
                        std::initializer_list<TActionId> AActions) {
    auto* bar = new QToolBar(ACaption, this);
    // Qt's saving and restoring of a window's state knows a toolbar by its object name, so the
    // names must be unique among the window's bars and stay the same between runs.
    bar->setObjectName(AName);
    for (TActionId id : AActions) bar->addAction(Action(id));
    // A bar for which dxBarManager1Docking gives false can be moved within the top area but not to
    // another edge.
    if (!dxBarManager1Docking(AName)) bar->setAllowedAreas(Qt::TopToolBarArea);
    FToolbarRows[ARow] << bar;
  };
  makeBar("Main", tr("Main"), 0, {actNew, actOpen, actSave, actClose});
  makeBar("Project", tr("Project"), 1, {actSaveAs, actSaveCopy, actHistory});
  makeBar("Settings", tr("Settings"), 1, {actDbs, actTables, actSecu, actGen});
  makeBar("Options", tr("Options"), 1,
          {actCodeGeneral, actScriptListOption, actEmailSettings, actHTMLGeneral, actStyles, actTheme});
  makeBar("EditTag", tr("Edit Tag"), 2, {actViewTag, actEditTag});
  makeBar("ViewAs", tr("View As"), 2, {actTableSpecific, actMasterDetail});
  // XML Settings and Relationships have no work in this program: they stand on no bar (their
  // bar "Value" held only them).
  for (int row = 0; row < 3; ++row) {
    // A break starts a new line of bars, so it is needed before rows 1 and 2 and not before row 0.
    // "Project", "Settings" and "Options" thus share the second line.
    if (row > 0) addToolBarBreak(Qt::TopToolBarArea);
    for (QToolBar* bar : FToolbarRows[row]) addToolBar(Qt::TopToolBarArea, bar);
  }
}

void TMainForm::BuildStatusBar() {
  // The first three panels are 200 pixels wide; 0 marks the last one, which takes the space that
  // is left.
  const int widths[4] = {200, 200, 200, 0};
  for (int i = 0; i < 4; ++i) {
    // A panel: its picture, then its text.
    auto* panel = new QWidget(statusBar());
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(4);
    auto* picture = new QLabel(panel);
    picture->setObjectName(QString("StatusPicture%1").arg(i));
    // The picture keeps its 16 pixels even when empty, so the text beside it does not move as
    // pictures come and go.
    picture->setFixedSize(16, 16);
    auto* label = new QLabel(panel);
    label->setObjectName(QString("StatusPanel%1").arg(i));
    layout->addWidget(picture);
    layout->addWidget(label, 1);
    if (widths[i]) {
      panel->setFixedWidth(widths[i]);
      statusBar()->addWidget(panel);
    } else {
      statusBar()->addWidget(panel, 1);
    }
    // Later updates reach a panel through this array, so it must be filled before the
    // SetStatusPanel calls below.
    FStatusPanels[i].Label = label;
    FStatusPanels[i].Picture = picture;
  }
  SetStatusPanel(0, QString(), picDatabase);
  SetStatusPanel(1, QString(), picTable);
  SetStatusPanel(2, QString(), picNone);
  SetStatusPanel(3, QString(), picNone);
  // The running site's address: a link that opens it again.
  FSiteLink = new QLabel(statusBar());
  FSiteLink->setObjectName("SiteLink");
  FSiteLink->setTextFormat(Qt::RichText);
  // This makes the link work with mouse and keyboard and lets the address be selected. QLabel does
  // not open links itself by default, which is why linkActivated arrives below.
  FSiteLink->setTextInteractionFlags(Qt::TextBrowserInteraction);
  FSiteLink->hide();
  connect(FSiteLink, &QLabel::linkActivated, this, Guarded([this] {
            // The address is read at the click and copied into the callback, because the failure
            // may be reported later, when the label may already hold another address or none.
            const QString address = SiteLinkAddress();
            // There are two ways to fail: a false result means the opener did not start, while a
            // later failure comes through the callback with its own reason.
            if (!ShellOpenWatched(address, [this, address](const QString& AWhy) { BrowserFailed(address, AWhy); }))
              BrowserFailed(address, "xdg-open could not be started (package xdg-utils)");
          }));
  // Permanent widgets stand at the right end and are not covered by the status bar's temporary
  // messages.
  statusBar()->addPermanentWidget(FSiteLink);
}

// Gives an empty string until ShowSiteLink has stored an address.
QString TMainForm::SiteLinkAddress() const { return FSiteLink->property("address").toString(); }

void TMainForm::ShowSiteLink(const QString& AAddress) {
  // The plain address is kept apart from the label's text, which holds it escaped for HTML: an "&"
  // becomes "&amp;" there and could not be opened as it stands.
  FSiteLink->setProperty("address", AAddress);
  FSiteLink->setText(AAddress.isEmpty() ? QString()
                                        : "The site runs at <a href=\"" + AAddress.toHtmlEscaped() + "\">" +
                                              AAddress.toHtmlEscaped() + "</a>");
  FSiteLink->setToolTip(AAddress);
  // An empty address is how a caller takes the link away: the text and tip are cleared and the
  // label is hidden.
  FSiteLink->setVisible(!AAddress.isEmpty());
}

void TMainForm::BrowserFailed(const QString& AAddress, const QString& AWhy) {
  // The address is repeated in the message so that the user can open it by hand.
  DialogService().MessageDlg("The browser could not open " + AAddress + ": " + AWhy + "\n\nOpen " + AAddress +
                                 " yourself; the status bar keeps the address while the site runs.",
                             mtWarning, mbOK);
}

// Timer1 and Timer4 get only their intervals here and wait for a start elsewhere; FModifiedTimer
// runs from now on and calls UpdateModifiedMark every 400 ms.
void TMainForm::BuildTimers() {
  Timer1.setInterval(5000);
  Timer4.setInterval(500);
  FModifiedTimer.setInterval(400);
  connect(&FModifiedTimer, &QTimer::timeout, this, [this] { RunSilently("UpdateModifiedMark", [this] { UpdateModifiedMark(); }); });
  FModifiedTimer.start();
  // Stopping itself makes the timer fire once per start. Five seconds after the start the last
  // panel's text is cleared, while its picture is set again to the one it has.
  connect(&Timer1, &QTimer::timeout, this, Guarded([this] {
            Timer1.stop();
            SetStatusPanel(3, QString(), FStatusPanels[3].Image);
            Timer1Tag = 0;
          }));
  connect(&Timer4, &QTimer::timeout, this, Guarded([this] {
            // Stopped first, so that the reload happens once per start. While the database thread
            // is reading, the timer is started again and asks 500 ms later, as often as needed.
            Timer4.stop();
            // The component is busy on the database thread: ask again later.
            if (ReadingAside()) return Timer4.start();
            if (FState.ProjectModel) FState.ProjectModel.Reload();
          }));
}

void TMainForm::showEvent(QShowEvent* AEvent) {
  // The stored placement is applied before the base class handles the first show, so the window
  // does not appear at one place and then jump. Later shows keep the place the user gave it.
  if (!FShown) FPlacement.Restore();
  QMainWindow::showEvent(AEvent);
  if (FShown) return;
  // Set before FormShow runs: should that show a dialog or bring another show event, the
  // first-show work is not started twice.
  FShown = true;
  RunHandler([this] { FormShow(); });
}

void TMainForm::closeEvent(QCloseEvent* AEvent) {
  // Starts as false, so if FormClose fails before it gives an answer the window stays open and no
  // work is lost by closing.
  bool close = false;
  RunHandler([&] { close = FormClose(); });
  if (close)
    AEvent->accept();
  else
    AEvent->ignore();
}
