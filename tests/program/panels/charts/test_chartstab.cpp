// The Charts tab on the real component: the chart list and its commands, the inspector's
// write-back, the series rule, drill-down and the extension's settings on the Advanced page.
#include <QTreeWidget>
#include <functional>

#include "libs/ui/tpropertygrid.h"
#include "program/dialogs/tfrmchartfields.h"
#include "program/dialogs/tfrmpalette.h"
#include "program/panels/charts/tchartstab.h"
#include "tests/program/panels/charts/chartsfixture.h"

namespace {

// Exercises the Charts tab against a real report and checks both sides of each edit: what the
// inspector shows and what the chart object holds. SetUp builds the tab over the project of the
// base fixture and hands it the chart type names. A test then adds charts to the report, calls
// LoadCharts to bring them into the list, and edits rows with Type, which posts a value as a user
// would. Charts changed directly through their setters appear in the rows after the next load.
// Dialogs and messages are answered and recorded by the Dialogs object of the application fixture.
class ChartsTabTest : public TChartsFixture {
 protected:
  void SetUp() override {
    TChartsFixture::SetUp();
    Tab = std::make_unique<TChartsTab>(*State);
    QStringList names;
    // The names follow the order of the ids in ChartTypes, so the items of the type row stand in
    // that order too.
    for (int id : State->ChartTypes) names << State->ChartTypeNames.value(id);
    Tab->SetChartTypeItems(names);
  }
  // Looks the row up at each call, so a test needs no row pointer of its own across a reload. The
  // first call to Inspector() also makes the tab's content if nothing has done so yet.
  TPropertyRow* Row(const char* AName) const { return Tab->Inspector()->RowByName(AName); }
  // The user's edit of a row: the value posted and announced.
  void Type(const char* ARow, const QString& AText) { ASSERT_TRUE(Tab->Inspector()->PostValue(Row(ARow), AText)); }
  // Reads the names from top to bottom, so a comparison checks the order of the list as well as
  // its members.
  QStringList ListNames() const {
    QStringList names;
    for (int i = 0; i < Tab->ChartList()->topLevelItemCount(); ++i) names << Tab->ChartList()->topLevelItem(i)->text(0);
    return names;
  }
  std::unique_ptr<TChartsTab> Tab;
};

}  // namespace

// Builds its own tab so that nothing has reached the content before the checks begin.
TEST_F(ChartsTabTest, TheContentIsMadeWhenReachedWithTheTypesGivenBefore) {
  TChartsTab tab(*State);
  tab.SetChartTypeItems({"Bar", "Pie"});
  // Choosing the first page does not count as reaching the content: the tab is still unmade after
  // it.
  tab.ShowFirstChartPage();
  EXPECT_FALSE(tab.IsMade());
  EXPECT_EQ(tab.findChild<TPropertyGrid*>("inspChart"), nullptr);
  // Asking for the inspector is what makes the content here, and the type names given earlier are
  // then waiting in the row.
  TPropertyRow* type = tab.Inspector()->RowByName("rChartType");
  EXPECT_TRUE(tab.IsMade());
  EXPECT_EQ(type->Items(), (QStringList{"Bar", "Pie"}));
  EXPECT_EQ(tab.ChartList()->topLevelItemCount(), 0);
  EXPECT_FALSE(tab.Inspector()->isEnabled());  // no chart
  // Once the content exists, a new list of types goes straight into the row already held.
  tab.SetChartTypeItems({"Line"});
  EXPECT_EQ(type->Items(), QStringList{"Line"});
}

