#pragma once
// What one editor kind of the property grid knows: how its rows look without an editor, its
// habits (height, posting, keys), and the input widget of an in-place editor. A kind is one
// subclass registered with the editor factory; the grid and the in-place editor ask the
// kind instead of switching on it.
#include <QIcon>
#include <QString>
#include <QVariant>
#include <optional>

class QWidget;
class TPropGridEditor;
class TPropertyRow;

// The value column of a row without an editor.
struct TPropCell {
  QString Text;
  std::optional<Qt::CheckState> Check;  // a check mark instead of text
  QIcon Icon;
};

class TPropValueEditor {
 public:
  virtual ~TPropValueEditor();

  // Asked of the kind (the factory's shared instance, which never builds an input).
  // The value column: by default the row's text.
  virtual void ShowInCell(const TPropertyRow& row, TPropCell& cell) const;
  // The height a new row of the kind gets; 0 for the grid's default.
  virtual int DefaultHeight() const { return 0; }
  // Changes reach the row only when editing ends (a memo), not as they are made.
  virtual bool PostsWhenEditingEnds() const { return false; }
  // Plain Up and Down move to the row above or below instead of staying in the input.
  virtual bool LeavesUpDownToGrid() const { return false; }
  // Enter belongs to the input instead of posting the value.
  virtual bool WantsReturn(const TPropertyRow& row) const { return false; }

  // One in-place editor. Builds the input for the host's row (the host owns it); changes
  // go to the host's Post, which ignores them while a value is being shown.
  virtual QWidget* CreateInput(TPropGridEditor& host) = 0;
  // The value the input holds, in the row's terms (Null where the input is empty).
  virtual QVariant Value() const = 0;
  // Puts a value into the input; the host blocks the input's signals meanwhile.
  virtual void Show(const QVariant& value) = 0;
};
