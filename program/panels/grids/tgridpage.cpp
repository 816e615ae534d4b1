/*
 * Builds the tabbed grid page and joins its grids, menus and dialogs to the two rule objects,
 * which do the work of a click or an edit on the models. A grid signal goes to the rules first and
 * then to what else shows the same object: the tree, the tag panels, the option grids. The current
 * object and field in FState are the shared state: focusing a row moves them and the edit handlers
 * act on them, so code that walks other objects sets a bookmark and returns to it. The tree, code
 * tab and charts tab are linked after construction, and calls to them are skipped while their
 * pointers are null.
 */
#include "program/panels/grids/tgridpage.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <QAction>
#include <QMenu>
#include <QScopeGuard>

#include "program/core/approutines.h"
#include "program/core/objectkinds.h"
#include "program/core/tpropertyops.h"
#include "program/dialogs/tfrmdrilldown.h"
#include "program/dialogs/tfrmrptwiz.h"
#include "program/dialogs/tfrmsetting.h"
#include "program/dialogs/tsqlbuilderform.h"
#include "program/dialogs/tzksettingdialogmodel.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/tcursorguard.h"
#include "libs/ui/ttreegrid.h"
#include "program/core/tappstate.h"
#include "program/core/tlookupsettings.h"
#include "libs/descriptors/descriptorroutines.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/ticontable.h"
#include "libs/ui/tmadeonuse.h"

namespace {

// APage (a plain page when null) as the next tab.
QWidget* AddPage(QTabWidget* APages, const QString& AName, const QString& ACaption, int APicture,
                 QWidget* APage = nullptr) {
  QWidget* page = APage ? APage : new QWidget(APages);
  page->setObjectName(AName);
  APages->addTab(page, ProgramIcon(APicture), ACaption);
  return page;
}


// APage must not have a layout yet, because the grid's layout is installed on it here and Qt
// refuses a second one.
TTreeGrid* AddGrid(QWidget* APage, const QString& AName, TTreeGridModel* AModel) {
  auto* grid = new TTreeGrid(APage);
  grid->setObjectName(AName);
  grid->SetGridModel(AModel);
  // The model holds picture numbers; this hook turns them into icons. It captures nothing, so it
  // does not depend on the life of the grid.
  AModel->PictureIcon = [](int APicture) { return ProgramIcon(APicture); };
  auto* layout = new QVBoxLayout(APage);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(grid);
  return grid;
}

// The column positions of a grid for the fixed ids 0 .. ACount-1.
QList<int> ColumnPositions(QTreeView* AGrid, int ACount) {
  QList<int> positions;
  // The index in the result is the column's fixed id and the value is its place on screen, so a
  // column 5 dragged to the front gives positions[5] = 0. Ids beyond the model's columns get -1,
  // which keeps the list at ACount entries.
  for (int i = 0; i < ACount; ++i)
    positions << (i < AGrid->model()->columnCount() ? AGrid->header()->visualIndex(i) : -1);
  return positions;
}

// The three width commands of both header menus.
void AddWidthCommands(QMenu* AMenu, TTreeGrid* AGrid) {
  QAction* column = AMenu->addAction(QObject::tr("&Best fit column"));
  column->setObjectName("Bestfit1");
  // The column is read when the command runs, not when the menu is built. The header menu
  // therefore has to focus the column under the mouse before it opens.
  QObject::connect(column, &QAction::triggered, AGrid, Guarded([AGrid] { AGrid->BestFitColumn(AGrid->FocusedColumn()); }));
  QObject::connect(AMenu->addAction(QObject::tr("Best &fit all columns")), &QAction::triggered, AGrid,
                   Guarded([AGrid] { AGrid->BestFitAll(); }));
  QObject::connect(AMenu->addAction(QObject::tr("&Auto width")), &QAction::triggered, AGrid,
                   Guarded([AGrid] { AGrid->AutoWidth(); }));
  // With no focused column there is nothing to fit, so the command is greyed each time the menu
  // opens in that state.
  QObject::connect(AMenu, &QMenu::aboutToShow, AGrid, [AGrid, column] { column->setEnabled(AGrid->FocusedColumn() >= 0); });
}

// The header menu opens at the mouse, its column focused first.
void AttachHeaderMenu(TTreeGrid* AGrid, QMenu* AMenu) {
  AGrid->header()->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(AGrid->header(), &QWidget::customContextMenuRequested, AGrid, [AGrid, AMenu](const QPoint& APos) {
    RunHandler([&] {
      const int column = AGrid->HeaderColumnAt(APos);
      // A click beside the columns gives a negative number: the focus stays where it is, but the
      // menu still opens and carries that number.
      if (column >= 0) {
        TTreeGridNode* node = AGrid->FocusedNode();
        // Focusing a column needs a row, so the first top row stands in when none is focused. With
        // an empty grid the focus is left alone.
        if (!node && AGrid->GridModel()->RowCount() > 0) node = AGrid->GridModel()->Root()->Child(0);
        if (node) AGrid->FocusNode(node, column);
      }
      // The clicked column travels to the menu's handlers in this property. It must be written
      // before popup, because aboutToShow is raised from there and the field menu reads it then.
      AMenu->setProperty("column", column);
      AMenu->popup(AGrid->header()->mapToGlobal(APos));
    });
  });
}

}  // namespace