// Each function reached first on a tab whose content is not made yet: it is made then, and the
// function does its work on it.
TEST_F(ChartsTabTest, EveryFunctionReachedFirstMakesTheContent) {
  AddChart("Chart1");
  AddChart("Chart2").SetShow(false);
  struct Case {
    const char* entry;
    std::function<void(TChartsTab&)> call;
    int listed;  // the charts the list shows then
  } cases[] = {
      {"LoadCharts", [&](TChartsTab& t) { t.LoadCharts(Report); }, 2},
      {"AddChart", [&](TChartsTab& t) { t.AddChart(Report.Charts().Item("Chart2"), true); }, 1},
      {"LoadChart", [&](TChartsTab& t) { t.LoadChart(Report.Charts().Item("Chart2")); }, 0},
      {"LoadChartAdvancedSettings", [&](TChartsTab& t) { t.LoadChartAdvancedSettings(Report.TableName(), Report.Charts().Item("Chart1")); }, 0},
      {"dxBarBtnAddChartClick", [](TChartsTab& t) { t.dxBarBtnAddChartClick(); }, 1},
      {"dxBarBtnCopyChartClick", [](TChartsTab& t) { t.dxBarBtnCopyChartClick(); }, 0},
      {"dxBarBtnRemoveChartClick", [](TChartsTab& t) { t.dxBarBtnRemoveChartClick(); }, 0},
      {"MoveChart", [](TChartsTab& t) { t.MoveChart(true); }, 0},
      {"UpdateChartGrid", [](TChartsTab& t) { t.UpdateChartGrid(); }, 0},
      {"ClearChartGrid", [](TChartsTab& t) { t.ClearChartGrid(); }, 0},
      {"ToggleShow", [](TChartsTab& t) { t.ToggleShow(nullptr); }, 0},
  };
  // The tab is new for each case but the report is shared, so a chart added in one case is still
  // there in the next. That is why the counts speak of the tab's own list: the add command lists
  // its one new chart, not the two already in the report.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    TChartsTab tab(*State);
    ASSERT_FALSE(tab.IsMade());
    c.call(tab);
    EXPECT_TRUE(tab.IsMade());
    ASSERT_NE(tab.findChild<TPropertyGrid*>("inspChart"), nullptr);
    EXPECT_EQ(tab.ChartList()->topLevelItemCount(), c.listed);
  }
  // The loaded chart's rows; the add command's chart took the first free name.
  TChartsTab tab(*State);
  tab.LoadChart(Report.Charts().Item("Chart2"));
  EXPECT_EQ(tab.Inspector()->RowByName("rChartName")->Text(), "Chart2");
  EXPECT_EQ(tab.Inspector()->RowByName("rChartShow")->Text(), "False");
  EXPECT_TRUE(Report.Charts().Item("Chart3"));
  // Chart1 to Chart3 are taken, so the next name is Chart4. This also shows that the copy command,
  // run with nothing selected, added no chart.
  EXPECT_EQ(TChartsTab(*State).GetNewChartName(), "Chart4");
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{});
}

