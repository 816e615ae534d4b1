// The HTML tab on the real component and the base folder's themes: the theme list and
// editor, the settings they store in the project, the General and Styles pages, and the
// preview's page, timer and browser (or its absence).
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "program/panels/html/thtmlgeneralpage.h"
#include "program/panels/html/thtmlpreview.h"
#include "program/panels/html/thtmlthemeeditor.h"
#include "program/panels/html/thtmltab.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "support/appfixture.h"
#include "support/testsupport.h"
#include "libs/ui/tcodeeditor.h"
#include "libs/ui/tpropertygrid.h"
#include "libs/ui/twebcolordlg.h"

namespace {

// The trailing slash matters, because file names such as "themes/qz.scss" are appended to this
// folder, and to State->BaseFolder, without a separator.
QString SourceBase() { return testsupport::SourceDir() + "/basefolder/"; }

// A file that cannot be opened reads as an empty string, the same as an empty file. It is opened
// without the Text flag, so "\r\n" reaches the checks unchanged and they can tell the two line
// endings apart.
QString ReadText(const QString& APath) {
  QFile f(APath);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Makes the missing folders first, so a test can write deep into a base folder that does not exist
// yet. A failed ASSERT_TRUE returns from Write alone: the failure is recorded, but the calling
// test goes on. The file is closed when f goes out of scope, so its content can be read as soon as
// Write returns.
void Write(const QString& APath, const QByteArray& AContent) {
  QDir().mkpath(QFileInfo(APath).absolutePath());
  QFile f(APath);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(AContent);
}

// Each test gets one tab over an open project named "Shop", with the themes of the source tree's
// base folder loaded. Tests that need a second tab make it on the same State, so both tabs see one
// project. Tab is never shown here, which is why visibility is asked relative to it.
class HtmlTabTest : public TAppFixture {
 protected:
  void SetUp() override {
    TAppFixture::SetUp();
    ASSERT_TRUE(Temp.isValid());
    // Sends the temporary folder to Temp, where the tests later look for the preview's style
    // sheets and the copied user stylesheet. It is set before the tab exists and unset again in
    // TearDown, so it does not reach later tests.
    qputenv("TMPDIR", Temp.path().toUtf8());
    // The base folder has to be set before LoadThemes, and the component and its project before
    // the tab is built on State.
    State->BaseFolder = SourceBase();
    CreateComponent();
    OpenInComponent(ShopProject());
    State->SetProjectName("Shop");
    Tab = std::make_unique<THtmlTab>(*State, nullptr);
    Tab->LoadThemes();
  }
  void TearDown() override {
    // The tab was built on a reference to State, so it goes first, while the fixture's state is
    // still whole.
    Tab.reset();
    qunsetenv("TMPDIR");
    TAppFixture::TearDown();
  }
  // Returns the row unchecked. The tests use the result directly, so the name must be one the
  // theme grid has.
  TPropertyRow* Row(const QString& AName) { return Tab->Theme()->ThemeGrid()->RowByName(AName); }
  QString Setting(const QString& AName) { return State->ProjectModel.GetSetting(AName).toString(); }
  template <class T>
  T* Child(const char* AName) {
    // Finds a widget by its object name and its type together. EXPECT_NE is used because ASSERT_NE
    // cannot stand in a function that returns a value, so on a failure the caller still receives
    // null.
    T* found = Tab->findChild<T*>(AName);
    EXPECT_NE(found, nullptr) << AName;
    return found;
  }
  // The preview's files as start-up loads them, without the browser.
  void LoadPreviewFiles() {
    // The page is held as a list of lines and the SCSS as a single entry with the whole text.
    // Splitting at '\n' alone would leave a '\r' at the end of a line if the file had one.
    State->PreviewHtml = ReadText(SourceBase() + "themes/preview/qz.htm").split('\n');
    State->ThemeScss = QStringList{ReadText(SourceBase() + "themes/qz.scss")};
  }

  // Declared before Tab, so it is destroyed after it, and the folder outlives the tab even if
  // TearDown did not run to its end.
  QTemporaryDir Temp;
  std::unique_ptr<THtmlTab> Tab;
};

}  // namespace

TEST_F(HtmlTabTest, ThePreviewStartsWithItsBrowserOrSaysThereIsNone) {
  const QString base = Home() + "/base/";
  State->BaseFolder = base;
  // Nothing has been written under this base folder yet, so the first call meets a missing
  // template. The same call is repeated below once both files are there.
  Tab->SetUpPreview();
  EXPECT_FALSE(State->PreviewReady);  // no page template
  // The line endings are mixed on purpose: the page must come out as three lines with neither "\r"
  // nor "\n" left in them, while the SCSS below must come out as one entry whose "\n" has become
  // "\r\n".
  Write(base + "themes/preview/qz.htm", "<html>\r\n<body>\n</body></html>");
  Write(base + "themes/qz.scss", "$primary: #336699;\n");
  Tab->SetUpPreview();
  auto* caption = Child<QLabel>("plWBCaption");
  // Whether a browser can be made depends on the machine the test runs on, so both outcomes are
  // checked and only one of them is met in a run.
  if (Tab->Preview()->HasPreviewBrowser()) {
    EXPECT_TRUE(State->PreviewReady);
    EXPECT_EQ(State->PreviewHtml, (QStringList{"<html>", "<body>", "</body></html>"}));
    EXPECT_EQ(State->ThemeScss, QStringList{"$primary: #336699;\r\n"});
    // isVisibleTo asks whether the label would show if the tab did. isVisible would be false in
    // either branch, as the tab itself is not shown.
    EXPECT_FALSE(caption->isVisibleTo(Tab.get()));
  } else {
    // No display for the browser's engine: the preview stays off and the panel says so.
    EXPECT_FALSE(State->PreviewReady);
    EXPECT_TRUE(caption->isVisibleTo(Tab.get()));
    EXPECT_EQ(caption->text(), "No web browser component (QtWebEngine) available");
    // Without the browser a preview request builds nothing.
    const QString page = THtmlPreview::PreviewPageFile();
    // Removed first, so that a page found afterwards could only come from the request. The result
    // is ignored because the page may not have been there.
    QFile::remove(page);
    Tab->Preview()->BuildStylePreview();
    EXPECT_FALSE(QFileInfo::exists(page));
  }
}

TEST_F(HtmlTabTest, TheThemeEditorAndListComeFromTheThemesFolder) {
  TPropertyGrid* grid = Tab->Theme()->ThemeGrid();
  ASSERT_NE(Row("ThemePrimary"), nullptr);
  // One row for each editor kind used in the theme grid's checks, with the tag it must carry: 1 on
  // the colour row, 2 on the background image, 0 on the others.
  const struct {
    QString Name;
    TPropEditorKind Kind;
    int Tag;
  } rows[] = {{"ThemePrimary", ekColor, 1},         {"ThemeNavbarClass", ekList, 0},
              {"ThemeNavbarBorder", ekCheck, 0},    {"ThemeFontFamilyBase", ekFont, 0},
              {"ThemeLineHeightBase", ekNumber, 0}, {"ThemeGridLineWidth", ekSpin, 0},
              {"ThemeFontSizeBase", ekText, 0},     {"ThemeBackgroundImage", ekText, 2}};
  for (const auto& r : rows) {
    EXPECT_EQ(Row(r.Name)->Kind(), r.Kind) << r.Name.toStdString();
    EXPECT_EQ(Row(r.Name)->Tag(), r.Tag) << r.Name.toStdString();
  }
  EXPECT_EQ(Row("ThemeGridLineWidth")->Max(), 10);
  EXPECT_EQ(Row("ThemeNavbarClass")->Items().first(), "navbar-white");
  EXPECT_EQ(Row("ThemePrimary")->Parent()->Caption(), "Bootstrap Colors");
  EXPECT_EQ(grid->TopRows().size(), 5);
  auto* box = Child<QComboBox>("cbTheme");
  QStringList names;
  for (int i = 0; i < box->count(); ++i) names << box->itemText(i);
  // The whole list is compared, order included. The themes come from the source tree's base
  // folder, so adding or renaming one there means changing this line too.
  EXPECT_EQ(names, (QStringList{"Forest", "Ocean", "Silver"}));
}

TEST_F(HtmlTabTest, ChoosingAThemeSetsItsRowsThenTheBaseColours) {
  // The name is matched without regard to case: "ocean" selects the theme, and both the editor and
  // the project then report it as "Ocean".
  Tab->Theme()->SelectTheme("ocean");
  EXPECT_EQ(Tab->Theme()->CurrentTheme(), "Ocean");
  EXPECT_EQ(State->Project.Theme(), "Ocean");
  EXPECT_EQ(Row("ThemeNavbarClass")->Text(), "navbar-primary");
  EXPECT_EQ(Row("ThemeBodyBgColor")->Text(), "#EAF4FB");
  EXPECT_EQ(Row("ThemePrimary")->Text(), "#007BFF");  // from the base theme
  EXPECT_EQ(Row("ThemeNavy")->Text(), "#001F3F");
  // The theme is stored only when the editor is committed.
  EXPECT_EQ(Setting("ThemeNavbarClass"), "");
  // Choosing a theme fills only the rows; this call copies them to the project's settings. A check
  // row is stored as "0" or "1", not as "False" or "True".
  Tab->Theme()->CommitThemeEditor();
  EXPECT_EQ(Setting("ThemeNavbarClass"), "navbar-primary");
  EXPECT_EQ(Setting("ThemeNavbarBorder"), "0");
  EXPECT_EQ(Tab->Theme()->CurrentTheme(), "Ocean");  // every row still matches

  // A row that differs deselects the theme; editing it back does not select it again.
  Tab->Theme()->SetThemeRowText(Row("ThemeBodyBgColor"), "#000000");
  Tab->Theme()->CommitThemeEditor();
  // The theme's name goes when the rows are committed with one that no longer matches, and the
  // project's theme is emptied with it. The changed value itself is stored as a setting.
  EXPECT_EQ(Tab->Theme()->CurrentTheme(), "");
  EXPECT_EQ(State->Project.Theme(), "");
  EXPECT_EQ(Setting("ThemeBodyBgColor"), "#000000");
  Tab->Theme()->SetThemeRowText(Row("ThemeBodyBgColor"), "#EAF4FB");
  Tab->Theme()->CommitThemeEditor();
  EXPECT_EQ(Tab->Theme()->CurrentTheme(), "");

  // A theme whose file went away.
  QTemporaryDir base;
  QDir().mkpath(base.path() + "/themes");
  // A small base folder with the base theme and one named theme. forest.xml has to exist while
  // LoadThemes builds the list and is removed only afterwards, so that choosing the theme meets a
  // file that is gone.
  QFile::copy(SourceBase() + "themes/theme.xml", base.path() + "/themes/theme.xml");
  QFile::copy(SourceBase() + "themes/forest.xml", base.path() + "/themes/forest.xml");
  State->BaseFolder = base.path() + "/";
  Tab->LoadThemes();
  QFile::remove(base.path() + "/themes/forest.xml");
  // The answer is queued before the call that shows the message, since the call does not return
  // until the message is answered.
  Dialogs->AnswerMessage(mrOK);
  Tab->Theme()->SelectTheme("Forest");
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"File " + base.path() + "/themes/forest.xml not found,"});
}

