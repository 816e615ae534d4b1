#pragma once
// The vertical property grid: a caption column and a value column, rows grouped under
// (nested) category rows. The focused editor row gets an in-place editor of its kind; every
// editor but the memo posts each change to the row at once and the grid announces it with
// EditValueChanged. A validate step may refuse a value: it is then not posted, the editor
// keeps it and stays open (the focus does not move away) until it is corrected or Escape
// abandons it.
//
// Rows bound to where their values live (TPropertyBinding) write the user's changes back:
// a choice (check box, list item, font) at once, typed text when editing ends (Enter, another
// row, CloseEditor). A refused write shows the binding's message through the dialog service
// and the row shows the stored value again; Escape abandons typed text not written yet.
// Typing that is not written yet is lost when rows are cleared or the grid goes: close the
// editor first. With deferred writes (a dialog with OK and Cancel) the rows keep the changes
// until ApplyBindings writes them.
#include <QIcon>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>
#include "libs/platform/text/ecorvaneerror.h"
#include <vector>

#include "libs/ui/tpropgridrow.h"

class QTreeWidget;
class QTreeWidgetItem;
class TPropGridEditor;
class TPropGridTree;
class TPropertyBinding;

// A row name that is taken or that is not an identifier, an editor kind nobody registered,
// a binding to something that is not there.
class EPropertyGridError : public ECorvaneError {
 public:
  explicit EPropertyGridError(const QString& message);
  QString Message() const { return FMessage; }

 private:
  QString FMessage;
};

class TPropertyGrid : public QWidget {
  Q_OBJECT
 public:
  explicit TPropertyGrid(QWidget* parent = nullptr);
  ~TPropertyGrid() override;

  // Row names are identifiers (a letter or "_" first, then letters, digits and "_") and
  // unique in the grid; an empty name is allowed and never found by RowByName. Rows may
  // stand under a category or under another editor row.
  TPropertyRow* AddCategory(const QString& name, const QString& caption,
                            TPropertyRow* parent = nullptr);
  TPropertyRow* AddRow(const QString& name, const QString& caption, TPropEditorKind kind,
                       TPropertyRow* parent = nullptr);
  // A row made by its binding (name, caption, kind, read-only) and bound to it.
  TPropertyRow* AddBoundRow(std::unique_ptr<TPropertyBinding> binding, TPropertyRow* parent = nullptr);
  QList<TPropertyRow*> AddBoundRows(std::vector<std::unique_ptr<TPropertyBinding>> bindings,
                                    TPropertyRow* parent = nullptr);
  // Deletes the row with everything under it.
  void DeleteRow(TPropertyRow* row);
  void Clear();

  TPropertyRow* RowByName(const QString& name) const;  // exact comparison
  TPropertyRow* RowByCaption(const QString& caption) const;
  // Every row in grid order (top to bottom, categories before their rows).
  QList<TPropertyRow*> Rows() const;
  QList<TPropertyRow*> TopRows() const;
  int RowCount() const { return static_cast<int>(FRows.size()); }

  TPropertyRow* FocusedRow() const;
  // Focuses the row, opens its editor when it is an editor row and scrolls it into view.
  // False when the open editor refused to close.
  bool SetFocusedRow(TPropertyRow* row);

  // Changes to rows in between are shown once, at EndUpdate, and only where something
  // changed (an update that changes nothing draws nothing); calls nest.
  void BeginUpdate();
  void EndUpdate();

  int HeaderWidth() const;
  void SetHeaderWidth(int width);
  void SetMinValueWidth(int width);
  void SetImages(const QList<QIcon>& images) { FImages = images; }
  QIcon Image(int index) const { return FImages.value(index); }

  // The in-place editor of the focused row, or nullptr.
  TPropGridEditor* Editor() const { return FEditor; }
  bool Editing() const { return FEditor != nullptr; }
  // The value the open editor holds (posted or not); the row's value without an editor.
  QVariant EditorValue() const;
  // Posts the open editor's value (the memo's text); false when the validate step refused.
  bool PostEditor();
  // Posts and closes the editor; false (and the editor stays) when the value is refused.
  bool CloseEditor();
  // Abandons an unposted or refused value: the editor shows the row's value again.
  void CancelEditor();

  // Bound rows keep the user's changes until ApplyBindings (default: they write at once).
  bool DeferredWrites() const { return FDeferredWrites; }
  void SetDeferredWrites(bool value) { FDeferredWrites = value; }
  // Closes the editor and writes every bound row that may be changed, in grid order; at a
  // refused write it stops, shows the message, focuses the row and answers false.
  bool ApplyBindings();

  // Answers false to keep a row from being edited (its editor opens read-only).
  std::function<bool(TPropertyRow* row)> OnEditing;
  // Answers false, with a message, to refuse a value before it is posted.
  std::function<bool(TPropertyRow* row, const QVariant& value, QString& message)> OnValidate;

  // Used by the in-place editor: validates and posts a value; a value the row holds
  // already is taken without a change event. A bound row writes a finished value (Finished
  // false: the user is still typing) unless writes are deferred; a refused write still answers
  // true (the row then shows the stored value). False when the row takes no value or the
  // validate step refused.
  bool PostValue(TPropertyRow* row, const QVariant& value, bool finished = true);
  void EditorKeyNavigation(int key);
  QTreeWidget* Tree() const;

 signals:
  void EditValueChanged(TPropertyRow* row);
  void Edited(TPropertyRow* row);
  void FocusedRowChanged(TPropertyRow* row, TPropertyRow* previous);
  void ButtonClicked(TPropertyRow* row, int buttonIndex);
  void CustomColorRequested(TPropertyRow* row);
  void RowImageClicked(TPropertyRow* row);
  void ValidationRefused(TPropertyRow* row, const QString& message);

 private:
  friend class TPropertyRow;
  friend class TPropGridTree;
  TPropertyRow* NewRow(const QString& name, const QString& caption, bool category,
                       TPropertyRow* parent);
  TPropertyRow* RowOf(QTreeWidgetItem* item) const;
  void CurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
  void OpenEditor(TPropertyRow* row);
  void DestroyEditor();
  void RowChanged(TPropertyRow* row);  // the row's look or kind changed
  // The item's first column spans the row (a tree out of sight at its next layout).
  void SpanFirstColumn(QTreeWidgetItem* item);
  // The item's index in the tree (its first column).
  QModelIndex IndexOf(QTreeWidgetItem* item) const;
  void ImageClicked(QTreeWidgetItem* item);
  // Writes the row's value through its binding; false (the row showing the stored value
  // again, the message shown) when it is refused.
  bool WriteBinding(TPropertyRow* row);
  // The binding's value into the row (and its editor), announced when it differs.
  void ShowStoredValue(TPropertyRow* row);

  TPropGridTree* FTree;
  std::vector<std::unique_ptr<TPropertyRow>> FRows;
  TPropGridEditor* FEditor = nullptr;
  QList<QIcon> FImages;
  int FUpdateCount = 0;
  // The rows changed inside BeginUpdate/EndUpdate, in the order of their first change.
  std::vector<TPropertyRow*> FPendingRows;
  int FMinValueWidth = 100;
  bool FRestoring = false;
  bool FRefused = false;
  bool FDeferredWrites = false;
};
