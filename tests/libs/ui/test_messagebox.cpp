// The program's message box: button order and results, focus, the "Don't show again" box,
// the caption fallbacks and the widths the layout guarantees.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "libs/ui/tqzmessageboxdlg.h"
#include "libs/ui/tscripteddialogservice.h"

namespace {

// Builds the program's message box and reads its parts back by object name, position and result.
// Tests of the layout call BuildDialog and inspect the dialog without running it. Tests of the
// answers queue a function with AnswerDialog and then call MessageDlg or ShowMessage; the function
// receives the dialog, clicks in it and returns the result. The queueing therefore has to come
// before the call that opens the box. The last tests cover the scripted service itself and the
// conversion of file filters.
QList<QPushButton*> ButtonsLeftToRight(QDialog& dlg) {
  QList<QPushButton*> buttons = dlg.findChildren<QPushButton*>();
  // The order of findChildren follows the object tree, not the screen, so the buttons are sorted
  // by their left edge.
  std::sort(buttons.begin(), buttons.end(),
            [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
  return buttons;
}

QWidget* Content(QDialog& dlg) { return dlg.findChild<QWidget*>("Content"); }

}  // namespace

TEST(TqzMessageBoxDlg, ButtonsInFixedOrderAnswerTheirResults) {
  TqzMessageBoxDlg box;
  struct Case {
    TMsgDlgButtons Buttons;
    QStringList Captions;
    QList<int> Results;
  };
  // The flags are listed in another order than the captions: Cancel, OK, No, Yes must still give
  // Yes, No, OK, Cancel from left to right.
  const Case cases[] = {
      {mbYes | mbNo, {"&Yes", "&No"}, {mrYes, mrNo}},
      {mbCancel | mbOK | mbNo | mbYes, {"&Yes", "&No", "OK", "Cancel"}, {mrYes, mrNo, mrOK, mrCancel}},
      {mbAll | mbIgnore | mbRetry | mbAbort, {"Abort", "&Retry", "&Ignore", "&All"},
       {mrAbort, mrRetry, mrIgnore, mrAll}},
  };
  for (const Case& c : cases) {
    // A click ends the dialog, so one box is opened per button. In the second case pick 2 clicks
    // "OK" and expects mrOK.
    for (int pick = 0; pick < c.Captions.size(); ++pick) {
      TScriptedDialogService service;
      QStringList captions;
      // Runs inside the MessageDlg call below, while the locals it captures by reference are still
      // alive.
      service.AnswerDialog([&](QDialog& dlg) {
        QList<QPushButton*> buttons = ButtonsLeftToRight(dlg);
        for (QPushButton* b : buttons) captions << b->text();
        buttons.at(pick)->click();
        return dlg.result();
      });
      EXPECT_EQ(box.MessageDlg("Question", mtConfirmation, c.Buttons), c.Results.at(pick));
      EXPECT_EQ(captions, c.Captions);
    }
  }
}

TEST(TqzMessageBoxDlg, YesIsFocusedAndLeftOfNoAndBoxSitsUnderButtonsLeftEdge) {
  TqzMessageBoxDlg box;
  box.ShowAgainBox = true;
  std::unique_ptr<QDialog> dlg = box.BuildDialog("Continue?", mtWarning, mbYes | mbNo, QString());
  QList<QPushButton*> buttons = ButtonsLeftToRight(*dlg);
  ASSERT_EQ(buttons.size(), 2);
  EXPECT_EQ(buttons.at(0)->objectName(), "Yes");
  EXPECT_TRUE(buttons.at(0)->isDefault());
  EXPECT_EQ(dlg->focusProxy(), buttons.at(0));
  // The step is measured from left edge to left edge, so it includes the button's own width.
  EXPECT_EQ(buttons.at(1)->x() - buttons.at(0)->x(), TqzMessageBoxDlg::kButtonStep);
  auto* check = dlg->findChild<QCheckBox*>("ShowAgainBox");
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->text(), "Don't show again");
  EXPECT_EQ(check->x(), 0);
  EXPECT_GT(check->y(), buttons.at(0)->y());  // under the buttons
}

TEST(TqzMessageBoxDlg, HelpButtonRunsHandlerWithoutClosingAndCloseBoxAnswersCancel) {
  TqzMessageBoxDlg box;
  int helps = 0;
  box.OnHelpClick = [&] { ++helps; };
  TScriptedDialogService service;
  service.AnswerDialog([&](QDialog& dlg) {
    dlg.findChild<QPushButton*>("Help")->click();
    EXPECT_EQ(dlg.result(), 0);  // still open
    dlg.reject();                // the close box
    return dlg.result();
  });
  // The close box answers mrCancel although the box has no Cancel button.
  EXPECT_EQ(box.MessageDlg("Text", mtInformation, mbOK | mbHelp), mrCancel);
  EXPECT_EQ(helps, 1);
}

TEST(TqzMessageBoxDlg, ShowAgainFollowsTheCheckBox) {
  TqzMessageBoxDlg box;
  box.ShowAgainBox = true;
  TScriptedDialogService service;
  // Starts unchecked while ShowAgain is true; ticking it switches ShowAgain off.
  service.AnswerDialog([&](QDialog& dlg) {
    auto* check = dlg.findChild<QCheckBox*>("ShowAgainBox");
    EXPECT_FALSE(check->isChecked());
    check->click();
    dlg.findChild<QPushButton*>("OK")->click();
    return dlg.result();
  });
  // The same box object is used for both messages, so the ShowAgain that this call switches off
  // decides how the next check box starts.
  EXPECT_EQ(box.ShowMessage("Once"), 1);
  EXPECT_FALSE(box.ShowAgain);
  // Starts checked while ShowAgain is false; unticking switches it back on.
  service.AnswerDialog([&](QDialog& dlg) {
    auto* check = dlg.findChild<QCheckBox*>("ShowAgainBox");
    EXPECT_TRUE(check->isChecked());
    check->click();
    // No button is clicked this time; the state of the check box is taken over all the same.
    return int(mrOK);
  });
  box.ShowMessage("Again");
  EXPECT_TRUE(box.ShowAgain);
  // Without ShowAgainBox there is no box.
  TqzMessageBoxDlg plain;
  EXPECT_EQ(plain.BuildDialog("x", mtError, mbOK, QString())->findChild<QCheckBox*>(), nullptr);
}

TEST(TqzMessageBoxDlg, CaptionFallsBackToCaptionTitleThenApplicationTitle) {
  // The title belongs to the application, not to the box, and stays set after this test.
  SetApplicationTitle("Corvane 2020");
  TqzMessageBoxDlg box;
  EXPECT_EQ(box.BuildDialog("m", mtCustom, mbOK, QString())->windowTitle(), "Corvane 2020");
  box.CaptionTitle = "Notice";
  EXPECT_EQ(box.BuildDialog("m", mtCustom, mbOK, QString())->windowTitle(), "Notice");
  // Strongest first: the caption given in the call, then CaptionTitle, then the application title.
  EXPECT_EQ(box.BuildDialog("m", mtCustom, mbOK, "Given")->windowTitle(), "Given");
}

TEST(TqzMessageBoxDlg, WidthFollowsLongTextAndButtonCount) {
  TqzMessageBoxDlg box;
  std::unique_ptr<QDialog> shortBox =
      box.BuildDialog("Hi", mtInformation, mbYes | mbNo | mbCancel, QString());
  EXPECT_GE(Content(*shortBox)->width(), 250);
  // The border is counted on both sides of the content.
  EXPECT_EQ(shortBox->width(), Content(*shortBox)->width() + 2 * TqzMessageBoxDlg::kBorder);

  const QString longText(400, QChar('W'));
  std::unique_ptr<QDialog> longBox = box.BuildDialog(longText, mtInformation, mbOK, QString());
  auto* label = longBox->findChild<QLabel*>("Message");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), longText);
  // The content must reach at least to the right edge of the text, or the end of a long line would
  // be cut off.
  EXPECT_GE(Content(*longBox)->width(), label->x() + label->width());
  EXPECT_GT(longBox->width(), shortBox->width());
  // The picture comes first, the text after it at the glyph spacing.
  box.GlyphSpacing = 5;
  std::unique_ptr<QDialog> withGlyph = box.BuildDialog("x", mtError, mbOK, QString());
  QLabel* glyph = withGlyph->findChild<QLabel*>("Glyph");
  ASSERT_NE(glyph, nullptr);
  EXPECT_EQ(withGlyph->findChild<QLabel*>("Message")->x(), glyph->width() + 5);
  // A box of type mtCustom has no picture, so no label named "Glyph" may exist.
  EXPECT_EQ(box.BuildDialog("x", mtCustom, mbOK, QString())->findChild<QLabel*>("Glyph"), nullptr);
}

