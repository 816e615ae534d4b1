// The vertical property grid, driven through its in-place editors offscreen.
#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "libs/ui/tpropertygrid.h"
#include "libs/ui/tpropgrideditor.h"

namespace {

// Each test gets a fresh grid with two empty categories. General is added first, so tests reach
// its rows through topLevelItem(0) and those of Other through topLevelItem(1); adding another
// category ahead of them would shift those lookups.
class PropertyGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    // The grid is sized and shown before any row exists, so these tests work on a grid that lays
    // its rows out in sight. The out-of-sight cases at the end build their own grids.
    grid.resize(500, 600);
    grid.show();
    grid.setFocus();
    general = grid.AddCategory(QStringLiteral("General"), QStringLiteral("General"));
    other = grid.AddCategory(QStringLiteral("Other"), QStringLiteral("Other"));
  }
  // Focuses the row and answers its editor's input widget.
  template <class W>
  W* Focus(TPropertyRow* row) {
    // A failed EXPECT does not stop the test, so a missing editor, or an input of another widget
    // type, comes back as nullptr. Callers that go on to use the widget check it with ASSERT_TRUE
    // first.
    EXPECT_TRUE(grid.SetFocusedRow(row));
    EXPECT_TRUE(grid.Editor());
    return grid.Editor() ? qobject_cast<W*>(grid.Editor()->Input()) : nullptr;
  }

  TPropertyGrid grid;
  // Rows are handed out as plain pointers that the tests do not delete themselves. After
  // grid.DeleteRow a pointer must not be followed, so later checks look the row up by name.
  TPropertyRow* general = nullptr;
  TPropertyRow* other = nullptr;
};

}  // namespace

TEST_F(PropertyGrid, TextPostsEveryKeystrokeAndKeepsNullApartFromEmpty) {
  TPropertyRow* row = grid.AddRow(QStringLiteral("Title"), QStringLiteral("Title"), ekText, general);
  EXPECT_TRUE(row->IsNull());
  // The spy is made before the editor opens, so a post caused merely by focusing the row would be
  // counted too. The count of 2 below therefore stands for the two keystrokes alone.
  QSignalSpy changed(&grid, &TPropertyGrid::EditValueChanged);
  auto* edit = Focus<QLineEdit>(row);
  ASSERT_TRUE(edit);
  QTest::keyClicks(edit, QStringLiteral("ab"));
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(row->Value().toString(), QStringLiteral("ab"));
  // Two backspaces take "ab" to "a" and then to "". The row then holds an empty string, which
  // differs from the Null it had before anything was typed.
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_FALSE(row->IsNull());
  EXPECT_EQ(row->Value().toString(), QString());

  // A limited row takes no more characters than its limit.
  row->SetMaxLength(3);
  // The input is asked for again after a row setting changes, so the test does not depend on the
  // same widget living through the change.
  edit = qobject_cast<QLineEdit*>(grid.Editor()->Input());
  // The text is empty here, so "a", "b" and "c" fill the limit of 3 and the "d" is dropped.
  QTest::keyClicks(edit, QStringLiteral("abcd"));
  EXPECT_EQ(row->Text(), QStringLiteral("abc"));
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  row->SetMaxLength(0);
  edit = qobject_cast<QLineEdit*>(grid.Editor()->Input());

  // Del clears to Null only where the row allows it.
  QTest::keyClicks(edit, QStringLiteral("x"));
  // Home puts the cursor before the "x", so Del has a character to remove and acts as a plain
  // edit: the result is an empty text, not Null.
  QTest::keyClick(edit, Qt::Key_Home);
  QTest::keyClick(edit, Qt::Key_Delete);
  EXPECT_FALSE(row->IsNull());
  EXPECT_EQ(row->Text(), QString());
  row->SetClearOnDelete(true);
  edit = qobject_cast<QLineEdit*>(grid.Editor()->Input());
  QTest::keyClicks(edit, QStringLiteral("y"));
  // After typing "y" the cursor stands at the end, where Del has nothing to its right to remove.
  // The emptied text and the Null can therefore only come from the clear-on-delete setting.
  QTest::keyClick(edit, Qt::Key_Delete);
  EXPECT_TRUE(row->IsNull());
  EXPECT_EQ(edit->text(), QString());
}

TEST_F(PropertyGrid, CheckRowsPostTheirValues) {
  TPropertyRow* check = grid.AddRow(QStringLiteral("Flag"), QStringLiteral("Flag"), ekCheck, general);
  // The row stores these two texts in place of a bool, so ticking the box posts "True" and
  // unticking it posts "False".
  check->SetCheckValues(QStringLiteral("True"), QStringLiteral("False"));
  auto* box = Focus<QCheckBox>(check);
  ASSERT_TRUE(box);
  EXPECT_FALSE(box->isChecked());  // Null shows unchecked
  box->click();
  EXPECT_EQ(check->Value().toString(), QStringLiteral("True"));
  box->click();
  EXPECT_EQ(check->Value().toString(), QStringLiteral("False"));
  // The value is set from code while the editor is open, so this also shows that the open box
  // follows its row.
  check->SetValue(QStringLiteral("true"));  // any letter case reads checked
  EXPECT_TRUE(box->isChecked());

  TPropertyRow* three = grid.AddRow(QStringLiteral("Three"), QStringLiteral("Three"), ekCheck3, general);
  // No check values are given here, so the row works with real bools; the third state of the box
  // stands for Null.
  three->SetValue(true);
  auto* tri = Focus<QCheckBox>(three);
  ASSERT_TRUE(tri);
  EXPECT_TRUE(tri->isTristate());
  tri->setCheckState(Qt::PartiallyChecked);
  EXPECT_TRUE(three->IsNull());
  tri->setCheckState(Qt::Unchecked);
  EXPECT_EQ(three->Value(), QVariant(false));
  // QVariant compares numbers across types, so an int 0 would also equal false. The type is
  // checked separately to be sure that a bool was posted.
  EXPECT_EQ(three->Value().typeId(), QMetaType::Bool);
}

