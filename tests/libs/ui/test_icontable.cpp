// The program's image list: every number a picture of the installed theme, and a stand-in
// for each when the theme is missing.
#include <QIcon>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <gtest/gtest.h>

#include "support/testsupport.h"
#include "libs/ui/ticontable.h"

namespace {

// Some pixel of the picture at 16 x 16 is not transparent.
bool Visible(const QIcon& AIcon) {
  const QImage image = AIcon.pixmap(16, 16).toImage();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 0) return true;
  return false;
}

bool BreezeInstalled() {
  return !QStandardPaths::locate(QStandardPaths::GenericDataLocation, "icons/breeze/index.theme").isEmpty();
}

// Puts the theme settings back after a test changed them.
struct TThemeGuard {
  QStringList Paths = QIcon::themeSearchPaths();
  QString Theme = QIcon::themeName();
  QString Fallback = QIcon::fallbackThemeName();
  ~TThemeGuard() {
    QIcon::setThemeSearchPaths(Paths);
    QIcon::setThemeName(Theme);
    QIcon::setFallbackThemeName(Fallback);
  }
};

}  // namespace

TEST(IconTable, EveryPictureComesFromTheInstalledTheme) {
  if (!BreezeInstalled()) {
    if (testsupport::InCI()) FAIL() << "breeze-icon-theme is not installed (scripts/install-deps.sh installs it)";
    GTEST_SKIP() << "breeze-icon-theme is not installed; run scripts/install-deps.sh";
  }
  const QList<int> indexes = ProgramIconIndexes();
  ASSERT_GT(indexes.size(), 40);
  EXPECT_EQ(std::adjacent_find(indexes.begin(), indexes.end()), indexes.end()) << "a number listed twice";
  for (const int index : indexes) {
    EXPECT_EQ(ProgramIconSource(index), isTheme) << index << " " << ProgramIconName(index).toStdString();
    EXPECT_TRUE(Visible(ProgramIcon(index))) << index;
  }
  // The offscreen platform has no theme of its own: Breeze became the theme.
  EXPECT_EQ(QIcon::themeName(), "breeze");
  for (const int index : {int(picNone), 1, 999}) {
    EXPECT_TRUE(ProgramIcon(index).isNull()) << index;
    EXPECT_EQ(ProgramIconSource(index), isNone) << index;
    EXPECT_EQ(ProgramIconName(index), QString()) << index;
  }
}

TEST(IconTable, BreezeBecomesTheThemeOnlyWhereThereIsNone) {
  if (!BreezeInstalled()) GTEST_SKIP() << "breeze-icon-theme is not installed";
  TThemeGuard guard;
  const struct {
    const char* system;
    const char* theme;
    const char* fallback;
  } cases[] = {
      {"", "breeze", "hicolor"},
      {"hicolor", "breeze", "hicolor"},
      {"Adwaita", "Adwaita", "breeze"},  // the user's theme stays; Breeze fills its gaps
      {"breeze", "breeze", "hicolor"},
  };
  for (const auto& c : cases) {
    QIcon::setThemeName(c.system);
    QIcon::setFallbackThemeName("hicolor");
    SetUpIconTheme();
    EXPECT_EQ(QIcon::themeName(), c.theme) << c.system;
    EXPECT_EQ(QIcon::fallbackThemeName(), c.fallback) << c.system;
  }
}

TEST(IconTable, WithoutTheThemeEveryPictureHasAStandIn) {
  TThemeGuard guard;
  QTemporaryDir empty;
  ASSERT_TRUE(empty.isValid());
  ProgramIcon(picNew);  // the one-time set-up has run; it must not bring the theme back
  QIcon::setThemeSearchPaths({empty.path()});
  QIcon::setThemeName("breeze");
  QIcon::setFallbackThemeName("breeze");
  int letters = 0;
  for (const int index : ProgramIconIndexes()) {
    const TIconSource source = ProgramIconSource(index);
    EXPECT_TRUE(source == isStyle || source == isLetter) << index;
    if (source == isLetter) ++letters;
    EXPECT_TRUE(Visible(ProgramIcon(index))) << index;
  }
  EXPECT_GT(letters, 0);

  QTreeWidget tree;
  auto* item = new QTreeWidgetItem(&tree, {"orders"});
  EXPECT_EQ(ItemPicture(item), picNone);
  SetItemPicture(item, picTable);
  EXPECT_EQ(ItemPicture(item), picTable);
  EXPECT_TRUE(Visible(item->icon(0)));
}
