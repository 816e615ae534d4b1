// The Project menu's file commands: New, Open, recent projects, Save, Save As, Save a Copy,
// Close and History.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QUuid>

#include "program/core/approutines.h"
#include "program/panels/html/thtmltab.h"
#include "program/shell/mainform.h"
#include "program/panels/database/tobjecttreedock.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "libs/platform/text/fileroutines.h"
#include "libs/platform/text/textroutines.h"
#include "libs/platform/text/versionroutines.h"
#include "program/panels/grids/tgridpage.h"
#include "libs/ui/tcursorguard.h"
#include "libs/ui/tfrmchecklist.h"
#include "libs/ui/thandlerguard.h"

namespace {

const QString kOpenFilter = QStringLiteral(
    "ASP.NET Project Files (*.vnx, *.sbr)|*.VNX;*.SBR|PHP Project Files (*.drk, *.dsr)|*.DRK;*.DSR|"
    "ASP Project Files (*.tzk, *.tsr)|*.TZK;*.TSR|All Project Files (*.drk, *.dsr, *.vnx, *.sbr, "
    "*.tzk, *.tsr, *.mlq)|*.DRK;*.DSR;*.VNX;*.SBR;*.TZK;*.TSR;*.MLQ");
const QString kSaveFilter = QStringLiteral("Corvane Project Files (*.vnx)|*.") + "VNX";

bool IsReportSibling(const QString& AFileName) {
  QString ext = QFileInfo(AFileName).suffix().toLower();
  return ext == "dsr" || ext == "tsr" || ext == "sbr";
}

// Where the folder of the last project file chosen in a dialog is kept.
const char* const kLastFolderSection = "Settings\\General";
const char* const kLastFolderValue = "LastProjectFolder";

bool HasVnxExtension(const QString& AFileName) {
  return QFileInfo(AFileName).suffix().compare("vnx", Qt::CaseInsensitive) == 0;
}

// The save dialog of Save As and Save a Copy, on the project's name; empty when cancelled.
QString AskProjectFile(const QString& AFolder, const QString& ATitle, const QString& AProjectName) {
  TFileDialogOptions options;
  options.Filter = kSaveFilter;
  options.InitialDir = AFolder;
  options.FileName = AProjectName;
  options.Title = ATitle;
  options.DefaultExt = "vnx";
  return DialogService().SaveFileDialog(options);
}

// The chosen path with "." + "vnx" appended unless it already ends so (any case).
QString VnxTarget(const QString& AChosen) {
  return HasVnxExtension(AChosen) ? AChosen : AChosen + "." + "vnx";
}

// A file that is not there yet, or one the user agrees to overwrite.
bool MayWrite(const QString& ATarget) {
  return !QFileInfo::exists(ATarget) ||
         MessageDlg(ATarget + " already exists. Do you want to overwrite it?", mtWarning,
                    mbOK | mbCancel) == mrOK;
}

// The node found in AFolder, when it is at least 10.12. Its version is read from the file:
// a project file names the folder, and opening a project must not run a program it names.
bool NodeUsable(const QString& AFolder) {
  const QString exe = QDir(AFolder).filePath("node");
  if (!QFileInfo(exe).isExecutable()) return false;
  int major = 0, minor = 0, release = 0, build = 0;
  GetFileVersion(exe, major, minor, release, build);
  return PackVersion(major, minor, release, build) >= PackVersion(10, 12, 0, 0);
}

}  // namespace

QString TMainForm::ProjectFolderForDialogs(bool ACreate) {
  // The folder a project was last opened from or saved to, while it is there; else the
  // projects folder.
  const QString last = AppSettings().ReadString(kLastFolderSection, kLastFolderValue);
  if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
  QString folder = GetProjectsFolder();
  if (ACreate) QDir().mkpath(folder);
  return folder;
}

void TMainForm::RememberProjectFolder(const QString& AFileName) {
  AppSettings().WriteString(kLastFolderSection, kLastFolderValue, QFileInfo(AFileName).absolutePath() + QLatin1Char('/'));
}

void TMainForm::FileNew() {
  if (CloseProj(false)) NewProj();
}

void TMainForm::NewProj() {
  QString name = FState.ProjectName();
  if (name.isEmpty()) {
    QDir folder(GetProjectsFolder());
    int n = 1;
    while (QFileInfo::exists(folder.filePath(QString("project%1.vnx").arg(n)))) ++n;
    name = QString("project%1").arg(n);
  }
  // Named only once the component has the project, so a failure leaves no name behind.
  FState.Model().NewProject(name);
  FState.SetProjectName(name);
  FState.FetchProject();
  UpdateCaption();
  FState.DatabaseName.clear();
  UpdateStatusBar(true);
  FState.ObjectNames.Clear();
  // A new project starts on the Database tab, as a closed one ends there.
  ShowDatabaseTab();
  const QString theme = FState.Project ? FState.Project.Theme() : QString();
  if (!theme.isEmpty()) FHtmlTab->SelectTheme(theme);
}

