#pragma once
// Copies the static user levels and permissions into the two user level tables of the
// database: the level table (id, name) and the permission table (table name, level id,
// permission), a permission's table name being the project id followed by the object's name.
// Each row is first looked for by its key values (the level id; the level id and the table
// name), then edited when found and added when not, so a copy run again edits the rows of the
// first, with or without keys on the tables and whatever the database counts as an affected
// row. Rows of levels or objects that no longer exist are left as they are. Every name goes in
// quoted and every value as a parameter; the whole copy is one transaction, undone on the
// first failure.
#include <QSqlDatabase>
#include <QString>

class TAdvancedSecurity;

struct TUserLevelTables {
  QString LevelTable, LevelIdField, LevelNameField;
  QString PermissionTable, TableNameField, LevelField, PermissionField;
};

class TUserLevelMigration {
 public:
  // The message of a done copy, empty when there was nothing to copy (no objects); raises
  // ECorvaneError with the database's message after undoing everything.
  static QString Run(QSqlDatabase ADb, const TUserLevelTables& ANames, const TAdvancedSecurity& ALevels, const QString& AProjectId,
                     const QString& AQuoteStart, const QString& AQuoteEnd);
};
