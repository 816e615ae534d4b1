// The frame: caption, status panels, page restore, navigation, shortcuts, timers, the dock
// panels' buttons and the View menu.
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QtTest/QTest>
#include <csignal>

#include "program/panels/html/thtmltab.h"
#include <functional>
#include "libs/ui/tpropertygrid.h"
#include "libs/ui/ttreegrid.h"
#include "program/panels/tags/tuservaluesdock.h"
#include "program/panels/charts/tchartstab.h"
#include "program/panels/options/toptionstab.h"
#include "program/core/approutines.h"
#include "apptest.h"
#include "program/panels/database/tdatabasetab.h"
#include "program/panels/database/tobjecttreedock.h"
#include "program/panels/security/tsecuritytab.h"
#include "libs/platform/text/textroutines.h"
#include "program/panels/generate/tgeneratetab.h"
#include "program/panels/grids/tfieldgridrules.h"
#include "program/panels/grids/tgridpage.h"
#include "program/panels/tags/ttagdocks.h"
#include "libs/ui/tfrmchecklist.h"
#include "libs/ui/ticontable.h"

namespace {

// A stand-in xdg-open on the PATH for as long as it lives: it writes AMessage and ends with
// AExit.
class TFakeOpener {
 public:
  TFakeOpener(const QString& AFolder, const QString& AMessage, int AExit) : FPath(qgetenv("PATH")) {
    QDir().mkpath(AFolder);
    QFile script(AFolder + "/xdg-open");
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QString("#!/bin/sh\necho '%1' >&2\nexit %2\n").arg(AMessage).arg(AExit).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", (AFolder + ":").toUtf8() + FPath);
  }
  ~TFakeOpener() { qputenv("PATH", FPath); }

 private:
  QByteArray FPath;
};

class FrameTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Form = &Create();
  }
  // The Shop project open in the window (orders, the view customers, the report empty).
  void OpenShop() {
    Form->OpenProjFile(ShopProject(), true);
    ASSERT_EQ(State->ProjectName(), "Shop");
  }
  void SetCurrent(const QString& ATable, const QString& AField = QString()) {
    TZKTables tables = State->Project.Database().Tables();
    tables.SetCurrent(ATable);
    if (!AField.isEmpty()) tables.Item(ATable).Fields().SetCurrent(AField);
  }
  TMainForm* Form = nullptr;
};

}  // namespace

TEST_F(FrameTest, CaptionFollowsNameAndFile) {
  State->SetProjectName("Shop");
  Form->UpdateCaption();
  EXPECT_EQ(Form->windowTitle(), ApplicationTitle() + " - Shop");
  State->SetProjectFileName("/work/Shop.vnx");
  Form->UpdateCaption();
  EXPECT_EQ(Form->windowTitle(), ApplicationTitle() + " - Shop [Shop.vnx]");
  State->SetProjectName(QString());
  Form->UpdateCaption();
  EXPECT_EQ(Form->windowTitle(), ApplicationTitle());
}

