/*
 * Builds a tabbed page holding the table and field grids, a chart tab and a code tree beside an
 * editor, and fills its combos and code tree from settings and the application state. The
 * constructor creates every widget, so the other methods use them without null checks. The loaders
 * for auto-update values, chart types and the code base clear their widget first and can therefore
 * be repeated. Column positions are snapshots, correct only as of the last Update call. Switching
 * tabs is passed on through the TabChanged signal.
 */
#include "settings/tgridpage.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/core/approutines.h"
#include "app/core/tappstate.h"
#include "descriptors/descriptorroutines.h"
#include "ui/thandlerguard.h"
#include "ui/ticontable.h"

namespace {

QWidget* AddPage(QTabWidget* APages, const QString& AName, const QString& ACaption, int APicture = picNone) {
  auto* page = new QWidget(APages);
  page->setObjectName(AName);
  APages->addTab(page, ProgramIcon(APicture), ACaption);
  return page;
}

// Gives the page its only layout, filled edge to edge by the tree. A widget accepts one layout, so
// call this at most once per page and not on a page that lays itself out, as tabCharts and tabCode
// do.
QTreeWidget* AddTree(QWidget* APage, const QString& AName) {
  auto* tree = new QTreeWidget(APage);
  tree->setObjectName(AName);
  auto* layout = new QVBoxLayout(APage);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree);
  return tree;
}

// One tree item per node of the code-base tree; a leaf keeps its script with it.
void AddCodeTreeNodes(QTreeWidgetItem* AParent, const QList<TCodeTreeNode>& ANodes) {
  for (const TCodeTreeNode& node : ANodes) {
    auto* item = new QTreeWidgetItem(AParent, {node.Caption});
    // Only nodes with a script get data in column 0 under Qt::UserRole; for group nodes the lookup
    // returns an invalid QVariant, which tells the two apart.
    if (node.Script) item->setData(0, Qt::UserRole, QVariant::fromValue(*node.Script));
    AddCodeTreeNodes(item, node.Children);
  }
}

// The column positions of a grid for the fixed ids 0 .. ACount-1.
QList<int> ColumnPositions(QTreeWidget* AGrid, int ACount) {
  // The result has exactly ACount entries, indexed by column id. With the three columns of the
  // table grid in their initial order and ACount 48, it holds 0, 1, 2 and then 45 times -1. A
  // hidden column still has a visual position, so it does not count as missing.
  QList<int> positions;
  for (int i = 0; i < ACount; ++i)
    positions << (i < AGrid->columnCount() ? AGrid->header()->visualIndex(i) : -1);
  return positions;
}

}  // namespace

TGridPage::TGridPage(TAppState& AState, QWidget* AParent) : QWidget(AParent), FState(AState) {
  setObjectName("tsGrid");
  pcGrid = new QTabWidget(this);
  pcGrid->setObjectName("pcGrid");
  (new QVBoxLayout(this))->addWidget(pcGrid);
  // The order of these six calls fixes the tab indexes 0 to 5, and CurrentTab casts such an index
  // straight to TTab. A tab added or moved here needs the same change in the enum.
  tabTables = AddPage(pcGrid, "tabTables", tr("Tables"), picTablesFolder);
  tabFields = AddPage(pcGrid, "tabFields", tr("Fields"), picField);
  tabTable = AddPage(pcGrid, "tabTable", tr("Table"), picTable);
  tabCharts = AddPage(pcGrid, "tabCharts", tr("Charts"), picCharts);
  tabCode = AddPage(pcGrid, "tabCode", tr("Code"), picCode);
  tabUnsupported = AddPage(pcGrid, "tabUnsupported", tr("Unsupported Fields"), picUnsupported);
  tlTables = AddTree(tabTables, "tlTables");
  tlTables->setHeaderLabels({tr("Table"), tr("Generate"), tr("Search")});
  tlTables->setColumnHidden(2, true);  // "Search"
  tlFields = AddTree(tabFields, "tlFields");
  tlFields->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tlFields->setHeaderLabels({tr("Field Name"), tr("Auto-Update Value")});
  // This combo stays hidden and outside the page's layout; it serves as the holder of the value
  // list that AutoUpdateValues reads back.
  cbAutoUpdateValue = new QComboBox(tabFields);
  cbAutoUpdateValue->setObjectName("cbAutoUpdateValue");
  cbAutoUpdateValue->hide();
  UnSupFieldGrid = AddTree(tabUnsupported, "UnSupFieldGrid");

  pcChart = new QTabWidget(tabCharts);
  pcChart->setObjectName("pcChart");
  (new QVBoxLayout(tabCharts))->addWidget(pcChart);
  QWidget* chartGeneral = AddPage(pcChart, "tabChartGeneral", tr("General"));
  cbChartType = new QComboBox(chartGeneral);
  cbChartType->setObjectName("cbChartType");

  auto* codeLayout = new QHBoxLayout(tabCode);
  tvEvents = new QTreeWidget(tabCode);
  tvEvents->setObjectName("tvEvents");
  tvEvents->setHeaderHidden(true);
  smEvent = new QPlainTextEdit(tabCode);
  smEvent->setObjectName("smEvent");
  codeLayout->addWidget(tvEvents, 1);
  codeLayout->addWidget(smEvent, 3);

  pcGrid->setCurrentWidget(tabTables);
  Timer3.setInterval(250);
  connect(&Timer3, &QTimer::timeout, this, Guarded([this] { StoreEditedCode(); }));
  // The index argument is dropped here; a receiver can ask CurrentTab, which already gives the new
  // tab.
  connect(pcGrid, &QTabWidget::currentChanged, this, &TGridPage::TabChanged);
}

