// The HTML tab: its pages, the theme box and the preview's files and timer.
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QtTest/QTest>

#include "app/html/thtmltab.h"
#include "support/appfixture.h"

namespace {

using HtmlTabTest = TAppFixture;

void Write(const QString& APath, const QByteArray& AContent) {
  QDir().mkpath(QFileInfo(APath).absolutePath());
  QFile f(APath);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(AContent);
}

}  // namespace

TEST_F(HtmlTabTest, PreviewFilesComeFromTheBaseFolderOrTheyStayOff) {
  THtmlTab tab(*State, nullptr);
  State->BaseFolder = Home() + "/base/";
  tab.SetUpPreview();
  EXPECT_FALSE(State->PreviewReady);  // no preview page
  Write(Home() + "/base/themes/preview/qz.htm", "<html>\r\n<body>\n</body></html>");
  tab.SetUpPreview();
  EXPECT_FALSE(State->PreviewReady);  // no stylesheet
  Write(Home() + "/base/themes/qz.scss", "$primary: #336699;\n");
  tab.SetUpPreview();
  EXPECT_TRUE(State->PreviewReady);
  EXPECT_EQ(State->PreviewHtml, (QStringList{"<html>", "<body>", "</body></html>"}));
  ASSERT_EQ(State->ThemeScss.size(), 1);  // the whole stylesheet as one item
  EXPECT_TRUE(State->ThemeScss.first().startsWith("$primary: #336699;"));
}

TEST_F(HtmlTabTest, ThemesPagesAndThePreviewTimer) {
  THtmlTab tab(*State, nullptr);
  EXPECT_EQ(tab.objectName(), "tabHTML");
  EXPECT_EQ(tab.CurrentPage(), THtmlTab::hpGeneral);
  tab.ShowPage(THtmlTab::hpStyles);
  EXPECT_EQ(tab.CurrentPage(), THtmlTab::hpStyles);
  // A theme the box does not list yet is added once and selected.
  tab.SelectTheme("Cerulean");
  tab.SelectTheme("Cosmo");
  tab.SelectTheme("Cerulean");
  auto* box = tab.findChild<QComboBox*>("cbTheme");
  EXPECT_EQ(box->count(), 2);
  EXPECT_EQ(tab.CurrentTheme(), "Cerulean");
  EXPECT_FALSE(tab.PreviewTimer().isActive());
  tab.RestartPreview();
  EXPECT_TRUE(tab.PreviewTimer().isActive());
  EXPECT_EQ(tab.PreviewTimer().interval(), 250);
  QTRY_VERIFY_WITH_TIMEOUT(!tab.PreviewTimer().isActive(), 2000);  // one shot
}