TEST_F(FrameTest, StatusPanelsShowDatabaseTableAndField) {
  OpenShop();
  // The tree listed the objects: a table, a view and a report.
  State->ObjectNames.Delete(State->ObjectNames.IndexOf("empty"));
  State->ObjectNames.Add("empty", 5);  // shown as a custom file
  EXPECT_EQ(Form->StatusText(0), "shop.db");
  SetCurrent("orders", "id");
  Form->UpdateStatusBar(false);
  EXPECT_EQ(Form->StatusText(0), "shop.db");
  EXPECT_EQ(Form->StatusImage(0), 4);
  EXPECT_EQ(Form->StatusText(1), "orders");
  EXPECT_EQ(Form->StatusImage(1), 20);
  EXPECT_EQ(Form->StatusText(2), "id");
  EXPECT_EQ(Form->StatusImage(2), 38);  // primary key
  SetCurrent("orders", "customer");
  Form->UpdateStatusBar(false);
  EXPECT_EQ(Form->StatusImage(2), 8);

  SetCurrent("customers");  // a view without a current field
  Form->UpdateStatusBar(false);
  EXPECT_EQ(Form->StatusImage(1), 27);
  EXPECT_EQ(Form->StatusText(2), "");
  EXPECT_EQ(Form->StatusImage(2), -1);

  SetCurrent("empty");  // a custom file without fields
  Form->UpdateStatusBar(false);
  EXPECT_EQ(Form->StatusText(1), "empty");
  EXPECT_EQ(Form->StatusImage(1), 120);
  EXPECT_EQ(Form->StatusText(2), "");

  SetCurrent(QString());
  Form->UpdateStatusBar(false);
  EXPECT_EQ(Form->StatusText(1), "");
  EXPECT_EQ(Form->StatusImage(1), 20);

  Form->UpdateStatusBar(true);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Form->StatusText(i), "");
  EXPECT_EQ(Form->StatusImage(0), 4);  // pictures stay

  // No database loaded: panels 1 and 2 lose text and picture, panel 0 keeps its text.
  Form->UpdateStatusBar(false);
  State->ProjectModel.NewProject("nodb");
  State->FetchProject();
  Form->UpdateStatusBar(false);
  EXPECT_EQ(Form->StatusText(0), "shop.db");
  EXPECT_EQ(Form->StatusText(1), "");
  EXPECT_EQ(Form->StatusImage(1), -1);
  EXPECT_EQ(Form->StatusImage(2), -1);
}

TEST_F(FrameTest, SelectingInTheTreeShowsItsObjectAndFieldWithTheirPictures) {
  OpenShop();
  auto* tree = Find<TObjectTreeDock>();
  auto picture = [this](int APanel) { return Find<QLabel>(QString("StatusPicture%1").arg(APanel))->pixmap(); };
  EXPECT_FALSE(picture(0).isNull());  // the database's
  TTreeGridNode* orders = tree->FolderNode("Tables")->Child(0);
  ASSERT_EQ(orders->Text(0), "orders");
  tree->SelectNode(orders->Child(0));
  EXPECT_EQ(Form->StatusText(1), "orders");
  EXPECT_EQ(Form->StatusImage(1), picTable);
  EXPECT_EQ(Form->StatusText(2), "id");
  EXPECT_EQ(Form->StatusImage(2), picKeyField);
  EXPECT_FALSE(picture(2).isNull());
  // The view: its field grid's first row becomes the current field.
  tree->SelectNode(tree->FolderNode("Views")->Child(0));
  EXPECT_EQ(Form->StatusText(1), "customers");
  EXPECT_EQ(Form->StatusImage(1), picView);
  EXPECT_EQ(Form->StatusText(2), "id");
  // A report without fields: no current field.
  tree->SelectNode(tree->FolderNode("Reports")->Child(0));
  EXPECT_EQ(Form->StatusText(1), "empty");
  EXPECT_EQ(Form->StatusText(2), "");
  EXPECT_TRUE(picture(2).isNull());
}

TEST_F(FrameTest, PassingStatusTextClearsAfterItsTimer) {
  // Panels write through the app state.
  State->ShowPassingStatus("Upload folder is relative to wwwroot", 7);
  EXPECT_EQ(Form->StatusText(3), "Upload folder is relative to wwwroot");
  EXPECT_TRUE(Form->Timer1.isActive());
  EXPECT_EQ(Form->Timer1.interval(), 5000);
  Form->Timer1.setInterval(10);
  Form->Timer1.start();
  QTRY_COMPARE_WITH_TIMEOUT(Form->StatusText(3), QString(), 2000);
  EXPECT_EQ(Form->Timer1Tag, 0u);

  // The same writer again while the timer runs does not restart it; another writer does.
  Form->Timer1.setInterval(5000);
  Form->ShowPassingStatus("first", 7);
  QTest::qWait(1500);
  // (A coarse timer may be due anywhere from 4750 to 5250 ms after its start; the margins
  // leave room for a busy machine.)
  Form->ShowPassingStatus("again", 7);
  EXPECT_LT(Form->Timer1.remainingTime(), 4200);
  Form->ShowPassingStatus("other", 9);
  EXPECT_GT(Form->Timer1.remainingTime(), 4200);
  EXPECT_EQ(Form->Timer1Tag, 9u);
}