TEST(TScriptedDialogService, UnscriptedQuestionsCountAndAnswerCancel) {
  TScriptedDialogService service;
  // The free function is not given the service; the question reaches it because the object exists.
  EXPECT_EQ(MessageDlg("Sure?", mtConfirmation, mbYes | mbNo), mrCancel);
  EXPECT_EQ(service.Unanswered(), 1);
  ErrorBox("Broken");  // an OK box needs no script
  // Stays at 1: the error box was recorded but does not count as an unanswered question.
  EXPECT_EQ(service.Unanswered(), 1);
  EXPECT_EQ(service.MessageTexts(), (QStringList{"Sure?", "Broken"}));
  EXPECT_EQ(service.Prompts().at(1).Type, mtError);
}

TEST(ToQtFilter, PairsBecomeQtFiltersWithLowerCaseTwins) {
  // The label keeps its own bracketed pattern, and the real pattern is added in brackets with its
  // lower-case twin.
  EXPECT_EQ(ToQtFilter("Corvane Project Files (*.vnx)|*.VNX"),
            "Corvane Project Files (*.vnx) (*.VNX *.vnx)");
  // Bars separate labels from patterns, semicolons separate patterns. This gives A with *.A and
  // *.B, then All with *, which has no letters and so gets no twin.
  EXPECT_EQ(ToQtFilter("A|*.A;*.B|All|*"), "A (*.A *.a *.B *.b);;All (*)");
}
