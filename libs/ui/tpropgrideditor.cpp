/*
 * Fills the value cell of the focused row with the input of the row's kind and any buttons.
 * Changes go through Post to the grid, which validates and stores them; Show brings values back
 * without posting. Keys of watched widgets are filtered first, for clearing, cancelling, posting
 * and moving between rows.
 */
#include "libs/ui/tpropgrideditor.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

#include "libs/ui/tpropeditorfactory.h"
#include "libs/ui/tpropertygrid.h"

TPropGridEditor::TPropGridEditor(TPropertyGrid* grid, TPropertyRow* row, bool readOnly,
                                 QWidget* parent)
    : QWidget(parent),
      FGrid(grid),
      FRow(row),
      FReadOnly(readOnly),
      FValueEditor(TPropEditorFactory::Instance().Create(row->Kind())) {
  setAutoFillBackground(true);
  // Must precede Show, which blocks signals on the input that Build creates.
  Build();
  Show(row->Value());
}

TPropGridEditor::~TPropGridEditor() = default;

void TPropGridEditor::Build() {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FInput = FValueEditor->CreateInput(*this);
  WatchKeys(FInput);
  layout->addWidget(FInput, 1);
  for (int i = 0; i < FRow->ButtonCount(); ++i) {
    auto* button = new QToolButton(this);
    button->setText(QStringLiteral("..."));
    connect(button, &QToolButton::clicked, this, [this, i] { emit FGrid->ButtonClicked(FRow, i); });
    FButtons << button;
  }
  // Laid out last, so buttons added while the input was created stand before the row's own.
  for (QToolButton* button : FButtons) layout->addWidget(button);
  setFocusProxy(FInput);
}

void TPropGridEditor::AddButton(QToolButton* button) {
  button->setParent(this);
  FButtons << button;
}

void TPropGridEditor::WatchKeys(QWidget* widget) { widget->installEventFilter(this); }

QVariant TPropGridEditor::Value() const { return FValueEditor->Value(); }

void TPropGridEditor::Show(const QVariant& value) {
  // The blocker silences only FInput itself; this flag also makes Post ignore changes reported by
  // other widgets meanwhile.
  FShowing = true;
  {
    const QSignalBlocker blocker(FInput);
    FValueEditor->Show(value);
  }
  FShowing = false;
}

void TPropGridEditor::FocusInput() { FInput->setFocus(Qt::OtherFocusReason); }

void TPropGridEditor::Post(const QVariant& value, bool finished) {
  if (FShowing || FReadOnly) return;
  FGrid->PostValue(FRow, value, finished);
}

bool TPropGridEditor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // Keypad keys carry their own modifier, so it is masked out; Shift+Delete is not plain and
  // reaches the input.
  const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  switch (key->key()) {
    case Qt::Key_Delete:
      if (plain && FRow->ClearOnDelete() && !FReadOnly) {
        // Post comes after Show has returned, since it does nothing while FShowing is set.
        Show(QVariant());
        Post(QVariant(), true);
        return true;
      }
      break;
    case Qt::Key_Escape:
      FGrid->CancelEditor();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // An editor that wants Return gets the key itself, and nothing is posted here.
      if (FValueEditor->WantsReturn(*FRow)) break;
      FGrid->PostEditor();
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (plain && FValueEditor->LeavesUpDownToGrid()) {
        // Moving to another row can close this editor, so no member is touched afterwards.
        FGrid->EditorKeyNavigation(key->key());
        return true;
      }
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}