TEST_F(HtmlTabTest, ColourRowsSwitchBetweenColourAndText) {
  TPropertyRow* row = Row("ThemeBodyColor");
  // The cases run on the same row, each starting from what the one before left, so the row goes
  // text, colour, text, colour, colour. "#abc" doubles each digit to "#AABBCC", "#1a2B3c" only
  // turns to capitals, and an empty text gives a colour row with no value.
  const struct {
    QString In;
    TPropEditorKind Kind;
    QVariant Value;
  } cases[] = {{" inherit ", ekText, "inherit"},
               {"#abc", ekColor, "#AABBCC"},
               {"$primary", ekText, "$primary"},
               {"#1a2B3c", ekColor, "#1A2B3C"},
               {"", ekColor, QVariant()}};
  for (const auto& c : cases) {
    Tab->Theme()->SetThemeRowText(row, c.In);
    EXPECT_EQ(row->Kind(), c.Kind) << c.In.toStdString();
    EXPECT_EQ(row->Value(), c.Value) << c.In.toStdString();
    // The tag stays 1 while the kind changes to text and back, so it still marks the row as a
    // colour row when the kind does not.
    EXPECT_EQ(row->Tag(), 1);
  }
  // Reads the row after the last case, so no value has to come back as an empty text.
  EXPECT_EQ(Tab->Theme()->ThemeRowText(row), "");
  // Other rows take the text as it is (trimmed).
  Tab->Theme()->SetThemeRowText(Row("ThemeNavbarClass"), " navbar-dark ");
  EXPECT_EQ(Tab->Theme()->ThemeRowText(Row("ThemeNavbarClass")), "navbar-dark");
}

