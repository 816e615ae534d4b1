// What installing and removing the package does beyond copying files: the project-model
// component registered for every user of the machine, and the folders the program writes
// into handed to the group of its users.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace corvsetup {

// The folder of the library's own file, with a trailing "/": the installation's library folder
// (<prefix>/lib/corvane/).
QString GetOwnFolder();
// The registration tool of the COM runtime: <prefix>/bin/corvregsvr.
QString GetRegSvrPath(const QString& AOwnFolder);
// The base folder the program reads: <prefix>/share/corvane/.
QString GetBaseFolder(const QString& AOwnFolder);
// The folders of the base folder that users write into, in the order they are granted.
QStringList WritableFolders();

// Where a message goes: standard error and the system log (maintainer scripts have no window).
void Report(const QString& AText);

// The tool started with the arguments and waited for; false when it could not be started.
// AOutput gets what it printed, AExitCode its exit code.
bool RunAndWait(const QString& AProgram, const QStringList& AArguments, QString& AOutput, int& AExitCode);

// The two entry points, from a given library folder (tests install into a folder of their own).
void Install(const QString& AOwnFolder);
void Uninstall(const QString& AOwnFolder);
// The group of the program's users: "corvane". The environment variable CORVANE_SETUP_GROUP
// names another one; it is there for the tests, which install into folders of their own and
// must not make or use the machine's group.
QString UsersGroup();
// The group's id, the group made (groupadd --system) when there is none; false with the
// reason when it neither exists nor can be made.
bool EnsureGroup(const QString& AName, unsigned& AGid, QString& AWhy);
// Each writable folder (the target of its link in the base folder) made the users' group's,
// setgid and group-writable, all the way down. Without that group (none, and none could be
// made) nothing is granted: the folders are not opened to whatever group happens to own them.
void GrantFolderRights(const QString& AOwnFolder);

}  // namespace corvsetup
