// Property-grid rows bound to registry values, edited through their in-place editors, and
// editor kinds that come from the factory.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "libs/platform/registry/tsettingsstore.h"
#include "libs/ui/tpropeditorfactory.h"
#include "libs/ui/tpropertybinding.h"
#include "libs/ui/tpropertygrid.h"
#include "libs/ui/tpropgrideditor.h"
#include "libs/ui/tregistrybinding.h"
#include "libs/ui/tscripteddialogservice.h"

namespace {

// Works a TPropertyGrid through its in-place editors and checks what reaches the registry section
// named here, and when. A row bound by TRegistryBinding reads its value when it is added; an edit
// goes from the input widget to the row and from there to the store. Choices are written at once,
// typed text when editing ends, and with deferred writes nothing before ApplyBindings. A refused
// or failing write is shown through the dialog service, and the row goes back to its stored value.
// The last test adds an editor kind of its own through the factory.
const QString kSection = QStringLiteral("Settings\\Bound");

class PropertyBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    // The section is shared by the tests here, so values left by an earlier one are removed first.
    AppSettings().DeleteKey(kSection);
    grid.resize(500, 400);
    grid.show();
    grid.setFocus();
  }
  // Moves the focus to a row and returns its input widget as W. The result is null when there is
  // no editor or its input is of another class, so callers check it before use. Leaving the row
  // that had the focus ends its editing, which some tests use to trigger a write.
  template <class W>
  W* Focus(TPropertyRow* row) {
    EXPECT_TRUE(grid.SetFocusedRow(row));
    return grid.Editor() ? qobject_cast<W*>(grid.Editor()->Input()) : nullptr;
  }
  // Adds a row for the value of that name in kSection. An invalid def means there is no default,
  // and a missing value then shows as Null.
  TPropertyRow* Bind(const char* name, TRegistryValueType type, const QVariant& def = QVariant()) {
    return grid.AddBoundRow(std::make_unique<TRegistryBinding>(kSection, QString::fromLatin1(name), type, def));
  }

  // Declared before the grid and so destroyed after it: a box raised while the grid goes away
  // still finds the service.
  TScriptedDialogService dialogs;
  TPropertyGrid grid;
};

}  // namespace

TEST_F(PropertyBinding, RegistryRowsReadTheirValuesByType) {
  TSettingsStore& store = AppSettings();
  store.WriteInteger(kSection, QStringLiteral("Count"), 12);
  // The smallest int counts as "no value" when read: the row must show the default 5, not this
  // number.
  store.WriteInteger(kSection, QStringLiteral("NoCount"), std::numeric_limits<int>::min());
  store.WriteFloat(kSection, QStringLiteral("Ratio"), 0.25);
  store.WriteString(kSection, QStringLiteral("Title"), QStringLiteral("stored"));
  // An empty stored text gives way to the default as well, so the row shows "dflt".
  store.WriteString(kSection, QStringLiteral("Empty"), QString());

  struct Case {
    const char* name;
    TRegistryValueType type;
    QVariant def;
    TPropEditorKind kind;
    QVariant shown;  // invalid: Null
  };
  // The rows are bound without naming an editor kind; it follows from the value type: integer
  // gives ekSpin, float ekNumber, text ekText.
  for (const Case& c : {Case{"Count", rvInteger, 5, ekSpin, 12}, Case{"NoCount", rvInteger, 5, ekSpin, 5},
                        Case{"Missing", rvInteger, QVariant(), ekSpin, QVariant()},
                        Case{"Ratio", rvFloat, 1.0, ekNumber, 0.25}, Case{"NoRatio", rvFloat, 1.5, ekNumber, 1.5},
                        Case{"Title", rvText, QStringLiteral("x"), ekText, QStringLiteral("stored")},
                        Case{"Empty", rvText, QStringLiteral("dflt"), ekText, QStringLiteral("dflt")},
                        Case{"NoTitle", rvText, QVariant(), ekText, QVariant()}}) {
    TPropertyRow* row = Bind(c.name, c.type, c.def);
    EXPECT_EQ(row->Name(), QString::fromLatin1(c.name));
    EXPECT_EQ(row->Caption(), QString::fromLatin1(c.name));
    EXPECT_EQ(row->Kind(), c.kind) << c.name;
    if (c.shown.isValid())
      EXPECT_EQ(row->Value(), c.shown) << c.name;
    else
      EXPECT_TRUE(row->IsNull()) << c.name;
  }
  // The last argument replaces the caption, which otherwise equals the value's name.
  EXPECT_EQ(grid.AddBoundRow(std::make_unique<TRegistryBinding>(kSection, QStringLiteral("Other"), rvText, QVariant(),
                                                                QStringLiteral("Shown caption")))
                ->Caption(),
            QStringLiteral("Shown caption"));
}

