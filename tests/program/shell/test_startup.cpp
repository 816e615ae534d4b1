// Start-up: its order, the registry defaults, the code base, the toolbar layout, the
// arguments, and what a missing component leaves.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "program/core/approutines.h"
#include "program/shell/programstart.h"
#include "apptest.h"
#include "libs/datamodule/tdmunidac.h"
#include "program/panels/database/tdatabasetab.h"
#include "program/panels/masterdetail/tmasterdetaildock.h"
#include "libs/descriptors/tcustomscript.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "libs/platform/shell/shellroutines.h"
#include "program/panels/charts/tchartstab.h"
#include "program/panels/grids/tgridpage.h"
#include "program/panels/html/thtmltab.h"
#include "libs/ui/tcodeeditor.h"
#include "libs/ui/tpropertygrid.h"
#include "libs/ui/tqzmessageboxdlg.h"

namespace {

// The main window under construction (start-up runs inside its constructor).
TMainForm* WindowBeingBuilt() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* form = qobject_cast<TMainForm*>(w)) return form;
  return nullptr;
}

}  // namespace

TEST_F(AppTest, StartUpRunsItsStepsInOrder) {
  // The component is created after the base folder, the message box, the bar layout, the
  // grids' column positions and the auto-update values, and before the database types and
  // the chart inspector's row are filled.
  QStringList seen;
  auto create = State->CreateProjectModel;
  State->CreateProjectModel = [&] {
    TMainForm* form = WindowBeingBuilt();
    auto* grid = form->findChild<TGridPage*>();
    seen << "base=" + State->BaseFolder << QString("box=%1").arg(State->MessageBoxDlg != nullptr)
         << QString("dbtypes=%1").arg(form->findChild<TDatabaseTab*>()->DbTypes().size())
         << QString("inspector=%1").arg(form->findChild<QComboBox*>("cbChartType")->count())
         << QString("columns=%1").arg(grid->TableColumnIndex().size())
         << QString("arranged=%1").arg(form->ToolbarsArranged())
         << QString("autoupdate=%1").arg(grid->AutoUpdateValues().size())
         << QString("newid=%1").arg(State->NewId);
    return create();
  };
  TMainForm& form = Create();
  ASSERT_EQ(seen.size(), 8);
  EXPECT_TRUE(seen.at(0).endsWith("/")) << seen.at(0).toStdString();
  EXPECT_EQ(seen.mid(1), (QStringList{"box=1", "dbtypes=0", "inspector=0", "columns=48", "arranged=1",
                                      "autoupdate=1", "newid=1"}));
  EXPECT_GT(Find<TDatabaseTab>()->DbTypes().size(), 0);
  EXPECT_EQ(Find<QComboBox>("cbChartType")->count(), 16);
  ASSERT_TRUE(State->ProjectModel);
  EXPECT_TRUE(State->Project);
  EXPECT_FALSE(State->IsProjectOpen());
  EXPECT_EQ(form.windowTitle(), ApplicationTitle());
}

