// The Project menu's file commands: New, Open, recent projects, Save, Save As, Save a Copy,
// Close and History.
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QUuid>

#include "app/approutines.h"
#include "app/mainform.h"
#include "platform/registry/tsettingsstore.h"
#include "platform/text/fileroutines.h"
#include "platform/text/textroutines.h"
#include "platform/text/versionroutines.h"
#include "ui/tcursorguard.h"
#include "ui/tfrmchecklist.h"

namespace {

// Takes a project through creating, opening, saving, closing and reverting, keeping the window's
// fields in agreement with the component behind Model(). Project is fetched again after each
// NewProject, Open or ClearProject, so it does not refer to the previous one. New, Open, recent
// files and History go through CloseProj first, and a false from it stops the command. A non-empty
// ProjectName marks a project as open, while ProjectFileName is empty until there is a file behind
// it. Opening and saving also feed the recent list that the File menu shows.
const QString kOpenFilter = QStringLiteral(
    "ASP.NET Project Files (*.vnx, *.sbr)|*.VNX;*.SBR|PHP Project Files (*.drk, *.dsr)|*.DRK;*.DSR|"
    "ASP Project Files (*.tzk, *.tsr)|*.TZK;*.TSR|All Project Files (*.drk, *.dsr, *.vnx, *.sbr, "
    "*.tzk, *.tsr, *.mlq)|*.DRK;*.DSR;*.VNX;*.SBR;*.TZK;*.TSR;*.MLQ");
const QString kSaveFilter = QStringLiteral("Corvane Project Files (*.vnx)|*.") + "VNX";

// Turns a missing component into an EProjectModelError, so callers can use the result without a
// null check.
TProjectModelClient& Model() {
  if (!ProjectModel) throw EProjectModelError("The project-model component is not available.");
  return *ProjectModel;
}

// These extensions are converted through ImportReportProject instead of being searched for a
// related project. Case does not matter: "sales.DSR" counts.
bool IsReportSibling(const QString& AFileName) {
  QString ext = QFileInfo(AFileName).suffix().toLower();
  return ext == "dsr" || ext == "tsr" || ext == "sbr";
}

bool HasVnxExtension(const QString& AFileName) {
  return QFileInfo(AFileName).suffix().compare("vnx", Qt::CaseInsensitive) == 0;
}

// The save dialog of Save As and Save a Copy, on the project's name; empty when cancelled.
QString AskProjectFile(const QString& AFolder, const QString& ATitle) {
  TFileDialogOptions options;
  options.Filter = kSaveFilter;
  options.InitialDir = AFolder;
  options.FileName = ProjectName;
  options.Title = ATitle;
  options.DefaultExt = "vnx";
  return DialogService().SaveFileDialog(options);
}

// The chosen path with "." + "vnx" appended unless it already ends so (any case).
QString VnxTarget(const QString& AChosen) {
  // "shop.VNX" stays as it is, while "shop.v2" becomes "shop.v2.vnx".
  return HasVnxExtension(AChosen) ? AChosen : AChosen + "." + "vnx";
}

// A file that is not there yet, or one the user agrees to overwrite.
bool MayWrite(const QString& ATarget) {
  return !QFileInfo::exists(ATarget) ||
         MessageDlg(ATarget + " already exists. Do you want to overwrite it?", mtWarning,
                    mbOK | mbCancel) == mrOK;
}

// The version a node executable carries, read from the file without running it: a project
// file names the folder, and opening a project must not run a program it names. Node keeps
// its version as a string of its own ("v20.20.2") between non-printable bytes.
QString EmbeddedNodeVersion(const QString& AExe) {
  QFile file(AExe);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const qint64 size = file.size();
  // An empty file cannot be mapped, so it is treated like an unreadable one.
  const uchar* data = size > 0 ? file.map(0, size) : nullptr;
  if (!data) return {};
  const auto printable = [](uchar c) { return c >= 0x20 && c < 0x7f; };
  const auto digit = [](uchar c) { return c >= '0' && c <= '9'; };
  QString result;
  // Starts at 1 because the byte before the "v" is examined, and stops where fewer than six bytes
  // remain, the length of the shortest form, "v1.2.3".
  for (qint64 i = 1; i + 6 <= size && result.isEmpty(); ++i) {
    if (data[i] != 'v' || printable(data[i - 1]) || !digit(data[i + 1])) continue;
    qint64 j = i + 1;
    int dots = 0;
    // A dot is accepted only straight after a digit, so "v1..2" ends at the second dot.
    while (j < size && (digit(data[j]) || (data[j] == '.' && digit(data[j - 1])))) {
      if (data[j] == '.') ++dots;
      ++j;
    }
    // "v20.20.2" has two dots, ends in a digit and is 8 bytes long, so "20.20.2" is returned
    // without the "v". "v1.2.3-rc" is passed over because a printable character follows the last
    // digit.
    if (dots == 2 && digit(data[j - 1]) && (j == size || !printable(data[j])) && j - i <= 24)
      result = QString::fromLatin1(reinterpret_cast<const char*>(data + i + 1), int(j - i - 1));
  }
  file.unmap(const_cast<uchar*>(data));
  return result;
}

// The node found in AFolder, when it is at least 10.12.
bool NodeUsable(const QString& AFolder) {
  QString exe = QDir(AFolder).filePath("node");
  if (!QFileInfo(exe).isExecutable()) return false;
  return VersionToNumber(EmbeddedNodeVersion(exe)) >= PackVersion(10, 12, 0, 0);
}

}  // namespace

