// The grid page: its tabs, the page restore, the column positions, the auto-update values,
// the chart inspector's types.
#include <QComboBox>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeWidget>

#include "libs/ui/ttreegrid.h"

#include "libs/platform/registry/tsettingsstore.h"
#include "program/core/fieldpredicates.h"
#include "program/core/ttablegridrows.h"
#include "program/panels/grids/tfieldgridrules.h"
#include "program/panels/grids/tgridpage.h"
#include "support/appfixture.h"

namespace {

// Builds a grid page on the application fixture for each test, drives it through its public calls,
// and reads the outcome from the page's getters and from child widgets found by object name. A new
// page per test keeps hidden tabs and dragged columns from leaking between tests. The first three
// tests exercise the page itself: tab fallback, the tables-only view, and values loaded from the
// header, settings and state. The last two check the free functions that describe columns, bands
// and field types, which need no page.
class GridPageTest : public TAppFixture {
 protected:
  // The base set-up has to run first, because the page is constructed from State. A failed
  // assertion here is fatal, so GoogleTest skips the test body and no test goes on with a null
  // Tabs.
  void SetUp() override {
    TAppFixture::SetUp();
    Page = std::make_unique<TGridPage>(*State, nullptr);
    Tabs = Page->findChild<QTabWidget*>("pcGrid");
    ASSERT_NE(Tabs, nullptr);
  }
  // The page gets no Qt parent, so this pointer is its only owner. As a member of the derived
  // class it is destroyed before the members of the base fixture.
  std::unique_ptr<TGridPage> Page;
  // Borrowed from the page's widget tree and valid only as long as Page lives.
  QTabWidget* Tabs = nullptr;
};

}  // namespace

TEST_F(GridPageTest, TabsInTheirOrderAndThePageRestore) {
  QStringList names;
  // The order matters beyond the display: the checks below address tabs by index, such as 0 for
  // tabTables, 2 for tabTable and 4 for tabCode.
  for (int i = 0; i < Tabs->count(); ++i) names << Tabs->widget(i)->objectName();
  EXPECT_EQ(names, (QStringList{"tabTables", "tabFields", "tabTable", "tabCharts", "tabCode", "tabUnsupported"}));
  EXPECT_EQ(Tabs->tabText(4), "Code (Server Events, Client Scripts and Custom Templates)");
  EXPECT_EQ(Tabs->tabToolTip(4), "Server Events, Client Scripts and Custom Templates");
  EXPECT_EQ(Page->CurrentTab(), TGridPage::gtTables);
  QSignalSpy changed(Page.get(), &TGridPage::TabChanged);
  // Hidden tabs keep their index, so restoring the charts page still lands on charts. Hiding tab 0
  // also sets up the next case, where the first tab can no longer be the fallback.
  Tabs->setTabVisible(0, false);
  Page->RestorePage(TGridPage::gtCharts);
  EXPECT_EQ(Page->CurrentTab(), TGridPage::gtCharts);
  // No page has number 99, so the restore falls back to the first visible tab. With tab 0 hidden
  // that is index 1, the fields page.
  Page->RestorePage(99);
  EXPECT_EQ(Page->CurrentTab(), TGridPage::gtFields);
  // A valid page whose tab is hidden is treated like an unknown one: asking for index 2 leaves the
  // fields page current.
  Tabs->setTabVisible(2, false);
  Page->RestorePage(TGridPage::gtTable);
  EXPECT_EQ(Page->CurrentTab(), TGridPage::gtFields);
  // The moves to charts and back to fields account for two signals. The check is a lower bound
  // because hiding the current tab can make Qt change the selection as well.
  EXPECT_GE(changed.count(), 2);
  // No tab visible: nothing changes.
  for (int i = 0; i < Tabs->count(); ++i) Tabs->setTabVisible(i, false);
  // Read after the loop, since hiding tabs one by one can itself move the current index.
  const int before = Tabs->currentIndex();
  Page->RestorePage(-1);
  EXPECT_EQ(Tabs->currentIndex(), before);
}