// The Unsupported Fields tab, shown only for a table with such fields: its grid is made when
// the tab is first shown or the grid is reached.
class TUnsupportedPage : public TMadeOnUse<QWidget> {
 public:
  TUnsupportedPage(QWidget* AParent, TTreeGridModel* AModel) : TMadeOnUse(AParent), FModel(AModel) {}
  TTreeGrid* Grid() const { return Reached(FGrid); }
  // Fits the columns to the rows now, or to the rows there are when the grid is made.
  void BestFit() {
    // Asking for the fit must not be what makes the grid, so before that the wish is only noted
    // and MakeContent carries it out.
    if (IsMade()) FGrid->BestFitAll();
    else FBestFit = true;
  }

 protected:
  void MakeContent() override {
    FGrid = AddGrid(this, "UnSupFieldGrid", FModel);
    FGrid->setRootIsDecorated(false);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (FBestFit) FGrid->BestFitAll();
    ShowMadeContent(this, {FGrid});
  }

 private:
  TTreeGridModel* FModel;
  TTreeGrid* FGrid = nullptr;
  bool FBestFit = false;
};

// Sets up tabs, models, grids, signal routes and menus in that order. The columns go into the
// models before the grids are attached, so there is a first column to freeze. The rule objects
// hold the addresses of the page's own models and write to the same rows the grids show.
TGridPage::TGridPage(TAppState& AState, QWidget* AParent)
    : QWidget(AParent),
      FState(AState),
      FTableRules(AState, &FTables),
      FFieldRules(AState, &FFields, &FUnsupported) {
  setObjectName("tsGrid");
  pcGrid = new QTabWidget(this);
  pcGrid->setObjectName("pcGrid");
  (new QVBoxLayout(this))->addWidget(pcGrid);
  // The order of the AddPage calls fixes each tab's index, from Tables at 0 to Unsupported Fields
  // at 5. CurrentTab casts that index to TTab and ShowObjectPages uses gt values as indexes, so a
  // tab added or moved here needs the same change in TTab.
  tabTables = AddPage(pcGrid, "tabTables", tr("Tables"), picTablesFolder);
  tabFields = AddPage(pcGrid, "tabFields", tr("Fields"), picField);
  tabTable = AddPage(pcGrid, "tabTable", tr("Table"), picTable);
  tabCharts = AddPage(pcGrid, "tabCharts", tr("Charts"), picCharts);
  tabCode = AddPage(pcGrid, "tabCode", tr("Code (Server Events, Client Scripts and Custom Templates)"), picCode);
  pcGrid->setTabToolTip(pcGrid->indexOf(tabCode), tr("Server Events, Client Scripts and Custom Templates"));
  tabUnsupported = new TUnsupportedPage(pcGrid, &FUnsupported);
  AddPage(pcGrid, "tabUnsupported", tr("Unsupported Fields"), picUnsupported, tabUnsupported);
  FTables.SetColumns(TableGridColumns(), TableGridBands());
  FFields.SetColumns(FieldGridColumns(), FieldGridBands());
  FUnsupported.SetColumns(UnsupportedFieldColumns());
  tlTables = AddGrid(tabTables, "tlTables", &FTables);
  tlFields = AddGrid(tabFields, "tlFields", &FFields);
  tlFields->setRootIsDecorated(false);
  // The names stay in view while the many columns beside them scroll.
  tlTables->FreezeFirstColumn();
  tlFields->FreezeFirstColumn();
  // This box stays hidden and serves as the store of the value list: LoadAutoUpdateValues fills it
  // and copies it to the column, and AutoUpdateValues reads it back.
  cbAutoUpdateValue = new QComboBox(tabFields);
  cbAutoUpdateValue->setObjectName("cbAutoUpdateValue");
  cbAutoUpdateValue->hide();
  FTables.CellEditable = [this](const TTreeGridNode* ARow, int AColumn) { return FTableRules.CellEditable(ARow, AColumn); };
  // The row's Tag holds the field's type code, the same number that tlFieldsFocusedNodeChanged
  // gives to FieldTypeText.
  FFields.CellEditable = [](const TTreeGridNode* ARow, int AColumn) {
    // Operators only for the types that search supports.
    if (AColumn == colSearchOperator || AColumn == colSearchOperator2)
      return IsSupportedFieldType(ARow->Tag);
    return true;
  };
  connect(tlTables, &TTreeGrid::CellClicked, this, [this](TTreeGridNode* ARow, int AColumn) {
    RunHandler([&] { FTableRules.CellClicked(ARow, AColumn); });
  });
  // A changed value is reported by the model, while the closing of an editor is reported by the
  // grid, so the two rule calls hang on different senders.
  connect(&FTables, &TTreeGridModel::CellEdited, this, [this](TTreeGridNode* ARow, int AColumn, const QString& AText) {
    RunHandler([&] { FTableRules.EditValueChanged(ARow, AColumn, AText); });
  });
  connect(tlTables, &TTreeGrid::EditorClosed, this, [this](TTreeGridNode* ARow, int AColumn) {
    RunHandler([&] { FTableRules.Edited(ARow, AColumn); });
  });
  connect(tlTables, &TTreeGrid::FocusedNodeChanged, this, [this](TTreeGridNode*, TTreeGridNode* ANode) {
    RunHandler([&] { tlTablesFocusedNodeChanged(ANode); });
  });
  connect(tlTables, &TTreeGrid::FocusedColumnChanged, this, [this](int AColumn) {
    RunHandler([&] { tlTablesFocusedColumnChanged(AColumn); });
  });
  connect(tlTables, &TTreeGrid::ButtonClicked, this, [this](TTreeGridNode* ARow, int AColumn) {
    RunHandler([&] { TableButtonClicked(ARow, AColumn); });
  });
  connect(tlTables, &TTreeGrid::NodeDoubleClicked, this, [this](TTreeGridNode* ARow, int AColumn) {
    RunHandler([&] {
      // A double click on a filter or sort cell does the same as its button. Rows at level 0 are
      // folders and have neither.
      if (ARow && ARow->Level() > 0 && (AColumn == colFilter || AColumn == colTableSort)) TableButtonClicked(ARow, AColumn);
    });
  });
  connect(tlTables, &TTreeGrid::RowsDropped, this, Guarded([this] { tlTablesEndDrag(); }));
  connect(tlFields, &TTreeGrid::CellClicked, this, [this](TTreeGridNode* ARow, int AColumn) {
    RunHandler([&] {
      // The rules act first because the steps below read the row's cells, and these should already
      // show the result of the click.
      FFieldRules.CellClicked(ARow, AColumn);
      // The report settings rows of the field depend on its extended search.
      if (AColumn == colExtendedSearch) TagsChanged(ARow);
      // The tag and aggregate lists open at the first click; other cells wait for a second.
      if (AColumn == colEditTag || AColumn == colViewTag || AColumn == colAggregate) OpenCellList(ARow, AColumn);
    });
  });
  // A double click opens the cell's editor (the Edit Tag's list, a text), as a click on the
  // focused cell does; the first click of it only focused the cell.
  connect(tlFields, &TTreeGrid::NodeDoubleClicked, this, [this](TTreeGridNode* ARow, int AColumn) {
    const QModelIndex index = FFields.IndexOf(ARow, AColumn);
    // The Editing test keeps a double click from starting a second edit when the first click, on a
    // cell already focused, has opened the editor.
    if (ARow && index.isValid() && (FFields.flags(index) & Qt::ItemIsEditable) && !tlFields->Editing()) tlFields->edit(index);
  });
  connect(&FFields, &TTreeGridModel::CellEdited, this, [this](TTreeGridNode* ARow, int AColumn, const QString& AText) {
    RunHandler([&] {
      // The value goes through the rules before the tag panels are told, so that a refused Edit
      // Tag reaches them as the tag the cell has kept.
      FFieldRules.EditValueChanged(ARow, AColumn, AText);
      if (AColumn == colEditTag || AColumn == colViewTag) TagsChanged(ARow);
    });
  });
  connect(tlFields, &TTreeGrid::ListCloseUp, this, [this](TTreeGridNode* ARow, int AColumn, const QString& AText) {
    // The Edit Tag's choice was checked when the value was written.
    if (AColumn == colEditTag) return;
    RunHandler([&] {
      FFieldRules.ListCloseUp(ARow, AColumn, AText);
      if (AColumn == colViewTag) TagsChanged(ARow);
    });
  });
  connect(tlFields, &TTreeGrid::EditorClosed, this, [this](TTreeGridNode* ARow, int AColumn) {
    RunHandler([&] { FFieldRules.Edited(ARow, AColumn); });
  });
  connect(tlFields, &TTreeGrid::FocusedNodeChanged, this, [this](TTreeGridNode*, TTreeGridNode* ANode) {
    RunHandler([&] { tlFieldsFocusedNodeChanged(ANode); });
  });
  connect(tlFields, &TTreeGrid::FocusedColumnChanged, this, [this](int AColumn) {
    RunHandler([&] { tlFieldsFocusedColumnChanged(AColumn); });
  });
  connect(tlFields, &TTreeGrid::ButtonClicked, this, [this](TTreeGridNode* ARow, int AColumn) {
    RunHandler([&] { FieldButtonClicked(ARow, AColumn); });
  });
  connect(tlFields, &TTreeGrid::RowsDropped, this, Guarded([this] { tlFieldsEndDrag(); }));
  FFieldRules.EditReport = [this] { emit CommandTriggered(actEditReport); };
  // The rules give a field name alone; the object it belongs to is the current one, so the table
  // name is added here for the tree.
  FFieldRules.KeyPictureChanged = [this](const QString& AField, bool AKey) {
    if (!FTree) return;
    if (TZKTable table = FState.Current.GetCurrentTable()) FTree->SetFieldNodeKey(table.TableName(), AField, AKey);
  };
  FTableRules.UpdateGenerateStates = [this](const QString& AName) {
    if (FTree) FTree->UpdateGenerateStates(AName);
  };
  FTableRules.ObjectLoaded = [this](const TZKTable& ATable, TTreeGridNode* ARow) {
    if (FTree) FTree->RefreshObject(ATable, ARow);
  };

  TableGridPopupMenu = new QMenu(this);
  TableGridPopupMenu->setObjectName("TableGridPopupMenu");
  AddWidthCommands(TableGridPopupMenu, tlTables);
  AttachHeaderMenu(tlTables, TableGridPopupMenu);
  FieldGridPopupMenu = new QMenu(this);
  FieldGridPopupMenu->setObjectName("FieldGridPopupMenu");
  QAction* selectAll = FieldGridPopupMenu->addAction(tr("&Select all"));
  QAction* unselectAll = FieldGridPopupMenu->addAction(tr("&Unselect all"));
  connect(selectAll, &QAction::triggered, this, Guarded([this] { FieldGridSetAll(true); }));
  connect(unselectAll, &QAction::triggered, this, Guarded([this] { FieldGridSetAll(false); }));
  FieldGridPopupMenu->addSeparator();
  AddWidthCommands(FieldGridPopupMenu, tlFields);
  // Select all and Unselect all follow the column that was clicked, which AttachHeaderMenu has
  // stored in the menu just before it opens it.
  connect(FieldGridPopupMenu, &QMenu::aboutToShow, this, [this, selectAll, unselectAll] {
    const bool on = FFieldRules.SetAllEnabled(FieldGridPopupMenu->property("column").toInt());
    selectAll->setEnabled(on);
    unselectAll->setEnabled(on);
  });
  AttachHeaderMenu(tlFields, FieldGridPopupMenu);
  FieldGridMultiSelectPopupMenu = new QMenu(this);
  FieldGridMultiSelectPopupMenu->setObjectName("FieldGridMultiSelectPopupMenu");
  // The item states depend on the selected rows, so they are worked out at each opening and not
  // when the menu is filled.
  connect(FieldGridMultiSelectPopupMenu, &QMenu::aboutToShow, this, Guarded([this] { FieldGridMultiSelectPopupMenuPopup(); }));
  tlFields->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tlFields, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
    // The position is taken as one inside the viewport, the part of the grid that holds the cells,
    // and mapped to the screen from there.
    FieldGridMultiSelectPopupMenu->popup(tlFields->viewport()->mapToGlobal(APos));
  });

  // The type list the chart inspector's Chart type row offers (the Charts tab's panel).
  cbChartType = new QComboBox(tabCharts);
  cbChartType->setObjectName("cbChartType");
  cbChartType->hide();
  (new QVBoxLayout(tabCharts))->setContentsMargins(0, 0, 0, 0);

  (new QHBoxLayout(tabCode))->setContentsMargins(0, 0, 0, 0);

  // The first tab is chosen before currentChanged is connected, so building the page does not run
  // TabChanged on half-made content.
  pcGrid->setCurrentWidget(tabTables);
  connect(pcGrid, &QTabWidget::currentChanged, this, &TGridPage::TabChanged);
}

