#pragma once
// The parts of a generation that need no window: finding node, the node and build command
// lines, the .NET check's reading, clearing and tidying the project folder, the site address.
#include <QString>
#include <QStringList>
#include <QVariant>

class TAppState;

// --- node ---------------------------------------------------------------------------------

// The folder of node the program uses (without a trailing "/"): the folder the machine's
// settings name ("SOFTWARE\Node.js" "InstallPath"), else the folder of the node found on PATH,
// each only when usable and then written to "Settings\General" "NodePath"; else the base
// folder's own "node" folder, untested.
QString FindNodeFolder(const TAppState& AState);
// FindNodeFolder in its three steps, so that the slow middle one (each candidate's version
// read from its file) may run on a thread of its own: the candidate folders in their order,
// read from the settings and PATH; the first usable of them (empty when none; touches no
// settings); and the choice made, written to the settings as FindNodeFolder writes it.
QStringList NodeFolderCandidates();
QString FirstUsableNodeFolder(const QStringList& ACandidates);
QString TakeNodeFolder(const TAppState& AState, const QString& AUsable);
// The folder is not empty and holds a "node" program of version 10.12 or newer; the version
// is read from the file, which is never run.
bool IsUsableNodeFolder(const QString& AFolder);

// A child to run: a program with an argument list in a working folder.
struct TChildCommand {
  QString Program;
  QStringList Arguments;
  QString Directory;
  // The command as a line a person reads (each part shell-quoted where needed).
  QString Text() const;
};

// The generator's command: node in ANodeFolder, the heap limit when the setting's leading
// number is above 0 (only that number is passed), "--expose-gc" when asked, the main script
// (AGitPath + "syscode/functions.js" run in the base folder's "node" folder when AGitPath is
// set, else the base folder's generator run in the node folder) and the generation script.
TChildCommand GeneratorCommand(const QString& ANodeFolder, const QString& ABaseFolder, const QString& AGitPath,
                               const QVariant& AMaxOldSpaceSize, const QVariant& AGarbageCollection,
                               const QString& AScriptPath);

// --- .NET -----------------------------------------------------------------------------------

// The SDK version (three numbers) that "dotnet --info" reports, empty without an SDK: the
// first "Version:" of its SDK section, so a machine with only a runtime has none.
QString DotNetSdkVersion(const QString& AInfo);

// The values of the build script from the project's settings.
struct TBuildScriptValues {
  QString BuildOutput;  // "dotnet build -o" this folder (relative to the project's), "" none
  bool Publish = false;
  bool TrustDevCertificate = false;
  QString PublishOutput, PublishConfiguration, PublishFramework, PublishRuntime;
};
// "build.sh": the build's lines, LF ends, every value from the project shell-quoted. A value
// holding a line break or another control character is refused with an ECorvaneError.
QString BuildScriptText(const TBuildScriptValues& AValues);
// A word for /bin/sh: unchanged when it holds only characters the shell reads as they are,
// else in single quotes (a quote inside as '\'').
QString ShellQuote(const QString& AValue);
// The "PublishOutput" text as the publish line takes it: trimmed, without a trailing "/".
QString PublishOutputFolder(const QString& AValue);

// The address of the local web server: "http://localhost:" + the port ("5000" when the text
// is not an integer above 0), then "/" + the area when there is one.
QString LocalSiteAddress(const QString& APort, const QString& AAreaName);
// Only http and https addresses are opened.
bool IsOpenableAddress(const QString& AAddress);

// --- the project folder -----------------------------------------------------------------------

// Whether APath, with every link resolved, lies inside AFolder (resolved too).
bool IsInsideFolder(const QString& APath, const QString& AFolder);
// Deletes what the last generation listed in "Corvane.log": every line naming a regular file
// (or a link, itself) inside the folder, with its folder's links resolved, is deleted (to the
// trash when AMoveToTrash) and leaves the log; empty lines leave it; every other line stays.
// The log is written back in the encoding it was read with. Nothing when the folder is missing.
void ClearProjectFolder(const QString& AFolder, bool AMoveToTrash);
// Deletes a folder of the project folder with its contents (never following a link out).
void DeleteProjectSubfolder(const QString& AProjectFolder, const QString& ASubfolder, bool AMoveToTrash);
// After generation: "obj/project.assets.json" when AClearFolder; "*.xproj", "project.json" and
// every "*.csproj" but ACsprojName + ".csproj" (ignoring case; none when ACsprojName is empty)
// in the folder itself. Hidden, read-only and non-regular files are left alone.
void TidyProjectFolder(const QString& AFolder, bool AClearFolder, const QString& ACsprojName);

// The generation script the component writes for the open project: its path, empty when it
// wrote none.
QString GenerationScriptOf(const TAppState& AState);
