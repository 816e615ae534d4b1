// Building, publishing and starting the generated site.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include "program/core/tappstate.h"
#include "program/panels/generate/tgenerationrun.h"
#include "libs/platform/files/tatomicfile.h"
#include "libs/platform/shell/shellroutines.h"
#include "libs/platform/text/ecorvaneerror.h"
#include "libs/ui/tcursorguard.h"
#include "libs/ui/tdialogservice.h"

// Returns no result: RunGenerator learns of a failed build from the console's HasError.
void TGenerationRun::BuildAndPublish() {
  // The site the last run started goes on serving while the new one builds: a site to browse
  // is built into the output folder that site does not run from, and the old site is stopped
  // only once the build has succeeded.
  FBuildOutput.clear();
  // The two folders alternate: the first site goes to bin/site1, and the build made while it
  // serves goes to bin/site2, then back. FBuildOutput stays empty without Browse or with
  // "UseDotnetWatch", which leaves the output to dotnet's own folder.
  if (FInputs.Browse && !SettingBool(QStringLiteral("UseDotnetWatch"), false))
    FBuildOutput = FSiteOutput == QLatin1String("bin/site1") ? QStringLiteral("bin/site2") : QStringLiteral("bin/site1");
  AddLine(QStringLiteral("The project will now be built") +
              (FInputs.Publish ? QStringLiteral(" and published") : QString()) + '.',
          ftNormal);
  // Both failure exits call this, so the user knows that an address which still answers shows the
  // older pages.
  const auto oldSiteServes = [this] {
    if (FSite.IsRunning() && !FSiteAddress.isEmpty())
      AddLine(QStringLiteral("The previous build still serves at ") + FSiteAddress + '.', ftWarning);
  };
  // The clearing comes before the build; afterwards it could delete what was just published.
  if (FInputs.Publish && !ClearPublishFolder()) {
    oldSiteServes();
    return;
  }
  const bool ended = RunBuildScript(FBuildOutput);
  // The two tests cover different ends: ended is false for a cancelled script, while a script that
  // failed gives true and leaves its error in the console.
  if (!ended || FProgressForm->HasError) {
    if (FInputs.Publish) AddLine(QStringLiteral("Failed to publish project."), ftError);
    oldSiteServes();
    return;
  }
  // The new build is there: the old site ends, also when no new one is started, so that no
  // site serves pages older than the last build.
  FSite.Stop();
  // A build made only for browsing is finished here; RunGenerator starts the site next.
  if (!FInputs.Publish) return;
  const QString output = PublishOutputFolder(SettingText(QStringLiteral("PublishOutput")));
  AddLine(QStringLiteral("Project has been published to ") + (output.isEmpty() ? FProjectFolder + QStringLiteral("bin") : output) +
              '.',
          ftSuccess);
}

