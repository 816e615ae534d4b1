/*
 * Runs the Charts tab: a tree of the current table's charts on the left, and two property grids
 * for the selected chart on the right. Selecting a chart sends it through LoadChart, which fills
 * the rows from the chart; an edited row goes the other way, through inspChartEditValueChanged or
 * vgChartAdvancedEditValueChanged, into the chart or its extension properties. FLoading separates
 * the two directions, so that filling the rows does not count as editing. Charts are found by the
 * text of their tree item, which therefore has to equal the chart's name. The content must be made
 * before rows are touched.
 */
#include "program/panels/charts/tchartstab.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "libs/platform/text/colorroutines.h"
#include "libs/platform/text/listroutines.h"
#include "libs/ui/tcursorguard.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/tpropertygrid.h"
#include "libs/ui/twebcolordlg.h"
#include "program/core/objectkinds.h"
#include "program/core/tappstate.h"
#include "program/dialogs/tfrmchartfields.h"
#include "program/dialogs/tfrmpalette.h"

namespace {

// The index in this list is the stored sort type, 0 for "NO SORT" up to 5 for "RUN TIME", so the
// order must not change.
const QStringList kSortTypes{"NO SORT", "X ASC", "X DESC", "Y ASC", "Y DESC", "RUN TIME"};
// The stored position is the index plus one: "Top" is 1 and "Bottom" is 4.
const QStringList kPositions{"Top", "Left", "Right", "Bottom"};
const QStringList kFieldRows{"rChartXFieldName", "rChartYFieldName", "rChartSeriesFieldName", "rChartXNameFieldName",
                             "rOpenFieldName",   "rHighFieldName",   "rLowFieldName",         "rCloseFieldName"};
// The order in which a candlestick chart keeps its four fields, joined by "|", in its Y field
// name. LoadChart and inspChartEditValueChanged both rely on it.
const QStringList kOhlcRows{"rOpenFieldName", "rHighFieldName", "rLowFieldName", "rCloseFieldName"};

// The property ids of the caption editor for the chart's titles.
enum { pidChartCaption = 10, pidChartXCaption = 11, pidChartYCaption = 12, pidChartYCaption2 = 14 };

// For "SUM,AVG" this gives "SUM"; for an empty text, an empty string.
QString FirstCommaItem(const QString& AText) {
  const QStringList items = FromCommaText(AText);
  return items.isEmpty() ? QString() : items.first();
}

}  // namespace

// Only the empty layout is made here; MakeContent adds the widgets to it.
TChartsTab::TChartsTab(TAppState& AState, QWidget* AParent) : TMadeOnUse(AParent), FState(AState) {
  setObjectName("ChartsTab");
  (new QHBoxLayout(this))->setContentsMargins(0, 0, 0, 0);
}

// Builds the widgets, then the inspector rows, and only then connects the signals, because the
// handlers look rows up by name and expect them to exist.
void TChartsTab::MakeContent() {
  TContent& ui = Content();
  auto* splitter = new QSplitter(this);
  auto* left = new QWidget(splitter);
  ui.tbChart = new QToolBar(tr("Chart"), left);
  ui.tbChart->setObjectName("tbChart");
  const auto button = [this, &ui](const char* AName, const QString& ACaption, std::function<void()> AHandler) {
    QAction* action = ui.tbChart->addAction(ACaption);
    action->setObjectName(AName);
    connect(action, &QAction::triggered, this, Guarded(std::move(AHandler)));
  };
  button("dxBarBtnAddChart", tr("Add"), [this] { dxBarBtnAddChartClick(); });
  button("dxBarBtnRemoveChart", tr("Remove"), [this] { dxBarBtnRemoveChartClick(); });
  button("dxBarBtnMoveUpChart", tr("Move Up"), [this] { MoveChart(true); });
  button("dxBarBtnMoveDownChart", tr("Move Down"), [this] { MoveChart(false); });
  button("dxBarBtnCopyChart", tr("Copy"), [this] { dxBarBtnCopyChartClick(); });
  ui.ctChart = new QTreeWidget(left);
  ui.ctChart->setObjectName("ctChart");
  ui.ctChart->setHeaderHidden(true);
  ui.ctChart->setRootIsDecorated(false);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(ui.tbChart);
  leftLayout->addWidget(ui.ctChart);
  ui.pcChart = new QTabWidget(splitter);
  ui.pcChart->setObjectName("pcChart");
  ui.inspChart = new TPropertyGrid;
  ui.inspChart->setObjectName("inspChart");
  ui.vgChartAdvanced = new TPropertyGrid;
  ui.vgChartAdvanced->setObjectName("vgChartAdvanced");
  ui.pcChart->addTab(ui.inspChart, tr("General"));
  ui.pcChart->addTab(ui.vgChartAdvanced, tr("Advanced"));
  splitter->setStretchFactor(1, 1);
  layout()->addWidget(splitter);
  BuildInspector();

  connect(ui.ctChart, &QTreeWidget::currentItemChanged, this, Guarded([this] { ctChartChange(); }));
  // The state box stands for the chart's Show flag.
  connect(ui.ctChart, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* AItem) {
    // Filling the tree sets check boxes too; only a change made outside loading may reach the
    // chart.
    if (!FLoading) RunHandler([&] { ToggleShow(AItem); });
  });
  connect(ui.inspChart, &TPropertyGrid::EditValueChanged, this,
          [this](TPropertyRow* ARow) { RunHandler([&] { inspChartEditValueChanged(ARow); }); });
  connect(ui.inspChart, &TPropertyGrid::Edited, this,
          [this](TPropertyRow* ARow) { RunHandler([&] { inspChartEdited(ARow); }); });
  connect(ui.inspChart, &TPropertyGrid::FocusedRowChanged, this, [this](TPropertyRow* ARow) {
    // Keeps the name as it was before typing. inspChartEdited compares the caption with it to
    // decide whether the caption follows a rename.
    if (ARow && ARow->Name() == QLatin1String("rChartName")) ChartNameBeforeEdit = ARow->Text();
  });
  connect(ui.inspChart, &TPropertyGrid::ButtonClicked, this,
          [this](TPropertyRow* ARow) { RunHandler([&] { ButtonClicked(ARow); }); });
  // Both grids share one colour handler; each connection captures its own grid pointer by value,
  // as the loop variable is gone when the signal arrives.
  for (TPropertyGrid* grid : {ui.inspChart, ui.vgChartAdvanced})
    connect(grid, &TPropertyGrid::CustomColorRequested, this,
            [grid](TPropertyRow* ARow) { RunHandler([&] { PickRowColor(*grid, ARow); }); });
  connect(ui.vgChartAdvanced, &TPropertyGrid::EditValueChanged, this,
          [this](TPropertyRow* ARow) { RunHandler([&] { vgChartAdvancedEditValueChanged(ARow); }); });
  // The tree is still empty at this point, so this clears and disables both grids until charts are
  // loaded.
  UpdateChartGrid();
  ShowMadeContent(this, {splitter});
}

