/*
 * Runs a program to its end with a TProcessRunner made for that one call. Both RunConsoleCommand
 * forms lead to RunAndCapture and keep only the output of its result.
 */
#include "libs/platform/process/processroutines.h"

#include "libs/platform/process/tprocessrunner.h"

TProcessResult RunAndCapture(const QString& program, const QStringList& arguments, const QString& folder,
                             int timeoutMs, const QProcessEnvironment& environment) {
  TProcessRunner runner;
  runner.SetProgram(program, arguments);
  runner.SetWorkingFolder(folder);
  runner.SetEnvironment(environment);
  // Without this the runner still reads the output but leaves Output in the result empty.
  runner.SetCaptureOutput(true);
  return runner.Run(timeoutMs);
}

QString RunConsoleCommand(const QString& program, const QStringList& arguments, const QString& folder,
                          int timeoutMs) {
  return RunAndCapture(program, arguments, folder, timeoutMs).Output;
}

QString RunConsoleCommand(const QString& command, const QString& folder) {
  return RunConsoleCommand(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}, folder);
}

bool IsWow64() { return false; }
