/*
 * Stores a tree of text rows and serves it to Qt views as an item model. The rows hang under a
 * hidden root that owns them, and a model index carries the pointer to its node, so going from one
 * to the other needs no search. Changes made through the model tell the views at once or, between
 * BeginUpdate and EndUpdate, only note whether rows or cells changed; the outermost EndUpdate then
 * sends one reset or a round of cell notices. Each node's row number must match its place under
 * the parent, because indexes are built from it.
 */
#include "libs/ui/ttreegridmodel.h"

#include <QIcon>
#include <QPalette>
#include <algorithm>

// AId must be the column's position in the list handed to SetColumns, since the model looks
// columns up by it. The texts are read as Latin-1.
TGridColumn GridColumn(int AId, const char* AName, const char* ACaption, int ABand, TGridColumnKind AKind) {
  TGridColumn column;
  column.Id = AId;
  column.Name = QLatin1String(AName);
  column.Caption = QLatin1String(ACaption);
  column.Band = ABand;
  column.Kind = AKind;
  return column;
}

QList<TGridBand> GridBands(std::initializer_list<const char*> ACaptions) {
  QList<TGridBand> bands;
  for (const char* caption : ACaptions) bands << TGridBand{QLatin1String(caption), true};
  return bands;
}

// Counts from -1, one for each step up to the root: a top-level row gives 0, a row in a top-level
// folder 1.
int TTreeGridNode::Level() const {
  int level = -1;
  for (const TTreeGridNode* n = this; n->FParent; n = n->FParent) ++level;
  return level;
}

TTreeGridModel::TTreeGridModel(QObject* AParent) : QAbstractItemModel(AParent), FRoot(new TTreeGridNode) {}
TTreeGridModel::~TTreeGridModel() = default;

// A reset, since the number of columns may change. Existing rows keep the cells they hold; Text
// and SetCell cope with a list that is too short.
void TTreeGridModel::SetColumns(const QList<TGridColumn>& AColumns, const QList<TGridBand>& ABands) {
  beginResetModel();
  FColumns = AColumns;
  FBands = ABands;
  endResetModel();
  emit ColumnsChanged();
}

void TTreeGridModel::SetColumnVisible(int AId, bool AVisible) {
  if (FColumns[AId].Visible == AVisible) return;
  FColumns[AId].Visible = AVisible;
  emit ColumnsChanged();
}

void TTreeGridModel::SetColumnCaption(int AId, const QString& ACaption) {
  if (FColumns[AId].Caption == ACaption) return;
  FColumns[AId].Caption = ACaption;
  emit headerDataChanged(Qt::Horizontal, AId, AId);
}

