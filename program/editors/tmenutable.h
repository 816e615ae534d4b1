#pragma once
// The menu editor's table: the site menu's items as rows (copied from the project when the
// editor opens, written back on OK), the tree they form through their parent ids, and the
// tree operations of the editor (add, move, renumber, levels) as plain logic on the rows.
//
// The rows are the truth; a view is drawn from them. A row whose parent id names no row (or
// that sits in a loop of parents) stands at the root. With the filter on, a row whose Show
// is off is hidden together with everything below it, so that the tree shown is always a
// part of the whole tree and saving its levels never moves a row that was hidden.
#include <QList>
#include <QString>
#include <QStringList>

struct TMenuRow {
  int Id = 0;
  int ParentId = -1;  // -1 at the root
  QString Url;        // a project object's name, or a URL when CustomUrl is on
  int Level = 0;
  int DisplayOrder = 0;
  bool Show = true;
  bool CustomUrl = false;
  QString Source;  // the related project an imported item came from; empty for own items
  QString ExtUrl;
  int Anonymous = 0;  // bit 8: anonymous users may use the item
  QString Security;
  QString Type;
  bool Group = false;
  QString Text;
  QString IconClass;
  bool Navbar = false;
};

// Which of the editor's commands the focused row allows.
struct TMenuButtons {
  bool AddChild = false, Delete = false, Edit = false;
  bool MoveUpOneLevel = false, MoveDownOneLevel = false, MoveUp = false, MoveDown = false;
};

class TMenuTable {
 public:
  // The checked value of the anonymous column.
  static constexpr int AnonymousChecked = 8;

  // ANextId: the id the next new row takes (the main window's counter).
  explicit TMenuTable(int& ANextId) : FNextId(ANextId) {}

  const QList<TMenuRow>& Rows() const { return FRows; }
  int Count() const { return int(FRows.size()); }
  // Deletes every row; the next id starts at 1 again.
  void Clear();
  // Appends a row as it is; the next id moves past its id.
  void Append(const TMenuRow& ARow);
  // The row of an id; null when there is none.
  TMenuRow* Find(int AId);
  const TMenuRow* Find(int AId) const;
  bool Contains(int AId) const { return Find(AId) != nullptr; }
  int NextId() const { return FNextId; }

  // How the rows are bound. Flat: the parent ids are not used, every row stands at the root in
  // the table's order, and no move changes a parent. Without a sequence the display orders are
  // neither used nor written (rows in the table's order, no Move Up or Move Down). Both change
  // what the tree operations read and write, never the rows by themselves.
  bool Flat() const { return FFlat; }
  void SetFlat(bool AOn) { FFlat = AOn; }
  bool Sequenced() const { return FSequenced; }
  void SetSequenced(bool AOn) { FSequenced = AOn; }

  // Only rows whose Show is on (and whose parents are shown).
  bool Filtered() const { return FFiltered; }
  void SetFiltered(bool AOn) { FFiltered = AOn; }
  bool Visible(int AId) const;

  // The parent as stored when it names a row outside a loop, else -1 (every row, shown or not;
  // a shown row's parent is shown too).
  int ParentOf(int AId) const;
  // The tree as shown: the shown children in display order, the depth (0 at the root) and
  // every shown row depth first.
  QList<int> Children(int AParentId) const;
  int Depth(int AId) const;
  QList<int> TreeOrder() const;

  // A new row with the editor's defaults (the next id, a custom URL, anonymous access).
  TMenuRow NewRecord();
  // "New " + ADescription, or with " (2)", " (3)", ... while a row has that caption (ignoring case).
  QString NewItemName(const QString& ADescription) const;
  // The highest display order among the children of AParentId plus 100; 100 when there are none.
  int NextDisplayOrder(int AParentId) const;
  // Add (AChild false: beside the focused row) and Add Child (under it); AFocusedId 0 for no
  // focused row. Answers the new row's id.
  int AddItem(bool AChild, int AFocusedId, const QString& ADescription);
  // Deletes a row; its children take its place under its parent.
  bool Delete(int AId);

  // The moves of the toolbar; false when the row cannot move that way.
  bool MoveUpOneLevel(int AId);
  bool MoveDownOneLevel(int AId);
  bool MoveUp(int AId);
  bool MoveDown(int AId);
  // The row's siblings (children of its parent, or the root rows) get display orders 100,
  // 200, ... in their order, and the parent id of their parent.
  void RenumberSiblings(int AId);
  // The shown children of a parent in a new order (after rows were dragged among them).
  void ReorderChildren(int AParentId, const QList<int>& AShownOrder);
  // Every row, depth first: its level, its parent's id (-1 at the root) and its display
  // order, 100 for the first of its siblings, 200 for the next, ...
  void SaveNodeLevels();

  // What the focused row allows (AFocusedId 0: none).
  TMenuButtons Buttons(int AFocusedId) const;

  // The warnings after Group Title or Navbar Item was switched on for a row (empty: none).
  QStringList GroupTitleWarnings(int AId) const;
  QStringList NavbarWarnings(int AId) const;

 private:
  // Every child of a parent, shown or not, in display order.
  QList<int> AllChildren(int AParentId) const;
  // Puts AId among the children of AParentId at position APos of that list (without AId)
  // and numbers the list 100, 200, ...
  void Place(int AId, int AParentId, int APos);
  // The rows of AChildren get display orders 100, 200, ... in that order and AParentId.
  void Number(const QList<int>& AChildren, int AParentId);
  int IndexOfRow(int AId) const;
  // The position in AOrder (TreeOrder()) of the first row after the subtree of the row at AAt.
  int AfterSubtree(const QList<int>& AOrder, int AAt) const;

  QList<TMenuRow> FRows;
  int& FNextId;
  bool FFiltered = false;
  bool FFlat = false;
  bool FSequenced = true;
};
