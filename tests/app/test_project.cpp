// The project file commands with scripted answers.
#include <QApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>

#include "app/approutines.h"
#include "app/mainform.h"
#include "apptest.h"
#include "platform/registry/tsettingsstore.h"
#include "ui/tfrmchecklist.h"

namespace {

// Runs the main window's project commands against a scripted dialog service and a recording
// project component, then checks the messages shown, the recorded calls and the global ProjectName
// and ProjectFileName. SetUp builds the window; a test then queues answers in Dialogs, sets the
// outcome in State, runs a command and reads the results. Answers have to be queued before the
// command that asks for them, because the prompts are answered while it runs. Dialogs, State and
// the globals keep their content between the steps of one test, so a step that compares whole
// lists of prompts or calls clears them first.
class ProjectTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Form = &Create();
  }
  // A saved project "Shop" open in the window.
  QString OpenShop() {
    // The file goes straight to OpenProjFile, so no file dialog is answered or recorded. The
    // returned path is what tests expect in ProjectFileName and in the recorded calls.
    QString path = ProjectsFile("Shop.vnx", "<project name=\"Shop\"/>");
    Form->OpenProjFile(path, true);
    return path;
  }
  // Borrowed from the fixture's Window: after Window.reset() this pointer must not be used again.
  TMainForm* Form = nullptr;
};

}  // namespace

TEST_F(ProjectTest, NewNamesTheProjectAfterTheLowestFreeNumber) {
  // Only the presence of the two files matters: they take the numbers 1 and 2, so the new project
  // gets 3.
  ProjectsFile("project1.vnx");
  ProjectsFile("project2.vnx");
  Form->FileNew();
  EXPECT_EQ(ProjectName, "project3");
  EXPECT_EQ(State->Calls.last(), "NewProject:project3");
  EXPECT_EQ(Form->windowTitle(), ApplicationTitle() + " - project3");
  EXPECT_TRUE(Form->Action("dxBarBtnSave")->isEnabled());

  // With a gap the lowest free number wins.
  Form->CloseProj(false);
  // project2.vnx stays, which makes 1 a gap below it. Taking the highest number plus one would
  // give project3 again and fail here.
  QFile::remove(GetProjectsFolder() + "project1.vnx");
  Form->FileNew();
  EXPECT_EQ(ProjectName, "project1");
}

TEST_F(ProjectTest, OpenShowsErrorsAndWarnings) {
  QString path = ProjectsFile("Shop.vnx", "<project name=\"Shop\"/>");
  // A failure: the error is shown and no project is left half open.
  State->OpenError = "The file is not a project.";
  Dialogs->AnswerFile(path);
  Form->FileOpen(true);
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"The file is not a project."});
  EXPECT_TRUE(ProjectName.isEmpty());
  EXPECT_TRUE(ProjectFileName.isEmpty());
  // Clearing has to come after the failed open; an earlier clear would leave whatever the
  // component had read by then.
  EXPECT_EQ(State->Calls.last(), "ClearProject");
  EXPECT_EQ(Form->windowTitle(), ApplicationTitle());
  // The file goes on the recent list whatever the outcome.
  EXPECT_EQ(Form->RecentProjects(), QStringList{path});
  // The file dialog is recorded as a prompt as well, ahead of the error message, so it is the
  // first entry although MessageTexts() holds the error alone.
  const TScriptedDialogService::TPrompt& dialog = Dialogs->Prompts().first();
  EXPECT_EQ(dialog.Kind, TScriptedDialogService::dkOpenFile);
  EXPECT_EQ(dialog.Options.InitialDir, GetProjectsFolder());
  EXPECT_TRUE(dialog.Options.Filter.startsWith("ASP.NET Project Files (*.vnx, *.sbr)|*.VNX;*.SBR|"));

  // A warning: shown, and the project stays open.
  Dialogs->Clear();
  // Error and warning are separate outcomes: OpenError has to be emptied, or this open would fail
  // again instead of succeeding with a warning.
  State->OpenError.clear();
  State->OpenWarning = "Some tables could not be read.";
  Dialogs->AnswerFile(path);
  Form->FileOpen(false);
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Some tables could not be read."});
  EXPECT_EQ(ProjectName, "Shop");
  EXPECT_EQ(ProjectFileName, path);
  // The argument of FileOpen is the sync choice; false reaches the component as ":nosync", true as
  // ":sync".
  EXPECT_TRUE(State->Calls.contains("Open:" + path + ":nosync"));
  // The file name in brackets appears only once the project has a file; a new project shows its
  // bare name.
  EXPECT_EQ(Form->windowTitle(), ApplicationTitle() + " - Shop [Shop.vnx]");
}