TEST_F(HtmlTabTest, ThemeAndSettingsTravelWithTheProject) {
  Tab->Theme()->SelectTheme("Forest");
  Tab->Theme()->CommitThemeEditor();
  const QString file = ProjectsFile("themed.vnx", {});
  ASSERT_TRUE(State->ProjectModel.Save(file));
  // A second project with custom settings.
  Tab->Theme()->SetThemeRowText(Row("ThemeLinkColor"), "#123456");
  Tab->Theme()->SetThemeRowText(Row("ThemeAccentColor"), "accent-danger");
  Tab->Theme()->CommitThemeEditor();
  const QString custom = ProjectsFile("custom.vnx", {});
  ASSERT_TRUE(State->ProjectModel.Save(custom));

  for (const auto& [path, theme, link, accent] :
       {std::tuple{file, QString("Forest"), QString("#2C7930"), QString("accent-success")},
        std::tuple{custom, QString(""), QString("#123456"), QString("accent-danger")}}) {
    SCOPED_TRACE(path.toStdString());
    // Each pass opens its file in a new component and a new tab, so what is shown can only have
    // come from that file and not from rows set earlier in the test.
    CreateComponent();
    OpenInComponent(path);
    THtmlTab fresh(*State, nullptr);
    fresh.LoadThemes();
    fresh.TabHTMLShow();
    EXPECT_EQ(fresh.Theme()->CurrentTheme(), theme);
    EXPECT_EQ(fresh.Theme()->ThemeGrid()->RowByName("ThemeLinkColor")->Text(), link);
    EXPECT_EQ(fresh.Theme()->ThemeGrid()->RowByName("ThemeAccentColor")->Text(), accent);
    // Neither project changed this row, so both show the colour that comes from the base theme.
    EXPECT_EQ(fresh.Theme()->ThemeGrid()->RowByName("ThemeNavy")->Text(), "#001F3F");
  }
}

