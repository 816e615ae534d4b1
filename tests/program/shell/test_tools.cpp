// Tools > Advanced Settings and the help the dialogs open, with scripted answers on the real
// component: what the registry, the project and the window hold afterwards.
#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QMap>
#include <QSet>
#include <QRegularExpression>
#include <QDirIterator>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QUrl>

#include "program/dialogs/tfrmsetting.h"
#include "apptest.h"
#include "support/openedurls.h"
#include "support/testsupport.h"
#include "program/panels/generate/tupdatecheck.h"
#include "libs/platform/registry/tregistry.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "program/panels/grids/tgridpage.h"
#include "program/panels/tags/ttagdocks.h"

namespace {

const QString kGeneral = "Settings\\General";

class ToolsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Form = &Create();
    AppSettings().WriteString("Settings", "ConfigFile", DefinitionFile(kSections));
  }
  // A definition file of the given sections, named in the registry as the one to use.
  QString DefinitionFile(const QString& ASections) {
    return ProjectsFile("advanced.xml", ("<?xml version=\"1.0\"?><qz-setting name=\"t\">" + ASections + "</qz-setting>").toUtf8());
  }
  // A folder holding a program named node.
  QString NodeFolder(const QString& AName) {
    const QString folder = Home() + "/" + AName;
    QDir().mkpath(folder);
    QFile f(folder + "/node");
    f.open(QIODevice::WriteOnly);
    return folder;
  }
  // Runs Advanced Settings; AEdit posts the values into the dialog's rows, and OK is pressed.
  void Run(const std::function<void(TfrmSetting&, TPropertyGrid&)>& AEdit) {
    Dialogs->AnswerDialog([&](QDialog& ADialog) {
      auto* dlg = qobject_cast<TfrmSetting*>(&ADialog);
      EXPECT_TRUE(dlg);
      if (!dlg) return int(QDialog::Rejected);
      Shown = dlg->windowTitle() + "|" + dlg->Help + QString("|search=%1|held=%2").arg(dlg->SearchPaneShown()).arg(frmSetting == dlg);
      AEdit(*dlg, *dlg->vgSetting());
      return int(QDialog::Accepted);
    });
    Form->Action(actCustomSettings)->trigger();
    EXPECT_EQ(Dialogs->Pending(), 0);
    EXPECT_EQ(frmSetting, nullptr);
  }
  static void Post(TPropertyGrid& AGrid, const char* AName, const QVariant& AValue) {
    TPropertyRow* row = AGrid.RowByName(AName);
    ASSERT_TRUE(row) << AName;
    AGrid.PostValue(row, AValue);
  }

  static inline const QString kSections = R"(
    <section name="General">
      <setting name="Int" id="GInt" type="INTEGER"/>
      <setting name="Never set" id="GNever" type="INTEGER"/>
      <setting name="Cleared" id="GCleared"/>
      <setting name="Mode" id="ScrollbarMode" options="Default,Touch,Classic,Hybrid"/>
      <setting name="Node" id="NodePath"/>
      <setting name="Validation" id="CustomValidationFunctions"/>
      <setting name="Auto update" id="AutoUpdateValues"/>
    </section>
    <section name="Project">
      <setting name="Name" id="ProjName"/>
      <setting name="Text" id="PText" value="default"/>
      <setting name="Id" id="ProjectId" readonly="1"/>
    </section>
    <section name="Other"><setting name="Other" id="OText"/></section>)";
  TMainForm* Form = nullptr;
  QString Shown;
};

}  // namespace