TEST_F(ProjectTest, AnOpenThatRaisesLeavesNoProject) {
  QString path = ProjectsFile("Shop.vnx", "<project name=\"Shop\"/>");
  // The open now raises instead of returning an error text. OpenProjFile has to clear the project
  // and still pass the exception to its caller.
  State->OpenThrows = true;
  EXPECT_THROW(Form->OpenProjFile(path, true), EProjectModelError);
  EXPECT_FALSE(State->Open);
  EXPECT_EQ(State->Calls.last(), "ClearProject");
  EXPECT_TRUE(ProjectName.isEmpty());
  EXPECT_TRUE(ProjectFileName.isEmpty());
  // Null means that no override cursor is active. One left behind by the exception would stay on
  // for the whole application.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // Through the menu the error is shown and the program goes on.
  Dialogs->AnswerFile(path);
  // OpenThrows is still set, so the same exception is raised inside the action; its text becomes
  // the message and nothing may leave trigger().
  Form->Action("dxBarBtnOpen")->trigger();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Catastrophic failure"});
}

TEST_F(ProjectTest, AfterOpenTheSyncReportIsOfferedWhateverTheSyncChoice) {
  QString path = ProjectsFile("Shop.vnx", "<project name=\"Shop\"/>");
  State->AutoSync = true;
  // The report is only named here, not written; with the answer No the test needs no report to
  // display.
  State->SyncReportFile = Home() + "/sync.txt";
  Dialogs->AnswerMessage(mrNo);
  // The sync argument is false and the question still comes: it depends on AutoSync and on a
  // report name, not on this argument.
  Form->OpenProjFile(path, false);
  ASSERT_EQ(Dialogs->MessageTexts(),
            QStringList{"Project has been successfully synchronized with the database.\n\n"
                        "Do you want to view the report of synchronization?"});
  EXPECT_EQ(Dialogs->Prompts().first().Type, mtInformation);
  EXPECT_EQ(Dialogs->Prompts().first().Buttons, mbYes | mbNo);
  EXPECT_TRUE(Form->Action("dxBarBtnAutoSync")->isChecked());
  // Without Auto Sync, or without a report, nothing is asked.
  Dialogs->Clear();
  // The two conditions are taken away one at a time: first AutoSync off with the report still
  // named, then AutoSync on with no report name. Each alone must silence the question, even with
  // the sync argument true.
  State->AutoSync = false;
  Form->OpenProjFile(path, true);
  EXPECT_TRUE(Dialogs->Prompts().isEmpty());
  EXPECT_FALSE(Form->Action("dxBarBtnAutoSync")->isChecked());
  State->AutoSync = true;
  State->SyncReportFile.clear();
  Form->OpenProjFile(path, true);
  EXPECT_TRUE(Dialogs->Prompts().isEmpty());
}

