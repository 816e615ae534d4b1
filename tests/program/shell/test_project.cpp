// The project file commands with scripted answers, on the real component: what the window
// shows and what the component and the files on disk hold afterwards.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>
#include <QtTest/QTest>

#include "program/core/approutines.h"
#include "apptest.h"
#include "program/panels/database/tdatabasetab.h"
#include "program/panels/security/tsecuritytab.h"
#include "program/panels/generate/tgeneratetab.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "libs/ui/tfrmchecklist.h"

namespace {

QByteArray ReadFile(const QString& APath) {
  QFile f(APath);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A path the component cannot save to: a folder where the file was.
void MakeUnwritable(const QString& APath) {
  QFile::remove(APath);
  QDir().mkpath(APath);
}

class ProjectTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Form = &Create();
  }
  // The saved project "Shop" open in the window.
  QString OpenShop() {
    const QString path = ShopProject();
    Form->OpenProjFile(path, true);
    EXPECT_EQ(State->ProjectName(), "Shop");
    return path;
  }
  // A change the component counts: the project's page title.
  void Change(const QString& ATitle) { State->Project.SetHtmlTitle(ATitle); }
  // The project as a second component reads it from the file.
  TZKProject Reread(const QString& APath) {
    Other = CoTZK::Create();
    EXPECT_TRUE(Other.Open(APath, true)) << Other.LastError().toStdString();
    return Other.Project();
  }
  TMainForm* Form = nullptr;
  TZK Other;
};

}  // namespace

TEST_F(ProjectTest, NewNamesTheProjectAfterTheLowestFreeNumber) {
  ProjectsFile("project1.vnx", {});
  ProjectsFile("project2.vnx", {});
  Form->FileNew();
  EXPECT_EQ(State->ProjectName(), "project3");
  EXPECT_TRUE(State->IsProjectOpen());
  EXPECT_EQ(State->Project.ProjectName(), "project3");
  EXPECT_FALSE(State->ProjectModel.Modified());
  EXPECT_EQ(Form->windowTitle(), ApplicationTitle() + " - project3");
  EXPECT_TRUE(Form->Action(actSave)->isEnabled());

  // With a gap the lowest free number wins.
  Form->CloseProj(false);
  QFile::remove(GetProjectsFolder() + "project1.vnx");
  Form->FileNew();
  EXPECT_EQ(State->ProjectName(), "project1");
}

TEST_F(ProjectTest, OpenShowsTheComponentsErrorAndLeavesNoProject) {
  const QString broken = ProjectsFile("Broken.vnx", "<corvane-project format=\"1\"><database");
  Dialogs->AnswerFile(broken);
  Form->FileOpen(true);
  ASSERT_EQ(Dialogs->MessageTexts().size(), 1);
  EXPECT_TRUE(Dialogs->MessageTexts().first().startsWith(broken)) << Dialogs->MessageTexts().first().toStdString();
  EXPECT_EQ(Dialogs->Prompts().last().Type, mtError);
  EXPECT_FALSE(State->HasProject());
  EXPECT_TRUE(State->ProjectFileName().isEmpty());
  EXPECT_FALSE(State->IsProjectOpen());  // what the component could read is dropped
  EXPECT_EQ(Form->windowTitle(), ApplicationTitle());
  // The file goes on the recent list whatever the outcome.
  EXPECT_EQ(Form->RecentProjects(), QStringList{broken});
  const TScriptedDialogService::TPrompt& dialog = Dialogs->Prompts().first();
  EXPECT_EQ(dialog.Kind, TScriptedDialogService::dkOpenFile);
  EXPECT_EQ(dialog.Options.InitialDir, GetProjectsFolder());
  EXPECT_TRUE(dialog.Options.Filter.startsWith("ASP.NET Project Files (*.vnx, *.sbr)|*.VNX;*.SBR|"));

  // Open without Auto Sync: the project is open, named and captioned.
  Dialogs->Clear();
  const QString path = ShopProject();
  Dialogs->AnswerFile(path);
  Form->Action(actOpenNoSync)->trigger();
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty());
  EXPECT_EQ(State->ProjectName(), "Shop");
  EXPECT_EQ(State->ProjectFileName(), path);
  EXPECT_TRUE(State->IsProjectOpen());
  EXPECT_EQ(Form->windowTitle(), ApplicationTitle() + " - Shop [Shop.vnx]");
}