TEST_F(HtmlTabTest, ANewProjectShowsTheProgramsDefaultTheme) {
  ASSERT_TRUE(State->ProjectModel.NewProject("fresh"));
  State->FetchProject();
  Tab->TabHTMLShow();
  EXPECT_EQ(Tab->Theme()->CurrentTheme(), "Silver");
  // Changes the program's default only after "Silver" was seen without it. The next new project
  // must then start with "Ocean".
  AppSettings().WriteString("Settings\\Project", "ApplicationTheme", "Ocean");
  ASSERT_TRUE(State->ProjectModel.NewProject("fresh2"));
  State->FetchProject();
  THtmlTab other(*State, nullptr);
  other.LoadThemes();
  other.TabHTMLShow();
  EXPECT_EQ(other.Theme()->CurrentTheme(), "Ocean");
  // A project with settings of its own keeps them.
  ASSERT_TRUE(State->ProjectModel.NewProject("custom"));
  State->FetchProject();
  // One theme setting is enough to make the project count as having its own. The default is still
  // "Ocean" at this point, yet no theme is chosen and the row shows the stored 3.
  State->ProjectModel.SetSetting("ThemeGridLineWidth", "3");
  THtmlTab third(*State, nullptr);
  third.LoadThemes();
  third.TabHTMLShow();
  EXPECT_EQ(third.Theme()->CurrentTheme(), "");
  EXPECT_EQ(third.Theme()->ThemeGrid()->RowByName("ThemeGridLineWidth")->Text(), "3");
}