TEST_F(ChartsTabTest, AddCopyMoveRemoveAndTheShowBox) {
  Tab->LoadCharts(Report);
  EXPECT_FALSE(Tab->Inspector()->isEnabled());  // no chart yet
  AddChart("Chart1");
  AddChart("Chart3").SetCaption("Third");
  // The component knows charts by their names in any letter case, so "chart2" takes the name.
  AddChart("chart2");
  Tab->LoadCharts(Report);
  // The numbers 1, 3 and 2 are taken, the last by "chart2", so the new chart becomes Chart4 and is
  // made the current one.
  Tab->dxBarBtnAddChartClick();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{});
  EXPECT_EQ(ListNames(), (QStringList{"Chart1", "Chart3", "chart2", "Chart4"}));
  EXPECT_TRUE(Tab->Inspector()->isEnabled());
  EXPECT_EQ(Row("rChartName")->Text(), "Chart4");
  // A copy gets the next free name, and that name as its caption.
  Tab->ChartList()->setCurrentItem(Tab->ChartList()->topLevelItem(1));
  // Copies the current item, Chart3, whose caption is "Third"; the caption of the copy is replaced
  // and not carried over.
  Tab->dxBarBtnCopyChartClick();
  EXPECT_EQ(Report.Charts().Item("Chart5").Caption(), "Chart5");
  EXPECT_EQ(Row("rChartCaption")->Text(), "Chart5");

  Tab->ChartList()->setCurrentItem(Tab->ChartList()->topLevelItem(0));
  Tab->MoveChart(true);  // the first cannot move up
  EXPECT_EQ(ListNames().first(), "Chart1");
  // Moves the current chart one place down, from first to second, and keeps it current. The
  // removal further on relies on that selection.
  Tab->MoveChart(false);
  EXPECT_EQ(ListNames(), (QStringList{"Chart3", "Chart1", "chart2", "Chart4", "Chart5"}));
  EXPECT_EQ(Tab->ChartList()->currentItem()->text(0), "Chart1");
  // ItemByIndex counts from 1. After a move the display orders run 1 to 5 without a gap and agree
  // with the order of the collection.
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(Report.Charts().ItemByIndex(i).DisplayOrder(), i);

  // Remove asks nothing.
  Tab->dxBarBtnRemoveChartClick();
  // Chart1 was still the current item after the move, so it is the one removed.
  EXPECT_FALSE(Report.Charts().Exists("Chart1"));
  EXPECT_EQ(Dialogs->Prompts().size(), 0);

  // The state box of a hidden chart shows it.
  Report.Charts().Item("chart2").SetShow(false);
  Tab->LoadCharts(Report);
  // With Chart1 gone the list reads Chart3, chart2, Chart4, Chart5, which puts the hidden chart at
  // index 1.
  QTreeWidgetItem* hidden = Tab->ChartList()->topLevelItem(1);
  ASSERT_EQ(hidden->text(0), "chart2");
  Tab->ChartList()->setCurrentItem(hidden);
  EXPECT_EQ(Row("rChartShow")->Text(), "False");
  // Changing the check state raises the tree's change signal just as a click on the box does, and
  // the tab answers by writing Show and refreshing the row.
  hidden->setCheckState(0, Qt::Checked);
  EXPECT_TRUE(Report.Charts().Item("chart2").Show());
  EXPECT_EQ(Row("rChartShow")->Text(), "True");
}

