#pragma once
// Shared by the COM tests: running the built tools and registering the test server.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

struct TToolRun {
  int ExitCode = -1;
  QString Out;
  QString Err;
};

inline TToolRun RunTool(const QString& program, const QStringList& args, const QByteArray& input = {},
                        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(program, args);
  TToolRun run;
  if (!p.waitForStarted(10000)) return run;
  if (!input.isEmpty()) p.write(input);
  p.closeWriteChannel();
  if (!p.waitForFinished(60000)) {  // hung: never taken for a clean exit
    p.kill();
    p.waitForFinished(5000);
    run.ExitCode = -3;
  } else {
    run.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
  }
  run.Out = QString::fromUtf8(p.readAllStandardOutput());
  run.Err = QString::fromUtf8(p.readAllStandardError());
  return run;
}

inline QString TestServerPath() { return QStringLiteral(CORV_TEST_SERVER); }
inline QString RegSvrPath() { return QStringLiteral(CORV_REGSVR); }
inline QString DispPath() { return QStringLiteral(CORV_DISP); }

// Registers the test server for the current user of this test process's registry.
inline void RegisterTestServer() {
  const TToolRun run = RunTool(RegSvrPath(), {TestServerPath()});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
}