TEST_F(AppTest, TheWindowStartsOnTheDatabaseTabWithTheProjectCommandsOff) {
  TMainForm& form = Create();
  auto* inspector = Find<QComboBox>("cbChartType");
  EXPECT_EQ(inspector->itemText(2), "Pie 2D Chart");
  EXPECT_EQ(inspector->itemData(2).toInt(), 1005);
  // The chart inspector's Chart type row offers that list (the Charts tab is made when reached).
  auto* charts = Find<TChartsTab>();
  EXPECT_FALSE(charts->IsMade());
  auto* chartType = charts->Inspector()->RowByName("rChartType");
  EXPECT_EQ(chartType->Items().size(), 16);
  EXPECT_EQ(chartType->Items().value(2), "Pie 2D Chart");
  // The message box is set up once, with its box.
  ASSERT_NE(State->MessageBoxDlg, nullptr);
  EXPECT_TRUE(State->MessageBoxDlg->ShowAgainBox);
  EXPECT_EQ(State->MessageBoxDlg->GlyphSpacing, 5);
  // The main page control shows no tabs and starts on the settings page's Database tab.
  auto* pages = Find<QTabWidget>("PageControl1");
  auto* settings = Find<QTabWidget>("pcSettings");
  EXPECT_FALSE(pages->tabBar()->isVisibleTo(&form));
  EXPECT_FALSE(form.GridPageShown());
  EXPECT_EQ(form.CurrentSettingsTab(), Find<TDatabaseTab>());
  EXPECT_FALSE(settings->isTabVisible(settings->indexOf(Find<QWidget>("tabSpare"))));
  EXPECT_EQ(settings->tabText(settings->indexOf(Find<QWidget>("tabASP"))), "ASP.NET");
  for (TActionId id : {actViewTag, actEditTag, actRelationships, actSave, actSaveAs, actSaveCopy, actClose})
    EXPECT_FALSE(form.Action(id)->isEnabled()) << form.Action(id)->objectName().toStdString();
  for (TActionId id : {actNew, actOpen, actHistory}) EXPECT_TRUE(form.Action(id)->isEnabled());
  EXPECT_TRUE(form.Action(actShowTView)->isChecked());
  EXPECT_EQ(form.Action(actSaveAs)->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  EXPECT_EQ(form.Action(actCode)->property("ImageIndex").toInt(), 42);
  EXPECT_EQ(form.Action(actHelpAbout)->toolTip(), "Corvane v2020.0.9");
}

TEST_F(AppTest, RegistryDefaultsAndStoredValues) {
  TSettingsStore& s = AppSettings();
  s.WriteString("Tables", "DefaultRowHeight", "30");
  s.WriteString("Fields", "DefaultRowHeight", "30");
  {
    // Empty registry otherwise: every value takes its default.
    TMainForm& form = Create();
    EXPECT_EQ(State->ScrollbarMode, 0);
    EXPECT_FALSE(form.Action(actWordWrap)->isChecked());
    EXPECT_EQ(State->BaseFolder, DefaultBaseFolder() + "/");
    EXPECT_TRUE(form.UpdateCheck().Started());
    EXPECT_EQ(form.UpdateCheck().Tag(), -1);  // "UpdateTemplateOnStart" defaults to "True"
    EXPECT_EQ(Find<TGridPage>()->AutoUpdateValues(), QStringList{""});
    EXPECT_FALSE(s.ValueExists("Tables", "DefaultRowHeight"));
    EXPECT_FALSE(s.ValueExists("Fields", "DefaultRowHeight"));
  }
  Window.reset();
  s.WriteString("Settings\\General", "ScrollbarMode", "Hybrid");
  s.WriteBool("Settings\\General", "WordWrap", true);
  s.WriteString("Settings\\General", "GitPath", Home() + "/base");
  s.WriteString("Settings\\General", "UpdateTemplateOnStart", "0");
  s.WriteString("Settings\\General", "AutoUpdateValues", "CurrentDate,CurrentUserID");
  TMainForm& form = Create();
  EXPECT_EQ(State->ScrollbarMode, 3);
  EXPECT_TRUE(form.Action(actWordWrap)->isChecked());
  EXPECT_EQ(State->BaseFolder, Home() + "/base/");
  EXPECT_EQ(form.UpdateCheck().Tag(), 0);
  EXPECT_EQ(Find<TGridPage>()->AutoUpdateValues(), (QStringList{"", "CurrentDate", "CurrentUserID"}));
  Window.reset();
  // A mode name outside the four (or in another letter case) leaves the mode unchanged.
  State->ScrollbarMode = 0;
  s.WriteString("Settings\\General", "ScrollbarMode", "hybrid");
  Create();
  EXPECT_EQ(State->ScrollbarMode, 0);
}

TEST_F(AppTest, CodeBaseTreeFromTheBaseFolder) {
  QDir().mkpath(Home() + "/base/src");
  QFile f(Home() + "/base/src/aspnetcodebase.xml");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<corvane.codebase><customscripts type=\"Server\" desc=\"Server Events\" name=\"srv\">"
          "<scriptcode type=\"Global\" desc=\"Global\" name=\"g\">"
          "<scripts for=\"All Pages\" id=\"global\"><script name=\"Page_Loading\"/>"
          "<script name=\"Page_Rendering\"/></scripts></scriptcode></customscripts>"
          "<customscripts type=\"Client\" desc=\"Client Scripts\"/>"
          "<Code ScriptType=\"Server\" CodeType=\"Global\" Name=\"Page_Loading\" Language=\"C#\">x</Code>"
          "</corvane.codebase>");
  f.close();
  AppSettings().WriteString("Settings\\General", "GitPath", Home() + "/base");
  Create();
  ASSERT_NE(State->CodeBase, nullptr);  // held for the Code tab's default code
  EXPECT_EQ(State->CodeBase->Code()->Count(), 1);
  auto* events = Find<QTreeWidget>("tvEvents");
  ASSERT_EQ(events->topLevelItemCount(), 2);
  QTreeWidgetItem* server = events->topLevelItem(0);
  // Families and groups are captioned by their description, sets by "for", leaves by name.
  EXPECT_EQ(server->text(0), "Server Events");
  EXPECT_EQ(server->child(0)->text(0), "Global");
  QTreeWidgetItem* set = server->child(0)->child(0);
  EXPECT_EQ(set->text(0), "All Pages");
  EXPECT_FALSE(set->data(0, Qt::UserRole).isValid());
  QTreeWidgetItem* leaf = set->child(1);
  EXPECT_EQ(leaf->text(0), "Page_Rendering");
  const TCustomScript script = leaf->data(0, Qt::UserRole).value<TCustomScript>();
  EXPECT_EQ(script.ScriptType, "Server");
  EXPECT_EQ(script.ScriptCodeType, "Global");
  EXPECT_EQ(script.ScriptID, "global");
  EXPECT_EQ(script.ScriptName, "Page_Rendering");
  EXPECT_TRUE(server->isExpanded());
  EXPECT_EQ(events->currentItem(), server);
  EXPECT_EQ(events->topLevelItem(1)->text(0), "Client Scripts");

  // A file of another root, or none at all: an empty Code tab, and start-up goes on.
  Window.reset();
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("<codebase><customscripts desc=\"Server Events\"/></codebase>");
  f.close();
  Create();
  EXPECT_EQ(Find<QTreeWidget>("tvEvents")->topLevelItemCount(), 0);
  EXPECT_EQ(State->CodeBase, nullptr);
  Window.reset();
  f.remove();
  Create();
  EXPECT_EQ(Find<QTreeWidget>("tvEvents")->topLevelItemCount(), 0);
  EXPECT_GT(Find<TDatabaseTab>()->DbTypes().size(), 0);
}

