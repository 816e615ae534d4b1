// Start-up: its order, the fixed tables, the registry defaults, the database types, the
// toolbar layout, and what a missing component leaves.
#include <QComboBox>
#include <QDockWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "app/approutines.h"
#include "app/charttypes.h"
#include "apptest.h"
#include "descriptors/tcustomscript.h"
#include "platform/registry/tsettingsstore.h"
#include "platform/shell/shellroutines.h"
#include "ui/tqzmessageboxdlg.h"

namespace {

// Builds the main window under prepared conditions, such as stored settings, a base folder, an
// ODBC driver list, command line arguments or a component factory that fails, and checks what
// start-up made of them. Conditions are normally set before Create(), because start-up reads them
// while the window is built. A test that needs a second start ends the first window with
// Window.reset(), which also stores the toolbar layout. The fixed tables, MainForm, ProjectModel
// and CodeBase are globals that start-up fills, so tests read them directly or through the window.
QStringList Items(QComboBox* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
  return out;
}

// An ODBC driver registry of our own for the driver checks.
class OdbcIni {
 public:
  // ODBCSYSINI names the folder that holds odbcinst.ini, not the file itself. The old value is
  // kept before it is replaced, and the object has to live until the drivers have been looked up.
  // The file is closed when f goes out of scope, so its content is on the disk by then.
  explicit OdbcIni(const QString& AContent) {
    FOld = qgetenv("ODBCSYSINI");
    QFile f(FDir.path() + "/odbcinst.ini");
    f.open(QIODevice::WriteOnly);
    f.write(AContent.toUtf8());
    qputenv("ODBCSYSINI", FDir.path().toUtf8());
  }
  // The body runs before the members are destroyed, so the variable is put back while the
  // temporary folder still exists.
  ~OdbcIni() { qputenv("ODBCSYSINI", FOld); }
  QString Dir() const { return FDir.path(); }

 private:
  QTemporaryDir FDir;
  QByteArray FOld;
};

}  // namespace

TEST_F(AppTest, StartUpRunsItsStepsInOrder) {
  // The component is created after the fixed tables, the base folder and the message box,
  // and before the database types and the chart inspector's row are filled.
  QStringList seen;
  // The factory is called in the middle of Create(), so it serves as a probe of how far start-up
  // has come. Create() has not returned yet, which is why the window is reached through MainForm.
  SetProjectModelFactory([&] {
    // The order of the entries fixes the indexes used below: 0 is the chart count, 1 the base
    // folder, 2 to 9 the rest. Booleans are printed as 0 or 1.
    seen << QString("charts=%1").arg(ChartTypes.size()) << "base=" + BaseFolder
         << QString("box=%1").arg(MessageBoxDlg != nullptr)
         << QString("flags=%1").arg(ShowAgainFlags[1] && ShowAgainFlags[50])
         << QString("dbtypes=%1").arg(MainForm->cbDbType->count())
         << QString("inspector=%1").arg(MainForm->cbChartType->count())
         << QString("columns=%1").arg(MainForm->TableColumnIndex.size())
         << QString("arranged=%1").arg(MainForm->ToolbarsArranged)
         << QString("autoupdate=%1").arg(MainForm->cbAutoUpdateValue->count())
         << QString("newid=%1").arg(MainForm->FNewId);
    return std::make_unique<TFakeProjectModel>(State);
  });
  TMainForm& form = Create();
  ASSERT_EQ(seen.size(), 10);
  EXPECT_EQ(seen.at(0), "charts=16");
  // The folder differs between machines, so only its closing slash is compared.
  EXPECT_TRUE(seen.at(1).endsWith("/")) << seen.at(1).toStdString();
  EXPECT_EQ(seen.mid(2), (QStringList{"box=1", "flags=1", "dbtypes=0", "inspector=0", "columns=48",
                                      "arranged=1", "autoupdate=1", "newid=1"}));
  // The probe saw both lists empty; now they are filled, which places that step after the
  // component's creation.
  EXPECT_GT(form.cbDbType->count(), 0);
  EXPECT_EQ(form.cbChartType->count(), 16);
  ASSERT_NE(Project, nullptr);
  EXPECT_EQ(form.FNewId, 1);
  EXPECT_EQ(form.windowTitle(), ApplicationTitle());
}

