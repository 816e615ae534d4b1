/*
 * Shows the rows of the editor's menu table in a tree grid and turns toolbar, mouse and cell
 * actions into changes of that table. The table holds the data and the grid is a picture of it: a
 * structural change goes to the table first, then Rebuild makes the grid anew and finds the focus
 * again by row id, which each node carries in its Tag. Node pointers therefore do not outlive a
 * Rebuild. Handlers close an open cell editor with PostEditor before they change rows, so that
 * typed text reaches the table through CellEdited. Import and removal of imported items work on
 * the model instead, so the table is saved before them and reloaded after.
 */
#include "program/editors/tfrmdbtree.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolBar>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "program/core/tappstate.h"
#include "libs/descriptors/txmlnode.h"
#include "program/editors/tmenueditor.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "libs/platform/shell/shellroutines.h"
#include "libs/platform/text/ecorvaneerror.h"
#include "libs/platform/text/textroutines.h"
#include "libs/ui/tcursorguard.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/ticontable.h"

namespace {

// This pair of names is read in Execute and written in ShowCheckedClick, which is how the filter
// is remembered between uses of the dialog.
const QString kGeneral = QStringLiteral("Settings\\General");
const QString kFilterMenuItems = QStringLiteral("FilterMenuItems");
// The row pictures: an own item, an imported one.
constexpr int kItemPicture = picCustomFile;
constexpr int kImportPicture = picImport;
// The property id of the menu texts in the multi-language property editor.
constexpr int kMenuTextProperty = 9;

// The grid cells hold text. The spelling "True" matters, because the URL column's colour and its
// edit rule compare the colCustomUrl cell with it.
QString BoolText(bool AOn) { return AOn ? QStringLiteral("True") : QStringLiteral("False"); }

}  // namespace

// Greys the URL of rows that have no custom URL, and leaves every other cell and role to the base
// class.
QVariant TMenuGridModel::data(const QModelIndex& AIndex, int ARole) const {
  if (ARole == Qt::ForegroundRole && AIndex.column() == TfrmDbTree::colUrl)
    if (const TTreeGridNode* node = NodeOf(AIndex); node && node->Text(TfrmDbTree::colCustomUrl) != "True") {
      // On the focused row the URL is grey only while the URL cell itself has the focus; with the
      // focus in another cell of that row the base colour is used. Without a Focused callback the
      // pair is null and -1, so no row counts as focused and each such URL is grey.
      const auto focused = Focused ? Focused() : std::pair<const TTreeGridNode*, int>(nullptr, -1);
      if (focused.first != node || focused.second == TfrmDbTree::colUrl) return QBrush(Qt::gray);
    }
  return TTreeGridModel::data(AIndex, ARole);
}

