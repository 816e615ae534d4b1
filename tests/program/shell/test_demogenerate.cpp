// F9 in the window on the demo project runs the whole generation: node on a small generator
// of the tests' own in the base folder, its lines in the console, the files in the project
// folder under the user's folder.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include "program/core/approutines.h"
#include "apptest.h"
#include "program/panels/generate/tgeneratetab.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "libs/platform/text/textroutines.h"
#include "support/testsupport.h"

namespace {

// The demo project copied with its database into a folder of the test's own, opened in the
// window with the given base folder; F9 then runs a generation whose console lines are kept.
class DemoGenerateTest : public AppTest {
 protected:
  void OpenDemo(const QString& ABase) {
    const QString demo = testsupport::BinaryDir() + "/demo/demo.vnx";
    ASSERT_TRUE(QFileInfo::exists(demo)) << "build the demo target first";
    ASSERT_TRUE(Temp.isValid());
    const QString copy = Temp.filePath("demo.vnx");
    ASSERT_TRUE(QFile::copy(demo, copy));
    ASSERT_TRUE(QFile::copy(QFileInfo(demo).absolutePath() + "/demo.db", Temp.filePath("demo.db")));
    Form = &Create({copy});
    Form->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(State->ProjectName(), "demo");
    State->BaseFolder = ABase;
    State->NodeFolder = QFileInfo(QStandardPaths::findExecutable("node")).absolutePath();
    State->Project.SetBrowse(false);
    Run().CloseDelayMs = 100;
  }
  TGenerationRun& Run() { return Find<TGenerateTab>()->Run(); }
  // F9, with the console's lines as they were last seen.
  QList<QPair<QString, QColor>> PressF9() {
    QList<QPair<QString, QColor>> shown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (TProgressForm* console = Run().ProgressForm()) shown = console->Lines();
    });
    watch.start(20);
    EXPECT_TRUE(Form->FormShortCut(Qt::Key_F9, Qt::NoModifier));
    watch.stop();
    return shown;
  }

  QTemporaryDir Temp;
  TMainForm* Form = nullptr;
};

}  // namespace

TEST_F(DemoGenerateTest, F9GeneratesTheDemoProjectThroughTheConsole) {
  const QString base = Temp.filePath("base/");
  QDir().mkpath(base + "node/node_modules/corvane");
  ASSERT_TRUE(QFile::copy(testsupport::Fixture("generation/standin-generator.js"),
                          base + "node/node_modules/corvane/corvane.js"));
  AppSettings().WriteString("Settings\\Project", "Template", testsupport::BinaryDir() + "/template/aspnet20200.zip");
  OpenDemo(base);

  // The script names a page per object of the project, as the component's script does.
  TGenerationRun& run = Run();
  run.StyleBuild = nullptr;  // the stand-in writes no styles; the next test builds them
  run.GenerationScript = [&](const TAppState& AState) {
    QJsonArray files;
    TZKDatabase db = AState.Project.Database();
    for (int i = 1; i <= db.TableCount(); ++i) files.append("Pages/" + db.TableByIndex(i).TableName() + "/Index.cshtml");
    const QString folder = AState.Project.ProjectFolder();
    const QJsonObject project{{"ProjectName", "demo"}, {"OutputFolder", folder}, {"LogFile", folder + "Corvane.log"}};
    const QString path = Temp.filePath("script.json");
    testsupport::WriteAll(path, QJsonDocument(QJsonObject{{"project", project}, {"standin", QJsonObject{{"files", files}}}}).toJson());
    return path;
  };
  const QList<QPair<QString, QColor>> shown = PressF9();

  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty()) << Dialogs->MessageTexts().join('|').toStdString();
  const QString site = GetUserFolder() + "WebSites/demo/";
  EXPECT_EQ(State->Project.ProjectFolder(), site);
  EXPECT_TRUE(QFile::exists(site + "Pages/order_totals/Index.cshtml"));
  const QStringList log = QString::fromUtf8(testsupport::ReadAll(site + "Corvane.log")).split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(log.size(), State->Project.Database().TableCount());
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_EQ(shown.first().first, "Starting generation...");
  EXPECT_EQ(shown.last(), qMakePair(QString("Generation completed successfully."), QColor(0, 0x80, 0)));
  EXPECT_EQ(shown.size(), 2 + log.size() + 2);  // start, the generator's greeting, a line per file, done, result
  EXPECT_EQ(run.ProgressForm(), nullptr);
  EXPECT_FALSE(TextToBool(State->ProjectModel.GetSetting("GenAll").toString()));
}

// The same with nothing stood in: the component writes the script, the base folder's generator
// renders the default template the build packed, and the style build compiles the theme.
TEST_F(DemoGenerateTest, F9GeneratesTheDemoSiteWithTheRealGeneratorAndStyleBuild) {
  const QString base = testsupport::SourceDir() + "/basefolder/";
  ASSERT_TRUE(QFileInfo::exists(base + "node/node_modules/corvane/corvane.js")) << "scripts/install-deps.sh installs it";
  OpenDemo(base);
  const QList<QPair<QString, QColor>> shown = PressF9();

  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty()) << Dialogs->MessageTexts().join('|').toStdString();
  QStringList texts;
  for (const auto& line : shown) texts << line.first;
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_EQ(shown.last(), qMakePair(QString("Generation completed successfully."), QColor(0, 0x80, 0)))
      << texts.join('\n').toStdString();
  const QString site = State->Project.ProjectFolder();
  EXPECT_EQ(site, GetUserFolder() + "WebSites/demo/");
  EXPECT_TRUE(QFile::exists(site + "Program.cs"));
  EXPECT_FALSE(QDir(site).entryList({"*.csproj"}).isEmpty());
  // A list page per table of the demo, and the theme compiled into the site's style sheet.
  TZKDatabase db = State->Project.Database();
  int pages = 0;
  for (int i = 1; i <= db.TableCount(); ++i)
    if (db.TableByIndex(i).Generate()) pages += !QDir(site + "Pages").entryList({"*"}, QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
  EXPECT_GT(pages, 0);
  const QString css = QString::fromUtf8(testsupport::ReadAll(site + "wwwroot/css/site.css"));
  EXPECT_FALSE(css.isEmpty());
  EXPECT_FALSE(css.contains("$")) << "SCSS left uncompiled: " << css.mid(css.indexOf('$') - 200, 400).toStdString();
  // The theme does not take the place of the template's page structure: both are linked.
  EXPECT_TRUE(QString::fromUtf8(testsupport::ReadAll(site + "wwwroot/css/layout.css")).contains(".site-header"));
  const QString layout = QString::fromUtf8(testsupport::ReadAll(site + "Pages/Shared/_Layout.cshtml"));
  EXPECT_LT(layout.indexOf("~/css/layout.css"), layout.indexOf("~/css/site.css"));
  EXPECT_GE(layout.indexOf("~/css/layout.css"), 0);
  const QStringList log = QString::fromUtf8(testsupport::ReadAll(site + "Corvane.log")).split('\n', Qt::SkipEmptyParts);
  EXPECT_GT(log.size(), db.TableCount());
}