TGridPage::~TGridPage() = default;

TTreeGrid* TGridPage::UnsupportedGrid() const { return tabUnsupported->Grid(); }

// Links both ways: the page keeps the tree for selections and generate states, and the tree gets
// the page as its grids.
void TGridPage::SetObjectTree(TObjectTreeLink* ATree) {
  FTree = ATree;
  ATree->SetGrids(this);
}

TGridPage::TTab TGridPage::CurrentTab() const { return TTab(pcGrid->currentIndex()); }

// Takes ids 0 to 47; any id the table grid has no column for is stored as -1.
void TGridPage::UpdateTableGridIndexes() { FTableColumnIndex = ColumnPositions(tlTables, 48); }
// The 32 equals FieldColumnCount: colFieldName is 0 and colDrilldownParameter is 31. A column
// added to TFieldColumn needs this number raised, or its position is left out.
void TGridPage::UpdateFieldGridIndexes() { FFieldColumnIndex = ColumnPositions(tlFields, 32); }

// Reads the list anew from the general settings; it runs at each change of the focused field and
// when the focus enters the column. The blank first item lets the user choose no value, and clear
// keeps repeated calls from adding the items twice.
void TGridPage::LoadAutoUpdateValues() {
  cbAutoUpdateValue->clear();
  cbAutoUpdateValue->addItem(QString());
  cbAutoUpdateValue->addItems(GeneralSettingList("AutoUpdateValues"));
  FFields.SetColumnItems(colAutoUpdateValue, ComboItems(cbAutoUpdateValue));
}