TEST_F(FrameTest, ShowLoadedTablesOnlyStaysTickedAsTheProjectsSetting) {
  QAction* loaded = Form->Action(actShowLoadedTablesOnly);
  EXPECT_EQ(loaded->text(), "Show &Loaded Tables Only");
  auto* view = Find<QMenu>("ViewMenu");
  emit view->aboutToShow();
  EXPECT_FALSE(loaded->isEnabled());
  EXPECT_FALSE(loaded->isChecked());
  OpenShop();
  emit view->aboutToShow();
  EXPECT_TRUE(loaded->isEnabled());
  EXPECT_FALSE(loaded->isChecked());
  // Ticked by the user, it stays ticked when the menu opens again: the project keeps it.
  loaded->trigger();
  EXPECT_TRUE(loaded->isChecked());
  emit view->aboutToShow();
  EXPECT_TRUE(loaded->isChecked());
  EXPECT_EQ(State->ProjectModel.GetSetting("ShowLoadedTablesOnly"), QVariant(true));
  loaded->trigger();
  emit view->aboutToShow();
  EXPECT_FALSE(loaded->isChecked());
  EXPECT_EQ(State->ProjectModel.GetSetting("ShowLoadedTablesOnly"), QVariant(false));
  // The setting of a project file shows when it opens.
  State->ProjectModel.SetSetting("ShowLoadedTablesOnly", "True");
  emit view->aboutToShow();
  EXPECT_TRUE(loaded->isChecked());
}

TEST_F(FrameTest, RestorePageFallsBackToTheFirstVisibleTab) {
  auto* grid = Find<QTabWidget>("pcGrid");
  grid->setTabVisible(0, false);
  Form->WMRestorePage(3);
  EXPECT_EQ(grid->currentIndex(), 3);
  Form->WMRestorePage(99);
  EXPECT_EQ(grid->currentIndex(), 1);
  grid->setTabVisible(2, false);
  Form->WMRestorePage(2);
  EXPECT_EQ(grid->currentIndex(), 1);
}

TEST_F(FrameTest, TheObjectTreeAsksForAPageByWindowMessage) {
  ASSERT_GT(Form->Handle(), 0);
  EXPECT_EQ(State->MainWindowHandle, Form->Handle());
  auto* grid = Find<QTabWidget>("pcGrid");
  EXPECT_TRUE(PostMessage(State->MainWindowHandle, WM_RESTOREPAGE, 3, 0));
  QTRY_COMPARE_WITH_TIMEOUT(grid->currentIndex(), 3, 3000);
  EXPECT_EQ(SendMessage(State->MainWindowHandle, WM_RESTOREPAGE, 42, 0), 0);
  EXPECT_EQ(grid->currentIndex(), 0);
}