TEST_F(ProjectTest, TheProjectsNodeFolderIsTakenFromVersion10_12On) {
  // A node carrying the given version; running it would leave a mark, which must not happen:
  // opening a project runs no program the project names.
  const QString mark = Home() + "/node-was-run";
  // Writes a shell script with the version appended as zero byte, "v", version, zero byte. The
  // text stands after "exit 0", so the shell would never reach it, but a reader of the file can
  // find it. The explicit lengths are needed because a plain C string would end at the first zero
  // byte.
  auto node = [&mark](const QString& AFolder, const char* AVersion) {
    QDir().mkpath(AFolder);
    QFile f(AFolder + "/node");
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray("#!/bin/sh\ntouch '") + mark.toUtf8() + "'\nexit 0\n");
    f.write(QByteArray("\0v", 2) + AVersion + QByteArray("\0", 1));
    f.close();
    // The script must be executable, or an attempt to run it would fail without leaving the mark
    // and the last check would prove nothing.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return AFolder;
  };
  QString path = ProjectsFile("Shop.vnx", "<project name=\"Shop\"/>");
  // A value set beforehand shows whether a refused folder leaves NodeFolder untouched or empties
  // it.
  NodeFolder = "/usr/local/node";
  // 10.11.0 lies just below the limit, so this folder is refused although its node file exists.
  State->Settings.insert("NodePath", " " + node(Home() + "/old", "10.11.0") + " ");
  Form->OpenProjFile(path, true);
  EXPECT_EQ(NodeFolder, "/usr/local/node");
  State->Settings.insert("NodePath", Home() + "/missing");
  Form->OpenProjFile(path, true);
  EXPECT_EQ(NodeFolder, "/usr/local/node");
  const QString good = node(Home() + "/new", "10.12.0");
  // 10.12.0 is accepted. The setting carries blanks on both sides and a closing slash, while
  // NodeFolder must equal the plain folder, so all of these are stripped.
  State->Settings.insert("NodePath", " " + good + "/ ");
  Form->OpenProjFile(path, true);
  EXPECT_EQ(NodeFolder, good);
  // Checked once at the end, which covers every open above, the refused and the accepted ones.
  EXPECT_FALSE(QFileInfo::exists(mark));
}

TEST_F(ProjectTest, AReportSiblingThatIsNotConvertedLeavesNoProject) {
  QString path = ProjectsFile("Sales.dsr");
  Dialogs->AnswerFile(path);
  Form->FileOpen(true);
  EXPECT_TRUE(ProjectName.isEmpty());
  EXPECT_FALSE(State->Open);
  // The calls are joined into one string because the list's own contains() compares whole entries,
  // and a recorded open also carries the path and the sync choice. The component was therefore not
  // asked to open anything.
  EXPECT_FALSE(State->Calls.join(' ').contains("Open:"));
  EXPECT_EQ(Form->RecentProjects(), QStringList{path});
}

TEST_F(ProjectTest, OpenAsksAboutARelatedReportProjectOnlyWhenItExists) {
  // The related file exists with its full path in the project's attribute; the question shows only
  // its file name.
  QString related = ProjectsFile("Reports.sbr");
  QString path = ProjectsFile(
      "Shop.vnx", QString("<project name=\"Shop\" AppRelatedProject=\"%1\"/>").arg(related).toUtf8());
  Dialogs->AnswerMessage(mrNo);
  Form->OpenProjFile(path, true);
  EXPECT_EQ(Dialogs->MessageTexts(),
            QStringList{"Do you want to import reports from Reports.sbr to this project?"});
  // No is stored as an explicit false, which differs from the setting being absent.
  EXPECT_EQ(State->Settings.value("ImportReportProject"), QVariant(false));
  EXPECT_EQ(ProjectName, "Shop");

  // The project still names the related file, but it is gone from the disk. The setting is removed
  // first, so its absence at the end shows that nothing was decided without a question.
  QFile::remove(related);
  State->Settings.remove("ImportReportProject");
  Dialogs->Clear();
  Form->OpenProjFile(path, true);
  EXPECT_TRUE(Dialogs->Prompts().isEmpty());
  EXPECT_FALSE(State->Settings.contains("ImportReportProject"));
}

