// Theme pictures through the pixmap cache: the same pixels, sizes and names as the theme's
// own icons, whether drawn now or taken from the cache file of an earlier start, and drawn
// anew when their file changed.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "libs/ui/ticontable.h"
#include "libs/ui/tthemeicon.h"

namespace {

// The user's cache folder in a folder of the test's own while it lives.
class TScratchCache {
 public:
  TScratchCache() : FOld(qgetenv("XDG_CACHE_HOME")) {
    qputenv("XDG_CACHE_HOME", FDir.path().toUtf8());
    ForgetThemeIconCache();
  }
  ~TScratchCache() {
    qputenv("XDG_CACHE_HOME", FOld);
    ForgetThemeIconCache();
  }

 private:
  QTemporaryDir FDir;
  QByteArray FOld;
};

QImage Painted(const QIcon& AIcon, const QSize& ASize, QIcon::Mode AMode) {
  QImage image(ASize + QSize(4, 4), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  AIcon.paint(&painter, QRect(QPoint(2, 2), ASize), Qt::AlignCenter, AMode);
  return image;
}

void ExpectSameAsTheTheme(const QString& AName, const char* AWhen) {
  const QIcon theme = QIcon::fromTheme(AName);
  const QIcon cached = CachedThemeIcon(AName);
  EXPECT_EQ(cached.name(), theme.name()) << AWhen;
  EXPECT_EQ(cached.isNull(), theme.isNull()) << AWhen;
  EXPECT_EQ(cached.availableSizes(), theme.availableSizes()) << AWhen;
  for (const int size : {16, 22, 24, 32}) {
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
      const QSize s(size, size);
      const std::string what = AName.toStdString() + " " + std::to_string(size) + " " + std::to_string(mode) + " " + AWhen;
      EXPECT_EQ(cached.actualSize(s, mode), theme.actualSize(s, mode)) << what;
      const QPixmap a = cached.pixmap(s, mode), b = theme.pixmap(s, mode);
      EXPECT_EQ(a.devicePixelRatio(), b.devicePixelRatio()) << what;
      EXPECT_EQ(a.toImage(), b.toImage()) << what;
      EXPECT_EQ(Painted(cached, s, mode), Painted(theme, s, mode)) << what;
    }
  }
}

}  // namespace

TEST(ThemeIcon, DrawsAsTheThemeNowAndFromTheCacheOfAnEarlierStart) {
  if (QStandardPaths::locate(QStandardPaths::GenericDataLocation, "icons/breeze/index.theme").isEmpty())
    GTEST_SKIP() << "breeze-icon-theme is not installed";
  TScratchCache scratch;
  ProgramIcon(picSave);  // the theme as the program sets it up
  QStringList names;
  for (const int index : ProgramIconIndexes())
    if (ProgramIconSource(index) == isTheme) names << ProgramIconName(index);
  ASSERT_GT(names.size(), 40);
  for (const QString& name : names) ExpectSameAsTheTheme(name, "drawn");
  SaveThemeIconCache();
  ASSERT_TRUE(QFile::exists(ThemeIconCacheFile()));
  ForgetThemeIconCache();
  for (const QString& name : names) ExpectSameAsTheTheme(name, "kept");
  EXPECT_EQ(CachedThemeIcon(names.first()).cacheKey(), CachedThemeIcon(names.first()).cacheKey());
}

// A picture whose file changed is drawn from the file, not taken from the cache.
TEST(ThemeIcon, AChangedFileIsDrawnAnew) {
  TScratchCache scratch;
  QTemporaryDir themes;
  const QStringList paths = QIcon::themeSearchPaths();
  const QString theme = QIcon::themeName();
  QDir().mkpath(themes.filePath("probe/22"));
  {
    QFile index(themes.filePath("probe/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=probe\nDirectories=22\n\n[22]\nSize=22\nType=Scalable\nMinSize=8\nMaxSize=64\n");
  }
  const auto write = [&](const char* AColor) {
    QFile svg(themes.filePath("probe/22/probe-square.svg"));
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly | QIODevice::Truncate));
    svg.write(QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"22\" height=\"22\"><rect width=\"22\" height=\"22\" fill=\"") +
              AColor + "\"/></svg>");
  };
  write("#ff0000");
  QIcon::setThemeSearchPaths(QStringList{themes.path()} + paths);
  QIcon::setThemeName("probe");
  const QColor red = CachedThemeIcon("probe-square").pixmap(22, 22).toImage().pixelColor(10, 10);
  EXPECT_EQ(red, QColor(Qt::red));
  SaveThemeIconCache();
  ForgetThemeIconCache();

  write("#0000ff");  // the same size: another identity all the same
  QIcon::setThemeSearchPaths(QStringList{themes.path()} + paths);  // the theme's own icons look again
  EXPECT_EQ(CachedThemeIcon("probe-square").pixmap(22, 22).toImage().pixelColor(10, 10), QColor(Qt::blue));
  EXPECT_EQ(QIcon::fromTheme("probe-square").pixmap(22, 22).toImage().pixelColor(10, 10), QColor(Qt::blue));
  QIcon::setThemeSearchPaths(paths);
  QIcon::setThemeName(theme);
}