// A check box row is ticked by one click on its mark, whether the row had the focus or not,
// and the open editor covers the cell so that its box is the only one drawn.
TEST_F(PropertyGrid, OneClickTicksACheckRowAndOneBoxIsDrawn) {
  TPropertyRow* text = grid.AddRow(QStringLiteral("Name"), QStringLiteral("Name"), ekText, general);
  TPropertyRow* flag = grid.AddRow(QStringLiteral("Flag"), QStringLiteral("Flag"), ekCheck, general);
  flag->SetCheckValues(QStringLiteral("True"), QStringLiteral("False"));
  TPropertyRow* locked = grid.AddRow(QStringLiteral("Locked"), QStringLiteral("Locked"), ekCheck, general);
  locked->SetValue(true);
  locked->SetReadOnly(true);
  QTreeWidget* tree = grid.Tree();
  // Answers a point 9 pixels into the value column, at the middle of the row's height. It looks
  // under topLevelItem(0), so it serves only rows directly in General.
  const auto markOf = [&](TPropertyRow* row) {
    const QRect cell = tree->visualItemRect(tree->topLevelItem(0)->child(row->Index()));
    return QPoint(grid.HeaderWidth() + 9, cell.center().y());
  };
  // As the window system does: the click goes to the widget under the point (an open editor).
  const auto click = [&](TPropertyRow* row) {
    // The point is worked out again for each click. childAt finds the open editor's widget if one
    // covers the point; otherwise the viewport takes the click, and mapFrom turns the point into
    // the target's own coordinates.
    const QPoint at = markOf(row);
    QWidget* target = tree->viewport()->childAt(at);
    if (!target) target = tree->viewport();
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(tree->viewport(), at));
  };
  // Focus starts on the text row so that the check row has no editor when it is first clicked.
  ASSERT_TRUE(grid.SetFocusedRow(text));

  click(flag);  // the row had no editor: the click opens it and ticks the box
  EXPECT_EQ(grid.FocusedRow(), flag);
  EXPECT_EQ(flag->Value().toString(), QStringLiteral("True"));
  ASSERT_TRUE(grid.Editor());
  // Without this the editor could still have the place it was created with, and the geometry check
  // below would compare against a cell not yet laid out.
  QApplication::processEvents();  // the tree's delayed layout places the editor
  const QRect cell = tree->visualRect(tree->indexAt(markOf(flag)));
  EXPECT_EQ(cell.left(), grid.HeaderWidth());
  EXPECT_EQ(grid.Editor()->geometry(), cell);  // the cell's own mark is under it
  EXPECT_TRUE(qobject_cast<QCheckBox*>(grid.Editor()->Input())->isChecked());

  // The value goes from True to False and back, one change a click. If both the tree and the box
  // handled the same click, the two changes would cancel out and the value would stay put.
  click(flag);  // the editor is open: the click lands on its box
  EXPECT_EQ(flag->Value().toString(), QStringLiteral("False"));
  click(flag);
  EXPECT_EQ(flag->Value().toString(), QStringLiteral("True"));

  // The first click opens the editor of the read-only row and the second lands on that open
  // editor; neither way may change the value.
  click(locked);  // a read-only row is focused and keeps its value
  EXPECT_EQ(grid.FocusedRow(), locked);
  EXPECT_EQ(locked->Value(), QVariant(true));
  click(locked);
  EXPECT_EQ(locked->Value(), QVariant(true));

  // A press on the caption focuses the row without ticking it.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(20, markOf(flag).y()));
  // The press was 20 pixels from the left, inside the caption column, so the flag keeps the True
  // it had from the last click.
  EXPECT_EQ(flag->Value().toString(), QStringLiteral("True"));
}

TEST_F(PropertyGrid, NumbersAndSpinsKeepTheirBounds) {
  // An ekNumber row is edited as text in a line edit, so its bounds are applied while typing.
  TPropertyRow* number = grid.AddRow(QStringLiteral("Ratio"), QStringLiteral("Ratio"), ekNumber, general);
  number->SetMin(1);
  number->SetMax(10);
  auto* edit = Focus<QLineEdit>(number);
  ASSERT_TRUE(edit);
  QTest::keyClicks(edit, QStringLiteral("2.5"));
  EXPECT_DOUBLE_EQ(number->Value().toDouble(), 2.5);
  edit->clear();
  // The "5" is within 1 to 10 and is posted. Adding the "0" would make 50, so that key is refused
  // and the value stays 5.
  QTest::keyClicks(edit, QStringLiteral("50"));  // above the maximum: not taken
  EXPECT_DOUBLE_EQ(number->Value().toDouble(), 5.0);
  edit->selectAll();
  // An emptied number row becomes Null, unlike a text row, which keeps an empty string.
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_TRUE(number->IsNull());

  TPropertyRow* spin = grid.AddRow(QStringLiteral("Count"), QStringLiteral("Count"), ekSpin, general);
  spin->SetMin(0);
  spin->SetMax(99);
  auto* box = Focus<QSpinBox>(spin);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->maximum(), 99);
  // The spin box itself cuts 150 down to its maximum, so 99 is posted, and one step down from
  // there gives 98.
  box->setValue(150);
  EXPECT_EQ(spin->Value(), QVariant(99));
  QTest::keyClick(box, Qt::Key_Down);
  EXPECT_EQ(spin->Value(), QVariant(98));
}

