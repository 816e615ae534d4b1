#pragma once
// Copies the static user levels and permissions into the two user level tables of the
// database: the level table (id, name) and the permission table (table name, level id,
// permission), a permission's table name being the project id followed by the object's name.
// Every name goes in quoted and every value as a parameter; the whole copy is one transaction,
// undone on the first failure. A second run edits the rows of the first; rows of levels that
// no longer exist are deleted for the project's objects.
#include <QSqlDatabase>
#include <QString>

class TAdvancedSecurity;

struct TUserLevelTables {
  QString LevelTable, LevelIdField, LevelNameField;
  QString PermissionTable, TableNameField, LevelField, PermissionField;
};

class TUserLevelMigration {
 public:
  // The report of a done copy ("... levels, ... permissions, ... rows of removed levels
  // deleted."); raises ECorvaneError with the database's message after undoing everything.
  static QString Run(QSqlDatabase ADb, const TUserLevelTables& ANames, const TAdvancedSecurity& ALevels, const QString& AProjectId,
                     const QString& AQuoteStart, const QString& AQuoteEnd);
};