TChartsTab::~TChartsTab() = default;

// Creates each inspector row once, under the name by which the other methods find it. Lists
// created empty are filled later: chart types by SetChartTypeItems, fields by LoadCharts and
// series types by ApplyLayout. Renaming a row here means changing every RowByName, RowText and
// SetRowText that uses it, and TChartLayout as well.
void TChartsTab::BuildInspector() {
  TContent& ui = Content();
  TPropertyGrid* g = ui.inspChart;
  const auto row = [g](TPropertyRow* AParent, const char* AName, const QString& ACaption, TPropEditorKind AKind) {
    return g->AddRow(AName, ACaption, AKind, AParent);
  };
  const auto buttonRow = [&](TPropertyRow* AParent, const char* AName, const QString& ACaption) {
    TPropertyRow* r = row(AParent, AName, ACaption, ekButtonText);
    r->SetButtonCount(1);
    return r;
  };
  const auto listRow = [&](TPropertyRow* AParent, const char* AName, const QString& ACaption, const QStringList& AItems) {
    TPropertyRow* r = row(AParent, AName, ACaption, ekList);
    r->SetItems(AItems);
    return r;
  };
  const auto spinRow = [&](TPropertyRow* AParent, const char* AName, const QString& ACaption, int AMax) {
    TPropertyRow* r = row(AParent, AName, ACaption, ekSpin);
    r->SetMin(0);
    r->SetMax(AMax);
    return r;
  };
  TPropertyRow* chart = g->AddCategory("rChart", tr("Chart"));
  row(chart, "rChartName", tr("Name"), ekText);
  buttonRow(chart, "rChartCaption", tr("Caption"));
  listRow(chart, "rChartType", tr("Chart type"), {})->SetDropDownRows(30);
  // These two texts are what LoadChart and ToggleShow write and what inspChartEditValueChanged
  // compares with, so all must agree on the spelling.
  row(chart, "rChartShow", tr("Show"), ekCheck)->SetCheckValues(QStringLiteral("True"), QStringLiteral("False"));
  listRow(chart, "rChartSortType", tr("Sort type"), kSortTypes);
  row(chart, "rChartSortSeq", tr("Custom sort sequence"), ekText);
  listRow(chart, "rChartPosition", tr("Position"), kPositions);
  spinRow(chart, "rChartWidth", tr("Width"), 9999);
  spinRow(chart, "rChartHeight", tr("Height"), 9999);
  buttonRow(chart, "rChartColorPalette", tr("Color palette"));
  spinRow(chart, "rChartAlpha", tr("Color opacity (%)"), 100);
  TPropertyRow* x = g->AddCategory("rChartXAxis", tr("Category (X) Axis"));
  buttonRow(x, "rChartXCaption", tr("Title"));
  listRow(x, "rChartXFieldName", tr("Category field"), {});
  listRow(x, "rChartXNameFieldName", tr("Name field"), {});
  TPropertyRow* y = g->AddCategory("rChartYAxis", tr("Value (Y) Axis"));
  buttonRow(y, "rChartYCaption", tr("Title"));
  listRow(y, "rChartYFieldName", tr("Value field"), {});
  listRow(y, "rChartSummaryValue", tr("Summary value"), {"SUM", "AVG", "COUNT", "MIN", "MAX"});
  buttonRow(y, "rChartYCaption2", tr("Title 2"));
  listRow(y, "rOpenFieldName", tr("Open field"), {});
  listRow(y, "rHighFieldName", tr("High field"), {});
  listRow(y, "rLowFieldName", tr("Low field"), {});
  listRow(y, "rCloseFieldName", tr("Close field"), {});
  TPropertyRow* series = g->AddCategory("rChartSeries", tr("Series"));
  listRow(series, "rChartSeriesType", tr("Series type"), {});
  buttonRow(series, "rChartSeriesColumns", tr("Series fields"));
  listRow(series, "rChartSeriesFieldName", tr("Series field"), {});
  listRow(series, "rChartSeriesFieldOrder", tr("Sort"), {QString(), "ASC", "DESC"});
  TPropertyRow* drill = g->AddCategory("rChartDrillDown", tr("Drill Down"));
  TPropertyRow* detail = buttonRow(drill, "rChartDetailReport", tr("Detail report"));
  // The value comes from the drill-down dialog opened by the row's button, not from typing.
  detail->SetReadOnly(true);
  for (TPropertyRow* r : g->Rows())
    if (!r->IsCategory() && r->Kind() == ekList) r->SetClearOnDelete(true);
}

void TChartsTab::SetChartTypeItems(const QStringList& ANames) {
  // The names are captured by value, so the callback does not depend on the caller's list still
  // being there.
  WhenMade([this, ANames] { Content().inspChart->RowByName("rChartType")->SetItems(ANames); });
}

void TChartsTab::ShowFirstChartPage() {
  // Content made later starts on its first page.
  if (IsMade()) Content().pcChart->setCurrentIndex(0);
}

QString TChartsTab::RowText(const char* ARow) const { return Content().inspChart->RowByName(ARow)->Text(); }

