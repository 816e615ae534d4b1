/*
 * Shows a project's database as a tree and keeps it in step with the table grid's rows and the
 * name list ObjectNames. Nodes stand at fixed levels that much of the code tests: 0 the database,
 * 1 a folder, 2 an object, 3 a field. BrowseData fills everything from the model, while
 * BrowseChanged first tries to patch only the named objects. A selection passes through
 * NodeSelected to TreeView1Change, which makes the object current and fills the grids;
 * TreeUpdating marks that time, and FQuietSelection lets the focus move without it. SetActions has
 * to supply the popup menu's actions before the menu has content.
 */
#include "program/panels/database/tobjecttreedock.h"

#include <QAction>
#include <QApplication>
#include <QCollator>
#include <QCursor>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QToolTip>
#include <QVBoxLayout>
#include <optional>

#include "program/core/tappstate.h"
#include "program/core/objectkinds.h"
#include "program/core/ttablegridrows.h"
#include "libs/platform/text/textroutines.h"
#include "libs/ui/tcursorguard.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/ticontable.h"
#include "libs/ui/ttreegrid.h"

namespace {

// A highlighted box is the plain one plus 3 (1 to 4, 2 to 5). The code adds and subtracts that 3
// directly, so the gap must stay the same for both.
enum { stGenerated = 1, stNotGenerated = 2, stHotGenerated = 4, stHotNotGenerated = 5 };

// The menu's items in their order; actCount stands for a separator.
constexpr TActionId kSeparator = actCount;
// SetActions looks up an action for every id listed here and asserts that it exists.
const TActionId PopupItems[] = {
    actSyncTable, kSeparator,
    actAddCustomField, actDeleteCustomField, actEditCustomField, kSeparator,
    actAddLinkTable, actDeleteLinkTable, kSeparator,
    actAddView, actAlterView, actDeleteView, kSeparator,
    actAddCustomView, actDeleteCustomView, actEditCustomView, actConvertCustomView, kSeparator,
    actAddReport, actAddReportC, actAddReportD, actDeleteReport, actEditReport, kSeparator,
    actAddFile, actDeleteFile, actEditFile, kSeparator,
    actProperties, actDeleteInvalidObjects,
};

// Serves TreeView1Change, which asks only for TABLE, VIEW and LINKTABLE; any other type would
// answer "Tables".
QString FolderCaptionOfKind(const QString& AType) {
  if (AType == QLatin1String("VIEW")) return "Views";
  if (AType == QLatin1String("LINKTABLE")) return "Linked Tables";
  return "Tables";
}

// A node's children by their text ignoring case, the first of each name as FindChild finds it:
// a search through a folder of thousands per object named would grow with the square of it.
class TChildIndex {
 public:
  // A null parent gives an empty index whose Find answers null. The index keeps plain node
  // pointers, so it may be used only while the parent's children stay as they are.
  TChildIndex(const TTreeGridModel* AModel, const TTreeGridNode* AParent) : FModel(AModel), FParent(AParent) {
    if (!AParent) return;
    FByName.reserve(AParent->ChildCount());
    for (int i = 0; i < AParent->ChildCount(); ++i) {
      const QString key = AParent->Child(i)->Text(0).toCaseFolded();
      if (!FByName.contains(key)) FByName.insert(key, AParent->Child(i));
    }
  }
  // A hit in the hash is compared once more, and a miss falls back to the model's own search, so
  // the answer agrees with FindChild even where case folding and the comparison differ. A name
  // that is absent therefore still costs a full scan.
  TTreeGridNode* Find(const QString& AName) const {
    if (!FParent) return nullptr;
    TTreeGridNode* node = FByName.value(AName.toCaseFolded());
    if (node && node->Text(0).compare(AName, Qt::CaseInsensitive) == 0) return node;
    return FModel->FindChild(FParent, AName, Qt::CaseInsensitive);
  }

 private:
  const TTreeGridModel* FModel;
  const TTreeGridNode* FParent;
  QHash<QString, TTreeGridNode*> FByName;
};

}  // namespace

TObjectTreeDock::TObjectTreeDock(TAppState& AState, QWidget* AParent)
    : TPanelDock("dpDatabase", tr("Database"), AParent),
      FState(AState),
      FTree(new TTreeGridModel(this)),
      TreeView1(new TTreeGrid(widget())),
      TreeViewPopupMenu(new QMenu(this)) {
  TGridColumn column;
  column.Name = "colNode";
  column.Kind = TGridColumnKind::ReadOnly;
  FTree->SetColumns({column});
  FTree->PictureIcon = [](int APicture) { return ProgramIcon(APicture); };
  // The dock's own grid has the table grid's columns, so the code that fills rows works the same
  // while no grids are attached.
  FOwnGrid.SetColumns(TableGridColumns(), TableGridBands());
  TreeView1->setObjectName("tvDatabase");
  TreeView1->SetGridModel(FTree);
  TreeView1->setHeaderHidden(true);
  TreeView1->header()->setStretchLastSection(true);
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
  // Mouse and tooltip events of an item view arrive at its viewport, not at the view itself.
  TreeView1->viewport()->installEventFilter(this);
  // Without tracking, moves arrive only while a button is held, and the state boxes would not
  // light up under the pointer.
  TreeView1->viewport()->setMouseTracking(true);
  auto* layout = new QVBoxLayout(widget());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(TreeView1);
  connect(TreeView1, &TTreeGrid::FocusedNodeChanged, this,
          [this](TTreeGridNode* APrevious, TTreeGridNode* ANode) { RunHandler([&] { NodeSelected(APrevious, ANode); }); });
  connect(TreeView1, &QTreeView::clicked, this, Guarded([this] { TreeView1Click(); }));
  connect(TreeView1, &QTreeView::customContextMenuRequested, this, [this](const QPoint& APos) {
    RunHandler([&] { TreeView1NodeContextMenu(FTree->NodeOf(TreeView1->indexAt(APos))); });
  });
  connect(TreeView1, &TTreeGrid::NodeDoubleClicked, this, Guarded([this] { emit CommandTriggered(actEditReport); }));
  TreeViewPopupMenu->setObjectName("TreeViewPopupMenu");
  connect(TreeViewPopupMenu, &QMenu::aboutToShow, this, Guarded([this] { TreeViewPopupMenuPopup(); }));
  // The popup menu opens 50 ms after the request, once, which leaves the selection made by the
  // right click time to finish. A new request restarts the wait.
  Timer2.setInterval(50);
  Timer2.setSingleShot(true);
  connect(&Timer2, &QTimer::timeout, this, Guarded([this] { TreeViewPopupMenu->popup(QCursor::pos()); }));
}

