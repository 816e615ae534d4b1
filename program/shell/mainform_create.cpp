// Creating, showing, closing and destroying the main window.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QToolBar>

#include "program/core/approutines.h"
#include "program/panels/html/thtmltab.h"
#include "program/shell/mainform.h"
#include "program/panels/table/ttabletab.h"
#include "program/panels/options/toptionstab.h"
#include "program/panels/database/tdatabasetab.h"
#include "program/panels/database/tobjecttreedock.h"
#include "program/panels/database/tviewstatements.h"
#include "program/panels/security/tsecuritytab.h"
#include "program/panels/masterdetail/tmasterdetaildock.h"
#include "program/core/tcssbuild.h"
#include "program/panels/generate/generationtools.h"
#include "program/panels/generate/tgeneratetab.h"
#include "libs/platform/registry/tmrulist.h"
#include "libs/platform/registry/tregistry.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "libs/platform/shell/shellroutines.h"
#include "libs/platform/text/textroutines.h"
#include "program/panels/grids/tgridpage.h"
#include "program/panels/tags/ttagdocks.h"
#include "libs/ui/tamcustomaboutdialog.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/ticontable.h"
#include "libs/ui/tqzmessageboxdlg.h"

namespace {

const QString kGeneral = QStringLiteral("Settings\\General");

QString MenuKey() { return AppSettings().RootPath() + QStringLiteral("Menu"); }

}  // namespace

