/*
 * Edits the value of one property grid row in place, with an input widget chosen by the row's
 * kind. The constructor builds the input and shows the row's value; from then on user changes go
 * through Post to the grid, and Value reads the input back on request. Keys pass through
 * eventFilter first, which hands cancelling, posting and row navigation to the grid. Null travels
 * as an invalid QVariant in both directions. Build, Value and Show switch over the same kinds and
 * must agree, because the casts of FInput rely on the widget type Build created.
 */
#include "ui/tpropgrideditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>
#include <limits>

#include "ui/tpropertygrid.h"

namespace {

QIcon Swatch(const QColor& color) {
  QPixmap pixmap(12, 12);
  pixmap.fill(color);
  QPainter painter(&pixmap);
  painter.setPen(Qt::gray);
  // A one-pixel pen draws one pixel beyond the given width and height, so 11 by 11 frames the full
  // 12 by 12 pixmap.
  painter.drawRect(0, 0, 11, 11);
  return QIcon(pixmap);
}

// "#RRGGBB" in upper case, or "" when the text names no colour.
QString ColorText(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return QString();
  // Accepts colour names as well as # forms: "red" gives #FF0000 and "#abc" gives #AABBCC. The one
  // upper-case form is what makes texts comparable with the data of the colour list.
  const QColor color = QColor::fromString(trimmed);
  return color.isValid() ? color.name(QColor::HexRgb).toUpper() : QString();
}

// Fits an optional limit of a row into the range of int. The comparisons come before the cast
// because casting a double outside that range is undefined; a limit of 1e12 becomes the largest
// int.
int Bound(const std::optional<double>& value, int fallback) {
  if (!value) return fallback;
  if (*value <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (*value >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(*value);
}

// A spin box whose empty text (a Null value) survives the loss of focus, which would
// otherwise bring the last number back into the box.
class TNullableSpinBox : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;

 protected:
  void focusOutEvent(QFocusEvent* event) override {
    // Has to be read before the base class handles the event, since that puts the last number back
    // into the box.
    const bool empty = cleanText().trimmed().isEmpty();
    QSpinBox::focusOutEvent(event);
    if (empty) clear();
  }
};

}  // namespace

// Build must run before Show, which writes into the input Build creates. Showing the first value
// posts nothing, as FShowing is set meanwhile.
TPropGridEditor::TPropGridEditor(TPropertyGrid* grid, TPropertyRow* row, bool readOnly,
                                 QWidget* parent)
    : QWidget(parent), FGrid(grid), FRow(row), FReadOnly(readOnly) {
  setAutoFillBackground(true);
  Build();
  Show(row->Value());
}

void TPropGridEditor::Build() {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  switch (FRow->Kind()) {
    case ekCheck:
    case ekCheck3: {
      auto* box = new QCheckBox(this);
      box->setTristate(FRow->Kind() == ekCheck3);
      box->setEnabled(!FReadOnly);
      connect(box, &QCheckBox::stateChanged, this, [this](int state) {
        // The middle state stands for Null; the other two post whatever values the row defines for
        // them, which need not be booleans.
        if (state == Qt::PartiallyChecked)
          Post(QVariant());
        else
          Post(state == Qt::Checked ? FRow->CheckedValue() : FRow->UncheckedValue());
      });
      FInput = box;
      break;
    }
    case ekSpin: {
      auto* spin = new TNullableSpinBox(this);
      spin->setRange(Bound(FRow->Min(), std::numeric_limits<int>::min()),
                     Bound(FRow->Max(), std::numeric_limits<int>::max()));
      spin->setReadOnly(FReadOnly);
      spin->setFrame(false);
      // Arrows and the wheel change the value; typed text posts as it is typed, also a
      // number the box already held (a Null row shows an empty box), and empty text is Null.
      // The box then reports the value it took as well: the grid posts a value only once.
      connect(spin, &QSpinBox::valueChanged, this, [this](int value) { Post(value); });
      // QSpinBox keeps its lineEdit() protected, so the line edit is looked up among the children.
      if (auto* line = spin->findChild<QLineEdit*>()) {
        connect(line, &QLineEdit::textEdited, this, [this, spin](const QString& text) {
          const QString trimmed = text.trimmed();
          if (trimmed.isEmpty()) {
            Post(QVariant());
            return;
          }
          bool ok = false;
          // Read in the box's own locale, as the box writes its numbers. Text that is no number
          // yet or lies out of range is not posted: with a range of 10 to 99, typing 42 posts
          // nothing at the 4 and then 42.
          const int value = spin->locale().toInt(trimmed, &ok);
          if (ok && value >= spin->minimum() && value <= spin->maximum()) Post(value);
        });
      }
      FInput = spin;
      break;
    }
    case ekList:
    case ekEditList:
    case ekColor: {
      auto* combo = new QComboBox(this);
      combo->setEditable(FRow->Kind() != ekList);
      combo->setMaxVisibleItems(FRow->DropDownRows());
      combo->setFrame(false);
      if (FRow->Kind() == ekColor) {
        for (const QString& name : QColor::colorNames()) {
          const QColor color = QColor::fromString(name);
          // The hex text goes in as item data, so that Show can find the entry for a value:
          // #FF0000 leads to "red".
          combo->addItem(Swatch(color), name, color.name(QColor::HexRgb).toUpper());
        }
      } else {
        combo->addItems(FRow->Items());
      }
      combo->setEnabled(!FReadOnly);
      if (combo->isEditable()) {
        // A MaxLength of 0 means no limit, and colours are not limited at all.
        if (FRow->MaxLength() > 0 && FRow->Kind() == ekEditList) combo->lineEdit()->setMaxLength(FRow->MaxLength());
        combo->lineEdit()->installEventFilter(this);
        connect(combo, &QComboBox::editTextChanged, this, [this](const QString&) { Post(Value()); });
      }
      // activated comes only from a choice of the user, not from an index set in code.
      connect(combo, &QComboBox::activated, this, [this](int) { Post(Value()); });
      FInput = combo;
      if (FRow->Kind() == ekColor) {
        auto* button = new QToolButton(this);
        button->setText(QStringLiteral("..."));
        button->setToolTip(tr("Choose a colour"));
        // The signal belongs to the grid; the editor only emits it for its row, and whoever
        // listens to the grid picks the colour.
        connect(button, &QToolButton::clicked, this, [this] { emit FGrid->CustomColorRequested(FRow); });
        FButtons << button;
      }
      break;
    }
    case ekFont: {
      auto* fonts = new QFontComboBox(this);
      fonts->setEditable(false);
      fonts->setFrame(false);
      fonts->setEnabled(!FReadOnly);
      connect(fonts, &QFontComboBox::activated, this, [this](int) { Post(Value()); });
      FInput = fonts;
      break;
    }
    case ekMemo: {
      auto* memo = new QPlainTextEdit(this);
      memo->setReadOnly(FReadOnly);
      // When returns belong to the text, Tab does too; otherwise Tab moves on to the next widget.
      memo->setTabChangesFocus(!FRow->MemoWantsReturns());
      memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      FInput = memo;
      break;
    }
    case ekNumber:
    case ekText:
    case ekButtonText: {
      auto* edit = new QLineEdit(this);
      edit->setFrame(false);
      edit->setReadOnly(FReadOnly);
      if (FRow->MaxLength() > 0 && FRow->Kind() != ekNumber) edit->setMaxLength(FRow->MaxLength());
      if (FRow->Kind() == ekNumber) {
        auto* validator = new QDoubleValidator(edit);
        // Numbers are written with a point whatever the user's locale, in line with the C locale
        // used for reading them back here and in Value.
        validator->setLocale(QLocale::c());
        validator->setNotation(QDoubleValidator::StandardNotation);
        if (FRow->Min()) validator->setBottom(*FRow->Min());
        if (FRow->Max()) validator->setTop(*FRow->Max());
        edit->setValidator(validator);
      }
      connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& text) {
        if (FRow->Kind() != ekNumber) {
          Post(text);
          return;
        }
        if (text.trimmed().isEmpty()) {
          // Empty text is Null. Unfinished or out-of-range input, such as a lone minus sign, is
          // not posted and waits for the next key.
          Post(QVariant());
        } else if (edit->hasAcceptableInput()) {
          Post(QLocale::c().toDouble(text.trimmed()));
        }
      });
      FInput = edit;
      break;
    }
  }
  // Every kind has to set FInput above, since it is used from here on without a check.
  FInput->installEventFilter(this);
  layout->addWidget(FInput, 1);
  for (int i = 0; i < FRow->ButtonCount(); ++i) {
    auto* button = new QToolButton(this);
    button->setText(QStringLiteral("..."));
    // The index is captured by value, so each button reports its own number, counted from 0; the
    // colour button is not part of that count.
    connect(button, &QToolButton::clicked, this, [this, i] { emit FGrid->ButtonClicked(FRow, i); });
    FButtons << button;
  }
  for (QToolButton* button : FButtons) layout->addWidget(button);
  setFocusProxy(FInput);
}