TEST_F(ProjectTest, SaveKeepsTheOldNameWhenTheComponentFails) {
  QString path = OpenShop();
  // GenAll goes in as the text "True" and is expected back as a boolean, so it is read as a flag
  // and not merely put back as the text.
  State->Settings.insert("GenAll", "True");
  State->SaveError = "Disk full.";
  Form->FileSave();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Disk full."});
  EXPECT_EQ(ProjectFileName, path);
  // The list holds one value for each save. A single false shows that one save was attempted, with
  // the flag already off at that moment.
  EXPECT_EQ(State->GenAllAtSave, (QList<QVariant>{false}));  // off while saving
  EXPECT_EQ(State->Settings.value("GenAll"), QVariant(true));  // and back afterwards
  EXPECT_EQ(Form->BookmarkDepth(), 0);

  // A save that raises: the file name and "GenAll" come back, the exception goes on.
  State->SaveError.clear();
  State->SaveThrows = true;
  // The other file name must not stay in ProjectFileName after the exception, or the next plain
  // save would go to a file that was never written.
  EXPECT_THROW(Form->SaveProjFile(GetProjectsFolder() + "Other.vnx"), EProjectModelError);
  EXPECT_EQ(ProjectFileName, path);
  EXPECT_EQ(State->Settings.value("GenAll"), QVariant(true));
  EXPECT_EQ(Form->BookmarkDepth(), 0);
}

TEST_F(ProjectTest, SaveWritesAVnxInPlaceAndAnythingElseThroughSaveAs) {
  Form->FileSave();  // no project: nothing at all
  EXPECT_TRUE(Dialogs->Prompts().isEmpty());
  EXPECT_FALSE(State->Calls.join(' ').contains("Save:"));

  QString path = OpenShop();
  // The whole list is compared below, so the calls made by opening have to go first. What remains
  // is a single save to the same path.
  State->Calls.clear();
  Form->FileSave();
  EXPECT_TRUE(Dialogs->Prompts().isEmpty());
  EXPECT_EQ(State->Calls, QStringList{"Save:" + path});

  // A project opened from a sibling product's file is saved as a new .vnx file.
  ProjectFileName = GetProjectsFolder() + "Shop.DSR";
  // The answer below has no extension, so Shop2 becomes Shop2.vnx. No such file exists yet, hence
  // one prompt and no overwrite question.
  State->Calls.clear();
  Dialogs->AnswerFile(GetProjectsFolder() + "Shop2");
  Form->FileSave();
  ASSERT_EQ(Dialogs->Prompts().size(), 1);
  EXPECT_EQ(Dialogs->Prompts().first().Options.Title, "Save As");
  EXPECT_EQ(State->Calls, QStringList{"Save:" + GetProjectsFolder() + "Shop2.vnx"});
  EXPECT_EQ(ProjectName, "Shop2");
}

