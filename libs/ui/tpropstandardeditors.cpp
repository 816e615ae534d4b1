// The standard editor kinds of the property grid.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>
#include <limits>

#include "libs/ui/tpropeditorfactory.h"
#include "libs/ui/tpropertygrid.h"
#include "libs/ui/tpropgrideditor.h"

namespace {

// The same test as TPropertyRow::IsNull, for a bare value that comes without its row.
bool IsNullValue(const QVariant& value) { return !value.isValid() || value.isNull(); }
// Null and "" give the same text here, so an input that must tell them apart cannot do it from
// this text alone.
QString TextOf(const QVariant& value) { return IsNullValue(value) ? QString() : value.toString(); }

// The rectangle is given as 11 by 11 because a one-pixel pen draws an outline one pixel larger
// than its size: the frame covers pixels 0 to 11, the very edge of the 12 by 12 pixmap.
QIcon Swatch(const QColor& color) {
  QPixmap pixmap(12, 12);
  pixmap.fill(color);
  QPainter painter(&pixmap);
  painter.setPen(Qt::gray);
  painter.drawRect(0, 0, 11, 11);
  return QIcon(pixmap);
}

// "#RRGGBB" in upper case, or "" when the text names no colour.
QString ColorText(const QString& text) {
  // Names and hex forms come out alike, so they can be compared as text: " red " and "#f00" both
  // give "#FF0000". HexRgb leaves out any alpha part.
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return QString();
  const QColor color = QColor::fromString(trimmed);
  return color.isValid() ? color.name(QColor::HexRgb).toUpper() : QString();
}

// The limits are tested before the cast because casting a double outside the range of int is
// undefined. A fraction is cut toward zero: 2.7 gives 2.
int Bound(const std::optional<double>& value, int fallback) {
  if (!value) return fallback;
  if (*value <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (*value >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(*value);
}

// Check box: CheckedValue / UncheckedValue; the three-state kind posts Null for the third.
class TCheckEditor : public TPropValueEditor {
 public:
  explicit TCheckEditor(bool threeState) : FThreeState(threeState) {}
  void ShowInCell(const TPropertyRow& row, TPropCell& cell) const override {
    // Null shows as the third state only for the three-state kind. In a two-state row IsChecked is
    // false for Null, so the box is shown unchecked.
    cell.Check = row.IsNull() && FThreeState ? Qt::PartiallyChecked
                                             : (row.IsChecked() ? Qt::Checked : Qt::Unchecked);
  }
  bool LeavesUpDownToGrid() const override { return true; }
  QWidget* CreateInput(TPropGridEditor& host) override {
    // Kept because Value and Show translate between box states and the row's own values.
    FRow = host.Row();
    FBox = new QCheckBox(&host);
    FBox->setTristate(FThreeState);
    // A check box has no read-only mode, so it is disabled instead.
    FBox->setEnabled(!host.ReadOnly());
    // A click is a whole change, hence finished. The signal also comes when Show sets the state;
    // the host drops that post.
    QObject::connect(FBox, &QCheckBox::stateChanged, &host, [this, &host](int) { host.Post(Value(), true); });
    return FBox;
  }
  QVariant Value() const override {
    const Qt::CheckState state = FBox->checkState();
    if (state == Qt::PartiallyChecked) return QVariant();
    // With check values "Y" and "N", a checked box gives "Y" and an unchecked one "N", not true
    // and false.
    return state == Qt::Checked ? FRow->CheckedValue() : FRow->UncheckedValue();
  }
  void Show(const QVariant& value) override {
    // A value that matches neither check value is shown unchecked, and Value then gives the row's
    // UncheckedValue for it.
    if (IsNullValue(value))
      FBox->setCheckState(FThreeState ? Qt::PartiallyChecked : Qt::Unchecked);
    else
      FBox->setCheckState(FRow->IsCheckedValue(value) ? Qt::Checked : Qt::Unchecked);
  }

 private:
  bool FThreeState;
  const TPropertyRow* FRow = nullptr;
  // Stays null until CreateInput runs, so Value and Show may be called only after it. The same
  // holds for the input pointers of the other editors here.
  QCheckBox* FBox = nullptr;
};

// One-line text; the text with buttons is the same input (the buttons are the row's).
// The number kind takes a real number within Min / Max; empty text is Null.
class TLineEditor : public TPropValueEditor {
 public:
  explicit TLineEditor(bool number) : FNumber(number) {}
  bool LeavesUpDownToGrid() const override { return true; }
  QWidget* CreateInput(TPropGridEditor& host) override {
    const TPropertyRow* row = host.Row();
    FEdit = new QLineEdit(&host);
    FEdit->setFrame(false);
    FEdit->setReadOnly(host.ReadOnly());
    if (FNumber) {
      auto* validator = new QDoubleValidator(FEdit);
      // The C locale fixes the decimal point as ".", whatever the user's locale. The parsing in
      // the handler below and in Value uses the same locale and must change together with it.
      validator->setLocale(QLocale::c());
      validator->setNotation(QDoubleValidator::StandardNotation);
      if (row->Min()) validator->setBottom(*row->Min());
      if (row->Max()) validator->setTop(*row->Max());
      FEdit->setValidator(validator);
    } else if (row->MaxLength() > 0) {
      FEdit->setMaxLength(row->MaxLength());
    }
    // textEdited comes only from the user's typing, not from setText. Unfinished numbers are held
    // back: with Min 10, typing "5" posts nothing, and the "50" that follows is posted.
    QObject::connect(FEdit, &QLineEdit::textEdited, &host, [this, &host](const QString& text) {
      if (!FNumber)
        host.Post(text, false);
      else if (text.trimmed().isEmpty())
        host.Post(QVariant(), false);
      else if (FEdit->hasAcceptableInput())
        host.Post(QLocale::c().toDouble(text.trimmed()), false);
    });
    return FEdit;
  }
  QVariant Value() const override {
    if (!FNumber) return FEdit->text();
    // Text that is no number, such as a lone "-", gives Null just as empty text does.
    bool ok = false;
    const double value = QLocale::c().toDouble(FEdit->text().trimmed(), &ok);
    return ok ? QVariant(value) : QVariant();
  }
  void Show(const QVariant& value) override { FEdit->setText(TextOf(value)); }

 private:
  bool FNumber;
  QLineEdit* FEdit = nullptr;
};

// A spin box whose empty text (a Null value) survives the loss of focus, which would
// otherwise bring the last number back into the box.
class TNullableSpinBox : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;

 protected:
  void focusOutEvent(QFocusEvent* event) override {
    // Emptiness must be read before the base handler, which rewrites the text, and the box cleared
    // after it.
    const bool empty = cleanText().trimmed().isEmpty();
    QSpinBox::focusOutEvent(event);
    if (empty) clear();
  }
};

// Integer spin edit, bounded by Min / Max when given.
class TSpinEditor : public TPropValueEditor {
 public:
  QWidget* CreateInput(TPropGridEditor& host) override {
    const TPropertyRow* row = host.Row();
    FSpin = new TNullableSpinBox(&host);
    // Set even when the row has no bounds, since a QSpinBox otherwise keeps to 0 to 99.
    FSpin->setRange(Bound(row->Min(), std::numeric_limits<int>::min()),
                    Bound(row->Max(), std::numeric_limits<int>::max()));
    FSpin->setReadOnly(host.ReadOnly());
    FSpin->setFrame(false);
    // Arrows and the wheel change the value; typed text posts as it is typed, also a number
    // the box already held (a Null row shows an empty box), and empty text is Null. The box
    // then reports the value it took as well: the grid posts a value only once.
    QObject::connect(FSpin, &QSpinBox::valueChanged, &host, [&host](int value) { host.Post(value, false); });
    // The spin box's own access to its line edit is protected, so the line edit is looked up as a
    // child.
    if (auto* line = FSpin->findChild<QLineEdit*>()) {
      QObject::connect(line, &QLineEdit::textEdited, &host, [this, &host](const QString& text) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty()) {
          host.Post(QVariant(), false);
          return;
        }
        bool ok = false;
        // Read in the box's own locale, the one it writes its numbers in. A number outside the
        // range is not posted: with Min 10, "5" waits for a further digit.
        const int value = FSpin->locale().toInt(trimmed, &ok);
        if (ok && value >= FSpin->minimum() && value <= FSpin->maximum()) host.Post(value, false);
      });
    }
    return FSpin;
  }
  QVariant Value() const override {
    // The text decides, not value(): a cleared box still holds a number behind its empty text.
    return FSpin->cleanText().trimmed().isEmpty() ? QVariant() : QVariant(FSpin->value());
  }
  void Show(const QVariant& value) override {
    const bool null = IsNullValue(value);
    // For Null the number behind the text becomes 0, or the bound nearest to it. Clearing has to
    // come last, since setValue writes text into the box.
    FSpin->setValue(null ? 0 : value.toInt());
    if (null) FSpin->clear();
  }

