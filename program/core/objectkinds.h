#pragma once
// What the program tells apart among the project's objects: kind codes, category folders,
// pictures and the report predicates. Every answer is read afresh from the component; all
// comparisons are exact.
#include <QString>

#include "projectmodel/api/tzktable.h"

// Kind codes kept with each name of ObjectNames.
enum TObjectKind : int {
  okOther = 0,
  okTable = 1,
  okView = 2,
  okCustomView = 3,
  okCustomFile = 5,
  okLinkTable = 6,
  okSummary = 7,
  okCrosstab = 8,
  okDashboard = 9,
};

// The six category folders, in the order the tree and the table grid show them.
inline constexpr int FolderCount = 6;
const QString& FolderCaption(int AFolder);  // "Tables", ..., "Linked Tables"
int FolderPicture(int AFolder);
// The folder of a caption (exact), -1 for none.
int FolderOfCaption(const QString& ACaption);
// The type tag a folder holds ("REPORT" for both report folders).
QString FolderTypeTag(int AFolder);
// The folder an object goes to, -1 for a type tag without one.
int ObjectFolder(const TZKTable& ATable);
// The kind code of an object (0 for unknown type tags and report types).
int ObjectKind(const TZKTable& ATable);
// The picture of an object's node and row.
int ObjectPicture(const TZKTable& ATable);

// 0 for a non-report; 7, 8, 9, 5 by report type; 0 for another report type.
int GetReportType(const TZKTable& ATable);
int GetReportImageIndex(const TZKTable& ATable);
bool IsSummaryReport(const TZKTable& ATable);
bool IsCrosstabReport(const TZKTable& ATable);
bool IsDashboardReport(const TZKTable& ATable);
bool IsCustomReport(const TZKTable& ATable);

bool IsCrosstabField(const TZKTable& ATable, const TZKField& AField);
bool IsCrosstabRowField(const TZKTable& ATable, const TZKField& AField);
bool IsCrosstabColumnField(const TZKTable& ATable, const TZKField& AField);
bool IsCrosstabSummaryField(const TZKTable& ATable, const TZKField& AField);
bool IsNotCrosstabField(const TZKTable& ATable, const TZKField& AField);
bool IsDetailSummaryField(const TZKTable& ATable, const TZKField& AField);