TEST_F(PropertyGrid, ListsFontsAndColours) {
  TPropertyRow* fixed = grid.AddRow(QStringLiteral("Mode"), QStringLiteral("Mode"), ekList, general);
  fixed->SetItems({QStringLiteral("Tabs"), QStringLiteral("Pills")});
  fixed->SetDropDownRows(12);
  auto* combo = Focus<QComboBox>(fixed);
  ASSERT_TRUE(combo);
  EXPECT_FALSE(combo->isEditable());
  EXPECT_EQ(combo->maxVisibleItems(), 12);
  combo->setCurrentIndex(1);
  // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
  // emits it by hand to stand for picking "Pills" from the list.
  emit combo->activated(1);
  EXPECT_EQ(fixed->Text(), QStringLiteral("Pills"));

  TPropertyRow* editable = grid.AddRow(QStringLiteral("Page"), QStringLiteral("Page"), ekEditList, general);
  editable->SetItems({QStringLiteral("List Page"), QStringLiteral("View Page")});
  auto* free = Focus<QComboBox>(editable);
  ASSERT_TRUE(free);
  // "My page" is not among the items: the list of an ekEditList row only offers choices and does
  // not limit what can be typed.
  QTest::keyClicks(free->lineEdit(), QStringLiteral("My page"));
  EXPECT_EQ(editable->Text(), QStringLiteral("My page"));

  TPropertyRow* font = grid.AddRow(QStringLiteral("Font"), QStringLiteral("Font"), ekFont, general);
  auto* fonts = Focus<QFontComboBox>(font);
  ASSERT_TRUE(fonts);
  // The machine running the test may offer no fonts at all, in which case there is nothing to
  // choose and the check is skipped.
  if (fonts->count() > 0) {
    fonts->setCurrentIndex(0);
    emit fonts->activated(0);
    EXPECT_EQ(font->Text(), fonts->currentFont().family());
  }

  TPropertyRow* colour = grid.AddRow(QStringLiteral("Primary"), QStringLiteral("Primary"), ekColor, general);
  colour->SetNullColorText(QStringLiteral("inherit"));
  colour->SetClearOnDelete(true);
  // The colour row is the fourth one added to General, hence child(3), and column 1 holds the
  // value. The text for Null shows in the cell before any editor has been opened.
  EXPECT_EQ(grid.Tree()->topLevelItem(0)->child(3)->text(1), QStringLiteral("inherit"));
  QSignalSpy custom(&grid, &TPropertyGrid::CustomColorRequested);
  auto* colours = Focus<QComboBox>(colour);
  ASSERT_TRUE(colours);
  // What is typed is posted in one form, "#" and upper-case hex digits, so "#ff0000" becomes
  // "#FF0000" and the colour name "navy" below becomes "#000080".
  QTest::keyClicks(colours->lineEdit(), QStringLiteral("#ff0000"));
  EXPECT_EQ(colour->Text(), QStringLiteral("#FF0000"));
  colours->lineEdit()->clear();
  QTest::keyClicks(colours->lineEdit(), QStringLiteral("navy"));
  EXPECT_EQ(colour->Text(), QStringLiteral("#000080"));
  QTest::keyClick(colours->lineEdit(), Qt::Key_Delete);
  EXPECT_TRUE(colour->IsNull());
  // The colour row has a button although no button count was set. Pressing it only emits
  // CustomColorRequested, leaving the choice of a colour to whoever listens.
  ASSERT_EQ(grid.Editor()->Buttons().size(), 1);
  grid.Editor()->Buttons()[0]->click();
  EXPECT_EQ(custom.count(), 1);
}

// A memo does not post on each keystroke as a text row does. Its text reaches the row when the
// editing ends, here by Return, since the row does not want returns, or by leaving the row.
TEST_F(PropertyGrid, MemoPostsWhenEditingEnds) {
  TPropertyRow* memo = grid.AddRow(QStringLiteral("Notes"), QStringLiteral("Notes"), ekMemo, general);
  TPropertyRow* next = grid.AddRow(QStringLiteral("Next"), QStringLiteral("Next"), ekText, general);
  EXPECT_EQ(memo->Height(), 75);
  memo->SetMemoWantsReturns(false);
  QSignalSpy changed(&grid, &TPropertyGrid::EditValueChanged);
  QSignalSpy edited(&grid, &TPropertyGrid::Edited);
  auto* text = Focus<QPlainTextEdit>(memo);
  ASSERT_TRUE(text);
  // The row keeps its own height with the editor open and after it.
  QTreeWidgetItem* item = grid.Tree()->topLevelItem(0)->child(0);
  // Two pixels of slack are allowed, as the item's rectangle need not match the row's height
  // exactly.
  EXPECT_NEAR(grid.Tree()->visualItemRect(item).height(), 75, 2);
  QTest::keyClicks(text, QStringLiteral("one"));
  QTest::keyClick(text, Qt::Key_Return);  // leaves no line break in the text
  // Three letters and a Return make one post. Had each keystroke posted, the count would already
  // be 3 before the Return.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(memo->Text(), QStringLiteral("one"));
  ASSERT_TRUE(grid.SetFocusedRow(next));
  // Edited is reported once, after the focus has left the row, and carries the row that was left
  // rather than the one entered.
  EXPECT_EQ(edited.count(), 1);
  EXPECT_EQ(edited[0][0].value<TPropertyRow*>(), memo);
  EXPECT_NEAR(grid.Tree()->visualItemRect(item).height(), 75, 2);
}