TfrmDbTree::TfrmDbTree(TMenuEditor& AEditor, QWidget* AParent) : QDialog(AParent), FEditor(AEditor) {
  setObjectName("frmDbTree");
  resize(800, 600);
  auto* layout = new QVBoxLayout(this);
  // The tool bar and the tree have a box of their own inside the outer layout, so that turning its
  // direction docks the bar at another side while the dialog buttons stay at the bottom.
  FBody = new QBoxLayout(QBoxLayout::TopToBottom);
  layout->addLayout(FBody, 1);
  ToolBar = new QToolBar(this);
  FBody->addWidget(ToolBar);
  const auto add = [this](const char* AName, const QString& ACaption, std::function<void()> AHandler) {
    QAction* action = ToolBar->addAction(ACaption);
    action->setObjectName(QLatin1String(AName));
    connect(action, &QAction::triggered, this, Guarded(std::move(AHandler)));
    return action;
  };
  btnAdd = add("btnAdd", "Add", [this] { AddItem(false); });
  btnAddChild = add("btnAddChild", "Add Child", [this] { AddItem(true); });
  btnDelete = add("btnDelete", "Delete", [this] { DeleteItem(); });
  btnEdit = add("btnEdit", "Edit", [this] { EditItem(); });
  btnMoveUpOneLevel = add("btnMoveUpOneLevel", "Move Up One Level", [this] { MoveUpOneLevel(); });
  btnMoveDownOneLevel = add("btnMoveDownOneLevel", "Move Down One Level", [this] { MoveDownOneLevel(); });
  btnMoveUp = add("btnMoveUp", "Move Up", [this] { MoveItem(true); });
  btnMoveDown = add("btnMoveDown", "Move Down", [this] { MoveItem(false); });
  btnFullExpand = add("btnFullExpand", "Full Expand", [this] { tlMenu->expandAll(); });
  btnFullCollapse = add("btnFullCollapse", "Full Collapse", [this] { tlMenu->collapseAll(); });
  btnImport = add("btnImport", "Import", [this] { btnImportClick(); });
  btnDeleteImported = add("btnDeleteImported", "Delete Imported Items ", [this] { btnDeleteImportedClick(); });
  btnMultiLanguage = add("btnMultiLanguage", "Multi-Language", [this] { MultiLanguageClick(); });
  btnShowChecked = add("btnShowChecked", "Show checked items only", [this] { ShowCheckedClick(); });
  btnShowChecked->setCheckable(true);
  btnImport->setToolTip("Import menu items from " + FRelatedProgram + " project");
  btnDeleteImported->setToolTip("Delete imported menu items");

  FGrid = new TMenuGridModel(this);
  FGrid->SetColumns({GridColumn(colText, "colText", "Menu Item", 0, TGridColumnKind::Text),
                     GridColumn(colIconClass, "colIconClass", "Icon Class Name", 0, TGridColumnKind::Text),
                     GridColumn(colUrl, "colUrl", "URL", 0, TGridColumnKind::Text),
                     GridColumn(colAnonymous, "colAnonymous", "Allow Anonymous User", 0, TGridColumnKind::Check),
                     GridColumn(colGroup, "colGroup", "Group Title", 0, TGridColumnKind::Check),
                     GridColumn(colNavbar, "colNavbar", "Navbar Item", 0, TGridColumnKind::Check),
                     GridColumn(colCustomUrl, "colCustomUrl", "", 0, TGridColumnKind::ReadOnly)});
  // The hidden column only carries the custom-URL flag, so that the model and the edit rule can
  // read it from the node.
  FGrid->SetColumnVisible(colCustomUrl, false);
  // Only a custom URL may be edited: the others name the project object the item opens.
  FGrid->CellEditable = [](const TTreeGridNode* ANode, int AColumn) {
    return AColumn != colUrl || ANode->Text(colCustomUrl) == "True";
  };
  FGrid->PictureIcon = [](int APicture) { return ProgramIcon(APicture); };
  tlMenu = new TTreeGrid(this);
  tlMenu->setObjectName("tlMenu");
  tlMenu->SetGridModel(FGrid);
  // Mouse events arrive at the viewport and not at the tree itself, so the filter that finds
  // clicks on the state box must sit there.
  tlMenu->viewport()->installEventFilter(this);
  FBody->addWidget(tlMenu, 1);
  connect(tlMenu, &TTreeGrid::FocusedNodeChanged, this, Guarded([this] { UpdateMenuEditorButtons(); }));
  FGrid->Focused = [this] { return std::pair<const TTreeGridNode*, int>(tlMenu->FocusedNode(), tlMenu->FocusedColumn()); };
  // The grey of the URL follows the focused cell.
  connect(tlMenu, &TTreeGrid::FocusedColumnChanged, tlMenu->viewport(), qOverload<>(&QWidget::update));
  connect(tlMenu, &TTreeGrid::CellClicked, this,
          [this](TTreeGridNode* ANode, int AColumn) { RunHandler([&] { CellClicked(ANode, AColumn); }); });
  connect(FGrid, &TTreeGridModel::CellEdited, this, [this](TTreeGridNode* ANode, int AColumn, const QString& AText) {
    RunHandler([&] { CellEdited(ANode, AColumn, AText); });
  });
  connect(tlMenu, &TTreeGrid::RowsDropped, this, Guarded([this] { RowsDropped(); }));

  HeaderMenu = new QMenu(this);
  miSelectAll = HeaderMenu->addAction("&Select all");
  miUnselectAll = HeaderMenu->addAction("&Unselect all");
  // FHeaderColumn is read when the action fires, not when it is connected; PrepareHeaderMenu sets
  // it each time before the menu pops up.
  connect(miSelectAll, &QAction::triggered, this, Guarded([this] { SetColumnValues(FHeaderColumn, true); }));
  connect(miUnselectAll, &QAction::triggered, this, Guarded([this] { SetColumnValues(FHeaderColumn, false); }));
  tlMenu->header()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tlMenu->header(), &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
    PrepareHeaderMenu(tlMenu->header()->logicalIndexAt(APos));
    HeaderMenu->popup(tlMenu->header()->mapToGlobal(APos));
  });

  DlgBtns = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(DlgBtns);
  connect(DlgBtns, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(DlgBtns, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Comes last because it touches the tree, the grid columns and the actions made above. The
  // dialog is not visible yet, so no rows are built here.
  ApplyMode();
}

namespace {

// Refuses a field name the menu table does not have for a role (blank: the role is unbound).
void RequireField(const QString& AName, const QString& ARole, const QStringList& AFields) {
  if (!AName.isEmpty() && !AFields.contains(AName))
    throw ECorvaneError("The menu table has no " + ARole + " field " + AName + ".");
}

}  // namespace

// RequireField lets a blank name pass as an unbound role, but the key may not be unbound. The
// blank is therefore swapped for a text that is in no field list and so raises.
void TfrmDbTree::SetKeyField(const QString& AName) {
  RequireField(AName.isEmpty() ? QStringLiteral("(blank)") : AName, "key", {"Id"});
  FKeyField = AName;
  ApplyMode();
}

// The current key field is accepted as well, and a parent field equal to the key makes the menu
// flat. The key is thus to be set first.
void TfrmDbTree::SetParentField(const QString& AName) {
  RequireField(AName, "parent", {"ParentId", FKeyField});
  FParentField = AName;
  ApplyMode();
}

void TfrmDbTree::SetSeqField(const QString& AName) {
  RequireField(AName, "sequence", {"DisplayOrder"});
  FSeqField = AName;
  ApplyMode();
}

// Needs no ApplyMode: the level field changes nothing on screen and is only looked at when
// PostAndSaveLevels decides whether to store the levels.
void TfrmDbTree::SetLevelField(const QString& AName) {
  RequireField(AName, "level", {"Level"});
  FLevelField = AName;
}

// A flat menu has no parent field, or one that is the key field itself, so no row can name another
// row as its parent.
bool TfrmDbTree::IsFlat() const { return FParentField.isEmpty() || FParentField == FKeyField; }

// Brings the table, the tree and the tool bar in line with the bound fields. Flat mode takes away
// nesting, dragging and the level buttons; Move Up and Move Down also need a sequence field, since
// without one there is no order to store.
void TfrmDbTree::ApplyMode() {
  const bool flat = IsFlat();
  Table().SetFlat(flat);
  Table().SetSequenced(!FSeqField.isEmpty());
  tlMenu->setRootIsDecorated(!flat);
  tlMenu->setItemsExpandable(!flat);
  tlMenu->setDragDropMode(flat ? QAbstractItemView::NoDragDrop : QAbstractItemView::InternalMove);
  tlMenu->setDragEnabled(!flat);
  for (QAction* action : {btnAddChild, btnMoveUpOneLevel, btnMoveDownOneLevel, btnFullExpand, btnFullCollapse})
    action->setVisible(!flat);
  btnMoveUp->setVisible(!flat && !FSeqField.isEmpty());
  btnMoveDown->setVisible(!flat && !FSeqField.isEmpty());
  // Grid lines are drawn only in a tree with at least two visible columns. The hidden colCustomUrl
  // is not counted.
  int visible = 0;
  for (int i = 0; i < FGrid->ColumnCount(); ++i)
    if (FGrid->Column(i).Visible) ++visible;
  FGridLines = !flat && visible > 1;
  tlMenu->setStyleSheet(FGridLines ? QStringLiteral("QTreeView::item { border-right: 1px solid silver; "
                                                    "border-bottom: 1px solid silver; }")
                                   : QString());
  // Before the dialog is shown the rows are left alone, as Execute builds them.
  if (isVisible()) Rebuild(FocusedId());
}

void TfrmDbTree::SetShowButtons(bool AOn) {
  FShowButtons = AOn;
  DlgBtns->setVisible(AOn);
}

// Without a Cancel button there is nothing to choose between, so the remaining button reads Close.
// It still accepts the dialog.
void TfrmDbTree::SetShowCancelButton(bool AOn) {
  FShowCancelButton = AOn;
  DlgBtns->button(QDialogButtonBox::Cancel)->setVisible(AOn);
  DlgBtns->button(QDialogButtonBox::Ok)->setText(AOn ? QStringLiteral("OK") : QStringLiteral("Close"));
}

QString TfrmDbTree::ListFieldCaption() const { return FGrid->Column(colText).Caption; }

void TfrmDbTree::SetListFieldCaption(const QString& ACaption) { FGrid->SetColumnCaption(colText, ACaption); }

void TfrmDbTree::SetToolBarDockStyle(TToolBarDock ADock) {
  // Indexed by the dock value, so the order here must match the order of the TToolBarDock values.
  static const QBoxLayout::Direction kDirections[] = {QBoxLayout::TopToBottom, QBoxLayout::BottomToTop,
                                                      QBoxLayout::LeftToRight, QBoxLayout::RightToLeft};
  FToolBarDock = ADock;
  FBody->setDirection(kDirections[ADock]);
  ToolBar->setOrientation(ADock == tbdLeft || ADock == tbdRight ? Qt::Vertical : Qt::Horizontal);
}

void TfrmDbTree::FormActivate() {
  // A cell being edited keeps the focus it has.
  QWidget* focused = QApplication::focusWidget();
  // The cell editor is a child of the tree; moving the focus to the tree would take it away from
  // the editor in the middle of typing.
  if (focused && (focused == tlMenu || tlMenu->isAncestorOf(focused))) return;
  if (tlMenu->isVisible() && tlMenu->isEnabled()) tlMenu->setFocus(Qt::ActiveWindowFocusReason);
}

bool TfrmDbTree::event(QEvent* AEvent) {
  // A failure of the activation itself is no failure of the editing: it is only logged.
  if (AEvent->type() == QEvent::WindowActivate) RunSilently("the menu editor's activation", [this] { FormActivate(); });
  return QDialog::event(AEvent);
}

TMenuTable& TfrmDbTree::Table() const { return FEditor.tblMenu; }

// The filter is set before the rows are built, and the columns are fitted once the rows exist. The
// result is true only for OK.
bool TfrmDbTree::Execute() {
  // As the dialog shows: the stored filter, every row expanded, the columns fitted.
  const bool filtered = AppSettings().ReadBool(kGeneral, kFilterMenuItems, false);
  btnShowChecked->setChecked(filtered);
  Table().SetFiltered(filtered);
  FCollapsed.clear();
  Rebuild(FocusAfterChange(0));
  tlMenu->BestFitAll();
  UpdateMenuEditorButtons();
  const bool ok = DialogService().ExecDialog(*this) == QDialog::Accepted;
  if (ok) PostAndSaveLevels();
  // The filter is lifted after Cancel as well, so the caller gets the table unfiltered. The stored
  // setting is not touched.
  Table().SetFiltered(false);
  return ok;
}

// The open cell is posted first so that its text is in the table before the levels are saved.
// Without a level field only the posting happens.
void TfrmDbTree::PostAndSaveLevels() {
  tlMenu->PostEditor();
  if (!FLevelField.isEmpty()) Table().SaveNodeLevels();
}

TTreeGridNode* TfrmDbTree::NodeOfId(int AId) const {
  return FGrid->FindRow([AId](const TTreeGridNode* ANode) { return ANode->Tag == AId; });
}

// Returns the id to focus after rows may have gone: the given one if it is still visible, else the
// first in tree order, else 0 for an empty tree. Passing 0 asks for the first row outright.
int TfrmDbTree::FocusAfterChange(int AFocused) const {
  if (AFocused && Table().Visible(AFocused)) return AFocused;
  const QList<int> order = Table().TreeOrder();
  return order.isEmpty() ? 0 : order.first();
}

int TfrmDbTree::FocusedId() const {
  const TTreeGridNode* node = tlMenu->FocusedNode();
  return node ? node->Tag : 0;
}

// The buttons are refreshed here too, because the focus signal alone would not cover an id that
// has no row or a focus that stays where it was.
void TfrmDbTree::FocusId(int AId) {
  if (TTreeGridNode* node = NodeOfId(AId)) tlMenu->FocusNode(node, colText);
  UpdateMenuEditorButtons();
}

// Copies one table row into its grid node. The id must exist in the table, since the result of
// Find is used without a test. Anonymous is a number tested against a mask, unlike the plain flags
// beside it.
void TfrmDbTree::FillRow(TTreeGridNode* ANode, int AId) {
  const TMenuRow& row = *Table().Find(AId);
  ANode->Tag = AId;
  FGrid->SetCell(ANode, colText, FEditor.ShownText(row));
  FGrid->SetCell(ANode, colIconClass, row.IconClass);
  FGrid->SetCell(ANode, colUrl, row.Url);
  FGrid->SetCell(ANode, colAnonymous, BoolText(row.Anonymous & TMenuTable::AnonymousChecked));
  FGrid->SetCell(ANode, colGroup, BoolText(row.Group));
  FGrid->SetCell(ANode, colNavbar, BoolText(row.Navbar));
  FGrid->SetCell(ANode, colCustomUrl, BoolText(row.CustomUrl));
  FGrid->SetPicture(ANode, row.Source.isEmpty() ? kItemPicture : kImportPicture);
  FGrid->SetStatePicture(ANode, row.Show ? stShown : stHidden);
}

// Rebuilds all rows from the table and then focuses AFocusId, where 0 means no row. The collapsed
// state is kept by id in FCollapsed because the nodes are thrown away. It is gathered from the old
// rows before Clear.
void TfrmDbTree::Rebuild(int AFocusId) {
  // Rows collapsed now stay collapsed; the others (and new ones) are expanded.
  for (const TTreeGridNode* node : FGrid->AllRows()) {
    // A row without children counts as expanded, so it is open when it gets its first child.
    if (node->ChildCount() > 0 && !tlMenu->isExpanded(FGrid->IndexOf(node))) FCollapsed.insert(node->Tag);
    else FCollapsed.remove(node->Tag);
  }
  FGrid->BeginUpdate();
  FGrid->Clear();
  // A std::function, so that the lambda can call itself for the children of each row.
  std::function<void(TTreeGridNode*, int)> fill = [&](TTreeGridNode* AParent, int AParentId) {
    for (int id : Table().Children(AParentId)) {
      TTreeGridNode* node = FGrid->AddRow(AParent);
      FillRow(node, id);
      node->Expanded = !FCollapsed.contains(id);
      fill(node, id);
    }
  };
  // The parent id -1 stands for the top level, here as in RowsDropped.
  fill(FGrid->Root(), -1);
  FGrid->EndUpdate();
  // The nodes only note whether they are to be open; the view can follow that once the model has
  // finished its update.
  tlMenu->ApplyExpansion();
  if (AFocusId) FocusId(AFocusId);
  else UpdateMenuEditorButtons();
}

void TfrmDbTree::AddItem(bool AChild) {
  tlMenu->PostEditor();
  const int focused = FocusedId();
  if (AChild && focused) FCollapsed.remove(focused);
  const int id = Table().AddItem(AChild, focused, ItemDescription);
  Rebuild(id);
  // The columns were fitted to the rows there were (to the title alone in an empty menu): the
  // item column grows so that the new row's text shows whole, deeper in the tree as it may be.
  tlMenu->GrowColumnToContents(colText);
}

void TfrmDbTree::DeleteItem() {
  const int id = FocusedId();
  // The table is asked again, so that the rule holds however this method is reached and not only
  // through the enabled button.
  if (!id || !Table().Buttons(id).Delete) return;
  tlMenu->PostEditor();
  // The focus goes to the row after it, else the one before.
  const QList<int> order = Table().TreeOrder();
  // The neighbour is picked before the delete, while the row still has a place in the order. With
  // the order 3, 5, 6, 7 and 6 a child of 5, deleting 5 skips 6 and picks 7. With 3, 5 nothing
  // follows, so 3 is picked; a sole row leaves 0.
  const int at = int(order.indexOf(id));
  int next = 0;
  for (int i = at + 1; i < order.size() && !next; ++i)
    if (Table().ParentOf(order.at(i)) != id) next = order.at(i);
  if (!next && at > 0) next = order.at(at - 1);
  Table().Delete(id);
  Rebuild(next);
}

// Opens the cell that has the focus, whichever column that is; the model's CellEditable rule still
// applies.
void TfrmDbTree::EditItem() {
  if (!FocusedId()) return;
  const QModelIndex index = tlMenu->currentIndex();
  if (index.isValid()) tlMenu->edit(index);
}

// The id is taken before the posting and used afterwards. The table returns false when the row
// cannot move, and then the grid is left as it is.
void TfrmDbTree::MoveUpOneLevel() {
  const int id = FocusedId();
  tlMenu->PostEditor();
  if (id && Table().MoveUpOneLevel(id)) Rebuild(id);
}

void TfrmDbTree::MoveDownOneLevel() {
  const int id = FocusedId();
  tlMenu->PostEditor();
  if (!id || !Table().MoveDownOneLevel(id)) return;
  FCollapsed.remove(Table().ParentOf(id));  // the new parent opens to show it
  Rebuild(id);
}

void TfrmDbTree::MoveItem(bool AUp) {
  const int id = FocusedId();
  tlMenu->PostEditor();
  if (!id) return;
  // Noted before the move, because a move may also end under another parent, and the two are
  // compared below.
  const int parent = Table().ParentOf(id);
  if (!(AUp ? Table().MoveUp(id) : Table().MoveDown(id))) return;
  if (Table().ParentOf(id) != parent) FCollapsed.remove(Table().ParentOf(id));
  Rebuild(id);
}

void TfrmDbTree::RowsDropped() {
  // The rows moved among their siblings in the grid: the table takes the grid's order.
  std::function<void(TTreeGridNode*, int)> take = [&](TTreeGridNode* AParent, int AParentId) {
    QList<int> order;
    for (int i = 0; i < AParent->ChildCount(); ++i) order << AParent->Child(i)->Tag;
    Table().ReorderChildren(AParentId, order);
    for (int i = 0; i < AParent->ChildCount(); ++i) take(AParent->Child(i), AParent->Child(i)->Tag);
  };
  take(FGrid->Root(), -1);
  Rebuild(FocusedId());
}

// Edits and levels are stored while the old set of rows is still shown. The focused row keeps the
// focus if it passes the new filter; otherwise the first row gets it.
void TfrmDbTree::ApplyFilter(bool AOn) {
  PostAndSaveLevels();
  const int focused = FocusedId();
  Table().SetFiltered(AOn);
  Rebuild(FocusAfterChange(focused));
}

void TfrmDbTree::ShowCheckedClick() {
  // A checkable action has already changed its state when it fires, so this is the new state. It
  // is stored only after the filter was applied.
  const bool on = btnShowChecked->isChecked();
  ApplyFilter(on);
  AppSettings().WriteBool(kGeneral, kFilterMenuItems, on);
}

void TfrmDbTree::MultiLanguageClick() {
  tlMenu->PostEditor();
  if (OnShowPropertyEditor) OnShowPropertyEditor(kMenuTextProperty);
}

void TfrmDbTree::UpdateMenuEditorButtons() {
  // With no focused row the id is 0, and the table decides what is allowed then. The buttons not
  // set here do not depend on the row.
  const TMenuButtons buttons = Table().Buttons(FocusedId());
  btnAddChild->setEnabled(buttons.AddChild);
  btnDelete->setEnabled(buttons.Delete);
  btnEdit->setEnabled(buttons.Edit);
  btnMoveUpOneLevel->setEnabled(buttons.MoveUpOneLevel);
  btnMoveDownOneLevel->setEnabled(buttons.MoveDownOneLevel);
  btnMoveUp->setEnabled(buttons.MoveUp);
  btnMoveDown->setEnabled(buttons.MoveDown);
}

// Takes typed text into the table. A node whose id is no longer there is ignored, and so is a URL
// typed for a row without a custom URL, which repeats the grid's own edit rule.
void TfrmDbTree::CellEdited(TTreeGridNode* ANode, int AColumn, const QString& AText) {
  TMenuRow* row = ANode ? Table().Find(ANode->Tag) : nullptr;
  if (!row) return;
  if (AColumn == colText) row->Text = AText;
  else if (AColumn == colIconClass) row->IconClass = AText;
  else if (AColumn == colUrl && row->CustomUrl) row->Url = AText;
}

// Toggles one of the three check columns; clicks elsewhere do nothing. The row is redrawn before
// the warnings are shown, and they only inform: the new value stays.
void TfrmDbTree::CellClicked(TTreeGridNode* ANode, int AColumn) {
  TMenuRow* row = ANode ? Table().Find(ANode->Tag) : nullptr;
  if (!row || (AColumn != colAnonymous && AColumn != colGroup && AColumn != colNavbar)) return;
  tlMenu->PostEditor();
  QStringList warnings;
  if (AColumn == colAnonymous) {
    // Writes one of two whole values, the same two that SetColumnValues uses, so the FillRow test
    // sees exactly on or off.
    row->Anonymous = (row->Anonymous & TMenuTable::AnonymousChecked) ? 0 : TMenuTable::AnonymousChecked;
  } else if (AColumn == colGroup) {
    row->Group = !row->Group;
    // Only switching the mark on can bring warnings; switching it off is silent.
    if (row->Group) warnings = Table().GroupTitleWarnings(row->Id);
  } else {
    row->Navbar = !row->Navbar;
    if (row->Navbar) warnings = Table().NavbarWarnings(row->Id);
  }
  FillRow(ANode, row->Id);
  if (!warnings.isEmpty()) WarningBox(warnings.join("\n\n"));
}

// Flips whether the item is shown. In the unfiltered tree it is enough to change the picture,
// which keeps the focus and the scroll position.
void TfrmDbTree::StateBoxClicked(TTreeGridNode* ANode) {
  TMenuRow* row = ANode ? Table().Find(ANode->Tag) : nullptr;
  if (!row) return;
  tlMenu->PostEditor();
  row->Show = !row->Show;
  // Under the filter an unchecked row leaves the tree.
  if (Table().Filtered() && !row->Show) {
    // The rebuild frees ANode, so it must not be used after this line. The clicked row is gone
    // from the tree, hence 0 and not its id.
    Rebuild(FocusAfterChange(0));
  } else {
    FGrid->SetStatePicture(ANode, row->Show ? stShown : stHidden);
  }
}

// Asks the style where it draws the check box of a row, so that the hit test fits the platform's
// look. The option has to describe the cell as a checkable item with text, because the style lays
// the box out from these values.
QRect TfrmDbTree::StateBoxRect(TTreeGridNode* ANode) const {
  QStyleOptionViewItem option;
  option.initFrom(tlMenu);
  option.rect = tlMenu->visualRect(FGrid->IndexOf(ANode));
  option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  option.text = ANode->Text(colText);
  return tlMenu->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tlMenu);
}

