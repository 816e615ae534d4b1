#pragma once
// The in-place editor of the property grid's focused row: the input widget that the row's
// kind makes (through the editor factory), optionally followed by buttons. It posts through
// the grid; the grid decides whether a value is taken.
#include <QList>
#include <QVariant>
#include <QWidget>
#include <memory>

class QToolButton;
class TPropertyGrid;
class TPropertyRow;
class TPropValueEditor;

class TPropGridEditor : public QWidget {
  Q_OBJECT
 public:
  TPropGridEditor(TPropertyGrid* grid, TPropertyRow* row, bool readOnly, QWidget* parent);
  ~TPropGridEditor() override;

  TPropertyGrid* Grid() const { return FGrid; }
  TPropertyRow* Row() const { return FRow; }
  // The input widget (QLineEdit, QCheckBox, QSpinBox, QComboBox, QFontComboBox,
  // QPlainTextEdit for the standard kinds) and the buttons.
  QWidget* Input() const { return FInput; }
  QList<QToolButton*> Buttons() const { return FButtons; }
  bool ReadOnly() const { return FReadOnly; }
  TPropValueEditor& ValueEditor() const { return *FValueEditor; }

  // The value the widget holds now, in the row's terms (Null for an empty number, colour).
  QVariant Value() const;
  // Shows a value without posting it.
  void Show(const QVariant& value);
  void FocusInput();

  // For the value editors. Posts a change of the input; Finished is false while the user
  // is still typing (a bound row writes its value once the edit is finished or editing ends).
  // Nothing is posted while a value is shown or the editor is read-only.
  void Post(const QVariant& value, bool finished);
  // A button of the kind's own, placed before the row's buttons.
  void AddButton(QToolButton* button);
  // Lets the editor's keys (Del, Escape, Enter, Up, Down) work in a widget of the input.
  void WatchKeys(QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();

  TPropertyGrid* FGrid;
  TPropertyRow* FRow;
  bool FReadOnly;
  std::unique_ptr<TPropValueEditor> FValueEditor;
  QWidget* FInput = nullptr;
  QList<QToolButton*> FButtons;
  bool FShowing = false;
};
