#pragma once
// A project object: table, view, custom view, report (summary, crosstab, dashboard, custom
// file) or linked table, with its fields, charts, dashboard items and file list.
#include <memory>

#include "projectmodel/core/tmodelchart.h"
#include "projectmodel/core/tmodeldashboarditem.h"
#include "projectmodel/core/tmodelfield.h"
#include "projectmodel/core/tmodelfilelist.h"
#include "projectmodel/core/tmodellist.h"

class TModelTable : public TModelObject, public std::enable_shared_from_this<TModelTable> {
 public:
  explicit TModelTable(TModelStatePtr AState);

  QString Name() const { return Text(TblP_TableName); }
  QString ListKey() const { return Name(); }
  QString TableType() const { return Text(TblP_TableType); }
  QString ReportType() const { return Text(TblP_ReportType); }
  // One of the PmTable ... PmOtherReport bits, from TableType and ReportType (PmKindMaskOf).
  unsigned KindMask() const override;

  TModelList<TModelField>& Fields() { return FFields; }
  const TModelList<TModelField>& Fields() const { return FFields; }
  TModelList<TModelChart>& Charts() { return FCharts; }
  const TModelList<TModelChart>& Charts() const { return FCharts; }
  TModelFileList& FileList() { return FFileList; }
  const TModelFileList& FileList() const { return FFileList; }
  std::vector<std::shared_ptr<TModelDashboardItem>>& DashboardItems() { return FDashboardItems; }
  const std::vector<std::shared_ptr<TModelDashboardItem>>& DashboardItems() const { return FDashboardItems; }
  int DashboardItemCount() const { return int(FDashboardItems.size()); }
  // 1-based; null when out of range.
  std::shared_ptr<TModelDashboardItem> DashboardItem(int AIndex) const {
    return AIndex >= 1 && AIndex <= DashboardItemCount() ? FDashboardItems[AIndex - 1] : nullptr;
  }

  // A new field or chart at the end of the display order; null (with LastError) when the
  // name is empty or taken.
  std::shared_ptr<TModelField> AddField(const QString& AName);
  // The same with room for this many more characters of the field's texts, so that the values
  // loaded next grow its text buffer no further.
  std::shared_ptr<TModelField> AddField(const QString& AName, qsizetype ATextRoom);
  std::shared_ptr<TModelChart> AddChart(const QString& AName);
  void AttachField(const std::shared_ptr<TModelField>& AField, bool AKeepOrder);
  // The same for a field whose name the caller has at hand.
  void AttachField(const std::shared_ptr<TModelField>& AField, const QString& AName, bool AKeepOrder);

  // The current field and chart, kept by name.
  QString CurrentFieldName() const { return FCurrentField; }
  QString CurrentChartName() const { return FCurrentChart; }
  bool SetCurrentField(const QString& AName);
  bool SetCurrentChart(const QString& AName);
  void LoadCurrent(const QString& AField, const QString& AChart) {
    FCurrentField = AField;
    FCurrentChart = AChart;
  }

  bool RemoveField(const QString& AName);
  // Dashboard items, 1-based; a report item has no chart name.
  std::shared_ptr<TModelDashboardItem> AddDashboardItem(const QString& AName, const QString& AKind, const QString& ATable,
                                                        const QString& AChart, int AWidth, int AHeight);
  bool DeleteDashboardItem(int AIndex);
  bool RenameChart(const QString& AOld, const QString& ANew);
  bool RemoveChart(const QString& AName);

  // Multi-page labels: one label per page, "|" separated, quoted where needed.
  static QStringList SplitPageLabels(const QString& AText);
  static QString JoinPageLabels(const QStringList& ALabels);

  // The schema engine and the tests set read-only values through this.
  void SetName(const QString& AName) { Load(TblP_TableName, AName); }

 protected:
  bool GetExtraProperty(const QString& AKey, QVariant& AValue) const override;

 private:
  TModelList<TModelField> FFields;
  TModelList<TModelChart> FCharts;
  TModelFileList FFileList;
  std::vector<std::shared_ptr<TModelDashboardItem>> FDashboardItems;
  QString FCurrentField;
  QString FCurrentChart;
};
