/*
 * Works out the menu tree from a flat list of rows each time it is asked, so there is no second
 * structure to keep in step. ParentOf turns the stored parent ids into a tree without loops;
 * AllChildren, Depth, Visible and TreeOrder build on it. The moves find a target parent and
 * position and go through Place, which renumbers the whole sibling list through Number. Reading
 * for display uses the shown rows only, while positions are counted among all siblings, so hidden
 * rows keep their place in the order.
 */
#include "program/editors/tmenutable.h"

#include <algorithm>
#include <functional>

namespace {

const QString kGroupNavbarWarning = QStringLiteral(
    "Using Group Title as navbar item at root level is not recommended.\n"
    "If enabled, it will only be rendered as a dropdown menu.");

}  // namespace

void TMenuTable::Clear() {
  FRows.clear();
  // The counter is a reference to the owner's variable, so this resets it there as well.
  FNextId = 1;
}

void TMenuTable::Append(const TMenuRow& ARow) {
  FRows.append(ARow);
  // With the next id at 5, a row with id 7 moves it to 8, while a row with id 3 leaves it alone.
  if (ARow.Id >= FNextId) FNextId = ARow.Id + 1;
}

int TMenuTable::IndexOfRow(int AId) const {
  for (int i = 0; i < FRows.size(); ++i)
    if (FRows.at(i).Id == AId) return i;
  return -1;
}

// The pointer leads into the row list, so it must not be used after a row is added or removed.
TMenuRow* TMenuTable::Find(int AId) {
  const int at = IndexOfRow(AId);
  return at < 0 ? nullptr : &FRows[at];
}

const TMenuRow* TMenuTable::Find(int AId) const {
  const int at = IndexOfRow(AId);
  return at < 0 ? nullptr : &FRows.at(at);
}

int TMenuTable::ParentOf(int AId) const {
  const TMenuRow* row = Find(AId);
  if (FFlat || !row || row->ParentId == AId || !Find(row->ParentId)) return -1;
  // A row whose parents lead back to itself would hang nowhere: it stands at the root.
  int at = row->ParentId;
  // The step limit ends the walk when it enters a loop higher up that does not contain this row.
  // If A and B name each other as parent, both stand at the root, while C below A keeps A as its
  // parent.
  for (int steps = 0; steps < FRows.size(); ++steps) {
    const TMenuRow* up = Find(at);
    if (!up) break;
    if (up->ParentId == AId) return -1;
    at = up->ParentId;
  }
  return row->ParentId;
}

bool TMenuTable::Visible(int AId) const {
  const TMenuRow* row = Find(AId);
  if (!row) return false;
  if (!FFiltered) return true;
  // Climbs from the row to the root; one hidden row on the way hides everything below it.
  for (int at = AId, steps = 0; at != -1 && steps <= FRows.size(); at = ParentOf(at), ++steps) {
    const TMenuRow* up = Find(at);
    if (!up || !up->Show) return false;
  }
  return true;
}

QList<int> TMenuTable::AllChildren(int AParentId) const {
  QList<int> positions;
  for (int i = 0; i < FRows.size(); ++i)
    if (ParentOf(FRows.at(i).Id) == AParentId) positions << i;
  // The sort is stable, so rows with equal display orders keep the table's order. When flat,
  // ParentOf gives -1 for each row, so the root holds them all in table order.
  if (FSequenced && !FFlat)
    std::stable_sort(positions.begin(), positions.end(),
                   [this](int A, int B) { return FRows.at(A).DisplayOrder < FRows.at(B).DisplayOrder; });
  QList<int> ids;
  for (int at : positions) ids << FRows.at(at).Id;
  return ids;
}

QList<int> TMenuTable::Children(int AParentId) const {
  QList<int> ids = AllChildren(AParentId);
  ids.removeIf([this](int AId) { return !Visible(AId); });
  return ids;
}

int TMenuTable::Depth(int AId) const {
  int depth = 0;
  for (int at = ParentOf(AId); at != -1 && depth <= FRows.size(); at = ParentOf(at)) ++depth;
  return depth;
}

QList<int> TMenuTable::TreeOrder() const {
  QList<int> order;
  // The recursion ends because ParentOf has already put the rows of a parent loop at the root.
  const std::function<void(int)> walk = [&](int AParent) {
    for (int id : Children(AParent)) {
      order << id;
      walk(id);
    }
  };
  walk(-1);
  return order;
}

TMenuRow TMenuTable::NewRecord() {
  TMenuRow row;
  // The id is used up at once, even if the caller does not append the row.
  row.Id = FNextId++;
  row.CustomUrl = true;
  row.Anonymous = AnonymousChecked;
  return row;
}

QString TMenuTable::NewItemName(const QString& ADescription) const {
  const auto taken = [this](const QString& AName) {
    return std::any_of(FRows.begin(), FRows.end(),
                       [&](const TMenuRow& R) { return R.Text.compare(AName, Qt::CaseInsensitive) == 0; });
  };
  const QString base = "New " + ADescription;
  QString name = base;
  // With "New Menu Item" and "New Menu Item (2)" taken, the result is "New Menu Item (3)".
  for (int n = 2; taken(name); ++n) name = base + " (" + QString::number(n) + ")";
  return name;
}