// Falls back to the own grid, so callers need no null check. The cast is needed because a const
// method hands out a model to write to.
TTreeGridModel* TObjectTreeDock::Grid() const {
  return FGrids ? FGrids->TableGridModel() : const_cast<TTreeGridModel*>(&FOwnGrid);
}

TZKDatabase TObjectTreeDock::Database() const { return FState.LoadedDatabase(); }

// The model's Root is an unseen parent; the database node is its first child, and there is none
// while the tree is empty.
TTreeGridNode* TObjectTreeDock::RootNode() const {
  return FTree->RowCount() > 0 ? FTree->Root()->Child(0) : nullptr;
}

TTreeGridNode* TObjectTreeDock::FolderNode(const QString& ACaption) const {
  TTreeGridNode* root = RootNode();
  return root ? FTree->FindChild(root, ACaption, Qt::CaseInsensitive) : nullptr;
}

TTreeGridNode* TObjectTreeDock::SelectedNode() const { return TreeView1->FocusedNode(); }

// The highlighted node is forgotten before the nodes go, or the next mouse move would follow a
// dangling pointer.
void TObjectTreeDock::ClearTree() {
  FHotStateNode = nullptr;
  FTree->Clear();
  FState.ObjectNames.Clear();
}

// Any node pointer a caller holds is invalid after this call. Without a database, the tree, the
// grid, ObjectNames and the database name are left empty.
void TObjectTreeDock::BrowseData() {
  TCursorGuard cursor;
  // Open editors are posted while the rows they belong to still exist.
  if (FGrids) FGrids->PostEditors();
  ClearTree();
  TTreeGridModel* grid = Grid();
  grid->BeginUpdate();
  // A guard rather than a plain call, because the return for a missing database must end the
  // update as well.
  auto gridDone = qScopeGuard([grid] { grid->EndUpdate(); });
  grid->Clear();
  TZKDatabase db = Database();
  if (!db) {
    FState.DatabaseName.clear();
    return;
  }
  const QString name = RootCaption(db);
  FState.DatabaseName = name;
  // The identifier quotes are fetched once for the whole fill; the guard drops them on any exit,
  // so a later call asks for the current ones.
  StartFill();
  auto fillDone = qScopeGuard([this] { FFillQuotes.reset(); });

  FTree->BeginUpdate();
  auto treeDone = qScopeGuard([this] { FTree->EndUpdate(); });
  TTreeGridNode* root = FTree->AddRow(nullptr, name);
  root->Picture = picDatabase;
  root->Expanded = true;
  for (int f = 0; f < FolderCount; ++f) {
    TTreeGridNode* folder = FTree->AddRow(root, FolderCaption(f));
    folder->Picture = FolderPicture(f);
    folder->Expanded = true;
    TTreeGridNode* row = grid->AddRow(nullptr, FolderCaption(f));
    row->Folder = true;
    row->Picture = FolderPicture(f);
    row->Expanded = true;
    // Folder check cells start as "False", and UpdateAllFolderRows settles them once the objects
    // are in.
    for (int column : TableCheckColumns())
      if (column != colGenerate) grid->SetCell(row, column, "False");
  }
  const bool loadedOnly = IsShowLoadedTablesOnly();
  TZKTables tables = db.Tables();
  const int count = tables ? tables.Count() : 0;
  // The model counts from 1. At objects 64, 128 and so on waiting events are processed, but user
  // input is held back so that nobody works on a half-filled tree.
  for (int i = 1; i <= count; ++i) {
    TZKTable table = tables.ItemByIndex(i);
    if (table && (!loadedOnly || table.Loaded())) AddObjectNode(table);
    // Paint and input go on while a large project fills.
    if (i % 64 == 0) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  UpdateAllFolderRows(grid);
  // The tree's update is ended by hand, so that the tree is complete when CurrentObjectMoved runs;
  // dismissing the guard keeps it from being ended twice.
  treeDone.dismiss();
  FTree->EndUpdate();
  FState.CurrentObjectMoved();
}

// For ACCESS the file name alone is shown: C:\data\shop.mdb becomes shop.mdb. Backslashes are
// turned round first because QFileInfo does not split at them on every platform. BrowseChanged
// compares this caption to tell whether the tree still shows the same database.
QString TObjectTreeDock::RootCaption(const TZKDatabase& ADb) {
  const QString type = ADb.DbType();
  if (type == QLatin1String("ACCESS")) return QFileInfo(QString(ADb.DbPhyPath()).replace('\\', '/')).fileName();
  if (type == QLatin1String("CONNECTIONSTRING")) return ADb.DbConnStr();
  return ADb.DbName();
}

// An object without a folder gets no node but is still listed as okOther, so its name counts as
// taken when a free name is sought.
void TObjectTreeDock::AddObjectNode(const TZKTable& ATable) {
  const QString name = ATable.TableName();
  const int folder = ObjectFolder(ATable);
  if (folder < 0) {
    FState.ObjectNames.Add(name, okOther);
    return;
  }
  // Listed only if node and row were made, which keeps ObjectNames from naming an object the tree
  // lacks.
  if (AddObjectRows(ATable, folder).first) FState.ObjectNames.Add(name, ObjectKind(ATable));
}

// Makes both node and grid row or neither; the pair is null if either folder is missing.
// ObjectNames is left to the caller, so ShowChanged can remake an object without listing it twice.
std::pair<TTreeGridNode*, TTreeGridNode*> TObjectTreeDock::AddObjectRows(const TZKTable& ATable, int AFolder) {
  TTreeGridNode* folderNode = FolderNode(FolderCaption(AFolder));
  TTreeGridNode* folderRow = FindFolderRow(Grid(), FolderCaption(AFolder));
  if (!folderNode || !folderRow) return {};
  const QString name = ATable.TableName();
  TTreeGridNode* node = FTree->AddRow(folderNode, name);
  TTreeGridNode* row = Grid()->AddRow(folderRow, name);
  FTree->SetPicture(node, ObjectPicture(ATable));
  RefreshObjectRow(ATable, node, row);
  return {node, row};
}

// ShowChanged may give up halfway with the tree partly changed; that does no harm, as BrowseData
// then starts from nothing. The root is tested first because ShowChanged uses it unchecked.
void TObjectTreeDock::BrowseChanged(const QStringList& ANames) {
  TZKDatabase db = Database();
  TTreeGridNode* root = RootNode();
  if (!db || !root || root->Text(0) != RootCaption(db) || !ShowChanged(db, ANames)) BrowseData();
}

// Works in two halves: the first only looks and answers false for whatever it cannot place, the
// second changes tree, grid and ObjectNames.
bool TObjectTreeDock::ShowChanged(const TZKDatabase& ADb, const QStringList& ANames) {
  TTreeGridModel* grid = Grid();
  TTreeGridNode* root = RootNode();
  // The folders are reached by their index below, so the full set must be present.
  if (root->ChildCount() != FolderCount) return false;
  // Where each object named stands now: its entry in ObjectNames, its node and grid row.
  struct TShown {
    TZKTable Table;  // null: the object went
    int Index = -1;
    TTreeGridNode* Node = nullptr;
    TTreeGridNode* Row = nullptr;
    bool InPlace = false;  // it stays where it is, made again
  };
  const bool loadedOnly = IsShowLoadedTablesOnly();
  TZKTables tables = ADb.Tables();
  const int count = tables ? tables.Count() : 0;
  // The list names an object a line (CR LF): an object whose name holds a CR LF, shown or in
  // the project, cannot be told apart in it.
  const auto broken = [](const QString& AName) { return AName.contains(QLatin1String("\r\n")); };
  for (int i = 0; i < FState.ObjectNames.Count(); ++i)
    if (broken(FState.ObjectNames.Name(i))) return false;
  for (int i = 1; i <= count; ++i)
    if (broken(tables.ItemByIndex(i).TableName())) return false;
  std::vector<TShown> shown;
  QStringList added;  // what goes after every other object, as it came
  QSet<QString> seen;
  // Each folder's nodes and grid rows, indexed when first searched.
  std::vector<std::optional<TChildIndex>> nodes(FolderCount), rows(FolderCount);
  const auto in = [](std::optional<TChildIndex>& AIndex, const TTreeGridModel* AModel,
                      const TTreeGridNode* AParent) -> const TChildIndex& {
    if (!AIndex) AIndex.emplace(AModel, AParent);
    return *AIndex;
  };
  for (const QString& name : ANames) {
    // Names differing only in letter case are one object: "Orders" and "orders" are handled once.
    if (seen.contains(name.toCaseFolded())) continue;
    seen.insert(name.toCaseFolded());
    TShown s;
    s.Table = tables.Item(name);
    s.Index = FState.ObjectNames.IndexOf(name);
    if (s.Index < 0 && !s.Table) return false;  // a name the tree cannot place
    int nodeFolder = -1;
    // The search ends at the first folder that holds the name; nodeFolder remembers which one, and
    // stays -1 when there is no node.
    for (int f = 0; f < FolderCount && !s.Node; ++f)
      if ((s.Node = in(nodes[f], FTree, root->Child(f)).Find(name))) nodeFolder = f;
    if (s.Node)
      s.Row = in(rows[nodeFolder], grid, FindFolderRow(grid, root->Child(nodeFolder)->Text(0))).Find(name);
    // A node without a list entry, or without a grid row, means the three have drifted apart, and
    // only a rebuild brings them together.
    if ((s.Index < 0 && s.Node) || (s.Node && !s.Row)) return false;
    const bool wanted = s.Table && (!loadedOnly || s.Table.Loaded());
    // To stay in place an object must keep both kind and folder. One that changed either is taken
    // out and added again at the end.
    s.InPlace = wanted && s.Index >= 0 && FState.ObjectNames.Kind(s.Index) == ObjectKind(s.Table) &&
                nodeFolder == ObjectFolder(s.Table);
    if (wanted && !s.InPlace) added << s.Table.TableName();
    shown.push_back(s);
  }
  // The new objects are the last of the project's, else they take a place among the others
  // that only a rebuild finds.
  if (added.size() > count) return false;
  // With 10 objects and 2 added, positions 9 and 10 are looked at, and both must be among the
  // added names.
  for (int i = 0; i < added.size(); ++i) {
    TZKTable table = tables.ItemByIndex(count - int(added.size()) + 1 + i);
    if (!table || !added.contains(table.TableName(), Qt::CaseInsensitive)) return false;
  }

  // From here on things are changed; the checks above have left tree, grid and list alone.
  TCursorGuard cursor;
  if (FGrids) FGrids->PostEditors();
  FState.DatabaseName = root->Text(0);
  StartFill();
  auto fillDone = qScopeGuard([this] { FFillQuotes.reset(); });
  // A highlighted box shows plain, as in a tree built again.
  if (FHotStateNode && FHotStateNode->StatePicture >= stHotGenerated) FHotStateNode->StatePicture -= 3;
  FHotStateNode = nullptr;
  grid->BeginRebuild();
  auto gridDone = qScopeGuard([grid] { grid->EndUpdate(); });
  FTree->BeginRebuild();
  auto treeDone = qScopeGuard([this] { FTree->EndUpdate(); });
  for (TShown& s : shown) {
    // An object that stays but has no node has nothing to remake, and its list entry remains as it
    // is.
    if (s.InPlace && s.Node) {
      // Made again beside the old node and row, which then go.
      const int node = s.Node->Row(), row = s.Row->Row();
      const auto made = AddObjectRows(s.Table, ObjectFolder(s.Table));
      if (!made.first) return false;
      FTree->MoveRow(made.first, node);
      grid->MoveRow(made.second, row);
    } else if (!s.InPlace && s.Index >= 0) {
      // Later entries move up by one, so the stored indexes must follow: with 2, 5 and 7 noted,
      // deleting 5 turns 7 into 6 and leaves 2 alone.
      FState.ObjectNames.Delete(s.Index);
      for (TShown& t : shown)
        if (t.Index > s.Index) --t.Index;
    }
    // Reached by remade, moved and vanished objects alike: what is deleted here is always the old
    // node and row.
    if (s.Node) FTree->DeleteRow(s.Node);
    if (s.Row) grid->DeleteRow(s.Row);
  }
  // The same stretch at the project's end that was checked above, added in the project's order.
  for (int i = count - int(added.size()) + 1; i <= count; ++i) AddObjectNode(tables.ItemByIndex(i));
  // Expanded as a tree built again: the database and its folders, no object.
  root->Expanded = true;
  for (int f = 0; f < root->ChildCount(); ++f) {
    TTreeGridNode* folder = root->Child(f);
    folder->Expanded = true;
    for (int i = 0; i < folder->ChildCount(); ++i) folder->Child(i)->Expanded = false;
  }
  for (int f = 0; f < grid->RowCount(); ++f) grid->Root()->Child(f)->Expanded = true;
  UpdateAllFolderRows(grid);
  // Both updates are ended here and their guards dismissed, so tree and grid are complete before
  // CurrentObjectMoved.
  treeDone.dismiss();
  FTree->EndUpdate();
  gridDone.dismiss();
  grid->EndUpdate();
  FState.CurrentObjectMoved();
  return true;
}

// Null and unavailable fields get no node, so the number of children can be lower than the table's
// field count.
void TObjectTreeDock::AddFieldNodes(const QList<TZKField>& AFields, TTreeGridNode* ANode) {
  for (const TZKField& field : AFields) {
    if (!field || !field.Available()) continue;
    TTreeGridNode* child = FTree->AddRow(ANode, field.FieldName());
    FTree->SetPicture(child, field.PrimaryKey() ? picKeyField : picField);
  }
}

// ANode may be null, which refreshes the grid row alone; without a row nothing happens at all, not
// even to the node.
void TObjectTreeDock::RefreshObjectRow(const TZKTable& ATable, TTreeGridNode* ANode, TTreeGridNode* ARow) {
  if (!ATable || !ARow) return;
  if (ANode) {
    // Field nodes are made anew, so pointers to the old ones are dead after this call;
    // TreeView1Change deals with a selected one.
    FTree->DeleteChildren(ANode);
    FTree->SetStatePicture(ANode, ATable.Generate() ? stGenerated : stNotGenerated);
    // A linked table in error is drawn greyed.
    FTree->SetEnabled(ANode, ATable.TableType() != QLatin1String("LINKTABLE") || ATable.StatusText().isEmpty());
  }
  if (ObjectFolder(ATable) < 0) return;
  // The fields once, for their nodes and the sort clause.
  const QList<TZKField> fields = TableFields(ATable);
  if (ANode) {
    AddFieldNodes(fields, ANode);
    // The flag belongs to the model's node and the collapse to the view; both are set so that they
    // agree.
    ANode->Expanded = false;
    TreeView1->collapse(FTree->IndexOf(ANode));
  }
  const TQuotes quotes = Quotes();
  TTreeGridModel* grid = Grid();
  grid->BeginUpdate();
  WriteObjectRow(grid, ARow, ATable, GetTableSortClause(fields, quotes.Start, quotes.End), true);
  grid->EndUpdate();
}

// Answers the quotes kept for a running fill, otherwise asks the database kind afresh.
TObjectTreeDock::TQuotes TObjectTreeDock::Quotes() const {
  if (FFillQuotes) return *FFillQuotes;
  TQuotes quotes;
  FState.DbKind.GetSQLQuote(quotes.Start, quotes.End);
  return quotes;
}

void TObjectTreeDock::StartFill() {
  // Emptied first, or Quotes() would hand back the old copy instead of asking again.
  FFillQuotes.reset();
  FFillQuotes = Quotes();
}

// Searches only the folder the table belongs to now. Null means a null table, a type without a
// folder or an object not shown; selecting is skipped then.
TTreeGridNode* TObjectTreeDock::FindObjectNode(const TZKTable& ATable, bool ASelect) {
  if (!ATable) return nullptr;
  const int folder = ObjectFolder(ATable);
  if (folder < 0) return nullptr;
  TTreeGridNode* folderNode = FolderNode(FolderCaption(folder));
  TTreeGridNode* node = folderNode ? FTree->FindChild(folderNode, ATable.TableName(), Qt::CaseInsensitive) : nullptr;
  if (node && ASelect) SelectNode(node);
  return node;
}

// An empty AName refreshes every object, a given one only the first node with exactly that text.
void TObjectTreeDock::UpdateGenerateStates(const QString& AName) {
  TZKDatabase db = Database();
  TTreeGridNode* root = RootNode();
  if (!db || !root) return;
  TZKTables tables = db.Tables();
  for (int f = 0; f < root->ChildCount(); ++f) {
    TTreeGridNode* folder = root->Child(f);
    for (int i = 0; i < folder->ChildCount(); ++i) {
      TTreeGridNode* node = folder->Child(i);
      const bool match = AName.isEmpty() || node->Text(0) == AName;
      if (!match) continue;
      // A highlighted or absent box is left alone.
      if (node->StatePicture == stGenerated || node->StatePicture == stNotGenerated) {
        TZKTable table = tables.Item(node->Text(0));
        // A node whose table is gone gets -1, which StateBoxAt treats as having no box, so it no
        // longer reacts to the mouse.
        FTree->SetStatePicture(node, !table ? -1 : table.Generate() ? stGenerated : stNotGenerated);
      }
      if (!AName.isEmpty()) return;
    }
  }
}

// Asks the model, not the tree, so that objects hidden by the loaded-only setting count too.
bool TObjectTreeDock::HasTableGen() const {
  TZKDatabase db = Database();
  TZKTables tables = db ? db.Tables() : TZKTables();
  const int count = tables ? tables.Count() : 0;
  for (int i = 1; i <= count; ++i)
    if (TZKTable table = tables.ItemByIndex(i); table && table.Generate()) return true;
  return false;
}

// Orders nodes by moving each to the end in the model's order. With B, A, C shown and A, B, C
// wanted, the steps give B C A, then C A B, then A B C. "FIELD" orders the fields of the selected
// object, anything else is taken as a folder caption.
void TObjectTreeDock::UpdateTreeViewOrder(const QString& AType) {
  TZKDatabase db = Database();
  if (!db) return;
  TZKTables tables = db.Tables();
  if (AType != QLatin1String("FIELD")) {
    const int folderIndex = FolderOfCaption(AType);
    TTreeGridNode* folder = folderIndex >= 0 ? FolderNode(AType) : nullptr;
    if (!folder) return;
    const QString tag = FolderTypeTag(folderIndex);
    for (int i = 1, count = tables.Count(); i <= count; ++i) {
      TZKTable table = tables.ItemByIndex(i);
      if (!table || table.TableType() != tag) continue;
      if (TTreeGridNode* node = FTree->FindChild(folder, table.TableName(), Qt::CaseInsensitive))
        FTree->MoveRow(node, folder->ChildCount());
    }
    TreeView1->ApplyExpansion();
    return;
  }
  TTreeGridNode* node = SelectedNode();
  if (!node || node->Level() < 2) return;
  // A selected field stands for its object. The order is applied only if that object is the
  // current one, whose fields are read below.
  if (node->Level() == 3) node = node->Parent();
  TZKTable current = FState.Current.GetCurrentTable();
  if (!current || current.TableName() != node->Text(0)) return;
  TZKFields fields = current.Fields();
  for (int i = 1, count = fields.Count(); i <= count; ++i) {
    TZKField field = fields.ItemByIndex(i);
    if (!field) continue;
    if (TTreeGridNode* child = FTree->FindChild(node, field.FieldName(), Qt::CaseInsensitive))
      FTree->MoveRow(child, node->ChildCount());
  }
  // The current field's node is selected again without the selection filling the grids.
  if (const TZKField field = FState.Current.GetCurrentField())
    if (TTreeGridNode* child = FTree->FindChild(node, field.FieldName(), Qt::CaseInsensitive)) FocusQuietly(child);
}

// Leaves FQuietSelection off, so a change of focus reaches NodeSelected and loads the object.
void TObjectTreeDock::SelectNode(TTreeGridNode* ANode) { TreeView1->FocusNode(ANode, 0, true); }

void TObjectTreeDock::SelectQuietly(const QString& AFolder, const QString& AObject, const QString& AField) {
  // While the tree's own selection fills the grids, the field grid focusing its first row
  // must not move the tree from the object the user chose to that field.
  if (TreeUpdating) return;
  // Goes down one level per given name. An empty object name stops at the folder, while a name
  // that is not found gives null and the focus stays where it is.
  TTreeGridNode* node = FolderNode(AFolder);
  if (node && !AObject.isEmpty()) node = FTree->FindChild(node, AObject, Qt::CaseInsensitive);
  if (node && !AField.isEmpty()) node = FTree->FindChild(node, AField, Qt::CaseInsensitive);
  if (node) FocusQuietly(node);
}

void TObjectTreeDock::FocusQuietly(TTreeGridNode* ANode) {
  // The focus signal arrives during the FocusNode call, so the flag is needed just that long.
  FQuietSelection = true;
  auto restore = qScopeGuard([this] { FQuietSelection = false; });
  TreeView1->FocusNode(ANode, 0, false);
}

// FindObjectNode answers null for a null table, so a missing database, object or field changes
// nothing.
void TObjectTreeDock::SetFieldNodeKey(const QString& AObject, const QString& AField, bool AKey) {
  TZKDatabase db = Database();
  TZKTable table = db ? db.Tables().Item(AObject) : TZKTable();
  TTreeGridNode* node = FindObjectNode(table, false);
  if (TTreeGridNode* field = node ? FTree->FindChild(node, AField, Qt::CaseInsensitive) : nullptr)
    FTree->SetPicture(field, AKey ? picKeyField : picField);
}

void TObjectTreeDock::NodeSelected(TTreeGridNode* APrevious, TTreeGridNode* ANode) {
  if (FQuietSelection || !ANode) return;
  // Objects and fields cannot be selected while the grids are being filled or dragged.
  if (ANode->Level() >= 2 && TreeUpdating) {
    // The tree has already moved its focus, so it is put back quietly, which avoids another round
    // of loading.
    if (APrevious) FocusQuietly(APrevious);
    return;
  }
  // Tells the click that follows this selection that the node has been handled.
  FJustSelected = true;
  TreeView1Change(ANode);
}

void TObjectTreeDock::TreeView1Change(TTreeGridNode* ANode) {
  if (TreeUpdating || !ANode) return;
  // Noted before the grids change pages and sent back in the message at the end.
  const int page = FGrids ? FGrids->CurrentPageIndex() : -1;
  const int level = ANode->Level();
  if (level == 0) {
    emit SettingsPageRequested();
    return;
  }
  if (level == 1) {
    if (FolderOfCaption(ANode->Text(0)) < 0) return;
    if (FGrids) FGrids->ShowTableGrid();
    FState.CurrentObjectMoved();
    return;
  }
  const bool fieldNode = level == 3;
  TTreeGridNode* objectNode = fieldNode ? ANode->Parent() : ANode;
  const QString name = objectNode->Text(0);
  TZKDatabase db = Database();
  if (!db || FState.ObjectNames.IndexOf(name) < 0) return;
  // Must be read before the lookup below, which makes another object current.
  const TZKTable previous = FState.Current.GetCurrentTable();
  const QString previousName = previous ? previous.TableName() : QString();
  TZKTable table = db.Table(name);  // makes it current
  if (!table) return;
  if (FGrids) FGrids->BeginFieldGridUpdate();
  TreeUpdating = true;
  // Covers the early returns on a failed load; without it TreeUpdating would stay set and block
  // later selections.
  auto done = qScopeGuard([this] {
    if (FGrids) FGrids->EndFieldGridUpdate();
    TreeUpdating = false;
  });
  bool refill = true;
  if (!fieldNode) {
    const QString type = table.TableType();
    if (type == QLatin1String("TABLE") || type == QLatin1String("VIEW") || type == QLatin1String("LINKTABLE")) {
      // A Tag of 2 asks for one refresh of the row without loading: it is set back to 0, so the
      // next selection acts normally again.
      if (!table.Loaded() || Tag == 2) {
        if (Tag == 2) {
          Tag = 0;
        } else {
          FState.Current.LoadTable(name);
          const QString error = FState.Project.LastError();
          if (!error.isEmpty()) {
            ErrorBox(error);
            return;
          }
          // The table is looked up again after loading, so that the row is refreshed from what the
          // load produced.
          table = db.Table(name);
          if (!table) return;
        }
        RefreshObjectRow(table, objectNode, FindObjectRow(Grid(), FolderCaptionOfKind(type), name));
        // The field nodes were made anew: a selected one went with them, and the object
        // it stood for stays selected.
        TTreeGridNode* selected = SelectedNode();
        if (selected != objectNode && (!selected || selected->Parent() != objectNode)) FocusQuietly(objectNode);
      }
    }
    if (FGrids) FGrids->LoadTableOptions();
  } else {
    // Going from field to field within one table keeps its options and its field grid: the grid is
    // refilled only if it is empty or the table is another one.
    if (FGrids && FGrids->TableOptionsName() != table.TableName()) FGrids->LoadTableOptions();
    if (previous && previousName == table.TableName()) refill = FGrids && FGrids->FieldGridRowCount() == 0;
  }
  if (refill && FGrids) FGrids->FillFieldGrid(name, true);
  if (fieldNode && FGrids) {
    const TZKField current = FState.Current.GetCurrentField();
    // The row is focused only if the fill has not already made this field current.
    if (!current || current.FieldName() != ANode->Text(0)) FGrids->FocusFieldRow(ANode->Text(0));
  }
  // Without the grids (or a row for it) the field node still makes its field current.
  if (fieldNode) table.Fields().SetCurrent(ANode->Text(0));
  if (FGrids) FGrids->ShowObjectPages(table, !fieldNode);
  // Ended by hand so that TreeUpdating is off when CurrentObjectMoved runs; otherwise a selection
  // made in response would be refused.
  done.dismiss();
  if (FGrids) FGrids->EndFieldGridUpdate();
  TreeUpdating = false;
  FState.CurrentObjectMoved();
  // Posted, not sent: it waits in the queue until this handler is done, so the page is restored
  // after the changes above. The page is -1 without grids.
  if (FState.MainWindowHandle) PostMessage(FState.MainWindowHandle, WM_RESTOREPAGE, WPARAM(page), 0);
}

void TObjectTreeDock::TreeView1Click() {
  // A click on the selected node shows its pages again, unless the user works on the Fields
  // or Code tab; a click that selected the node has run the selection already.
  const bool justSelected = FJustSelected;
  // The flag holds for one click only, so a second click on the same node loads its pages again.
  FJustSelected = false;
  if (justSelected || !FState.IsProjectOpen() || FState.ProjectModel.DatabaseCount() <= 0) return;
  TTreeGridNode* node = SelectedNode();
  if (!node || Tag == 1) return;
  if (FGrids && FGrids->WorkingOnFieldsOrCode()) return;
  TreeView1Change(node);
}

// Empty text means no hint. Tables and views never show one; an object in another folder does when
// its status text is not empty.
QString TObjectTreeDock::TreeView1Hint(TTreeGridNode* ANode) const {
  if (!ANode || ANode->Level() != 2) return {};
  const QString folder = ANode->Parent()->Text(0);
  if (folder == QLatin1String("Tables") || folder == QLatin1String("Views")) return {};
  TZKDatabase db = Database();
  TZKTable table = db ? db.Tables().Item(ANode->Text(0)) : TZKTable();
  if (!table || table.StatusText().isEmpty()) return {};
  return "Error: " + table.StatusText();
}

void TObjectTreeDock::StateBoxClicked(TTreeGridNode* ANode) {
  if (!ANode || ANode->Level() != 2) return;
  TZKDatabase db = Database();
  TZKTable table = db ? db.Tables().Item(ANode->Text(0)) : TZKTable();
  if (!table) return;
  table.SetGenerate(!table.Generate());
  // Read back from the model, so the box shows what was really stored.
  const bool on = table.Generate();
  // The pointer is usually still on the box, so its highlight is kept: a highlighted generated box
  // (4) that is switched off becomes 2 + 3 = 5.
  const int hot = ANode == FHotStateNode ? 3 : 0;
  FTree->SetStatePicture(ANode, (on ? stGenerated : stNotGenerated) + hot);
  // The grid's cell follows at once, so that a click there never acts on an old value.
  if (TTreeGridNode* row = FindObjectRow(Grid(), ANode->Parent()->Text(0), ANode->Text(0))) {
    Grid()->SetCell(row, colGenerate, BoolToText(on));
    UpdateFolderRows(Grid(), colGenerate);
  }
  emit GenerateToggled(ANode->Text(0), on);
}

void TObjectTreeDock::TreeView1MouseMove(const QPoint& APos) {
  // The state is tested again because a refresh may have made the box plain in the meantime;
  // taking 3 from a 1 would leave -2.
  if (FHotStateNode && (FHotStateNode->StatePicture == stHotGenerated || FHotStateNode->StatePicture == stHotNotGenerated))
    FTree->SetStatePicture(FHotStateNode, FHotStateNode->StatePicture - 3);
  FHotStateNode = nullptr;
  TTreeGridNode* node = StateBoxAt(APos);
  if (node && (node->StatePicture == stGenerated || node->StatePicture == stNotGenerated)) {
    FTree->SetStatePicture(node, node->StatePicture + 3);
    FHotStateNode = node;
  }
}

// A right click beside the nodes keeps the selection and still opens the menu.
void TObjectTreeDock::TreeView1NodeContextMenu(TTreeGridNode* ANode) {
  if (ANode) {
    SelectNode(ANode);
    if (ANode->Level() == 2) {
      const TZKTable current = FState.Current.GetCurrentTable();
      // Selecting may not have made the object current, for example if the node was selected
      // already. The menu's commands act on the current object, so no menu opens if it cannot be
      // found.
      if (!current || current.TableName() != ANode->Text(0)) {
        TZKDatabase db = Database();
        if (!db || !db.Table(ANode->Text(0))) return;
      }
    }
  }
  Timer2.start();
}

// The database node counts as well as an object; folders and fields do not.
bool TObjectTreeDock::IsObjectNodeSelected() const {
  TTreeGridNode* node = SelectedNode();
  return node && (node->Level() == 0 || node->Level() == 2);
}

// Only the address of ARows is kept, so it must outlive the dock or be replaced by another call.
void TObjectTreeDock::SetActions(TActionRows& ARows) {
  FActions = &ARows;
  TreeViewPopupMenu->clear();
  FPopupActions.clear();
  for (TActionId id : PopupItems) {
    if (id == kSeparator) {
      TreeViewPopupMenu->addSeparator();
      continue;
    }
    QAction* action = ARows.Action(id);
    Q_ASSERT(action);
    TreeViewPopupMenu->addAction(action);
    // Collected so that TreeViewPopupMenuPopup sets the states of this menu's actions.
    FPopupActions << action;
  }
}

QMap<TActionId, bool> TObjectTreeDock::TreeViewPopupStates() const {
  QMap<TActionId, bool> states;
  const bool open = FState.IsProjectOpen() && FState.ProjectModel.DatabaseCount() > 0;
  TTreeGridNode* node = SelectedNode();
  // With nothing selected the level is -1, and the folder stays empty below or above object level,
  // so the folder comparisons further down turn out false.
  const int level = node ? node->Level() : -1;
  const QString folder = level == 2 ? node->Parent()->Text(0) : QString();
  bool customField = false;
  // A custom field is recognised by its expression: one that is blank or only spaces does not
  // count.
  if (level == 3)
    if (const TZKField field = FState.Current.GetCurrentField()) customField = !field.Expression().trimmed().isEmpty();
  for (TActionId id : {actAddView, actAddCustomView, actAddReport, actAddReportC, actAddReportD, actAddFile, actAddLinkTable})
    states[id] = open;
  states[actSyncTable] = states[actAddCustomField] = level == 2;
  states[actDeleteCustomField] = states[actEditCustomField] = customField;
  states[actAlterView] = states[actDeleteView] = folder == QLatin1String("Views");
  for (TActionId id : {actDeleteCustomView, actEditCustomView, actConvertCustomView})
    states[id] = folder == QLatin1String("Custom Views");
  states[actDeleteReport] = states[actEditReport] = folder == QLatin1String("Reports");
  states[actDeleteFile] = states[actEditFile] = folder == QLatin1String("Custom Files");
  states[actDeleteLinkTable] = folder == QLatin1String("Linked Tables");
  states[actProperties] = IsObjectNodeSelected();
  // Three signs make an object invalid: either of two pictures or a greyed node. The search stops
  // at the first one found.
  bool invalid = false;
  if (TTreeGridNode* root = RootNode())
    for (int f = 0; f < root->ChildCount() && !invalid; ++f)
      for (int i = 0; i < root->Child(f)->ChildCount() && !invalid; ++i) {
        const TTreeGridNode* n = root->Child(f)->Child(i);
        invalid = n->Picture == picInvalidSummaryReport || n->Picture == picInvalidCustomView || !n->Enabled;
      }
  states[actDeleteInvalidObjects] = invalid;
  return states;
}

void TObjectTreeDock::TreeViewPopupMenuPopup() {
  // Does nothing until SetActions has been called.
  if (FActions) FActions->SetStates(TreeViewPopupStates(), FPopupActions);
}

// The setting counts only in projects that load dynamically. Its text may be a word or a number:
// "true" and "-1" switch it on, while "0", an empty value and "yes" leave it off.
bool TObjectTreeDock::IsShowLoadedTablesOnly() const {
  if (!FState.Project || !FState.Project.DynamicLoad()) return false;
  const QString value = FState.ProjectModel.GetSetting("ShowLoadedTablesOnly").toString().trimmed();
  if (value.compare("True", Qt::CaseInsensitive) == 0) return true;
  if (value.compare("False", Qt::CaseInsensitive) == 0) return false;
  bool number = false;
  const double n = value.toDouble(&number);
  return number && n != 0;
}

// With the filter off every name answers true without being looked up.
bool TObjectTreeDock::IsLoaded(const QString& ATableName) const {
  if (!IsShowLoadedTablesOnly()) return true;
  TZKDatabase db = Database();
  return db && db.IsLoaded(ATableName);
}

// Each name ends in CR LF, the last one too: A and B give "A\r\nB\r\n". ShowChanged refuses names
// containing that pair for this reason.
QString TObjectTreeDock::LoadedTables(bool AIncludeCustomFiles) const {
  QString result;
  for (int i = 0; i < FState.ObjectNames.Count(); ++i) {
    if (FState.ObjectNames.Kind(i) == okCustomFile && !AIncludeCustomFiles) continue;
    if (IsLoaded(FState.ObjectNames.Name(i))) result += FState.ObjectNames.Name(i) + "\r\n";
  }
  return result;
}

void TObjectTreeDock::dxBarBtnShowLoadedTablesOnlyClick(bool AOn) {
  FState.Model().SetSetting("ShowLoadedTablesOnly", AOn);
  // Held before the rebuild, so that the same object can be found again among the new nodes.
  const TZKTable current = FState.Current.GetCurrentTable();
  BrowseData();
  if (!current) return;
  // An object that is not loaded gives way to the first table, if there is one.
  if (FState.Project.DynamicLoad() && !current.Loaded()) {
    TTreeGridNode* tables = FolderNode("Tables");
    if (tables && tables->ChildCount() > 0) SelectNode(tables->Child(0));
    return;
  }
  FindObjectNode(current, true);
}

void TObjectTreeDock::dxBarBtnSortTablesClick() {
  if (MessageDlg("Are you sure you want to sort the tables alphabetically? Existing display order of tables will be "
                 "lost.\r\nFields and menu items will NOT be affected. This action cannot be undone.",
                 mtConfirmation, mbYes | mbNo) == mrNo)
    return;
  TZKDatabase db = Database();
  if (!db) return;
  TZKTables tables = db.Tables();
  // Names are gathered first and looked up again later, so that changing the display order cannot
  // disturb the walk through the list.
  QStringList names;
  for (int i = 1, count = tables.Count(); i <= count; ++i)
    if (TZKTable table = tables.ItemByIndex(i)) names << table.TableName();
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // Compares by the locale's rules without regard to case; names that compare equal keep their
  // present order.
  std::stable_sort(names.begin(), names.end(), [&](const QString& A, const QString& B) { return collator.compare(A, B) < 0; });
  // Display orders are numbered from 1.
  for (int j = 0; j < names.size(); ++j)
    if (TZKTable table = tables.Item(names.at(j))) table.SetDisplayOrder(j + 1);
  BrowseData();
  if (TTreeGridNode* root = RootNode()) SelectNode(root);
}

bool TObjectTreeDock::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched != TreeView1->viewport()) return TPanelDock::eventFilter(AWatched, AEvent);
  if (AEvent->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(AEvent);
    const QString hint = TreeView1Hint(FTree->NodeOf(TreeView1->indexAt(help->pos())));
    if (hint.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), hint, TreeView1);
    // The event counts as handled, so the view does not follow with a tooltip of its own.
    return true;
  }
  if (AEvent->type() == QEvent::MouseMove) {
    const QPoint pos = static_cast<QMouseEvent*>(AEvent)->position().toPoint();
    RunHandler([&] { TreeView1MouseMove(pos); });
  }
  // A point outside the view hits no box, so the call only takes the highlight away.
  if (AEvent->type() == QEvent::Leave) RunHandler([&] { TreeView1MouseMove(QPoint(-1, -1)); });
  if (AEvent->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(AEvent);
    const QPoint pos = mouse->position().toPoint();
    // The event is still passed on below, so the tree sees the release and can report its click.
    if (TTreeGridNode* node = StateBoxAt(pos)) RunHandler([&] { StateBoxClicked(node); });
  }
  return TPanelDock::eventFilter(AWatched, AEvent);
}

