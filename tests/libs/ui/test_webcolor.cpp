// The web colour picker: its conversions, palettes, hover, typing, placement and answers.
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTabBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "libs/platform/registry/tregistry.h"
#include "libs/ui/tscripteddialogservice.h"
#include "libs/ui/twebcolordlg.h"

// A TColor holds red in its lowest byte and blue in its third, the reverse of the text: 0x00996633
// has red 0x33, green 0x66 and blue 0x99, so it is written "#336699". The text is written in
// capitals and read in either case.
TEST(WebColor, ConversionsBetweenColoursAndText) {
  const struct {
    TColor Color;
    QString Text;
  } cases[] = {{0x00996633, "#336699"}, {0x00000000, "#000000"}, {0x00FFFFFF, "#FFFFFF"},
               {0x000000FF, "#FF0000"}, {0x00FF0000, "#0000FF"}, {0x0000640A, "#0A6400"}};
  for (const auto& c : cases) {
    EXPECT_EQ(RgbToHtmlColor(c.Color), c.Text);
    EXPECT_EQ(HtmlColorToRgb(c.Text), c.Color) << c.Text.toStdString();
    EXPECT_EQ(HtmlColorToRgb(c.Text.toLower()), c.Color);
  }
  // Short texts read what is there: "#abc" gives the digits "c" and "ab".
  EXPECT_EQ(HtmlColorToRgb("#abc"), TColor(0xCAB));
  for (const QString& bad : {QString(""), QString("#GG0000"), QString("#12 456"), QString("#-12345")})
    EXPECT_THROW(HtmlColorToRgb(bad), ECorvaneError) << bad.toStdString();
}

TEST(WebColor, ThePalettes) {
  int rows = 0;
  QList<TColor> safe = TWebColorForm::CreateColor(pSafe, &rows);
  // The list is longer than its 216 colours: 270 is 15 rows of 18 swatches, while 216 / 18 gives
  // the 12 rows reported. The slots after the last colour hold 0, as the checks past the end of
  // each palette show.
  ASSERT_EQ(safe.size(), 270);
  EXPECT_EQ(rows, 12);
  // Index 51 is i = 1, j = 2, k = 3, so red is 102 (0x66), green 51 (0x33) and blue 153 (0x99).
  EXPECT_EQ(RgbToHtmlColor(safe[1 * 36 + 2 * 6 + 3]), "#663399");  // red j*51, green i*51, blue k*51
  EXPECT_EQ(safe[215], TColor(0x00FFFFFF));
  EXPECT_EQ(safe[216], TColor(0));
  QList<TColor> named = TWebColorForm::CreateColor(pNamed, &rows);
  EXPECT_EQ(rows, 8);
  EXPECT_EQ(NamedColors().size(), 140);
  EXPECT_EQ(RgbToHtmlColor(named[0]), "#FFFFFF");
  EXPECT_EQ(RgbToHtmlColor(named[139]), "#9ACD32");  // YellowGreen
  EXPECT_EQ(named[140], TColor(0));
  QList<TColor> gray = TWebColorForm::CreateColor(pGray, &rows);
  EXPECT_EQ(rows, 15);
  EXPECT_EQ(RgbToHtmlColor(gray[128]), "#808080");
  EXPECT_EQ(gray[256], TColor(0));
  // The list's own values where they differ from CSS.
  EXPECT_EQ(ColorName(HtmlColorToRgb("#640000")), "DarkGreen");
  // A colour that is not in the list answers an empty name, not an error.
  EXPECT_EQ(ColorName(HtmlColorToRgb("#006400")), "");
  EXPECT_EQ(ColorName(HtmlColorToRgb("#FF00FF")), "Magenta");  // the first of the two names
}

TEST(WebColor, HoverShowsTheColourAndItsNameInAnyPalette) {
  TWebColorForm form;
  form.SelectPalette(pNamed);
  const int darkGreen = 37;
  ASSERT_EQ(QString::fromLatin1(NamedColors()[darkGreen].Name), "DarkGreen");
  form.HoverSwatch(darkGreen);
  EXPECT_EQ(form.Text(), "#640000");
  EXPECT_EQ(form.NameText(), "DarkGreen");
  EXPECT_EQ(form.SampleColor(), QColor(0x64, 0, 0));
  form.SelectPalette(pSafe);
  // The name is found by the colour, not by the position: swatch 30 here is pure red and gets its
  // name from the named list.
  form.HoverSwatch(5 * 6);  // red 255
  EXPECT_EQ(form.Text(), "#FF0000");
  EXPECT_EQ(form.NameText(), "Red");
  form.HoverSwatch(1);  // blue 51: no name
  EXPECT_EQ(form.NameText(), "");
  // The form's size follows the palette's rows.
  form.SelectPalette(pGray);
  // Read before the next SelectPalette, which resizes the form: seven rows fewer at 11 pixels each
  // take 77 pixels off.
  const int grayHeight = form.height();
  form.SelectPalette(pNamed);
  EXPECT_EQ(grayHeight - form.height(), (15 - 8) * 11);
  EXPECT_EQ(form.width(), 207);
}