TEST_F(FrameTest, F9GeneratesAllOnlyWithAnOpenProjectAndLeavesItUnchanged) {
  EXPECT_FALSE(Form->FormShortCut(Qt::Key_F9, Qt::NoModifier));
  EXPECT_FALSE(Form->FormShortCut(Qt::Key_F9, Qt::ControlModifier));
  EXPECT_NE(Form->CurrentSettingsTab(), Find<TGenerateTab>());
  // A new project and a saved one: F9 shows the Generate tab, runs with "GenAll" and leaves
  // the project as unchanged as it was, so the next New does not ask to save.
  Form->FileNew();
  EXPECT_TRUE(Form->FormShortCut(Qt::Key_F9, Qt::NoModifier));
  EXPECT_EQ(Form->CurrentSettingsTab(), Find<TGenerateTab>());
  EXPECT_FALSE(TextToBool(State->ProjectModel.GetSetting("GenAll").toString()));
  EXPECT_FALSE(State->ProjectModel.Modified());
  Form->FileNew();
  // The run itself ends at its first check (a new project has no database); nothing asked to
  // save the project.
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Please select a database first."});
  OpenShop();
  EXPECT_TRUE(Form->FormShortCut(Qt::Key_F9, Qt::NoModifier));
  EXPECT_FALSE(State->ProjectModel.Modified());
  // Ctrl+F9 keeps the last selection.
  State->ProjectModel.SetSetting("GenAll", "True");
  Form->dxBarBtnDbsClick();
  EXPECT_TRUE(Form->FormShortCut(Qt::Key_F9, Qt::ControlModifier));
  EXPECT_EQ(Form->CurrentSettingsTab(), Find<TGenerateTab>());
  EXPECT_EQ(State->ProjectModel.GetSetting("GenAll"), QVariant("True"));
  // F3 is handled only in the object tree or the table grid.
  EXPECT_FALSE(Form->FormShortCut(Qt::Key_F3, Qt::NoModifier));
  Form->show();
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
  Find<QWidget>("tvDatabase")->setFocus();
  EXPECT_TRUE(Form->FormShortCut(Qt::Key_F3, Qt::NoModifier));
  Find<QTreeWidget>("tvEvents")->setFocus();
  EXPECT_FALSE(Form->FormShortCut(Qt::Key_F3, Qt::ShiftModifier));
}

TEST_F(FrameTest, F9PressedInTheWindowRunsThroughTheShortcutHandler) {
  Form->FileNew();
  Form->show();
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
  auto* tree = Find<QWidget>("tvDatabase");
  Form->dxBarBtnDbsClick();  // moves the focus to the type's first field
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_F9);
  EXPECT_EQ(Form->CurrentSettingsTab(), Find<TGenerateTab>());
  // The shown Generate tab gives the new project its default folder under the user's folder
  // (a change of the project); the run ends at its first check.
  EXPECT_EQ(State->Project.ProjectFolder(), Find<TGenerateTab>()->BrowEditDestFolder->text());
  EXPECT_TRUE(State->Project.ProjectFolder().startsWith(GetUserFolder() + "WebSites"));
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Please select a database first."});
}

TEST_F(FrameTest, NavigationShowsTheSettingsPages) {
  auto* pages = Find<QTabWidget>("PageControl1");
  auto* grid = Find<TGridPage>();
  pages->setCurrentWidget(grid);
  Form->dxBarBtnEmailSettingsClick();
  EXPECT_FALSE(Form->GridPageShown());
  EXPECT_EQ(Form->CurrentSettingsTab(), Find<TOptionsTab>());
  EXPECT_EQ(Find<TOptionsTab>()->CurrentPage(), TOptionsTab::opEmail);
  Form->dxBarBtnStylesClick();
  EXPECT_EQ(Form->CurrentSettingsTab(), Find<THtmlTab>());
  EXPECT_EQ(Find<THtmlTab>()->CurrentPage(), THtmlTab::hpStyles);
  EXPECT_TRUE(Find<THtmlTab>()->PreviewTimer().isActive());  // the HTML tab restarts the preview
  Form->dxBarBtnSecuClick();
  EXPECT_EQ(Form->CurrentSettingsTab(), Find<TSecurityTab>());
  Form->Action(actGen)->trigger();
  EXPECT_EQ(Form->CurrentSettingsTab(), Find<TGenerateTab>());
  Form->Action(actDbs)->trigger();
  EXPECT_EQ(Form->CurrentSettingsTab(), Find<TDatabaseTab>());
  // View Tag and Edit Tag only on the Fields tab of the grid page.
  pages->setCurrentWidget(grid);
  Find<QTabWidget>("pcGrid")->setCurrentWidget(Find<QWidget>("tabFields"));
  EXPECT_TRUE(Form->Action(actEditTag)->isEnabled());
  Find<QTabWidget>("pcGrid")->setCurrentWidget(Find<QWidget>("tabTables"));
  EXPECT_FALSE(Form->Action(actViewTag)->isEnabled());
  // Tables shows the grid page with only its Tables tab, once the grid has rows.
  Form->dxBarBtnDbsClick();
  Form->dxBarBtnTablesClick();
  EXPECT_FALSE(Form->GridPageShown());
  Find<TGridPage>()->TableGridModel()->AddRow(nullptr, "Tables");
  Form->dxBarBtnTablesClick();
  EXPECT_TRUE(Form->GridPageShown());
  EXPECT_FALSE(Find<QTabWidget>("pcGrid")->isTabVisible(TGridPage::gtFields));
}