 private:
  QSpinBox* FSpin = nullptr;
};

// Drop-down list of Items: fixed, or taking typed text as well.
class TListEditor : public TPropValueEditor {
 public:
  explicit TListEditor(bool editable) : FEditable(editable) {}
  QWidget* CreateInput(TPropGridEditor& host) override {
    const TPropertyRow* row = host.Row();
    FCombo = new QComboBox(&host);
    FCombo->setEditable(FEditable);
    FCombo->setMaxVisibleItems(row->DropDownRows());
    FCombo->setFrame(false);
    // Filled before the signals are connected: the first item added becomes current and changes
    // the text, which would otherwise be posted as an edit.
    Fill(host);
    FCombo->setEnabled(!host.ReadOnly());
    if (FEditable) {
      if (row->MaxLength() > 0 && LimitsLength()) FCombo->lineEdit()->setMaxLength(row->MaxLength());
      // In an editable combo the keys go to the inner line edit, so that widget has to be watched
      // itself.
      host.WatchKeys(FCombo->lineEdit());
      QObject::connect(FCombo, &QComboBox::editTextChanged, &host,
                       [this, &host](const QString&) { host.Post(Value(), false); });
    }
    // activated comes only from the user's choice, not from setCurrentIndex. Picking an item in an
    // editable list first posts the changed text as unfinished, then the same value as finished.
    QObject::connect(FCombo, &QComboBox::activated, &host, [this, &host](int) { host.Post(Value(), true); });
    return FCombo;
  }
  QVariant Value() const override {
    // An emptied editable list gives empty text, while a fixed list without a selection gives
    // Null.
    if (FEditable) return FCombo->currentText();
    return FCombo->currentIndex() < 0 ? QVariant() : QVariant(FCombo->currentText());
  }
  void Show(const QVariant& value) override {
    if (FEditable)
      FCombo->setEditText(TextOf(value));
    else
      FCombo->setCurrentIndex(FCombo->findText(TextOf(value), Qt::MatchExactly));
  }

