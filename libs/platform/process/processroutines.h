#pragma once
// Running a program and taking its output.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "libs/platform/process/tprocessresult.h"

// Runs the program with the arguments in the folder and answers its merged output, exit
// code and how it ended. A time-out (milliseconds, -1 none) ends the program with its group.
TProcessResult RunAndCapture(const QString& program, const QStringList& arguments, const QString& folder,
                             int timeoutMs = -1,
                             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// The merged output of the program run with the arguments in the folder; empty when it
// cannot start. Prefer this form.
QString RunConsoleCommand(const QString& program, const QStringList& arguments, const QString& folder,
                          int timeoutMs = -1);

// The merged output of a command line run by /bin/sh -c in the folder; empty when it cannot
// start. Only for a fixed command text that the program itself writes (such as
// "dotnet --info"): never put a name, a path or any other data into it, since the shell
// would read it as commands. Use the argument-list form for anything else.
QString RunConsoleCommand(const QString& command, const QString& folder);

// Whether the program runs as a 32-bit process on a 64-bit system with a registry view of
// its own. No such split exists here (one registry store serves every process), so the
// lookups that ask for the other view never need it: always false.
bool IsWow64();
