/*
 * Takes one generation from the start command to the finished console. Execute copies the tab's
 * values, RunChecks refuses a run that is not ready and fixes the template, the project folder and
 * the .NET settings, old output is cleared if asked, and Generate then opens the console in which
 * RunGenerator runs the node child and the steps after it. The steps share FInputs,
 * FProjectFolder, ExecuteCommand and FProgressForm, which is null until the first console opens
 * and again after a run without errors. An abort travels as TAbort up to Generate, which swallows
 * it; other exceptions pass through EndRun to the caller.
 */
#include "program/panels/generate/tgenerationrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include "program/core/approutines.h"
#include "program/core/tappstate.h"
#include "libs/platform/process/processroutines.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "libs/platform/shell/shellroutines.h"
#include "libs/platform/text/ecorvaneerror.h"
#include "libs/platform/text/textroutines.h"
#include "libs/platform/text/versionroutines.h"
#include "libs/ui/tcursorguard.h"
#include "libs/ui/tdialogservice.h"

namespace {

// The group in the program's own settings, as opposed to the project settings that SettingText and
// SettingBool read.
const QString kGeneral = QStringLiteral("Settings\\General");

// Gives "/srv/app/" for both "/srv/app" and "/srv/app/". Later steps append names such as "bin"
// straight to the project folder and rely on that slash.
QString WithSlash(const QString& AFolder) { return AFolder.endsWith('/') ? AFolder : AFolder + '/'; }

}  // namespace

// Marks the run as going on for as long as it lives, so a second start (a key pressed while
// the console dispatches events) does nothing.
class TGenerationRun::TBusy {
 public:
  // The flag is held by reference and cleared in the destructor, so a return or an exception
  // anywhere in Execute leaves the next run free to start.
  explicit TBusy(bool& AFlag) : FFlag(AFlag) { FFlag = true; }
  ~TBusy() { FFlag = false; }

 private:
  bool& FFlag;
};

TGenerationRun::TGenerationRun(TAppState& AState, QObject* AParent) : QObject(AParent), FState(AState) {
  // The command runs in the root folder, so a global.json beside the project has no say in what
  // dotnet reports.
  DotNetInfo = [] { return RunConsoleCommand(QStringLiteral("dotnet"), {QStringLiteral("--info")}, QDir::rootPath(), 120000); };
  // A browser that fails once started (no browser set up behind xdg-open, or one that will not
  // run as root without its sandbox) is told to the window, which shows the address still.
  OpenAddress = [this](const QString& AAddress) {
    // The failure can be reported long after the browser was started. QPointer turns null when the
    // run object is destroyed, so a late callback does nothing instead of using a dead object.
    return ShellOpenWatched(AAddress, [run = QPointer<TGenerationRun>(this), AAddress](const QString& AWhy) {
      if (run) emit run->BrowserFailed(AAddress, AWhy);
    });
  };
  // The address is cleared before the signal, so a slot that asks SiteAddress() already gets an
  // empty one. FSiteOutput is kept, and the next build still takes the other folder.
  connect(&FSite, &TSiteProcess::Ended, this, [this] {
    FSiteAddress.clear();
    emit SiteStopped();
  });
  // The worker lives as long as the run object while consoles come and go, so the form is looked
  // up for each batch of lines and not captured.
  FWorker.OnLines = [this](const QStringList& ALines) {
    if (FProgressForm) FProgressForm->AddChildLines(ALines);
  };
}

TGenerationRun::~TGenerationRun() = default;

// An unset setting becomes empty text here, so callers treat unset, empty and blank alike.
QString TGenerationRun::SettingText(const QString& AName) const {
  return FState.Model().GetSetting(AName).toString().trimmed();
}

// Reads "true" and "false" in any case, and numbers: "True" and "-1" give true, "0" gives false.
// An unset or blank setting, or other text such as "yes", gives ADefault.
bool TGenerationRun::SettingBool(const QString& AName, bool ADefault) const {
  const QVariant value = FState.Model().GetSetting(AName);
  if (!value.isValid() || value.isNull()) return ADefault;
  const QString text = value.toString().trimmed();
  if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
  if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
  bool ok = false;
  const double number = text.toDouble(&ok);
  return ok ? number != 0 : ADefault;
}

