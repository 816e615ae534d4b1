#pragma once
// The desktop around the program: opening documents, the trash, special folders, processes.
#include <QString>
#include <functional>

// Opens a file (a path, relative to the working folder or absolute) or an address (a URL
// with a scheme such as "https:" or "mailto:") with the desktop's default application.
// Through QDesktopServices when a GUI application runs, else through xdg-open. False when no
// application could be started; whether the application then succeeds is not known.
bool ShellOpen(const QString& fileOrAddress);

// Opens like ShellOpen, through xdg-open, and watches the opener for AWatchMs: when it ends
// with a failure meanwhile (the desktop's application was not found, as in "xdg-open:
// x-terminal-emulator: not found", or it refused to run, as a browser under root without its
// sandbox), AFailed is called, on the caller's thread, with the last lines it wrote or its
// exit code. False when xdg-open itself cannot start. An opener still running after the
// watch (a browser in its foreground) is left to run, also when the program ends.
bool ShellOpenWatched(const QString& fileOrAddress, std::function<void(const QString& why)> AFailed,
                      int AWatchMs = 15000);

// Whether windows can be shown in this process: one of the platforms QT_QPA_PLATFORM names
// can start here (xcb needs DISPLAY, wayland WAYLAND_DISPLAY, offscreen and the like nothing),
// or, with none named, a display is set. Qt ends the process when no platform starts, so a
// program asks this before it makes a GUI application.
bool WindowPlatformAvailable();

// Moves a file or folder to the freedesktop trash; pathInTrash receives its new place.
bool MoveToTrash(const QString& path, QString* pathInTrash = nullptr);

// Special folders, without a trailing "/". None of them is created here.
QString DocumentsFolder();  // the user's documents
QString AppDataFolder();    // the program's data: the user's data folder + "/Corvane"
QString TempFolder();
QString ProgramFolder();    // the folder of the running executable

// The base folder when the registry names none: the installed share/corvane beside the
// program (<program folder>/../share/corvane) when it exists; otherwise, in a build tree,
// the source's basefolder/ (the source folder from CORVANE_SOURCE_DIR, else the one this
// was built from); when neither exists, the installed place.
QString DefaultBaseFolder();
QString DefaultBaseFolder(const QString& programFolder, const QString& sourceFolder);
// The default template when the settings name none: "template/aspnet20200.zip" of the base
// folder; in a build tree, where the base folder is the source's, the one the build packed.
QString DefaultTemplateFile(const QString& baseFolder);

// The number of running processes whose executable name, without folder, is the name
// (letter case ignored).
int CountProcesses(const QString& executableName);