bool TfrmDbTree::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched == tlMenu->viewport() && AEvent->type() == QEvent::MouseButtonRelease) {
    // The position is relative to the viewport, as are indexAt and the rectangle from visualRect,
    // so they can be compared directly.
    const QPoint pos = static_cast<QMouseEvent*>(AEvent)->position().toPoint();
    TTreeGridNode* node = FGrid->NodeOf(tlMenu->indexAt(pos));
    if (node && StateBoxRect(node).contains(pos)) RunHandler([&] { StateBoxClicked(node); });
  }
  // The event is passed on whether or not the box was hit, so the tree still handles the click
  // itself. The node is not used again, as the handler may have rebuilt the rows.
  return QDialog::eventFilter(AWatched, AEvent);
}

void TfrmDbTree::PrepareHeaderMenu(int AColumn) {
  FHeaderColumn = AColumn;
  // A click beside the last column gives -1, which the range test catches before the column is
  // looked up. The menu still opens then, with both actions disabled.
  const bool check = AColumn >= 0 && AColumn < FGrid->ColumnCount() && FGrid->Column(AColumn).Kind == TGridColumnKind::Check;
  miSelectAll->setEnabled(check);
  miUnselectAll->setEnabled(check);
}

// Sets one check column for the ids in tree order. Unlike a click on a single cell it shows no
// warnings.
void TfrmDbTree::SetColumnValues(int AColumn, bool AChecked) {
  if (AColumn != colAnonymous && AColumn != colGroup && AColumn != colNavbar) return;
  tlMenu->PostEditor();
  for (int id : Table().TreeOrder()) {
    TMenuRow* row = Table().Find(id);
    if (AColumn == colAnonymous) row->Anonymous = AChecked ? TMenuTable::AnonymousChecked : 0;
    else if (AColumn == colGroup) row->Group = AChecked;
    else row->Navbar = AChecked;
    // The value is stored even if the id has no node in the grid; only the redraw is skipped.
    if (TTreeGridNode* node = NodeOfId(id)) FillRow(node, id);
  }
}