// ACreate makes the folder first, so that a dialog can start in it.
QString TMainForm::ProjectFolderForDialogs(bool ACreate) {
  QString folder = GetProjectsFolder();
  if (ACreate) QDir().mkpath(folder);
  return folder;
}

void TMainForm::FileNew() {
  if (CloseProj(false)) NewProj();
}

void TMainForm::NewProj() {
  // A name already set is kept; otherwise the first free number is used. With project1.vnx and
  // project2.vnx in the folder the new project is project3.
  if (ProjectName.isEmpty()) {
    QDir folder(GetProjectsFolder());
    int n = 1;
    while (QFileInfo::exists(folder.filePath(QString("project%1.vnx").arg(n)))) ++n;
    ProjectName = QString("project%1").arg(n);
  }
  Model().NewProject(ProjectName);
  Project = Model().Project();
  UpdateCaption();
  DatabaseName.clear();
  UpdateStatusBar(true);
  ObjectNames.Clear();
  Action("dxBarBtnSave")->setEnabled(true);
  QString theme = Project ? Project->Theme() : QString();
  if (!theme.isEmpty()) {
    int index = cbTheme->findText(theme);
    // A theme the list does not know is added, so the selection can still show what the project
    // uses.
    if (index < 0) {
      cbTheme->addItem(theme);
      index = cbTheme->count() - 1;
    }
    cbTheme->setCurrentIndex(index);
    ThemeChange();
  }
}

void TMainForm::FileOpen(bool ASync) {
  // The current project is closed before the dialog appears, so cancelling the dialog leaves none
  // open.
  if (!CloseProj(false)) return;
  TFileDialogOptions options;
  options.InitialDir = ProjectFolderForDialogs(true);
  options.Filter = kOpenFilter;
  options.FileMustExist = true;
  QStringList chosen = DialogService().OpenFileDialog(options);
  if (chosen.isEmpty()) return;
  OpenProjFile(chosen.first(), ASync);
  AddToMRU(chosen.first());
}

