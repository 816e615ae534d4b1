#pragma once
// Runs a tool of a benchmark (node, dotnet, curl) to its end: true when it ended with 0; otherwise
// its output goes to stderr unless quiet.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>

inline bool RunTool(const QString& program, const QStringList& args, const QString& folder, int timeoutMs = 900000, bool quiet = false,
                    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(folder);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished();
  }
  if (p.state() != QProcess::NotRunning || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    if (!quiet) std::fprintf(stderr, "%s failed:\n%s\n", qPrintable(program), p.readAll().constData());
    return false;
  }
  return true;
}