TEST_F(ToolsTest, OkWritesGeneralRowsToTheRegistryAndTheOthersToTheOpenProject) {
  Form->OpenProjFile(ShopProject(), true);
  ASSERT_EQ(State->ProjectName(), "Shop");
  const QString projectId = State->Project.ProjectId();
  TSettingsStore& store = AppSettings();
  store.WriteString(kGeneral, "GCleared", "old");
  const QString node = NodeFolder("nodejs");
  Run([&](TfrmSetting&, TPropertyGrid& AGrid) {
    EXPECT_EQ(AGrid.RowByName("GCleared")->Text(), "old");
    EXPECT_EQ(AGrid.RowByName("PText")->Text(), "default");
    Post(AGrid, "GInt", 5);
    Post(AGrid, "GCleared", QVariant());
    Post(AGrid, "ScrollbarMode", "Hybrid");
    Post(AGrid, "NodePath", node + "/");
    Post(AGrid, "CustomValidationFunctions", "IsSku,IsIsbn");
    Post(AGrid, "AutoUpdateValues", "CurrentUserName()");
    Post(AGrid, "ProjName", "Market");
    Post(AGrid, "PText", "from the dialog");
    Post(AGrid, "OText", "other section");
    State->Project.SetProjectId("{NEWER}");  // the read-only row still shows the old id
  });
  EXPECT_EQ(Shown, "Advanced Settings|tools.htm#custom|search=1|held=1");
  EXPECT_TRUE(Find<QMenu>("ToolsMenu")->actions().contains(Form->Action(actCustomSettings)));
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty()) << Dialogs->MessageTexts().join('|').toStdString();

  // General rows: integers as DWORDs, the rest as text; a row left without a value has none.
  TRegistry reg(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKeyReadOnly(store.RootPath() + kGeneral));
  EXPECT_EQ(reg.GetDataType("GInt"), rdInteger);
  EXPECT_EQ(store.ReadInteger(kGeneral, "GInt", 0), 5);
  EXPECT_FALSE(store.ValueExists(kGeneral, "GNever"));
  EXPECT_FALSE(store.ValueExists(kGeneral, "GCleared"));
  EXPECT_EQ(store.ReadString(kGeneral, "ScrollbarMode"), "Hybrid");
  EXPECT_EQ(State->ScrollbarMode, 3);
  EXPECT_EQ(store.ReadString(kGeneral, "NodePath"), node + "/");
  EXPECT_EQ(State->NodeFolder, node);
  EXPECT_TRUE(Find<TEditTagDock>()->ValidationFormats().contains("IsIsbn"));
  EXPECT_TRUE(Find<TGridPage>()->AutoUpdateValues().contains("CurrentUserName()"));
  EXPECT_FALSE(State->ProjectModel.GetSetting("GInt").isValid());

  // Every other row, of any section, to the project; ProjName renames it.
  const TZK& model = State->ProjectModel;
  EXPECT_EQ(model.GetSetting("PText").toString(), "from the dialog");
  EXPECT_EQ(model.GetSetting("OText").toString(), "other section");
  EXPECT_EQ(model.GetSetting("ProjName").toString(), "Market");
  EXPECT_EQ(State->ProjectName(), "Market");
  EXPECT_EQ(State->Project.ProjectName(), "Market");
  EXPECT_NE(State->Project.ProjectId(), projectId);  // renamed: a new id
  EXPECT_EQ(Form->windowTitle(), "*" + ApplicationTitle() + " - Market [Shop.vnx]");  // changed, not saved
  EXPECT_FALSE(store.ValueExists(kGeneral, "PText"));
}

TEST_F(ToolsTest, WithoutAProjectOnlyTheGeneralRowsAreWritten) {
  State->NodeFolder = "/opt/node";
  Run([&](TfrmSetting&, TPropertyGrid& AGrid) {
    Post(AGrid, "GInt", 7);
    Post(AGrid, "ProjName", "Ignored");
    Post(AGrid, "PText", "ignored");
    Post(AGrid, "NodePath", Home() + "/empty");  // no node there
    Post(AGrid, "ScrollbarMode", "Sideways");
  });
  EXPECT_EQ(AppSettings().ReadInteger(kGeneral, "GInt", 0), 7);
  EXPECT_FALSE(State->HasProject());
  EXPECT_FALSE(State->ProjectModel.GetSetting("PText").isValid());
  // The node folder keeps its value; the registry keeps what was typed.
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"node (>= 10.12) not found in " + Home() + "/empty."});
  EXPECT_EQ(State->NodeFolder, "/opt/node");
  EXPECT_EQ(AppSettings().ReadString(kGeneral, "NodePath"), Home() + "/empty");
  // A mode outside the four names changes nothing but the registry.
  EXPECT_EQ(State->ScrollbarMode, 0);
  EXPECT_EQ(AppSettings().ReadString(kGeneral, "ScrollbarMode"), "Sideways");
}