TEST_F(ProjectTest, ACommandThatRaisesShowsTheErrorAndLeavesNoHourglass) {
  State->ProjectModel = TZK();  // the component went away
  Dialogs->AnswerFile(ShopProject());
  Form->Action(actOpen)->trigger();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"The project-model component is not available."});
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(State->HasProject());
}

TEST_F(ProjectTest, AfterOpenTheSyncReportIsOfferedWhateverTheSyncChoice) {
  const QString report = Home() + "/sync.txt";
  const QString synced = ProjectsFile(
      "Synced.vnx", testsupport::ProjectXml("Synced", {}, QString("AutoSync=\"True\" SyncReportFile=\"%1\"").arg(report)));
  Dialogs->AnswerMessage(mrNo);
  Form->OpenProjFile(synced, false);
  ASSERT_EQ(Dialogs->MessageTexts(),
            QStringList{"Project has been successfully synchronized with the database.\n\n"
                        "Do you want to view the report of synchronization?"});
  EXPECT_EQ(Dialogs->Prompts().first().Type, mtInformation);
  EXPECT_EQ(Dialogs->Prompts().first().Buttons, mbYes | mbNo);
  EXPECT_TRUE(Form->Action(actAutoSync)->isChecked());
  // Without Auto Sync, or without a report, nothing is asked.
  Dialogs->Clear();
  Form->OpenProjFile(ShopProject(), true);
  EXPECT_TRUE(Dialogs->Prompts().isEmpty());
  EXPECT_FALSE(Form->Action(actAutoSync)->isChecked());
  Form->OpenProjFile(ProjectsFile("NoReport.vnx", testsupport::ProjectXml("NoReport", {}, "AutoSync=\"True\"")), true);
  EXPECT_TRUE(Dialogs->Prompts().isEmpty());
  EXPECT_TRUE(Form->Action(actAutoSync)->isChecked());
}

TEST_F(ProjectTest, TheProjectsNodeFolderIsTakenFromVersion10_12On) {
  // A node carrying the given version; running it would leave a mark, which must not happen:
  // opening a project runs no program the project names.
  const QString mark = Home() + "/node-was-run";
  auto node = [&mark](const QString& AFolder, const char* AVersion) {
    QDir().mkpath(AFolder);
    QFile f(AFolder + "/node");
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray("#!/bin/sh\ntouch '") + mark.toUtf8() + "'\nexit 0\n");
    f.write(QByteArray("\0v", 2) + AVersion + QByteArray("\0", 1));
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return AFolder;
  };
  // A project file naming the node folder in its setting "NodePath".
  auto project = [this](const QString& ANodePath) {
    const QString path = GetProjectsFolder() + "Node.vnx";
    QDir().mkpath(GetProjectsFolder());
    TZK maker = CoTZK::Create();
    EXPECT_TRUE(maker.NewProject("Node"));
    maker.SetSetting("NodePath", ANodePath);
    EXPECT_TRUE(maker.Save(path)) << maker.LastError().toStdString();
    return path;
  };
  State->NodeFolder = "/usr/local/node";
  Form->OpenProjFile(project(" " + node(Home() + "/old", "10.11.0") + " "), true);
  EXPECT_EQ(State->NodeFolder, "/usr/local/node");
  Form->OpenProjFile(project(Home() + "/missing"), true);
  EXPECT_EQ(State->NodeFolder, "/usr/local/node");
  const QString good = node(Home() + "/new", "10.12.0");
  Form->OpenProjFile(project(" " + good + "/ "), true);
  EXPECT_EQ(State->NodeFolder, good);
  EXPECT_FALSE(QFileInfo::exists(mark));
}