bool TGenerationRun::ClearPublishFolder() {
  // True lets the build go on, whether or not anything was cleared. False comes only from the
  // user's refusal, and a failed deletion raises.
  QString folder = SettingText(QStringLiteral("PublishOutputFolder"));
  if (folder.isEmpty()) folder = FProjectFolder + QStringLiteral("bin");
  // The slashes are turned before the path is tested and joined: with the project in "/srv/site/",
  // "out\web" becomes "out/web" and then "/srv/site/out/web".
  folder.replace('\\', '/');
  if (QDir::isRelativePath(folder)) folder = FProjectFolder + folder;
  const QDir dir(folder);
  // An "approot" or "output" entry marks earlier published output. A folder with neither, or one
  // that does not exist, needs no question and no clearing.
  if (!dir.exists(QStringLiteral("approot")) && !dir.exists(QStringLiteral("output"))) return true;
  // Only output inside the project folder is ever deleted.
  if (!IsInsideFolder(dir.filePath(QStringLiteral("approot")), FProjectFolder) || QFileInfo(folder).isSymLink() ||
      QDir(FProjectFolder).canonicalPath() == dir.canonicalPath()) {
    // Reached for a folder outside the project, for a link, and for the project folder itself,
    // which a setting of "." would give. The build still goes on, over the old output.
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
  // Any answer but OK counts as a refusal, and nothing has been deleted by then.
  if (answer != mrOK) return false;
  TCursorGuard cursor;
  // This removes the whole folder, not just the two entries tested above. On failure some files
  // may already be gone.
  if (!QDir(folder).removeRecursively()) throw ECorvaneError(QStringLiteral("Failed to delete ") + folder + '.');
  return true;
}

bool TGenerationRun::RunBuildScript(const QString& ABuildOutput) {
  // Collects the project's publish settings, has BuildScriptText turn them into shell text, writes
  // that as build.sh and runs it through the same RunChild as the generator.
  TBuildScriptValues values;
  values.BuildOutput = ABuildOutput;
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
  // A failed write raises, so a build.sh left from an earlier run is never started in its place.
  if (!TAtomicFile::Write(script, text.toUtf8(), error)) throw ECorvaneError(error);
  // The script is handed to the shell as an argument, so the file needs no execute permission.
  // RunChild also takes the name for its messages from this first argument.
  ExecuteCommand.Program = QStringLiteral("/bin/sh");
  ExecuteCommand.Arguments = QStringList{script};
  ExecuteCommand.Directory = FProjectFolder;
  return RunChild(true);
}

void TGenerationRun::StartSite() {
  // Only item 1 stands for a server the user runs: its address is opened and no process is
  // started. Every other value starts the local site.
  if (FInputs.WebServerItem != 1) {
    StartLocalSite();
    return;
  }
  const QString address = FInputs.TestingURL.trimmed();
  // A blank testing address is no error; there is simply nothing to open.
  if (address.isEmpty()) return;
  if (!IsOpenableAddress(address)) {
    AddLine(QStringLiteral("Only http and https addresses are opened: ") + address, ftError);
    return;
  }
  OpenInBrowser(address);
}

void TGenerationRun::StartLocalSite() {
  const QString address = LocalSiteAddress(FState.Model().GetSetting("HttpSysPort").toString(), SettingText("AreaName"));
  // The port is read back from the finished address, so the probe, the wait and the browser all
  // use the same one.
  const int port = QUrl(address).port();
  // Another program on the port would answer in the site's place (or the site would end at
  // once): it is reported and nothing is started.
  {
    // The probe is closed at the end of this block, which frees the port again before dotnet needs
    // it. Only "address in use" stops the start; any other listen error is passed over.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, quint16(port)) && probe.serverError() == QAbstractSocket::AddressInUseError) {
      AddLine(QStringLiteral("Port ") + QString::number(port) +
                  QStringLiteral(" is already in use by another program; the site was not started. Stop that program "
                                 "or choose another port (\"HttpSysPort\")."),
              ftError);
      return;
    }
  }
  AddLine(QStringLiteral("Starting the site..."), ftNormal);
  // The site runs what the build made; "watch run" builds for itself.
  const QStringList arguments =
      FBuildOutput.isEmpty() ? QStringList{QStringLiteral("watch"), QStringLiteral("run")}
                             : QStringList{QStringLiteral("run"), QStringLiteral("--no-build"),
                                           QStringLiteral("--property:OutputPath=") + FBuildOutput + '/'};
  // dotnet looks for the project file in its working folder, hence the project folder here. For a
  // build in bin/site1 the arguments carry OutputPath=bin/site1/.
  if (!FSite.Start(QStringLiteral("dotnet"), arguments, FProjectFolder, SiteEnvironment())) {
    AddLine(QStringLiteral("The site could not be started: ") + FSite.ErrorText(), ftError);
    return;
  }
  if (!WaitForSite(port)) {
    // On a cancel the handler in WaitForSite has already stopped the site, so no error is added.
    if (FProgressForm->Aborted) return;
    // Read before Stop is called; afterwards a site that was merely slow would look like one that
    // ended by itself.
    const bool ended = !FSite.IsRunning();
    if (!ended) FSite.Stop();
    AddLine(ended ? QStringLiteral("The site ended before it answered on port ") + QString::number(port) + ':'
                  : QStringLiteral("The site did not answer on port ") + QString::number(port) +
                        QStringLiteral(" in time; it was stopped. Its last lines:"),
            ftError);
    for (const QString& line : FSite.LastLines()) AddLine(line, ftNormal);
    return;
  }
  AddLine(QStringLiteral("The site runs at ") + address + '.', ftSuccess);
  // Recorded only once the site answers, and before the signal, so its slots can already read
  // both. The next BuildAndPublish avoids the folder noted here.
  FSiteAddress = address;
  FSiteOutput = FBuildOutput;
  emit SiteStarted(address);
  OpenInBrowser(address);
}