// The result of ShowTablesOnly tells whether it acted. With an empty table grid it returns false
// and leaves each tab visible; a single row is enough to make it return true.
TEST_F(GridPageTest, TablesOnlyOnceTheTableGridHasRows) {
  EXPECT_FALSE(Page->ShowTablesOnly());
  for (int i = 0; i < Tabs->count(); ++i) EXPECT_TRUE(Tabs->isTabVisible(i));
  Page->TableGridModel()->AddRow(nullptr, "Tables");
  // Leaves the tables page first, so that the check after the call proves a switch and not just
  // the initial state.
  Page->RestorePage(TGridPage::gtCode);
  EXPECT_TRUE(Page->ShowTablesOnly());
  EXPECT_EQ(Page->CurrentTab(), TGridPage::gtTables);
  // Starts at 1 because tab 0 is the one that stays.
  for (int i = 1; i < Tabs->count(); ++i) EXPECT_FALSE(Tabs->isTabVisible(i)) << i;
}

TEST_F(GridPageTest, ColumnPositionsAutoUpdateValuesAndChartTypes) {
  auto* tables = Page->findChild<TTreeGrid*>("tlTables");
  // moveSection takes visual positions. Swapping the first two neighbours gives 1, 0, 2, 3 whether
  // the list is read as column to position or as position to column.
  tables->header()->moveSection(0, 1);  // the user dragged "Generate" before "Table"
  Page->UpdateTableGridIndexes();
  Page->UpdateFieldGridIndexes();
  // The sizes 48 and 32 equal the number of columns spelled out in the caption test below, so
  // hidden columns such as colTableSearch hold a position too.
  ASSERT_EQ(Page->TableColumnIndex().size(), 48);
  EXPECT_EQ(Page->TableColumnIndex().mid(0, 4), (QList<int>{1, 0, 2, 3}));
  ASSERT_EQ(Page->FieldColumnIndex().size(), 32);
  EXPECT_EQ(Page->FieldColumnIndex().mid(0, 3), (QList<int>{0, 1, 2}));
  EXPECT_TRUE(tables->isColumnHidden(colTableSearch));
  EXPECT_TRUE(tables->isColumnHidden(colTableSearchType));
  EXPECT_FALSE(tables->isColumnHidden(colTableSearchDefault));

  // Must run before the setting is written, as it checks the list without configured values: one
  // empty entry. The second load splits the setting at its commas behind that entry and replaces
  // the old list, otherwise the empty entry would appear twice.
  Page->LoadAutoUpdateValues();
  EXPECT_EQ(Page->AutoUpdateValues(), QStringList{""});
  AppSettings().WriteString("Settings\\General", "AutoUpdateValues", "CurrentDate,CurrentUserID");
  Page->LoadAutoUpdateValues();
  EXPECT_EQ(Page->AutoUpdateValues(), (QStringList{"", "CurrentDate", "CurrentUserID"}));

  Page->LoadChartTypes();
  auto* inspector = Page->findChild<QComboBox*>("cbChartType");
  // The combo box has one row per chart type in State. Row 3 carries 1002 as its item data, so the
  // type number has to be read from the data and not from the row index.
  ASSERT_EQ(inspector->count(), State->ChartTypes.size());
  EXPECT_EQ(inspector->itemText(3), "Line 2D Chart");
  EXPECT_EQ(inspector->itemData(3).toInt(), 1002);
}