TEST_F(ProjectTest, ASiblingProductsFileIsRefusedWithTheComponentsErrorAndTheProjectStays) {
  const QString shop = OpenShop();
  Change("Unsaved title");
  for (const char* ext : {"sbr", "dsr", "tsr", "drk", "tzk", "MLQ"}) {
    const QString path = ProjectsFile(QString("Sales.%1").arg(ext), "not a project of ours");
    Dialogs->Clear();
    Dialogs->AnswerMessage(mrNo);  // the save question closing asks
    Dialogs->AnswerFile(path);
    Form->FileOpen(true);
    ASSERT_EQ(Dialogs->MessageTexts().size(), 2) << ext;
    EXPECT_EQ(Dialogs->MessageTexts().first(), "Do you want to save the current project Shop?");
    EXPECT_EQ(Dialogs->MessageTexts().last(),
              QString("%1 is a project file of another product (.%2); it cannot be opened yet.")
                  .arg(path, QString(ext).toLower()));
    EXPECT_EQ(Dialogs->Prompts().last().Type, mtError);
    // Nothing was lost: the project is open as it was, unsaved change and all.
    EXPECT_EQ(State->ProjectName(), "Shop") << ext;
    EXPECT_EQ(State->ProjectFileName(), shop);
    EXPECT_EQ(State->Project.HtmlTitle(), "Unsaved title");
    EXPECT_TRUE(State->ProjectModel.Modified());
    EXPECT_EQ(Form->windowTitle(), ApplicationTitle() + " - Shop [Shop.vnx]");
    EXPECT_EQ(Form->RecentProjects().first(), path);  // listed whatever the outcome
  }
  // From the recent list the same.
  Dialogs->Clear();
  Dialogs->AnswerMessage(mrNo);
  Form->MRUListClick(ProjectsFile("Sales.tzk", "x"));
  EXPECT_EQ(Dialogs->MessageTexts().size(), 2);
  EXPECT_EQ(State->ProjectName(), "Shop");
  // Cancelling the save question keeps the project without asking for a file.
  Dialogs->Clear();
  Dialogs->AnswerMessage(mrCancel);
  Form->FileOpen(true);
  EXPECT_EQ(Dialogs->Prompts().size(), 1);
  EXPECT_EQ(State->ProjectName(), "Shop");
  // A file of ours that opens replaces the project, as closing would.
  Dialogs->Clear();
  Dialogs->AnswerMessage(mrNo);
  const QString other = ProjectsFile("Other.vnx", testsupport::ProjectXml("Other"));
  Dialogs->AnswerFile(other);
  Form->FileOpen(true);
  EXPECT_EQ(State->ProjectName(), "Other");
  EXPECT_FALSE(State->ProjectModel.Modified());
  // A cancelled file dialog leaves the project closed, as the close before it does.
  Dialogs->Clear();
  Dialogs->AnswerFile(QString());
  Form->FileOpen(true);
  EXPECT_FALSE(State->HasProject());
  EXPECT_FALSE(State->IsProjectOpen());
}

TEST_F(ProjectTest, OpenAsksAboutARelatedReportProjectOnlyWhenItExists) {
  const QString related = ProjectsFile("Reports.sbr", "reports");
  // The attribute is found anywhere in the file's text.
  QByteArray xml = testsupport::ProjectXml("Shop");
  xml.replace("?>\n", QString("?>\n<!-- AppRelatedProject=\"%1\" -->\n").arg(related).toUtf8());
  const QString path = ProjectsFile("Shop.vnx", xml);
  Dialogs->AnswerMessage(mrNo);
  Form->OpenProjFile(path, true);
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Do you want to import reports from Reports.sbr to this project?"});
  EXPECT_EQ(Dialogs->Prompts().first().Type, mtConfirmation);
  EXPECT_EQ(State->ProjectName(), "Shop");

  QFile::remove(related);
  Dialogs->Clear();
  Form->OpenProjFile(path, true);
  EXPECT_TRUE(Dialogs->Prompts().isEmpty());
  EXPECT_EQ(State->ProjectName(), "Shop");
}