// Puts a text into a row without passing it on to the chart; WriteRow is the one that does both.
void TChartsTab::SetRowText(const char* ARow, const QString& AText) {
  TContent& ui = Content();
  TPropertyRow* row = ui.inspChart->RowByName(ARow);
  // Recorded before the early return below: a row that already shows the right text must still
  // count as written, or LoadChart would clear it at the end.
  if (FLoading) ui.FWritten.insert(row);
  // A row redrawn with what it shows already costs a switch of charts for nothing.
  if (!row->IsNull() && row->Text() == AText && row->Value().typeId() == QMetaType::QString) return;
  row->SetValue(AText);
}

// Calls the change handler itself, so the chart receives the value and any rows that depend on it
// follow. While FLoading is set the handler returns at once and only the row changes.
void TChartsTab::WriteRow(const char* ARow, const QString& AText) {
  TContent& ui = Content();
  TPropertyRow* row = ui.inspChart->RowByName(ARow);
  row->SetValue(AText);
  inspChartEditValueChanged(row);
}

// Fills the field lists from the report's fields, rebuilds the tree and loads the first chart.
// ATable has to be the current table, because ctChartChange looks the selected chart up there and
// not in ATable.
void TChartsTab::LoadCharts(const TZKTable& ATable) {
  TContent& ui = Content();
  ui.inspChart->BeginUpdate();
  {
    auto end = qScopeGuard([&ui] { ui.inspChart->EndUpdate(); });
    // The series list starts with an empty item, so that a chart can be set to have no series
    // field.
    QStringList categories, values, series{QString()};
    const TZKFields fields = ATable.Fields();
    const int count = fields.Count();
    const bool crosstab = IsCrosstabReport(ATable), summary = IsSummaryReport(ATable);
    for (int i = 1; i <= count; ++i) {
      const TZKField field = fields.ItemByIndex(i);
      const QString name = field.FieldName();
      if (crosstab) {
        // In a crosstab a row or column field can serve as category or series, and a value field
        // only as value. A summary report offers each field in all three lists.
        if (IsCrosstabRowField(ATable, field) || IsCrosstabColumnField(ATable, field)) {
          categories << name;
          series << name;
        } else if (field.CrosstabValueId() >= 1) {
          values << name;
        }
      } else if (summary) {
        categories << name;
        values << name;
        series << name;
      }
    }
    ui.inspChart->RowByName("rChartXFieldName")->SetItems(categories);
    ui.inspChart->RowByName("rChartYFieldName")->SetItems(values);
    ui.inspChart->RowByName("rChartSeriesFieldName")->SetItems(series);
    if (summary)
      for (const char* row : {"rChartXNameFieldName", "rOpenFieldName", "rHighFieldName", "rLowFieldName", "rCloseFieldName"})
        ui.inspChart->RowByName(row)->SetItems(values);
  }
  {
    // Without the blocker, clearing and refilling the tree could load charts in the middle of the
    // rebuild.
    const QSignalBlocker quiet(ui.ctChart);
    FLoading = true;
    auto done = qScopeGuard([this] { FLoading = false; });
    ui.ctChart->clear();
    const TZKCharts charts = ATable.Charts();
    const int count = charts.Count();
    for (int i = 1; i <= count; ++i) AddChart(charts.ItemByIndex(i), false);
  }
  if (ui.ctChart->topLevelItemCount() > 0) {
    // Dropping the current item first makes the next call a real change, so currentItemChanged
    // fires and the first chart is loaded even if its item had already become current.
    ui.ctChart->setCurrentItem(nullptr);
    ui.ctChart->setCurrentItem(ui.ctChart->topLevelItem(0));
  }
  UpdateChartGrid();
}

// Appends a tree item for a chart that already exists in the table. With ALoad it also selects the
// item and loads the chart; LoadCharts passes false, as it selects one itself after the last item.
void TChartsTab::AddChart(const TZKChart& AChart, bool ALoad) {
  TContent& ui = Content();
  auto* item = new QTreeWidgetItem(ui.ctChart, QStringList{AChart.Name()});
  {
    // Setting the state emits itemChanged, which would be taken for a click on the box and sent to
    // ToggleShow.
    const QSignalBlocker quiet(ui.ctChart);
    item->setCheckState(0, AChart.Show() ? Qt::Checked : Qt::Unchecked);
  }
  if (!ALoad) return;
  {
    // Selected quietly because LoadChart is called directly below; otherwise the chart would be
    // loaded twice.
    const QSignalBlocker quiet(ui.ctChart);
    ui.ctChart->setCurrentItem(item);
  }
  LoadChart(AChart);
}

void TChartsTab::ctChartChange() {
  TContent& ui = Content();
  const TZKTable table = FState.Current.GetCurrentTable();
  QTreeWidgetItem* item = ui.ctChart->currentItem();
  if (!table || !item) return;
  LoadChart(table.Charts().Item(item->text(0)));
}

// The chart has the new flag already, so the inspector row is only redrawn, and only when the
// toggled item is the one the inspector shows.
void TChartsTab::ToggleShow(QTreeWidgetItem* AItem) {
  TContent& ui = Content();
  const TZKTable table = FState.Current.GetCurrentTable();
  if (!table || !AItem) return;
  const TZKChart chart = table.Charts().Item(AItem->text(0));
  if (!chart) return;
  const bool show = AItem->checkState(0) == Qt::Checked;
  chart.SetShow(show);
  if (ui.ctChart->currentItem() == AItem) SetRowText("rChartShow", show ? "True" : "False");
}

QString TChartsTab::GetNewChartName() const {
  const TZKTable table = FState.Current.GetCurrentTable();
  if (!table) return {};
  QStringList names;
  const TZKCharts charts = table.Charts();
  const int count = charts.Count();
  for (int i = 1; i <= count; ++i) names << charts.ItemByIndex(i).Name();
  // Takes the lowest free number: with "Chart1" and "chart3" present the result is "Chart2". The
  // loop ends because the table holds a finite number of names.
  for (int n = 1;; ++n) {
    const QString name = QStringLiteral("Chart") + QString::number(n);
    // The component knows charts by their names in any letter case: a name taken in another
    // case would be refused.
    if (!names.contains(name, Qt::CaseInsensitive)) return name;
  }
}

