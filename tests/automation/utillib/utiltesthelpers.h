#pragma once
// Shared by the utility library's tests: its registration in the test process's registry and
// objects made by ProgID.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include "libs/platform/com/comapi.h"
#include "libs/platform/com/tbstr.h"
#include "libs/platform/com/tcomptr.h"
#include "automation/utillib/qzutilsinterfaces.h"

namespace utiltest {

// Registers the library once per test process (per user, in the test registry folder).
inline void RegisterLibrary() {
  static const bool done = [] {
    CoInitialize(nullptr);  // the tests' one apartment, for the process's lifetime
    QProcess p;
    p.start(QStringLiteral(CORV_REGSVR), {QStringLiteral(QZUTILS_LIBRARY)});
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok) ADD_FAILURE() << p.readAllStandardError().toStdString();
    return ok;
  }();
  ASSERT_TRUE(done);
}

template <class I>
TComPtr<I> Create(const char* AProgId) {
  RegisterLibrary();
  TComPtr<I> object;
  const HRESULT hr = object.CreateInstance(QString::fromLatin1(AProgId));
  EXPECT_EQ(hr, S_OK) << AProgId << ": " << ComTakeErrorDescription().toStdString();
  return object;
}

// The thread's error information after a failed call: "source: description".
inline std::string TakeError() {
  QString source;
  const QString description = ComTakeErrorDescription(&source);
  return (source + QStringLiteral(": ") + description).toStdString();
}

// Runs a program while this thread keeps handling events (its windows receive messages).
struct TPumpedRun {
  int ExitCode = -1;
  QString Out, Err;
};
inline TPumpedRun RunPumping(const QString& AProgram, const QStringList& AArgs, int ATimeoutMs = 60000) {
  QProcess p;
  p.start(AProgram, AArgs);
  TPumpedRun run;
  if (!p.waitForStarted(10000)) return run;
  QElapsedTimer clock;
  clock.start();
  while (p.state() != QProcess::NotRunning && clock.elapsed() < ATimeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    p.waitForFinished(5);
  }
  if (p.state() != QProcess::NotRunning) {
    p.kill();
    p.waitForFinished(5000);
    run.ExitCode = -3;
  } else {
    run.ExitCode = p.exitCode();
  }
  run.Out = QString::fromUtf8(p.readAllStandardOutput());
  run.Err = QString::fromUtf8(p.readAllStandardError());
  return run;
}

}  // namespace utiltest