void TGenerationRun::AddLine(const QString& AText, TFontType AType) {
  if (FProgressForm) FProgressForm->AddMessageToConsole(AText, AType);
}

// TAbort is private, so the style build has to come through here to end the run. It may be called
// only below Generate's try block, since nothing else catches TAbort.
void TGenerationRun::EndSilently() { throw TAbort{}; }

// This asks the component's flag, which is separate from the console's Aborted that RunGenerator
// and RunChild read. Throwing lets a step at any depth stop the run without passing a result
// upwards.
void TGenerationRun::CheckGenerationAborted() {
  if (!FState.Model().Aborted()) return;
  AddLine(QStringLiteral("Generation aborted by user."), ftError);
  throw TAbort{};
}

// ---- the checks ------------------------------------------------------------------------------

bool TGenerationRun::RunChecks() {
  // The checks go from plain project settings to the disk, then to dotnet, and last to the
  // component's own preparation. The first failure shows its message and returns false; what
  // earlier checks have written to the project by then stays written.
  const TZK& model = FState.Model();
  TZKProject project = model.Project();
  // 1.
  if (model.DatabaseCount() <= 0) {
    ErrorBox(QStringLiteral("Please select a database first."));
    return false;
  }
  TZKDatabase db = project.Database();
  // A SQLite file that has gone: the site could only create an empty one in its place.
  if (const QString missing = FState.DbKind.MissingFileMessage(); !missing.isEmpty()) {
    ErrorBox(missing);
    return false;
  }

  // 2. An upload field among the objects to generate.
  bool upload = false;
  {
    // The walk over tables and fields is bracketed by a bookmark, so the component's current
    // object is the same after the check as before it.
    FState.Current.SetBookmark();
    TZKTables tables = db.Tables();
    // The component counts from 1, so the loops run from 1 up to and including Count. Both stop at
    // the first upload field found.
    for (int i = 1, n = tables.Count(); i <= n && !upload; ++i) {
      TZKTable table = db.Table(i);
      if (!table.Generate()) continue;
      TZKFields fields = table.Fields();
      for (int j = 1, m = fields.Count(); j <= m && !upload; ++j) {
        TZKField field = fields.Item(j);
        if (field.EditTag() != QLatin1String("FILE")) continue;
        // A field that is only listed counts when the table can be edited, added to or copied
        // inline; one on an add, edit or multi-update page counts by itself. A FILE field with
        // List on, the three inline options off and no other page gives false.
        upload = (field.List() && (table.InlineEdit() || table.InlineAdd() || table.InlineCopy())) || field.Add() ||
                 field.Edit() || field.MultiUpdate();
      }
    }
    FState.Current.GotoBookmark();
  }
  // This check can be silenced: once flag 48 is off, the run goes on with an empty upload path.
  // While it is on, the message also ends the run.
  if (upload && project.UploadPath().isEmpty() && FState.ShowAgainFlags[48]) {
    if (FocusControl) FocusControl(TFocusTarget::UploadFolder);
    FState.ShowAgainMessage(48, mtInformation,
                            QStringLiteral("Upload folder is unspecified. If you use file upload, please specify an "
                                           "upload folder and setup write permission."));
    return false;
  }

  // 3. - 5. Security.
  const QString security = project.SecurityType();
  // "Both" enters this check and the next one, so such a project needs the administrator's login
  // and password as well as the user table with its two fields.
  if ((security == QLatin1String("Hard Code") || security == QLatin1String("Both")) &&
      (project.AdminLogin().isEmpty() || project.AdminPassword().isEmpty())) {
    const int answer = MessageDlg(QStringLiteral("Administrator login name and password cannot be blank."), mtError, mbOK);
    // The focus goes to the first blank box: the login when it is empty, otherwise the password.
    if (answer == mrOK && FocusControl)
      FocusControl(project.AdminLogin().isEmpty() ? TFocusTarget::AdminLogin : TFocusTarget::AdminPassword);
    return false;
  }
  if ((security == QLatin1String("Use Table") || security == QLatin1String("Both")) &&
      (project.SecurityTable().isEmpty() || project.LoginNameField().isEmpty() || project.LoginPasswordField().isEmpty())) {
    const int answer = MessageDlg(QStringLiteral("To enable security, all of the following properties must be provided:\r\n"
                                                 "User Table, Login Name Field and Password Field."),
                                  mtError, mbOK);
    if (answer == mrOK && FocusControl)
      FocusControl(project.SecurityTable().isEmpty()    ? TFocusTarget::SecurityTable
                   : project.LoginNameField().isEmpty() ? TFocusTarget::LoginNameField
                                                        : TFocusTarget::LoginPasswordField);
    return false;
  }
  // This does not depend on the security type: a user level field without levels stops the run
  // under every setting.
  if (!db.UserLevelField().isEmpty() && db.DefaultUserLevels().isEmpty()) {
    const int answer = MessageDlg(
        QStringLiteral("You have selected an User Level Field but no user levels have been defined."), mtError, mbOK);
    if (answer == mrOK && FocusControl) FocusControl(TFocusTarget::UserLevels);
    return false;
  }

  // 6. Template.
  const QString templateFile = FInputs.TemplateText;
  // The text is tested as typed. A box holding only spaces therefore passes here and is left to
  // the file test below.
  if (templateFile.isEmpty()) {
    ErrorBox(QStringLiteral("Please specify template file."));
    return false;
  }
  if (!QFileInfo(templateFile).isFile()) {
    ErrorBox(templateFile + QStringLiteral(" does not exist."));
    return false;
  }
  project.SetTemplateFile(templateFile);

  // 7. Project folder.
  QString folder = FInputs.FolderText.trimmed();
  if (folder.isEmpty()) {
    ErrorBox(QStringLiteral("Please specify project folder."));
    return false;
  }
  // cleanPath resolves ".." and drops doubled and trailing slashes, then one slash is put back:
  // "/srv//app/../site/" becomes "/srv/site/".
  folder = WithSlash(QDir::cleanPath(folder));
  // mkpath creates missing parent folders too, so a whole new path may be typed.
  if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
    ErrorBox(QStringLiteral("Failed to create ") + folder);
    return false;
  }
  project.SetProjectFolder(folder);
  FProjectFolder = folder;

  // 8.
  if (!CheckDotNet()) return false;

  // 9. - 10.
  TCursorGuard cursor;
  // Views are read before PrepareGeneration, so that the statements are in the project when the
  // component prepares the run.
  ReadViews();
  // The script names the base folder the generator reads its own files from.
  model.SetBaseFolder(FState.BaseFolder);
  model.PrepareGeneration();
  // The wait cursor ends before a message box can open, and PrepareGeneration's outcome is read
  // from LastError because the call's result is not used.
  cursor.Restore();
  const QString error = project.LastError().trimmed();
  if (!error.isEmpty()) {
    ErrorBox(error);
    return false;
  }

  // 11.
  if ((FInputs.Browse || FInputs.Publish) && !IsInternetConnected(model)) {
    ErrorBox(QStringLiteral("To browser and/or publish project, please connect to the internet."));
    return false;
  }
  return true;
}