void TMainForm::FileOpen(bool ASync) {
  // Closing asks its question first; the project itself goes once the chosen file is known
  // to open (OpenInPlaceOfProject).
  if (!SaveBeforeClose()) return;
  TFileDialogOptions options;
  options.InitialDir = ProjectFolderForDialogs(true);
  options.Filter = kOpenFilter;
  options.FileMustExist = true;
  const QStringList chosen = DialogService().OpenFileDialog(options);
  if (chosen.isEmpty()) {
    // Cancelled: the project is closed, as it is before the dialog.
    if (FState.HasProject()) ClearProj(false);
    return;
  }
  RememberProjectFolder(chosen.first());
  OpenInPlaceOfProject(chosen.first(), ASync);
  AddToMRU(chosen.first());
}

void TMainForm::OpenInPlaceOfProject(const QString& AFileName, bool ASync) {
  const QString refusal = OpenRefusal(AFileName);
  if (!refusal.isEmpty()) {
    ErrorBox(refusal);
    return;
  }
  if (FState.HasProject()) ClearProj(false);
  OpenProjFile(AFileName, ASync);
}

QString TMainForm::OpenRefusal(const QString& AFileName) {
  // A project file of ours opens as it always has: a failed open leaves no project.
  if (HasVnxExtension(AFileName)) return QString();
  // A sibling product's file (or anything else) is asked of a component of its own, so the
  // open project stays untouched whatever the answer.
  const TZK probe = FState.CreateProjectModel();
  if (probe.Open(AFileName, false)) return QString();
  const QString error = probe.LastError().trimmed();
  return error.isEmpty() ? AFileName + " cannot be opened." : error;
}

void TMainForm::OpenProjFile(const QString& AFileName, bool ASync) {
  const TZK& model = FState.Model();
  model.NewProject(QString());
  FState.FetchProject();

  if (IsReportSibling(AFileName)) {
    if (!ImportReportProject("Open", AFileName)) {
      // Nothing converted: no project stays open behind the window.
      DropProject();
      return;
    }
    model.SetSetting("ImportReportProject", true);
  } else {
    QString text;
    try {
      text = ReadUtf8File(AFileName);
    } catch (const std::exception&) {
      // Unreadable here: the component's open below reports it.
    }
    static const QRegularExpression related(QStringLiteral("AppRelatedProject=\"([^\"]+)\""));
    const QRegularExpressionMatch m = related.match(text);
    if (m.hasMatch()) {
      QString path = m.captured(1);
      path.replace('\\', '/');
      if (QFileInfo(path).isFile()) {
        const int answer = MessageDlg(
            "Do you want to import reports from " + QFileInfo(path).fileName() + " to this project?",
            mtConfirmation, mbYes | mbNo);
        if (answer == mrYes)
          model.SetSetting("ImportReportProject", ImportReportProject("Import", path));
        else
          model.SetSetting("ImportReportProject", false);
      }
    }
  }

  TCursorGuard cursor;
  try {
    model.Open(AFileName, ASync);
  } catch (...) {
    // An open that raises leaves no half-open project either; the error goes on.
    DropProject();
    throw;
  }
  FState.FetchProject();
  const TZKProject project = FState.Project;
  const QString error = project.LastError();
  if (!error.isEmpty()) {
    // No half-open project: what the component could read is dropped.
    DropProject();
    cursor.Restore();
    ErrorBox(error);
    return;
  }
  const QString warning = project.LastWarning();
  if (!warning.isEmpty()) {
    // A warning is shown, and the project stays open.
    cursor.Restore();
    ErrorBox(warning);
  }

  FState.SetProjectName(project.ProjectName());
  ShowDatabaseTab();
  if (model.DatabaseCount() > 0) BrowseData();
  FObjectTree->SelectFirst();
  FState.SetProjectFileName(AFileName);
  UpdateCaption();
  Action(actAutoSync)->setChecked(project.AutoSync());
  // The project stays open on a missing database file, but the user learns of it now, not
  // at the first connection (a failed sync has said so already).
  if (const QString missing = FState.DbKind.MissingFileMessage(); !missing.isEmpty() && warning.isEmpty()) {
    cursor.Restore();
    ErrorBox(missing);
  }

  QString nodePath = model.GetSetting("NodePath").toString().trimmed();
  if (!nodePath.isEmpty() && NodeUsable(nodePath)) {
    while (nodePath.size() > 1 && nodePath.endsWith('/')) nodePath.chop(1);
    FState.NodeFolder = nodePath;
  }

  cursor.Restore();
  if (project.AutoSync() && !project.SyncReportFile().isEmpty()) {
    const int answer = DialogService().MessageDlg(
        "Project has been successfully synchronized with the database.\n\n"
        "Do you want to view the report of synchronization?",
        mtInformation, mbYes | mbNo);
    if (answer == mrYes) ViewSyncReport(project.SyncReportFile());
  }
}