TEST_F(PropertyGrid, ButtonsAndReadOnlyRows) {
  TPropertyRow* one = grid.AddRow(QStringLiteral("Caption"), QStringLiteral("Caption"), ekButtonText, general);
  one->SetButtonCount(1);
  TPropertyRow* two = grid.AddRow(QStringLiteral("Labels"), QStringLiteral("Labels"), ekButtonText, general);
  two->SetButtonCount(2);
  QSignalSpy clicked(&grid, &TPropertyGrid::ButtonClicked);
  // Focus is called only to open the editor here; its answer is not needed, because the buttons
  // belong to the editor and not to its input.
  Focus<QLineEdit>(one);
  ASSERT_EQ(grid.Editor()->Buttons().size(), 1);
  Focus<QLineEdit>(two);
  ASSERT_EQ(grid.Editor()->Buttons().size(), 2);
  // The signal carries the row and the button's index counted from 0, so the second button reports
  // 1.
  grid.Editor()->Buttons()[1]->click();
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked[0][0].value<TPropertyRow*>(), two);
  EXPECT_EQ(clicked[0][1].toInt(), 1);

  TPropertyRow* fixed = grid.AddRow(QStringLiteral("Sort"), QStringLiteral("Sort"), ekButtonText, general);
  fixed->SetButtonCount(1);
  fixed->SetReadOnly(true);
  // Read-only stops the user's typing, not the program: SetValue still goes through.
  fixed->SetValue(QStringLiteral("Name ASC"));
  auto* edit = Focus<QLineEdit>(fixed);
  ASSERT_TRUE(edit);
  EXPECT_TRUE(edit->isReadOnly());
  QTest::keyClicks(edit, QStringLiteral("zz"));
  EXPECT_EQ(fixed->Text(), QStringLiteral("Name ASC"));
  grid.Editor()->Buttons()[0]->click();  // the button still works
  // The count covers both rows: one click on the second button of Labels and one on this row's
  // button.
  EXPECT_EQ(clicked.count(), 2);

  // A row the caller does not let edit opens read-only; a disabled branch too.
  TPropertyRow* na = grid.AddRow(QStringLiteral("Na"), QStringLiteral("Na"), ekCheck, other);
  // The hook is asked when an editor opens. The new row is still Null, so it answers false and the
  // check box comes up disabled.
  grid.OnEditing = [](TPropertyRow* row) { return !row->IsNull(); };
  auto* box = Focus<QCheckBox>(na);
  ASSERT_TRUE(box);
  EXPECT_FALSE(box->isEnabled());
  // The hook is taken away before the branch is switched, so the last check holds only if the open
  // editor works out its read-only state anew when its category is enabled again.
  grid.OnEditing = nullptr;
  other->SetEnabled(false);
  // The row's own setting was not touched: a row counts as disabled when its category is, and the
  // open editor follows at once.
  EXPECT_FALSE(na->Enabled());
  EXPECT_TRUE(grid.Editor()->ReadOnly());
  other->SetEnabled(true);
  EXPECT_FALSE(grid.Editor()->ReadOnly());
}

TEST_F(PropertyGrid, RowsAreHiddenShownAndMovedAtRunTime) {
  TPropertyRow* a = grid.AddRow(QStringLiteral("A"), QStringLiteral("A"), ekText, general);
  TPropertyRow* b = grid.AddRow(QStringLiteral("B"), QStringLiteral("B"), ekText, general);
  TPropertyRow* c = grid.AddRow(QStringLiteral("C"), QStringLiteral("C"), ekText, other);
  a->SetVisible(false);
  // A hidden row keeps its item in the tree, so child indexes do not shift when rows are hidden or
  // shown.
  EXPECT_TRUE(grid.Tree()->topLevelItem(0)->child(0)->isHidden());
  a->SetVisible(true);
  EXPECT_FALSE(grid.Tree()->topLevelItem(0)->child(0)->isHidden());

  b->SetValue(QStringLiteral("kept"));
  Focus<QLineEdit>(b);
  // Position 0 puts B ahead of C in its new category. The move happens while B's editor is open,
  // which is the case the checks below are about.
  b->MoveTo(other, 0);
  EXPECT_EQ(b->Parent(), other);
  EXPECT_EQ(other->Children(), (QList<TPropertyRow*>{b, c}));
  EXPECT_EQ(general->Children(), (QList<TPropertyRow*>{a}));
  EXPECT_EQ(b->Text(), QStringLiteral("kept"));
  ASSERT_TRUE(grid.Editor());  // the focused row keeps its editor
  EXPECT_EQ(grid.Editor()->Row(), b);

  // Hiding a category closes the editor of its row, posting what it held.
  TPropertyRow* memo = grid.AddRow(QStringLiteral("M"), QStringLiteral("M"), ekMemo, other);
  // A memo holds its text back until editing ends, so nothing has been posted when the category is
  // hidden. Closing the editor without posting would lose "note".
  QTest::keyClicks(Focus<QPlainTextEdit>(memo), QStringLiteral("note"));
  other->SetVisible(false);
  EXPECT_FALSE(grid.Editor());
  EXPECT_EQ(memo->Text(), QStringLiteral("note"));
  other->SetVisible(true);
  grid.DeleteRow(memo);

  c->SetVisible(false);
  c->MoveTo(general);  // hidden stays hidden after a move
  EXPECT_TRUE(grid.Tree()->topLevelItem(0)->child(1)->isHidden());
  // Rows lists each category followed by its rows, hidden ones included. MoveTo without a position
  // put C at the end of General, after A.
  EXPECT_EQ(grid.Rows(), (QList<TPropertyRow*>{general, a, c, other, b}));

  // Deleting a category takes its rows along, so B goes with Other. General, A and the hidden C
  // remain, which makes 3.
  grid.DeleteRow(other);
  EXPECT_EQ(grid.RowByName(QStringLiteral("B")), nullptr);
  EXPECT_FALSE(grid.Editor());
  EXPECT_EQ(grid.RowCount(), 3);
}