void TMainForm::FormCreate() {
  TSettingsStore& settings = AppSettings();

  // 1. Scroll-bar mode: only one of the four names, compared exactly, changes the mode.
  const QString mode = settings.ReadString(kGeneral, "ScrollbarMode", "Default");
  if (TAppState::ScrollbarModes().contains(mode))
    FState.ScrollbarMode = int(TAppState::ScrollbarModes().indexOf(mode));

  // 2. Caption; the options tab's caption and show event. (The fixed tables of steps 6, 7, 9,
  // 15, 16 and 25 are the app state's own.)
  setWindowTitle(ApplicationTitle());
  Action(actHelpAbout)->setData(QStringLiteral("About Corvane"));
  pcSettings->setTabText(pcSettings->indexOf(FOptionsTab), QStringLiteral("ASP.NET"));
  connect(pcSettings, &QTabWidget::currentChanged, this, [this](int AIndex) {
    if (pcSettings->widget(AIndex) == FOptionsTab) RunHandler([this] { TabASPShow(); });
  });

  // 3. Pages.
  pcSettings->setTabVisible(pcSettings->indexOf(tabSpare), false);
  pcSettings->setCurrentWidget(FDatabaseTab);

  // 4. The one image list: the settings page control's tabs (the panels picture their own).
  const std::pair<QWidget*, int> tabPictures[] = {{FDatabaseTab, picDatabase}, {FOptionsTab, picAspNetSettings},
                                                  {FHtmlTab, picHtml},         {FSecurityTab, picSecurity},
                                                  {FGenerateTab, picGenerate}};
  for (const auto& [tab, picture] : tabPictures) pcSettings->setTabIcon(pcSettings->indexOf(tab), ProgramIcon(picture));

  // 10. About box.
  Action(actHelpAbout)->setToolTip(QStringLiteral("Corvane v") + FState.VersionText);
  AMCustomAboutDialog1 = new TAMCustomAboutDialog(this);
  AMCustomAboutDialog1->Caption = QStringLiteral("About Corvane");
  AMCustomAboutDialog1->AppName = QStringLiteral("Corvane v") + FState.VersionText;
  AMCustomAboutDialog1->Copyright = settings.ReadString(kGeneral, "Copyright", AMCustomAboutDialog1->Copyright);
  AMCustomAboutDialog1->Icon = windowIcon();

  // 11. Hidden buttons; the master/detail panel shown.
  Action(actPackageManager)->setVisible(false);
  Action(actMasterDetail)->setVisible(false);
  FMasterDetail->setVisible(true);

  // 12.
  FGridPage->LoadAutoUpdateValues();

  // 13.
  for (TActionId id : {actReportSettings, actReportFieldSettings, actReportColors, actCompatibility})
    Action(id)->setVisible(false);

  // 14. The message box (the show-again flags of step 15 start switched on).
  auto* messageBox = new TqzMessageBoxDlg(this);
  messageBox->GlyphSpacing = 5;
  messageBox->ShowAgainBox = true;
  FState.MessageBoxDlg = messageBox;

  // 17. The window starts with no project.
  FState.ObjectNames.Clear();
  FState.SetProjectName(QString());
  FState.SetProjectFileName(QString());
  FState.DatabaseName.clear();
  FRecentProjects = TMRUList(settings, "ProjectMRUList", 10).Items().mid(0, 10);

  // 18. The main page control without tabs, on its settings page; panels and buttons.
  PageControl1->tabBar()->hide();
  PageControl1->setCurrentWidget(tsSettings);
  FEditTag->setVisible(true);
  FLookupTable->setVisible(false);
  FUserValues->setVisible(false);
  // The View Tag and Edit Tag buttons are down while their panels are shown.
  Action(actViewTag)->setChecked(!FViewTag->isHidden());
  Action(actEditTag)->setChecked(!FEditTag->isHidden());
  Action(actTableSpecific)->setChecked(FTableTab->OptionsShown());
  for (TActionId id : {actViewTag, actEditTag, actTableSpecific, actMasterDetail, actReportFieldSettings,
                       actXmlSettings, actRelationships})
    Action(id)->setEnabled(false);

  // 19. Bar layout and grid column positions.
  settings.DeleteValue("Tables", "DefaultRowHeight");
  LoadToolbarLayout();
  FGridPage->UpdateTableGridIndexes();
  settings.DeleteValue("Fields", "DefaultRowHeight");
  FGridPage->UpdateFieldGridIndexes();

  // 20. Base folder.
  FState.BaseFolder = settings.ReadString(kGeneral, "GitPath", DefaultBaseFolder());
  FState.BaseFolder.replace('\\', '/');
  if (!FState.BaseFolder.endsWith('/')) FState.BaseFolder += '/';

  // 21. Node. Reading node's version from its file takes longer than the rest of the start,
  // and nothing shown needs it: it is read aside and the choice made once it is known, unless
  // a project opened meanwhile named its own node folder.
  FState.NodeFolder.clear();
  auto usable = std::make_shared<QString>();
  FNodeLookup.reset(QThread::create([usable, candidates = NodeFolderCandidates()] { *usable = FirstUsableNodeFolder(candidates); }));
  connect(FNodeLookup.get(), &QThread::finished, this, [this, usable] {
    const QString folder = TakeNodeFolder(FState, *usable);
    if (!FState.NodeFolder.isEmpty()) return;
    FState.NodeFolder = folder;
    if (!folder.isEmpty()) CheckNodeFolder(folder);
  });
  FNodeLookup->start();

  // The generation run reaches the window through these.
  TGenerationRun& run = FGenerateTab->Run();
  run.SetStatusText = [this](const QString& AText) { SetStatusPanel(3, AText, -1); };
  // The console closes soon after the site has started: the status bar keeps its address
  // until the site stops, and a browser that fails is told.
  connect(&run, &TGenerationRun::SiteStarted, this, [this](const QString& AAddress) { ShowSiteLink(AAddress); });
  connect(&run, &TGenerationRun::SiteStopped, this, [this] { ShowSiteLink(QString()); });
  connect(&run, &TGenerationRun::BrowserFailed, this,
          [this](const QString& AAddress, const QString& AWhy) { RunHandler([&] { BrowserFailed(AAddress, AWhy); }); });
  // A view's statement as the database holds it ("" when it cannot be read).
  run.ReadViewStatement = [this](const QString& AName) {
    QString name = AName, sql;
    return FViews && FViews->DoView(QStringLiteral("SHOW"), name, sql) ? sql : QString();
  };
  run.StyleBuild = [this](TGenerationRun& ARun) {
    const bool goOn = RunStyleBuild(
        FState.Model(), FState.BaseFolder, FState.NodeFolder, ARun.ProjectFolder(),
        [&ARun](const QString& ALine, bool AError) { ARun.AddLine(ALine, AError ? ftError : ftNormal); },
        [&ARun] {
          ARun.CheckGenerationAborted();
          return false;
        });
    if (!goOn) ARun.EndSilently();
  };
  run.FocusControl = [this](TFocusTarget ATarget) {
    // The upload folder is on the options tab; the security boxes only when the settings
    // page is shown (the Security tab brings them with its settings).
    if (ATarget == TFocusTarget::UploadFolder) {
      ShowSettingsPage(FOptionsTab);
      FOptionsTab->FocusTarget(ATarget);
      return;
    }
    if (PageControl1->currentWidget() == tsSettings) ShowSettingsPage(FSecurityTab);
  };

  // 22. Preview: any failure only leaves it off. The HTML tab's pages are made when it is first
  // shown or reached; what the start asks of them waits for that.
  FHtmlTab->WhenMade([tab = FHtmlTab] { tab->SetUpPreview(); });

  // 23. First start: toolbars side by side.
  if (!HasToolbarLayout()) ArrangeToolbars();

  // 24. Code base, themes.
  FGridPage->LoadCodeBase();
  // A base folder without its theme files is reported; the window opens all the same.
  RunHandler([this] { FHtmlTab->LoadThemesWhenMade(); });

  // 25. Menu editor ids, word wrap.
  FState.NewId = 1;
  const bool wrap = settings.ReadBool(kGeneral, "WordWrap", false);
  Action(actWordWrap)->setChecked(wrap);
  FGridPage->SetWordWrap(wrap);

  // 26. The project-model component; without it the window still opens.
  const bool created = RunHandler([this] {
    FState.ProjectModel = FState.CreateProjectModel();
    FState.ProjectModel.SetOwnerWindow(Handle());
    FState.FetchProject();
  });
  if (!created) {
    FState.ProjectModel = TZK();
    FState.FetchProject();
  }

  // 27. Database types.
  FDatabaseTab->FillDbTypes();

  // 28. Font sizes for the screen.
  FGridPage->SetEditorPixelSize(ScaleForDpi(13));
  FHtmlTab->WhenMade([tab = FHtmlTab, pixels = ScaleForDpi(13)] { tab->SetEditorPixelSize(pixels); });

  // 29. Chart types of the chart inspector.
  FGridPage->LoadChartTypes();

  // 30. Update check.
  FUpdateCheck.OnStatusPanel = [this](const QString& AText) { SetStatusPanel(3, AText, FStatusPanels[3].Image); };
  if (IsInternetConnected(FState.ProjectModel))
    StartUpdateCheck(TextToBool(settings.ReadString(kGeneral, "UpdateTemplateOnStart", "True")) ? -1 : 0);

  UpdateActions();
}