TEST_F(ToolsTest, OneSectionMeansProjectRowsAndCancelWritesNothing) {
  Form->OpenProjFile(ShopProject(), true);
  // A file of one section has no category row: even a "General" section's rows are project
  // rows.
  AppSettings().WriteString("Settings", "ConfigFile",
                            DefinitionFile(R"(<section name="General"><setting name="Mode" id="ScrollbarMode"/>
                                                <setting name="Name" id="ProjName"/></section>)"));
  Run([&](TfrmSetting&, TPropertyGrid& AGrid) {
    EXPECT_TRUE(AGrid.TopRows().size() == 2 && !AGrid.TopRows().first()->IsCategory());
    Post(AGrid, "ScrollbarMode", "Touch");
    // The project's name row left empty keeps the name.
  });
  EXPECT_EQ(State->ProjectModel.GetSetting("ScrollbarMode").toString(), "Touch");
  EXPECT_FALSE(AppSettings().ValueExists(kGeneral, "ScrollbarMode"));
  EXPECT_EQ(State->ScrollbarMode, 0);
  EXPECT_EQ(State->ProjectName(), "Shop");
  EXPECT_TRUE(State->HasProject());

  Dialogs->AnswerDialog([](QDialog& ADialog) {
    qobject_cast<TfrmSetting*>(&ADialog)->vgSetting()->PostValue(
        qobject_cast<TfrmSetting*>(&ADialog)->vgSetting()->RowByName("ScrollbarMode"), "Classic");
    return int(QDialog::Rejected);
  });
  Form->dxBarBtnCustomSettingsClick();
  EXPECT_EQ(State->ProjectModel.GetSetting("ScrollbarMode").toString(), "Touch");
}

TEST_F(ToolsTest, AMissingDefinitionFileIsNamedAndNoDialogOpens) {
  const QString missing = Home() + "/nowhere/settings.xml";
  AppSettings().WriteString("Settings", "ConfigFile", missing);
  Form->dxBarBtnCustomSettingsClick();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"File " + missing + " not found."});
  EXPECT_EQ(Dialogs->Prompts().first().Type, mtError);
  // Without the registry value the base folder's own file is used.
  AppSettings().DeleteValue("Settings", "ConfigFile");
  State->BaseFolder = Home() + "/base/";
  Dialogs->Clear();
  Form->dxBarBtnCustomSettingsClick();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"File " + Home() + "/base/src/settings.xml not found."});
  EXPECT_EQ(Dialogs->Unanswered(), 0);
}

TEST_F(ToolsTest, HelpOpensThePageOfTheHelpOrTheHelpFileOrSaysWhereItGoes) {
  TOpenedUrls opened;
  const QString base = Home() + "/base/";
  State->BaseFolder = base;
  const auto pressHelp = [this] {
    Run([](TfrmSetting& ADialog, TPropertyGrid&) {
      ADialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Help)->click();
    });
  };
  AppSettings().WriteString("Settings", "ConfigFile", DefinitionFile(kSections));
  // Without a help file the button and Help > Contents say where one goes.
  const QString missing = "There is no help file. Put the help file \"" + base + "Corvane.chm\" (or its pages, in the folder \"" +
                          base + "help/\") into the base folder.";
  Dialogs->Clear();
  pressHelp();
  Form->Action(actHelpContents)->trigger();
  EXPECT_EQ(opened.Urls.size(), 0);
  EXPECT_EQ(Dialogs->MessageTexts(), (QStringList{missing, missing}));
  QDir().mkpath(base);
  QFile(base + "Corvane.chm").open(QIODevice::WriteOnly);
  pressHelp();
  ASSERT_EQ(opened.Urls.size(), 1);
  EXPECT_EQ(opened.Urls.last(), QUrl::fromLocalFile(base + "Corvane.chm"));
  // With the help's pages in the base folder, the dialog's page and its anchor.
  QDir().mkpath(base + "help");
  QFile(base + "help/tools.htm").open(QIODevice::WriteOnly);
  pressHelp();
  ASSERT_EQ(opened.Urls.size(), 2);
  QUrl page = QUrl::fromLocalFile(base + "help/tools.htm");
  page.setFragment("custom");
  EXPECT_EQ(opened.Urls.last(), page);
  // Help > Contents opens the help file itself.
  Form->Action(actHelpContents)->trigger();
  ASSERT_EQ(opened.Urls.size(), 3);
  EXPECT_EQ(opened.Urls.last(), QUrl::fromLocalFile(base + "Corvane.chm"));
}


