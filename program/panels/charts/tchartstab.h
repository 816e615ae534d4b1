#pragma once
// The Charts tab: the chart list of the current summary or crosstab report with its commands,
// the chart inspector (General) that writes every change into the chart at once, and the
// settings of the chart-rendering extension (Advanced), built from its descriptor.
#include <QSet>
#include <QWidget>
#include <functional>

#include "libs/ui/tmadeonuse.h"
#include "program/core/tpanellinks.h"
#include "program/panels/charts/tchartlayout.h"
#include "program/panels/charts/tchartsettings.h"
#include "projectmodel/api/tzktable.h"

class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TAppState;
class TPropertyGrid;
class TPropertyRow;

// The tab's content is made when it is first shown or reached through one of its functions:
// every function reaches it through Content(), which makes it.
class TChartsTab : public TMadeOnUse<QWidget>, public TChartsTabLink {
  Q_OBJECT
 public:
  explicit TChartsTab(TAppState& AState, QWidget* AParent = nullptr);
  ~TChartsTab() override;

  // What the main window supplies: the caption editor on a property id, the drill-down dialog
  // (detail report, source and target fields in and out; false on Cancel) and the generate
  // boxes of an object's node.
  std::function<void(int)> ShowPropertyEditor;
  std::function<bool(QString&, QString&, QString&)> DrillDown;
  std::function<void(const QString&)> UpdateGenerateStates;

  void LoadCharts(const TZKTable& ATable) override;
  void SetChartTypeItems(const QStringList& ANames) override;
  void ShowFirstChartPage() override;

  void AddChart(const TZKChart& AChart, bool ALoad);
  void LoadChart(const TZKChart& AChart);
  void dxBarBtnAddChartClick();
  void dxBarBtnCopyChartClick();
  void dxBarBtnRemoveChartClick();
  void MoveChart(bool AMoveUp);
  // "Chart" followed by the lowest number no chart of the current table has in any case.
  QString GetNewChartName() const;
  void UpdateChartGrid();
  void ClearChartGrid();
  // The chart list's state box: the chart's Show flag.
  void ToggleShow(QTreeWidgetItem* AItem);
  void LoadChartAdvancedSettings(const QString& ATableName, const TZKChart& AChart);
  void rChartSeriesColumnsEditPropertiesButtonClick();
  void rChartColorPaletteEditPropertiesButtonClick();
  void rChartDetailReportEditPropertiesButtonClick();

  TPropertyGrid* Inspector() const { return Content().inspChart; }
  TPropertyGrid* AdvancedGrid() const { return Content().vgChartAdvanced; }
  QTreeWidget* ChartList() const { return Content().ctChart; }

 private:
  // The widgets of the content and what is kept about them.
  struct TContent {
    QToolBar* tbChart = nullptr;
    QTreeWidget* ctChart = nullptr;
    QTabWidget* pcChart = nullptr;
    TPropertyGrid* inspChart = nullptr;
    TPropertyGrid* vgChartAdvanced = nullptr;
    QList<QPair<TPropertyRow*, TChartSetting>> FAdvancedRows;
    qint64 FAdvancedSize = -1;
    QSet<TPropertyRow*> FWritten;  // the inspector's rows a chart's loading filled
  };
  // Holds the content so that only Get() reaches it, and Get() makes it first: no function of
  // the tab can find the content unmade.
  class TContentSlot {
   public:
    explicit TContentSlot(const TChartsTab& ATab) : FTab(ATab) {}
    TContent& Get() const {
      FTab.Made();
      return FContent;
    }

   private:
    const TChartsTab& FTab;
    mutable TContent FContent;
  };
  // The content, made at the first call (MakeContent fills it through here too).
  TContent& Content() const { return FContentSlot.Get(); }

  void MakeContent() override;
  void BuildInspector();
  void BuildChartAdvancedRows(const QList<TChartSetting>& ASettings);
  void ApplyLayout(const TChartLayout& ALayout);
  void LayoutRows(const TZKChart& AChart, bool AType);
  void ctChartChange();
  void inspChartEditValueChanged(TPropertyRow* ARow);
  void inspChartEdited(TPropertyRow* ARow);
  void vgChartAdvancedEditValueChanged(TPropertyRow* ARow);
  void ButtonClicked(TPropertyRow* ARow);
  // Sets a row's text and writes it as if the user had typed it.
  void WriteRow(const char* ARow, const QString& AText);
  QString RowText(const char* ARow) const;
  void SetRowText(const char* ARow, const QString& AText);
  // The field's value by its report property name ("Caption", "GroupSeq", ...); empty
  // without such a field.
  QVariant ReportFieldValue(const QString& AField, const QString& AProperty) const;
  bool SeriesFieldAllowed(const QString& AField) const;

  TAppState& FState;
  TContentSlot FContentSlot{*this};
  QString ChartNameBeforeEdit;
  bool FLoading = false;
};