TEST(WebColor, TypingAColourOrNot) {
  TScriptedDialogService dialogs;
  TWebColorForm form;
  form.SelectPalette(pSafe);
  form.Edit1->setText("#102030");
  form.EditChange();
  EXPECT_EQ(form.SampleColor(), QColor(0x10, 0x20, 0x30));
  // The answer is queued first, because EditChange itself puts up the message. The refused text
  // stays in the edit and the sample keeps the last colour that could be read.
  dialogs.AnswerMessage(mrOK);
  form.Edit1->setText("nothing");
  form.EditChange();
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{"\"nothing\" is not a valid color."});
  EXPECT_EQ(form.SampleColor(), QColor(0x10, 0x20, 0x30));
  EXPECT_EQ(form.Text(), "nothing");
}

TEST(WebColor, NearTheBottomThePickerOpensAboveTheRow) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  TWebColorForm form;
  // Too close to the right edge, the form is moved left until it ends there; too close to the
  // bottom, it opens upwards and ends OffsetY above ScreenTop.
  form.ScreenLeft = screen.width() - 20;
  form.ScreenTop = screen.height() - 30;
  form.OffsetY = 18;
  form.SelectPalette(pSafe);
  EXPECT_EQ(form.x(), screen.width() - form.width());
  EXPECT_EQ(form.y(), screen.height() - 30 - form.height() - 18);
  form.ScreenLeft = 10;
  form.ScreenTop = 20;
  // SelectPalette also places the form, so it has to run again after the fields change. Where
  // there is room the form opens exactly at the point and OffsetY plays no part.
  form.SelectPalette(pSafe);
  EXPECT_EQ(form.pos(), QPoint(10, 20));
}

TEST(WebColor, ExecuteAnswersTheChoiceOrTheStartText) {
  TScriptedDialogService dialogs;
  TWebColordlg dlg;
  dlg.RegPath = "\\Software\\Corvane\\17.0\\";
  // Cancel: the start text, also when there was none.
  dialogs.AnswerDialog([](QDialog& ADlg) {
    ADlg.show();
    QTest::keyClick(&ADlg, Qt::Key_Escape);
    return ADlg.result();
  });
  EXPECT_EQ(dlg.Execute("#123456"), "#123456");
  QString startText;
  dialogs.AnswerDialog([&](QDialog& ADlg) {
    auto& form = static_cast<TWebColorForm&>(ADlg);
    ADlg.show();
    startText = form.Text();
    form.TabControl->setCurrentIndex(2);  // the grey palette, kept for the next time
    // The palette is kept even though the dialog is cancelled; the next Execute and the registry
    // check below depend on that.
    ADlg.done(mrCancel);
    return ADlg.result();
  });
  // The form shows black for an empty start text, yet a cancel gives back the empty text and not
  // "#000000".
  EXPECT_EQ(dlg.Execute(""), "");
  EXPECT_EQ(startText, "#000000");
  // A click on a swatch answers its colour; the palette chosen last time is shown.
  PaletteType shown = pSafe;
  dialogs.AnswerDialog([&](QDialog& ADlg) {
    auto& form = static_cast<TWebColorForm&>(ADlg);
    ADlg.show();
    shown = form.Palette();
    form.PickSwatch(128);
    return ADlg.result();
  });
  EXPECT_EQ(dlg.Execute("#FFFFFF"), "#808080");
  EXPECT_EQ(shown, pGray);
  TRegistry registry(HKEY_CURRENT_USER);
  ASSERT_TRUE(registry.OpenKeyReadOnly(dlg.RegPath));
  EXPECT_EQ(registry.ReadInteger("Palette"), 2);
  EXPECT_THROW(dlg.Execute("#XYZXYZ"), ECorvaneError);
}