bool TGenerationRun::CheckDotNet() {
  const TZK& model = FState.Model();
  const QString info = DotNetInfo ? DotNetInfo() : QString();
  // The raw output is stored before it is judged, so the setting holds what dotnet said even when
  // the check fails.
  model.SetSetting(QStringLiteral("DotNetInfo"), info);
  const QString version = DotNetSdkVersion(info);
  if (version.isEmpty()) {
    model.SetSetting(QStringLiteral("DotNetCliVersion"), QString(""));
    model.SetSetting(QStringLiteral("UseCsProj"), false);
    ErrorBox(QStringLiteral(".NET Command Line Tools not found. Please install first.\r\n") + info);
    return false;
  }
  // The versions are compared as numbers because text would sort "10.0.100" below "2.1.1".
  if (VersionToNumber(version) < VersionToNumber(QStringLiteral("2.1.1"))) {
    ErrorBox(QStringLiteral(".NET Command Line Tools (") + version +
             QStringLiteral(") is not supported. Please install v2.1.1 or newer."));
    return false;
  }
  model.SetSetting(QStringLiteral("DotNetCliVersion"), version);
  model.SetSetting(QStringLiteral("UseCsProj"), true);
  return true;
}

// Fills gaps only: a view that already has a statement keeps it, so its text is not fetched again
// at each run. Without AutoSync or without a reader nothing is touched.
void TGenerationRun::ReadViews() {
  TZKProject project = FState.Model().Project();
  if (!project.AutoSync() || !ReadViewStatement) return;
  TZKDatabase db = project.Database();
  FState.Current.SetBookmark();
  for (int i = 1, n = db.Tables().Count(); i <= n; ++i) {
    TZKTable table = db.Table(i);
    if (table.TableType() != QLatin1String("VIEW") || !table.Generate() || !table.ViewStatement().isEmpty()) continue;
    const QString name = table.TableName();
    // A view that cannot be read (its connection failed) is left to the generator.
    try {
      table.SetViewStatement(ReadViewStatement(name));
    } catch (const std::exception& e) {
      qWarning().noquote() << "reading the view" << name << "failed:" << e.what();
    }
  }
  FState.Current.GotoBookmark();
}

