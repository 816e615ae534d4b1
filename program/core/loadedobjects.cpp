/*
 * Filters the project's object names by whether the database has loaded them. LoadedTables asks
 * IsLoaded for each name, which first checks whether the filter applies.
 */
#include "program/core/loadedobjects.h"

#include "program/core/tappstate.h"
#include "libs/platform/text/textroutines.h"

bool IsShowLoadedTablesOnly(const TAppState& AState) {
  // An open project is required before its properties are read.
  if (!AState.IsProjectOpen() || !AState.Project.DynamicLoad()) return false;
  return TextToBool(AState.ProjectModel.GetSetting(QStringLiteral("ShowLoadedTablesOnly")).toString());
}

bool IsLoaded(const TAppState& AState, const QString& ATableName) {
  if (!IsShowLoadedTablesOnly(AState)) return true;
  const TZKDatabase db = AState.LoadedDatabase();
  // With the filter on, a missing database means not loaded.
  return db && db.IsLoaded(ATableName);
}

QStringList LoadedTables(const TAppState& AState, bool AIncludeCustomFiles) {
  QStringList result;
  const TObjectNames& names = AState.ObjectNames;
  for (int i = 0; i < names.Count(); ++i) {
    if (names.Kind(i) == 5 && !AIncludeCustomFiles) continue;
    if (IsLoaded(AState, names.Name(i))) result << names.Name(i);
  }
  return result;
}
