#pragma once
// The report commands of the object tree: Add Summary Report and Add Crosstab Report, Edit
// Report with the summary and crosstab editors, and the reader of report-field settings that
// the chart inspector uses. Each command runs its dialog once and writes the project model;
// the tree and the grid follow through the hooks the main window sets.
#include <QVariant>
#include <functional>

#include "program/core/tactionrows.h"
#include "projectmodel/api/tzktable.h"

class QWidget;
class TAppState;
struct TCrosstabValues;
struct TRptWizValues;
struct TTypedName;

class TReportCommands {
 public:
  struct THooks {
    // A free object name from a base name (TObjectCommands::GetNewName).
    std::function<QString(const QString&)> GetNewName;
    // The report's node and grid row under "Reports": added for a new report (AOld empty) or
    // renamed from AOld, refreshed, and selected as the current object.
    std::function<void(const QString& AOld, const QString& AName)> ShowReport;
    // The charts of a report after its fields changed (drops chart fields it no longer offers).
    std::function<void(const TZKTable&)> CheckCharts;
    // The dashboard editor, for Edit Report on a dashboard.
    std::function<void()> EditDashboardReport;
  };

  TReportCommands(TAppState& AState, THooks AHooks, QWidget* AParent = nullptr)
      : S(AState), FHooks(std::move(AHooks)), FParent(AParent) {}

  void dxBarBtnAddReportClick();
  void dxBarBtnAddReportCClick();
  void dxBarBtnEditReportClick();
  void EditSummaryReport();
  void EditCrosstabReport();

  TActionRowList ActionRows();

 private:
  // The common add frame after OK: the report made by the component and given its type; a
  // null wrapper (the component's error shown) when it refused.
  TZKTable AddReport(const QString& AName, const QString& ASource, const QString& AType);
  // The rename step of the editors: false when the component refused (its error shown); the
  // report then keeps its old name everywhere.
  bool RenameReport(const QString& AOld, const QString& ANew);
  // The common editor frame around the current report: AEditor loads and runs its dialog and,
  // on OK, gives the typed name and what writes the dialog's values (nothing on Cancel).
  using TEditor = std::function<std::function<void()>(const TZKTable& AReport, QString& AName)>;
  void EditReport(const TEditor& AEditor);
  // The common end of the editors: refresh, charts, tree and grid.
  void EditorDone(const QString& AOld, const QString& AName);
  TAppState& S;
  THooks FHooks;
  QWidget* FParent;
};

// One setting of a field of the current report: "Caption" (a text), "RowID", "ColumnID",
// "GroupBy" (numbers), the name compared ignoring case; AValue is emptied for another name or
// a missing field and left alone without a current object.
void GetReportFieldValue(TAppState& AState, const QString& AFieldName, const QString& APropertyName, QVariant& AValue);