TEST_F(ChartsTabTest, LoadingAndTheRowsWrittenAsTyped) {
  TZKChart chart = AddChart("Sales by region");
  // The chart starts with values that loading has to deal with: no summary function, a colour with
  // a leading "#", and a position that has no text in its row.
  chart.SetSummaryFunction("");
  chart.SetBgColor("#A0B0C0");
  chart.SetSortType(5);
  chart.SetPosition(7);
  AddChart("Other");
  Report.Fields().Item("region").SetCaption("Region of sale");
  Tab->LoadCharts(Report);
  EXPECT_EQ(Row("rChartSummaryValue")->Text(), "SUM");
  // Loading writes to the chart as well as to the rows: the empty function becomes SUM in the
  // chart itself, and the stored background colour loses its "#".
  EXPECT_EQ(chart.SummaryFunction(), "SUM");
  EXPECT_EQ(chart.BgColor(), "A0B0C0");
  EXPECT_EQ(Row("rChartSortType")->Text(), "RUN TIME");
  // Either form of an empty cell passes, a null value or an empty text.
  EXPECT_TRUE(Row("rChartPosition")->IsNull() || Row("rChartPosition")->Text().isEmpty());
  EXPECT_EQ(Row("rChartXFieldName")->Items(), (QStringList{"id", "region", "city", "amount", "qty"}));

  // Renaming follows each keystroke; the name of another chart is left alone.
  Tab->Inspector()->SetFocusedRow(Row("rChartName"));
  // A chart named "Other" exists, so the rename is not carried out and the chart keeps its name.
  Type("rChartName", "Other");
  EXPECT_TRUE(Report.Charts().Exists("Sales by region"));
  Type("rChartName", "SalesByRegion");
  EXPECT_TRUE(Report.Charts().Exists("SalesByRegion"));
  EXPECT_EQ(Tab->ChartList()->topLevelItem(0)->text(0), "SalesByRegion");
  // The caption equalled the old name but for spaces: it follows the new name.
  chart = Report.Charts().Item("SalesByRegion");
  // Caption and row are given the same text, and Edited is then emitted by hand: the name itself
  // does not change at this point, but the handler that compares caption and name has to run
  // again.
  chart.SetCaption("Sales  by region");
  Row("rChartCaption")->SetValue("Sales  by region");
  emit Tab->Inspector()->Edited(Row("rChartName"));
  EXPECT_EQ(chart.Caption(), "SalesByRegion");

  Type("rChartXFieldName", "region");
  EXPECT_EQ(chart.XFieldName(), "region");
  // Choosing the X field also fills the X title, from the caption of the field and not from its
  // name.
  EXPECT_EQ(chart.XCaption(), "Region of sale");
  Type("rChartPosition", "Right");
  EXPECT_EQ(chart.Position(), 3);
  Type("rChartSortType", "Y DESC");
  EXPECT_EQ(chart.SortType(), 4);
  Type("rChartWidth", "640");
  EXPECT_EQ(chart.Width(), 640);
  Type("rChartShow", "False");
  EXPECT_FALSE(chart.Show());
  EXPECT_EQ(Tab->ChartList()->topLevelItem(0)->checkState(0), Qt::Unchecked);

  // A new type lays the rows out again: a dual-Y combination writes both titles.
  Type("rChartType", "Multi-series 2D Dual Y Combination Chart (Column/Line/Area)");
  // The text of the type is turned back into its number, and this type forces the series type to
  // 1, which hides the single Y field row.
  EXPECT_EQ(chart.Type(), 4031);
  EXPECT_EQ(chart.SeriesType(), 1);
  EXPECT_TRUE(Row("rChartYCaption2")->Visible());
  EXPECT_FALSE(Row("rChartYFieldName")->Visible());
  // Both titles share one property, joined by "|": the first row writes the part before the bar,
  // the second the part after it.
  Type("rChartYCaption", "Amount");
  Type("rChartYCaption2", "Count");
  EXPECT_EQ(chart.YCaption(), "Amount|Count");

  // Candlestick: the four fields in their places.
  chart.SetType(kCandlestickChartType);
  // SetType goes past the inspector, so the chart has to be loaded again before the candlestick
  // rows can be edited.
  Tab->LoadChart(chart);
  Type("rOpenFieldName", "amount");
  Type("rCloseFieldName", "qty");
  // The property has four places in the order open, high, low, close. High and low are still empty
  // but keep their separators, so that the closing field stays in the fourth place.
  EXPECT_EQ(chart.YFieldName(), "amount|||qty");
}

TEST_F(ChartsTabTest, SeriesFieldRuleAndOneSeriesAgain) {
  const TZKFields fields = Report.Fields();
  // The chart's category will be city at group level 2. That makes region, at level 1, a field
  // grouped before the category, and this is what the refusal further down depends on.
  fields.Item("region").SetGroupSeq(1);
  fields.Item("city").SetGroupSeq(2);
  TZKChart chart = AddChart("Chart1", 2001);
  chart.SetXFieldName("city");
  // The three lists run in parallel, the fields split by "|" and the others by commas: amount goes
  // with AVG and axis 2, qty with SUM and axis 1.
  chart.SetYFieldName("amount|qty");
  chart.SetSummaryFunction("AVG,SUM");
  chart.SetSeriesYAxis("2,1");
  chart.SetSeriesType(1);
  Tab->LoadCharts(Report);
  EXPECT_EQ(Row("rChartSeriesColumns")->Text(), "amount,qty");

  // Going back to one series cuts all three lists to their first entry, so amount, AVG and 2
  // remain together and qty, SUM and 1 are dropped.
  Type("rChartSeriesType", "Series Field");
  EXPECT_EQ(chart.SeriesType(), 0);
  EXPECT_EQ(chart.YFieldName(), "amount");
  EXPECT_EQ(chart.SummaryFunction(), "AVG");
  EXPECT_EQ(chart.SeriesYAxis(), "2");
  EXPECT_EQ(Row("rChartSummaryValue")->Text(), "AVG");
  EXPECT_TRUE(Row("rChartSeriesFieldName")->Visible());

  // Grouped before the category: refused with a message, nothing written.
  Type("rChartSeriesFieldName", "region");
  EXPECT_EQ(chart.SeriesFieldName(), "");
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"The field 'region' cannot be used for series."});
  Type("rChartSeriesFieldName", "city");
  EXPECT_EQ(chart.SeriesFieldName(), "city");
  // Unlike the refused field above, the empty value is written to the chart, and the message comes
  // in addition.
  Type("rChartSeriesFieldName", "");
  EXPECT_EQ(chart.SeriesFieldName(), "");
  EXPECT_EQ(Dialogs->MessageTexts().last(), "Missing series field.");
}