// The chart is added to the model first and to the tree only if that succeeded, so a refused chart
// leaves no item behind.
void TChartsTab::dxBarBtnAddChartClick() {
  TContent& ui = Content();
  const TZKTable table = FState.Current.GetCurrentTable();
  if (!table) return;
  ui.inspChart->CloseEditor();
  const QString name = GetNewChartName();
  if (!FState.Model().AddChart(name, table.TableName())) {
    MessageDlg(FState.Project.LastError(), mtError, mbOK);
    return;
  }
  AddChart(table.Charts().Item(name), true);
  UpdateChartGrid();
}

void TChartsTab::dxBarBtnCopyChartClick() {
  TContent& ui = Content();
  const TZKTable table = FState.Current.GetCurrentTable();
  if (!table || ui.ctChart->topLevelItemCount() == 0) return;
  QTreeWidgetItem* item = ui.ctChart->currentItem();
  if (!item) {
    MessageDlg(tr("Please select a chart first."), mtInformation, mbOK);
    return;
  }
  ui.inspChart->CloseEditor();
  const QString source = item->text(0);
  const QString name = GetNewChartName();
  if (!FState.Model().CopyChart(source, name, table.TableName())) {
    MessageDlg(FState.Project.LastError(), mtError, mbOK);
    return;
  }
  const TZKChart chart = table.Charts().Item(name);
  // The copy is captioned with its own new name instead of the caption of its source. This
  // precedes AddChart, which loads the caption into the inspector.
  chart.SetCaption(name);
  AddChart(chart, true);
  UpdateChartGrid();
}

void TChartsTab::dxBarBtnRemoveChartClick() {
  TContent& ui = Content();
  const TZKTable table = FState.Current.GetCurrentTable();
  QTreeWidgetItem* item = ui.ctChart->currentItem();
  if (!item || !table) return;
  // The name is copied before the item is deleted, since it is needed to find the chart.
  const QString name = item->text(0);
  {
    // Deleting the item can make another one current. With signals blocked, that one is loaded
    // only below, after the chart has left the table.
    const QSignalBlocker quiet(ui.ctChart);
    delete item;
  }
  const TZKCharts charts = table.Charts();
  if (charts.Item(name)) charts.Remove(table.TableName(), name);
  // When the last chart is gone there is no current item, and UpdateChartGrid clears the grids
  // instead.
  if (QTreeWidgetItem* next = ui.ctChart->currentItem()) {
    LoadChart(charts.Item(next->text(0)));
  }
  UpdateChartGrid();
}

// Works out the new order on a list of names, writes it to the charts and reloads the tree from
// the table. At either end of the list it does nothing.
void TChartsTab::MoveChart(bool AMoveUp) {
  TContent& ui = Content();
  QTreeWidgetItem* item = ui.ctChart->currentItem();
  if (!item) return;
  const int at = ui.ctChart->indexOfTopLevelItem(item);
  const int to = AMoveUp ? at - 1 : at + 1;
  if (to < 0 || to >= ui.ctChart->topLevelItemCount()) return;
  const TZKTable table = FState.Current.GetCurrentTable();
  if (!table) return;
  QStringList names;
  for (int i = 0; i < ui.ctChart->topLevelItemCount(); ++i) names << ui.ctChart->topLevelItem(i)->text(0);
  // Moving C up in A, B, C: at is 2 and to is 1, taking it leaves A, B, and inserting at 1 gives
  // A, C, B. Since the name is taken out first, to is the final index in both directions.
  const QString moved = names.takeAt(at);
  names.insert(to, moved);
  const TZKCharts charts = table.Charts();
  // Every chart is numbered again from 1, so gaps or equal numbers in the old order do not matter.
  for (int i = 0; i < names.size(); ++i) charts.Item(names[i]).SetDisplayOrder(i + 1);
  LoadCharts(table);
  // LoadCharts has selected the first chart, so the moved one is looked up by name and selected
  // again.
  for (int i = 0; i < ui.ctChart->topLevelItemCount(); ++i)
    if (ui.ctChart->topLevelItem(i)->text(0) == moved) ui.ctChart->setCurrentItem(ui.ctChart->topLevelItem(i));
}

// To be called whenever the number of charts may have changed. Without charts both grids are
// emptied and disabled; the Advanced grid also needs the extension's descriptor to exist.
void TChartsTab::UpdateChartGrid() {
  TContent& ui = Content();
  const bool any = ui.ctChart->topLevelItemCount() > 0;
  if (!any) ClearChartGrid();
  ui.inspChart->setEnabled(any);
  // The path is appended directly, so BaseFolder has to end with a separator.
  ui.vgChartAdvanced->setEnabled(any && QFileInfo::exists(FState.BaseFolder + QStringLiteral("extensions/chartjs.xml")));
}

void TChartsTab::ClearChartGrid() {
  TContent& ui = Content();
  for (TPropertyGrid* grid : {ui.inspChart, ui.vgChartAdvanced}) {
    grid->BeginUpdate();
    for (TPropertyRow* row : grid->Rows())
      if (!row->IsCategory()) row->Clear();
    grid->EndUpdate();
  }
}

// Carries a layout over to the grid: hides, moves and shows the rows that TChartLayout names and
// leaves the others alone.
void TChartsTab::ApplyLayout(const TChartLayout& ALayout) {
  TContent& ui = Content();
  for (const QString& name : TChartLayout::RowNames()) {
    TPropertyRow* row = ui.inspChart->RowByName(name);
    if (!ALayout.Visible(name)) {
      row->SetVisible(false);
      continue;
    }
    const QString category = ALayout.Category(name);
    // An empty category gives a null parent, meaning the top level; this is the case for
    // rChartSeries.
    TPropertyRow* parent = category.isEmpty() ? nullptr : ui.inspChart->RowByName(category);
    if (row->Parent() != parent) row->MoveTo(parent);
    row->SetVisible(true);
  }
  // Set even when the row is hidden. LayoutRows writes the row's text only after this, when the
  // new items are in place.
  ui.inspChart->RowByName("rChartSeriesType")->SetItems(ALayout.SeriesTypeItems);
}

