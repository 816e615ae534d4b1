// The Generate tab on the real component: its loading and write-backs, its commands and
// "GenAll" for the run and afterwards.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "program/core/approutines.h"
#include "program/panels/generate/tgeneratetab.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "support/appfixture.h"

namespace {

using GenerateTabTest = TAppFixture;

}  // namespace

// GenAll is needed only during the run. Each part starts from another earlier state of the flag
// and checks what is left afterwards.
TEST_F(GenerateTabTest, GenerateAllPutsTheFlagBackSoAnUnchangedProjectStaysUnchanged) {
  TGenerateTab tab(*State, nullptr);
  CreateComponent();
  // A new project never held the flag; a saved one holds it off; a stale one left on.
  ASSERT_TRUE(State->ProjectModel.NewProject("shop"));
  tab.GenerateAll();
  // An invalid value means that the setting does not exist at all, which is more than being false.
  EXPECT_FALSE(State->ProjectModel.GetSetting("GenAll").isValid());
  EXPECT_FALSE(State->ProjectModel.Modified());

  const QString path = ProjectsFile("shop.vnx", {});
  State->ProjectModel.SetSetting("GenAll", false);
  // Saving clears the modified mark, which SetSetting would otherwise have left on, so the check
  // after the run tells whether the run itself changed the project.
  ASSERT_TRUE(State->ProjectModel.Save(path));
  tab.GenerateAll();
  EXPECT_EQ(State->ProjectModel.GetSetting("GenAll"), QVariant(false));
  EXPECT_FALSE(State->ProjectModel.Modified());

  State->ProjectModel.SetSetting("GenAll", "True");
  tab.GenerateAll();
  // A flag found on is not put back to its old value but switched off, and the text "True" becomes
  // a real boolean.
  EXPECT_EQ(State->ProjectModel.GetSetting("GenAll"), QVariant(false));

  // Generate Last leaves the last selection as it is.
  State->ProjectModel.SetSetting("GenAll", "True");
  tab.GenerateLast();
  EXPECT_EQ(State->ProjectModel.GetSetting("GenAll"), QVariant("True"));
  EXPECT_EQ(tab.objectName(), "tabGenerate");
}

TEST_F(GenerateTabTest, WithoutTheComponentGenerateAllSaysSo) {
  // CreateComponent() is deliberately not called in this test, so there is no project model behind
  // the tab.
  TGenerateTab tab(*State, nullptr);
  try {
    tab.GenerateAll();
    // ADD_FAILURE records the failure without leaving the test.
    ADD_FAILURE() << "no error without the component";
  } catch (const ECorvaneError& e) {
    EXPECT_EQ(e.Message(), "The project-model component is not available.");
  }
}

namespace {

// Opens the shop project and names it before the tab exists, because the default folder and the
// enabled state of the controls depend on that name.
class GenerateTabLoadTest : public TAppFixture {
 protected:
  void SetUp() override {
    TAppFixture::SetUp();
    OpenInComponent(ShopProject());
    State->SetProjectName("Shop");
    Tab = std::make_unique<TGenerateTab>(*State, nullptr);
  }
  void TearDown() override {
    // The tab holds a reference to State, so it has to go before the base fixture takes State
    // down.
    Tab.reset();
    TAppFixture::TearDown();
  }
  std::unique_ptr<TGenerateTab> Tab;
};

}  // namespace

TEST_F(GenerateTabLoadTest, AnEmptyFolderGetsTheProjectsDefaultAnotherStays) {
  // The default template is read from the program settings when the tab is shown, so it has to be
  // stored before that.
  AppSettings().WriteString("Settings\\Project", "Template", Home() + "/default.zip");
  Tab->TabGenerateShow();
  const QString websites = GetUserFolder() + "WebSites/Shop/";
  EXPECT_EQ(Tab->BrowEditDestFolder->text(), websites);
  EXPECT_EQ(State->Project.ProjectFolder(), websites);
  EXPECT_EQ(State->Project.ProjectFolder2(), websites);
  EXPECT_EQ(State->Project.TemplateFile(), Home() + "/default.zip");
  EXPECT_TRUE(Tab->BtnGenerate->isEnabled());

  // The bare WebSites folder (any case, with or without "/") also gets the project's folder.
  State->Project.SetProjectFolder(GetUserFolder().toUpper() + "WEBSITES");
  Tab->TabGenerateShow();
  EXPECT_EQ(State->Project.ProjectFolder(), websites);
  State->Project.SetProjectFolder("/srv/sites/shop/");
  Tab->TabGenerateShow();
  EXPECT_EQ(Tab->BrowEditDestFolder->text(), "/srv/sites/shop/");
  EXPECT_EQ(State->Project.ProjectFolder(), "/srv/sites/shop/");
  // Typing writes both folder properties.
  Tab->BrowEditDestFolder->setText("/srv/other");
  EXPECT_EQ(State->Project.ProjectFolder(), "/srv/other");
  EXPECT_EQ(State->Project.ProjectFolder2(), "/srv/other");
}