TEST_F(AppTest, FixedTablesOfStartUp) {
  TMainForm& form = Create();
  EXPECT_EQ(ValidationCodes[0], "");
  EXPECT_EQ(ValidationNames[0], "(None)");
  EXPECT_EQ(ValidationCodes[8], "CREDITCARD");
  EXPECT_EQ(ValidationNames[10], "US Phone Number");
  // The four texts are joined, so the result is empty only if every one of them is. Slots 5 and 6
  // are unused places inside the parallel tables.
  EXPECT_EQ(ValidationCodes[5] + ValidationNames[5] + ValidationCodes[6] + ValidationNames[6], "");
  EXPECT_EQ(ValidationCodes[14], "REGEX");
  EXPECT_EQ(ValidationNames[14], "Regular Expression");

  EXPECT_EQ(DateFormats.size(), 24);
  EXPECT_EQ(DateFormats.value(3), "Time(AM/PM)");
  // value() also returns an empty string for a missing key. contains() is needed to tell that 8 is
  // present with an empty text, while 18 is absent.
  EXPECT_TRUE(DateFormats.contains(8));
  EXPECT_EQ(DateFormats.value(8), "");
  EXPECT_EQ(DateFormats.value(117), "dmyHi");
  EXPECT_FALSE(DateFormats.contains(18));

  // The order matters, not just the content: it is the order of the chart box. Position 2 holds
  // 1005, which is why item 2 carries 1005 as its data below.
  EXPECT_EQ(ChartTypes, (QList<int>{1001, 1004, 1005, 1002, 1003, 1006, 2001, 2002, 2003, 2004,
                                    3001, 3003, 3004, 4001, 4021, 4031}));
  // The chart types without the six that begin with 1; the combination and dual-axis lists narrow
  // this one further.
  EXPECT_EQ(MultiSeriesChartTypes,
            (QList<int>{2001, 2002, 2003, 2004, 3001, 3003, 3004, 4001, 4021, 4031}));
  EXPECT_EQ(CombinationChartTypes, (QList<int>{4001, 4021, 4031}));
  EXPECT_EQ(DualYChartTypes, (QList<int>{4031}));
  EXPECT_EQ(form.cbChartType->itemText(2), "Pie 2D Chart");
  EXPECT_EQ(form.cbChartType->itemData(2).toInt(), 1005);

  EXPECT_EQ(VersionText, "2020.0.9");
  EXPECT_EQ(VersionNumber, "2020");
  EXPECT_EQ(TemplateZipName, "aspnet20200.zip");
  EXPECT_EQ(form.ReturnPageChoices.value("After registration"),
            (QStringList{"Add Page", "Delete Page", "Edit Page", "List Page", "View Page"}));
  EXPECT_EQ(form.ReturnPageChoices.value("After Grid-Edit"),
            (QStringList{"List Page", "List Page (Grid-Add)", "List Page (Grid-Edit)"}));
  // The message box is set up once, with its box, and every message starts switched on.
  ASSERT_NE(MessageBoxDlg, nullptr);
  EXPECT_TRUE(MessageBoxDlg->ShowAgainBox);
  EXPECT_EQ(MessageBoxDlg->GlyphSpacing, 5);
  // The flags are addressed by message id, from 1 to 50; the id is printed if one of them is off.
  for (int id = 1; id <= 50; ++id) EXPECT_TRUE(ShowAgainFlags[id]) << id;
  // The main page control shows no tabs and starts on the settings page's Database tab.
  EXPECT_FALSE(form.PageControl1->tabBar()->isVisibleTo(&form));
  EXPECT_EQ(form.PageControl1->currentWidget(), form.tsSettings);
  EXPECT_EQ(form.pcSettings->currentWidget(), form.tabDatabase);
  // The spare page is hidden but remains in the control, so indexOf() still finds it.
  EXPECT_FALSE(form.pcSettings->isTabVisible(form.pcSettings->indexOf(form.tabSpare)));
  EXPECT_EQ(form.pcSettings->tabText(form.pcSettings->indexOf(form.tabASP)), "ASP.NET");
  for (const char* name : {"dxBarBtnViewTag", "dxBarBtnEditTag", "dxBarBtnRelationships"})
    EXPECT_FALSE(form.Action(name)->isEnabled()) << name;
}