TEST_F(ProjectTest, SaveAsRenamesAndChecksTheName) {
  Form->FileNew();
  // Taken before saving, because saving under a new name must give the project a new id.
  const QString oldId = State->ProjectId;
  // A name with a blank: the error, nothing saved.
  Dialogs->AnswerFile(GetProjectsFolder() + "My Shop.vnx");
  EXPECT_FALSE(Form->SaveProjectAs());
  EXPECT_EQ(Dialogs->MessageTexts(),
            QStringList{"A project name should consist of alpha-numerical characters only."});
  EXPECT_FALSE(State->Calls.join(' ').contains("Save:"));
  EXPECT_EQ(ProjectName, "project1");

  Dialogs->Clear();
  Dialogs->AnswerFile(GetProjectsFolder() + "Shop");
  EXPECT_TRUE(Form->SaveProjectAs());
  const TScriptedDialogService::TPrompt& dialog = Dialogs->Prompts().first();
  EXPECT_EQ(dialog.Options.Title, "Save As");
  // The dialog proposes the current project name, without an extension.
  EXPECT_EQ(dialog.Options.FileName, "project1");
  EXPECT_EQ(dialog.Options.Filter, "Corvane Project Files (*.vnx)|*.VNX");
  EXPECT_EQ(ProjectName, "Shop");
  // The name is held both in the global and in the component; after a rename the two have to
  // agree.
  EXPECT_EQ(State->ProjectName, "Shop");
  EXPECT_NE(State->ProjectId, oldId);
  EXPECT_TRUE(State->ProjectId.startsWith('{'));
  EXPECT_EQ(ProjectFileName, GetProjectsFolder() + "Shop.vnx");
  // The file must really be on the disk: the overwrite question further down depends on finding
  // it.
  EXPECT_TRUE(QFileInfo::exists(ProjectFileName));
  EXPECT_EQ(Form->RecentProjects().first(), ProjectFileName);
  EXPECT_EQ(Form->windowTitle(), ApplicationTitle() + " - Shop [Shop.vnx]");

  // Overwriting asks first; Cancel saves nothing.
  State->Calls.clear();
  Dialogs->Clear();
  Dialogs->AnswerFile(GetProjectsFolder() + "Shop.vnx");
  Dialogs->AnswerMessage(mrCancel);
  EXPECT_FALSE(Form->SaveProjectAs());
  EXPECT_EQ(Dialogs->MessageTexts(),
            QStringList{GetProjectsFolder() + "Shop.vnx already exists. Do you want to overwrite it?"});
  // Entry 0 is the file dialog, entry 1 the overwrite question.
  EXPECT_EQ(Dialogs->Prompts().at(1).Type, mtWarning);
  EXPECT_FALSE(State->Calls.join(' ').contains("Save:"));
}

TEST_F(ProjectTest, SaveACopyMakesTheCopyTheProjectFile) {
  OpenShop();
  Dialogs->AnswerFile(Home() + "/Backup/ShopCopy");
  // The folder has to exist before the command runs, because the save writes into it.
  QDir().mkpath(Home() + "/Backup");
  Form->dxBarBtnSaveCopyClick();
  EXPECT_EQ(Dialogs->Prompts().first().Options.Title, "Save a Copy");
  // Unlike Save As, the copy leaves the project name alone: the file is ShopCopy.vnx, the project
  // is still Shop.
  EXPECT_EQ(ProjectName, "Shop");
  EXPECT_EQ(ProjectFileName, Home() + "/Backup/ShopCopy.vnx");
  EXPECT_EQ(Form->windowTitle(), ApplicationTitle() + " - Shop [ShopCopy.vnx]");
  EXPECT_EQ(Form->RecentProjects().first(), ProjectFileName);
}

TEST_F(ProjectTest, CloseClearsOnlyAfterAConfirmedSave) {
  Form->FileNew();
  // Modified is what makes CloseProj ask. The new project has no file, so Yes leads on to the Save
  // As dialog, and an empty answer there stands for Cancel.
  State->Modified = true;
  // Yes, then Save As cancelled: the project stays, the close is cancelled.
  Dialogs->AnswerMessage(mrYes);
  Dialogs->AnswerFile(QString());
  EXPECT_FALSE(Form->CloseProj(true));
  EXPECT_EQ(ProjectName, "project1");
  EXPECT_FALSE(State->Calls.contains("ClearProject"));
  EXPECT_EQ(Dialogs->MessageTexts().first(), "Do you want to save the current project project1?");
  EXPECT_EQ(Dialogs->Prompts().first().Buttons, mbYes | mbNo | mbCancel);

  // Yes with a file whose save fails: the project stays and keeps its state.
  Dialogs->Clear();
  QString path = ProjectsFile("project1.vnx");
  // With a file name set, Yes saves in place and no file dialog comes up, so the failure is that
  // of the save itself.
  ProjectFileName = path;
  State->SaveError = "Disk full.";
  Dialogs->AnswerMessage(mrYes);
  EXPECT_FALSE(Form->CloseProj(false));
  EXPECT_EQ(ProjectName, "project1");
  // The flag must survive a failed save, or the changes would be dropped at the next close without
  // a question. The steps below rely on being asked again.
  EXPECT_TRUE(State->Modified);
  EXPECT_FALSE(State->Calls.contains("ClearProject"));

  // Cancel keeps it; No clears it.
  Dialogs->Clear();
  Dialogs->AnswerMessage(mrCancel);
  EXPECT_FALSE(Form->CloseProj(false));
  EXPECT_EQ(ProjectName, "project1");
  Dialogs->AnswerMessage(mrNo);
  // SaveError is still set, so a close that tried to save in spite of No would fail and return
  // false here.
  EXPECT_TRUE(Form->CloseProj(false));
  EXPECT_TRUE(ProjectName.isEmpty());
  EXPECT_TRUE(ProjectFileName.isEmpty());
  EXPECT_EQ(Form->windowTitle(), ApplicationTitle());
  EXPECT_FALSE(Form->Action("dxBarBtnSave")->isEnabled());

  // Yes with a good save clears after saving.
  Form->FileNew();
  State->SaveError.clear();
  State->Modified = true;
  ProjectFileName = path;
  State->Calls.clear();
  Dialogs->AnswerMessage(mrYes);
  EXPECT_TRUE(Form->CloseProj(false));
  // The exact list proves the order: saving after ClearProject would write an empty project.
  EXPECT_EQ(State->Calls, (QStringList{"Save:" + path, "ClearProject"}));
}