 protected:
  virtual void Fill(TPropGridEditor& host) { FCombo->addItems(host.Row()->Items()); }
  virtual bool LimitsLength() const { return true; }
  bool FEditable;
  QComboBox* FCombo = nullptr;
};

// Colour as "#RRGGBB" text, Null for none: the named colours to choose from, typed text,
// and a button that asks the grid's owner for a colour of its own.
class TColorEditor : public TListEditor {
 public:
  TColorEditor() : TListEditor(true) {}
  void ShowInCell(const TPropertyRow& row, TPropCell& cell) const override {
    if (row.IsNull()) {
      // The icon is left empty, so a Null colour shows its text without a swatch.
      cell.Text = row.NullColorText();
      return;
    }
    cell.Text = row.Text();
    QPixmap swatch(12, 12);
    swatch.fill(QColor::fromString(cell.Text));
    cell.Icon = QIcon(swatch);
  }
  QWidget* CreateInput(TPropGridEditor& host) override {
    // The base connects the signals, and its handlers call the virtual Value, so they post what
    // this class makes of the text.
    QWidget* input = TListEditor::CreateInput(host);
    auto* button = new QToolButton();
    button->setText(QStringLiteral("..."));
    button->setToolTip(QObject::tr("Choose a colour"));
    TPropertyGrid* grid = host.Grid();
    TPropertyRow* row = host.Row();
    // The button posts nothing itself; it only raises the grid's signal for the row.
    QObject::connect(button, &QToolButton::clicked, &host, [grid, row] { emit grid->CustomColorRequested(row); });
    host.AddButton(button);
    return input;
  }
  QVariant Value() const override {
    // Typed "red" is posted as "#FF0000". Text that names no colour, such as a half-typed "re",
    // gives Null.
    const QString text = ColorText(FCombo->currentText());
    return text.isEmpty() ? QVariant() : QVariant(text);
  }
  void Show(const QVariant& value) override {
    // Selecting an item writes its name into the edit, so the value's own text must be set
    // afterwards: "#FF0000" selects "red" in the list but still reads "#FF0000".
    FCombo->setCurrentIndex(IsNullValue(value) ? -1 : FCombo->findData(ColorText(TextOf(value))));
    FCombo->setEditText(TextOf(value));
  }