int TMenuTable::NextDisplayOrder(int AParentId) const {
  int highest = 0;
  bool any = false;
  for (int id : AllChildren(AParentId)) {
    const int order = Find(id)->DisplayOrder;
    // The first order is taken as it is, not compared with 0, so negative orders count too: a
    // single child at -50 gives 50. Hidden children are included.
    highest = any ? std::max(highest, order) : order;
    any = true;
  }
  return any ? highest + 100 : 100;
}

int TMenuTable::AddItem(bool AChild, int AFocusedId, const QString& ADescription) {
  const TMenuRow* focused = Find(AFocusedId);
  int parent = -1;
  // Beside a focused row means under the same parent. Without a focused row the new one goes to
  // the root, even for Add Child.
  if (focused) parent = AChild ? focused->Id : ParentOf(focused->Id);
  TMenuRow row = NewRecord();
  row.Text = NewItemName(ADescription);
  row.Show = true;
  if (FSequenced) row.DisplayOrder = NextDisplayOrder(parent);
  if (!FFlat) row.ParentId = parent;
  row.Level = 0;  // put right when the levels are saved
  Append(row);
  return row.Id;
}

bool TMenuTable::Delete(int AId) {
  if (!Find(AId)) return false;
  const int parent = ParentOf(AId);
  int pos = int(AllChildren(parent).indexOf(AId));
  // The position and the children must be read before the row goes: afterwards the children's
  // parent id names no row and they would count as root rows.
  const QList<int> children = AllChildren(AId);
  FRows.removeAt(IndexOfRow(AId));
  // The children stay: rows that point to project objects cannot be deleted one by one.
  for (int child : children) Place(child, parent, pos++);
  return true;
}

void TMenuTable::Place(int AId, int AParentId, int APos) {
  QList<int> list = AllChildren(AParentId);
  list.removeAll(AId);
  // The position is counted with the row already taken out, and is clamped: -1 puts it first, too
  // large a value last.
  list.insert(std::clamp(APos, 0, int(list.size())), AId);
  Number(list, AParentId);
}

// Each id must name a row, as the result of Find is used unchecked. Only the columns in use are
// written: no orders without a sequence, no parents when flat.
void TMenuTable::Number(const QList<int>& AChildren, int AParentId) {
  for (int i = 0; i < AChildren.size(); ++i) {
    TMenuRow* row = Find(AChildren.at(i));
    if (FSequenced) row->DisplayOrder = 100 * (i + 1);
    if (!FFlat) row->ParentId = AParentId;
  }
}

bool TMenuTable::MoveUpOneLevel(int AId) {
  if (FFlat) return false;
  const int parent = ParentOf(AId);
  if (!Visible(AId) || parent == -1) return false;
  const int grand = ParentOf(parent);
  QList<int> list = AllChildren(grand);
  // The row lands right behind its former parent, as that parent's next sibling.
  Place(AId, grand, int(list.indexOf(parent)) + 1);
  return true;
}

bool TMenuTable::MoveDownOneLevel(int AId) {
  if (FFlat || !Visible(AId)) return false;
  // The new parent is the nearest shown sibling above, so a row does not vanish under a hidden
  // one. The row becomes its last child, behind hidden children too.
  const QList<int> siblings = Children(ParentOf(AId));
  const int at = int(siblings.indexOf(AId));
  if (at <= 0) return false;
  const int previous = siblings.at(at - 1);
  Place(AId, previous, int(AllChildren(previous).size()));
  return true;
}

bool TMenuTable::MoveUp(int AId) {
  if (FFlat || !FSequenced) return false;
  const QList<int> order = TreeOrder();
  const int at = int(order.indexOf(AId));
  if (at <= 0) return false;
  // The row before is the one drawn directly above, at whatever depth. For a first child that is
  // its own parent, so moving up puts it before the parent, one level higher.
  const int before = order.at(at - 1);
  const int parent = ParentOf(before);
  QList<int> list = AllChildren(parent);
  list.removeAll(AId);
  // When the row before lies inside the previous sibling's subtree, the row joins it as the
  // last child of that row's parent; else it goes before that row.
  Place(AId, parent, Depth(AId) < Depth(before) ? int(list.size()) : int(list.indexOf(before)));
  return true;
}

// Relies on depth-first order, where a subtree is the run of deeper rows behind its top row. For
// depths 0, 1, 2, 1, 0 and position 1 the answer is 3; with no row behind the subtree it is the
// size of the list.
int TMenuTable::AfterSubtree(const QList<int>& AOrder, int AAt) const {
  const int depth = Depth(AOrder.at(AAt));
  int next = AAt + 1;
  while (next < AOrder.size() && Depth(AOrder.at(next)) > depth) ++next;
  return next;
}