void TTreeGridModel::SetBandCaption(int ABand, const QString& ACaption) {
  FBands[ABand].Caption = ACaption;
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void TTreeGridModel::SetBandVisible(int ABand, bool AVisible) {
  if (FBands[ABand].Visible == AVisible) return;
  FBands[ABand].Visible = AVisible;
  emit ColumnsChanged();
}

// Appends at the end of AParent, or at top level when it is null. The parent owns the row; the
// returned pointer holds until the row or a folder above it is deleted, and MoveRow does not
// disturb it.
TTreeGridNode* TTreeGridModel::AddRow(TTreeGridNode* AParent, const QString& AText) {
  if (!AParent) AParent = FRoot.get();
  auto node = std::make_unique<TTreeGridNode>();
  node->FParent = AParent;
  node->FRow = AParent->ChildCount();
  if (!FColumns.isEmpty()) {
    node->FFirst = AText;
    node->FCells.resize(FColumns.size() - 1);
  }
  TTreeGridNode* result = node.get();
  if (FUpdate > 0) {
    FStructureChanged = true;
    AParent->FChildren.push_back(std::move(node));
  } else {
    const int row = AParent->ChildCount();
    beginInsertRows(IndexOf(AParent), row, row);
    AParent->FChildren.push_back(std::move(node));
    endInsertRows();
  }
  return result;
}

void TTreeGridModel::Clear() {
  if (FUpdate > 0) {
    FStructureChanged = true;
    FRoot->FChildren.clear();
    return;
  }
  beginResetModel();
  FRoot->FChildren.clear();
  endResetModel();
}

void TTreeGridModel::DeleteChildren(TTreeGridNode* ANode) {
  if (ANode->FChildren.empty()) return;
  if (FUpdate > 0) {
    FStructureChanged = true;
    ANode->FChildren.clear();
    return;
  }
  beginRemoveRows(IndexOf(ANode), 0, ANode->ChildCount() - 1);
  ANode->FChildren.clear();
  endRemoveRows();
}

// ANode must not be the root, which has no parent. The erase destroys the node, so its parent and
// row are read first.
void TTreeGridModel::DeleteRow(TTreeGridNode* ANode) {
  TTreeGridNode* parent = ANode->FParent;
  const int row = ANode->FRow;
  const bool tell = FUpdate == 0;
  if (tell) beginRemoveRows(IndexOf(parent), row, row);
  else FStructureChanged = true;
  parent->FChildren.erase(parent->FChildren.begin() + row);
  // The rows that moved up need their new numbers before endRemoveRows, when views start asking
  // for indexes again.
  Renumber(parent, row);
  if (tell) endRemoveRows();
}

void TTreeGridModel::Renumber(TTreeGridNode* AParent, int AFrom) {
  for (int i = AFrom; i < AParent->ChildCount(); ++i) AParent->FChildren[size_t(i)]->FRow = i;
}

void TTreeGridModel::MoveRow(TTreeGridNode* ANode, int ARow) {
  TTreeGridNode* parent = ANode->FParent;
  const int from = ANode->FRow;
  ARow = std::clamp(ARow, 0, parent->ChildCount());
  // A row put before itself or before its next sibling stays where it is, and beginMoveRows
  // refuses such a move.
  if (ARow == from || ARow == from + 1) return;
  const bool tell = FUpdate == 0;
  if (tell) beginMoveRows(IndexOf(parent), from, from, IndexOf(parent), ARow);
  else FStructureChanged = true;
  auto owned = std::move(parent->FChildren[size_t(from)]);
  parent->FChildren.erase(parent->FChildren.begin() + from);
  // ARow counts places as they were before the move. Moving row 1 to ARow 3 takes it out first,
  // which shifts the later rows up, so it goes in at 2, just before the former row 3.
  const int to = ARow > from ? ARow - 1 : ARow;
  parent->FChildren.insert(parent->FChildren.begin() + to, std::move(owned));
  Renumber(parent, std::min(from, to));
  if (tell) endMoveRows();
}

void TTreeGridModel::SetCell(TTreeGridNode* ANode, int AColumn, const QString& AText) {
  QString* cell = &ANode->FFirst;
  if (AColumn > 0) {
    // FCells starts at column 1, so column 3 needs a list of 3 and sits at index 2.
    if (ANode->FCells.size() < AColumn) ANode->FCells.resize(AColumn);
    cell = &ANode->FCells[AColumn - 1];
  }
  if (*cell == AText) return;
  *cell = AText;
  if (FUpdate > 0) {
    FCellsChanged = true;
    return;
  }
  const QModelIndex index = IndexOf(ANode, AColumn);
  emit dataChanged(index, index);
}

void TTreeGridModel::SetPicture(TTreeGridNode* ANode, int APicture) {
  if (ANode->Picture == APicture) return;
  ANode->Picture = APicture;
  if (FUpdate > 0) FCellsChanged = true;
  else emit dataChanged(IndexOf(ANode), IndexOf(ANode));
}

void TTreeGridModel::SetStatePicture(TTreeGridNode* ANode, int APicture) {
  if (ANode->StatePicture == APicture) return;
  ANode->StatePicture = APicture;
  if (FUpdate > 0) FCellsChanged = true;
  else emit dataChanged(IndexOf(ANode), IndexOf(ANode));
}

void TTreeGridModel::SetEnabled(TTreeGridNode* ANode, bool AEnabled) {
  if (ANode->Enabled == AEnabled) return;
  ANode->Enabled = AEnabled;
  if (FUpdate > 0) FCellsChanged = true;
  else emit dataChanged(IndexOf(ANode), IndexOf(ANode, columnCount() - 1));
}

void TTreeGridModel::BeginUpdate() {
  // Only the outermost call clears the flags; a nested one must keep what the outer update has
  // noted so far.
  if (FUpdate++ == 0) {
    FStructureChanged = false;
    FCellsChanged = false;
  }
}

void TTreeGridModel::BeginRebuild() {
  // The empty reset makes the views drop their indexes while the old rows still exist. Inside a
  // running update it is skipped, and the views start over only at the outermost end.
  if (FUpdate == 0) {
    beginResetModel();
    endResetModel();
  }
  BeginUpdate();
  // Set after BeginUpdate, which may have just cleared it, so that EndUpdate resets even if no row
  // was touched.
  FStructureChanged = true;
}

void TTreeGridModel::EndUpdate() {
  if (FUpdate == 0 || --FUpdate > 0) return;
  if (FStructureChanged) {
    // Views already hold indexes of the old rows; they start over.
    beginResetModel();
    endResetModel();
    emit StructureRebuilt();
  } else if (FCellsChanged) {
    // One dataChanged may only span rows of a single parent, so each folder's children get their
    // own notice before the walk goes down into them.
    std::function<void(TTreeGridNode*)> tell = [&](TTreeGridNode* AParent) {
      if (AParent->ChildCount() == 0) return;
      emit dataChanged(IndexOf(AParent->Child(0)), IndexOf(AParent->Child(AParent->ChildCount() - 1), columnCount() - 1));
      for (auto& child : AParent->FChildren) tell(child.get());
    };
    tell(FRoot.get());
  }
  FStructureChanged = FCellsChanged = false;
}

QList<TTreeGridNode*> TTreeGridModel::AllRows() const {
  QList<TTreeGridNode*> rows;
  std::function<void(const TTreeGridNode*)> walk = [&](const TTreeGridNode* AParent) {
    for (const auto& child : AParent->FChildren) {
      rows << child.get();
      walk(child.get());
    }
  };
  walk(FRoot.get());
  return rows;
}

TTreeGridNode* TTreeGridModel::FindRow(const std::function<bool(const TTreeGridNode*)>& AMatch) const {
  std::function<TTreeGridNode*(const TTreeGridNode*)> find = [&](const TTreeGridNode* AParent) -> TTreeGridNode* {
    for (const auto& child : AParent->FChildren) {
      if (AMatch(child.get())) return child.get();
      if (TTreeGridNode* found = find(child.get())) return found;
    }
    return nullptr;
  };
  return find(FRoot.get());
}

// Looks at direct children only, the top-level rows for a null AParent. A row without a cell in
// AColumn reads as empty text and so matches an empty AText.
TTreeGridNode* TTreeGridModel::FindChild(const TTreeGridNode* AParent, const QString& AText, Qt::CaseSensitivity ACase,
                                         int AColumn) const {
  if (!AParent) AParent = FRoot.get();
  for (const auto& child : AParent->FChildren)
    if (child->Text(AColumn).compare(AText, ACase) == 0) return child.get();
  return nullptr;
}

TTreeGridNode* TTreeGridModel::NodeOf(const QModelIndex& AIndex) const {
  return AIndex.isValid() ? static_cast<TTreeGridNode*>(AIndex.internalPointer()) : nullptr;
}

// The root and null give the invalid index, which is how Qt names the top of the tree.
QModelIndex TTreeGridModel::IndexOf(const TTreeGridNode* ANode, int AColumn) const {
  if (!ANode || ANode == FRoot.get()) return {};
  return createIndex(ANode->FRow, AColumn, const_cast<TTreeGridNode*>(ANode));
}

QModelIndex TTreeGridModel::index(int ARow, int AColumn, const QModelIndex& AParent) const {
  const TTreeGridNode* parent = AParent.isValid() ? NodeOf(AParent) : FRoot.get();
  if (ARow < 0 || ARow >= parent->ChildCount() || AColumn < 0 || AColumn >= columnCount()) return {};
  return createIndex(ARow, AColumn, parent->Child(ARow));
}

// The parent's index is always in column 0, the only column for which rowCount reports children.
QModelIndex TTreeGridModel::parent(const QModelIndex& AIndex) const {
  const TTreeGridNode* node = NodeOf(AIndex);
  if (!node || node->FParent == FRoot.get()) return {};
  return IndexOf(node->FParent);
}

int TTreeGridModel::rowCount(const QModelIndex& AParent) const {
  if (AParent.isValid() && AParent.column() != 0) return 0;
  const TTreeGridNode* parent = AParent.isValid() ? NodeOf(AParent) : FRoot.get();
  return parent->ChildCount();
}

int TTreeGridModel::columnCount(const QModelIndex&) const { return int(FColumns.size()); }

QVariant TTreeGridModel::data(const QModelIndex& AIndex, int ARole) const {
  const TTreeGridNode* node = NodeOf(AIndex);
  if (!node) return {};
  const int column = AIndex.column();
  const bool check = FColumns.at(column).Kind == TGridColumnKind::Check;
  const QString text = node->Text(column);
  switch (ARole) {
    case Qt::ForegroundRole:
      if (!node->Enabled) return QPalette().brush(QPalette::Disabled, QPalette::Text);
      return {};
    case Qt::DisplayRole:
      return check ? QVariant() : QVariant(text);
    case Qt::EditRole:
      return text;
    case Qt::CheckStateRole:
      // Column 0's state box comes before the column kind. A StatePicture of 3 would give an
      // unticked box too, while 0 or the default -1 goes on to the check column rule.
      if (column == 0 && node->StatePicture > 0)  // the state box: 1 and 4 ticked, 2 and 5 not
        return node->StatePicture == 1 || node->StatePicture == 4 ? Qt::Checked : Qt::Unchecked;
      if (!check || (node->Folder && !FColumns.at(column).FolderAggregate)) return {};
      if (text == QLatin1String("True")) return Qt::Checked;
      if (text == QLatin1String("False")) return Qt::Unchecked;
      // A folder that sums up its rows gets here with any text besides True and False, the empty
      // cell included.
      if (node->Folder && FColumns.at(column).FolderAggregate) return Qt::PartiallyChecked;
      return {};  // not applicable: no box
    case Qt::DecorationRole:
      if (column == 0 && node->Picture >= 0 && PictureIcon) return PictureIcon(node->Picture);
      return {};
    case Qt::UserRole:  // the state picture
      return node->StatePicture;
    default:
      return {};
  }
}

// Unchanged text counts as written but sends no signal. Otherwise SetCell stores the text first,
// so that listeners of CellEdited find it in the model. During an update dataChanged waits, but
// CellEdited does not.
bool TTreeGridModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) {
  TTreeGridNode* node = NodeOf(AIndex);
  if (!node || ARole != Qt::EditRole) return false;
  const QString text = AValue.toString();
  if (node->Text(AIndex.column()) == text) return true;
  SetCell(node, AIndex.column(), text);
  emit CellEdited(node, AIndex.column(), node->Text(AIndex.column()));
  return true;
}

Qt::ItemFlags TTreeGridModel::flags(const QModelIndex& AIndex) const {
  const TTreeGridNode* node = NodeOf(AIndex);
  if (!node) return Qt::ItemIsDropEnabled;
  // A greyed row stays selectable: it is drawn disabled, not disabled.
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
  const TGridColumn& column = FColumns.at(AIndex.column());
  bool editable = column.Kind != TGridColumnKind::ReadOnly && column.Kind != TGridColumnKind::Check;
  // CellEditable can only take editing away: a read-only or check column is refused before it is
  // asked.
  if (editable && CellEditable) editable = CellEditable(node, AIndex.column());
  if (editable) flags |= Qt::ItemIsEditable;
  return flags;
}

QVariant TTreeGridModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
  if (AOrientation != Qt::Horizontal || ASection < 0 || ASection >= FColumns.size()) return {};
  const TGridColumn& column = FColumns.at(ASection);
  if (ARole == Qt::DisplayRole) return column.Caption;
  if (ARole == Qt::ToolTipRole && column.Band < FBands.size())
    return FBands.at(column.Band).Caption + ": " + column.Caption;
  return {};
}