 protected:
  void Fill(TPropGridEditor&) override {
    for (const QString& name : QColor::colorNames()) {
      const QColor color = QColor::fromString(name);
      // The hex text is stored as the item's data, in the form ColorText gives, because Show finds
      // the item by it. Of two names for one colour, the first in the list is found.
      FCombo->addItem(Swatch(color), name, color.name(QColor::HexRgb).toUpper());
    }
  }
  // A length limit could turn one colour into another: cut to 4 characters, "#FF0000" becomes
  // "#FF0", which is yellow.
  bool LimitsLength() const override { return false; }
};

// The installed font names.
class TFontEditor : public TPropValueEditor {
 public:
  QWidget* CreateInput(TPropGridEditor& host) override {
    FFonts = new QFontComboBox(&host);
    // A font combo is editable by default; here only installed names may be chosen.
    FFonts->setEditable(false);
    FFonts->setFrame(false);
    FFonts->setEnabled(!host.ReadOnly());
    QObject::connect(FFonts, &QFontComboBox::activated, &host, [this, &host](int) { host.Post(Value(), true); });
    return FFonts;
  }
  QVariant Value() const override {
    return FFonts->currentIndex() < 0 ? QVariant() : QVariant(FFonts->currentFont().family());
  }
  void Show(const QVariant& value) override {
    // MatchFixedString ignores case, so "arial" finds "Arial". A font that is not installed
    // selects nothing and reads back as Null.
    FFonts->setCurrentIndex(FFonts->findText(TextOf(value), Qt::MatchFixedString));
  }

 private:
  QFontComboBox* FFonts = nullptr;
};

// Multi-line text, posted when editing ends; the cell shows the first line.
class TMemoEditor : public TPropValueEditor {
 public:
  void ShowInCell(const TPropertyRow& row, TPropCell& cell) const override {
    cell.Text = row.Text().section(u'\n', 0, 0);
  }
  int DefaultHeight() const override { return 75; }
  // Goes with CreateInput, which connects no change signal: the text has to be fetched through
  // Value when editing ends.
  bool PostsWhenEditingEnds() const override { return true; }
  bool WantsReturn(const TPropertyRow& row) const override { return row.MemoWantsReturns(); }
  QWidget* CreateInput(TPropGridEditor& host) override {
    FMemo = new QPlainTextEdit(&host);
    FMemo->setReadOnly(host.ReadOnly());
    // One row setting rules both keys: when the memo does not want returns, Tab moves the focus on
    // and WantsReturn leaves Enter to the grid.
    FMemo->setTabChangesFocus(!host.Row()->MemoWantsReturns());
    FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return FMemo;
  }
  QVariant Value() const override { return FMemo->toPlainText(); }
  void Show(const QVariant& value) override { FMemo->setPlainText(TextOf(value)); }

 private:
  QPlainTextEdit* FMemo = nullptr;
};

template <class T, class... A>
TPropEditorFactory::TCreator Creator(A... args) {
  // The arguments are captured by copy because the creator runs after this function has returned.
  // Each call makes a new editor, as an editor holds the pointer to its own single input.
  return [=] { return std::make_unique<T>(args...); };
}

}  // namespace

// A standard kind needs its entry here before a row can take it, since SetKind raises for an
// unregistered kind. The flags pick the variant where one class serves several kinds.
void RegisterStandardPropEditors(TPropEditorFactory& factory) {
  factory.Register(ekCheck, Creator<TCheckEditor>(false));
  factory.Register(ekCheck3, Creator<TCheckEditor>(true));
  factory.Register(ekText, Creator<TLineEditor>(false));
  factory.Register(ekButtonText, Creator<TLineEditor>(false));
  factory.Register(ekNumber, Creator<TLineEditor>(true));
  factory.Register(ekSpin, Creator<TSpinEditor>());
  factory.Register(ekList, Creator<TListEditor>(false));
  factory.Register(ekEditList, Creator<TListEditor>(true));
  factory.Register(ekColor, Creator<TColorEditor>());
  factory.Register(ekFont, Creator<TFontEditor>());
  factory.Register(ekMemo, Creator<TMemoEditor>());
}