bool TMenuTable::MoveDown(int AId) {
  if (FFlat || !FSequenced) return false;
  const QList<int> order = TreeOrder();
  const int at = int(order.indexOf(AId));
  if (at < 0) return false;
  const int depth = Depth(AId);
  const int next = AfterSubtree(order, at);
  if (next >= order.size()) return false;
  const int after = order.at(next);
  // The row is the last shown child of its parent, so it leaves that level: with root rows A and B
  // and a1 as the only child of A, moving a1 down puts it at the root between A and B.
  if (Depth(after) < depth) {
    const int parent = ParentOf(after);
    QList<int> list = AllChildren(parent);
    list.removeAll(AId);
    Place(AId, parent, int(list.indexOf(after)));
  } else if (!Children(after).isEmpty()) {
    // The next sibling has shown children, so the row steps in as the first of them, which is the
    // next place down in the drawn tree.
    Place(AId, after, 0);
  } else {
    // The two swap: the next sibling goes before the row.
    const int parent = ParentOf(AId);
    QList<int> list = AllChildren(parent);
    list.removeAll(after);
    Place(after, parent, int(list.indexOf(AId)));
  }
  return true;
}

void TMenuTable::RenumberSiblings(int AId) {
  if (!Find(AId)) return;
  const int parent = ParentOf(AId);
  // Placing the row where it already is changes no order; the effect is the renumbering of the
  // list: orders 5, 5, 9 become 100, 200, 300.
  Place(AId, parent, int(AllChildren(parent).indexOf(AId)));
}

void TMenuTable::ReorderChildren(int AParentId, const QList<int>& AShownOrder) {
  // The shown children take the places the shown children held; hidden ones keep theirs.
  QList<int> list = AllChildren(AParentId);
  int next = 0;
  // With children A, h, B, C, where h is hidden, and the new order C, A, B, the result is C, h, A,
  // B. The new order must hold exactly the shown children, or a row would be listed twice or left
  // out.
  for (int& id : list)
    if (Visible(id) && next < AShownOrder.size()) id = AShownOrder.at(next++);
  Number(list, AParentId);
}

void TMenuTable::SaveNodeLevels() {
  const std::function<void(int, int)> walk = [&](int AParent, int ALevel) {
    // This is a copy taken before parents and orders are written, so the changes below do not
    // disturb the loop. Hidden children are included and get levels as well.
    const QList<int> children = AllChildren(AParent);
    for (int i = 0; i < children.size(); ++i) {
      TMenuRow* row = Find(children.at(i));
      row->Level = ALevel;
      // Stores the parent as worked out, so a row whose parent id names no row gets -1 for good.
      if (!FFlat) row->ParentId = AParent;
      if (FSequenced) row->DisplayOrder = 100 * (i + 1);
      walk(row->Id, ALevel + 1);
    }
  };
  walk(-1, 0);
}

TMenuButtons TMenuTable::Buttons(int AFocusedId) const {
  TMenuButtons buttons;
  const TMenuRow* row = Find(AFocusedId);
  if (!row || !Visible(AFocusedId)) return buttons;
  buttons.Edit = true;
  // Only rows with a custom URL can be deleted; those that stand for project objects cannot.
  buttons.Delete = row->CustomUrl;
  if (FFlat) return buttons;
  buttons.AddChild = true;
  buttons.MoveUpOneLevel = ParentOf(AFocusedId) != -1;
  const QList<int> siblings = Children(ParentOf(AFocusedId));
  buttons.MoveDownOneLevel = siblings.indexOf(AFocusedId) > 0;
  if (!FSequenced) return buttons;
  const QList<int> order = TreeOrder();
  // The row was found visible above, so it is in the shown order and the position is valid for
  // AfterSubtree.
  const int at = int(order.indexOf(AFocusedId));
  buttons.MoveUp = at > 0;
  // The same test MoveDown makes: some shown row must follow the row's whole subtree.
  buttons.MoveDown = AfterSubtree(order, at) < order.size();
  return buttons;
}

QStringList TMenuTable::GroupTitleWarnings(int AId) const {
  QStringList warnings;
  const TMenuRow* row = Find(AId);
  if (!row) return warnings;
  // Root is judged by ParentOf, so a row with a missing parent counts as a root row here too.
  const bool root = ParentOf(AId) == -1;
  if (!row->Url.isEmpty()) warnings << "Group Title does not support URL.";
  if (!row->Navbar && !root) warnings << "Using Group Title only at the root level for vertical menu is recommended.";
  if (row->Navbar && root) warnings << kGroupNavbarWarning;
  return warnings;
}

QStringList TMenuTable::NavbarWarnings(int AId) const {
  QStringList warnings;
  const TMenuRow* row = Find(AId);
  if (!row) return warnings;
  const bool root = ParentOf(AId) == -1;
  // Hidden children count as a sub menu as well, so the warning does not depend on the filter.
  if (!row->Url.isEmpty() && root && !AllChildren(AId).isEmpty())
    warnings << "Root level navbar menu item with sub menu does not support URL. Clicking the menu item will always "
                "open sub menu.";
  if (row->Group && root) warnings << kGroupNavbarWarning;
  return warnings;
}