// ---- the related report project -----------------------------------------------------------

void TfrmDbTree::btnImportClick() {
  // Runs in three steps: settle on a file, check that it is a usable project, then save, import
  // and reload. A cancelled question or dialog, or a failed check, returns before anything in the
  // menu has changed.
  TFileDialogOptions options;
  options.Filter = FRelatedProjectExt;
  QString file;
  if (!RelatedProject.isEmpty() && QFileInfo(RelatedProject).isFile()) {
    // Yes takes the remembered file, No opens the file dialog at that file's folder, and Cancel
    // leaves without an import.
    const int answer = MessageDlg("Import from " + RelatedProject + "?", mtConfirmation, mbYes | mbNo | mbCancel);
    if (answer == mrYes) {
      file = RelatedProject;
    } else if (answer == mrNo) {
      options.InitialDir = QFileInfo(RelatedProject).absolutePath();
      options.FileName = RelatedProject;
      const QStringList chosen = DialogService().OpenFileDialog(options);
      if (chosen.isEmpty()) return;
      file = RelatedProject = chosen.first().trimmed();
    } else {
      return;
    }
  } else {
    options.InitialDir = DocumentsFolder() + "/" + FRelatedProgramShortName + "/Projects";
    const QStringList chosen = DialogService().OpenFileDialog(options);
    if (chosen.isEmpty()) return;
    // The choice is also remembered in RelatedProject, so the next import offers it and
    // btnDeleteImportedClick can read its id from it.
    file = RelatedProject = chosen.first().trimmed();
  }
  // Covers all the ways above, including a chosen name that names no existing file once it is
  // trimmed.
  if (!QFileInfo(file).isFile()) {
    ErrorBox("File " + file + " does not exists.");
    return;
  }
  {
    // A file that cannot be parsed raises to the user.
    const TXMLDocumentRef document = LoadXmlDocument(file);
    const QDomElement root = document->documentElement();
    if (root.tagName() != "Project") {
      ErrorBox("Unknown file.");
      return;
    }
    // Compared as numbers: as text, "9" would come after "11" and pass.
    if (LeadingInteger(root.attribute("Version")) < 11) {
      ErrorBox(FRelatedProgram + " " + QString::number(11) + ".0 project (or later) is required.");
      return;
    }
  }
  // The order matters: the open cell goes into the table, the table is saved, and only then does
  // the model import, so that the reload at the end brings back the user's edits along with the
  // new items.
  PostAndSaveLevels();
  FEditor.SaveMenuItems();
  {
    TCursorGuard cursor;
    const TZK& model = FEditor.State().Model();
    if (!model.ImportRelatedMenu(file)) {
      // The cursor is put back before the message, which would otherwise wait for an answer under
      // the busy cursor. The reload below runs after a failed import too.
      cursor.Restore();
      ErrorBox(model.LastError());
    }
  }
  ReloadMenuItems();
}

