// The timed message form and the about box, offscreen.
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "libs/ui/tamcustomaboutdialog.h"
#include "libs/ui/tdllform.h"
#include "libs/ui/tscripteddialogservice.h"

// Runs the message form and the about box offscreen, with queued callbacks standing in for the
// user: each receives the dialog, inspects or clicks it, and returns the result its caller then
// acts on. Button captions come from one comma-separated string, where quotes keep a caption with
// a space together. The countdown test goes without the service and shows the form itself, so that
// its timer runs in the real event loop.
TEST(DllForm, ButtonsAnswerTheirResults) {
  const struct {
    QString Buttons;
    QString Press;  // object name of the button pressed, or "esc"
    int Result;
    QStringList Captions;
  } cases[] = {
      {"Yes,No", "btn2", mrNo, {"Yes", "No"}},
      {"Yes,No", "btn1", mrYes, {"Yes", "No"}},
      {"Retry,\"Skip it\",Stop", "btnCancel", mrCancel, {"Retry", "Skip it", "Stop"}},
      {"Retry,\"Skip it\",Stop", "esc", mrCancel, {"Retry", "Skip it", "Stop"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.Buttons + " " + c.Press).toStdString());
    TScriptedDialogService dialogs;
    QStringList captions;
    int cancelTag = -1;
    dialogs.AnswerDialog([&](QDialog& ADlg) {
      auto& form = static_cast<TDLLForm&>(ADlg);
      // With two captions btnCancel is null, so the list ends up as long as the number of buttons
      // made.
      for (QPushButton* b : {form.btn1, form.btn2, form.btnCancel})
        if (b) captions << b->text();
      // isVisibleTo tells whether the child would appear once the form is shown; isVisible would
      // be false for every child of a hidden form and prove nothing.
      EXPECT_FALSE(form.Panel1->isVisibleTo(&form));
      EXPECT_FALSE(form.RzProgressBar1->isVisibleTo(&form));
      form.show();
      if (c.Press == "esc")
        QTest::keyClick(&form, Qt::Key_Escape);
      else
        form.findChild<QPushButton*>(c.Press)->click();
      if (form.btnCancel) cancelTag = form.btnCancelTag;
      return form.result();
    });
    EXPECT_EQ(ShowMessageForm("Question", "Go on?", c.Buttons), c.Result);
    EXPECT_EQ(captions, c.Captions);
    // Escape and the third button both answer mrCancel; the tag tells them apart, 1 for the click
    // and 0 for Escape.
    if (c.Captions.size() == 3) EXPECT_EQ(cancelTag, c.Press == "btnCancel" ? 1 : 0);
  }
}

TEST(DllForm, WithTwoButtonsEscapeClosesNothing) {
  TScriptedDialogService dialogs;
  dialogs.AnswerDialog([](QDialog& ADlg) {
    ADlg.show();
    // A plain QDialog rejects on Escape; this form has to swallow the key when there is no cancel
    // button.
    QTest::keyClick(&ADlg, Qt::Key_Escape);
    EXPECT_TRUE(ADlg.isVisible());
    EXPECT_EQ(ADlg.findChild<QPushButton*>("btnCancel"), nullptr);
    static_cast<TDLLForm&>(ADlg).btn1->click();
    return ADlg.result();
  });
  EXPECT_EQ(ShowMessageForm("Q", "A", "Yes,No"), mrYes);
}

TEST(DllForm, TheMessageAreaGrowsWithTheText) {
  TScriptedDialogService dialogs;
  QList<int> heights;
  const auto measure = [&](QDialog& ADlg) {
    heights << ADlg.height();
    return int(mrNo);
  };
  // One answer is queued for each of the two forms below.
  dialogs.AnswerDialog(measure);
  dialogs.AnswerDialog(measure);
  ShowMessageForm("Q", "Word", "Yes,No");
  ShowMessageForm("Q", QString("A long sentence that wraps. ").repeated(40), "Yes,No");
  ASSERT_EQ(heights.size(), 2);
  EXPECT_EQ(heights[0], 50 + 40);  // a short text still gets 50 pixels
  EXPECT_GT(heights[1], 200);
}

TEST(DllForm, TheCountdownClosesTheFormWithOk) {
  TDLLForm form;
  form.setWindowTitle("Saving");
  // Period is in seconds and must be set before show, which starts the countdown. The title
  // handler is connected before show as well, to catch the first caption.
  form.Period = 2;
  QStringList captions;
  QObject::connect(&form, &QWidget::windowTitleChanged, [&](const QString& ATitle) { captions << ATitle; });
  form.show();
  EXPECT_EQ(form.windowTitle(), "Saving (Closing in 2s)");
  // The bare title is kept apart, so each tick replaces the suffix instead of adding another.
  EXPECT_EQ(form.OriginalCaption, "Saving");
  // Spins the event loop so the timer can tick; 4000 ms leaves twice the period of 2 s.
  QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 4000);
  EXPECT_EQ(form.result(), mrOK);
  // No "0s" caption appears: the tick that would reach zero closes the form.
  EXPECT_EQ(captions, (QStringList{"Saving (Closing in 2s)", "Saving (Closing in 1s)"}));
  EXPECT_FALSE(form.Timer1.isActive());

  // Without a period the form stays and its caption is its own.
  TDLLForm still;
  still.setWindowTitle("Plain");
  still.show();
  EXPECT_FALSE(still.Timer1.isActive());
  EXPECT_EQ(still.windowTitle(), "Plain");
}

TEST(AboutBox, ShowsTheComponentsTextsAndTheMemory) {
  TScriptedDialogService dialogs;
  TAMCustomAboutDialog about;
  EXPECT_TRUE(about.Copyright.startsWith("Copyright (C) 20"));
  about.AppName = "Corvane v2020.0.9";
  about.Caption = "About Corvane";
  about.ExtraInfo = "Line one\nLine two";
  QStringList events;
  about.OnExecute = [&] { events << "before"; };
  about.OnExecuted = [&] { events << "after"; };
  dialogs.AnswerDialog([&](QDialog& ADlg) {
    events << "shown";
    EXPECT_EQ(ADlg.windowTitle(), "About Corvane");
    EXPECT_EQ(ADlg.findChild<QLabel*>("lblApplicationName")->text(), "Corvane v2020.0.9");
    EXPECT_EQ(ADlg.findChild<QLabel*>("lblExtraInformation")->text(), "Line one\nLine two");
    EXPECT_EQ(ADlg.findChild<QLabel*>("lblPhysicalMemory")->text(), "Physical memory:");
    EXPECT_TRUE(ADlg.findChild<QLabel*>("lblPhMem")->text().endsWith(" KB"));
    EXPECT_FALSE(ADlg.findChild<QLabel*>("lblTargetOS")->text().isEmpty());
    return int(QDialog::Accepted);
  });
  EXPECT_TRUE(about.Execute());
  EXPECT_EQ(events, (QStringList{"before", "shown", "after"}));
  dialogs.AnswerDialog([](QDialog&) { return int(QDialog::Rejected); });
  EXPECT_FALSE(about.Execute());
  EXPECT_GT(TAMCustomAboutDialog::TotalPhysicalMemory(), 0);
  // The digit grouping follows the default locale, so it is fixed here and set back to C
  // afterwards. The amount goes in as bytes: 16,777,216,000 / 1024 gives 16,384,000 KB, and the LL
  // keeps the product out of 32-bit overflow.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(TAMCustomAboutDialog::MemoryText(16384000LL * 1024), "16,384,000 KB");
  QLocale::setDefault(QLocale::c());
}
