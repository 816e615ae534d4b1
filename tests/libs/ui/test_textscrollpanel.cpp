// The scrolling text panel: its layout, ranges and keys.
#include <QScrollBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "libs/ui/tqztextscrollpanel.h"

TEST(TextScrollPanel, ScrollsWithinItsRangeByStepAndByPage) {
  TqzTextScrollPanel panel(nullptr);
  panel.resize(300, 100);
  panel.SetText("<p>" + QString("Some <b>bold</b> words that wrap. ").repeated(60) + "</p>");
  EXPECT_EQ(panel.VertScrollBar()->width(), 18);
  EXPECT_EQ(panel.HorzScrollBar()->height(), 0);
  EXPECT_EQ(panel.VertScrollBar()->focusPolicy(), Qt::NoFocus);
  // Wrapped to the text area: no horizontal range, a vertical one from the text height.
  EXPECT_EQ(panel.HorzRange(), 0);
  EXPECT_EQ(panel.VertRange(), panel.TextSize().height() + 2 * panel.BevelWidth() - 100);
  ASSERT_GT(panel.VertRange(), 200);
  const struct {
    Qt::Key Key;
    int Expected;
  } keys[] = {{Qt::Key_Up, 0}, {Qt::Key_Down, 2}, {Qt::Key_Down, 4}, {Qt::Key_PageDown, 104}, {Qt::Key_PageUp, 4}};
  for (const auto& k : keys) {
    QTest::keyRelease(&panel, k.Key);
    EXPECT_EQ(panel.ScrollPosition().y(), k.Expected) << k.Key;
  }
  for (int i = 0; i < 100; ++i) QTest::keyRelease(&panel, Qt::Key_PageDown);
  EXPECT_EQ(panel.ScrollPosition().y(), panel.VertRange());
  // Plain text without word wrap is as wide as its longest line.
  panel.SetWordWrap(false);
  panel.SetText(QString(400, 'x'), false);
  EXPECT_GT(panel.HorzRange(), 0);
  EXPECT_EQ(panel.VertRange(), 0);
}