TEST_F(AppTest, CodeBaseOfTheProgramsBaseFolderLoads) {
  Create();  // the default base folder: the source's basefolder/
  ASSERT_NE(State->CodeBase, nullptr);
  auto* events = Find<QTreeWidget>("tvEvents");
  ASSERT_GT(events->topLevelItemCount(), 0);
  EXPECT_EQ(events->topLevelItem(0)->text(0), "Server Events");
}

TEST_F(AppTest, TheThemesOfTheProgramsBaseFolderAndTheEditorFontsForTheScreen) {
  Create();
  // The HTML tab's pages are made when it is reached, with what the start asked of them.
  EXPECT_FALSE(Find<THtmlTab>()->IsMade());
  ASSERT_NE(Find<THtmlTab>()->Theme(), nullptr);
  auto* themes = Find<QComboBox>("cbTheme");
  ASSERT_EQ(themes->count(), 3);
  EXPECT_EQ(themes->itemText(0), "Forest");
  auto* grid = Find<TPropertyGrid>("vgTheme");
  EXPECT_NE(grid->RowByName("ThemePrimary"), nullptr);
  for (const char* editor : {"mmStyles", "mmUserStyles"})
    EXPECT_EQ(Find<TCodeEditor>(editor)->EditorFont().pixelSize(), ScaleForDpi(13)) << editor;
  EXPECT_EQ(grid->font().pixelSize(), ScaleForDpi(13));
  // Help > About shows the about box of the program's version.
  QString title, name;
  Dialogs->AnswerDialog([&](QDialog& ADlg) {
    title = ADlg.windowTitle();
    name = ADlg.findChild<QLabel*>("lblApplicationName")->text();
    return int(QDialog::Accepted);
  });
  Window->HelpAbout();
  EXPECT_EQ(title, "About Corvane");
  EXPECT_EQ(name, "Corvane v" + State->VersionText);
}