TEST_F(PropertyBinding, ChoicesWriteAtOnceAndTypedTextWhenEditingEnds) {
  TSettingsStore& store = AppSettings();
  TPropertyRow* flag = Bind("Flag", rvText, QStringLiteral("False"));
  flag->SetKind(ekCheck);
  flag->SetCheckValues(QStringLiteral("True"), QStringLiteral("False"));
  TPropertyRow* mode = Bind("Mode", rvText);
  mode->SetKind(ekList);
  mode->SetItems({QStringLiteral("Tabs"), QStringLiteral("Pills")});
  TPropertyRow* title = Bind("Title", rvText);
  TPropertyRow* count = Bind("Count", rvInteger);

  auto* box = Focus<QCheckBox>(flag);
  ASSERT_TRUE(box);
  EXPECT_FALSE(box->isChecked());
  box->click();
  EXPECT_EQ(store.ReadString(kSection, QStringLiteral("Flag")), QStringLiteral("True"));
  EXPECT_FALSE(flag->Unwritten());

  auto* combo = Focus<QComboBox>(mode);
  ASSERT_TRUE(combo);
  combo->setCurrentIndex(1);
  // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
  // sends it itself.
  emit combo->activated(1);
  EXPECT_EQ(store.ReadString(kSection, QStringLiteral("Mode")), QStringLiteral("Pills"));

  // Typed text reaches the row at every key but the registry only when editing ends.
  auto* edit = Focus<QLineEdit>(title);
  ASSERT_TRUE(edit);
  QTest::keyClicks(edit, QStringLiteral("Shop"));
  EXPECT_EQ(title->Text(), QStringLiteral("Shop"));
  EXPECT_TRUE(title->Unwritten());
  EXPECT_FALSE(store.ValueExists(kSection, QStringLiteral("Title")));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(store.ReadString(kSection, QStringLiteral("Title")), QStringLiteral("Shop"));
  // The editor stays open after Return with the cursor behind the text, so this key turns "Shop"
  // into "Shops".
  QTest::keyClicks(edit, QStringLiteral("s"));
  auto* spin = Focus<QSpinBox>(count);  // leaving the row writes too
  EXPECT_EQ(store.ReadString(kSection, QStringLiteral("Title")), QStringLiteral("Shops"));

  ASSERT_TRUE(spin);
  QTest::keyClicks(spin, QStringLiteral("42"));
  // Keys in a spin box count as typed text: 42 is not stored until the editor closes.
  EXPECT_FALSE(store.ValueExists(kSection, QStringLiteral("Count")));
  EXPECT_TRUE(grid.CloseEditor());
  EXPECT_EQ(store.ReadInteger(kSection, QStringLiteral("Count"), 0), 42);

  // Del on a cleared row deletes the value.
  count->SetClearOnDelete(true);
  // CloseEditor ended the former editor, so the input has to be fetched again.
  spin = Focus<QSpinBox>(count);
  QTest::keyClick(spin, Qt::Key_Delete);
  EXPECT_TRUE(grid.CloseEditor());
  // Null is stored by removing the value; a 0 written in its place would fail here.
  EXPECT_FALSE(store.ValueExists(kSection, QStringLiteral("Count")));
  EXPECT_TRUE(dialogs.MessageTexts().isEmpty());
}

