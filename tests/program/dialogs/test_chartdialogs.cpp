// The series fields and palette dialogs of the chart inspector.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTableWidget>

#include "libs/ui/tpropertygrid.h"
#include "program/dialogs/tfrmchartfields.h"
#include "program/dialogs/tfrmdashboard.h"
#include "program/dialogs/tfrmpalette.h"
#include "support/appfixture.h"
#include "support/openedurls.h"
#include "support/testsupport.h"

namespace {

// Works the series fields and palette dialogs from code, setting cells and pressing buttons, and
// reads the outcome from their grids and from the stored chart. SetUp opens a project with one
// table and adds a chart to it, whose handle the load and store test fills and reads back. The
// series dialog is given its chart type, mode and table in that order before its grid is used, and
// a chart's series are loaded after that. The last test clicks the Help buttons and compares the
// captured address with a page in the source tree.
class ChartDialogsTest : public TAppFixture {
 protected:
  // Each step needs the one before: the project must be open before a chart can be added, and the
  // chart must exist before it is fetched by name. A failed ASSERT here keeps the test body from
  // running.
  void SetUp() override {
    TAppFixture::SetUp();
    CreateComponent();
    // region is the one field that the series list leaves out as not being a number; the combo box
    // count of 4 below depends on it.
    OpenInComponent(ProjectsFile(
        "Sales.vnx", testsupport::ProjectXml("Sales", {"sales:TABLE=id:3:0:4:pk,region:202:50,amount:131:0,qty:3"})));
    ASSERT_TRUE(State->Model().AddChart("Chart1", "sales"));
    Chart = State->LoadedDatabase().Tables().Item("sales").Charts().Item("Chart1");
  }
  TZKChart Chart;
};

// Rows without a field are included as empty text, so the list is as long as the grid.
QStringList Column(const TfrmChartFields& ADialog, int AColumn) {
  QStringList texts;
  for (int r = 0; r < ADialog.Grid()->rowCount(); ++r) texts << ADialog.Cell(r, AColumn);
  return texts;
}

}  // namespace

TEST_F(ChartDialogsTest, SeriesColumnsByChartType) {
  struct TCase {
    int Type;
    TChartType Mode;
    bool YAxis, RenderAs;
    QStringList Styles;
  };
  // The cases cover both extra columns, the render column alone with no Area style, and neither
  // column.
  for (const TCase& c : {TCase{4031, ctCombination, true, true, {"Column", "Line", "Area"}},
                         TCase{4021, ctCombination, false, true, {"Column", "Line"}},
                         TCase{2001, ctMultiSeries, false, false, {}}}) {
    TfrmChartFields dialog(*State);
    dialog.ChartType = c.Type;
    dialog.SetMode(c.Mode);
    dialog.SetTableName("sales");
    EXPECT_EQ(!dialog.Grid()->isColumnHidden(TfrmChartFields::colYAxis), c.YAxis) << c.Type;
    EXPECT_EQ(!dialog.Grid()->isColumnHidden(TfrmChartFields::colRenderAs), c.RenderAs) << c.Type;
    if (!c.RenderAs) continue;
    // No series were loaded, so setting the table name alone has to give a first row with its
    // combo box.
    auto* box = qobject_cast<QComboBox*>(dialog.Grid()->cellWidget(0, TfrmChartFields::colRenderAs));
    QStringList styles;
    for (int i = 0; i < box->count(); ++i) styles << box->itemText(i);
    EXPECT_EQ(styles, c.Styles) << c.Type;
  }
}