void TMainForm::OpenProjFile(const QString& AFileName, bool ASync) {
  // A nameless empty project comes first, so the import steps below have a project to record their
  // setting in before the file is opened.
  Model().NewProject(QString());
  Project = Model().Project();

  if (IsReportSibling(AFileName)) {
    if (!ImportReportProject("Open", AFileName)) {
      // Nothing converted: no project stays open behind the window.
      DropProject();
      return;
    }
    Model().SetSetting("ImportReportProject", true);
  } else {
    QString text;
    try {
      text = ReadUtf8File(AFileName);
    } catch (const std::exception&) {
      // Unreadable here: the component's open below reports it.
    }
    static const QRegularExpression related(QStringLiteral("AppRelatedProject=\"([^\"]+)\""));
    QRegularExpressionMatch m = related.match(text);
    if (m.hasMatch()) {
      QString path = m.captured(1);
      // Project files may hold Windows paths; Qt finds files with forward slashes on every
      // platform. If the related file is not there, no question is asked and the setting is left
      // alone.
      path.replace('\\', '/');
      if (QFileInfo(path).isFile()) {
        int answer = MessageDlg("Do you want to import reports from " + QFileInfo(path).fileName() +
                                    " to this project?",
                                mtConfirmation, mbYes | mbNo);
        if (answer == mrYes)
          Model().SetSetting("ImportReportProject", ImportReportProject("Import", path));
        else
          Model().SetSetting("ImportReportProject", false);
      }
    }
  }

  TCursorGuard cursor;
  try {
    Model().Open(AFileName, ASync);
  } catch (...) {
    // An open that raises leaves no half-open project either; the error goes on.
    DropProject();
    throw;
  }
  Project = Model().Project();
  // Open can also fail without raising and leave its message here. The text is copied into a local
  // because DropProject replaces Project.
  QString error = Project ? Project->LastError() : QString();
  if (!error.isEmpty()) {
    // No half-open project: what the component could read is dropped.
    DropProject();
    cursor.Restore();
    ErrorBox(error);
    return;
  }
  QString warning = Project ? Project->LastWarning() : QString();
  if (!warning.isEmpty()) {
    // A warning is shown, and the project stays open.
    cursor.Restore();
    ErrorBox(warning);
  }

  // ProjectName is set only once the open has succeeded. After a failure it is still empty, and
  // CloseProj and the File menu then see no open project.
  ProjectName = Project->ProjectName();
  ShowSettingsPage(tabDatabase);
  TabDatabaseShow();
  if (Model().DatabaseCount() > 0) BrowseData();
  if (tvDatabase->topLevelItemCount() > 0) tvDatabase->setCurrentItem(tvDatabase->topLevelItem(0));
  // Must come before UpdateCaption, which shows the file name next to the project name.
  ProjectFileName = AFileName;
  UpdateCaption();
  Action("dxBarBtnSave")->setEnabled(true);
  Action("dxBarBtnAutoSync")->setChecked(Project->AutoSync());

  QString nodePath = Model().GetSetting("NodePath").toString().trimmed();
  // NodeFolder changes only when the folder holds a usable node. Trailing slashes are cut, so
  // "/opt/node//" becomes "/opt/node", but a lone "/" stays.
  if (!nodePath.isEmpty() && NodeUsable(nodePath)) {
    while (nodePath.size() > 1 && nodePath.endsWith('/')) nodePath.chop(1);
    NodeFolder = nodePath;
  }

  cursor.Restore();
  if (Project->AutoSync() && !Project->SyncReportFile().isEmpty()) {
    int answer = DialogService().MessageDlg(
        "Project has been successfully synchronized with the database.\n\n"
        "Do you want to view the report of synchronization?",
        mtInformation, mbYes | mbNo);
    if (answer == mrYes) ShellOpen(Project->SyncReportFile());
  }
}

// Called while another failure is being handled, so a standard exception raised here is swallowed
// and does not replace the first one.
void TMainForm::DropProject() {
  try {
    Model().ClearProject();
    Project = Model().Project();
  } catch (const std::exception&) {
    // The failure being reported is the one that counts.
  }
}

// Paths are compared without case, and a match moves to the front in the spelling it was first
// stored with. With A, B, C in the list, adding "c" gives C, A, B.
void TMainForm::AddToMRU(const QString& AFileName) {
  for (int i = 0; i < FRecentProjects.size(); ++i) {
    if (FRecentProjects.at(i).compare(AFileName, Qt::CaseInsensitive) == 0) {
      FRecentProjects.move(i, 0);
      return;
    }
  }
  FRecentProjects.prepend(AFileName);
}

QStringList TMainForm::RecentProjects() const { return FRecentProjects; }

void TMainForm::MRUListClick(const QString& AFileName) {
  // Checked before CloseProj, so a vanished file does not cost the user the current project.
  if (!QFileInfo(AFileName).isFile()) {
    ErrorBox("Project file " + AFileName + " does not exist.");
    return;
  }
  if (!CloseProj(false)) return;
  OpenProjFile(AFileName, true);
  AddToMRU(AFileName);
}

void TMainForm::FileMenuPopup() {
  bool open = !ProjectName.isEmpty();
  for (const char* name : {"dxBarBtnSave", "dxBarBtnSaveAs", "dxBarBtnSaveCopy", "dxBarBtnClose",
                           "dxBarBtnImport"})
    Action(name)->setEnabled(open);
  RefillRecentMenu();
}

