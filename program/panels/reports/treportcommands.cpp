/*
 * Runs the dialogs that add or edit summary and crosstab reports and writes their results to the
 * project model. Adding goes from the dialog through AddReport to a Store function and then
 * ShowReport. Editing goes through EditReport, which takes the report type's own part as a
 * callback and ends in EditorDone. The hooks are optional and are tested before each call. A
 * cancelled dialog writes nothing.
 */
#include "program/panels/reports/treportcommands.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QScopeGuard>

#include "libs/platform/text/textroutines.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/ticontable.h"
#include "program/core/tappstate.h"
#include "program/core/treportsettings.h"
#include "program/dialogs/tfrmcrosstab.h"
#include "program/dialogs/tfrmrptwiz.h"

namespace {
QStringList ObjectNameList(const TAppState& AState) {
  QStringList names;
  for (int i = 0; i < AState.ObjectNames.Count(); ++i) names << AState.ObjectNames.Name(i);
  return names;
}
}  // namespace

TZKTable TReportCommands::AddReport(const QString& AName, const QString& ASource, const QString& AType) {
  const TZK& model = S.Model();
  if (!model.AddReport(AName, ASource)) {
    ErrorBox(model.LastError());
    return {};
  }
  // The new report is looked up again by name, because its type can only be set on the table
  // object. Without a loaded database the result is a null wrapper, and the callers stop there.
  const TZKDatabase db = S.LoadedDatabase();
  const TZKTable report = db ? db.Table(AName) : TZKTable();
  if (report) report.SetReportType(AType);
  return report;
}

bool TReportCommands::RenameReport(const QString& AOld, const QString& ANew) {
  // An unchanged name counts as success without touching the model, so saving only new values does
  // not attempt a rename.
  if (ANew == AOld) return true;
  const TZKDatabase db = S.LoadedDatabase();
  if (db && db.Tables().Rename(AOld, ANew)) return true;
  ErrorBox(S.Model().LastError());
  return false;
}

// The refresh comes first, so that the chart check and the tree work on the report as just stored.
// AName must be the name the report has now, since the table is looked up by it.
void TReportCommands::EditorDone(const QString& AOld, const QString& AName) {
  S.Model().RefreshReport(AName);
  const TZKDatabase db = S.LoadedDatabase();
  const TZKTable report = db ? db.Table(AName) : TZKTable();
  if (report && FHooks.CheckCharts) FHooks.CheckCharts(report);
  if (FHooks.ShowReport) FHooks.ShowReport(AOld, AName);
}

void TReportCommands::dxBarBtnAddReportClick() {
  TfrmRptWiz wizard(S, FParent);
  // Only a proposal: the name is read back from the wizard after Execute, so what the user typed
  // is what gets added.
  wizard.ReportName = FHooks.GetNewName ? FHooks.GetNewName(QStringLiteral("Report")) : QString();
  wizard.TableList = ObjectNameList(S);
  if (!wizard.Execute()) return;
  const TZKTable report = AddReport(wizard.ReportName, wizard.TableName, QStringLiteral("summary"));
  if (!report) return;
  StoreSummaryReport(report, wizard, false);
  if (FHooks.ShowReport) FHooks.ShowReport(QString(), report.TableName());
}

void TReportCommands::dxBarBtnAddReportCClick() {
  TfrmCrosstab dialog(S, FParent);
  dialog.SetReportName(FHooks.GetNewName ? FHooks.GetNewName(QStringLiteral("Crosstab")) : QString());
  if (!dialog.Execute()) return;
  const TZKTable report = AddReport(dialog.ReportName(), dialog.TableName(), QStringLiteral("crosstab"));
  if (!report) return;
  StoreCrosstabReport(report, dialog.Values(), dialog.AvailableFields(), false);
  if (FHooks.ShowReport) FHooks.ShowReport(QString(), report.TableName());
}

void TReportCommands::dxBarBtnEditReportClick() {
  // Lets events already waiting, other than user input, run before the current table is read;
  // clicks and keys stay queued until later.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  const TZKTable table = S.Current.GetCurrentTable();
  if (!table || table.TableType() != QLatin1String("REPORT")) return;
  const QString type = table.ReportType();
  if (type == QLatin1String("summary")) EditSummaryReport();
  else if (type == QLatin1String("crosstab")) EditCrosstabReport();
  else if (type == QLatin1String("dashboard") && FHooks.EditDashboardReport) FHooks.EditDashboardReport();
}