TEST_F(HtmlTabTest, TheGeneralPageShowsAndStoresTheProjectsValues) {
  TPropertyGrid* grid = Tab->General()->Grid();
  // Looks a row up by name and reports the name if it is missing. The lambda then returns null, so
  // the failure message comes just before the line that uses the row.
  const auto row = [grid](const char* AName) {
    TPropertyRow* found = grid->RowByName(AName);
    EXPECT_NE(found, nullptr) << AName;
    return found;
  };
  // Showing the tab also corrects the stored size. "7" is above the box's limit of 6.999 and "big"
  // is not a number, so both become 0.875; "6.9" and "1.25" are within the limit and keep their
  // text as stored.
  const struct {
    QString Stored, Shown;
  } sizes[] = {{"7", "0.875"}, {"6.9", "6.9"}, {"big", "0.875"}, {"1.25", "1.25"}};
  for (const auto& s : sizes) {
    State->Project.SetFontSize(s.Stored);
    Tab->TabHTMLShow();
    EXPECT_EQ(State->Project.FontSize(), s.Shown) << s.Stored.toStdString();
    EXPECT_DOUBLE_EQ(row("CbBxFontSize")->Value().toDouble(), s.Shown.toDouble());
  }
  // A size the user enters is stored as a number with three decimals; the box takes no more
  // than 6.999.
  ASSERT_TRUE(grid->PostValue(row("CbBxFontSize"), 1.5));
  EXPECT_EQ(State->Project.FontSize(), "1.500");
  EXPECT_EQ(row("CbBxFontSize")->Max(), 6.999);
  // Each row stands for its project value, under its label.
  const struct {
    const char* Name;
    const char* Caption;
    TPropEditorKind Kind;
  } rows[] = {{"cbCharSet", "Charset", ekButtonText},           {"EditHTMLTitle", "Title", ekButtonText},
              {"cbFontName", "Font", ekFont},                    {"CbBxFontSize", "Size (rem)", ekNumber},
              {"edHeaderSiteLogo", "Brand logo/text", ekButtonText}, {"edFooterText", "Footer text", ekButtonText},
              {"edSiteIcon", "Site icon", ekButtonText},          {"edBrandHref", "Brand href", ekText}};
  for (const auto& r : rows) {
    EXPECT_EQ(row(r.Name)->Caption(), r.Caption);
    EXPECT_EQ(row(r.Name)->Kind(), r.Kind) << r.Name;
  }
  // The code page is looked up by the name exactly as typed, case included: "utf-8" gives 65001
  // but "UTF-8" gives 0, and "Johab" gives 1361 but "johab" gives 0. The typed name is stored in
  // either case.
  const struct {
    QString Typed;
    int CodePage;
  } charsets[] = {{"UTF-8", 0}, {"utf-8", 65001}, {"koi8-r", 20866}, {"Johab", 1361}, {"johab", 0}};
  for (const auto& c : charsets) {
    ASSERT_TRUE(grid->PostValue(row("cbCharSet"), c.Typed));
    EXPECT_EQ(State->Project.HtmlCharset(), c.Typed);
    EXPECT_EQ(State->Project.CodePage(), c.CodePage) << c.Typed.toStdString();
  }
  // The popup: "(None)" chosen stores empty; Esc keeps the text.
  auto* list = Child<QTreeWidget>("LMDListBox1");
  list->setCurrentItem(list->topLevelItem(0));
  Tab->General()->CharsetCloseUp(false);
  EXPECT_EQ(State->Project.HtmlCharset(), "");
  EXPECT_EQ(State->Project.CodePage(), 0);
  // Passing true closes the list as Esc does, so the selected item is dropped and the row stays
  // empty. The same item closed with false is then taken, and sets both the charset and its code
  // page.
  list->setCurrentItem(list->topLevelItem(3));
  Tab->General()->CharsetCloseUp(true);
  EXPECT_EQ(row("cbCharSet")->Text(), "");
  list->setCurrentItem(list->topLevelItem(3));
  Tab->General()->CharsetCloseUp(false);
  EXPECT_EQ(State->Project.HtmlCharset(), "windows-1256");
  EXPECT_EQ(State->Project.CodePage(), 1256);
  EXPECT_EQ(row("cbCharSet")->Text(), "windows-1256");

  // Typed texts are stored as typed, when the typing ends.
  ASSERT_TRUE(grid->SetFocusedRow(row("EditHTMLTitle")));
  auto* editor = grid->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, " My Site ");
  // Closing the editor is what stores the text. The blanks at both ends are kept, unlike in the
  // theme rows, which trim what they are given.
  ASSERT_TRUE(grid->CloseEditor());
  EXPECT_EQ(State->Project.HtmlTitle(), " My Site ");
  ASSERT_TRUE(grid->PostValue(row("edBrandHref"), "https://example.org"));
  EXPECT_EQ(State->Project.BrandHref(), "https://example.org");
  // The title's button opens the multi-language editor at the site title.
  QStringList entries;
  // The callback writes into a local list by reference, so it may only be called while this test
  // runs. It stands in for the editor and records which entry each button asks for.
  Tab->OnPropertyEditor = [&entries](const QString& AEntry) { entries << AEntry; };
  emit grid->ButtonClicked(row("EditHTMLTitle"), 0);
  emit grid->ButtonClicked(row("edFooterText"), 0);
  EXPECT_EQ(entries, (QStringList{"Site Title", "Site Footer Text"}));
  // The logo: a chosen file that exists is stored; one that does not is only shown.
  const QString logo = Home() + "/logo.png";
  Write(logo, "png");
  Dialogs->AnswerFile(logo);
  Tab->General()->LogoButtonClick();
  EXPECT_EQ(State->Project.HeaderSiteLogo(), logo);
  EXPECT_EQ(Dialogs->Prompts().last().Options.Filter,
            "Web images (*.bmp, *.gif, *.jpg, *.jpeg, *.png)|*.BMP;*.GIF;*.JPG;*.JPEG;*.PNG");
  // This file is never created. The dialog must open in the stored logo's folder, the row shows
  // the chosen path, and the project keeps the earlier logo.
  Dialogs->AnswerFile(Home() + "/gone.png");
  Tab->General()->LogoButtonClick();
  EXPECT_EQ(Dialogs->Prompts().last().Options.InitialDir, Home());
  EXPECT_EQ(row("edHeaderSiteLogo")->Text(), Home() + "/gone.png");
  EXPECT_EQ(State->Project.HeaderSiteLogo(), logo);
}