TEST_F(ChartsTabTest, DrillDownMarksTheDetailReport) {
  ASSERT_TRUE(State->Model().AddReport("Detail", "sales"));
  const TZKTable detail = State->LoadedDatabase().Tables().Item("Detail");
  // Switched off beforehand, so that the true found after the drill-down can come only from the
  // tab marking the chosen report.
  detail.SetGenerate(false);
  State->LoadedDatabase().Table("SalesSummary");
  TZKChart chart = AddChart("Chart1");
  Tab->LoadCharts(Report);
  QString refreshed;
  // Records the name the tab passes on, which shows that the caller is told which report had its
  // generate state changed.
  Tab->UpdateGenerateStates = [&](const QString& AName) { refreshed = AName; };
  // Takes the place of the drill-down dialog: the tab passes three strings by reference and uses
  // what is in them when the function returns true.
  Tab->DrillDown = [](QString& AReport, QString& ASource, QString& ATarget) {
    AReport = "Detail";
    ASource = "region||city";
    // The "||" separates entries that match by position with the source fields, so region goes to
    // region and city to nosuchfield. A target that the detail report lacks stays in the stored
    // text but marks no field.
    ATarget = "region||nosuchfield";
    return true;
  };
  Tab->rChartDetailReportEditPropertiesButtonClick();
  EXPECT_EQ(chart.DetailReport(), "Detail");
  EXPECT_EQ(chart.DrilldownTargetFields(), "region||nosuchfield");
  EXPECT_TRUE(detail.Generate());
  EXPECT_EQ(refreshed, "Detail");
  EXPECT_TRUE(detail.Fields().Item("region").DrilldownParameter());
  // Parameters are marked by target name. In this run city is only a source, so it stays unmarked.
  EXPECT_FALSE(detail.Fields().Item("city").DrilldownParameter());
  EXPECT_EQ(Row("rChartDetailReport")->Text(), "Detail");
  // No detail report: no fields either.
  Tab->DrillDown = [](QString& AReport, QString&, QString&) {
    AReport.clear();
    return true;
  };
  Tab->rChartDetailReportEditPropertiesButtonClick();
  EXPECT_EQ(chart.DrilldownSourceFields(), "");
  EXPECT_EQ(chart.DrilldownTargetFields(), "");
}