void TfrmDbTree::btnDeleteImportedClick() {
  // First finds the id that marks the imported items, then asks, then removes them. The id comes
  // from the project file, or from the menu items themselves when that file is missing. If neither
  // yields one, the method ends without the question.
  QString id;
  bool found = false;
  if (!RelatedProject.isEmpty() && QFileInfo(RelatedProject).isFile()) {
    const TXMLDocumentRef document = LoadXmlDocument(RelatedProject);
    const QDomElement root = document->documentElement();
    if (root.tagName() == "Project") {
      id = root.attribute("ProjID");
      // A project without an id of its own is known by the short program name instead.
      if (id.isEmpty()) id = FRelatedProgramShortName;
      found = true;
    }
  } else {
    WarningBox(RelatedProject.isEmpty() ? QString("Related project file does not exists.")
                                        : "Related project file " + RelatedProject + " does not exists.");
    // The imported items still say where they came from.
    const TZKMenus menus = FEditor.State().Model().Menus();
    // Menu items are counted from 1. The search stops at the first item with a source, and that
    // one source is the id to remove.
    for (int i = 1, count = menus.Count(); i <= count && !found; ++i) {
      const QString source = menus.Item(i).Source();
      if (!source.isEmpty()) {
        id = source;
        found = true;
      }
    }
  }
  if (!found) return;
  if (MessageDlg("Delete imported menu items?", mtConfirmation, mbYes | mbNo) != mrYes) return;
  // Saved first for the same reason as in the import: the removal works on the model and the table
  // is reloaded from it.
  PostAndSaveLevels();
  FEditor.SaveMenuItems();
  FEditor.State().Project.SetMenuImportSource(QString());
  // The link to the project is dropped along with the items, so the next import goes straight to
  // the file dialog.
  RelatedProject.clear();
  FEditor.State().Model().Menus().RemoveImported(id);
  ReloadMenuItems();
}

void TfrmDbTree::ReloadMenuItems() {
  TCursorGuard cursor;
  btnImport->setEnabled(false);
  btnDeleteImported->setEnabled(false);
  // Enables both buttons again on every way out, an exception included, so a failed reload does
  // not leave them disabled.
  auto enable = qScopeGuard([this] {
    btnImport->setEnabled(true);
    btnDeleteImported->setEnabled(true);
  });
  // The focus is remembered as an id because the nodes do not survive. If that row is no longer
  // visible, as after a removal, the first row gets the focus.
  const int focused = FocusedId();
  FEditor.ReloadMenuItems();
  FCollapsed.clear();
  Rebuild(FocusAfterChange(focused));
  tlMenu->BestFitAll();
}