TEST_F(ProjectTest, SaveWritesGenAllOffAndPutsItBack) {
  const QString path = OpenShop();
  State->ProjectModel.SetSetting("GenAll", "True");
  Change("Saved");
  Form->FileSave();
  EXPECT_TRUE(Dialogs->Prompts().isEmpty());
  EXPECT_EQ(State->ProjectModel.GetSetting("GenAll"), QVariant(true));  // back afterwards
  EXPECT_EQ(State->Current.BookmarkDepth(), 0);
  const TZKProject saved = Reread(path);
  EXPECT_EQ(saved.HtmlTitle(), "Saved");
  EXPECT_EQ(Other.GetSetting("GenAll"), QVariant(false));  // off in the file

  // A save the component refuses: its error, and the old file name stays.
  MakeUnwritable(path);
  Form->FileSave();
  ASSERT_EQ(Dialogs->MessageTexts().size(), 1);
  EXPECT_TRUE(Dialogs->MessageTexts().first().contains(path)) << Dialogs->MessageTexts().first().toStdString();
  EXPECT_EQ(State->ProjectFileName(), path);
  EXPECT_EQ(State->ProjectModel.GetSetting("GenAll"), QVariant(true));
  EXPECT_EQ(State->Current.BookmarkDepth(), 0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ProjectTest, SaveWritesAVnxInPlaceAndAnythingElseThroughSaveAs) {
  Form->FileSave();  // no project: nothing at all
  EXPECT_TRUE(Dialogs->Prompts().isEmpty());

  const QString path = OpenShop();
  Change("In place");
  Form->FileSave();
  EXPECT_TRUE(Dialogs->Prompts().isEmpty());
  EXPECT_EQ(Reread(path).HtmlTitle(), "In place");
  EXPECT_FALSE(State->ProjectModel.Modified());

  // A project opened from a sibling product's file is saved as a new .vnx file.
  State->SetProjectFileName(GetProjectsFolder() + "Shop.DSR");
  Dialogs->AnswerFile(GetProjectsFolder() + "Shop2");
  Form->FileSave();
  ASSERT_EQ(Dialogs->Prompts().size(), 1);
  EXPECT_EQ(Dialogs->Prompts().first().Options.Title, "Save As");
  EXPECT_EQ(State->ProjectName(), "Shop2");
  EXPECT_EQ(State->ProjectFileName(), GetProjectsFolder() + "Shop2.vnx");
  EXPECT_EQ(Reread(GetProjectsFolder() + "Shop2.vnx").ProjectName(), "Shop2");
}

TEST_F(ProjectTest, SaveAsRenamesAndChecksTheName) {
  Form->FileNew();
  const QString oldId = State->Project.ProjectId();
  // A name with a blank: the error, nothing saved.
  Dialogs->AnswerFile(GetProjectsFolder() + "My Shop.vnx");
  EXPECT_FALSE(Form->SaveProjectAs());
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"A project name should consist of alpha-numerical characters only."});
  EXPECT_FALSE(QFileInfo::exists(GetProjectsFolder() + "My Shop.vnx"));
  EXPECT_EQ(State->ProjectName(), "project1");

  Dialogs->Clear();
  Dialogs->AnswerFile(GetProjectsFolder() + "Shop");
  EXPECT_TRUE(Form->SaveProjectAs());
  const TScriptedDialogService::TPrompt& dialog = Dialogs->Prompts().first();
  EXPECT_EQ(dialog.Options.Title, "Save As");
  EXPECT_EQ(dialog.Options.FileName, "project1");
  EXPECT_EQ(dialog.Options.Filter, "Corvane Project Files (*.vnx)|*.VNX");
  EXPECT_EQ(State->ProjectName(), "Shop");
  EXPECT_EQ(State->Project.ProjectName(), "Shop");
  const QString newId = State->Project.ProjectId();
  EXPECT_NE(newId, oldId);
  EXPECT_TRUE(newId.startsWith('{'));
  EXPECT_EQ(State->ProjectFileName(), GetProjectsFolder() + "Shop.vnx");
  EXPECT_EQ(Reread(State->ProjectFileName()).ProjectId(), newId);
  EXPECT_EQ(Form->RecentProjects().first(), State->ProjectFileName());
  EXPECT_EQ(Form->windowTitle(), ApplicationTitle() + " - Shop [Shop.vnx]");

  // Overwriting asks first; Cancel saves nothing.
  const QByteArray before = ReadFile(GetProjectsFolder() + "Shop.vnx");
  Change("Not saved");
  Dialogs->Clear();
  Dialogs->AnswerFile(GetProjectsFolder() + "Shop.vnx");
  Dialogs->AnswerMessage(mrCancel);
  EXPECT_FALSE(Form->SaveProjectAs());
  EXPECT_EQ(Dialogs->MessageTexts(),
            QStringList{GetProjectsFolder() + "Shop.vnx already exists. Do you want to overwrite it?"});
  EXPECT_EQ(Dialogs->Prompts().at(1).Type, mtWarning);
  EXPECT_EQ(ReadFile(GetProjectsFolder() + "Shop.vnx"), before);
}