TEST_F(HtmlTabTest, ExportAndImportATheme) {
  Tab->Theme()->SelectTheme("Forest");
  State->VersionText = "2020.0.9";
  // The chosen name ends in ".txt" to show that the extension is replaced: the export writes
  // MyTheme.xml, takes the theme's name from the file name and leaves no .txt file.
  Dialogs->AnswerFile(Home() + "/MyTheme.txt");
  Tab->Theme()->ExportTheme();
  const QString xml = ReadText(Home() + "/MyTheme.xml");
  EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\"?>\n<theme name=\"MyTheme\" version=\"2020.0.9\""))
      << xml.toStdString();
  EXPECT_TRUE(xml.contains("\n  <style id=\"ThemeNavbarClass\" value=\"navbar-success\"/>"));
  EXPECT_FALSE(QFileInfo::exists(Home() + "/MyTheme.txt"));

  THtmlTab other(*State, nullptr);
  other.LoadThemes();
  // Starts the second tab from another theme, so that rows equal to Forest's afterwards must have
  // come from the import.
  other.Theme()->SelectTheme("Ocean");
  Dialogs->AnswerFile(Home() + "/MyTheme.xml");
  other.Theme()->ImportTheme();
  // An imported theme is not selected by name, although its rows equal those of Forest. The
  // project is shared by both tabs, so its theme is empty too.
  EXPECT_EQ(other.Theme()->CurrentTheme(), "");
  EXPECT_EQ(State->Project.Theme(), "");
  // Compares the two grids row by row, leaving out the category rows, so a value lost on export or
  // import is reported with its row's name.
  for (TPropertyRow* row : Tab->Theme()->ThemeGrid()->Rows())
    if (!row->IsCategory()) {
      EXPECT_EQ(other.Theme()->ThemeRowText(other.Theme()->ThemeGrid()->RowByName(row->Name())), Tab->Theme()->ThemeRowText(row))
          << row->Name().toStdString();
    }
  Dialogs->AnswerFile(Home() + "/gone.xml");
  Dialogs->AnswerMessage(mrOK);
  other.Theme()->ImportTheme();
  EXPECT_EQ(Dialogs->MessageTexts().last(), "File " + Home() + "/gone.xml does not exist.");
}