// Runs in a fixed order: bookmark, dialog, rename, store, return to the bookmark, EditorDone. An
// empty function from AEditor means Cancel and ends the edit before anything is written, though
// the bookmark is still restored.
void TReportCommands::EditReport(const TEditor& AEditor) {
  const TZKTable report = S.Current.GetCurrentTable();
  if (!report) return;
  const QString oldName = report.TableName();
  QString name = oldName;
  {
    S.Current.SetBookmark();
    // The guard fires at the end of the inner block, on Cancel as well, so the current position is
    // back before EditorDone refreshes and selects.
    auto back = qScopeGuard([this] { S.Current.GotoBookmark(); });
    QString typed;
    const std::function<void()> store = AEditor(report, typed);
    if (!store) return;
    // A refused rename does not discard the edit. If "Sales" is to become "Orders" and the model
    // refuses, the values are still stored and EditorDone gets "Sales" twice.
    if (RenameReport(oldName, typed)) name = typed;
    store();
  }
  EditorDone(oldName, name);
}

void TReportCommands::EditSummaryReport() {
  EditReport([this](const TZKTable& AReport, QString& AName) -> std::function<void()> {
    TfrmRptWiz wizard(S, FParent);
    LoadSummaryReport(AReport, wizard);
    wizard.TableList = ObjectNameList(S);
    // An existing report keeps its source table; only a new one may choose it.
    wizard.cbTable->setEnabled(false);
    if (!wizard.Execute()) return {};
    AName = wizard.ReportName;
    // The wizard is gone by the time EditReport calls this, so the values are copied out of it now
    // and the report wrapper is captured by value.
    return [AReport, values = TRptWizValues(wizard)] { StoreSummaryReport(AReport, values, true); };
  });
}

void TReportCommands::EditCrosstabReport() {
  EditReport([this](const TZKTable& AReport, QString& AName) -> std::function<void()> {
    TfrmCrosstab dialog(S, FParent);
    TCrosstabValues values;
    LoadCrosstabReport(AReport, values);
    // Name and table are set apart from the other values, before SetValues hands over the whole
    // set.
    dialog.SetReportName(values.ReportName);
    dialog.SetTableName(values.TableName);
    dialog.cbTable->setEnabled(false);
    dialog.SetValues(values);
    if (!dialog.Execute()) return {};
    AName = dialog.ReportName();
    return [AReport, values = dialog.Values(), fields = dialog.AvailableFields()] {
      StoreCrosstabReport(AReport, values, fields, true);
    };
  });
}

// The rows' handlers capture this, so the list must not be used after the command object is
// destroyed.
TActionRowList TReportCommands::ActionRows() {
  const QKeyCombination none{};
  // clang-format off
  return {
    {actAddReport, "dxBarBtnAddReport", "&Add Summary Report", "", none, picNone, false, [this] { dxBarBtnAddReportClick(); }},
    {actAddReportC, "dxBarBtnAddReportC", "Add Crosstab Report", "", none, picNone, false, [this] { dxBarBtnAddReportCClick(); }},
    {actEditReport, "dxBarBtnEditReport", "Edit Re&port", "", none, picNone, false, [this] { dxBarBtnEditReportClick(); }},
  };
  // clang-format on
}

void GetReportFieldValue(TAppState& AState, const QString& AFieldName, const QString& APropertyName, QVariant& AValue) {
  const TZKTable table = AState.Current.GetCurrentTable();
  if (!table) return;
  // Emptied only once a current table is known, so that a missing field or an unknown property
  // leaves an invalid QVariant instead of the caller's old value.
  AValue = QVariant();
  AState.Current.SetBookmark();
  auto back = qScopeGuard([&AState] { AState.Current.GotoBookmark(); });
  const TZKFields fields = table.Fields();
  const TZKField field = fields ? fields.Item(AFieldName) : TZKField();
  if (!field) return;
  // The names below must be written in lower case: "RowID" arrives here as "rowid", and a
  // mixed-case literal would not match.
  const QString property = APropertyName.toLower();
  if (property == "caption") AValue = QString(field.Caption());
  else if (property == "rowid") AValue = field.CrosstabRowId();
  else if (property == "columnid") AValue = field.CrosstabColumnId();
  else if (property == "groupby") AValue = field.GroupSeq();
}