// What the user reads over each column: its name, caption and band, and the setting it edits.
TEST_F(GridPageTest, BothGridsCaptionTheirColumnsAndBands) {
  // Turns each column into one line of name, caption, band caption and setting, so a mismatch
  // names its column. The band number indexes the band list; value() yields a default band for a
  // number out of range instead of asserting. AProperty is auto so that either grid's lookup
  // function fits.
  auto describe = [](const QList<TGridColumn>& AColumns, const QList<TGridBand>& ABands, auto AProperty) {
    QStringList rows;
    for (const TGridColumn& c : AColumns)
      rows << QString("%1|%2|%3|%4").arg(c.Name, c.Caption, ABands.value(c.Band).Caption, AProperty(c.Id));
    return rows;
  };
  const QStringList tables = describe(TableGridColumns(), TableGridBands(), TableColumnProperty);
  // The lines follow the column list, not the bands: colSequenceNo belongs to General but stands
  // among the List columns. An empty last part, as for colTableName or colTableSort, means the
  // lookup gives no setting for that column.
  const QStringList expectedTables{
      "colTableName|Table Name|Table|", "colGenerate|Generate|General|Generate",
      "colTableCaption|Caption|General|Caption", "colFilter|Filter|General|Filter", "colTableSort|Sort|General|",
      "colDefault|Default|General|Default", "colInlineAdd|Inline Add|List|InlineAdd",
      "colInlineCopy|Inline Copy|List|InlineCopy", "colInlineEdit|Inline Edit|List|InlineEdit",
      "colGridAdd|Grid Add|List|GridAdd", "colGridEdit|Grid Edit|List|GridEdit",
      "colDetailAdd|Detail Add|List|DetailAdd", "colDetailEdit|Detail Edit|List|DetailEdit",
      "colDetailView|Detail View|List|DetailView",
      "colMultipleDetailTables|Multiple Detail Tables|List|MultipleDetailTables",
      "colDetailRecordCount|Detail Record Count|List|DetailRecordCount",
      "colSequenceNo|Sequence No.|General|SequenceNo",
      "colSearchCriteria|Requires Search Criteria|List|SearchCriteria", "colTableView|View|View|View",
      "colTableViewModal|Modal|View|ViewModal", "colTableAdd|Add|Add|Add", "colTableCopy|Copy|Add|Copy",
      "colTableAddCaptcha|CAPTCHA|Add|AddCaptcha", "colTableAddConfirm|Confirm|Add|AddConfirm",
      "colTableAddModal|Modal|Add|AddModal", "colTableDelete|Delete|Delete|Delete",
      "colTableDeleteModal|Inline (Modal)|Delete|DeleteModal", "colTableEdit|Edit|Edit|Edit",
      "colTableEditCaptcha|CAPTCHA|Edit|EditCaptcha", "colTableEditConfirm|Confirm|Edit|EditConfirm",
      "colCheckConflicts|Check Conflicts|Edit|CheckConflicts", "colTableEditModal|Modal|Edit|EditModal",
      "colTableMultiUpdate|Multi-Update|Multi-Update|MultiUpdate",
      "colMultiUpdateConfirm|Confirm|Multi-Update|MultiUpdateConfirm",
      "colTableMultiUpdateModal|Modal|Multi-Update|MultiUpdateModal", "colTableSearch|Search|Search|",
      "colTableQuickSearch|Quick|Search|QuickSearch", "colTableSearchDefault|Default Value|Search|SearchDefault",
      "colTableSearchType|Search type|Search|SearchType", "colTableExtendedSearch|Extended|Search|ExtendedSearch",
      "colTableSearchFieldsPerRow|Fields Per Row|Search|SearchFieldsPerRow",
      "colTableAdvancedSearch|Advanced|Search|AdvancedSearch", "colTableSearchModal|Modal|Search|SearchModal",
      "colTableSearchHighlight|Highlight|Search|SearchHighlight", "colAuditTrail|Audit Trail|Audit Trail|AuditTrail",
      "colEmailOnAdd|On Add|Email Notification|EmailOnAdd", "colEmailOnDelete|On Delete|Email Notification|EmailOnDelete",
      "colEmailOnEdit|On Edit|Email Notification|EmailOnEdit"};
  EXPECT_EQ(tables, expectedTables);
  // 39 check columns switch a whole folder; reports and custom files take five settings only.
  EXPECT_EQ(TableCheckColumns().size(), 39);
  // Having a setting does not make a check column: colDefault edits Default and is still left out,
  // while colTableSearch has no setting at all.
  EXPECT_FALSE(TableCheckColumns().contains(colDefault));
  EXPECT_FALSE(TableCheckColumns().contains(colTableSearch));
  EXPECT_EQ(ReportColumns(), (QSet<int>{colGenerate, colTableCaption, colDefault, colFilter, colTableSort}));

  const QStringList fields = describe(FieldGridColumns(), FieldGridBands(), FieldColumnProperty);
  // The setting can differ from the column's name, as with colWidth, which edits ColumnWidth.
  const QStringList expectedFields{
      "colFieldName|Field Name|Field|FieldName", "colDataType|Data Type|General|", "colSize|Size|General|",
      "colExpression|Expression|General|", "colCaption|Caption|General|Caption",
      "colPrimaryKey|Primary Key|General|PrimaryKey", "colPageNo|Page No.|General|PageNo",
      "colAutoUpdateValue|Auto-Update Value|General|AutoUpdateValue", "colList|List|List Page|List",
      "colExport|Export|List Page|Export", "colSort|Sort|List Page|Sort", "colAggregate|Aggregate|List Page|Aggregate",
      "colWidth|Width|List Page|ColumnWidth", "colWrap|Wrap|List Page|Wrap",
      "colQuickSearch|Quick Search|List Page|QuickSearch", "colExtendedSearch|Ext. Search|List Page|ExtendedSearch",
      "colView|View|View Page|View", "colViewTag|View Tag|View Page|ViewTag", "colEdit|Edit|Edit Page|Edit",
      "colTitle|Title|Edit Page|Title", "colReadOnly|Read Only|Edit Page|ReadOnly",
      "colEditTag|Edit Tag|Edit Page|EditTag", "colAdd|Add|Add Page|Add",
      "colDefaultValue|Default Value|Add Page|DefaultValue", "colMultiUpdate|Multi-Update|Multi-Update Page|MultiUpdate",
      "colSearch|Search|Advanced Search Page|Search", "colSearchOperator|Operator|Advanced Search Page|SearchOperator",
      "colSearchDefaultValue|Default Value|Advanced Search Page|SearchDefaultValue",
      "colSearchOperator2|Operator 2|Advanced Search Page|SearchOperator2",
      "colSearchDefaultValue2|Default Value 2|Advanced Search Page|SearchDefaultValue2",
      "colDetailReport|Detail Report|Report (Drilldown)|DetailReport",
      "colDrilldownParameter|Parameter|Report (Drilldown)|DrilldownParameter"};
  EXPECT_EQ(fields, expectedFields);
  const QList<TGridColumn> fieldColumns = FieldGridColumns();
  // Column ids double as positions in the list, so a column inserted in only one of the two places
  // shifts the lookups behind it. The aggregate and edit tag choices start with a blank entry; the
  // view tag offers none.
  EXPECT_EQ(fieldColumns.at(colAggregate).Items, (QStringList{"", "TOTAL", "COUNT", "AVERAGE"}));
  EXPECT_EQ(fieldColumns.at(colViewTag).Items, (QStringList{"FORMATTED TEXT", "IMAGE"}));
  EXPECT_EQ(fieldColumns.at(colEditTag).Items,
            (QStringList{"", "TEXT", "PASSWORD", "RADIO", "CHECKBOX", "SELECT", "TEXTAREA", "FILE", "HIDDEN"}));
  EXPECT_FALSE(FieldGridBands().at(fbDrilldown).Visible);  // shown for summary and crosstab reports only
}

