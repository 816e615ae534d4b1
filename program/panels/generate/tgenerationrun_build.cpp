// Building, publishing and starting the generated site.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include "program/core/tappstate.h"
#include "program/panels/generate/tgenerationrun.h"
#include "libs/platform/files/tatomicfile.h"
#include "libs/platform/shell/shellroutines.h"
#include "libs/platform/text/ecorvaneerror.h"
#include "libs/ui/tcursorguard.h"
#include "libs/ui/tdialogservice.h"

void TGenerationRun::BuildAndPublish() {
  AddLine(QStringLiteral("The project will now be built") +
              (FInputs.Publish ? QStringLiteral(" and published") : QString()) + '.',
          ftNormal);
  if (FInputs.Publish && !ClearPublishFolder()) return;
  const bool ended = RunBuildScript();
  if (!FInputs.Publish) return;
  if (!ended || FProgressForm->HasError) {
    AddLine(QStringLiteral("Failed to publish project."), ftError);
    return;
  }
  const QString output = PublishOutputFolder(SettingText(QStringLiteral("PublishOutput")));
  AddLine(QStringLiteral("Project has been published to ") + (output.isEmpty() ? FProjectFolder + QStringLiteral("bin") : output) +
              '.',
          ftSuccess);
}

bool TGenerationRun::ClearPublishFolder() {
  QString folder = SettingText(QStringLiteral("PublishOutputFolder"));
  if (folder.isEmpty()) folder = FProjectFolder + QStringLiteral("bin");
  folder.replace('\\', '/');
  if (QDir::isRelativePath(folder)) folder = FProjectFolder + folder;
  const QDir dir(folder);
  if (!dir.exists(QStringLiteral("approot")) && !dir.exists(QStringLiteral("output"))) return true;
  // Only output inside the project folder is ever deleted.
  if (!IsInsideFolder(dir.filePath(QStringLiteral("approot")), FProjectFolder) || QFileInfo(folder).isSymLink() ||
      QDir(FProjectFolder).canonicalPath() == dir.canonicalPath()) {
    AddLine(QStringLiteral("Warning: Output folder ") + folder +
                QStringLiteral(" is not inside the project folder; it is not cleared."),
            ftWarning);
    return true;
  }
  const int answer = MessageDlg(QStringLiteral("Output folder ") + folder +
                                    QStringLiteral(" is not empty, it will be cleared first. ") +
                                    QStringLiteral("If the web application is running, stop it first and then click OK "
                                                   "to continue."),
                                mtInformation, mbOK | mbCancel);
  if (answer != mrOK) return false;
  TCursorGuard cursor;
  if (!QDir(folder).removeRecursively()) throw ECorvaneError(QStringLiteral("Failed to delete ") + folder + '.');
  return true;
}

bool TGenerationRun::RunBuildScript() {
  TBuildScriptValues values;
  values.Publish = FInputs.Publish;
  values.PublishOutput = SettingText(QStringLiteral("PublishOutput"));
  values.PublishConfiguration = SettingText(QStringLiteral("PublishConfiguration"));
  values.PublishFramework = SettingText(QStringLiteral("PublishFramework"));
  values.PublishRuntime = SettingText(QStringLiteral("PublishRuntime"));
  // Trusting the development certificate changes the user's certificate store: only when
  // the user says so now.
  if (SettingBool(QStringLiteral("UseHttpsRedirection"), false))
    values.TrustDevCertificate =
        MessageDlg(QStringLiteral("The project redirects to HTTPS. Trust the .NET development certificate now?\r\n"
                                  "This adds it to your certificate store."),
                   mtConfirmation, mbYes | mbNo) == mrYes;
  const QString text = BuildScriptText(values);  // a refused value raises before anything is written
  const QString script = FProjectFolder + QStringLiteral("build.sh");
  QString error;
  if (!TAtomicFile::Write(script, text.toUtf8(), error)) throw ECorvaneError(error);
  ExecuteCommand.Program = QStringLiteral("/bin/sh");
  ExecuteCommand.Arguments = QStringList{script};
  ExecuteCommand.Directory = FProjectFolder;
  return RunChild(true);
}

void TGenerationRun::StartSite() {
  const TZK& model = FState.Model();
  if (FInputs.WebServerItem == 1) {
    const QString address = FInputs.TestingURL.trimmed();
    if (address.isEmpty()) return;
    if (!IsOpenableAddress(address)) {
      ErrorBox(QStringLiteral("Only http and https addresses are opened: ") + address);
      return;
    }
    if (OpenAddress) OpenAddress(address);
    emit SiteAddressOpened(address);
    return;
  }
  const int before = CountProcesses(QStringLiteral("dotnet"));
  const QStringList arguments = SettingBool(QStringLiteral("UseDotnetWatch"), false)
                                    ? QStringList{QStringLiteral("watch"), QStringLiteral("run")}
                                    : QStringList{QStringLiteral("run")};
  FSitePid = StartDotNet ? StartDotNet(arguments, FProjectFolder) : 0;
  const QString address = LocalSiteAddress(model.GetSetting("HttpSysPort").toString(), SettingText("AreaName"));
  // The waits run on timers, so the window keeps answering while the site starts.
  QTimer::singleShot(SiteStartPollMs, this, [this, before, address] { PollSite(before, address, 1); });
}

void TGenerationRun::PollSite(int ABefore, const QString& AAddress, int APolls) {
  const int count = CountProcesses(QStringLiteral("dotnet"));
  if (count <= ABefore && APolls < SiteStartPolls) {
    QTimer::singleShot(SiteStartPollMs, this, [this, ABefore, AAddress, APolls] { PollSite(ABefore, AAddress, APolls + 1); });
    return;
  }
  if (count <= 0) return;
  QTimer::singleShot(SiteSettleMs, this, [this, AAddress] {
    if (OpenAddress) OpenAddress(AAddress);
    emit SiteAddressOpened(AAddress);
  });
}