TEST_F(PropertyGrid, ValidateStepRefusesAndKeepsTheEditorOpen) {
  TPropertyRow* name = grid.AddRow(QStringLiteral("FileName"), QStringLiteral("File"), ekEditList, general);
  TPropertyRow* next = grid.AddRow(QStringLiteral("Next"), QStringLiteral("Next"), ekText, general);
  name->SetValue(QStringLiteral("own"));
  // Refuses any value that starts with "x" and hands back the reason through message; everything
  // else, the empty text included, is accepted.
  grid.OnValidate = [](TPropertyRow*, const QVariant& value, QString& message) {
    if (value.toString().startsWith(u'x')) {
      message = QStringLiteral("refused");
      return false;
    }
    return true;
  };
  QSignalSpy refused(&grid, &TPropertyGrid::ValidationRefused);
  QSignalSpy changed(&grid, &TPropertyGrid::EditValueChanged);
  auto* combo = Focus<QComboBox>(name);
  ASSERT_TRUE(combo);
  // This sets the value the row falls back on. The row held "own", and the accepted "" replaces it
  // before the refused typing starts.
  combo->lineEdit()->clear();  // posts "" (accepted)
  QTest::keyClicks(combo->lineEdit(), QStringLiteral("x1"));
  // At least one refusal is asked for, not an exact number, since "x" and "x1" are both refusable
  // and may each be reported.
  EXPECT_GE(refused.count(), 1);
  EXPECT_EQ(refused.last()[1].toString(), QStringLiteral("refused"));
  // After a refusal the row and its editor differ on purpose: the row keeps the last accepted
  // value, "", while the editor still shows "x1" for the user to correct.
  EXPECT_EQ(name->Text(), QString());
  EXPECT_EQ(grid.EditorValue().toString(), QStringLiteral("x1"));

  // Leaving the row has to post the editor's text first. That is refused, so SetFocusedRow answers
  // false and nothing moves.
  EXPECT_FALSE(grid.SetFocusedRow(next));
  EXPECT_EQ(grid.FocusedRow(), name);
  // A move by the tree itself is turned back too.
  grid.Tree()->setCurrentItem(grid.Tree()->topLevelItem(0)->child(1));
  EXPECT_EQ(grid.FocusedRow(), name);
  ASSERT_TRUE(grid.Editor());
  EXPECT_EQ(grid.EditorValue().toString(), QStringLiteral("x1"));

  QTest::keyClick(combo->lineEdit(), Qt::Key_Escape);  // abandons the change
  // Escape puts the row's accepted value back into the editor. With no refused text left, the same
  // move that failed above now succeeds.
  EXPECT_EQ(grid.EditorValue().toString(), QString());
  EXPECT_TRUE(grid.SetFocusedRow(next));
  EXPECT_EQ(grid.FocusedRow(), next);
}

TEST_F(PropertyGrid, NamesAreUniqueIdentifiers) {
  // Rows added without a category stand at the top level. A name may begin with an underscore, but
  // not with a digit, and may not contain a blank; categories follow the same rule.
  grid.AddRow(QStringLiteral("_1"), QStringLiteral("One"), ekText);
  EXPECT_THROW(grid.AddRow(QStringLiteral("_1"), QStringLiteral("Again"), ekText), EPropertyGridError);
  EXPECT_THROW(grid.AddRow(QStringLiteral("1st"), QStringLiteral("Digit"), ekText), EPropertyGridError);
  EXPECT_THROW(grid.AddCategory(QStringLiteral("Has blank"), QStringLiteral("x")), EPropertyGridError);
  // An empty name is exempt from the uniqueness rule, so several rows may have none. Such rows can
  // be found by their caption instead.
  EXPECT_NO_THROW(grid.AddRow(QString(), QStringLiteral("Unnamed"), ekText));
  EXPECT_NO_THROW(grid.AddRow(QString(), QStringLiteral("Unnamed too"), ekText));
  EXPECT_EQ(grid.RowByCaption(QStringLiteral("Unnamed too"))->Name(), QString());
}

TEST_F(PropertyGrid, ClickOnARowPictureIsReported) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::red);
  grid.SetImages({QIcon(pixmap)});
  TPropertyRow* row = grid.AddRow(QStringLiteral("P"), QStringLiteral("Picture"), ekText, general);
  row->SetImageIndex(0);
  QSignalSpy clicked(&grid, &TPropertyGrid::RowImageClicked);
  const QRect rect = grid.Tree()->visualItemRect(grid.Tree()->topLevelItem(0)->child(0));
  // Eight pixels in from the row's left edge is on the 16-pixel picture; 120 pixels, in the second
  // click, is past it and must add no signal.
  QTest::mouseClick(grid.Tree()->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 8, rect.center().y()));
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked[0][0].value<TPropertyRow*>(), row);
  QTest::mouseClick(grid.Tree()->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 120, rect.center().y()));
  EXPECT_EQ(clicked.count(), 1);
}

