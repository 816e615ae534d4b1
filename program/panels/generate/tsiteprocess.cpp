#include "program/panels/generate/tsiteprocess.h"

#include <QEventLoop>
#include <QTimer>

#include "libs/platform/process/tprocessrunner.h"

namespace {
constexpr int kGraceMs = 3000;  // a site's own shutdown before it is killed
}

TSiteProcess::TSiteProcess(QObject* AParent) : QObject(AParent) {}

TSiteProcess::~TSiteProcess() = default;

bool TSiteProcess::Start(const QString& AProgram, const QStringList& AArguments, const QString& AFolder,
                         const QProcessEnvironment& AEnvironment) {
  Stop();
  FErrorText.clear();
  FLastLines.clear();
  FRunner = std::make_unique<TProcessRunner>();
  FRunner->SetProgram(AProgram, AArguments);
  FRunner->SetWorkingFolder(AFolder);
  FRunner->SetEnvironment(AEnvironment);
  FRunner->SetGracePeriod(kGraceMs);
  FRunner->SetLineCallback([this](const QString& ALine) {
    FLastLines << ALine;
    if (FLastLines.size() > kKeptLines) FLastLines.removeFirst();
  });
  connect(FRunner.get(), &TProcessRunner::Finished, this, &TSiteProcess::Ended);
  if (FRunner->Start()) return true;
  FErrorText = FRunner->Result().ErrorText;
  FRunner.reset();
  return false;
}

void TSiteProcess::Stop() {
  if (!FRunner) return;
  if (FRunner->IsRunning()) {
    QEventLoop wait;
    connect(FRunner.get(), &TProcessRunner::Finished, &wait, &QEventLoop::quit);
    // The runner kills the group after its grace period; this only bounds the wait.
    QTimer::singleShot(kGraceMs + 2000, &wait, &QEventLoop::quit);
    FRunner->Cancel();
    if (FRunner->IsRunning()) wait.exec();
  }
  // What is still there of the group (the site under "dotnet run") goes with the runner.
  FRunner.reset();
}

bool TSiteProcess::IsRunning() const { return FRunner && FRunner->IsRunning(); }

qint64 TSiteProcess::ProcessId() const { return FRunner ? FRunner->ProcessId() : 0; }