TEST_F(ProjectTest, ClosingTheWindowWithAnUnsavedProjectCanBeCancelled) {
  Form->FileNew();
  State->Modified = true;
  // The window has to be shown for isVisible() to tell a refused close from a completed one.
  Form->show();
  Dialogs->AnswerMessage(mrCancel);
  EXPECT_FALSE(Form->close());
  EXPECT_TRUE(Form->isVisible());
  Dialogs->AnswerMessage(mrNo);
  EXPECT_TRUE(Form->close());
}

TEST_F(ProjectTest, HistoryRevertsAfterClosingAndReopens) {
  QString path = OpenShop();
  State->Modified = true;
  State->Backups = {{"b1", "Shop", "2026-12-01 10:00"}, {"b2", "Shop", "2026-12-02 11:00"}};
  // The stored limit is passed to the component and turns up as ":7" in the ListBackups call.
  AppSettings().WriteInteger("General", "MaxProjectBackupCount", 7);
  QStringList captions;
  // The function runs while dxBarBtnHistoryClick has the dialog open, so captions is filled during
  // that call. Checking row 1 picks the second backup, "b2".
  Dialogs->AnswerDialog([&](QDialog& dlg) {
    auto& list = static_cast<TfrmCheckList&>(dlg);
    EXPECT_EQ(frmCheckList, &list);
    for (int i = 0; i < list.Count(); ++i) captions << list.Caption(i);
    list.SetChecked(1, true);
    return int(QDialog::Accepted);
  });
  Dialogs->AnswerMessage(mrOK);  // revert?
  Dialogs->AnswerMessage(mrNo);  // save the current project?
  // OpenShop already recorded an "Open:" call with the same path. Left in the list, indexOf would
  // find that one first and the order check below would fail.
  State->Calls.clear();
  Form->dxBarBtnHistoryClick();
  EXPECT_EQ(captions, (QStringList{"Shop (2026-12-01 10:00)", "Shop (2026-12-02 11:00)"}));
  EXPECT_EQ(Dialogs->Prompts().first().Caption, "Project History (Select one to revert to)");
  EXPECT_EQ(Dialogs->MessageTexts(),
            (QStringList{"Revert project to version Shop (2026-12-02 11:00)?",
                         "Do you want to save the current project Shop?"}));
  // Closed first, then reverted, then opened: the close question cannot undo the revert.
  int clear = int(State->Calls.indexOf("ClearProject"));
  int revert = int(State->Calls.indexOf("RevertToBackup:b2"));
  int open = int(State->Calls.indexOf("Open:" + path + ":sync"));
  EXPECT_TRUE(State->Calls.first().startsWith("ListBackups:" + path + ":7"));
  // indexOf gives -1 for a call that was not made. Since clear is at least 0 and each later index
  // must be greater, all three calls are proven present.
  EXPECT_GE(clear, 0);
  EXPECT_LT(clear, revert);
  EXPECT_LT(revert, open);
  EXPECT_EQ(ProjectName, "Shop");

  // A failed revert shows the component's error.
  Dialogs->Clear();
  // An unmodified project is closed without a question, so only the revert question needs an
  // answer this time.
  State->Modified = false;
  State->RevertResult = false;
  State->ModelLastError = "  backup missing  ";
  Dialogs->AnswerDialog([](QDialog& dlg) {
    static_cast<TfrmCheckList&>(dlg).SetChecked(0, true);
    return int(QDialog::Accepted);
  });
  Dialogs->AnswerMessage(mrOK);
  Form->dxBarBtnHistoryClick();
  // The component's text had blanks around it; they are trimmed before it is appended.
  EXPECT_EQ(Dialogs->MessageTexts().last(), "Failed to revert project.\n\nbackup missing");
}

