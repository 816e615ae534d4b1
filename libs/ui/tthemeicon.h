#pragma once
// Pictures of the icon theme as QIcon::fromTheme gives them, with the pixmaps they draw kept
// for later starts of the program. Drawing a scalable theme picture reads and draws its SVG
// file, which takes longer than the rest of a toolbar button; the pixmap drawn is kept in
// a file of the user's cache folder (Corvane/themeicons), under the SVG file's identity
// (path, device, inode, size, times of change), the size and mode asked for and the Qt
// version, so that a later start takes the same pixels from there. A file changed, another
// theme or another palette (for the modes the style derives) simply asks for another entry.
#include <QIcon>
#include <QString>

// The theme's picture of the name, as QIcon::fromTheme(name) answers it; the same icon
// (and cache key) for the same name while the program runs.
QIcon CachedThemeIcon(const QString& AName);

// The cache file (for tests: where it is and that it is written now).
QString ThemeIconCacheFile();
void SaveThemeIconCache();
// Forgets what this process read or drew, as a new start would (for tests).
void ForgetThemeIconCache();