TEST_F(HtmlTabTest, ThePreviewPageCarriesTheThemeAndTheStyles) {
  LoadPreviewFiles();
  Tab->Theme()->SelectTheme("Ocean");
  State->Project.SetUserStyles(".mine { color: #ABCDEF; }");
  // The page is written without a browser and without PreviewReady being set; the loaded files,
  // the rows and the project's styles are enough.
  ASSERT_TRUE(Tab->Preview()->WritePreviewPage());
  QString page = ReadText(THtmlPreview::PreviewPageFile());
  EXPECT_TRUE(page.contains("<style>*,*::before")) << page.left(300).toStdString();
  EXPECT_TRUE(page.contains("<!--STYLESHEET-->"));  // no user stylesheet
  // The blank before the closing quote is where the border class goes. With the navbar border on,
  // the same place reads "border-bottom", as checked further down.
  EXPECT_TRUE(page.contains("navbar navbar-expand navbar-primary navbar-dark \">"));
  EXPECT_TRUE(page.contains("main-sidebar elevation-4 sidebar-dark-info\""));
  EXPECT_TRUE(page.contains("layout-fixed accent-info\""));
  // No placeholder that starts with "{Theme" may be left in the finished page.
  EXPECT_FALSE(page.contains("{Theme"));
  EXPECT_TRUE(page.contains("\r\n"));
  // The style sheet's name starts with the project's name and goes on with a part the test does
  // not know, so it is captured to find the file. The raw string needs its own delimiter because
  // the pattern itself contains a closing bracket followed by a quote.
  static const QRegularExpression link(R"re(<link rel="stylesheet" type="text/css" href="(Shop[^"]+\.css)">)re");
  const QRegularExpressionMatch m = link.match(page);
  ASSERT_TRUE(m.hasMatch());
  const QString css = ReadText(Temp.path() + "/" + m.captured(1));
  EXPECT_TRUE(css.contains("#EAF4FB", Qt::CaseInsensitive));
  const QString view = Child<TCodeEditor>("mmStyles")->toPlainText();
  EXPECT_TRUE(view.startsWith("/*BEGIN_SYSTEM_STYLES*/"));
  EXPECT_TRUE(view.contains("/*END_SYSTEM_STYLES*/\r\n\r\n/*BEGIN_USER_STYLES*/")) << view.toStdString();
  EXPECT_TRUE(view.endsWith("/*END_USER_STYLES*/"));

  // A user stylesheet is copied beside the page and linked; the navbar border shows.
  const QString sheet = Home() + "/extra.css";
  Write(sheet, ".extra {}");
  // Setting the field's text is enough to store the path in the project; no further step is
  // needed.
  Child<QLineEdit>("edCSS")->setText(sheet);
  EXPECT_EQ(State->Project.StylesheetFile(), sheet);
  // The row is changed but not committed by the test, and the next page must show the border all
  // the same.
  Tab->Theme()->SetThemeRowText(Row("ThemeNavbarBorder"), "1");
  ASSERT_TRUE(Tab->Preview()->WritePreviewPage());
  page = ReadText(THtmlPreview::PreviewPageFile());
  EXPECT_TRUE(page.contains("<link rel=\"stylesheet\" type=\"text/css\" href=\"extra.css\">"));
  EXPECT_TRUE(QFileInfo::exists(Temp.path() + "/extra.css"));
  EXPECT_TRUE(page.contains("navbar-dark border-bottom\">"));

  // Project styles off: nothing is built and the page stays as it was.
  State->ProjectModel.SetSetting("DisableProjectStyles", "True");
  // Puts a known text in the page's place, so that a rewritten page could be told from one left
  // alone.
  Write(THtmlPreview::PreviewPageFile(), "previous");
  EXPECT_FALSE(Tab->Preview()->WritePreviewPage());
  EXPECT_EQ(ReadText(THtmlPreview::PreviewPageFile()), "previous");
}

TEST_F(HtmlTabTest, RequestsWithinTheDelayGiveOneBuild) {
  LoadPreviewFiles();
  State->PreviewReady = true;  // the build runs; only the browser is missing offscreen
  auto* view = Child<TCodeEditor>("mmStyles");
  int builds = 0;
  // A build puts its result in this view, so counting the view's text changes counts the builds.
  QObject::connect(view, &TCodeEditor::textChanged, [&] { ++builds; });
  Tab->Preview()->RefreshPreview();
  // 50 ms is well inside the 250 ms delay, so the first request is still waiting when the next two
  // arrive, and the three must end in one build.
  QTest::qWait(50);
  Tab->Preview()->RefreshPreview();
  Tab->Preview()->RefreshPreview();
  EXPECT_TRUE(Tab->Preview()->PreviewTimer().isActive());
  EXPECT_EQ(Tab->Preview()->PreviewTimer().interval(), 250);
  // Waits for the build for up to five seconds, to allow for a slow machine. The 400 ms after it
  // are longer than the delay, so a second build still waiting would have come by then and been
  // counted.
  QTRY_COMPARE_WITH_TIMEOUT(builds, 1, 5000);
  QTest::qWait(400);
  EXPECT_EQ(builds, 1);
  EXPECT_FALSE(Tab->Preview()->PreviewTimer().isActive());
  // Without the component nothing is asked for.
  State->ProjectModel = TZK();
  Tab->Preview()->RefreshPreview();
  EXPECT_FALSE(Tab->Preview()->PreviewTimer().isActive());
}

TEST_F(HtmlTabTest, CompileStylesStoresTheUserStylesAndShowsTheSystemPage) {
  LoadPreviewFiles();
  // Set by hand so that the button's build runs here even where no browser could be made.
  State->PreviewReady = true;
  auto* styles = Child<QTabWidget>("pcStyles");
  auto* button = Child<QPushButton>("btnCompileUserStyles");
  EXPECT_FALSE(button->isEnabled());
  // The button is enabled only while the user styles page, index 1, is in front. Compiling goes
  // back to page 0, which disables it again.
  styles->setCurrentIndex(1);
  EXPECT_TRUE(button->isEnabled());
  // The text is stored in the project as it changes, before the button is clicked. The click then
  // builds it into the styles shown on the first page.
  Child<TCodeEditor>("mmUserStyles")->setPlainText(".u { margin: 0 }");
  EXPECT_EQ(State->Project.UserStyles(), ".u { margin: 0 }");
  button->click();
  EXPECT_EQ(styles->currentIndex(), 0);
  EXPECT_FALSE(button->isEnabled());
  EXPECT_TRUE(Child<TCodeEditor>("mmStyles")->toPlainText().contains(".u {"));
  // The edit button: a missing file says so.
  Child<QLineEdit>("edCSS")->setText(Home() + "/none.css");
  Dialogs->AnswerMessage(mrOK);
  Tab->StylesheetEditClick();
  EXPECT_EQ(Dialogs->MessageTexts().last(), "File does not exist.");
}

TEST_F(HtmlTabTest, AColourRowTakesTheColourPickedInThePicker) {
  TPropertyRow* row = Row("ThemeLinkColor");
  ASSERT_TRUE(Tab->Theme()->ThemeGrid()->SetFocusedRow(row));
  // The dialog is driven by this function, queued before the call that opens it. The cast holds
  // only because the next dialog opened is the colour picker.
  Dialogs->AnswerDialog([](QDialog& ADlg) {
    auto& form = static_cast<TWebColorForm&>(ADlg);
    ADlg.show();
    EXPECT_EQ(form.Text(), "#000000");  // the picker starts at black
    form.PickSwatch(5 * 6);             // red
    return ADlg.result();
  });
  Tab->Theme()->SelectCustomColor(row);
  EXPECT_EQ(row->Text(), "#FF0000");
  // Cancel keeps the row's colour.
  Dialogs->AnswerDialog([](QDialog& ADlg) {
    ADlg.done(mrCancel);
    return ADlg.result();
  });
  Tab->Theme()->SelectCustomColor(row);
  EXPECT_EQ(row->Text(), "#FF0000");
  EXPECT_EQ(Dialogs->Unanswered(), 0);
}

TEST_F(HtmlTabTest, TheSplitterKeepsItsPlace) {
  int left = 0;
  {
    THtmlTab tab(*State, nullptr);
    tab.resize(1000, 600);
    tab.show();
    auto* splitter = tab.findChild<QSplitter*>("splHTML");
    // Made as the tab is first shown, laid out in it.
    EXPECT_EQ(splitter->width(), tab.contentsRect().marginsRemoved(tab.layout()->contentsMargins()).width());
    // The two parts share the width with the handle between them, so the first is only near half
    // and a margin of 10 is allowed.
    EXPECT_NEAR(splitter->sizes().value(0), splitter->width() / 2, 10);  // half at first
    splitter->setSizes({300, splitter->width() - 300});
    // Reads the place back instead of assuming 300, since the splitter may adjust the sizes it is
    // given. The block then ends and destroys this tab, so the next one cannot take the place from
    // a living widget.
    left = splitter->sizes().value(0);
  }
  THtmlTab tab(*State, nullptr);
  // The same size as the first tab, so that the two positions can be compared exactly.
  tab.resize(1000, 600);
  tab.show();
  EXPECT_EQ(tab.findChild<QSplitter*>("splHTML")->sizes().value(0), left);
}