// Only object nodes with a positive state have a box to hit; elsewhere, and beside the box, the
// answer is null.
TTreeGridNode* TObjectTreeDock::StateBoxAt(const QPoint& APos) const {
  const QModelIndex index = TreeView1->indexAt(APos);
  TTreeGridNode* node = FTree->NodeOf(index);
  if (!node || node->StatePicture <= 0 || node->Level() != 2) return nullptr;
  return StateBoxRect(node).contains(APos) ? node : nullptr;
}

QRect TObjectTreeDock::StateBoxRect(TTreeGridNode* ANode) const {
  QStyleOptionViewItem option;
  option.initFrom(TreeView1);
  option.rect = TreeView1->visualRect(FTree->IndexOf(ANode));
  // The style is told that the item has a check box and text, so that it gives the indicator's
  // place as in a drawn item and the clickable area follows the style in use.
  option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  option.text = ANode->Text(0);
  return TreeView1->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, TreeView1);
}

void TObjectTreeDock::SelectFirst() {
  // Selecting the database node leads TreeView1Change to ask for the settings page.
  if (TTreeGridNode* root = RootNode()) SelectNode(root);
}

bool TObjectTreeDock::HasFocus() const {
  QWidget* focus = QApplication::focusWidget();
  // A child of the tree counts too, such as an editor inside it; the focus widget is null while no
  // widget of the program has the focus.
  return focus && (focus == TreeView1 || TreeView1->isAncestorOf(focus));
}