// The type-dependent rows: for a new type both steps, for a new series type the second only.
void TChartsTab::LayoutRows(const TZKChart& AChart, bool AType) {
  TContent& ui = Content();
  TChartLayout layout;
  // Starts from what the grid shows now, because a change of series type runs only the second
  // step, and that step does not mention every row. Rows it leaves out, such as rChartYCaption2,
  // would otherwise be hidden by ApplyLayout.
  for (const QString& name : TChartLayout::RowNames()) {
    TPropertyRow* row = ui.inspChart->RowByName(name);
    if (row->Visible()) layout.Show(name, row->Parent() ? row->Parent()->Name() : QString());
  }
  // Carried over for the same reason: without it a change of series type would empty the list just
  // chosen from.
  layout.SeriesTypeItems = ui.inspChart->RowByName("rChartSeriesType")->Items();
  if (AType) LoadChartType(layout, FState, AChart);
  // Has to follow LoadChartType, which may have forced the chart's series type to 1.
  LoadChartSeriesType(layout, FState, AChart);
  ApplyLayout(layout);
  if (AType && layout.Visible("rChartSeriesType")) SetRowText("rChartSeriesType", layout.SeriesTypeText);
}

// Fills both grids from a chart, or clears them for a null one. Loading can also write to the
// chart: a missing summary function is filled in, the background colour loses its "#", and
// LayoutRows may set the series type.
void TChartsTab::LoadChart(const TZKChart& AChart) {
  TContent& ui = Content();
  if (!AChart) {
    ClearChartGrid();
    return;
  }
  // What the chart does not fill is emptied at the end, as if the grids were cleared first.
  FLoading = true;
  ui.FWritten.clear();
  ui.inspChart->BeginUpdate();
  {
    // Runs however the block is left, so the update is closed and FLoading reset even after an
    // exception. Rows not recorded in FWritten still hold the previous chart's values and are
    // cleared here.
    auto end = qScopeGuard([this, &ui] {
      for (TPropertyRow* row : ui.inspChart->Rows())
        if (!row->IsCategory() && !ui.FWritten.contains(row) && !row->IsNull()) row->Clear();
      ui.inspChart->EndUpdate();
      FLoading = false;
    });
    SetRowText("rChartName", AChart.Name());
    SetRowText("rChartCaption", AChart.Caption());
    SetRowText("rChartShow", AChart.Show() ? "True" : "False");
    const int position = AChart.Position();
    // Stored positions run from 1 to 4; any other number shows an empty row.
    SetRowText("rChartPosition", position >= 1 && position <= 4 ? kPositions[position - 1] : QString());
    SetRowText("rChartType", FState.ChartTypeNames.value(AChart.Type()));
    const int sort = AChart.SortType();
    // Numbers outside 1 to 5 fall back to index 0, "NO SORT".
    SetRowText("rChartSortType", kSortTypes[sort >= 1 && sort <= 5 ? sort : 0]);
    SetRowText("rChartSortSeq", AChart.SortSeq());
    SetRowText("rChartXFieldName", AChart.XFieldName());
    SetRowText("rChartXCaption", AChart.XCaption());
    // A chart with a category but no summary function takes that of the current field, if it has
    // one; failing that, the next step sets "SUM". The bookmark puts the current position back
    // afterwards.
    if (AChart.SummaryFunction().isEmpty() && !RowText("rChartXFieldName").isEmpty()) {
      FState.Current.SetBookmark();
      auto back = qScopeGuard([this] { FState.Current.GotoBookmark(); });
      if (const TZKField field = FState.Current.GetCurrentField())
        if (!field.SummaryFunction().isEmpty()) AChart.SetSummaryFunction(field.SummaryFunction());
    }
    if (AChart.SummaryFunction().isEmpty()) AChart.SetSummaryFunction(QStringLiteral("SUM"));
    const QString summary = AChart.SummaryFunction();
    // A chart with several series keeps one function for each, separated by commas; the row shows
    // the first, "SUM" for "SUM,AVG".
    SetRowText("rChartSummaryValue", summary.contains(u',') ? FirstCommaItem(summary) : summary);
    // Must come before the rows below, several of which are filled only if the layout has made
    // them visible.
    if (FState.Current.GetCurrentTable()) LayoutRows(AChart, true);
    SetRowText("rChartXNameFieldName", AChart.XNameFieldName());
    const QString yCaption = AChart.YCaption();
    if (ui.inspChart->RowByName("rChartYCaption2")->Visible()) {
      // A chart with two value axes keeps both titles in one text: "Sales|Profit" gives "Sales"
      // and "Profit". Without a "|" the second title is empty.
      const QStringList parts = yCaption.split(u'|');
      SetRowText("rChartYCaption", parts.value(0));
      SetRowText("rChartYCaption2", parts.value(1));
    } else {
      SetRowText("rChartYCaption", yCaption);
    }
    // One property holds all value fields: the four price fields of a candlestick chart, the
    // series fields of a multi-series chart, or a single name. split returns at least one part
    // even for an empty text, so first() below is valid.
    const QStringList y = AChart.YFieldName().split(u'|');
    const bool combination = FState.CombinationChartTypes.contains(AChart.Type());
    if (combination) SetRowText("rChartYFieldName", CommaText(y));
    else if (AChart.Type() == kCandlestickChartType)
      for (int i = 0; i < kOhlcRows.size() && i < y.size(); ++i) SetRowText(qPrintable(kOhlcRows[i]), y[i]);
    else SetRowText("rChartYFieldName", y.first());
    if (ui.inspChart->RowByName("rChartSeriesColumns")->Visible())
      SetRowText("rChartSeriesColumns", AChart.YFieldName().trimmed().replace(u'|', u','));
    if (ui.inspChart->RowByName("rChartSeriesFieldName")->Visible()) SetRowText("rChartSeriesFieldName", AChart.SeriesFieldName());
    if (ui.inspChart->RowByName("rChartSeriesFieldOrder")->Visible()) SetRowText("rChartSeriesFieldOrder", AChart.SeriesFieldOrder());
    SetRowText("rChartDetailReport", AChart.DetailReport());
    SetRowText("rChartWidth", QString::number(AChart.Width()));
    SetRowText("rChartHeight", QString::number(AChart.Height()));
    // Normalises the chart itself; no row shows this value.
    AChart.SetBgColor(AChart.BgColor().remove(u'#'));
    SetRowText("rChartAlpha", QString::number(AChart.Alpha()));
    SetRowText("rChartColorPalette", AChart.ColorPalette());
  }
  const TZKTable table = FState.Current.GetCurrentTable();
  // Comes after the block, when FLoading is already false, and handles the Advanced grid's own
  // update.
  LoadChartAdvancedSettings(table ? table.TableName() : QString(), AChart);
}