// Hiding a tab does not renumber the others, so the cast stays valid after ShowTablesOnly.
TGridPage::TTab TGridPage::CurrentTab() const { return TTab(pcGrid->currentIndex()); }

void TGridPage::UpdateTableGridIndexes() { FTableColumnIndex = ColumnPositions(tlTables, 48); }
void TGridPage::UpdateFieldGridIndexes() { FFieldColumnIndex = ColumnPositions(tlFields, 32); }

void TGridPage::LoadAutoUpdateValues() {
  cbAutoUpdateValue->clear();
  cbAutoUpdateValue->addItem(QString());
  cbAutoUpdateValue->addItems(GeneralSettingList("AutoUpdateValues"));
}

QStringList TGridPage::AutoUpdateValues() const { return ComboItems(cbAutoUpdateValue); }

void TGridPage::LoadCodeBase() {
  // The code base's families, script kinds, page groups and scripts; the code editor adds the
  // editing.
  tvEvents->clear();
  // Reset before loading, so that a failed load leaves the state without a code base, matching the
  // emptied tree, instead of keeping the previous one.
  FState.CodeBase.reset();
  try {
    FState.CodeBase = LoadPellumcodebase(FState.BaseFolder + "src/aspnetcodebase.xml");
  } catch (const std::exception& e) {
    // Without a readable code base the Code tab stays empty; start-up goes on.
    qInfo().noquote() << "no code base:" << ExceptionText(e);
    return;
  }
  AddCodeTreeNodes(tvEvents->invisibleRootItem(), BuildCodeBaseTree(FState.CodeBase));
  tvEvents->expandAll();
  if (tvEvents->topLevelItemCount() > 0) tvEvents->setCurrentItem(tvEvents->topLevelItem(0));
}

void TGridPage::LoadChartTypes() {
  cbChartType->clear();
  // The id goes along as item data, so the chosen type can be read back without matching its
  // caption.
  for (int id : FState.ChartTypes) cbChartType->addItem(FState.ChartTypeNames.value(id), id);
}

void TGridPage::SetWordWrap(bool AWrap) {
  smEvent->setLineWrapMode(AWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TGridPage::SetEditorPixelSize(int ASize) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(ASize);
  smEvent->setFont(font);
}

void TGridPage::RestorePage(int AIndex) {
  // An index out of range, such as -1 or 6, or one of a hidden tab falls through to the search
  // below. After ShowTablesOnly, asking for 4 (Code) therefore ends on 0 (Tables). With no visible
  // tab the current page is left alone.
  if (AIndex >= 0 && AIndex < pcGrid->count() && pcGrid->isTabVisible(AIndex)) {
    pcGrid->setCurrentIndex(AIndex);
    return;
  }
  for (int i = 0; i < pcGrid->count(); ++i) {
    if (pcGrid->isTabVisible(i)) {
      pcGrid->setCurrentIndex(i);
      return;
    }
  }
}

bool TGridPage::ShowTablesOnly() {
  // Checked before any tab is touched, so that a false result leaves the page as it was.
  if (tlTables->topLevelItemCount() == 0) return false;
  for (QWidget* tab : {tabUnsupported, tabFields, tabTable, tabCharts, tabCode})
    pcGrid->setTabVisible(pcGrid->indexOf(tab), false);
  pcGrid->setTabVisible(pcGrid->indexOf(tabTables), true);
  pcGrid->setCurrentWidget(tabTables);
  return true;
}

void TGridPage::ShowFirstChartTab() { pcChart->setCurrentIndex(0); }

bool TGridPage::TableGridHasFocus() const {
  QWidget* focus = QApplication::focusWidget();
  // The ancestor test covers child widgets such as an open cell editor, which takes the focus away
  // from the tree itself. The focus widget is null while no widget of the application has the
  // focus.
  return focus && (focus == tlTables || tlTables->isAncestorOf(focus));
}

void TGridPage::LoadCharts(const TZKTable&) {
  // The chart inspector's loading comes with the charts' own issue.
}

void TGridPage::StoreEditedCode() {
  // Storing the edited code comes with the code editor.
}