void TMainForm::RefillRecentMenu() {
  for (QAction* a : FRecentActions) {
    FileMenu->removeAction(a);
    // Deletion waits for the event loop, so an action that is still delivering its signal is not
    // destroyed under it.
    a->deleteLater();
  }
  FRecentActions.clear();
  // Entries go in front of the action that follows RecentSeparator, which keeps them in list
  // order. If there is none, before stays null and insertAction appends.
  QAction* before = nullptr;
  const QList<QAction*> actions = FileMenu->actions();
  for (int i = 0; i < actions.size(); ++i)
    if (actions.at(i)->objectName() == "RecentSeparator" && i + 1 < actions.size())
      before = actions.at(i + 1);
  for (int i = 0; i < FRecentProjects.size(); ++i) {
    QString file = FRecentProjects.at(i);
    auto* a = new QAction(QString("&%1 %2").arg(i + 1).arg(file), FileMenu);
    a->setObjectName("MRUItem");
    a->setData(file);
    // The path is captured by value because MRUListClick reorders FRecentProjects. Errors are
    // caught here, since an exception must not leave a slot; EProjectModelError comes first
    // because it has its own Message().
    connect(a, &QAction::triggered, this, [this, file] {
      try {
        MRUListClick(file);
      } catch (const EProjectModelError& e) {
        ErrorBox(e.Message());
      } catch (const std::exception& e) {
        ErrorBox(QString::fromUtf8(e.what()));
      }
    });
    FileMenu->insertAction(before, a);
    FRecentActions << a;
  }
}

void TMainForm::FileSave() {
  if (ProjectName.isEmpty()) return;
  // A project opened from another type, such as .tzk, goes to Save As, so it is written as .vnx
  // and its source is not replaced.
  if (!ProjectFileName.isEmpty() && HasVnxExtension(ProjectFileName))
    SaveProjFile(ProjectFileName);
  else
    SaveProjectAs();
}

bool TMainForm::SaveProjectAs() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  if (ProjectName.isEmpty()) return true;
  const QString chosen = AskProjectFile(ProjectFolderForDialogs(true), "Save As");
  if (chosen.isEmpty()) return false;
  // Only the last extension is cut: "shop.v2.vnx" gives the project name "shop.v2".
  QString newName = QFileInfo(chosen).completeBaseName();
  if (!CheckProjectName(newName)) return false;
  RenameProject(ProjectName, newName);
  const QString target = VnxTarget(chosen);
  if (!MayWrite(target)) return false;
  // Answers whether the project was really saved, so a close goes on only after that.
  return SaveProjFile(target);
}