// An empty or unknown field gives an invalid value, which callers read as 0 or as an empty text.
QVariant TChartsTab::ReportFieldValue(const QString& AField, const QString& AProperty) const {
  const TZKTable table = FState.Current.GetCurrentTable();
  if (!table || AField.isEmpty() || !table.Fields().Exists(AField)) return {};
  return table.Fields().Item(AField).GetProperty(AProperty);
}

// A series must not group finer than the category: for a crosstab a column field, or a row
// field not before the category's row; for a summary report a field grouped no earlier.
bool TChartsTab::SeriesFieldAllowed(const QString& AField) const {
  const TZKTable table = FState.Current.GetCurrentTable();
  if (!table || AField.isEmpty()) return false;
  // The category is read from the row and not from the chart. With a category at row 2 of a
  // crosstab, a field at row 1 is refused, one at row 2 or 3 is allowed, and a column field is
  // allowed whatever the category.
  const QString category = RowText("rChartXFieldName");
  if (IsCrosstabReport(table))
    return ReportFieldValue(AField, "CrosstabColumnId").toInt() > 0 ||
           ReportFieldValue(AField, "CrosstabRowId").toInt() >= ReportFieldValue(category, "CrosstabRowId").toInt();
  if (IsSummaryReport(table))
    return ReportFieldValue(AField, "GroupSeq").toInt() >= ReportFieldValue(category, "GroupSeq").toInt();
  return false;
}

// Passes an edited inspector row on to the current chart, with one branch per row name. Some
// branches write further rows: through WriteRow when the chart must follow too, which enters this
// method again, or through SetRowText when the chart is already up to date. Rows without a branch,
// such as rChartSeriesColumns and rChartDetailReport, are stored by their dialogs' handlers.
void TChartsTab::inspChartEditValueChanged(TPropertyRow* ARow) {
  TContent& ui = Content();
  if (FLoading || !ARow) return;
  const TZKTable table = FState.Current.GetCurrentTable();
  const TZKChart chart = FState.Current.GetCurrentChart();
  if (!table || !chart) return;
  const QString row = ARow->Name();
  const QString v = ARow->Text();
  if (row == u"rChartName") {
    const TZKCharts charts = table.Charts();
    // An empty name or one already in use is not passed on.
    if (!v.isEmpty() && !charts.Exists(v)) {
      charts.Rename(table.TableName(), chart.Name(), v);
      charts.Item(v);
      if (QTreeWidgetItem* item = ui.ctChart->currentItem()) {
        const QSignalBlocker quiet(ui.ctChart);
        // The tree text is the key by which the chart is looked up, so it must change with the
        // name. The blocker keeps this from being taken for a click on the check box.
        item->setText(0, v);
      }
    }
  } else if (row == u"rChartCaption") {
    chart.SetCaption(v);
    const TZKMenus menus = FState.Model().Menus();
    // A menu item points to a chart by "table|chart". The first item with that address takes the
    // new caption as its text, and the search stops there.
    const QString url = table.TableName() + u'|' + chart.Name();
    const int count = menus.Count();
    for (int i = 1; i <= count; ++i) {
      const TZKMenuItem item = menus.Item(i);
      if (item.Url() == url) {
        item.SetText(v);
        break;
      }
    }
  } else if (row == u"rChartPosition") {
    const int position = kPositions.indexOf(v);
    // A text that is not in the list leaves the stored position as it is.
    if (position >= 0) chart.SetPosition(position + 1);
  } else if (row == u"rChartType") {
    for (int id : FState.ChartTypes) {
      if (FState.ChartTypeNames.value(id) != v) continue;
      chart.SetType(id);
      break;
    }
    // Another type may need other rows and another series type, so both layout steps run again.
    LayoutRows(chart, true);
    LoadChartAdvancedSettings(table.TableName(), chart);
  } else if (row == u"rChartSeriesType") {
    const bool single = v == u"Series Field";
    chart.SetSeriesType(v == u"Series Per Field" ? 1 : 0);
    // The series type must be in the chart before this call, as the layout is read from there.
    LayoutRows(chart, false);
    if (single) {
      // Down to one series: the first value field (if the report still offers it), its
      // summary and its axis.
      QString first = chart.YFieldName().split(u'|').first();
      // From "a|b|c" only "a" remains, and nothing if "a" is not among the items on offer.
      if (!ui.inspChart->RowByName("rChartYFieldName")->Items().contains(first)) first.clear();
      chart.SetYFieldName(first);
      // SetRowText and not WriteRow: the change handler for this row would also replace the Y
      // title with the field's caption.
      SetRowText("rChartYFieldName", first);
      SetRowText("rChartSeriesColumns", first);
      const QString summary = FirstCommaItem(chart.SummaryFunction());
      chart.SetSummaryFunction(summary);
      SetRowText("rChartSummaryValue", summary);
      chart.SetSeriesYAxis(FirstCommaItem(chart.SeriesYAxis()));
    }
  } else if (row == u"rChartSortType") {
    // indexOf gives -1 for an unknown text, which is stored as 0, "NO SORT".
    chart.SetSortType(std::max<qsizetype>(0, kSortTypes.indexOf(v)));
  } else if (row == u"rChartSortSeq") {
    chart.SetSortSeq(v);
  } else if (row == u"rChartXFieldName") {
    chart.SetXFieldName(v);
    // Choosing another category field replaces the X title with that field's caption, and the
    // nested call stores it in the chart.
    WriteRow("rChartXCaption", ReportFieldValue(v, "Caption").toString());
  } else if (row == u"rChartSeriesFieldOrder") {
    chart.SetSeriesFieldOrder(v);
  } else if (row == u"rChartXCaption") {
    chart.SetXCaption(v);
  } else if (row == u"rChartSummaryValue") {
    chart.SetSummaryFunction(v);
  } else if (row == u"rChartYFieldName") {
    chart.SetYFieldName(v);
    // The title follows the value field in the same way; for a chart with two value axes the
    // nested call joins it with the second title again.
    WriteRow("rChartYCaption", ReportFieldValue(v, "Caption").toString());
  } else if (row == u"rChartXNameFieldName") {
    chart.SetXNameFieldName(v);
  } else if (kOhlcRows.contains(row)) {
    QStringList parts;
    // All four rows are read whichever one changed, and empty ones keep their place: with only
    // open and close set, the result is "o|||c". LoadChart depends on these positions.
    for (const QString& r : kOhlcRows) parts << ui.inspChart->RowByName(r)->Text();
    chart.SetYFieldName(parts.join(u'|'));
  } else if (row == u"rChartYCaption") {
    // Both titles share one property, so changing either writes the pair again; otherwise the
    // other title would be lost.
    chart.SetYCaption(FState.DualYChartTypes.contains(chart.Type()) ? v + u'|' + RowText("rChartYCaption2") : v);
  } else if (row == u"rChartYCaption2") {
    chart.SetYCaption(RowText("rChartYCaption") + u'|' + v);
  } else if (row == u"rChartSeriesFieldName") {
    if (SeriesFieldAllowed(v)) {
      // Three outcomes: an allowed field is stored, a refused one gives a warning and leaves the
      // chart as it was, and an empty one is stored with a warning. SeriesFieldAllowed is false
      // for an empty name, so the last case is reached.
      chart.SetSeriesFieldName(v);
    } else if (!v.isEmpty()) {
      MessageDlg(tr("The field '%1' cannot be used for series.").arg(v), mtWarning, mbOK);
    } else {
      chart.SetSeriesFieldName(v);
      MessageDlg(tr("Missing series field."), mtWarning, mbOK);
    }
  } else if (row == u"rChartWidth") {
    // Text that is not a number is stored as 0; the same holds for the height and the opacity.
    chart.SetWidth(v.toInt());
  } else if (row == u"rChartHeight") {
    chart.SetHeight(v.toInt());
  } else if (row == u"rChartAlpha") {
    chart.SetAlpha(v.toInt());
  } else if (row == u"rChartColorPalette") {
    chart.SetColorPalette(v);
  } else if (row == u"rChartShow") {
    const bool show = v == u"True";
    chart.SetShow(show);
    if (QTreeWidgetItem* item = ui.ctChart->currentItem()) {
      // The chart has the flag already; without the blocker the box would send it round again
      // through ToggleShow.
      const QSignalBlocker quiet(ui.ctChart);
      item->setCheckState(0, show ? Qt::Checked : Qt::Unchecked);
    }
  }
}