void TMainForm::DropProject() {
  // The failure being reported is the one that counts; one while dropping is only logged.
  RunSilently("DropProject", [this] {
    FState.Model().ClearProject();
    FState.FetchProject();
  });
  // The window is left as a close leaves it.
  ShowDatabaseTab();
}

void TMainForm::AddToMRU(const QString& AFileName) {
  for (int i = 0; i < FRecentProjects.size(); ++i) {
    if (FRecentProjects.at(i).compare(AFileName, Qt::CaseInsensitive) == 0) {
      FRecentProjects.move(i, 0);
      return;
    }
  }
  FRecentProjects.prepend(AFileName);
}

void TMainForm::MRUListClick(const QString& AFileName) {
  if (!QFileInfo(AFileName).isFile()) {
    ErrorBox("Project file " + AFileName + " does not exist.");
    return;
  }
  if (!SaveBeforeClose()) return;
  OpenInPlaceOfProject(AFileName, true);
  AddToMRU(AFileName);
}

void TMainForm::FileMenuPopup() {
  UpdateActions();
  RefillRecentMenu();
}

void TMainForm::RefillRecentMenu() {
  for (QAction* a : FRecentActions) {
    FileMenu->removeAction(a);
    a->deleteLater();
  }
  FRecentActions.clear();
  QAction* before = nullptr;
  const QList<QAction*> actions = FileMenu->actions();
  for (int i = 0; i < actions.size(); ++i)
    if (actions.at(i)->objectName() == "RecentSeparator" && i + 1 < actions.size()) before = actions.at(i + 1);
  for (int i = 0; i < FRecentProjects.size(); ++i) {
    const QString file = FRecentProjects.at(i);
    auto* a = new QAction(QString("&%1 %2").arg(i + 1).arg(file), FileMenu);
    a->setObjectName("MRUItem");
    a->setData(file);
    connect(a, &QAction::triggered, this, Guarded([this, file] { MRUListClick(file); }));
    FileMenu->insertAction(before, a);
    FRecentActions << a;
  }
}

void TMainForm::FileSave() {
  if (!FState.HasProject()) return;
  if (!FState.ProjectFileName().isEmpty() && HasVnxExtension(FState.ProjectFileName()))
    SaveProjFile(FState.ProjectFileName());
  else
    SaveProjectAs();
}

bool TMainForm::SaveProjectAs() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  if (!FState.HasProject()) return true;
  const QString chosen = AskProjectFile(ProjectFolderForDialogs(true), "Save As", FState.ProjectName());
  if (chosen.isEmpty()) return false;
  RememberProjectFolder(chosen);
  const QString newName = QFileInfo(chosen).completeBaseName();
  if (!CheckProjectName(newName)) return false;
  RenameProject(FState.ProjectName(), newName);
  const QString target = VnxTarget(chosen);
  if (!MayWrite(target)) return false;
  // Answers whether the project was really saved, so a close goes on only after that.
  return SaveProjFile(target);
}