TEST_F(ProjectTest, HistoryWithoutBackupsOrFile) {
  QString path = OpenShop();
  Form->dxBarBtnHistoryClick();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"History of " + path + " not found."});
  EXPECT_EQ(Dialogs->Prompts().last().Type, mtInformation);
  Dialogs->Clear();
  Form->CloseProj(false);
  // With no project open the command asks for a file. The cancelled dialog supplies no path, so
  // the message has nothing in front of its blank.
  Dialogs->AnswerFile(QString());
  Form->dxBarBtnHistoryClick();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{" does not exist."});
}

TEST_F(ProjectTest, RecentListMovesEntriesAndKeepsTenAcrossStarts) {
  for (int i = 1; i <= 12; ++i) Form->AddToMRU(QString("/p/project%1.vnx").arg(i));
  Form->AddToMRU("/P/PROJECT3.VNX");  // the same entry in other letters moves to the top
  QStringList recent = Form->RecentProjects();
  // The moved entry is not counted twice and keeps its first spelling. All twelve stay while the
  // window lives; the cut to ten shows only after a restart.
  EXPECT_EQ(recent.size(), 12);
  EXPECT_EQ(recent.first(), "/p/project3.vnx");
  EXPECT_EQ(recent.at(1), "/p/project12.vnx");

  // A missing entry shows an error and stays.
  Form->MRUListClick("/p/project5.vnx");
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Project file /p/project5.vnx does not exist."});
  EXPECT_TRUE(Form->RecentProjects().contains("/p/project5.vnx"));

  // An existing entry opens and moves to the top.
  QString path = ProjectsFile("Shop.vnx", "<project name=\"Shop\"/>");
  Form->MRUListClick(path);
  EXPECT_EQ(ProjectName, "Shop");
  EXPECT_EQ(Form->RecentProjects().first(), path);
  Form->FileMenuPopup();
  EXPECT_TRUE(Form->Action("dxBarBtnSaveCopy")->isEnabled());
  QStringList entries;
  // Recent entries are told from the other menu items by their object name, and the path is read
  // from the item's data, not from its caption.
  for (QAction* a : Form->FileMenu->actions())
    if (a->objectName() == "MRUItem") entries << a->data().toString();
  EXPECT_EQ(entries, Form->RecentProjects());

  // Ending the window stores the list, so this must come before the next Create(). Thirteen
  // entries go in, ten come back with the newest first.
  Window.reset();
  TMainForm& again = Create();
  EXPECT_EQ(again.RecentProjects().size(), 10);
  EXPECT_EQ(again.RecentProjects().first(), path);
  again.FileMenuPopup();
  EXPECT_FALSE(again.Action("dxBarBtnSave")->isEnabled());
  EXPECT_FALSE(again.Action("dxBarBtnClose")->isEnabled());
}