TEST_F(ProjectTest, SaveACopyMakesTheCopyTheProjectFile) {
  OpenShop();
  QDir().mkpath(Home() + "/Backup");
  Dialogs->AnswerFile(Home() + "/Backup/ShopCopy");
  Form->dxBarBtnSaveCopyClick();
  EXPECT_EQ(Dialogs->Prompts().first().Options.Title, "Save a Copy");
  EXPECT_EQ(State->ProjectName(), "Shop");
  EXPECT_EQ(State->ProjectFileName(), Home() + "/Backup/ShopCopy.vnx");
  EXPECT_EQ(Reread(State->ProjectFileName()).ProjectName(), "Shop");
  EXPECT_EQ(Form->windowTitle(), ApplicationTitle() + " - Shop [ShopCopy.vnx]");
  EXPECT_EQ(Form->RecentProjects().first(), State->ProjectFileName());
}

TEST_F(ProjectTest, CloseClearsOnlyAfterAConfirmedSave) {
  Form->FileNew();
  Change("Changed");
  ASSERT_TRUE(State->ProjectModel.Modified());
  // Yes, then Save As cancelled: the project stays, the close is cancelled.
  Dialogs->AnswerMessage(mrYes);
  Dialogs->AnswerFile(QString());
  EXPECT_FALSE(Form->CloseProj(true));
  EXPECT_EQ(State->ProjectName(), "project1");
  EXPECT_TRUE(State->IsProjectOpen());
  EXPECT_EQ(Dialogs->MessageTexts().first(), "Do you want to save the current project project1?");
  EXPECT_EQ(Dialogs->Prompts().first().Buttons, mbYes | mbNo | mbCancel);

  // Yes with a file whose save fails: the project stays and keeps its state.
  Dialogs->Clear();
  const QString path = GetProjectsFolder() + "project1.vnx";
  MakeUnwritable(path);
  State->SetProjectFileName(path);
  Dialogs->AnswerMessage(mrYes);
  EXPECT_FALSE(Form->CloseProj(false));
  EXPECT_EQ(State->ProjectName(), "project1");
  EXPECT_TRUE(State->ProjectModel.Modified());
  EXPECT_TRUE(State->IsProjectOpen());

  // Cancel keeps it; No clears it.
  Dialogs->Clear();
  Dialogs->AnswerMessage(mrCancel);
  EXPECT_FALSE(Form->CloseProj(false));
  EXPECT_EQ(State->ProjectName(), "project1");
  Dialogs->AnswerMessage(mrNo);
  EXPECT_TRUE(Form->CloseProj(false));
  EXPECT_FALSE(State->HasProject());
  EXPECT_TRUE(State->ProjectFileName().isEmpty());
  EXPECT_FALSE(State->IsProjectOpen());
  EXPECT_EQ(Form->windowTitle(), ApplicationTitle());
  EXPECT_FALSE(Form->Action(actSave)->isEnabled());

  // Yes with a good save clears after saving.
  QDir().rmdir(path);
  Form->FileNew();
  State->SetProjectFileName(path);
  Change("Kept");
  Dialogs->AnswerMessage(mrYes);
  EXPECT_TRUE(Form->CloseProj(false));
  EXPECT_FALSE(State->IsProjectOpen());
  EXPECT_EQ(Reread(path).HtmlTitle(), "Kept");
}

TEST_F(ProjectTest, ClosingTheWindowWithAnUnsavedProjectCanBeCancelled) {
  Form->FileNew();
  Change("Changed");
  Form->show();
  Dialogs->AnswerMessage(mrCancel);
  EXPECT_FALSE(Form->close());
  EXPECT_TRUE(Form->isVisible());
  Dialogs->AnswerMessage(mrNo);
  EXPECT_TRUE(Form->close());
}