void TMainForm::RenameProject(const QString& AOldName, const QString& ANewName) {
  // Names that differ only in case count as the same, so both the name and the id stay.
  if (AOldName.compare(ANewName, Qt::CaseInsensitive) == 0) return;
  ProjectName = ANewName;
  Project->SetProjectName(ANewName);
  UpdateCaption();
  // A renamed project gets an id of its own and does not share one with the project it came from.
  Project->SetProjectId(QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
}

// Unlike SaveProjectAs, the project keeps its name and id whatever file name is chosen.
void TMainForm::dxBarBtnSaveCopyClick() {
  if (ProjectName.isEmpty()) return;
  const QString chosen = AskProjectFile(ProjectFolderForDialogs(false), "Save a Copy");
  if (chosen.isEmpty() || !CheckProjectName(ProjectName)) return;
  const QString target = VnxTarget(chosen);
  if (!MayWrite(target)) return;
  SaveProjFile(target);
}

// Answers true only when Save neither raised nor left a LastError; CloseProj relies on this before
// it clears anything. SetBookmark is matched by GotoBookmark on the normal way out and on the
// raising one.
bool TMainForm::SaveProjFile(const QString& AFileName) {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  TCursorGuard cursor;
  SetBookmark();
  const QString oldFileName = ProjectFileName;
  bool saved = false;
  try {
    ProjectFileName = AFileName;
    // GenAll is off while Save runs and gets its earlier value back afterwards, also when Save
    // raises.
    bool genAll = TextToBool(Model().GetSetting("GenAll").toString());
    Model().SetSetting("GenAll", false);
    try {
      Model().Save(AFileName);
    } catch (...) {
      Model().SetSetting("GenAll", genAll);
      throw;
    }
    Model().SetSetting("GenAll", genAll);
    QString error = Project ? Project->LastError() : QString();
    if (!error.isEmpty()) {
      // A failed save keeps the old file name and caption; the component keeps Modified.
      ProjectFileName = oldFileName;
      cursor.Restore();
      ErrorBox(error);
    } else {
      UpdateCaption();
      AddToMRU(AFileName);
      saved = true;
    }
  } catch (...) {
    ProjectFileName = oldFileName;
    GotoBookmark();
    throw;
  }
  GotoBookmark();
  return saved;
}

bool TMainForm::CloseProj(bool ACloseApp) {
  if (ProjectName.isEmpty()) return true;
  // With no changes the answer stays mrNo, so the project is cleared without a question.
  int answer = mrNo;
  if (Model().Modified())
    answer = MessageDlg("Do you want to save the current project " + ProjectName + "?",
                        mtConfirmation, mbYes | mbNo | mbCancel);
  if (answer == mrYes) {
    bool saved;
    if (!ProjectFileName.isEmpty() && HasVnxExtension(ProjectFileName))
      saved = SaveProjFile(ProjectFileName);
    else
      saved = SaveProjectAs();
    // Cleared only after a confirmed save: a failed or cancelled save keeps the project.
    if (!saved) return false;
    ClearProj(ACloseApp);
    return true;
  }
  if (answer == mrNo) {
    ClearProj(ACloseApp);
    return true;
  }
  // Cancel: the project stays open and the caller must stop.
  return false;
}

// The names are emptied before UpdateCaption, so the caption falls back to the bare application
// title. Unsaved changes are not asked about here; that is CloseProj's part.
void TMainForm::ClearProj(bool ACloseApp) {
  RemoveDB(ACloseApp);
  Model().ClearProject();
  Project = Model().Project();
  TabDatabaseShow();
  ProjectName.clear();
  DatabaseName.clear();
  UpdateStatusBar(true);
  ProjectFileName.clear();
  Action("dxBarBtnSave")->setEnabled(false);
  UpdateCaption();
}

void TMainForm::dxBarBtnHistoryClick() {
  // With a project that has a file, its own history is shown; otherwise the user picks a file.
  QString file = ProjectFileName;
  if (file.isEmpty()) {
    TFileDialogOptions options;
    options.InitialDir = ProjectFolderForDialogs(true);
    options.Filter = kSaveFilter;
    options.FileMustExist = true;
    QStringList chosen = DialogService().OpenFileDialog(options);
    if (!chosen.isEmpty()) file = chosen.first();
  }
  if (file.isEmpty() || !QFileInfo(file).isFile()) {
    ErrorBox(file + " does not exist.");
    return;
  }
  int count = Model().ListBackups(
      file, AppSettings().ReadInteger("General", "MaxProjectBackupCount", 50));
  if (count <= 0) {
    InformationBox("History of " + file + " not found.");
    return;
  }
  struct TEntry {
    QString Id, Name, Date;
  };
  // Plain copies of the backup data, since closing the project below replaces the Project they
  // were read from.
  QList<TEntry> entries;
  TfrmCheckList dlg;
  // Lets the select-all and unselect-all commands reach this dialog. It lives on the stack, so the
  // pointer is reset as soon as Execute returns.
  frmCheckList = &dlg;
  dlg.setWindowTitle("Project History (Select one to revert to)");
  // Backups count from 1 but rows from 0: Backup(1) is row 0 in both entries and the dialog.
  for (int i = 1; i <= count; ++i) {
    TPmBackupPtr backup = Project->Backup(i);
    entries.append({backup->Id(), backup->Name(), backup->Date()});
    dlg.AddItem(backup->Name() + " (" + backup->Date() + ")", false);
  }
  bool ok = dlg.Execute();
  frmCheckList = nullptr;
  if (!ok) return;
  int chosen = -1;
  // Several rows can be checked, but the first one wins: with rows 2 and 4 checked, row 2 is
  // taken.
  for (int i = 0; i < dlg.Count() && chosen < 0; ++i)
    if (dlg.Checked(i)) chosen = i;
  if (chosen < 0) return;
  const TEntry entry = entries.at(chosen);
  if (MessageDlg("Revert project to version " + entry.Name + " (" + entry.Date + ")?",
                 mtConfirmation, mbOK | mbCancel) != mrOK)
    return;
  // Close first, so the close question cannot save over the reverted file.
  if (!ProjectName.isEmpty() && !CloseProj(false)) return;
  // The file is opened again only after a successful revert. On failure the project closed above
  // stays closed and the component's error is added to the message.
  if (Model().RevertToBackup(file, entry.Id)) {
    OpenProjFile(file, true);
  } else {
    QString message = "Failed to revert project.";
    QString error = Model().LastError().trimmed();
    if (!error.isEmpty()) message += "\n\n" + error;
    ErrorBox(message);
  }
}