QVariant TPropGridEditor::Value() const {
  switch (FRow->Kind()) {
    case ekCheck:
    case ekCheck3: {
      const Qt::CheckState state = static_cast<QCheckBox*>(FInput)->checkState();
      if (state == Qt::PartiallyChecked) return QVariant();
      return state == Qt::Checked ? FRow->CheckedValue() : FRow->UncheckedValue();
    }
    case ekSpin: {
      auto* spin = static_cast<QSpinBox*>(FInput);
      // An emptied spin box still holds its last number in value(), so the text decides whether
      // the row is Null.
      return spin->cleanText().trimmed().isEmpty() ? QVariant() : QVariant(spin->value());
    }
    case ekList: {
      auto* combo = static_cast<QComboBox*>(FInput);
      return combo->currentIndex() < 0 ? QVariant() : QVariant(combo->currentText());
    }
    case ekEditList:
      return static_cast<QComboBox*>(FInput)->currentText();
    case ekColor: {
      const QString text = ColorText(static_cast<QComboBox*>(FInput)->currentText());
      return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case ekFont: {
      auto* fonts = static_cast<QFontComboBox*>(FInput);
      // No current entry means Null, although currentFont() would still name a family.
      return fonts->currentIndex() < 0 ? QVariant() : QVariant(fonts->currentFont().family());
    }
    case ekMemo:
      return static_cast<QPlainTextEdit*>(FInput)->toPlainText();
    case ekNumber: {
      const QString text = static_cast<QLineEdit*>(FInput)->text().trimmed();
      bool ok = false;
      // Text that is not a number, empty text included, fails to convert and reads as Null.
      const double value = QLocale::c().toDouble(text, &ok);
      return ok ? QVariant(value) : QVariant();
    }
    case ekText:
    case ekButtonText:
      return static_cast<QLineEdit*>(FInput)->text();
  }
  return QVariant();
}

void TPropGridEditor::Show(const QVariant& value) {
  const bool null = !value.isValid() || value.isNull();
  const QString text = null ? QString() : value.toString();
  // Keeps Post quiet while the input is filled, so that showing a value is not taken for an edit.
  // The blocker silences only FInput itself, while the flag also covers signals that come from its
  // child widgets.
  FShowing = true;
  const QSignalBlocker blocker(FInput);
  switch (FRow->Kind()) {
    case ekCheck:
    case ekCheck3: {
      auto* box = static_cast<QCheckBox*>(FInput);
      // Only the three-state box can show Null; the two-state one shows it as unchecked.
      if (null)
        box->setCheckState(FRow->Kind() == ekCheck3 ? Qt::PartiallyChecked : Qt::Unchecked);
      else
        box->setCheckState(FRow->IsCheckedValue(value) ? Qt::Checked : Qt::Unchecked);
      break;
    }
    case ekSpin: {
      auto* spin = static_cast<QSpinBox*>(FInput);
      // setValue writes the number into the text, so the box can be cleared only afterwards. With
      // a range of 5 to 10, Null leaves the value at 5 behind an empty text.
      spin->setValue(null ? 0 : value.toInt());
      if (null) spin->clear();
      break;
    }
    case ekList: {
      auto* combo = static_cast<QComboBox*>(FInput);
      // A value missing from the list gives index -1, which leaves nothing selected.
      combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
      break;
    }
    case ekEditList:
      static_cast<QComboBox*>(FInput)->setEditText(text);
      break;
    case ekColor: {
      auto* combo = static_cast<QComboBox*>(FInput);
      // The index goes first because setting it replaces the edit text by the entry's name. For
      // #FF0000 the entry "red" is selected, yet the box shows the value as it is stored.
      combo->setCurrentIndex(null ? -1 : combo->findData(ColorText(text)));
      combo->setEditText(text);
      break;
    }
    case ekFont: {
      auto* fonts = static_cast<QFontComboBox*>(FInput);
      // MatchFixedString ignores case, so "arial" finds Arial.
      fonts->setCurrentIndex(fonts->findText(text, Qt::MatchFixedString));
      break;
    }
    case ekMemo:
      static_cast<QPlainTextEdit*>(FInput)->setPlainText(text);
      break;
    case ekNumber:
    case ekText:
    case ekButtonText:
      static_cast<QLineEdit*>(FInput)->setText(text);
      break;
  }
  FShowing = false;
}

void TPropGridEditor::FocusInput() { FInput->setFocus(Qt::OtherFocusReason); }

void TPropGridEditor::Post(const QVariant& value) {
  // The one gate for changes on their way to the grid: nothing passes while Show fills the input
  // or when the row is read-only.
  if (FShowing || FReadOnly) return;
  FGrid->PostValue(FRow, value);
}

bool TPropGridEditor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // Keys of the number pad carry a modifier of their own, which is ignored here; Delete with Shift
  // or Ctrl is not plain and stays with the input.
  const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  switch (key->key()) {
    case Qt::Key_Delete:
      if (plain && FRow->ClearOnDelete() && !FReadOnly) {
        // Show posts nothing by itself, so the Null has to be posted separately. Returning true
        // keeps the input from deleting a character as well.
        Show(QVariant());
        Post(QVariant());
        return true;
      }
      break;
    case Qt::Key_Escape:
      FGrid->CancelEditor();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Here Return belongs to the text and goes on to the memo as a line break.
      if (FRow->Kind() == ekMemo && FRow->MemoWantsReturns()) break;
      FGrid->PostEditor();
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
      // Line edits and check boxes leave Up and Down to the grid; lists and spins keep them.
      const bool lineLike = FRow->Kind() == ekText || FRow->Kind() == ekButtonText ||
                            FRow->Kind() == ekNumber || FRow->Kind() == ekCheck ||
                            FRow->Kind() == ekCheck3;
      // With a modifier held, the arrows are left to the input, even in these kinds.
      if (plain && lineLike) {
        FGrid->EditorKeyNavigation(key->key());
        return true;
      }
      break;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}