TEST_F(FrameTest, ClosingDockPanelsReleasesTheirButtons) {
  Form->show();
  QCoreApplication::processEvents();
  QAction* viewTag = Form->Action(actViewTag);
  QAction* editTag = Form->Action(actEditTag);
  auto* viewDock = Find<TViewTagDock>();
  auto* editDock = Find<TEditTagDock>();
  auto* values = Find<TUserValuesDock>();
  auto* lookup = Find<TLookupTableDock>();
  // Both tag panels are up at start, and so are their buttons.
  EXPECT_TRUE(viewTag->isChecked() && editTag->isChecked());
  // A panel tabbed behind another is not closed.
  lookup->show();
  lookup->raise();
  QCoreApplication::processEvents();
  EXPECT_TRUE(viewTag->isChecked() && editTag->isChecked());
  // View Tag closed while Edit Tag is up: the site stays, with the lookup panel.
  viewDock->close();
  EXPECT_FALSE(viewTag->isChecked());
  EXPECT_TRUE(editTag->isChecked());
  EXPECT_TRUE(lookup->isVisible());
  values->show();
  editDock->close();
  EXPECT_FALSE(editTag->isChecked());
  EXPECT_FALSE(values->isVisible());
  EXPECT_FALSE(lookup->isVisible());
  // The buttons (enabled on the Fields tab) bring the panels back; with neither tag panel up,
  // the site goes whole.
  Find<QTabWidget>("PageControl1")->setCurrentWidget(Find<TGridPage>());
  Find<QTabWidget>("pcGrid")->setCurrentWidget(Find<QWidget>("tabFields"));
  editTag->trigger();
  EXPECT_TRUE(editDock->isVisible());
  EXPECT_TRUE(editTag->isChecked());
  viewTag->trigger();
  EXPECT_TRUE(viewDock->isVisible());
  editTag->trigger();
  EXPECT_TRUE(editDock->isHidden());
  lookup->show();
  viewTag->trigger();
  EXPECT_TRUE(viewDock->isHidden());
  EXPECT_FALSE(viewTag->isChecked());
  EXPECT_FALSE(lookup->isVisible());
  EXPECT_FALSE(values->isVisible());
  Find<TObjectTreeDock>()->close();
  EXPECT_FALSE(Form->Action(actShowTView)->isChecked());
  Form->Action(actShowTView)->trigger();  // down again: the panel comes back
  EXPECT_TRUE(Find<TObjectTreeDock>()->isVisible());
}

TEST_F(FrameTest, ReturningToTheProgramReloadsOnceAfterHalfASecond) {
  // A reload starts an operation of the component, which clears its last error: a failed
  // call beforehand shows whether (and when) a reload ran.
  const auto fail = [this] {
    State->ProjectModel.SetSetting("", 1);  // "A setting needs a name"
    ASSERT_FALSE(State->ProjectModel.LastError().isEmpty());
  };
  OpenShop();
  fail();
  Form->ApplicationActivate();
  Form->ApplicationActivate();
  EXPECT_EQ(Form->Timer4.interval(), 500);
  QTest::qWait(200);
  EXPECT_FALSE(State->ProjectModel.LastError().isEmpty());  // not yet
  QTRY_VERIFY_WITH_TIMEOUT(!Form->Timer4.isActive(), 3000);
  EXPECT_TRUE(State->ProjectModel.LastError().isEmpty());
  // The second activation restarted the timer instead of queueing a second reload; leaving
  // the program again stops a pending one.
  fail();
  Form->ApplicationActivate();
  Form->ApplicationDeactivate();
  QTest::qWait(700);
  EXPECT_FALSE(State->ProjectModel.LastError().isEmpty());
}

