#pragma once
// One generation: the checks, the Generate dialog, clearing the previous output, the
// generator under node in a worker with its lines in the console, the style build, the
// result, and building, publishing and starting the site.
#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QString>
#include <functional>
#include <memory>

#include "program/core/tfocustarget.h"
#include "program/panels/generate/generationtools.h"
#include "program/panels/generate/texecuteworker.h"
#include "program/panels/generate/tprogressform.h"
#include "program/panels/generate/tsiteprocess.h"

class TAppState;

// What the Generate tab holds when the run starts.
struct TGenerateInputs {
  bool FromButton = false;  // the Generate button: the Generate dialog comes first
  QString TemplateText;     // as typed (not trimmed)
  QString FolderText;
  bool Browse = false;
  bool Publish = false;
  bool ClearFolderVisible = true;
  bool ClearFolder = false;
  int WebServerItem = 0;  // 0 the local server ("HTTP.sys"), 1 "Other"
  QString TestingURL;
};

class TGenerationRun : public QObject {
  Q_OBJECT
 public:
  explicit TGenerationRun(TAppState& AState, QObject* AParent = nullptr);
  ~TGenerationRun() override;

  // The whole run. Check failures end it with their message; the user's abort ends it
  // silently; any other error is raised (after the end step when the console exists).
  void Execute(const TGenerateInputs& AInputs);
  bool IsRunning() const { return FRunning; }
  // When the component's abort flag is set: the error line "Generation aborted by user." and
  // the run ends silently. The style build calls it after each of its steps.
  void CheckGenerationAborted();
  // Ends the run silently, as an abort does but without its line (the style build's "No").
  [[noreturn]] void EndSilently();
  // Adds a line to the console of the run (nothing without one).
  void AddLine(const QString& AText, TFontType AType);

  TProgressForm* ProgressForm() const { return FProgressForm.get(); }
  // The last child's command (node or the build script) and its working folder.
  TChildCommand ExecuteCommand;
  // The project folder the checks fixed (with a trailing "/").
  const QString& ProjectFolder() const { return FProjectFolder; }
  const TGenerateInputs& Inputs() const { return FInputs; }
  TAppState& State() const { return FState; }

  // Where the run reaches outside itself; the defaults serve the program, tests replace them.
  // The path of the generation script the component writes for the project.
  std::function<QString(const TAppState&)> GenerationScript = GenerationScriptOf;
  // The style build after the generator; nothing by default. The abort check follows it.
  std::function<void(TGenerationRun&)> StyleBuild;
  // The Generate dialog: true when the user chose to generate.
  std::function<bool()> ShowGenerateDialog;
  // Shows and focuses the box a failed check is about.
  std::function<void(TFocusTarget ATarget)> FocusControl;
  // A view's statement read from the database (empty when it could not be read).
  std::function<QString(const QString& AViewName)> ReadViewStatement;
  // The output of "dotnet --info".
  std::function<QString()> DotNetInfo;
  std::function<void()> SetNoProgress;
  std::function<void(const QString&)> SetStatusText;
  std::function<void(bool)> SetGenerateEnabled;
  // Opens an address in the desktop's browser; false when no browser could be started. By
  // default a browser that fails after it started is announced by BrowserFailed.
  std::function<bool(const QString&)> OpenAddress;

  // Times of the run's waits (milliseconds).
  int CloseDelayMs = 2000;  // a console without errors closes after this
  int SiteStartPollMs = 3000;  // the site's port is tried this often ...
  int SiteStartPolls = 20;     // ... until it answers or this many tries failed

  // The site the last run started ("dotnet run"), kept until a later build succeeds (the
  // new site then replaces it) or the program's close stops it.
  TSiteProcess& Site() { return FSite; }
  // The process id of the site while it runs (0 none).
  qint64 SitePid() const { return FSite.IsRunning() ? FSite.ProcessId() : 0; }
  // The address the running site answers on ("" while none runs).
  QString SiteAddress() const { return FSiteAddress; }
  // The folder under the project folder the running site was built into ("" none): each
  // build goes to the other one, so that the old site runs on while the new one builds.
  QString SiteOutput() const { return FSiteOutput; }

 signals:
  // The site's address was handed to the browser (or would have been: see OpenAddress).
  void SiteAddressOpened(const QString& AAddress);
  // The site answers on the address, until SiteStopped.
  void SiteStarted(const QString& AAddress);
  void SiteStopped();
  // The browser started for the address ended with a failure (AWhy: what it said).
  void BrowserFailed(const QString& AAddress, const QString& AWhy);

 private:
  struct TAbort {};  // the silent end of a run the user aborted
  class TBusy;

  bool RunChecks();
  bool CheckDotNet();
  void ReadViews();
  void Generate();
  void RunGenerator(const QString& AScriptPath);
  // The child of ExecuteCommand in the worker; false when it was cancelled.
  bool RunChild(bool ACancellable);
  void BuildAndPublish();
  bool ClearPublishFolder();
  // ABuildOutput: the folder the build writes to ("" dotnet's own).
  bool RunBuildScript(const QString& ABuildOutput);
  void EndRun();
  void WaitMs(int AMs);
  void StartSite();
  void StartLocalSite();
  // Whether the site answers on the port (tried in turns, the events dispatched meanwhile).
  bool WaitForSite(int APort);
  // The site's environment: the program's, with each database password under the variable
  // the generation script names for it.
  QProcessEnvironment SiteEnvironment() const;
  void OpenInBrowser(const QString& AAddress);
  QString SettingText(const QString& AName) const;
  bool SettingBool(const QString& AName, bool ADefault) const;

  TAppState& FState;
  TGenerateInputs FInputs;
  QString FProjectFolder;
  std::unique_ptr<TProgressForm> FProgressForm;
  TExecuteWorker FWorker;
  bool FRunning = false;
  QString FScriptPath;
  TSiteProcess FSite;
  QString FSiteAddress;
  QString FSiteOutput;
  QString FBuildOutput;  // the folder this run built into
};