TEST_F(AppTest, RegistryDefaultsAndStoredValues) {
  TSettingsStore& s = AppSettings();
  // Two leftovers are planted so that start-up has something to remove; that they are gone is
  // checked below.
  s.WriteString("Tables", "DefaultRowHeight", "30");
  s.WriteString("Fields", "DefaultRowHeight", "30");
  {
    // Empty registry otherwise: every value takes its default.
    TMainForm& form = Create();
    EXPECT_EQ(form.ScrollbarMode, 0);
    EXPECT_FALSE(form.Action("dxBarBtnWordWrap")->isChecked());
    EXPECT_EQ(BaseFolder, DefaultBaseFolder() + "/");
    EXPECT_TRUE(form.UpdateCheckStarted);
    EXPECT_EQ(form.UpdateCheckTag, -1);  // "UpdateTemplateOnStart" defaults to "True"
    // The only entry is the blank choice that comes ahead of the configured values.
    EXPECT_EQ(form.cbAutoUpdateValue->count(), 1);
    EXPECT_FALSE(s.ValueExists("Tables", "DefaultRowHeight"));
    EXPECT_FALSE(s.ValueExists("Fields", "DefaultRowHeight"));
  }
  // The first window is ended before new values are written, so that nothing it stores on its way
  // out can replace them.
  Window.reset();
  s.WriteString("Settings\\General", "ScrollbarMode", "Hybrid");
  s.WriteBool("Settings\\General", "WordWrap", true);
  s.WriteString("Settings\\General", "GitPath", Home() + "/base");
  s.WriteString("Settings\\General", "UpdateTemplateOnStart", "0");
  s.WriteString("Settings\\General", "AutoUpdateValues", "CurrentDate,CurrentUserID");
  TMainForm& form = Create();
  EXPECT_EQ(form.ScrollbarMode, 3);
  EXPECT_TRUE(form.Action("dxBarBtnWordWrap")->isChecked());
  // The setting is stored without a closing slash; start-up adds it, as it does for the default
  // folder.
  EXPECT_EQ(BaseFolder, Home() + "/base/");
  EXPECT_EQ(form.UpdateCheckTag, 0);
  EXPECT_EQ(Items(form.cbAutoUpdateValue), (QStringList{"", "CurrentDate", "CurrentUserID"}));
  // Validation choices: the non-empty names in order, then the custom functions.
  s.WriteString("Settings\\General", "CustomValidationFunctions", "IsVat,IsIban");
  // Called again on a window whose list is already filled, so it has to replace the choices and
  // not append to them.
  form.LoadValidationFormats();
  QStringList validation = Items(form.cbValidation);
  // The table has 15 slots, 0 to 14, of which 5 and 6 are empty. That leaves 13 names, and two
  // custom functions make 15. Skipping the empty slots moves "Time" from slot 7 to position 5.
  ASSERT_EQ(validation.size(), 15);
  EXPECT_EQ(validation.first(), "(None)");
  EXPECT_EQ(validation.at(4), "Date");
  EXPECT_EQ(validation.at(5), "Time");
  EXPECT_EQ(validation.mid(12), (QStringList{"Regular Expression", "IsVat", "IsIban"}));
  Window.reset();
  // A mode name outside the four (or in another letter case) leaves the mode unchanged.
  s.WriteString("Settings\\General", "ScrollbarMode", "hybrid");
  // A new window starts with mode 0, and the unknown name does not change it.
  EXPECT_EQ(Create().ScrollbarMode, 0);
}