// ---- the run ---------------------------------------------------------------------------------

void TGenerationRun::Execute(const TGenerateInputs& AInputs) {
  // Message boxes and processEvents inside a run can let a second call in. It has to leave here,
  // before FInputs is overwritten under the first run.
  if (FRunning) return;
  TBusy busy(FRunning);
  // The run works on this copy, so changing the controls while it goes on has no effect on it.
  FInputs = AInputs;
  if (!RunChecks()) return;

  // 12.
  if (FInputs.FromButton && ShowGenerateDialog) {
    // The button is off while the dialog is open and on again whatever the answer; Generate
    // switches it off once more for the run itself.
    if (SetGenerateEnabled) SetGenerateEnabled(false);
    const bool go = ShowGenerateDialog();
    if (SetGenerateEnabled) SetGenerateEnabled(true);
    if (!go) return;
  }

  // 13. A failure of the log's clearing ends the run; one of the editor folders only skips
  // the folders after it.
  if (FInputs.ClearFolderVisible && FInputs.ClearFolder) {
    const bool trash = AppSettings().ReadBool(kGeneral, QStringLiteral("MoveToRecycleBin"), false);
    {
      TCursorGuard cursor;
      if (SetStatusText) SetStatusText(QStringLiteral("Clearing folder, please wait..."));
      // Lets the status text be painted before the clearing blocks the thread. User input is held
      // back, so no click is handled in between.
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      try {
        ClearProjectFolder(FProjectFolder, trash);
      } catch (...) {
        // The text is cleared on the failure path too. The console does not exist yet, so the
        // exception leaves Execute without passing EndRun.
        if (SetStatusText) SetStatusText(QString());
        throw;
      }
      if (SetStatusText) SetStatusText(QString());
    }
    try {
      for (const char* sub : {"wwwroot/filemanager", "wwwroot/ckeditor", "wwwroot/tinymce"})
        DeleteProjectSubfolder(FProjectFolder, QLatin1String(sub), trash);
    } catch (const std::exception& e) {
      qWarning().noquote() << "clearing the editor folders failed:" << e.what();
    }
  }

  Generate();
}