QStringList TGridPage::AutoUpdateValues() const { return ComboItems(cbAutoUpdateValue); }

// The widget goes into the layout the constructor gave to the code page, and ATab is kept as a
// plain pointer, so it must live as long as the page uses it.
void TGridPage::SetCodeTab(QWidget* AWidget, TCodeTabLink* ATab) {
  tabCode->layout()->addWidget(AWidget);
  FCodeTab = ATab;
}

void TGridPage::LoadCodeBase() {
  if (FCodeTab) FCodeTab->LoadCodeBase();
}

void TGridPage::SetChartsTab(QWidget* AWidget, TChartsTabLink* ATab) {
  tabCharts->layout()->addWidget(AWidget);
  FChartsTab = ATab;
}

// The items follow the order of FState.ChartTypes, with the name as the text and the type id as
// the item's data. The charts tab is handed the list here and not in SetChartsTab, so it has to be
// linked before this call to receive it.
void TGridPage::LoadChartTypes() {
  cbChartType->clear();
  for (int id : FState.ChartTypes) cbChartType->addItem(FState.ChartTypeNames.value(id), id);
  if (FChartsTab) FChartsTab->SetChartTypeItems(ComboItems(cbChartType));
}

void TGridPage::SetWordWrap(bool AWrap) {
  if (FCodeTab) FCodeTab->SetWordWrap(AWrap);
}

void TGridPage::SetEditorPixelSize(int ASize) {
  if (FCodeTab) FCodeTab->SetEditorPixelSize(ASize);
}