void TMainForm::RenameProject(const QString& AOldName, const QString& ANewName) {
  if (AOldName.compare(ANewName, Qt::CaseInsensitive) == 0) return;
  FState.SetProjectName(ANewName);
  FState.Project.SetProjectName(ANewName);
  UpdateCaption();
  FState.Project.SetProjectId(QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
}

void TMainForm::dxBarBtnSaveCopyClick() {
  if (!FState.HasProject()) return;
  const QString chosen = AskProjectFile(ProjectFolderForDialogs(false), "Save a Copy", FState.ProjectName());
  if (chosen.isEmpty() || !CheckProjectName(FState.ProjectName())) return;
  RememberProjectFolder(chosen);
  const QString target = VnxTarget(chosen);
  if (!MayWrite(target)) return;
  SaveProjFile(target);
}

bool TMainForm::SaveProjFile(const QString& AFileName) {
  FGridPage->PostEditors();  // what is typed in a grid cell is saved too
  FGridPage->StoreEditedCode();  // and code typed less than the store's delay ago
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  TCursorGuard cursor;
  const TZK& model = FState.Model();
  FState.Current.SetBookmark();
  const QString oldFileName = FState.ProjectFileName();
  bool saved = false;
  try {
    FState.SetProjectFileName(AFileName);
    const bool genAll = TextToBool(model.GetSetting("GenAll").toString());
    model.SetSetting("GenAll", false);
    QString error;
    try {
      model.Save(AFileName);
      // Read before "GenAll" goes back: that is an operation of its own, which clears it.
      error = FState.Project ? FState.Project.LastError() : QString();
    } catch (...) {
      model.SetSetting("GenAll", genAll);
      throw;
    }
    model.SetSetting("GenAll", genAll);
    if (!error.isEmpty()) {
      // A failed save keeps the old file name and caption; the component keeps Modified.
      FState.SetProjectFileName(oldFileName);
      cursor.Restore();
      ErrorBox(error);
    } else {
      UpdateCaption();
      AddToMRU(AFileName);
      saved = true;
    }
  } catch (...) {
    FState.SetProjectFileName(oldFileName);
    FState.Current.GotoBookmark();
    throw;
  }
  FState.Current.GotoBookmark();
  return saved;
}

bool TMainForm::CloseProj(bool ACloseApp) {
  if (!FState.HasProject()) return true;
  if (!SaveBeforeClose()) return false;
  ClearProj(ACloseApp);
  return true;
}

bool TMainForm::SaveBeforeClose() {
  if (!FState.HasProject()) return true;
  int answer = mrNo;
  if (FState.Model().Modified())
    answer = MessageDlg("Do you want to save the current project " + FState.ProjectName() + "?", mtConfirmation,
                        mbYes | mbNo | mbCancel);
  if (answer == mrNo) return true;
  if (answer != mrYes) return false;
  // Only a confirmed save lets the close go on: a failed or cancelled save keeps the project.
  if (!FState.ProjectFileName().isEmpty() && HasVnxExtension(FState.ProjectFileName()))
    return SaveProjFile(FState.ProjectFileName());
  return SaveProjectAs();
}

void TMainForm::ClearProj(bool ACloseApp) {
  RemoveDB(ACloseApp);
  FState.Model().ClearProject();
  FState.FetchProject();
  ShowDatabaseTab();
  FState.SetProjectName(QString());
  FState.DatabaseName.clear();
  UpdateStatusBar(true);
  FState.SetProjectFileName(QString());
  UpdateCaption();
}

void TMainForm::dxBarBtnHistoryClick() {
  QString file = FState.ProjectFileName();
  if (file.isEmpty()) {
    TFileDialogOptions options;
    options.InitialDir = ProjectFolderForDialogs(true);
    options.Filter = kSaveFilter;
    options.FileMustExist = true;
    const QStringList chosen = DialogService().OpenFileDialog(options);
    if (!chosen.isEmpty()) file = chosen.first();
  }
  if (file.isEmpty() || !QFileInfo(file).isFile()) {
    ErrorBox(file + " does not exist.");
    return;
  }
  const TZK& model = FState.Model();
  const int count = model.ListBackups(file, AppSettings().ReadInteger("General", "MaxProjectBackupCount", 50));
  if (count <= 0) {
    InformationBox("History of " + file + " not found.");
    return;
  }
  struct TEntry {
    QString Id, Name, Date;
  };
  QList<TEntry> entries;
  TfrmCheckList dlg;
  frmCheckList = &dlg;
  dlg.setWindowTitle("Project History (Select one to revert to)");
  for (int i = 1; i <= count; ++i) {
    const TZKBackup backup = FState.Project.Backup(i);
    entries.append({backup.Id(), backup.Name(), backup.Date()});
    dlg.AddItem(backup.Name() + " (" + backup.Date() + ")", false);
  }
  const bool ok = dlg.Execute();
  frmCheckList = nullptr;
  if (!ok) return;
  int chosen = -1;
  for (int i = 0; i < dlg.Count() && chosen < 0; ++i)
    if (dlg.Checked(i)) chosen = i;
  if (chosen < 0) return;
  const TEntry entry = entries.at(chosen);
  if (MessageDlg("Revert project to version " + entry.Name + " (" + entry.Date + ")?", mtConfirmation,
                 mbOK | mbCancel) != mrOK)
    return;
  // Close first, so the close question cannot save over the reverted file.
  if (FState.HasProject() && !CloseProj(false)) return;
  if (model.RevertToBackup(file, entry.Id)) {
    OpenProjFile(file, true);
  } else {
    QString message = "Failed to revert project.";
    const QString error = model.LastError().trimmed();
    if (!error.isEmpty()) message += "\n\n" + error;
    ErrorBox(message);
  }
}
