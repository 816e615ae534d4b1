#pragma once
// The in-place editor of the property grid's focused row: one input widget of the row's
// kind, optionally followed by buttons. It posts through the grid; the grid decides whether
// a value is taken.
#include <QList>
#include <QVariant>
#include <QWidget>

class QToolButton;
class TPropertyGrid;
class TPropertyRow;

class TPropGridEditor : public QWidget {
  Q_OBJECT
 public:
  TPropGridEditor(TPropertyGrid* grid, TPropertyRow* row, bool readOnly, QWidget* parent);

  TPropertyRow* Row() const { return FRow; }
  // The input widget (QLineEdit, QCheckBox, QSpinBox, QComboBox, QFontComboBox,
  // QPlainTextEdit) and the buttons.
  QWidget* Input() const { return FInput; }
  QList<QToolButton*> Buttons() const { return FButtons; }
  bool ReadOnly() const { return FReadOnly; }

  // The value the widget holds now, in the row's terms (Null for an empty number, colour).
  QVariant Value() const;
  // Shows a value without posting it.
  void Show(const QVariant& value);
  void FocusInput();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Post(const QVariant& value);
  void Build();

  TPropertyGrid* FGrid;
  TPropertyRow* FRow;
  bool FReadOnly;
  QWidget* FInput = nullptr;
  QList<QToolButton*> FButtons;
  bool FShowing = false;
};