TEST_F(ProjectTest, HistoryRevertsAfterClosingAndReopens) {
  const QString path = OpenShop();
  Change("v1");
  Form->FileSave();  // keeps the file as opened
  Change("v2");
  Form->FileSave();  // keeps the v1 file
  Change("v3");      // not saved
  // The registry's limit is what the history lists: only the newest backup.
  AppSettings().WriteInteger("General", "MaxProjectBackupCount", 1);
  QStringList captions;
  Dialogs->AnswerDialog([&](QDialog& dlg) {
    auto& list = static_cast<TfrmCheckList&>(dlg);
    EXPECT_EQ(frmCheckList, &list);
    for (int i = 0; i < list.Count(); ++i) captions << list.Caption(i);
    list.SetChecked(0, true);
    return int(QDialog::Accepted);
  });
  Dialogs->AnswerMessage(mrOK);  // revert?
  Dialogs->AnswerMessage(mrNo);  // save the current project?
  Form->dxBarBtnHistoryClick();
  ASSERT_EQ(captions.size(), 1);
  EXPECT_TRUE(captions.first().startsWith("Shop (")) << captions.first().toStdString();
  EXPECT_EQ(Dialogs->Prompts().first().Caption, "Project History (Select one to revert to)");
  ASSERT_EQ(Dialogs->MessageTexts().size(), 2);
  EXPECT_TRUE(Dialogs->MessageTexts().at(0).startsWith("Revert project to version Shop ("));
  EXPECT_EQ(Dialogs->MessageTexts().at(1), "Do you want to save the current project Shop?");
  // Closed first, then reverted, then opened: the v1 version, neither v3 nor v2.
  EXPECT_EQ(State->ProjectName(), "Shop");
  EXPECT_EQ(State->ProjectFileName(), path);
  EXPECT_EQ(State->Project.HtmlTitle(), "v1");

  // A revert the component refuses shows its error.
  AppSettings().WriteInteger("General", "MaxProjectBackupCount", 50);
  Dialogs->Clear();
  Dialogs->AnswerDialog([&](QDialog& dlg) {
    // The backups go away while the list is open.
    QDir(QFileInfo(path).absolutePath() + "/History").removeRecursively();
    static_cast<TfrmCheckList&>(dlg).SetChecked(0, true);
    return int(QDialog::Accepted);
  });
  Dialogs->AnswerMessage(mrOK);
  Form->dxBarBtnHistoryClick();
  ASSERT_FALSE(Dialogs->MessageTexts().isEmpty());
  EXPECT_TRUE(Dialogs->MessageTexts().last().startsWith("Failed to revert project.\n\nBackup "))
      << Dialogs->MessageTexts().last().toStdString();
}

TEST_F(ProjectTest, HistoryWithoutBackupsOrFile) {
  const QString path = OpenShop();
  Form->dxBarBtnHistoryClick();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"History of " + path + " not found."});
  EXPECT_EQ(Dialogs->Prompts().last().Type, mtInformation);
  Dialogs->Clear();
  Form->CloseProj(false);
  Dialogs->AnswerFile(QString());
  Form->dxBarBtnHistoryClick();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{" does not exist."});
}

TEST_F(ProjectTest, RecentListMovesEntriesAndKeepsTenAcrossStarts) {
  for (int i = 1; i <= 12; ++i) Form->AddToMRU(QString("/p/project%1.vnx").arg(i));
  Form->AddToMRU("/P/PROJECT3.VNX");  // the same entry in other letters moves to the top
  QStringList recent = Form->RecentProjects();
  EXPECT_EQ(recent.size(), 12);
  EXPECT_EQ(recent.first(), "/p/project3.vnx");
  EXPECT_EQ(recent.at(1), "/p/project12.vnx");

  // A missing entry shows an error and stays.
  Form->MRUListClick("/p/project5.vnx");
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Project file /p/project5.vnx does not exist."});
  EXPECT_TRUE(Form->RecentProjects().contains("/p/project5.vnx"));

  // An existing entry opens and moves to the top.
  const QString path = ShopProject();
  Form->MRUListClick(path);
  EXPECT_EQ(State->ProjectName(), "Shop");
  EXPECT_EQ(Form->RecentProjects().first(), path);
  Form->FileMenuPopup();
  QStringList entries;
  for (QAction* a : Find<QMenu>("FileMenu")->actions())
    if (a->objectName() == "MRUItem") entries << a->data().toString();
  EXPECT_EQ(entries, Form->RecentProjects());

  Window.reset();
  TMainForm& again = Create();
  EXPECT_EQ(again.RecentProjects().size(), 10);
  EXPECT_EQ(again.RecentProjects().first(), path);
}