void TMainForm::ArrangeToolbars() {
  setUpdatesEnabled(false);
  // Any failure only leaves the bars where they are.
  RunSilently("ArrangeToolbars", [this] {
    for (int row = 0; row < 3; ++row)
      for (QToolBar* bar : FToolbarRows[row]) removeToolBar(bar);
    for (int row = 0; row < 3; ++row) {
      if (row > 0) addToolBarBreak(Qt::TopToolBarArea);
      for (QToolBar* bar : FToolbarRows[row]) {
        addToolBar(Qt::TopToolBarArea, bar);
        bar->show();
      }
    }
    FToolbarsArranged = true;
  });
  setUpdatesEnabled(true);
}

bool TMainForm::LoadToolbarLayout() {
  TRegistry reg(HKEY_CURRENT_USER);
  if (!reg.OpenKeyReadOnly(MenuKey())) return false;
  if (!reg.ValueExists("State")) return false;
  return restoreState(reg.ReadBinaryData("State"));
}

void TMainForm::SaveToolbarLayout() {
  TRegistry reg(HKEY_CURRENT_USER);
  if (reg.OpenKey(MenuKey(), true)) reg.WriteBinaryData("State", saveState());
}

void TMainForm::FormShow() {
  FGridPage->ShowFirstChartTab();
  ShowDatabaseTab();
  FDatabaseTab->TakeFocus();
  PageControl1Change();
  if (FArguments.isEmpty()) return;
  const QString file = JoinArguments(FArguments);
  if (QFileInfo(file).suffix().toLower() == "vnx" && QFileInfo(file).isFile()) OpenProjFile(file, true);
}

bool TMainForm::FormClose() {
  if (!CloseProj(true)) return false;
  // The site the last generation started goes with the program.
  FGenerateTab->Run().Site().Stop();
  return true;
}

void TMainForm::FormDestroy() {
  if (FDestroyed) return;
  FDestroyed = true;
  qApp->removeEventFilter(this);
  if (FShown) FPlacement.Save();
  SaveToolbarLayout();
  // The recent list keeps its first 10 entries.
  TMRUList mru(AppSettings(), "ProjectMRUList", 10);
  mru.Clear();
  const QStringList keep = FRecentProjects.mid(0, 10);
  for (int i = int(keep.size()) - 1; i >= 0; --i) mru.Add(keep.at(i));
  FState.ObjectNames.Clear();
  FState.PreviewHtml.clear();
  FState.ThemeScss.clear();
  FState.CodeBase.reset();
  FState.Project = TZKProject();
  FState.ProjectModel = TZK();
  if (FState.MessageBoxDlg && FState.MessageBoxDlg->parent() == this) FState.MessageBoxDlg = nullptr;
}