void TGenerationRun::Generate() {
  const TZK& model = FState.Model();
  TZKProject project = model.Project();
  // 14.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  TCursorGuard cursor;
  // EndRun goes back to this bookmark on every way out of the try block below, so the two calls
  // have to stay paired.
  FState.Current.SetBookmark();
  if (SetGenerateEnabled) SetGenerateEnabled(false);
  // A run with errors leaves its console open. It is destroyed before the new one is built;
  // assigning alone would have both alive for a moment.
  FProgressForm.reset();
  FProgressForm = std::make_unique<TProgressForm>(model);
  FProgressForm->setWindowTitle(QStringLiteral("Generating Scripts..."));
  // The console reaches the worker only through these functions. WaitForSite replaces this one and
  // CancelWorker while it waits, then sets the same ones again.
  FProgressForm->IsWorkerRunning = [this] { return FWorker.IsRunning(); };
  FProgressForm->CancelWorker = [this] { return FWorker.Cancel(); };
  FProgressForm->OnNoProgress = [this] {
    if (SetNoProgress) SetNoProgress();
  };
  FProgressForm->show();
  project.SetProgressWindow(int(FProgressForm->Handle()));

  try {
    // 15. - 16.
    const QString script = GenerationScript ? GenerationScript(FState) : QString();
    // Kept for SiteEnvironment, which later reads the names of the password variables from this
    // file.
    FScriptPath = script;
    // Saving the version below starts a new operation of the component: its error first.
    QString error = project.LastError().trimmed();
    // A project that has no file name yet is generated without being saved.
    if (SettingBool(QStringLiteral("UseProjectVersioning"), false) && !FState.ProjectFileName().isEmpty()) {
      const bool genAll = SettingBool(QStringLiteral("GenAll"), false);
      // GenAll is off during the save, so the saved file does not carry a choice meant for this
      // run. The old value returns after a good save, a refused one and an exception.
      model.SetSetting(QStringLiteral("GenAll"), false);
      QString saveError;
      try {
        if (!model.Save(FState.ProjectFileName())) {
          saveError = model.LastError().trimmed();
          // A refused save may come without a text. It needs one here, because an empty saveError
          // counts as success below.
          if (saveError.isEmpty()) saveError = QStringLiteral("Cannot save ") + FState.ProjectFileName();
        }
      } catch (...) {
        model.SetSetting(QStringLiteral("GenAll"), genAll);
        throw;
      }
      model.SetSetting(QStringLiteral("GenAll"), genAll);
      // A version that could not be saved ends the run as a failure of the save would.
      if (error.isEmpty()) error = saveError;
    }
    // 17. - 18.
    if (error.isEmpty()) error = project.LastError().trimmed();
    if (!error.isEmpty()) {
      AddLine(error, ftError);
    } else {
      // Catches an abort set while the script was written or the project saved, before node is
      // started.
      CheckGenerationAborted();
      if (script.isEmpty())
        AddLine(QStringLiteral("Failed to create generation script."), ftError);
      else if (!QFileInfo(script).isFile())
        AddLine(script + QStringLiteral(" not found."), ftError);
      else
        RunGenerator(script);
    }
  } catch (const TAbort&) {
    // The abort ends here, so Execute returns normally and its caller sees no error.
    EndRun();
    cursor.Restore();
    return;
  } catch (...) {
    EndRun();
    throw;
  }
  EndRun();
}