TEST_F(AppTest, CodeBaseTreeFromTheBaseFolder) {
  QDir().mkpath(Home() + "/base/src");
  QFile f(Home() + "/base/src/aspnetcodebase.xml");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Four nested levels become the tree: customscripts, scriptcode, scripts and script. The Code
  // element stands beside them and does not appear in the tree; it is the single entry that
  // CodeBase->Code() counts.
  f.write("<corvane.codebase><customscripts type=\"Server\" desc=\"Server Events\" name=\"srv\">"
          "<scriptcode type=\"Global\" desc=\"Global\" name=\"g\">"
          "<scripts for=\"All Pages\" id=\"global\"><script name=\"Page_Loading\"/>"
          "<script name=\"Page_Rendering\"/></scripts></scriptcode></customscripts>"
          "<customscripts type=\"Client\" desc=\"Client Scripts\"/>"
          "<Code ScriptType=\"Server\" CodeType=\"Global\" Name=\"Page_Loading\" Language=\"C#\">x</Code>"
          "</corvane.codebase>");
  // Closing writes the buffered text out; the window reads the file during Create().
  f.close();
  AppSettings().WriteString("Settings\\General", "GitPath", Home() + "/base");
  TMainForm& form = Create();
  ASSERT_NE(CodeBase, nullptr);  // held for the Code tab's default code
  EXPECT_EQ(CodeBase->Code()->Count(), 1);
  ASSERT_EQ(form.tvEvents->topLevelItemCount(), 2);
  QTreeWidgetItem* server = form.tvEvents->topLevelItem(0);
  // Families and groups are captioned by their description, sets by "for", leaves by name.
  EXPECT_EQ(server->text(0), "Server Events");
  EXPECT_EQ(server->child(0)->text(0), "Global");
  QTreeWidgetItem* set = server->child(0)->child(0);
  EXPECT_EQ(set->text(0), "All Pages");
  // Only leaves carry a script in their user data, so a family, group or set can be told from a
  // script by the missing value.
  EXPECT_FALSE(set->data(0, Qt::UserRole).isValid());
  QTreeWidgetItem* leaf = set->child(1);
  EXPECT_EQ(leaf->text(0), "Page_Rendering");
  // The leaf's value gathers one attribute from each level: the family's type, the group's type,
  // the set's id and the script's own name.
  const TCustomScript script = leaf->data(0, Qt::UserRole).value<TCustomScript>();
  EXPECT_EQ(script.ScriptType, "Server");
  EXPECT_EQ(script.ScriptCodeType, "Global");
  EXPECT_EQ(script.ScriptID, "global");
  EXPECT_EQ(script.ScriptName, "Page_Rendering");
  EXPECT_TRUE(server->isExpanded());
  EXPECT_EQ(form.tvEvents->currentItem(), server);
  EXPECT_EQ(form.tvEvents->topLevelItem(1)->text(0), "Client Scripts");

  // A file of another root, or none at all: an empty Code tab, and start-up goes on.
  Window.reset();
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // The content would be usable apart from the name of the root element, so the root alone decides
  // that the file is refused.
  f.write("<codebase><customscripts desc=\"Server Events\"/></codebase>");
  f.close();
  EXPECT_EQ(Create().tvEvents->topLevelItemCount(), 0);
  EXPECT_EQ(CodeBase, nullptr);
  Window.reset();
  f.remove();
  EXPECT_EQ(Create().tvEvents->topLevelItemCount(), 0);
  EXPECT_GT(MainForm->cbDbType->count(), 0);
}

TEST_F(AppTest, CodeBaseOfTheProgramsBaseFolderLoads) {
  TMainForm& form = Create();  // the default base folder: the source's basefolder/
  // No base folder is stored in the settings here, so this reads the real code base and would
  // notice if it stopped loading.
  ASSERT_NE(CodeBase, nullptr);
  ASSERT_GT(form.tvEvents->topLevelItemCount(), 0);
  EXPECT_EQ(form.tvEvents->topLevelItem(0)->text(0), "Server Events");
}

TEST_F(AppTest, NoUpdateCheckWhenTheComponentIsMissing) {
  // The factory throws in place of returning a component. Start-up has to turn that into a
  // message, leave ProjectModel null and carry on.
  SetProjectModelFactory([]() -> std::unique_ptr<TProjectModelClient> {
    throw EProjectModelError("Class not registered");
  });
  TMainForm& form = Create();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Class not registered"});
  EXPECT_EQ(Dialogs->Prompts().first().Type, mtError);
  EXPECT_EQ(ProjectModel, nullptr);
  EXPECT_FALSE(form.UpdateCheckStarted);
  EXPECT_GT(form.cbDbType->count(), 0);  // start-up went on
  // Later project commands fail with a message, and the program keeps running.
  form.Action("dxBarBtnNew")->trigger();
  // One message came from start-up, the second from this command.
  EXPECT_EQ(Dialogs->MessageTexts().size(), 2);
}

TEST_F(AppTest, DatabaseTypesFollowInstalledDrivers) {
  {
    OdbcIni ini("[SQLite3]\nDriver=libsqlite3odbc.so\n");
    TMainForm& form = Create();
    // Neither SQL Server nor Oracle has a driver entry, so both are missing and the first
    // remaining type is selected.
    EXPECT_EQ(Items(form.cbDbType), (QStringList{"MySQL", "PostgreSQL", "SQLite", "ODBC"}));
    EXPECT_EQ(form.cbDbType->currentText(), "MySQL");
  }
  Window.reset();
  {
    QTemporaryDir libs;
    // An empty file is enough: the check looks for the library's presence and does not load it.
    QFile lib(libs.path() + "/libtdsodbc.so");
    lib.open(QIODevice::WriteOnly);
    lib.close();
    // The [ODBC] section holds settings and must not count as a driver. The Oracle library is not
    // created, yet Oracle is offered, so for Oracle the entry is enough. SQLite has no entry here
    // and is still listed.
    OdbcIni ini("[ODBC]\nTrace=No\n[FreeTDS]\nDescription=TDS\nDriver = " + lib.fileName() +
                "\n[Oracle 19 ODBC driver]\nDriver=/opt/oracle/libsqora.so.19.1\n");
    TMainForm& form = Create();
    EXPECT_EQ(Items(form.cbDbType), (QStringList{"Microsoft SQL Server", "MySQL", "PostgreSQL",
                                                 "Oracle", "SQLite", "ODBC"}));
    EXPECT_EQ(form.cbDbType->currentIndex(), 0);
    // The provider is the name of the driver's section, not its description or library.
    EXPECT_EQ(SqlServerProvider, "FreeTDS");
  }
  // A FreeTDS entry whose library is gone offers no SQL Server.
  OdbcIni ini("[FreeTDS]\nDriver=/nowhere/libtdsodbc.so\n");
  EXPECT_FALSE(HasSqlServerNativeClient());
}