TEST_F(PropertyGrid, NullSpinShowsEmptyAndTakesATypedZero) {
  TPropertyRow* spin = grid.AddRow(QStringLiteral("Count"), QStringLiteral("Count"), ekSpin, general);
  auto* box = Focus<QSpinBox>(spin);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text(), QString());  // Null is not shown as 0
  QSignalSpy changed(&grid, &TPropertyGrid::EditValueChanged);
  // A plain QSpinBox starts at 0 and signals only when its number changes, so a 0 typed into an
  // empty box could pass unnoticed. It has to be posted, and only once.
  QTest::keyClicks(box, QStringLiteral("0"));
  EXPECT_EQ(spin->Value(), QVariant(0));
  EXPECT_EQ(changed.count(), 1);
  // The text becomes "07", which reads as 7.
  QTest::keyClicks(box, QStringLiteral("7"));
  EXPECT_EQ(spin->Value(), QVariant(7));
  EXPECT_EQ(changed.count(), 2);
  QTest::keyClick(box, Qt::Key_Up);
  EXPECT_EQ(spin->Value(), QVariant(8));
  EXPECT_EQ(changed.count(), 3);
  spin->SetClearOnDelete(true);
  box = qobject_cast<QSpinBox*>(grid.Editor()->Input());
  QTest::keyClick(box, Qt::Key_Delete);
  EXPECT_TRUE(spin->IsNull());
  EXPECT_EQ(box->text(), QString());
  // Emptying the text by hand is Null too.
  spin->SetValue(5);
  // The value 5 was set from code, so the box has a number to remove; emptying it gives Null, not
  // 0.
  box->selectAll();
  QTest::keyClick(box, Qt::Key_Backspace);
  EXPECT_TRUE(spin->IsNull());
  // Losing the focus does not bring a number back into the empty box.
  QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
  // A spin box may tidy up its text when it loses the focus, which could put the last number back.
  // The event is sent straight to the box, so no other row takes part.
  QApplication::sendEvent(box, &focusOut);
  EXPECT_EQ(box->text(), QString());
  EXPECT_TRUE(spin->IsNull());
  // The editor answers Null as an invalid QVariant, so callers can tell it from a 0.
  EXPECT_FALSE(grid.EditorValue().isValid());
}

TEST_F(PropertyGrid, MovesThatWouldLoseRowsOrTheirEditorAreSafe) {
  TPropertyRow* inner = grid.AddCategory(QStringLiteral("Inner"), QStringLiteral("Inner"), general);
  TPropertyRow* a = grid.AddRow(QStringLiteral("A"), QStringLiteral("A"), ekText, inner);
  // A category cannot go under itself or under its own rows.
  general->MoveTo(inner);
  // The row lies two levels below General, so the grid has to look at the whole chain of parents
  // and not just the direct one. Both moves are ignored without an exception.
  general->MoveTo(a);
  EXPECT_EQ(general->Parent(), nullptr);
  EXPECT_EQ(inner->Parent(), general);
  EXPECT_EQ(grid.Rows(), (QList<TPropertyRow*>{general, inner, a, other}));

  // Moving the branch that holds the open editor leaves the grid with a live editor.
  a->SetValue(QStringLiteral("kept"));
  Focus<QLineEdit>(a);
  // The QPointer turns null if the editor is destroyed, so the test can tell afterwards whether
  // the old editor was kept or replaced.
  QPointer<TPropGridEditor> before = grid.Editor();
  inner->MoveTo(other);
  // An editor given up with deleteLater lives on until the event loop deletes it. Running those
  // deletions now keeps a doomed editor from passing as a live one in the checks below.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(a->Parent(), inner);
  EXPECT_EQ(inner->Parent(), other);
  ASSERT_TRUE(grid.Editor());
  // Either outcome is fine, the same editor kept or the old one gone. An old editor still alive
  // beside a new one is not.
  EXPECT_TRUE(before.isNull() || before == grid.Editor());
  EXPECT_EQ(grid.Editor()->Row(), a);
  auto* edit = qobject_cast<QLineEdit*>(grid.Editor()->Input());
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->text(), QStringLiteral("kept"));
  // The typed character shows that the editor is still tied to its row after the move, not merely
  // drawn in the right place.
  QTest::keyClicks(edit, QStringLiteral("!"));
  EXPECT_EQ(a->Text(), QStringLiteral("kept!"));
}

TEST_F(PropertyGrid, ChoosingFromAListPostsOnce) {
  TPropertyRow* editable = grid.AddRow(QStringLiteral("Page"), QStringLiteral("Page"), ekEditList, general);
  editable->SetItems({QStringLiteral("List Page"), QStringLiteral("View Page")});
  auto* combo = Focus<QComboBox>(editable);
  ASSERT_TRUE(combo);
  QSignalSpy changed(&grid, &TPropertyGrid::EditValueChanged);
  combo->setCurrentIndex(1);
  // In an editable combo box setCurrentIndex already changes the text, and activated then
  // announces the same choice again. The two together may make only one post.
  emit combo->activated(1);
  EXPECT_EQ(editable->Text(), QStringLiteral("View Page"));
  EXPECT_EQ(changed.count(), 1);
}