TEST_F(ProjectTest, ProjectCommandsAndTheirKeysFollowTheProjectAtEveryChange) {
  Form->show();
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
  const QList<TActionId> commands = {actSave, actSaveAs, actSaveCopy, actClose, actImport};
  auto enabled = [&] {
    QStringList on;
    for (TActionId id : commands)
      if (Form->Action(id)->isEnabled()) on << Form->Action(id)->objectName();
    return on;
  };
  // No project, no menu opened yet: off, and Save As's key asks nothing.
  EXPECT_EQ(enabled(), QStringList());
  QTest::keyClick(Form, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(Dialogs->Prompts().isEmpty());

  // Open, close, open the Project menu, open again from its recent list: on at once.
  const QString path = ShopProject();
  Form->MRUListClick(path);
  EXPECT_EQ(enabled().size(), commands.size());
  Form->Action(actClose)->trigger();
  EXPECT_EQ(enabled(), QStringList());
  auto* menu = Find<QMenu>("FileMenu");
  emit menu->aboutToShow();
  QAction* entry = nullptr;
  for (QAction* a : menu->actions())
    if (a->objectName() == "MRUItem" && a->data().toString() == path) entry = a;
  ASSERT_NE(entry, nullptr);
  entry->trigger();
  ASSERT_EQ(State->ProjectName(), "Shop");
  EXPECT_EQ(enabled().size(), commands.size());
  Dialogs->AnswerFile(QString());  // the Save As dialog, cancelled
  QTest::keyClick(Form, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(Dialogs->Prompts().size(), 1);
  EXPECT_EQ(Dialogs->Prompts().first().Options.Title, "Save As");
  // A failed open leaves them off again, a new project on.
  Form->CloseProj(false);
  Form->OpenProjFile(ProjectsFile("Broken.vnx", "<corvane"), true);
  EXPECT_EQ(enabled(), QStringList());
  Form->FileNew();
  EXPECT_EQ(enabled().size(), commands.size());
}

TEST_F(ProjectTest, NewAndOpenStartOnTheDatabaseTabAsCloseDoes) {
  QWidget* database = Find<TDatabaseTab>();
  Form->dxBarBtnGenClick();
  Form->FileNew();
  EXPECT_EQ(Form->CurrentSettingsTab(), database);
  Form->dxBarBtnSecuClick();
  Form->CloseProj(false);
  EXPECT_EQ(Form->CurrentSettingsTab(), database);
  Form->dxBarBtnGenClick();
  Dialogs->AnswerFile(ShopProject());
  Form->FileOpen(true);
  EXPECT_EQ(Form->CurrentSettingsTab(), database);
  // From the grid page too, and after a failed open.
  Form->CloseProj(false);
  Form->dxBarBtnSecuClick();
  Dialogs->Clear();
  Form->OpenProjFile(ProjectsFile("Broken.vnx", "<corvane"), true);
  EXPECT_EQ(Dialogs->MessageTexts().size(), 1);
  EXPECT_EQ(Form->CurrentSettingsTab(), database);
  Find<QTabWidget>("PageControl1")->setCurrentIndex(0);
  ASSERT_TRUE(Form->GridPageShown());
  Form->FileNew();
  EXPECT_FALSE(Form->GridPageShown());
  EXPECT_EQ(Form->CurrentSettingsTab(), database);
}

TEST_F(ProjectTest, TheDialogsStartWhereAProjectWasLastSavedOrOpened) {
  OpenShop();
  const QString elsewhere = Home() + "/elsewhere/";
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  Dialogs->AnswerFile(elsewhere + "Shop.vnx");
  ASSERT_TRUE(Form->SaveProjectAs());
  ASSERT_TRUE(QFileInfo::exists(elsewhere + "Shop.vnx"));

  // Open starts there, and so does the program's next run (the setting persists).
  EXPECT_EQ(AppSettings().ReadString("Settings\\General", "LastProjectFolder"), elsewhere);
  Dialogs->Clear();
  Form->FileOpen(true);
  ASSERT_FALSE(Dialogs->Prompts().isEmpty());
  EXPECT_EQ(Dialogs->Prompts().first().Options.InitialDir, elsewhere);

  // A folder that has gone falls back to the projects folder.
  QDir(elsewhere).removeRecursively();
  Dialogs->Clear();
  Form->FileOpen(true);
  ASSERT_FALSE(Dialogs->Prompts().isEmpty());
  EXPECT_EQ(Dialogs->Prompts().first().Options.InitialDir, GetProjectsFolder());
}

TEST_F(ProjectTest, TheCaptionMarksUnsavedChanges) {
  const QString path = OpenShop();
  EXPECT_EQ(Form->windowTitle(), ApplicationTitle() + " - Shop [Shop.vnx]");
  Change("Changed");
  // The mark follows the component's state on the window's timer.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Form->windowTitle() == "*" + ApplicationTitle() + " - Shop [Shop.vnx]"; }, 3000))
      << Form->windowTitle().toStdString();
  Form->FileSave();
  EXPECT_EQ(Form->windowTitle(), ApplicationTitle() + " - Shop [Shop.vnx]");
  EXPECT_FALSE(State->ProjectModel.Modified());
}

TEST_F(ProjectTest, OpeningAProjectWhoseDatabaseFileIsGoneSaysSoOnceAndKeepsTheProject) {
  // Synchronised on open (the sync's warning names the file) and not (the program's own
  // check does): one message with the path, the project open, no empty file made.
  for (const bool sync : {true, false}) {
    SCOPED_TRACE(sync);
    const QString file = Home() + QString("/gone%1/shop.db").arg(sync);
    QByteArray xml = testsupport::ProjectXml("Gone", {"orders=id:3:0:4:pk"}, "AutoSync=\"True\"");
    xml.replace("DbName=\"shop.db\"", "DbName=\"shop.db\" DbPhyPath=\"" + file.toUtf8() + "\"");
    const QString path = ProjectsFile("Gone.vnx", xml);
    Dialogs->Clear();
    Dialogs->AnswerMessage(mrOK);
    Form->OpenProjFile(path, sync);
    const QStringList texts = Dialogs->MessageTexts();
    ASSERT_EQ(texts.size(), 1) << texts.join('\n').toStdString();
    if (sync) {
      EXPECT_TRUE(texts.first().startsWith("The project was not synchronized with its database: ")) << texts.first().toStdString();
      EXPECT_TRUE(texts.first().contains(file + "\": the file does not exist")) << texts.first().toStdString();
    } else {
      EXPECT_EQ(texts.first(), "The database file " + file + " does not exist.");
    }
    EXPECT_EQ(State->ProjectName(), "Gone");
    EXPECT_FALSE(QFileInfo::exists(file));
  }
}

// The window looks for node aside while it comes up: once the search ends, the node on PATH
// is the program's and the settings say so; a project that named its own node folder before
// the search ended keeps it.
TEST_F(ProjectTest, NodeIsFoundAsideAndAProjectsOwnFolderChosenMeanwhileStays) {
  const QString onPath = QFileInfo(QStandardPaths::findExecutable("node")).absolutePath();
  ASSERT_FALSE(onPath.isEmpty()) << "node is not on PATH";
  const QString general = "Settings\\General";
  const auto searched = [&] { return AppSettings().ReadString(general, "NodePath", QString()) == onPath; };
  Window.reset();
  AppSettings().WriteString(general, "NodePath", "");
  State->NodeFolder = "/stale";
  Form = &Create();
  EXPECT_TRUE(QTest::qWaitFor(searched, 20000));
  QCoreApplication::processEvents();
  EXPECT_EQ(State->NodeFolder, onPath);

  const QString own = Home() + "/own-node";
  QDir().mkpath(own);
  QFile::link(QDir(onPath).filePath("node"), own + "/node");
  const QString path = GetProjectsFolder() + "OwnNode.vnx";
  QDir().mkpath(GetProjectsFolder());
  TZK maker = CoTZK::Create();
  ASSERT_TRUE(maker.NewProject("OwnNode"));
  maker.SetSetting("NodePath", own);
  ASSERT_TRUE(maker.Save(path)) << maker.LastError().toStdString();
  Window.reset();
  AppSettings().WriteString(general, "NodePath", "");
  Form = &Create();
  Form->OpenProjFile(path, true);
  EXPECT_TRUE(QTest::qWaitFor(searched, 20000));
  QCoreApplication::processEvents();
  EXPECT_EQ(State->NodeFolder, own);
}