TEST_F(PropertyBinding, ARefusedWriteShowsWhyAndKeepsTheStoredValue) {
  AppSettings().WriteInteger(kSection, QStringLiteral("Port"), 8080);
  TPropertyRow* port = Bind("Port", rvInteger);
  // The spin box this row would otherwise have does not take the x of "80x", so the refusal by the
  // store could not be reached.
  port->SetKind(ekText);  // a text row lets any text through to the store
  TPropertyRow* next = Bind("Next", rvText);
  auto* edit = Focus<QLineEdit>(port);
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->text(), QStringLiteral("8080"));
  edit->selectAll();
  QTest::keyClicks(edit, QStringLiteral("80x"));
  // The focus moves on although the write is refused; the row does not hold the user back.
  EXPECT_TRUE(grid.SetFocusedRow(next));
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{"'80x' is not a valid integer value"});
  EXPECT_EQ(dialogs.Prompts()[0].Type, mtError);
  EXPECT_EQ(port->Value(), QVariant(8080));
  EXPECT_EQ(AppSettings().ReadInteger(kSection, QStringLiteral("Port"), 0), 8080);

  // Escape abandons typed text that is not written yet.
  edit = Focus<QLineEdit>(port);
  QTest::keyClicks(edit, QStringLiteral("1"));
  // The cursor stands behind the 8080, so the typed 1 gives 80801.
  EXPECT_EQ(port->Text(), QStringLiteral("80801"));
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_EQ(port->Value(), QVariant(8080));
  EXPECT_EQ(edit->text(), QStringLiteral("8080"));
  EXPECT_FALSE(port->Unwritten());
  // Still the one message from "80x": Escape drops the text without trying to write it.
  EXPECT_EQ(dialogs.MessageTexts().size(), 1);
}

namespace {

// A store that fails as a broken one does: it raises.
class TFailingBinding : public TPropertyBinding {
 public:
  // The two variants have different names, so the end of the test can look for the unreadable row
  // by its own.
  QString Name() const override { return ReadFails ? QStringLiteral("Unreadable") : QStringLiteral("Broken"); }
  TPropEditorKind Kind() const override { return ekCheck; }
  QVariant Read() const override {
    if (ReadFails) throw std::runtime_error("The store cannot be read");
    return false;
  }
  // Raises instead of returning false with a reason in the second parameter, the way an ordinary
  // refusal is told.
  bool Write(const QVariant& value, QString&) override { throw std::runtime_error("The store is gone"); }
  bool ReadFails = false;
};

}  // namespace

TEST_F(PropertyBinding, AStoreThatRaisesIsReportedNotPassedOn) {
  TPropertyRow* row = grid.AddBoundRow(std::make_unique<TFailingBinding>());
  auto* box = Focus<QCheckBox>(row);
  ASSERT_TRUE(box);
  box->click();  // the exception would otherwise leave through the check box's signal
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{"The store is gone"});
  // After the failed write both the row and the check box must be back at the false that Read
  // gives.
  EXPECT_EQ(row->Value(), QVariant(false));
  EXPECT_FALSE(box->isChecked());

  // A row whose value cannot be read is not added.
  auto unreadable = std::make_unique<TFailingBinding>();
  unreadable->ReadFails = true;
  try {
    // Unlike a failed write, a failed read reaches the caller of AddBoundRow, which gets no row;
    // the count below stays at 1.
    grid.AddBoundRow(std::move(unreadable));
    ADD_FAILURE() << "an unreadable row was added";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "The store cannot be read");
  }
  EXPECT_EQ(grid.RowCount(), 1);
  EXPECT_FALSE(grid.RowByName(QStringLiteral("Unreadable")));
}

TEST_F(PropertyBinding, DeferredRowsWriteOnlyWhenApplied) {
  TSettingsStore& store = AppSettings();
  store.WriteString(kSection, QStringLiteral("Title"), QStringLiteral("old"));
  // From here on, Return and PostValue change just the row; the store keeps "old" until
  // ApplyBindings.
  grid.SetDeferredWrites(true);
  TPropertyRow* title = Bind("Title", rvText);
  TPropertyRow* count = Bind("Count", rvInteger);
  TPropertyRow* fixed = Bind("Fixed", rvText);
  // A read-only row takes the value set by code but is left out by ApplyBindings.
  fixed->SetReadOnly(true);
  fixed->SetValue(QStringLiteral("never written"));

  auto* edit = Focus<QLineEdit>(title);
  ASSERT_TRUE(edit);
  edit->selectAll();
  QTest::keyClicks(edit, QStringLiteral("new"));
  QTest::keyClick(edit, Qt::Key_Return);
  grid.PostValue(count, 7);
  EXPECT_EQ(store.ReadString(kSection, QStringLiteral("Title")), QStringLiteral("old"));
  EXPECT_FALSE(store.ValueExists(kSection, QStringLiteral("Count")));

  EXPECT_TRUE(grid.ApplyBindings());
  EXPECT_EQ(store.ReadString(kSection, QStringLiteral("Title")), QStringLiteral("new"));
  EXPECT_EQ(store.ReadInteger(kSection, QStringLiteral("Count"), 0), 7);
  EXPECT_FALSE(store.ValueExists(kSection, QStringLiteral("Fixed")));

  // A refused row stops the writing there and gets the focus.
  count->SetKind(ekText);
  grid.PostValue(count, QStringLiteral("seven"));
  // Bound after count, so its turn comes behind the refused row; its value must stay unwritten.
  TPropertyRow* later = Bind("Later", rvText);
  later->SetValue(QStringLiteral("not reached"));
  EXPECT_FALSE(grid.ApplyBindings());
  EXPECT_EQ(grid.FocusedRow(), count);
  // Back to 7, the value written by the first ApplyBindings.
  EXPECT_EQ(count->Value(), QVariant(7));
  EXPECT_FALSE(store.ValueExists(kSection, QStringLiteral("Later")));
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{"'seven' is not a valid integer value"});
}

