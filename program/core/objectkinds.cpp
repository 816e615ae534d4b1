/*
 * Maps a project object's type tag and report type to its folder, kind code and picture, and sorts
 * out the roles of crosstab and summary fields. Reports need a second step, since they share one
 * type tag and differ by ReportType. The folder numbers returned by ObjectFolder are indexes into
 * the table in Folder, so the two must change together.
 */
#include "program/core/objectkinds.h"

#include <QStringList>

#include "libs/ui/ticontable.h"

namespace {

struct TFolderInfo {
  QString Caption;
  int Picture;
  QString Tag;
};

// AFolder is not range-checked and must lie between 0 and FolderCount - 1; a -1 from
// FolderOfCaption or ObjectFolder has to be caught by the caller. The table is static, so the
// references handed out stay valid.
const TFolderInfo& Folder(int AFolder) {
  static const TFolderInfo folders[FolderCount] = {
      {"Tables", picTablesFolder, "TABLE"},          {"Views", picViewsFolder, "VIEW"},
      {"Custom Views", picCustomViewsFolder, "CUSTOMVIEW"}, {"Reports", picReportsFolder, "REPORT"},
      {"Custom Files", picCustomFilesFolder, "REPORT"}, {"Linked Tables", picLinkedTablesFolder, "LINKTABLE"}};
  return folders[AFolder];
}

bool IsReport(const TZKTable& ATable) { return ATable.TableType() == QLatin1String("REPORT"); }

bool ReportTypeIs(const TZKTable& ATable, const char* AType) {
  return IsReport(ATable) && ATable.ReportType() == QLatin1String(AType);
}

}  // namespace

const QString& FolderCaption(int AFolder) { return Folder(AFolder).Caption; }
int FolderPicture(int AFolder) { return Folder(AFolder).Picture; }
QString FolderTypeTag(int AFolder) { return Folder(AFolder).Tag; }

// The caption identifies a folder where the type tag cannot, because "Reports" and "Custom Files"
// both carry "REPORT".
int FolderOfCaption(const QString& ACaption) {
  for (int i = 0; i < FolderCount; ++i)
    if (Folder(i).Caption == ACaption) return i;
  return -1;
}

int ObjectFolder(const TZKTable& ATable) {
  const QString type = ATable.TableType();
  if (type == QLatin1String("TABLE")) return 0;
  if (type == QLatin1String("VIEW")) return 1;
  if (type == QLatin1String("CUSTOMVIEW")) return 2;
  // Any report type other than "custom" lands in folder 3, even an unknown one, for which
  // ObjectKind gives okOther.
  if (type == QLatin1String("REPORT")) return ATable.ReportType() == QLatin1String("custom") ? 4 : 3;
  if (type == QLatin1String("LINKTABLE")) return 5;
  return -1;
}

int ObjectKind(const TZKTable& ATable) {
  const QString type = ATable.TableType();
  if (type == QLatin1String("TABLE")) return okTable;
  if (type == QLatin1String("VIEW")) return okView;
  if (type == QLatin1String("CUSTOMVIEW")) return okCustomView;
  if (type == QLatin1String("REPORT")) return GetReportType(ATable);
  if (type == QLatin1String("LINKTABLE")) return okLinkTable;
  return okOther;
}

int ObjectPicture(const TZKTable& ATable) {
  const QString type = ATable.TableType();
  if (type == QLatin1String("TABLE")) return picTable;
  if (type == QLatin1String("VIEW")) return picView;
  // A non-empty status text selects the invalid picture. Tables, views and linked tables do not
  // have their status read.
  if (type == QLatin1String("CUSTOMVIEW")) return ATable.StatusText().isEmpty() ? picCustomView : picInvalidCustomView;
  if (type == QLatin1String("REPORT")) return GetReportImageIndex(ATable);
  if (type == QLatin1String("LINKTABLE")) return picLinkedTable;
  // An unknown type tag still gets a picture, although it has neither a folder nor a kind of its
  // own.
  return picReport;
}

int GetReportType(const TZKTable& ATable) {
  if (!IsReport(ATable)) return okOther;
  // Read anew for each comparison, in this order.
  if (ATable.ReportType() == QLatin1String("summary")) return okSummary;
  if (ATable.ReportType() == QLatin1String("crosstab")) return okCrosstab;
  if (ATable.ReportType() == QLatin1String("dashboard")) return okDashboard;
  if (ATable.ReportType() == QLatin1String("custom")) return okCustomFile;
  return okOther;
}

// Status text affects summary and crosstab reports; dashboards and custom files keep one picture
// whatever it says.
int GetReportImageIndex(const TZKTable& ATable) {
  if (!IsReport(ATable)) return picReport;
  const QString type = ATable.ReportType();
  if (type == QLatin1String("summary"))
    return ATable.StatusText().isEmpty() ? picSummaryReport : picInvalidSummaryReport;
  if (type == QLatin1String("crosstab"))
    return ATable.StatusText().isEmpty() ? picCrosstabReport : picInvalidCrosstabReport;
  if (type == QLatin1String("dashboard")) return picDashboardReport;
  if (type == QLatin1String("custom")) return picCustomFile;
  return picReport;
}

bool IsSummaryReport(const TZKTable& ATable) { return ReportTypeIs(ATable, "summary"); }
bool IsCrosstabReport(const TZKTable& ATable) { return ReportTypeIs(ATable, "crosstab"); }
bool IsDashboardReport(const TZKTable& ATable) { return ReportTypeIs(ATable, "dashboard"); }
bool IsCustomReport(const TZKTable& ATable) { return ReportTypeIs(ATable, "custom"); }

// A field takes part when it has a row, column or value role, or else when it is an extended
// search field. With row 0 and column 1 the second test already answers true.
bool IsCrosstabField(const TZKTable& ATable, const TZKField& AField) {
  if (!IsCrosstabReport(ATable)) return false;
  // The first test that holds decides; later properties are not read.
  const int row = AField.CrosstabRowId();
  if (row >= 1 && row <= 6) return true;
  if (AField.CrosstabColumnId() == 1) return true;
  if (AField.CrosstabValueId() > 0) return true;
  return AField.ExtendedSearch();
}

bool IsCrosstabRowField(const TZKTable& ATable, const TZKField& AField) {
  if (!IsCrosstabField(ATable, AField)) return false;
  // The range is tested again because a field can pass IsCrosstabField through another role: row 0
  // with value 2 takes part but is not a row field.
  const int row = AField.CrosstabRowId();
  return row >= 1 && row <= 6;
}

bool IsCrosstabColumnField(const TZKTable& ATable, const TZKField& AField) {
  return IsCrosstabField(ATable, AField) && AField.CrosstabColumnId() == 1;
}

// Roles do not exclude each other: a field with row 2 and value 1 is both a row and a summary
// field.
bool IsCrosstabSummaryField(const TZKTable& ATable, const TZKField& AField) {
  return IsCrosstabField(ATable, AField) && AField.CrosstabValueId() > 0;
}

// Not the plain opposite of IsCrosstabField: when the table is not a crosstab report, both answer
// false.
bool IsNotCrosstabField(const TZKTable& ATable, const TZKField& AField) {
  return IsCrosstabReport(ATable) && !IsCrosstabField(ATable, AField);
}

bool IsDetailSummaryField(const TZKTable& ATable, const TZKField& AField) {
  // The report type alone decides; the type tag is not tested.
  if (ATable.ReportType() != QLatin1String("summary")) return false;
  // Either a place in the grouping or being listed is enough, so GroupSeq 0 with List set still
  // counts.
  return AField.GroupSeq() > 0 || AField.List();
}