TEST_F(AppTest, ToolbarsSideBySideOnFirstStartThenStoredLayout) {
  EXPECT_FALSE(HasToolbarLayout());
  {
    TMainForm& form = Create();
    EXPECT_TRUE(form.ToolbarsArranged);
    form.show();
    // Toolbars get their final positions only when the window is shown and its events are
    // processed; read earlier, x() and y() would mean nothing.
    QCoreApplication::processEvents();
    // The bars of each row after the first sit side by side in one line.
    for (int row = 1; row < 3; ++row) {
      // Row 0 is the line the others are measured against. Within rows 1 and 2 each bar must start
      // at or beyond the right edge of the one before it, and each row must lie below the previous
      // one.
      const QList<QToolBar*>& bars = form.ToolbarRows[row];
      for (int i = 1; i < bars.size(); ++i) {
        EXPECT_EQ(bars.at(i)->y(), bars.at(0)->y());
        EXPECT_GE(bars.at(i)->x(), bars.at(i - 1)->x() + bars.at(i - 1)->width());
      }
      EXPECT_GT(bars.at(0)->y(), form.ToolbarRows[row - 1].at(0)->y());
    }
    // The user moves a bar; the layout is kept at the end.
    form.addToolBar(Qt::LeftToolBarArea, form.ToolbarRows[1].at(1));
  }
  // The layout is stored as the window ends, so HasToolbarLayout() turns true only after this.
  Window.reset();
  EXPECT_TRUE(HasToolbarLayout());
  TMainForm& form = Create();
  // With a stored layout the first-start arrangement must not run, or it would undo the user's
  // move.
  EXPECT_FALSE(form.ToolbarsArranged);
  EXPECT_EQ(form.toolBarArea(form.ToolbarRows[1].at(1)), Qt::LeftToolBarArea);
  // The fixed bars may not be docked elsewhere.
  EXPECT_FALSE(form.dxBarManager1Docking("Main"));
  EXPECT_FALSE(form.dxBarManager1Docking("EditTag"));
  EXPECT_TRUE(form.dxBarManager1Docking("Project"));
  EXPECT_EQ(form.ToolbarRows[0].at(0)->allowedAreas(), Qt::TopToolBarArea);
}

TEST_F(AppTest, ArgumentsAreJoinedWithBlanksAndOnlyAnExistingVnxOpens) {
  EXPECT_EQ(JoinArguments({"/tmp/My", "Shop.vnx"}), "/tmp/My Shop.vnx");
  // The outer blanks are trimmed from the joined text, not from each argument. The two inner
  // blanks stay: one belongs to " a ", the other is the separator.
  EXPECT_EQ(JoinArguments({" a ", "b"}), "a  b");
  EXPECT_EQ(JoinArguments({}), "");

  QString path = ProjectsFile("My Shop.vnx", "<project name=\"MyShop\"/>");
  // Splitting at the blank imitates a path that was passed without quotes and arrives as several
  // arguments.
  QStringList parts = path.split(' ');
  {
    TMainForm& form = Create(parts);
    form.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(ProjectName, "MyShop");
    EXPECT_EQ(ProjectFileName, path);
    EXPECT_TRUE(form.RecentProjects().isEmpty());  // not added to the recent list here
  }
  Window.reset();
  QString other = ProjectsFile("notes.txt");
  // One case for each condition: a file that exists with another extension, and a .vnx name that
  // does not exist.
  for (const QStringList& args : {QStringList{other}, QStringList{Home() + "/missing.vnx"}}) {
    State->Calls.clear();
    Dialogs->Clear();
    TMainForm& form = Create(args);
    form.show();
    // Events are processed here as well; without that, an open that had not happened yet would
    // look like a refused one.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ProjectName.isEmpty());
    EXPECT_FALSE(State->Calls.join(' ').contains("Open:"));
    EXPECT_TRUE(Dialogs->Prompts().isEmpty());
    // The window must end inside the loop, because the next pass creates another one.
    Window.reset();
  }
}