TEST_F(FrameTest, SelectAllActsOnTheHeldPicker) {
  Form->miSelectAllClick();  // no picker: nothing happens
  TfrmCheckList list;
  list.AddHeading("Tables");
  list.AddItem("orders", false);
  list.AddItem("locked", false, -1, false);
  frmCheckList = &list;
  Form->Action(actSelectAll)->trigger();
  EXPECT_TRUE(list.Checked(1));
  EXPECT_FALSE(list.Checked(2));  // disabled items stay
  Form->Action(actUnselectAll)->trigger();
  EXPECT_FALSE(list.Checked(1));
  frmCheckList = nullptr;
}

TEST_F(FrameTest, TheMultiLanguageEditorWithoutMultiLanguageLeadsToItsOption) {
  OpenShop();
  State->Project.SetMultiLanguage(false);
  // Every entry to the editor: the Tools menu, the grids' caption buttons, the chart and HTML
  // caption rows, the User Values' Translate button. Each refuses and shows the option, its
  // row focused, wherever the window was.
  const std::pair<const char*, std::function<void()>> entries[] = {
      {"Tools", [&] { Form->Action(actMultiLangEditor)->trigger(); }},
      {"grid page", [&] { Find<TGridPage>()->ShowPropertyEditor(1); }},
      {"charts", [&] { Find<TChartsTab>()->ShowPropertyEditor(13); }},
      {"HTML", [&] { Find<THtmlTab>()->OnPropertyEditor("Site Title"); }},
      {"user values", [&] { Find<TUserValuesDock>()->dxBarBtnTranslateClick(); }},
  };
  for (const auto& [name, open] : entries) {
    SCOPED_TRACE(name);
    Form->dxBarBtnDbsClick();  // the window elsewhere, the option's row not focused
    Find<TOptionsTab>()->Grid(TOptionsTab::opGeneral)->SetFocusedRow(nullptr);
    Dialogs->Clear();
    open();
    ASSERT_EQ(Dialogs->MessageTexts().size(), 1);
    EXPECT_EQ(Dialogs->MessageTexts().last(),
              "Multi-Language is not enabled. It must be enabled if you want to use Multi-Language Property Editor to set "
              "the properties.");
    EXPECT_FALSE(Form->GridPageShown());
    EXPECT_EQ(Form->CurrentSettingsTab(), Find<TOptionsTab>());
    EXPECT_EQ(Find<TOptionsTab>()->CurrentPage(), TOptionsTab::opGeneral);
    TPropertyGrid* grid = Find<TOptionsTab>()->Grid(TOptionsTab::opGeneral);
    ASSERT_TRUE(grid->FocusedRow());
    EXPECT_EQ(grid->FocusedRow()->Caption(), "Multi-language");
  }
  // With it, the caption editor opens on the property.
  State->Project.SetMultiLanguage(true);
  const int messages = int(Dialogs->MessageTexts().size());
  Find<TGridPage>()->ShowPropertyEditor(2);
  EXPECT_EQ(Dialogs->Prompts().last().DialogClass, "TfrmCaptions");
  EXPECT_EQ(Dialogs->Prompts().last().Caption, "Multi-Language Property Editor (Field Captions)");
  EXPECT_EQ(Dialogs->MessageTexts().size(), messages);
}