TEST_F(ChartDialogsTest, SeriesLoadedDefaultedAndStored) {
  // Three fields but a single summary function: AVG goes to amount, while qty and id fall back to
  // SUM. The fourth row has no field and so shows neither a summary nor an axis.
  Chart.SetType(4031);
  Chart.SetYFieldName("amount|qty|id");
  Chart.SetSummaryFunction("AVG");
  TfrmChartFields dialog(*State);
  dialog.ChartType = 4031;
  dialog.SetMode(ctCombination);
  dialog.SetTableName("sales");
  dialog.LoadSeries(Chart);
  // One row per field; only numbers are offered.
  EXPECT_EQ(Column(dialog, TfrmChartFields::colSeries), (QStringList{"Series 1", "Series 2", "Series 3", "Series 4"}));
  auto* names = qobject_cast<QComboBox*>(dialog.Grid()->cellWidget(0, TfrmChartFields::colFieldName));
  EXPECT_EQ(names->count(), 4);  // empty, id, amount, qty
  EXPECT_EQ(Column(dialog, TfrmChartFields::colFieldName), (QStringList{"amount", "qty", "id", ""}));
  EXPECT_EQ(Column(dialog, TfrmChartFields::colSummary), (QStringList{"AVG", "SUM", "SUM", ""}));
  EXPECT_EQ(Column(dialog, TfrmChartFields::colYAxis), (QStringList{"1", "1", "1", ""}));

  // A row left without a field is dropped; a field chosen gets its defaults.
  dialog.SetCell(1, TfrmChartFields::colFieldName, "");
  // Row 3 was empty until now; choosing a field fills in SUM and axis 1, as checked below.
  dialog.SetCell(3, TfrmChartFields::colFieldName, "qty");
  dialog.SetCell(2, TfrmChartFields::colYAxis, "2");
  dialog.SetCell(0, TfrmChartFields::colRenderAs, "Area");
  EXPECT_EQ(dialog.Cell(3, TfrmChartFields::colSummary), "SUM");
  EXPECT_EQ(dialog.Cell(3, TfrmChartFields::colYAxis), "1");
  // Row 1 is empty and falls out, leaving rows 0, 2 and 3: amount, id, qty. The result is joined
  // with commas, but the chart keeps its field names joined with "|".
  EXPECT_EQ(dialog.StoreSeries(Chart), "amount,id,qty");
  EXPECT_EQ(Chart.YFieldName(), "amount|id|qty");
  EXPECT_EQ(Chart.SummaryFunction(), "AVG,SUM,SUM");
  // Axis 2 was set on grid row 2 and moves with id to second place.
  EXPECT_EQ(Chart.SeriesYAxis(), "1,2,1");
  // The empty entries keep their commas, so that each position still belongs to its field.
  EXPECT_EQ(Chart.SeriesRenderAs(), "Area,,");
}

TEST_F(ChartDialogsTest, PaletteOrderAndEmptyRows) {
  TfrmPalette dialog;
  // The lower-case colour comes back in upper case from GetColors.
  dialog.SetColors("#ff0000|#00FF00");
  ASSERT_EQ(dialog.Grid()->TopRows().size(), 2);
  EXPECT_EQ(dialog.Grid()->TopRows()[1]->Caption(), "2");
  // The move and remove buttons act on the focused row, so the focus has to be set first.
  dialog.Grid()->SetFocusedRow(dialog.Grid()->TopRows()[1]);
  dialog.plButtonButtonClick(TfrmPalette::pbMoveUp);
  dialog.plButtonButtonClick(TfrmPalette::pbMoveUp);  // the first place is the end of it
  EXPECT_EQ(dialog.GetColors(), "#00FF00|#FF0000");
  // Captions are numbered by place from 1, so the moved row now reads "1".
  EXPECT_EQ(dialog.Grid()->TopRows()[0]->Caption(), "1");
  dialog.plButtonButtonClick(TfrmPalette::pbAdd);
  EXPECT_EQ(dialog.Grid()->TopRows().size(), 3);
  // The added row counts in the grid but has no colour yet, and GetColors leaves it out.
  EXPECT_EQ(dialog.GetColors(), "#00FF00|#FF0000");
  dialog.Grid()->SetFocusedRow(dialog.Grid()->TopRows()[0]);
  dialog.plButtonButtonClick(TfrmPalette::pbRemove);
  EXPECT_EQ(dialog.GetColors(), "#FF0000");
}

// The Help buttons of the series fields and dashboard dialogs open their pages, which the base
// folder ships (the program has no help file of its own).
TEST_F(ChartDialogsTest, HelpButtonsOpenTheShippedPagesOfTheirDialogs) {
  // The folder ends with a slash because the page path is appended to it directly.
  State->BaseFolder = testsupport::SourceDir() + "/basefolder/";
  TfrmChartFields series(*State);
  // The series dialog is told its page here, whereas the dashboard dialog already knows its own.
  series.HelpPage = "chartsetup.htm";
  TfrmDashboard dashboard(*State);
  struct TCase {
    QDialog* Dialog;
    QString Page, Title;
  } cases[] = {{&series, "chartsetup.htm", "<title>Chart setup</title>"}, {&dashboard, "dashboardsetup.htm", "<title>Dashboard setup</title>"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Page.toStdString());
    // Made anew for each case and before the click, so that the list holds just this dialog's
    // address.
    TOpenedUrls opened;
    auto* buttons = c.Dialog->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(buttons && buttons->button(QDialogButtonBox::Help));
    buttons->button(QDialogButtonBox::Help)->click();
    const QString page = State->BaseFolder + "help/" + c.Page;
    EXPECT_EQ(opened.Urls, QList<QUrl>{QUrl::fromLocalFile(page)});
    // The title is looked for in the file itself, which proves that the page is there and belongs
    // to this dialog.
    EXPECT_TRUE(testsupport::ReadAll(page).contains(c.Title.toUtf8()));
  }
}