void TGenerationRun::RunGenerator(const QString& AScriptPath) {
  const TZK& model = FState.Model();
  // 19.
  AddLine(QStringLiteral("Starting generation..."), ftNormal);
  // Turns a path such as "C:\Git\bin" into "C:/Git/bin".
  const QString gitPath = AppSettings().ReadString(kGeneral, QStringLiteral("GitPath"), QString()).replace('\\', '/');
  // RunChild takes its command from this member, and the build script later overwrites it, so it
  // describes the latest child only.
  ExecuteCommand = GeneratorCommand(FState.NodeFolder, FState.BaseFolder, gitPath, model.GetSetting("NodeMaxOldSpaceSize"),
                                    model.GetSetting("NodeGarbageCollection"), AScriptPath);
  // The bar reaches 100% when the whole run is done, not when the generator is.
  const bool siteSteps = FInputs.Browse || FInputs.Publish;
  FProgressForm->ProgressLimit = siteSteps ? 99 : 100;
  // 20. - 21. A hung generator can be cancelled, so Cancel stays enabled.
  RunChild(true);
  // After a cancel the generator's output stays as it is, neither tidied nor built. Generate still
  // calls EndRun, and the console stays open.
  if (FProgressForm->Aborted) {
    if (SetNoProgress) SetNoProgress();
    return;
  }
  // 22.
  TidyProjectFolder(FProjectFolder, FInputs.ClearFolderVisible && FInputs.ClearFolder, model.Project().CsprojName());
  // 23.
  if (StyleBuild) StyleBuild(*this);
  CheckGenerationAborted();
  // 24.
  if (FProgressForm->HasError) {
    // With errors the run stops here: nothing is built or started, and the console stays open to
    // be read.
    AddLine(QStringLiteral("Generation completed, please scroll up (if necessary) to check error(s) highlighted in red."),
            ftWarning);
    return;
  }
  AddLine(QStringLiteral("Generation completed successfully."), ftSuccess);
  // 25. The site starts while the console is open, so that it says where the site runs or
  // why it did not start.
  if (siteSteps) BuildAndPublish();
  // HasError is read again because the build may have failed since the last test; a site must not
  // be started from a failed build.
  if (!FProgressForm->HasError && FInputs.Browse) StartSite();
  if (FProgressForm->HasError) return;
  if (siteSteps) {
    // The limit goes up before the value, since 99 was set to keep the bar short of the end.
    FProgressForm->ProgressLimit = 100;
    FProgressForm->SetProgress(100);
  }
  // 26.
  WaitMs(CloseDelayMs);
  // Only a run without errors gets here. With the form gone, EndRun skips its button step and
  // AddLine does nothing.
  FProgressForm.reset();
}

bool TGenerationRun::RunChild(bool ACancellable) {
  // Needs an open console and a filled ExecuteCommand; both are the caller's duty.
  QPushButton* cancel = FProgressForm->CancelButton();
  cancel->setEnabled(ACancellable);
  // The build script is named by its own file, not by the shell that runs it.
  const QString name = QFileInfo(ExecuteCommand.Program == QLatin1String("/bin/sh") && !ExecuteCommand.Arguments.isEmpty()
                                     ? ExecuteCommand.Arguments.first()
                                     : ExecuteCommand.Program)
                           .fileName();
  // An empty Directory means the node folder. RunBuildScript sets the project folder instead.
  const TProcessResult result = FWorker.Execute(ExecuteCommand.Program, ExecuteCommand.Arguments,
                                                ExecuteCommand.Directory.isEmpty() ? FState.NodeFolder
                                                                                   : ExecuteCommand.Directory);
  // After an abort the button is left in the state the console gave it.
  if (!FProgressForm->Aborted) cancel->setEnabled(true);
  // False means cancelled and nothing else. A child that failed to start, crashed or returned a
  // code other than 0 adds its error line and still gives true, so callers have to look at
  // HasError too.
  if (result.Cancelled || FProgressForm->Aborted) return false;
  // A child that did not start or that failed is an error of the run.
  if (!result.Started)
    AddLine(QStringLiteral("Failed to start ") + ExecuteCommand.Program + QStringLiteral(": ") + result.ErrorText, ftError);
  else if (result.Crashed)
    AddLine(name + QStringLiteral(" ended abnormally."), ftError);
  else if (result.ExitCode != 0)
    AddLine(name + QStringLiteral(" ended with exit code ") + QString::number(result.ExitCode) + '.', ftError);
  return true;
}

void TGenerationRun::WaitMs(int AMs) {
  if (AMs <= 0) return;
  // A local event loop keeps the console painted and responsive during the wait, which a sleep
  // would not. The timer belongs to the loop and dies with it.
  QEventLoop loop;
  QTimer::singleShot(AMs, &loop, &QEventLoop::quit);
  loop.exec();
}

void TGenerationRun::EndRun() {
  // 27.
  if (FProgressForm) {
    // The console remains after an abort or an error, so its button now serves to close it.
    FProgressForm->CancelButton()->setText(QStringLiteral("Close"));
    FProgressForm->CancelButton()->setEnabled(true);
    if (SetNoProgress) SetNoProgress();
  }
  FState.Current.GotoBookmark();
  if (SetGenerateEnabled) SetGenerateEnabled(true);
  // FRunning is still set at this point, so an Execute call dispatched from here returns at once.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