TEST_F(FrameTest, ClosingTheWindowStopsTheSiteTheGenerationStarted) {
  // A site that serves from a child of the started process, as "dotnet run" does.
  TSiteProcess& site = Find<TGenerateTab>()->Run().Site();
  const QString node = QStandardPaths::findExecutable("node");
  ASSERT_FALSE(node.isEmpty());
  const QString serve = "require('http').createServer((q, r) => r.end('up')).listen(0, '127.0.0.1', function () {"
                        " console.log('port ' + this.address().port); })";
  ASSERT_TRUE(site.Start("/bin/sh", {"-c", "\"$0\" -e \"$1\" & wait", node, serve}, Home(),
                         QProcessEnvironment::systemEnvironment()))
      << site.ErrorText().toStdString();
  const qint64 pid = site.ProcessId();
  int port = 0;
  for (int i = 0; i < 200 && port == 0; ++i) {
    QTest::qWait(50);
    for (const QString& line : site.LastLines())
      if (line.startsWith("port ")) port = line.mid(5).toInt();
  }
  ASSERT_GT(port, 0) << site.LastLines().join('\n').toStdString();
  const auto answers = [port] {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    return socket.waitForConnected(2000);
  };
  ASSERT_TRUE(answers());

  EXPECT_TRUE(Form->close());
  EXPECT_FALSE(site.IsRunning());
  EXPECT_NE(::kill(pid_t(pid), 0), 0) << "the started process still runs";
  // The group is killed at once; its end reaches the socket a moment later.
  bool serves = true;
  for (int i = 0; i < 40 && serves; ++i) {
    serves = answers();
    if (serves) QTest::qWait(50);
  }
  EXPECT_FALSE(serves) << "its child still serves";
}

TEST_F(FrameTest, TheRunningSiteKeepsItsLinkInTheStatusBarUntilItStopsAndAFailingBrowserIsTold) {
  TGenerationRun& run = Find<TGenerateTab>()->Run();
  auto* link = Find<QLabel>("SiteLink");
  ASSERT_TRUE(link);
  EXPECT_FALSE(link->isVisibleTo(Form));
  ASSERT_TRUE(run.Site().Start("sleep", {"60"}, Home(), QProcessEnvironment::systemEnvironment()));
  emit run.SiteStarted("http://localhost:5123");
  EXPECT_TRUE(link->isVisibleTo(Form));
  EXPECT_EQ(link->text(), "The site runs at <a href=\"http://localhost:5123\">http://localhost:5123</a>");
  EXPECT_EQ(Form->SiteLinkAddress(), "http://localhost:5123");

  // The browser fails after it started (as it does under root without its sandbox): the
  // window says so, from the run and from the link.
  emit run.BrowserFailed("http://localhost:5123", "Running as root without --no-sandbox is not supported.");
  ASSERT_FALSE(Dialogs->MessageTexts().isEmpty());
  EXPECT_EQ(Dialogs->MessageTexts().last(),
            "The browser could not open http://localhost:5123: Running as root without --no-sandbox is not supported."
            "\n\nOpen http://localhost:5123 yourself; the status bar keeps the address while the site runs.");
  {
    TFakeOpener opener(Home() + "/bin", "no browser here", 2);
    const int before = int(Dialogs->MessageTexts().size());
    emit link->linkActivated("http://localhost:5123");
    for (int i = 0; i < 100 && Dialogs->MessageTexts().size() == before; ++i) QTest::qWait(50);
    ASSERT_EQ(Dialogs->MessageTexts().size(), before + 1);
    EXPECT_TRUE(Dialogs->MessageTexts().last().startsWith("The browser could not open http://localhost:5123: no browser here"));
  }

  run.Site().Stop();  // the site ends: its link goes
  EXPECT_FALSE(link->isVisibleTo(Form));
  EXPECT_EQ(Form->SiteLinkAddress(), "");
  EXPECT_EQ(run.SiteAddress(), "");
}

TEST_F(FrameTest, ASyncReportNoViewerOpensIsShownInTheProgram) {
  const QString report = Home() + "/Shop.sync.txt";
  {
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Synchronization of Shop with database shop\r\n\r\nTable orders: field note added\r\n");
  }
  const auto viewer = [this] { return Form->findChild<QDialog*>("SyncReportViewer"); };
  {
    // The desktop's opener starts a viewer: the program shows nothing of its own.
    TFakeOpener opener(Home() + "/ok", "", 0);
    Form->ViewSyncReport(report);
    QTest::qWait(500);
    EXPECT_EQ(viewer(), nullptr);
  }
  TFakeOpener opener(Home() + "/bin", "xdg-open: x-terminal-emulator: not found", 3);
  Form->ViewSyncReport(report);
  for (int i = 0; i < 100 && !viewer(); ++i) QTest::qWait(50);
  ASSERT_NE(viewer(), nullptr);
  EXPECT_TRUE(viewer()->isVisible());
  EXPECT_EQ(viewer()->findChild<QPlainTextEdit*>()->toPlainText(),
            "Synchronization of Shop with database shop\n\nTable orders: field note added\n");
  EXPECT_EQ(viewer()->findChild<QLabel*>("Why")->text(),
            report + " (no viewer of the desktop opened it: xdg-open: x-terminal-emulator: not found)");
}