bool TGenerationRun::WaitForSite(int APort) {
  // Each try leads to the next through events: tryOnce connects, an error starts the timer, and
  // the timer calls tryOnce again. With the default 20 tries and 3000 ms, a site that refuses
  // every connection is given up after about 60 seconds.
  QEventLoop loop;
  bool answered = false;
  int tries = 0;
  QTcpSocket socket;
  QTimer next;
  next.setSingleShot(true);
  const auto tryOnce = [&] {
    if (!FSite.IsRunning() || FProgressForm->Aborted || ++tries > SiteStartPolls) {
      loop.quit();
      return;
    }
    // The socket is used again for each try, and connectToHost needs it unconnected.
    socket.abort();
    socket.connectToHost(QStringLiteral("localhost"), quint16(APort));
  };
  connect(&socket, &QTcpSocket::connected, &loop, [&] {
    answered = true;
    loop.quit();
  });
  connect(&socket, &QTcpSocket::errorOccurred, &loop, [&] { next.start(SiteStartPollMs); });
  connect(&next, &QTimer::timeout, &loop, tryOnce);
  // A site that ends early stops the wait at once instead of using up the tries; answered stays
  // false.
  connect(&FSite, &TSiteProcess::Ended, &loop, &QEventLoop::quit);
  // Cancel in the console ends the wait and the site with it.
  FProgressForm->IsWorkerRunning = [] { return true; };
  // This function refers to the local loop, so it must not stay in the form after this method
  // returns. The worker's functions are put back below for that reason.
  FProgressForm->CancelWorker = [&] {
    FSite.Stop();
    loop.quit();
    return true;
  };
  tryOnce();
  // A quit sent before exec has no effect, so the loop is not entered when the first call already
  // settled the matter. With SiteStartPolls at 0 the first call counts to 1, connects to nothing,
  // and the result is false.
  if (!answered && FSite.IsRunning() && tries <= SiteStartPolls) loop.exec();
  FProgressForm->IsWorkerRunning = [this] { return FWorker.IsRunning(); };
  FProgressForm->CancelWorker = [this] { return FWorker.Cancel(); };
  socket.abort();
  return answered;
}

QProcessEnvironment TGenerationRun::SiteEnvironment() const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The component names the variables in the script it wrote (never the passwords); the
  // site reads each password from its variable.
  QFile file(FScriptPath);
  // Without a readable script the site still starts, with the program's environment unchanged.
  // Text that is not valid JSON gives an empty object and so adds nothing either.
  if (!file.open(QIODevice::ReadOnly)) return environment;
  const QJsonObject script = QJsonDocument::fromJson(file.readAll()).object();
  // Accepts names such as "DB_PWD1" and refuses "1DB" or an empty one, which is what a missing
  // entry yields.
  static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  const auto put = [&](const QJsonValue& ADatabase, const QString& APassword) {
    const QString variable = ADatabase.toObject().value(QStringLiteral("PasswordVariable")).toString();
    // An empty password sets nothing, so a variable of that name already in the program's
    // environment keeps its value.
    if (name.match(variable).hasMatch() && !APassword.isEmpty()) environment.insert(variable, APassword);
  };
  TZKProject project = FState.Model().Project();
  put(script.value(QStringLiteral("database")), project.Database().DbPWD());
  const QJsonArray links = script.value(QStringLiteral("linkDatabases")).toArray();
  const TZKDatabases linked = project.LinkDatabases();
  // The two lists are matched by position, the script's counted from 0 and the component's from 1,
  // so both must keep the same order. The shorter one sets the end: 3 entries and 2 databases give
  // 2 pairs.
  for (int i = 1, n = int(std::min<qsizetype>(links.size(), linked.Count())); i <= n; ++i)
    put(links.at(i - 1), linked.Item(i).DbPWD());
  return environment;
}

void TGenerationRun::OpenInBrowser(const QString& AAddress) {
  if (OpenAddress && !OpenAddress(AAddress)) {
    // The reason is worked out afterwards from whether xdg-open can be found, because OpenAddress
    // returns only true or false.
    const QString why = QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()
                            ? QStringLiteral("xdg-open is not installed (package xdg-utils)")
                            : QStringLiteral("the desktop has no browser set up for web addresses");
    AddLine(QStringLiteral("The browser could not be started: ") + why + QStringLiteral(". Open ") + AAddress +
                QStringLiteral(" yourself."),
            ftError);
    return;
  }
  // Also reached when no OpenAddress function is set, so the signal still carries the address.
  emit SiteAddressOpened(AAddress);
}