// Lets the caption follow a rename as long as it was still the old name. Spaces are ignored, so
// the caption "Chart 1" follows the name "Chart1", while a caption worded differently is kept.
void TChartsTab::inspChartEdited(TPropertyRow* ARow) {
  TContent& ui = Content();
  if (!ARow || ARow->Name() != QLatin1String("rChartName")) return;
  const auto bare = [](QString AText) { return AText.remove(u' '); };
  if (bare(RowText("rChartCaption")) != bare(ChartNameBeforeEdit)) return;
  SetRowText("rChartCaption", RowText("rChartName"));
  // SetRowText changed the row only; this stores the caption in the chart and in its menu item.
  if (FState.Current.GetCurrentChart()) inspChartEditValueChanged(ui.inspChart->RowByName("rChartCaption"));
  // The focus may stay on the name row, so the next edit has to compare with this name.
  ChartNameBeforeEdit = RowText("rChartName");
}

void TChartsTab::ButtonClicked(TPropertyRow* ARow) {
  const QString row = ARow ? ARow->Name() : QString();
  const auto caption = [this](int AId) {
    // The caption editor is a callback supplied from outside; while it is not set, the button does
    // nothing.
    if (ShowPropertyEditor) ShowPropertyEditor(AId);
  };
  if (row == u"rChartCaption") caption(pidChartCaption);
  else if (row == u"rChartXCaption") caption(pidChartXCaption);
  else if (row == u"rChartYCaption") caption(pidChartYCaption);
  else if (row == u"rChartYCaption2") caption(pidChartYCaption2);
  else if (row == u"rChartSeriesColumns") rChartSeriesColumnsEditPropertiesButtonClick();
  else if (row == u"rChartColorPalette") rChartColorPaletteEditPropertiesButtonClick();
  else if (row == u"rChartDetailReport") rChartDetailReportEditPropertiesButtonClick();
}

void TChartsTab::rChartSeriesColumnsEditPropertiesButtonClick() {
  const TZKChart chart = FState.Current.GetCurrentChart();
  const TZKTable table = FState.Current.GetCurrentTable();
  if (!chart || !table) return;
  const int type = chart.Type();
  if (!FState.MultiSeriesChartTypes.contains(type)) return;
  TfrmChartFields dialog(FState);
  dialog.ChartType = type;
  dialog.SetMode(FState.CombinationChartTypes.contains(type) ? ctCombination : ctMultiSeries);
  dialog.SetTableName(table.TableName());
  dialog.HelpPage = QStringLiteral("chartsetup.htm");
  dialog.LoadSeries(chart);
  if (!dialog.Execute()) return;
  // The change handler has no branch for this row, so only the text returned by StoreSeries is put
  // into it.
  SetRowText("rChartSeriesColumns", dialog.StoreSeries(chart));
}

void TChartsTab::rChartColorPaletteEditPropertiesButtonClick() {
  TContent& ui = Content();
  // An edit still open in the grid is posted first, so that RowText below reads the latest
  // palette.
  ui.inspChart->PostEditor();
  TfrmPalette dialog;
  dialog.SetColors(RowText("rChartColorPalette"));
  if (!dialog.Execute()) return;
  // WriteRow, because the dialog knows nothing of the chart: the handler stores the colours.
  WriteRow("rChartColorPalette", dialog.GetColors());
}