// The type texts, with and without the code name, and the type sets behind the search,
// key and quick-search cells.
TEST_F(GridPageTest, TypeTextsAndTypeSets) {
  // Texts are not unique: 7 and 135 both read DateTime, and 128, 204 and 205 all read Binary
  // value. A text therefore cannot be turned back into its code. The last three entries are codes
  // that fall through to the unknown text, as 0 does.
  const QList<std::pair<int, const char*>> texts{
      {0, "(Unknown)"}, {2, "2-Byte integer"}, {3, "4-Byte integer"}, {4, "2-Byte Real"}, {5, "4-Byte Real"},
      {6, "Currency"}, {7, "DateTime"}, {8, "Null-terminated character string (Unicode)"},
      {9, "Pointer to an IDispatch interface"}, {10, "32-bit error code"}, {11, "Boolean"},
      {12, "Automation Variant"}, {13, "Pointer to an IUnknown interface"}, {14, "Decimal"},
      {16, "1-byte signed integer"}, {17, "1-byte unsigned integer"}, {18, "2-byte unsigned integer"},
      {19, "4-byte unsigned integer"}, {20, "8-byte signed integer"}, {21, "8-byte unsigned integer"},
      {64, "64-bit value representing the number of 100-nanosecond intervals since January 1, 1601"},
      {72, "Globally unique identifier (GUID)"}, {128, "Binary value"}, {129, "String"}, {130, "String (Unicode)"},
      {131, "Numeric"}, {132, "User-defined variable"}, {133, "Date"}, {134, "Time"}, {135, "DateTime"},
      {136, "4-byte chapter value that identifies rows in a child rowset"}, {138, "Automation PROPVARIANT"},
      {139, "Numeric value"}, {141, "XML"}, {145, "Time"}, {146, "DateTimeOffset"}, {200, "String"}, {201, "Memo"},
      {202, "String (Unicode)"}, {203, "Memo (Unicode)"}, {204, "Binary value"}, {205, "Binary value"},
      {1, "(Unknown)"}, {15, "(Unknown)"}, {999, "(Unknown)"}};
  for (const auto& [code, text] : texts) EXPECT_EQ(FieldTypeText(code, false), text) << code;
  EXPECT_EQ(FieldTypeText(128, true), "Binary value (adBinary)");
  EXPECT_EQ(FieldTypeText(3, true), "4-Byte integer (adInteger)");
  EXPECT_EQ(FieldTypeText(999, true), "(Unknown)");  // no code name for a code the enumeration lacks

  // Collects each code from 0 to 400 that the predicate accepts, a range that reaches past 304,
  // the highest code expected. Comparing whole lists catches a code wrongly accepted as well as
  // one missing.
  auto codes = [](bool (*APredicate)(int)) {
    QList<int> in;
    for (int code = 0; code <= 400; ++code)
      if (APredicate(code)) in << code;
    return in;
  };
  // Having a text does not imply support: 128 and 141 are described above but absent here.
  EXPECT_EQ(codes(IsSupportedFieldType), (QList<int>{2, 3, 4, 5, 6, 7, 8, 11, 14, 16, 17, 18, 19, 20, 21, 72, 129,
                                                     130, 131, 133, 134, 135, 139, 145, 146, 200, 201, 202, 203, 304}));
  // A subset of the supported types. Currency, the date and time types, Boolean and both memo
  // types drop out.
  EXPECT_EQ(codes(IsKeyCapableType),
            (QList<int>{2, 3, 4, 5, 8, 14, 16, 17, 18, 19, 20, 21, 72, 129, 130, 131, 200, 202}));
  // The supported types without 11, 145 and 304. Codes 134 and 145 share the text Time, yet only
  // 134 is accepted, so the decision rests on the code.
  EXPECT_EQ(codes(IsQuickSearchType), (QList<int>{2, 3, 4, 5, 6, 7, 8, 14, 16, 17, 18, 19, 20, 21, 72, 129, 130,
                                                  131, 133, 134, 135, 139, 146, 200, 201, 202, 203}));
}
