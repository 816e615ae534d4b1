#pragma once
// The loaded-objects filter: which of the project's objects count as loaded, for the lists
// that offer only those.
#include <QString>
#include <QStringList>

class TAppState;

// The filter is in force: the project loads schemas on demand and its setting
// "ShowLoadedTablesOnly" reads true.
bool IsShowLoadedTablesOnly(const TAppState& AState);
// True when the filter is not in force, else whether the database has read the object.
bool IsLoaded(const TAppState& AState, const QString& ATableName);
// The names of ObjectNames, in its order, that pass IsLoaded; custom files (kind 5) only
// when AIncludeCustomFiles.
QStringList LoadedTables(const TAppState& AState, bool AIncludeCustomFiles);