TEST_F(AppTest, WithoutTheComponentTheWindowOpensAndNoUpdateCheckStarts) {
  testsupport::UnregisterProjectModel();
  TMainForm& form = Create();
  ASSERT_EQ(Dialogs->MessageTexts().size(), 1);
  EXPECT_TRUE(Dialogs->MessageTexts().first().startsWith("Class not registered"))
      << Dialogs->MessageTexts().first().toStdString();
  EXPECT_EQ(Dialogs->Prompts().first().Type, mtError);
  EXPECT_FALSE(State->ProjectModel);
  EXPECT_FALSE(State->Project);
  EXPECT_FALSE(form.UpdateCheck().Started());
  EXPECT_GT(Find<TDatabaseTab>()->DbTypes().size(), 0);  // start-up went on
  // Later project commands fail with a message, and the program keeps running.
  form.Action(actNew)->trigger();
  ASSERT_EQ(Dialogs->MessageTexts().size(), 2);
  EXPECT_EQ(Dialogs->MessageTexts().last(), "The project-model component is not available.");
  EXPECT_FALSE(State->HasProject());
}

TEST_F(AppTest, ToolbarsSideBySideOnFirstStartThenStoredLayout) {
  EXPECT_FALSE(HasToolbarLayout());
  const QList<QStringList> rows = {{"Main"}, {"Project", "Settings", "Options"}, {"EditTag", "ViewAs"}};
  {
    TMainForm& form = Create();
    EXPECT_TRUE(form.ToolbarsArranged());
    form.show();
    QCoreApplication::processEvents();
    // The bars of each row after the first sit side by side in one line.
    for (int row = 1; row < 3; ++row) {
      QList<QToolBar*> bars;
      for (const QString& name : rows.at(row)) bars << Find<QToolBar>(name);
      for (int i = 1; i < bars.size(); ++i) {
        EXPECT_EQ(bars.at(i)->y(), bars.at(0)->y());
        EXPECT_GE(bars.at(i)->x(), bars.at(i - 1)->x() + bars.at(i - 1)->width());
      }
      EXPECT_GT(bars.at(0)->y(), Find<QToolBar>(rows.at(row - 1).first())->y());
    }
    // The user moves a bar; the layout is kept at the end.
    form.addToolBar(Qt::LeftToolBarArea, Find<QToolBar>("Settings"));
  }
  Window.reset();
  EXPECT_TRUE(HasToolbarLayout());
  TMainForm& form = Create();
  EXPECT_FALSE(form.ToolbarsArranged());
  EXPECT_EQ(form.toolBarArea(Find<QToolBar>("Settings")), Qt::LeftToolBarArea);
  // The fixed bars may not be docked elsewhere.
  EXPECT_FALSE(form.dxBarManager1Docking("Main"));
  EXPECT_FALSE(form.dxBarManager1Docking("EditTag"));
  EXPECT_TRUE(form.dxBarManager1Docking("Project"));
  EXPECT_EQ(Find<QToolBar>("Main")->allowedAreas(), Qt::TopToolBarArea);
}

namespace {

// The toolbar actions that a bar has hidden behind its overflow arrow.
QStringList Overflowing(const QList<QToolBar*>& ABars) {
  QStringList hidden;
  for (QToolBar* bar : ABars)
    for (QAction* action : bar->actions())
      if (action->isVisible() && !bar->widgetForAction(action)->isVisible()) hidden << action->objectName();
  return hidden;
}

}  // namespace

