#pragma once
// Widget-free rules of a table's options: the return-page codes, the stored form of page sizes,
// the one default object of a database, and the table-specific page options against their
// global counterparts of the project.
#include <QString>

#include "projectmodel/api/tzkdatabase.h"
#include "projectmodel/api/tzkproject.h"
#include "projectmodel/api/tzktable.h"

// "_LIST" <-> "List Page", ... compared ignoring case; a text of no pair passes unchanged.
QString ReturnPageText(const QString& ACode);
QString ReturnPageCode(const QString& AText);
// Page sizes as they are stored: every blank removed.
QString StoredPageSizes(const QString& AText);
// Makes ATable the database's one default object: every other object loses the flag. The
// objects are visited by position without making them current, so the current object stays.
void MakeDefaultObject(const TZKDatabase& ADatabase, const TZKTable& ATable);
// Every compared option of the table equals its global counterpart (Booleans by truth value,
// numbers and texts exactly).
bool TableOptionsEqualGlobal(const TZKProject& AProject, const TZKTable& ATable);
// Copies every global counterpart into the table: a "SELECTED" export type becomes "PAGE" for
// a table without key fields; a report gets XML and CSV switched off instead.
void CopyGlobalTableOptions(const TZKProject& AProject, const TZKTable& ATable);
