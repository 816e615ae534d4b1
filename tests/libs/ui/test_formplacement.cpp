// Window size and position kept in the settings store: centring on first show, restoring,
// keeping to a visible screen and to the minimum width.
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "libs/ui/tformplacement.h"

namespace {

// Checks how TFormPlacement saves a widget's geometry under a named section of AppSettings() and
// applies it to another widget. The fixture points CORVANE_REGISTRY_DIR at a temporary directory
// before the test body runs and puts the former value back afterwards. FArea, the usable part of
// the primary screen, is the yardstick for the positions. The tests either save from one form and
// restore into a second, or write the stored numbers by hand to get placements that a real form
// would hardly have.
class FormPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    // Must be read before the next line overwrites it.
    FOldDir = qgetenv("CORVANE_REGISTRY_DIR");
    qputenv("CORVANE_REGISTRY_DIR", QFile::encodeName(FDir.path()));
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    FArea = QGuiApplication::primaryScreen()->availableGeometry();
  }
  // Runs before FDir is destroyed, so the variable stops naming the directory before that
  // directory is deleted.
  void TearDown() override { qputenv("CORVANE_REGISTRY_DIR", FOldDir); }

  QTemporaryDir FDir;
  QByteArray FOldDir;
  QRect FArea;
};

TEST_F(FormPlacementTest, FirstShowIsCentredOnTheScreen) {
  QWidget form;
  form.resize(300, 200);
  TFormPlacement(&form, "GenerateForm").Restore();
  EXPECT_EQ(form.size(), QSize(300, 200));
  // One pixel of slack for integer centres: a 300 wide rectangle at x 0 ends at 299 and has its
  // centre at 149.
  EXPECT_LE((form.geometry().center() - FArea.center()).manhattanLength(), 1) << form.geometry().x() << "," << form.geometry().y();

  QWidget huge;  // larger than the screen: fitted to it
  huge.resize(FArea.width() + 400, FArea.height() + 300);
  TFormPlacement(&huge, "Huge").Restore();
  EXPECT_TRUE(FArea.contains(huge.geometry())) << huge.geometry().width();
}

TEST_F(FormPlacementTest, SavedPlacementComesBack) {
  QWidget first;
  first.setGeometry(FArea.x() + 40, FArea.y() + 30, 320, 240);
  TFormPlacement(&first, "ProgressForm").Save();
  EXPECT_EQ(AppSettings().ReadInteger("ProgressForm", "Width", 0), 320);
  EXPECT_EQ(AppSettings().ReadInteger("ProgressForm", "Left", 0), FArea.x() + 40);
  // The default is the opposite of the expected answer, so a value that was not stored fails here.
  EXPECT_FALSE(AppSettings().ReadBool("ProgressForm", "Maximized", true));

  QWidget second;
  second.resize(100, 100);
  // The section is spelled in lower case on purpose: it must find what was saved as
  // "ProgressForm".
  TFormPlacement(&second, "progressform").Restore();
  EXPECT_EQ(second.geometry(), QRect(FArea.x() + 40, FArea.y() + 30, 320, 240));
}

TEST_F(FormPlacementTest, MaximisedFormKeepsItsNormalGeometry) {
  QWidget first;
  first.setGeometry(FArea.x() + 10, FArea.y() + 20, 330, 220);
  first.showMaximized();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
  ASSERT_NE(first.geometry().width(), 330);  // really maximised
  TFormPlacement(&first, "MainForm").Save();
  EXPECT_TRUE(AppSettings().ReadBool("MainForm", "Maximized", false));
  // Save has to store the size from before maximising, not the current one, or the form would have
  // no normal size to return to.
  EXPECT_EQ(AppSettings().ReadInteger("MainForm", "Width", 0), 330);

  QWidget second;
  TFormPlacement(&second, "MainForm").Restore();
  EXPECT_TRUE(second.windowState() & Qt::WindowMaximized);
  EXPECT_EQ(second.geometry().size(), QSize(330, 220));
}

TEST_F(FormPlacementTest, PlacementOffEveryScreenIsBroughtBack) {
  struct TCase {
    QRect Stored;
  } cases[] = {{QRect(50000, 40, 300, 200)}, {QRect(-9000, -9000, 300, 200)}, {QRect(0, 0, 90000, 90000)}};
  for (const TCase& c : cases) {
    AppSettings().WriteInteger("CaptionEditor", "Left", c.Stored.x());
    AppSettings().WriteInteger("CaptionEditor", "Top", c.Stored.y());
    AppSettings().WriteInteger("CaptionEditor", "Width", c.Stored.width());
    AppSettings().WriteInteger("CaptionEditor", "Height", c.Stored.height());
    QWidget form;
    TFormPlacement(&form, "CaptionEditor").Restore();
    EXPECT_TRUE(FArea.contains(form.geometry())) << c.Stored.x() << " -> " << form.geometry().x() << "," << form.geometry().y();
    // A width that fits is kept, so the first two cases stay at 300 where the screen allows it;
    // 90000 is cut to the width of the area.
    EXPECT_EQ(form.width(), qMin(c.Stored.width(), FArea.width()));
  }
}

TEST_F(FormPlacementTest, MinimumWidthHoldsForRestoredAndResizedForms) {
  AppSettings().WriteInteger("MainForm", "Left", FArea.x());
  AppSettings().WriteInteger("MainForm", "Top", FArea.y());
  AppSettings().WriteInteger("MainForm", "Width", 300);
  AppSettings().WriteInteger("MainForm", "Height", 200);
  QWidget form;
  TFormPlacement placement(&form, "MainForm");
  // Set before Restore, which must raise the stored 300 to 500.
  placement.SetMinWidth(500);
  EXPECT_EQ(placement.MinWidth(), 500);
  placement.Restore();
  EXPECT_EQ(form.width(), 500);
  form.resize(200, 200);
  EXPECT_EQ(form.width(), 500);
}

}  // namespace
