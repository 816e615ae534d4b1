#pragma once
// One row of the vertical property grid: a category row (caption only, may hold rows and
// other categories) or an editor row (caption, editor kind and value). A row belongs to its
// grid, which creates and deletes it. An editor row may be bound to where its value lives
// (TPropertyBinding): it then reads the value from there and writes the user's changes back.
#include <QColor>
#include <QList>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

class QTreeWidgetItem;
class TPropertyBinding;
class TPropertyGrid;

enum TPropEditorKind {
  ekText,          // one-line text
  ekCheck,         // check box: CheckedValue / UncheckedValue
  ekCheck3,        // check box with a third, Null state
  ekNumber,        // a real number, bounded by Min / Max when given; empty text is Null
  ekSpin,          // integer spin edit, bounded by Min / Max when given
  ekList,          // fixed drop-down list of Items
  ekEditList,      // drop-down list of Items that also takes typed text
  ekFont,          // installed font names
  ekColor,         // colour as "#RRGGBB" text; Null for none
  ekMemo,          // multi-line text, posted when editing ends
  ekButtonText,    // text with ButtonCount buttons (1 or 2)
  // Kinds registered with the editor factory elsewhere take numbers from here on.
  ekFirstCustom = 100
};

class TPropertyRow {
 public:
  ~TPropertyRow();

  bool IsCategory() const { return FCategory; }
  TPropertyGrid* Grid() const { return FGrid; }

  QString Name() const { return FName; }
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& caption);
  QString Hint() const { return FHint; }
  void SetHint(const QString& hint);

  // The value: an invalid QVariant is Null ("not applicable"), distinct from "".
  QVariant Value() const { return FValue; }
  bool IsNull() const { return !FValue.isValid() || FValue.isNull(); }
  QString Text() const { return IsNull() ? QString() : FValue.toString(); }
  // Sets the value from code: no change event. An open editor on the row shows it.
  void SetValue(const QVariant& value);
  void Clear() { SetValue(QVariant()); }

  // Binds the row (which takes the binding) and shows the binding's value; nullptr unbinds.
  // SetValue on a bound row changes what the row shows, not the stored value.
  void Bind(std::unique_ptr<TPropertyBinding> binding);
  TPropertyBinding* Binding() const { return FBinding.get(); }
  // A bound row holds a value the user typed that is not written yet.
  bool Unwritten() const { return FUnwritten; }

  TPropEditorKind Kind() const { return FKind; }
  void SetKind(TPropEditorKind kind);
  QStringList Items() const { return FItems; }
  void SetItems(const QStringList& items);
  int DropDownRows() const { return FDropDownRows; }
  void SetDropDownRows(int rows) { FDropDownRows = rows; }
  std::optional<double> Min() const { return FMin; }
  std::optional<double> Max() const { return FMax; }
  void SetMin(std::optional<double> value);
  void SetMax(std::optional<double> value);
  // Values a check row stands for (default true / false).
  QVariant CheckedValue() const { return FChecked; }
  QVariant UncheckedValue() const { return FUnchecked; }
  void SetCheckValues(const QVariant& checked, const QVariant& unchecked);
  bool IsChecked() const { return IsCheckedValue(FValue); }
  bool IsCheckedValue(const QVariant& value) const;
  int ButtonCount() const { return FButtonCount; }
  void SetButtonCount(int count);
  // Del clears the value to Null while the editor has the focus.
  bool ClearOnDelete() const { return FClearOnDelete; }
  void SetClearOnDelete(bool value) { FClearOnDelete = value; }
  // The value cannot be changed in the grid (buttons still work).
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  // A disabled row is greyed and read-only; for a category the whole branch.
  bool Enabled() const;
  void SetEnabled(bool value);
  // Memo rows: Enter and Tab leave the cell instead of going into the text.
  bool MemoWantsReturns() const { return FMemoWantsReturns; }
  void SetMemoWantsReturns(bool value) { FMemoWantsReturns = value; }
  // The most characters a text row's editor takes; 0 for no limit.
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int length);
  // Text shown for a Null colour (e.g. "inherit", "Default").
  QString NullColorText() const { return FNullColorText; }
  void SetNullColorText(const QString& text);
  int Height() const { return FHeight; }  // 0: the grid's default
  void SetHeight(int height);

  int Tag() const { return FTag; }
  void SetTag(int tag) { FTag = tag; }
  // Index into the grid's images; -1 for none.
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int index);

  bool Visible() const { return FVisible; }
  void SetVisible(bool visible);
  bool Expanded() const;
  void SetExpanded(bool expanded);

  // Tree position.
  TPropertyRow* Parent() const;
  QList<TPropertyRow*> Children() const;
  int Index() const;  // among its parent's children (or the top-level rows)
  // Moves the row (with its children) under a category (nullptr: top level), at a child
  // position (-1: at the end).
  void MoveTo(TPropertyRow* parent, int index = -1);

 private:
  friend class TPropertyGrid;
  TPropertyRow(TPropertyGrid* grid, bool category, const QString& name, QTreeWidgetItem* item);
  void Refresh();

  TPropertyGrid* FGrid;
  bool FCategory;
  QString FName;
  QString FCaption;
  QString FHint;
  QVariant FValue;
  TPropEditorKind FKind = ekText;
  QStringList FItems;
  int FDropDownRows = 8;
  std::optional<double> FMin;
  std::optional<double> FMax;
  QVariant FChecked = true;
  QVariant FUnchecked = false;
  int FButtonCount = 0;
  bool FClearOnDelete = false;
  bool FReadOnly = false;
  bool FEnabled = true;
  bool FMemoWantsReturns = true;
  QString FNullColorText;
  int FHeight = 0;
  int FMaxLength = 0;
  int FTag = 0;
  int FImageIndex = -1;
  bool FVisible = true;
  std::unique_ptr<TPropertyBinding> FBinding;
  bool FUnwritten = false;
  // Waits for the grid's EndUpdate to show what changed.
  bool FPending = false;
  QTreeWidgetItem* FItem;
  // The item's place held while the row lives: the view keeps its hidden rows by such places,
  // and hiding and showing a row then finds the one there instead of making and dropping it.
  QPersistentModelIndex FPlace;
};