// The field panels edit the Fields tab's focused row: a dashboard, which has no Fields tab,
// puts them away with the tab instead of leaving the last field's attributes up; the View menu
// keeps its buttons, and the panels come back with the Fields tab.
TEST_F(FrameTest, TheFieldPanelsGoAwayWithTheFieldsTab) {
  OpenShop();
  State->Project.Database().Tables().Item("empty").SetReportType("dashboard");
  Form->show();
  QCoreApplication::processEvents();
  auto* tree = Find<TObjectTreeDock>();
  auto* viewDock = Find<TViewTagDock>();
  auto* editDock = Find<TEditTagDock>();
  auto* pcGrid = Find<QTabWidget>("pcGrid");
  tree->SelectNode(tree->FolderNode("Tables")->Child(0)->Child(1));
  pcGrid->setCurrentWidget(Find<QWidget>("tabFields"));
  ASSERT_EQ(Form->StatusText(2), "customer");
  EXPECT_TRUE(viewDock->isVisible());
  EXPECT_TRUE(editDock->isVisible());
  tree->SelectNode(tree->FolderNode("Reports")->Child(0));
  ASSERT_FALSE(pcGrid->isTabVisible(TGridPage::gtFields));
  EXPECT_TRUE(viewDock->isHidden());
  EXPECT_TRUE(editDock->isHidden());
  EXPECT_TRUE(Form->Action(actViewTag)->isChecked());
  EXPECT_TRUE(Form->Action(actEditTag)->isChecked());
  tree->SelectNode(tree->FolderNode("Tables")->Child(0)->Child(1));
  pcGrid->setCurrentWidget(Find<QWidget>("tabFields"));
  EXPECT_TRUE(viewDock->isVisible());
  EXPECT_TRUE(editDock->isVisible());
  // A panel closed by the user stays closed when the tab comes back.
  viewDock->close();
  pcGrid->setCurrentWidget(Find<QWidget>("tabTable"));
  pcGrid->setCurrentWidget(Find<QWidget>("tabFields"));
  EXPECT_TRUE(viewDock->isHidden());
  EXPECT_TRUE(editDock->isVisible());
}

// Ticks clicked in the field grid of the window, field after field, all stay, in the grid and
// in the project, with the tree, the status bar and the field panels following each click.
TEST_F(FrameTest, QuickSearchTicksClickedOnSeveralFieldsAllStay) {
  OpenShop();
  Form->resize(1400, 800);
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
  auto* tree = Find<TObjectTreeDock>();
  auto* page = Find<TGridPage>();
  tree->SelectNode(tree->FolderNode("Tables")->Child(0));
  Find<QTabWidget>("pcGrid")->setCurrentWidget(Find<QWidget>("tabFields"));
  QCoreApplication::processEvents();
  TTreeGrid* grid = page->FieldGrid();
  const TZKFields fields = State->Project.Database().Tables().Item("orders").Fields();
  const auto row = [&](const QString& AName) { return page->FieldModel().FindChild(nullptr, AName, Qt::CaseSensitive); };
  for (const char* name : {"id", "customer"}) {
    const QModelIndex index = page->FieldModel().IndexOf(row(name), colQuickSearch);
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    QCoreApplication::processEvents();
  }
  for (const char* name : {"id", "customer"}) {
    EXPECT_EQ(row(name)->Text(colQuickSearch), "True") << name;
    EXPECT_TRUE(fields.Item(name).GetProperty("QuickSearch").toBool()) << name;
  }
  EXPECT_EQ(Form->StatusText(2), "customer");
}