TEST_F(GenerateTabLoadTest, WebServerChoiceAndTheTestingAddress) {
  // One stored state and what the tab has to make of it. The address field needs three things
  // together: the other server chosen, Browse on and a project name that is not blank.
  struct TCase {
    int Stored;
    bool Browse;
    QString Name;
    bool OtherChecked, UrlEnabled;
  };
  // The stored values 0 and 3 are neither of the two choices and fall back to 1. The last two rows
  // each take away one condition for the address: Browse in the first, the name in the second.
  const QList<TCase> cases = {{0, true, "Shop", false, false}, {3, true, "Shop", false, false},
                              {1, true, "Shop", false, false}, {2, true, "Shop", true, true},
                              {2, false, "Shop", true, false}, {2, true, " ", true, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Stored);
    State->Project.SetWebServer(c.Stored);
    State->Project.SetBrowse(c.Browse);
    State->SetProjectName(c.Name);
    Tab->TabGenerateShow();
    EXPECT_EQ(Tab->rbOther->isChecked(), c.OtherChecked);
    EXPECT_EQ(Tab->edTestingURL->isEnabled(), c.UrlEnabled);
    // Showing the tab already writes the corrected value back to the project, without a click.
    EXPECT_EQ(State->Project.WebServer(), c.OtherChecked ? 2 : 1);
  }
  // Without a project name the choices are disabled.
  EXPECT_FALSE(Tab->rgWebServer->isEnabled());
  EXPECT_FALSE(Tab->chkbxBrowse->isEnabled());
  State->SetProjectName("Shop");
  Tab->TabGenerateShow();
  // click() acts like the user and sends the clicked signal, which setChecked() would not.
  Tab->rbHttpSys->click();
  EXPECT_EQ(State->Project.WebServer(), 1);
  EXPECT_FALSE(Tab->edTestingURL->isEnabled());
  Tab->rbOther->click();
  EXPECT_EQ(State->Project.WebServer(), 2);
  EXPECT_TRUE(Tab->edTestingURL->isEnabled());
  Tab->chkbxBrowse->click();  // off
  EXPECT_FALSE(State->Project.Browse());
  EXPECT_FALSE(Tab->edTestingURL->isEnabled());
}

TEST_F(GenerateTabLoadTest, ChecksAndTheAffixRule) {
  Tab->TabGenerateShow();
  Tab->chkClearFolder->click();
  // Read as a number because this option is kept as 1 or 0 in the model's settings, unlike
  // Publish, which is a property of the project.
  EXPECT_EQ(State->ProjectModel.GetSetting("ClearFolder").toInt(), 1);
  Tab->chkClearFolder->click();
  EXPECT_EQ(State->ProjectModel.GetSetting("ClearFolder").toInt(), 0);
  Tab->chkPublish->click();
  EXPECT_TRUE(State->Project.Publish());
  Tab->chkbxLowercase->click();
  EXPECT_TRUE(State->Project.LowercaseFileNames());

  Tab->cbOutputFileName->setCurrentIndex(2);
  EXPECT_EQ(State->Project.OutputFileNameStyle(), "Infix");
  EXPECT_TRUE(Tab->EditOutFileExt->isEnabled());
  Tab->EditOutFileExt->setText("_v");
  EXPECT_EQ(State->Project.OutputFileNameAffix(), "_v");
  Dialogs->AnswerMessage(mrOK);
  // The colon is not allowed in file names. The edit goes back to the last valid text "_v" with
  // the cursor behind it at position 2, and the project never receives the wrong value.
  Tab->EditOutFileExt->setText("_v:");
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Prefix/Infix/Suffix cannot contain \\ / : * ? \" < > |"});
  EXPECT_EQ(Tab->EditOutFileExt->text(), "_v");
  EXPECT_EQ(Tab->EditOutFileExt->cursorPosition(), 2);
  EXPECT_EQ(State->Project.OutputFileNameAffix(), "_v");
  // Original names take no affix, so the edit for it is disabled again.
  Tab->cbOutputFileName->setCurrentIndex(0);
  EXPECT_EQ(State->Project.OutputFileNameStyle(), "Original");
  EXPECT_FALSE(Tab->EditOutFileExt->isEnabled());

  // The template picker: a zip file that exists, stored.
  Dialogs->AnswerFile(Home() + "/mine.zip");
  Tab->TemplateFileButton->click();
  EXPECT_EQ(State->Project.TemplateFile(), Home() + "/mine.zip");
  EXPECT_EQ(Dialogs->Prompts().last().Options.Filter, "Zip file (*.zip)|*.ZIP");
  EXPECT_TRUE(Dialogs->Prompts().last().Options.FileMustExist);
}