TEST_F(AppTest, TheFirstStartFitsElevenHundredPixelsWithEveryButtonPictured) {
  TMainForm& form = Create();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // (The offscreen screen is smaller; the first show fits the window to it.)
  form.resize(1100, 750);
  QCoreApplication::processEvents();
  ASSERT_EQ(form.width(), 1100);
  // The main window's own bars (the panels' bars stand in their docks).
  const QList<QToolBar*> bars = form.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(bars.size(), 6);
  int buttons = 0;
  for (QToolBar* bar : bars) {
    EXPECT_TRUE(bar->isVisible()) << bar->objectName().toStdString();
    for (QAction* action : bar->actions()) {
      if (!action->isVisible()) continue;
      ++buttons;
      EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
      EXPECT_GE(action->property("ImageIndex").toInt(), 0) << action->objectName().toStdString();
    }
  }
  EXPECT_EQ(buttons, 20);
  EXPECT_EQ(Overflowing(bars), QStringList());
  // The master/detail panel is shown with room for its list.
  auto* masterDetail = Find<TMasterDetailDock>();
  EXPECT_TRUE(masterDetail->isVisible());
  EXPECT_GE(masterDetail->height(), 100);
  // Captions beside the pictures would not fit: the check above sees an overflow.
  form.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  QCoreApplication::processEvents();
  EXPECT_NE(Overflowing(bars), QStringList());
}

TEST_F(AppTest, ArgumentsAreJoinedWithBlanksAndOnlyAnExistingVnxOpens) {
  EXPECT_EQ(JoinArguments({"/tmp/My", "Shop.vnx"}), "/tmp/My Shop.vnx");
  EXPECT_EQ(JoinArguments({" a ", "b"}), "a  b");
  EXPECT_EQ(JoinArguments({}), "");

  const QString path = ProjectsFile("My Shop.vnx", testsupport::ProjectXml("MyShop"));
  {
    TMainForm& form = Create(path.split(' '));
    form.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(State->ProjectName(), "MyShop");
    EXPECT_EQ(State->ProjectFileName(), path);
    EXPECT_TRUE(State->IsProjectOpen());
    EXPECT_TRUE(form.RecentProjects().isEmpty());  // not added to the recent list here
  }
  Window.reset();
  const QString other = ProjectsFile("notes.txt", testsupport::ProjectXml("Notes"));
  for (const QStringList& args : {QStringList{other}, QStringList{Home() + "/missing.vnx"}}) {
    Dialogs->Clear();
    TMainForm& form = Create(args);
    form.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(State->HasProject());
    EXPECT_FALSE(State->IsProjectOpen());
    EXPECT_TRUE(Dialogs->Prompts().isEmpty());
    Window.reset();
  }
}

TEST_F(AppTest, TheProgramStartsTheWindowAndThenTheDataModule) {
  // Start-up runs inside the window's constructor: the data module is not there yet.
  bool moduleDuringStartUp = true;
  auto create = State->CreateProjectModel;
  State->CreateProjectModel = [&] {
    moduleDuringStartUp = State->dmUniDac != nullptr;
    return create();
  };
  Window = StartProgram(*State, {});
  ASSERT_TRUE(Window);
  EXPECT_FALSE(moduleDuringStartUp);
  ASSERT_TRUE(State->dmUniDac);
  EXPECT_FALSE(State->dmUniDac->Connected());  // opened per use
  EXPECT_EQ(ApplicationTitle(), "Corvane 2020");
  EXPECT_EQ(Window->windowTitle(), "Corvane 2020");
  // The module works for the program's own statements.
  const QString db = ProjectsFile("probe.db", {});  // an empty file is an empty database
  State->dmUniDac->Open("SQLite", "", "", "", "", db);
  EXPECT_TRUE(State->dmUniDac->Connected());
  State->dmUniDac->Close();
}