void TChartsTab::rChartDetailReportEditPropertiesButtonClick() {
  const TZKTable table = FState.Current.GetCurrentTable();
  const TZKChart chart = FState.Current.GetCurrentChart();
  if (!table || !chart || !DrillDown) return;
  FState.Current.SetBookmark();
  // Returns to the bookmarked position on every way out, including a cancelled dialog.
  auto back = qScopeGuard([this] { FState.Current.GotoBookmark(); });
  QString report = chart.DetailReport(), source = chart.DrilldownSourceFields(), target = chart.DrilldownTargetFields();
  // The three texts serve as input and result; nothing is stored in the chart until the callback
  // has returned true.
  if (!DrillDown(report, source, target)) return;
  chart.SetDetailReport(report);
  if (report.isEmpty()) {
    // Without a detail report the field lists have nothing to refer to, so they are emptied with
    // it.
    source.clear();
    target.clear();
  } else if (const TZKTable detail = FState.LoadedDatabase().Tables().Item(report)) {
    // The detail report has to be generated for the drill-down to lead somewhere, so it is
    // switched on and the display of these states is told.
    detail.SetGenerate(true);
    if (UpdateGenerateStates) UpdateGenerateStates(report);
    const TZKFields fields = detail.Fields();
    // For "Id||Year" the fields Id and Year become drill-down parameters; names the detail table
    // does not have are skipped.
    for (const QString& name : target.split(QStringLiteral("||")))
      if (!name.isEmpty() && fields.Exists(name)) fields.Item(name).SetDrilldownParameter(true);
  }
  chart.SetDrilldownSourceFields(source);
  chart.SetDrilldownTargetFields(target);
  SetRowText("rChartDetailReport", report);
}

// Rebuilds the Advanced grid from the settings. FAdvancedRows pairs every row with its setting and
// is what loading and storing go by, so it must be refilled together with the grid.
void TChartsTab::BuildChartAdvancedRows(const QList<TChartSetting>& ASettings) {
  TContent& ui = Content();
  ui.vgChartAdvanced->Clear();
  // The list holds pointers to the rows just cleared from the grid and must not outlive them.
  ui.FAdvancedRows.clear();
  for (int i = 0; i < ASettings.size(); ++i) {
    const TChartSetting& s = ASettings[i];
    TPropertyRow* category = nullptr;
    // Settings of one category share a category row, found by its caption, even when they are not
    // next to each other in the descriptor.
    for (TPropertyRow* row : ui.vgChartAdvanced->TopRows())
      if (row->IsCategory() && row->Caption() == s.Category) category = row;
    // The number is the index of the first setting in the category, which keeps these row names
    // distinct.
    if (!category) category = ui.vgChartAdvanced->AddCategory(QStringLiteral("Category%1").arg(i), s.Category);
    TPropEditorKind kind = ekText;
    switch (s.Kind) {
      case eskList: kind = ekList; break;
      case eskBoolean: kind = ekCheck3; break;
      case eskInteger: kind = ekSpin; break;
      case eskFloat: kind = ekNumber; break;
      case eskColor: kind = ekColor; break;
      case eskFont: kind = ekFont; break;
      default: break;
    }
    // The grid knows rows by identifiers; the setting keeps the name it is stored under.
    const bool free = !ui.vgChartAdvanced->RowByName(s.RowName);
    // When an earlier setting has taken the row name, the row is added without one. It still
    // works, because it is found by its pointer in FAdvancedRows.
    TPropertyRow* row = ui.vgChartAdvanced->AddRow(free ? s.RowName : QString(), s.Caption, kind, category);
    row->SetTag(s.Tag);
    row->SetItems(s.Options);
    if (s.Min) row->SetMin(*s.Min);
    if (s.Max) row->SetMax(*s.Max);
    if (s.Kind == eskBoolean) row->SetCheckValues(QStringLiteral("1"), QStringLiteral("0"));
    if (s.Kind == eskColor) row->SetNullColorText(tr("Default"));
    row->SetClearOnDelete(true);
    ui.FAdvancedRows << qMakePair(row, s);
  }
}

// Shows the chart's extension properties in the Advanced grid, building the rows first when
// needed. Without a descriptor the rows stay but lose their values.
void TChartsTab::LoadChartAdvancedSettings(const QString& ATableName, const TZKChart& AChart) {
  TContent& ui = Content();
  TCursorGuard busy;
  ui.vgChartAdvanced->BeginUpdate();
  auto end = qScopeGuard([&ui] { ui.vgChartAdvanced->EndUpdate(); });
  const QFileInfo file(FState.BaseFolder + QStringLiteral("extensions/chartjs.xml"));
  ui.vgChartAdvanced->setEnabled(file.exists());
  if (!file.exists()) {
    for (const auto& [row, setting] : std::as_const(ui.FAdvancedRows)) row->Clear();
    return;
  }
  // The descriptor is read again only when its size differs from the last one seen, so switching
  // between charts does not parse it each time.
  if (file.size() != ui.FAdvancedSize) {
    ui.FAdvancedSize = file.size();
    const QList<TChartSetting> settings = ReadChartSettings(file.filePath());
    // A descriptor that gives no settings leaves the existing rows in place.
    if (!settings.isEmpty()) BuildChartAdvancedRows(settings);
  }
  if (!AChart) return;
  const QString chart = AChart.Name();
  for (const auto& [row, setting] : std::as_const(ui.FAdvancedRows)) {
    const QVariant value = ChartSettingShown(
        setting, FState.Model().GetExtensionChartProperty(kChartExtension, ATableName, chart, setting.Name));
    // Validity is compared as well, so that no value and an empty value count as different. Rows
    // already showing the right value are not redrawn.
    if (value != row->Value() || value.isValid() != row->Value().isValid()) row->SetValue(value);
  }
}

void TChartsTab::vgChartAdvancedEditValueChanged(TPropertyRow* ARow) {
  TContent& ui = Content();
  const TZKTable table = FState.Current.GetCurrentTable();
  const TZKChart chart = FState.Current.GetCurrentChart();
  if (!table || !chart) return;
  // Compared by pointer, since a row may have no name; the setting then supplies the name the
  // value is stored under. A row not in the list is ignored.
  for (const auto& [row, setting] : std::as_const(ui.FAdvancedRows)) {
    if (row != ARow) continue;
    FState.Model().SetExtensionChartProperty(kChartExtension, table.TableName(), chart.Name(), setting.Name,
                                             ChartSettingStored(setting, ARow->Value()));
    return;
  }
}