// Every help page the program names (each dialog's Help, the Tools pages) ships in the base
// folder with the anchor it is opened at, Help > Contents opens the contents page, and every
// link between the pages leads to a page and anchor that are there.
TEST_F(ToolsTest, EveryHelpPageTheProgramOpensShipsWithItsAnchors) {
  const QString source = testsupport::SourceDir();
  const QString help = source + "/basefolder/help/";
  static const QRegularExpression named(R"re("([a-z0-9_]+\.htm)(?:#([a-z0-9_]+))?")re");
  QMap<QString, QSet<QString>> referenced;  // page: its anchors ("" the page itself)
  for (const QString folder : {"/program", "/libs"}) {
    QDirIterator it(source + folder, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString text = QString::fromUtf8(testsupport::ReadAll(it.next()));
      for (auto m = named.globalMatch(text); m.hasNext();) {
        const auto match = m.next();
        referenced[match.captured(1)] << match.captured(2);
      }
    }
  }
  // The scan finds what the dialogs name (a page of a dialog, the Tools pages with anchors).
  ASSERT_TRUE(referenced.value("tools.htm").contains("custom"));
  ASSERT_TRUE(referenced.contains("crosstabsetup.htm"));
  referenced["index.htm"] << "";  // Help > Contents
  const auto idsOf = [&](const QString& APage) {
    QSet<QString> ids{""};
    static const QRegularExpression id(R"re(\bid="([^"]+)")re");
    for (auto m = id.globalMatch(QString::fromUtf8(testsupport::ReadAll(help + APage))); m.hasNext();)
      ids << m.next().captured(1);
    return ids;
  };
  State->BaseFolder = source + "/basefolder/";
  TOpenedUrls opened;
  for (auto it = referenced.cbegin(); it != referenced.cend(); ++it) {
    const QString page = it.key();
    ASSERT_TRUE(QFileInfo(help + page).isFile()) << "no help page " << page.toStdString();
    const QSet<QString> ids = idsOf(page);
    for (const QString& anchor : it.value()) {
      EXPECT_TRUE(ids.contains(anchor)) << page.toStdString() << "#" << anchor.toStdString();
      const int before = int(opened.Urls.size());
      Form->OpenHelpFile(anchor.isEmpty() ? page : page + "#" + anchor);
      QUrl url = QUrl::fromLocalFile(help + page);
      if (!anchor.isEmpty()) url.setFragment(anchor);
      ASSERT_EQ(opened.Urls.size(), before + 1) << page.toStdString();
      EXPECT_EQ(opened.Urls.last(), url);
    }
  }
  Form->Action(actHelpContents)->trigger();
  EXPECT_EQ(opened.Urls.last(), QUrl::fromLocalFile(help + "index.htm"));
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty()) << Dialogs->MessageTexts().join('\n').toStdString();

  // The pages' own links, and every page reached from the contents.
  static const QRegularExpression link(R"re(href="([^"#:]*)(?:#([^"]*))?")re");
  QSet<QString> reached;
  for (const QString& page : QDir(help).entryList({"*.htm"}, QDir::Files)) {
    for (auto m = link.globalMatch(QString::fromUtf8(testsupport::ReadAll(help + page))); m.hasNext();) {
      const auto match = m.next();
      const QString target = match.captured(1).isEmpty() ? page : match.captured(1);
      if (target.endsWith(".css")) continue;
      ASSERT_TRUE(QFileInfo(help + target).isFile()) << page.toStdString() << " links to " << target.toStdString();
      EXPECT_TRUE(idsOf(target).contains(match.captured(2)))
          << page.toStdString() << " links to " << target.toStdString() << "#" << match.captured(2).toStdString();
      reached << target;
    }
  }
  for (const QString& page : QDir(help).entryList({"*.htm"}, QDir::Files))
    if (page != "index.htm") EXPECT_TRUE(reached.contains(page)) << page.toStdString() << " is linked from no page";
}

TEST_F(ToolsTest, TheTemplateCacheCanBeDeletedOnlyWhileItIsThere) {
  Form->OpenProjFile(ShopProject(), true);
  State->Project.SetTemplateFile(Home() + "/aspnet20200.zip");
  {  // Update Template needs the file
    QFile zip(State->Project.TemplateFile());
    ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
    zip.write("PK");
  }
  QMenu* tools = Form->findChild<QMenu*>("ToolsMenu");
  ASSERT_NE(tools, nullptr);
  QAction* remove = Form->Action(actDeleteTemplateCache);
  EXPECT_TRUE(tools->actions().contains(Form->Action(actUpdateTemplate)));
  EXPECT_EQ(remove->text(), "&Delete Template Cache");
  const QString cache = TUpdateCheck::TemplateCacheFolder(State->Project.TemplateFile());
  QDir(cache).removeRecursively();
  emit tools->aboutToShow();
  EXPECT_FALSE(remove->isEnabled());
  ASSERT_TRUE(QDir().mkpath(cache + "/views"));
  emit tools->aboutToShow();
  ASSERT_TRUE(remove->isEnabled());
  Dialogs->AnswerMessage(mrOK);
  Dialogs->AnswerMessage(mrOK);
  remove->trigger();
  EXPECT_FALSE(QFileInfo::exists(cache));
  EXPECT_EQ(Dialogs->MessageTexts().last(), "The template cache has been deleted successfully.");
  // Update Template starts a check from the menu once the start-up check has been handed on
  // (no service address: nothing is asked).
  QCoreApplication::processEvents();
  Form->Action(actUpdateTemplate)->trigger();
  EXPECT_EQ(Form->UpdateCheck().Tag(), 1);
}