namespace {

// A kind of editor of a test's own: an integer on a slider, shown as a percentage.
class TPercentEditor : public TPropValueEditor {
 public:
  // Gives the text for the cell while no editor is open: 40 becomes "40 %", Null an empty text.
  void ShowInCell(const TPropertyRow& row, TPropCell& cell) const override {
    cell.Text = row.IsNull() ? QString() : QStringLiteral("%1 %").arg(row.Value().toInt());
  }
  int DefaultHeight() const override { return 30; }
  // The slider is a child of the host, which deletes it, so the pointer kept here does not own it.
  // The host is also the context of the connection: Qt cuts it when the host is destroyed, and the
  // captured reference is not used after that.
  QWidget* CreateInput(TPropGridEditor& host) override {
    FSlider = new QSlider(Qt::Horizontal, &host);
    FSlider->setRange(0, 100);
    // With true as second argument a change is written at once, as for a choice, and does not wait
    // for the end of editing.
    QObject::connect(FSlider, &QSlider::valueChanged, &host, [&host](int value) { host.Post(value, true); });
    return FSlider;
  }
  // Needs the slider, so CreateInput must have run before; the same holds for Show.
  QVariant Value() const override { return FSlider->value(); }
  // Setting a different number makes the slider send valueChanged, so showing a value also passes
  // through Post.
  void Show(const QVariant& value) override { FSlider->setValue(value.toInt()); }

 private:
  QSlider* FSlider = nullptr;
};

// Kinds of one's own are numbered from ekFirstCustom upwards, clear of the built-in ones.
const auto ekPercent = static_cast<TPropEditorKind>(ekFirstCustom + 7);

}  // namespace

TEST_F(PropertyBinding, ANewEditorKindIsOneRegisteredClass) {
  TPropEditorFactory& factory = TPropEditorFactory::Instance();
  for (TPropEditorKind kind : {ekText, ekCheck, ekCheck3, ekNumber, ekSpin, ekList, ekEditList, ekFont, ekColor,
                               ekMemo, ekButtonText})
    EXPECT_TRUE(factory.IsRegistered(kind)) << kind;
  // A kind that is taken cannot be registered a second time.
  EXPECT_THROW(factory.Register(ekText, [] { return std::make_unique<TPercentEditor>(); }), EPropertyGridError);
  // Has to come before the registration below: the factory is one shared instance and knows the
  // kind from then on. The refused row must not stay in the grid either.
  EXPECT_THROW(grid.AddRow(QStringLiteral("Unknown"), QStringLiteral("Unknown"), ekPercent), EPropertyGridError);
  EXPECT_EQ(grid.RowCount(), 0);

  factory.Register(ekPercent, [] { return std::make_unique<TPercentEditor>(); });
  AppSettings().WriteInteger(kSection, QStringLiteral("Opacity"), 40);
  TPropertyRow* row = Bind("Opacity", rvInteger);
  row->SetKind(ekPercent);
  // Column 1 holds the value, and the text comes from ShowInCell, with no editor open yet.
  EXPECT_EQ(grid.Tree()->topLevelItem(0)->text(1), QStringLiteral("40 %"));
  auto* slider = Focus<QSlider>(row);
  ASSERT_TRUE(slider);
  EXPECT_EQ(slider->value(), 40);
  // Goes the whole way: valueChanged calls Post, and the bound row writes 65 to the store without
  // the editor being closed.
  slider->setValue(65);
  EXPECT_EQ(AppSettings().ReadInteger(kSection, QStringLiteral("Opacity"), 0), 65);
  // The height comes from DefaultHeight of the registered class.
  EXPECT_EQ(grid.AddRow(QStringLiteral("Fresh"), QStringLiteral("Fresh"), ekPercent)->Height(), 30);
}