// Goes to the asked tab when it exists and is visible, else to the first visible one. For example,
// index 3 (Charts) on an object whose Tables and Charts tabs are hidden falls back to index 1,
// Fields, if that is shown.
void TGridPage::RestorePage(int AIndex) {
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

// An empty table grid returns false and leaves the tabs as they were. Otherwise the Tables tab is
// the one left visible, and ShowObjectPages brings the others back.
bool TGridPage::ShowTablesOnly() {
  if (FTables.RowCount() == 0) return false;
  for (QWidget* tab : std::initializer_list<QWidget*>{tabUnsupported, tabFields, tabTable, tabCharts, tabCode})
    pcGrid->setTabVisible(pcGrid->indexOf(tab), false);
  pcGrid->setTabVisible(pcGrid->indexOf(tabTables), true);
  pcGrid->setCurrentWidget(tabTables);
  return true;
}

void TGridPage::ShowFirstChartTab() {
  if (FChartsTab) FChartsTab->ShowFirstChartPage();
}

// The focus may sit in a child of the grid, such as an open in-place editor, and that counts as
// the grid having it.
bool TGridPage::TableGridHasFocus() const {
  QWidget* focus = QApplication::focusWidget();
  return focus && (focus == tlTables || tlTables->isAncestorOf(focus));
}

void TGridPage::LoadCharts(const TZKTable& ATable) {
  if (FChartsTab) FChartsTab->LoadCharts(ATable);
}

void TGridPage::StoreEditedCode() {
  if (FCodeTab) FCodeTab->FlushCode();
}

// Hands over what is being typed in either grid. It is called before rows are refilled or set in
// bulk, so that the text still belongs to the row it was typed in.
void TGridPage::PostEditors() {
  tlTables->PostEditor();
  tlFields->PostEditor();
}

// Rewrites the object rows, shows the Tables tab alone and puts the focus on the current object's
// row. With no rows it does nothing, not even the page request.
void TGridPage::ShowTableGrid() {
  if (FTables.RowCount() == 0) return;
  PostEditors();
  emit GridsPageRequested();
  FState.Current.SetBookmark();
  {
    // The guard sits in its own block so that the current object is restored before
    // GetCurrentTable is read below; the refresh may have moved it.
    auto back = qScopeGuard([this] { FState.Current.GotoBookmark(); });
    FTableRules.RefreshAllRows();
  }
  tlTables->BestFitAll();
  ShowTablesOnly();
  if (TZKTable current = FState.Current.GetCurrentTable()) {
    TTreeGridNode* focused = tlTables->FocusedNode();
    const QString name = current.TableName();
    // The exact compare may fail on letter case alone; the search that follows ignores case and
    // looks in each folder until it has a match, so it can then find the same row again.
    if (!focused || focused->Text(colTableName) != name) {
      TTreeGridNode* row = nullptr;
      for (int f = 0; f < FTables.RowCount() && !row; ++f)
        row = FTables.FindChild(FTables.Root()->Child(f), name, Qt::CaseInsensitive);
      if (row) {
        tlTables->clearSelection();
        tlTables->FocusNode(row, -1, false);  // the focus handler stays quiet
      }
    }
    // Since the focus was moved without its handler, the option grids have to be loaded by hand
    // here.
    LoadTableOptions();
  }
  emit GridsPageRequested();
}

void TGridPage::LoadTableOptions() {
  // The option grids of the Table tab: the object they show is the current table.
  const TZKTable table = FState.Current.GetCurrentTable();
  // With no current object the last name is kept, but the load callback still runs so the option
  // grids can react.
  if (table) FOptionsTableName = table.TableName();
  if (OnLoadTableOptions) OnLoadTableOptions();
}

// Fills the grid through the rules and then sees to it that a field is current. Open editors are
// posted first, while their rows still exist.
void TGridPage::FillFieldGrid(const QString& ATableName, bool AClearFirst) {
  PostEditors();
  FFieldRules.FillFieldGrid(ATableName, AClearFirst);
  // A row that kept the focus through a refill in place is left alone; the first row is taken when
  // none has it.
  if (FFields.RowCount() > 0 && !tlFields->FocusedNode()) tlFields->FocusNode(FFields.Root()->Child(0), colFieldName);
  // An object without supported fields has no row whose focus could announce the move, so it is
  // announced here.
  if (FFields.RowCount() == 0) FState.CurrentObjectMoved();
  // Charts are reloaded here when their tab is in front; on other tabs this call leaves them
  // alone.
  if (CurrentTab() == gtCharts)
    if (TZKTable table = FState.Current.GetCurrentTable()) LoadCharts(table);
}

// An empty name rewrites the rows of all objects; a given name rewrites that object's row and then
// the folder rows. A name that is not in the project, or has no folder or row, changes nothing.
// The guard brings back the current object on each of these ways out.
void TGridPage::RefreshObjectRows(const QString& AName) {
  TZKDatabase db = FState.LoadedDatabase();
  if (!db) return;
  FState.Current.SetBookmark();
  auto back = qScopeGuard([this] { FState.Current.GotoBookmark(); });
  if (AName.isEmpty()) {
    FTableRules.RefreshAllRows();
    return;
  }
  const TZKTable table = db.Tables().Item(AName);
  const int folder = table ? ObjectFolder(table) : -1;
  TTreeGridNode* row = folder >= 0 ? FindObjectRow(&FTables, FolderCaption(folder), AName) : nullptr;
  if (!row) return;
  QString quoteStart, quoteEnd;
  FState.DbKind.GetSQLQuote(quoteStart, quoteEnd);
  WriteObjectRow(&FTables, row, table, GetTableSortClause(table, quoteStart, quoteEnd), false);
  UpdateAllFolderRows(&FTables);
}

// The lists belong to the whole column, so they are set for the current field even when its row is
// not focused. The two cells are written if the focused row is that field's row, since otherwise
// they would show another field's operators.
void TGridPage::RefreshSearchOperators() {
  const TZKField field = FState.Current.GetCurrentField();
  if (!field) return;
  const TSearchOperators operators = LoadSearchOperators(field);
  FFields.SetColumnItems(colSearchOperator, operators.Operator);
  FFields.SetColumnItems(colSearchOperator2, operators.Operator2);
  TTreeGridNode* row = tlFields->FocusedNode();
  if (!row || row->Text(colFieldName) != field.FieldName()) return;
  FFields.SetCell(row, colSearchOperator, field.SearchOperator());
  FFields.SetCell(row, colSearchOperator2, field.SearchOperator2());
}

// Copies each field's edit tag from the project into its row. The guards unwind in reverse order,
// so the grid's update ends before the bookmark is restored. Rows whose name is not among the
// fields are passed over.
void TGridPage::RefreshEditTagColumn() {
  TZKTable table = FState.Current.GetCurrentTable();
  if (!table) return;
  FState.Current.SetBookmark();
  auto restore = qScopeGuard([this] { FState.Current.GotoBookmark(); });
  TZKFields fields = table.Fields();
  FFields.BeginUpdate();
  auto done = qScopeGuard([this] { FFields.EndUpdate(); });
  for (TTreeGridNode* row : FFields.AllRows())
    if (const TZKField field = fields.Item(row->Text(colFieldName))) {
      // The tag NO, in any letter case, is shown as an empty cell: "No" gives a blank, while
      // another tag is written as it is.
      const QString tag = field.EditTag();
      FFields.SetCell(row, colEditTag, tag.compare("NO", Qt::CaseInsensitive) == 0 ? QString() : tag);
    }
}

// Opens the cell's editor and drops its list down in one go. A cell that is not editable is left
// closed.
void TGridPage::OpenCellList(TTreeGridNode* ARow, int AColumn) {
  const QModelIndex index = FFields.IndexOf(ARow, AColumn);
  if (!ARow || !index.isValid() || !(FFields.flags(index) & Qt::ItemIsEditable)) return;
  // Starting the edit puts the editor into the viewport, so it must come before the search for
  // combo boxes below. An editor already open is used as it is.
  if (!tlFields->Editing()) tlFields->edit(index);
  for (QComboBox* list : tlFields->viewport()->findChildren<QComboBox*>())
    if (list->isVisible() && !list->view()->isVisible()) list->showPopup();
}

// Writes the grid cell and not the field, and does nothing without a focused row.
void TGridPage::SetFocusedFieldTag(bool AEditTag, const QString& AKind) {
  if (TTreeGridNode* row = tlFields->FocusedNode()) FFields.SetCell(row, AEditTag ? colEditTag : colViewTag, AKind);
}

// Qt does not count these calls: one EndFieldGridUpdate turns painting on again however many
// begins came before. Each begin needs its end, or the grid stays frozen on screen.
void TGridPage::BeginFieldGridUpdate() { tlFields->setUpdatesEnabled(false); }
void TGridPage::EndFieldGridUpdate() { tlFields->setUpdatesEnabled(true); }

// The name must match in letter case. When it does not, the result is false, and the selection has
// been cleared all the same.
bool TGridPage::FocusFieldRow(const QString& AFieldName) {
  tlFields->clearSelection();
  TTreeGridNode* row = FFields.FindChild(nullptr, AFieldName, Qt::CaseSensitive);
  if (!row) return false;
  tlFields->FocusNode(row, -1, true);
  // Called directly so that the current field, the operator lists and the tree follow even if the
  // row already had the focus and nothing changed for the grid.
  tlFieldsFocusedNodeChanged(row);
  return true;
}

// Sets the tabs by the kind of object: no Fields tab for custom and dashboard reports, Charts for
// summary and crosstab reports, Unsupported Fields when that grid has rows. The field columns are
// fitted for an object node alone, so other calls keep their widths.
void TGridPage::ShowObjectPages(const TZKTable& ATable, bool AObjectNode) {
  pcGrid->setTabVisible(gtTables, false);
  if (FUnsupported.RowCount() > 0) tabUnsupported->BestFit();
  pcGrid->setTabVisible(gtUnsupported, FUnsupported.RowCount() > 0);
  if (AObjectNode) tlFields->BestFitAll();
  pcGrid->setTabVisible(gtFields, !IsCustomReport(ATable) && !IsDashboardReport(ATable));
  pcGrid->setTabVisible(gtTable, true);
  pcGrid->setTabVisible(gtCode, true);
  pcGrid->setTabVisible(gtCharts, IsSummaryReport(ATable) || IsCrosstabReport(ATable));
  emit GridsPageRequested();
}

bool TGridPage::WorkingOnFieldsOrCode() const {
  return isVisible() && (CurrentTab() == gtFields || CurrentTab() == gtCode);
}

// An object row becomes the current object, while a folder row leaves the current object as it is
// and is just selected in the tree. SetCurrent has to precede LoadTableOptions, which reads the
// current object.
void TGridPage::tlTablesFocusedNodeChanged(TTreeGridNode* ANode) {
  if (!ANode) return;
  TZKDatabase db = FState.LoadedDatabase();
  const bool object = ANode->Level() > 0;
  if (object && db) {
    db.Tables().SetCurrent(ANode->Text(colTableName));
    FState.CurrentObjectMoved();
  }
  LoadTableOptions();
  if (!FTree) return;
  if (object) FTree->SelectQuietly(ANode->Parent()->Text(colTableName), ANode->Text(colTableName));
  else FTree->SelectQuietly(ANode->Text(colTableName));
}

void TGridPage::tlTablesFocusedColumnChanged(int AColumn) {
  // Several rows only while the name column is focused; rows are dragged by their name.
  tlTables->setSelectionMode(AColumn == colTableName ? QAbstractItemView::ExtendedSelection
                                                     : QAbstractItemView::SingleSelection);
  // Dragging also needs the grid's Tag to be 0; any other value holds the row order still.
  tlTables->setDragEnabled(AColumn == colTableName && tlTables->Tag == 0);
}

void TGridPage::tlTablesEndDrag() {
  TCursorGuard cursor;
  TZKDatabase db = FState.LoadedDatabase();
  if (!db || !FState.Current.GetCurrentTable()) return;
  FState.Current.SetBookmark();
  {
    // The block ends the bookmark before the tree is updated, so what follows sees the object that
    // was current before the drop.
    auto back = qScopeGuard([this] { FState.Current.GotoBookmark(); });
    ApplyTableGridOrder(&FTables, db);
  }
  // The tree follows every folder (a drop moves rows of one folder; which one is not
  // always the focused row's).
  if (FTree) {
    for (int f = 0; f < FTables.RowCount(); ++f) FTree->UpdateTreeViewOrder(FTables.Root()->Child(f)->Text(colTableName));
    FTree->UpdateGenerateStates(QString());
  }
  // The focused row need not be the bookmarked object, so its handler runs again to bring current
  // object, options and tree into line with it.
  if (TTreeGridNode* focused = tlTables->FocusedNode()) tlTablesFocusedNodeChanged(focused);
}

// Makes the row's field current and passes it on to all that depends on it. The order counts:
// SetCurrent first, since GetCurrentField and the operator lists below read the field it has
// chosen.
void TGridPage::tlFieldsFocusedNodeChanged(TTreeGridNode* ANode) {
  if (!ANode) return;
  TZKTable table = FState.Current.GetCurrentTable();
  if (table) table.Fields().SetCurrent(ANode->Text(colFieldName));
  FState.CurrentObjectMoved();
  // The operator columns offer what the focused field's type can be searched by.
  if (const TZKField field = FState.Current.GetCurrentField()) {
    const TSearchOperators operators = LoadSearchOperators(field);
    FFields.SetColumnItems(colSearchOperator, operators.Operator);
    FFields.SetColumnItems(colSearchOperator2, operators.Operator2);
  }
  LoadAutoUpdateValues();
  // The tag toolbar looks for binary and text types in the type's name and in its description.
  emit FieldRowFocused(ANode->Text(colEditTag), ANode->Text(colViewTag),
                       ANode->Text(colDataType) + ' ' + FieldTypeText(ANode->Tag, false), ANode->Text(colEdit));
  if (table && FTree) {
    const int folder = ObjectFolder(table);
    // An object outside the folders, with a negative folder number, has no place in the tree to
    // select.
    if (folder >= 0) FTree->SelectQuietly(FolderCaption(folder), table.TableName(), ANode->Text(colFieldName));
  }
}

void TGridPage::tlFieldsFocusedColumnChanged(int AColumn) {
  tlFields->setSelectionMode(AColumn == colFieldName ? QAbstractItemView::ExtendedSelection
                                                     : QAbstractItemView::SingleSelection);
  tlFields->setDragEnabled(AColumn == colFieldName && tlFields->Tag == 0);
  // Read again on entering the column, so the list offers values added to the settings since the
  // row was focused.
  if (AColumn == colAutoUpdateValue) LoadAutoUpdateValues();
}

// Writes the new row order into the fields and then rebuilds their order in the tree. The tree is
// held still while the orders change.
void TGridPage::tlFieldsEndDrag() {
  TCursorGuard cursor;
  if (FTree) FTree->SetTreeUpdating(true);
  auto done = qScopeGuard([this] {
    if (FTree) FTree->SetTreeUpdating(false);
  });
  tlFields->clearSelection();
  FFieldRules.ApplyFieldGridOrder();
  // The guard is there for an early exit by an exception. On the normal path the tree must be live
  // again before the focused row is selected in it, so updating is ended by hand and the guard is
  // dropped to avoid ending it twice.
  done.dismiss();
  if (FTree) FTree->SetTreeUpdating(false);
  if (TTreeGridNode* focused = tlFields->FocusedNode()) tlFieldsFocusedNodeChanged(focused);
  if (FTree) FTree->UpdateTreeViewOrder("FIELD");
}

// The tag panels follow the kinds now in the row (of the current field) at once.
void TGridPage::TagsChanged(TTreeGridNode* ARow) {
  // The panels show the focused field, so a change in another row must not reach them.
  if (!ARow || ARow != tlFields->FocusedNode()) return;
  emit FieldTagsChanged(ARow->Text(colEditTag), ARow->Text(colViewTag), ARow->Text(colDataType), ARow->Text(colEdit));
}

void TGridPage::ShowPropertyEditor(int AId) { emit PropertyEditorRequested(AId); }

void TGridPage::TableButtonClicked(TTreeGridNode* ARow, int AColumn) {
  if (!ARow || ARow->Level() == 0) return;
  if (AColumn == colTableCaption) ShowPropertyEditor(1);
  else if (AColumn == colFilter) {
    const TZKTable table = FState.Current.GetCurrentTable();
    // The cell is rewritten when the dialog reports success, with the filter read back from the
    // table. A cancelled dialog leaves it as it was.
    if (TSQLBuilderForm::EditFilter(FState, table, this)) FTables.SetCell(ARow, colFilter, table.Filter());
  }
  else if (AColumn == colTableSort) {
    const TZKTable table = FState.Current.GetCurrentTable();
    // The dialog hands the finished sort clause back through its last argument, so the cell takes
    // that text directly.
    if (QString clause; TfrmRptWiz::EditTableSort(FState, table, this, &clause)) FTables.SetCell(ARow, colTableSort, clause);
  }
}

void TGridPage::FieldButtonClicked(TTreeGridNode* ARow, int AColumn) {
  if (!ARow) return;
  if (AColumn == colCaption) ShowPropertyEditor(2);
  else if (AColumn == colTitle) ShowPropertyEditor(3);
  else if (AColumn == colDetailReport) {
    TZKTable table = FState.Current.GetCurrentTable();
    TZKField field = FState.Current.GetCurrentField();
    if (!table || !field) return;
    // Detail reports hang on the summary fields of a detail and summary report or on the fields of
    // a crosstab; other fields are refused with a message before the dialog opens.
    if (!IsDetailSummaryField(table, field) && !IsCrosstabField(table, field)) {
      InformationBox("This field cannot have detail report.");
      return;
    }
    QString detail;
    if (!TfrmDrillDown::EditFieldDrillDown(FState, field, this, &detail)) return;
    FFields.SetCell(ARow, colDetailReport, detail);
    // The detail may come back empty, which blanks the cell; a name given has its generate state
    // updated in the tree.
    if (!detail.isEmpty() && FTree) FTree->UpdateGenerateStates(detail);
  }
}

TActionRowList TGridPage::ActionRows() {
  return {{actSetFieldProp, "dxBarBtnSetFieldProp", "Set field properties...", "", {}, picNone, false,
           [this] { dxBarBtnSetFieldPropClick(); }}};
}

// Shows the field settings in a dialog and writes the ticked ones to the fields of the selected
// rows. Unticked settings are not collected, so those properties keep their values in each field.
void TGridPage::dxBarBtnSetFieldPropClick() {
  TZKSettingDialogModel model(FState.Model());
  TfrmSetting dialog(this);
  dialog.setWindowTitle(QStringLiteral("Set Field Properties for Selected Fields"));
  dialog.Help = QStringLiteral("fieldsetup.htm");
  dialog.SetBaseFolder(FState.BaseFolder);
  dialog.SetModel(&model);
  dialog.LoadFromFile(FState.BaseFolder + QStringLiteral("src/field.xml"), true);
  // Widens the name column to at least 300 but does not narrow it: 220 becomes 300, and 340 stays.
  dialog.vgSetting()->SetHeaderWidth(std::max(300, dialog.vgSetting()->HeaderWidth()));
  if (!dialog.Execute() || !FState.Current.GetCurrentTable()) return;
  // The ticked rows of every category.
  QList<QPair<QString, QVariant>> settings;
  // Looks one level below the categories, so a ticked row nested deeper would not be taken.
  for (TPropertyRow* category : dialog.vgSetting()->TopRows())
    for (TPropertyRow* row : category->Children())
      if (row->ImageIndex() == TfrmSetting::imgChecked) settings.append({row->Name(), row->Value()});
  FFieldRules.SetFieldProperties(tlFields->SelectedNodes(), settings);
}

// Keeps a pointer to ARows, so the caller's object must outlive its use here. The menu is cleared
// first so that a second call does not list the commands twice.
void TGridPage::SetActions(TActionRows& ARows) {
  FActions = &ARows;
  FieldGridMultiSelectPopupMenu->clear();
  for (TActionId id : {actSetFieldProp, actDeleteCustomFields, actEditCustomField})
    FieldGridMultiSelectPopupMenu->addAction(ARows.Action(id));
}

void TGridPage::FieldGridMultiSelectPopupMenuPopup() {
  if (FActions)
    FActions->SetStates(FFieldRules.RowMenuStates(tlFields->SelectedNodes()), FieldGridMultiSelectPopupMenu->actions());
}

void TGridPage::FieldGridSetAll(bool AValue) {
  // The property exists once the header menu has been opened, and then wins even when it is -1,
  // which ends the command below. Before that the focused column is used.
  const int column = FieldGridPopupMenu->property("column").isValid() ? FieldGridPopupMenu->property("column").toInt()
                                                                       : tlFields->FocusedColumn();
  // Asked again here, because the fallback column has not passed through the menu's own enabling.
  if (column < 0 || !FFieldRules.SetAllEnabled(column)) return;
  PostEditors();
  // Setting a whole column goes through many fields, so the current one is marked first and
  // restored when the method ends.
  FState.Current.SetBookmark();
  auto back = qScopeGuard([this] { FState.Current.GotoBookmark(); });
  FFieldRules.SetAll(column, AValue);
}