TEST_F(ChartsTabTest, AdvancedRowsFromTheDescriptorKeepTheStoredNames) {
  TZKChart chart = AddChart("Chart1");
  const QString table = Report.TableName();
  TZK model = State->Model();
  // Two settings are stored before the load, so the grid has to combine declared rows with stored
  // values: true appears as "1", and the colour is shown in capitals.
  model.SetExtensionChartProperty("Chartjs", table, "Chart1", "options.responsive", true);
  model.SetExtensionChartProperty("Chartjs", table, "Chart1", "options.title.color", "#a0b1c2");
  Tab->LoadCharts(Report);
  TPropertyGrid* grid = Tab->AdvancedGrid();
  QStringList rows;
  // Category rows are put in brackets, so one comparison checks the captions, the categories and
  // the order of the rows.
  for (TPropertyRow* row : grid->Rows()) rows << (row->IsCategory() ? "[" + row->Caption() + "]" : row->Caption());
  // One row per declared name; a part naming the category is left out of the caption.
  EXPECT_EQ(rows, (QStringList{"[General]", "responsive", "[Animation]", "duration", "elements.line.tension", "[Legend]",
                               "plugins.legend.position", "[Title]", "title_color", "color"}));
  // Finds the row in the grid at each call, so the check after LoadChart reads the row the grid
  // has then.
  const auto row = [&](const QString& ACaption) { return grid->RowByCaption(ACaption); };
  EXPECT_EQ(row("responsive")->Text(), "1");
  EXPECT_EQ(row("color")->Text(), "#A0B1C2");
  EXPECT_EQ(row("elements.line.tension")->Max(), 1);
  EXPECT_EQ(row("duration")->Tag(), 3);
  EXPECT_EQ(row("color")->Tag(), 1);

  // A setting whose name holds "_" is stored under that name, not under a "." twin.
  ASSERT_TRUE(grid->PostValue(row("title_color"), "#00ff10"));
  // The colour is stored without "#" and in capitals, so "#00ff10" becomes "00FF10", while the
  // setting with the dotted name keeps its old value.
  EXPECT_EQ(model.GetExtensionChartProperty("Chartjs", table, "Chart1", "options.title_color").toString(), "00FF10");
  EXPECT_EQ(model.GetExtensionChartProperty("Chartjs", table, "Chart1", "options.title.color").toString(), "#a0b1c2");

  // A stored value that is no Boolean shows the grey state.
  model.SetExtensionChartProperty("Chartjs", table, "Chart1", "options.responsive", "maybe");
  Tab->LoadChart(chart);
  EXPECT_TRUE(row("responsive")->IsNull());
}

TEST_F(ChartsTabTest, SeriesFieldsAndPaletteButtons) {
  TZKChart chart = AddChart("Chart1", 4021);
  chart.SetYFieldName("amount");
  chart.SetColorPalette("#112233");
  Tab->LoadCharts(Report);
  // The answer is queued before the click, because the dialog opens and closes inside the button's
  // handler. The function plays the user and returns the dialog's result code.
  Dialogs->AnswerDialog([](QDialog& ADialog) {
    auto& d = static_cast<TfrmChartFields&>(ADialog);
    EXPECT_EQ(d.Mode(), ctCombination);
    // Rows count from 0, and row 0 already holds amount from the chart, so this fills in the
    // second series.
    d.SetCell(1, TfrmChartFields::colFieldName, "qty");
    d.SetCell(1, TfrmChartFields::colRenderAs, "Line");
    return int(QDialog::Accepted);
  });
  Tab->rChartSeriesColumnsEditPropertiesButtonClick();
  EXPECT_EQ(chart.YFieldName(), "amount|qty");
  // The lists keep one entry per series. The first series has no render type, which leaves an
  // empty entry before the comma.
  EXPECT_EQ(chart.SeriesRenderAs(), ",Line");
  EXPECT_EQ(Row("rChartSeriesColumns")->Text(), "amount,qty");

  Dialogs->AnswerDialog([](QDialog& ADialog) {
    auto& d = static_cast<TfrmPalette&>(ADialog);
    EXPECT_EQ(d.GetColors(), "#112233");
    d.SetColors("#ABCDEF|#112233");
    return int(QDialog::Accepted);
  });
  Tab->rChartColorPaletteEditPropertiesButtonClick();
  EXPECT_EQ(chart.ColorPalette(), "#ABCDEF|#112233");
  // A single-series chart has no series dialog.
  chart.SetType(1001);
  Tab->rChartSeriesColumnsEditPropertiesButtonClick();
  // Still the two dialogs answered above: the click on the single-series chart opened none.
  EXPECT_EQ(Dialogs->Prompts().size(), 2);
}