namespace {
// Counts the paint events of a widget and everything inside it.
class TPaintCounter : public QObject {
 public:
  // The filter sits on the application rather than on the widget, so it also sees paints of child
  // widgets, including ones created later such as an editor. The widget is not owned and must
  // outlive the counter.
  explicit TPaintCounter(QWidget* AWidget) : FWidget(AWidget) { qApp->installEventFilter(this); }
  ~TPaintCounter() override { qApp->removeEventFilter(this); }
  int Count = 0;

 protected:
  bool eventFilter(QObject* AObject, QEvent* AEvent) override {
    // isWidgetType is tested first because the cast to QWidget below it is valid only for widgets;
    // the application's filter sees events of other objects too.
    if (AEvent->type() == QEvent::Paint && AObject->isWidgetType() &&
        (AObject == FWidget || FWidget->isAncestorOf(static_cast<QWidget*>(AObject))))
      ++Count;
    // Events are only counted and then passed on, so painting goes ahead as usual.
    return false;
  }

 private:
  QWidget* FWidget;
};

// Lets the delayed layouts and paints of the tree run.
void Settle() {
  // Handling one round of events can post more, such as a paint after a layout, so a single pass
  // might stop too early.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}
}  // namespace

TEST_F(PropertyGrid, AnUpdateShowsItsChangesAtItsEndAndDrawsNothingWhenNothingChanged) {
  TPropertyRow* a = grid.AddRow(QStringLiteral("A"), QStringLiteral("A"), ekText, general);
  TPropertyRow* b = grid.AddRow(QStringLiteral("B"), QStringLiteral("B"), ekCheck, other);
  TPropertyRow* c = grid.AddRow(QStringLiteral("C"), QStringLiteral("C"), ekList, other);
  a->SetValue(QStringLiteral("one"));
  b->SetValue(true);
  c->SetItems({QStringLiteral("x"), QStringLiteral("y")});
  c->SetValue(QStringLiteral("x"));
  // Lets the drawing caused by filling the grid finish first; otherwise it would be counted as
  // paints of the unchanged update below.
  Settle();
  QTreeWidgetItem* itemA = grid.Tree()->topLevelItem(0)->child(0);
  QTreeWidgetItem* itemB = grid.Tree()->topLevelItem(1)->child(0);

  // The same values, states and choices again: nothing is laid out or drawn.
  {
    // This counter lives only in its own block, so its zero is checked before the second counter
    // starts from 0 for the real changes.
    TPaintCounter paints(&grid);
    grid.BeginUpdate();
    a->SetValue(QStringLiteral("one"));
    b->SetValue(true);
    c->SetItems({QStringLiteral("x"), QStringLiteral("y")});
    c->SetValue(QStringLiteral("x"));
    other->SetEnabled(true);
    other->SetExpanded(true);
    a->SetVisible(true);
    grid.EndUpdate();
    Settle();
    EXPECT_EQ(paints.Count, 0);
  }

  // Changes inside nested updates show when the outer one ends; a row deleted in between is
  // simply gone.
  TPaintCounter paints(&grid);
  grid.BeginUpdate();
  grid.BeginUpdate();
  a->SetValue(QStringLiteral("two"));
  other->SetEnabled(false);
  c->SetValue(QStringLiteral("y"));
  // The row has a change waiting when it is deleted. The end of the update must drop that change
  // rather than reach for a row that no longer exists.
  grid.DeleteRow(c);
  grid.EndUpdate();
  grid.EndUpdate();
  // This is read before Settle: the items carry the new text and colours as soon as the outer
  // update ends, while the painting itself follows with the events.
  EXPECT_EQ(itemA->text(1), QStringLiteral("two"));
  // B was not changed itself; it is greyed because its category was disabled during the update.
  EXPECT_EQ(itemB->foreground(1).color(), grid.Tree()->palette().color(QPalette::Disabled, QPalette::Text));
  EXPECT_EQ(grid.RowByName(QStringLiteral("C")), nullptr);
  Settle();
  EXPECT_GT(paints.Count, 0);
}

namespace {

// Categories (one nested, one moved and one deleted after their rows came), rows of several
// kinds and heights, a hidden row and values set after the rows were made.
void FillGrid(TPropertyGrid& AGrid) {
  TPropertyRow* general = AGrid.AddCategory(QStringLiteral("General"), QStringLiteral("General"));
  TPropertyRow* inner = AGrid.AddCategory(QStringLiteral("Inner"), QStringLiteral("Inner"), general);
  TPropertyRow* look = AGrid.AddCategory(QStringLiteral("Look"), QStringLiteral("Look"));
  TPropertyRow* gone = AGrid.AddCategory(QStringLiteral("Gone"), QStringLiteral("Gone"));
  AGrid.AddRow(QStringLiteral("Name"), QStringLiteral("Name"), ekText, general)->SetValue(QStringLiteral("demo"));
  AGrid.AddRow(QStringLiteral("Show"), QStringLiteral("Show"), ekCheck, inner)->SetValue(true);
  TPropertyRow* list = AGrid.AddRow(QStringLiteral("Kind"), QStringLiteral("Kind"), ekList, inner);
  list->SetItems({QStringLiteral("a"), QStringLiteral("b")});
  list->SetValue(QStringLiteral("b"));
  TPropertyRow* memo = AGrid.AddRow(QStringLiteral("Note"), QStringLiteral("Note"), ekMemo, look);
  memo->SetHeight(60);
  memo->SetValue(QStringLiteral("two\nlines"));
  AGrid.AddRow(QStringLiteral("Color"), QStringLiteral("Color"), ekColor, look)->SetValue(QStringLiteral("#336699"));
  AGrid.AddRow(QStringLiteral("Hidden"), QStringLiteral("Hidden"), ekText, look)->SetVisible(false);
  AGrid.AddRow(QStringLiteral("Lost"), QStringLiteral("Lost"), ekText, gone);
  // A null parent means the top level, so Look and its rows move ahead of General and the first
  // item of the tree becomes Look.
  look->MoveTo(nullptr, 0);
  AGrid.DeleteRow(gone);
  // Disabled last, when its rows and the nested Inner already exist, so the state has to reach
  // rows made earlier.
  general->SetEnabled(false);
}

// Every row's item, in the tree's order.
QList<QTreeWidgetItem*> Items(const TPropertyGrid& AGrid) {
  QList<QTreeWidgetItem*> items;
  // The iterator goes through the tree depth first and includes hidden items. The pointers belong
  // to the tree and hold only while its grid lives and keeps those rows.
  for (QTreeWidgetItemIterator it(AGrid.Tree()); *it; ++it) items << *it;
  return items;
}

}  // namespace

// A grid filled while out of sight is laid out when it is shown: it looks as one filled in
// sight, row for row.
TEST(PropertyGridOutOfSight, LooksAsOneFilledInSight) {
  TPropertyGrid seen, unseen;
  // Both grids get the same size, since rectangles and pictures can be compared only then.
  for (TPropertyGrid* grid : {&seen, &unseen}) grid->resize(400, 400);
  seen.show();
  FillGrid(seen);
  FillGrid(unseen);
  unseen.show();
  Settle();
  const QList<QTreeWidgetItem*> seenItems = Items(seen), unseenItems = Items(unseen);
  // The loop indexes both lists by the same number, so the test must stop here if their lengths
  // differ.
  ASSERT_EQ(seenItems.size(), unseenItems.size());
  for (int i = 0; i < seenItems.size(); ++i) {
    EXPECT_EQ(unseenItems[i]->text(0), seenItems[i]->text(0)) << i;
    EXPECT_EQ(unseenItems[i]->isFirstColumnSpanned(), seenItems[i]->isFirstColumnSpanned()) << i;
    for (int column : {0, 1})
      EXPECT_EQ(unseen.Tree()->visualRect(unseen.Tree()->indexFromItem(unseenItems[i], column)),
                seen.Tree()->visualRect(seen.Tree()->indexFromItem(seenItems[i], column)))
          << i << ' ' << column;
  }
  // The comparison above would also pass if neither grid spanned its categories. Checking the
  // first item, Look, rules that out.
  EXPECT_TRUE(seenItems[0]->isFirstColumnSpanned());  // the category rows span
  // The pictures are compared as well, to catch differences in colour, text or grid lines that
  // equal rectangles would not show.
  EXPECT_EQ(unseen.grab().toImage(), seen.grab().toImage());
}

// A grid never shown, asked where its rows are, measures them as it shows them (with their
// grid lines).
TEST(PropertyGridOutOfSight, RowsAskedForUnseenStandWhereTheyAreShown) {
  TPropertyGrid seen, unseen;
  for (TPropertyGrid* grid : {&seen, &unseen}) grid->resize(400, 400);
  seen.show();
  FillGrid(seen);
  FillGrid(unseen);
  Settle();
  const QList<QTreeWidgetItem*> seenItems = Items(seen), unseenItems = Items(unseen);
  ASSERT_EQ(seenItems.size(), unseenItems.size());
  for (int i = 0; i < seenItems.size(); ++i) {
    // Asking for the rectangle has to bring about the layout by itself, as this grid has had no
    // show event to do it.
    const QRect unseenRect = unseen.Tree()->visualItemRect(unseenItems[i]);
    const QRect seenRect = seen.Tree()->visualItemRect(seenItems[i]);
    EXPECT_EQ(unseenRect.top(), seenRect.top()) << i;
    EXPECT_EQ(unseenRect.height(), seenRect.height()) << i;
  }
  // Confirms that measuring the rows did not bring the grid on screen, which would make the
  // comparison meaningless.
  EXPECT_FALSE(unseen.isVisible());
}

// A row added and focused out of sight is in view when the grid is shown again.
TEST(PropertyGridOutOfSight, ARowFocusedUnseenIsInViewWhenShown) {
  TPropertyGrid grid;
  grid.resize(300, 150);
  QList<TPropertyRow*> rows;
  const auto add = [&](int ACount) {
    for (int i = 0; i < ACount; ++i) {
      // The number comes from the rows made so far, so the second call goes on from Row3 and names
      // stay unique.
      const int n = rows.size();
      rows << grid.AddRow(QStringLiteral("Row%1").arg(n), QStringLiteral("Row %1").arg(n), ekText);
    }
  };
  add(3);
  grid.show();
  Settle();
  grid.hide();
  // Makes 40 rows in a grid 150 pixels high, so the last one lies far below the view unless the
  // grid scrolls to it.
  add(37);
  Settle();
  // The row is focused while the grid is hidden, so bringing it into view has to be made good when
  // the grid is shown.
  ASSERT_TRUE(grid.SetFocusedRow(rows.last()));
  grid.show();
  Settle();
  const QRect rect = grid.Tree()->visualItemRect(grid.Tree()->topLevelItem(rows.size() - 1));
  // Touching the viewport is enough: the row need not be visible in full. Its top is printed on
  // failure to show how far off it was.
  EXPECT_TRUE(grid.Tree()->viewport()->rect().intersects(rect)) << rect.top();
}
