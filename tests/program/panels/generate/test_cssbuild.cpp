// The CSS build on the real component with the real sassc, css-flip and uglifycss over the
// base folder's themes and SCSS sources.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>

#include "libs/descriptors/qztheme.h"
#include "program/core/tcssbuild.h"
#include "libs/platform/process/processroutines.h"
#include "libs/platform/text/efopenerror.h"
#include "support/appfixture.h"
#include "support/testsupport.h"
#include "libs/ui/tdllform.h"

namespace {

// The result ends in a slash, and callers append names such as "themes/theme.xml" straight to it.
QString SourceBase() { return testsupport::SourceDir() + "/basefolder/"; }

// A file that cannot be opened reads as a null string, which compares equal to an empty one. A
// missing result therefore shows up as a failed content check in the caller and not as an error
// here.
QString ReadText(const QString& APath) {
  QFile f(APath);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The parent folders are made first because opening a QFile for writing does not create them. A
// failed ASSERT leaves just this helper: the calling test is marked as failed but runs on.
void WriteText(const QString& APath, const QString& AText) {
  QDir().mkpath(QFileInfo(APath).path());
  QFile f(APath);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(AText.toUtf8());
}

// Each test gets a fresh project, a temporary folder for all output and the console lines of its
// builds in one list. The tools are real processes, so the checks look at the files they leave and
// at those lines.
class CssBuildTest : public TAppFixture {
 protected:
  void SetUp() override {
    TAppFixture::SetUp();
    ASSERT_TRUE(Temp.isValid());
    // The variable belongs to the whole process and is inherited by the tools started from it, so
    // it has to be set before the first build.
    qputenv("TMPDIR", Temp.path().toUtf8());  // the build's temporary files land here
    CreateComponent();
    ASSERT_TRUE(State->ProjectModel.NewProject("shop"));
    State->FetchProject();
    // The definitions go with the theme file and not with a project, so one load serves a test
    // that opens several projects.
    Defs = LoadThemeStyleDefs(SourceBase() + "themes/theme.xml");
    Out = Temp.path() + "/out";
    QDir().mkpath(Out);
  }
  void TearDown() override {
    // The folder behind the variable goes away with the fixture. Left set, it would point later
    // tests in the same process at a folder that no longer exists.
    qunsetenv("TMPDIR");
    TAppFixture::TearDown();
  }
  // The console callback captures the fixture, so a build must not outlive the test that asked for
  // it. The model is taken from State at the time of the call, so a test that makes a new project
  // calls this again.
  TCssBuild Build(const QString& ANodeFolder = QString()) {
    TCssBuild build;
    build.Model = State->ProjectModel;
    build.BaseFolder = SourceBase();
    build.NodeFolder = ANodeFolder;
    build.FilePrefix = "shop";
    // Errors get the prefix "E:", so that one list shows both the order of the lines and which of
    // them were errors. The + binds tighter than <<, so prefix and text form a single entry.
    build.Console = [this](const QString& ALine, bool AError) { Lines << (AError ? "E:" : "") + ALine; };
    return build;
  }
  // Copies just the styles listed in the theme file. Settings it does not name keep their earlier
  // value, which is why the tests call EnsureThemeSettings afterwards.
  void ApplyTheme(const QString& AFile) {
    const IXMLThemeType theme = LoadTheme(AFile);
    for (int i = 0; i < theme->Count(); ++i)
      State->ProjectModel.SetSetting(theme->Style(i)->Id(), theme->Style(i)->Value());
  }
  // The project styles filled in, as the generation run compiles them.
  QStringList ProjectScss() {
    // The placeholders are filled from the settings as they stand at the call, so a theme has to
    // be applied first. The text is split because CompileScss takes its source as a list of lines,
    // to which a test can append rules of its own.
    return ApplyThemeVariables(ReadText(SourceBase() + "themes/qz.scss"), State->ProjectModel, Defs).split('\n');
  }

  QTemporaryDir Temp;
  QList<TThemeStyleDef> Defs;
  QString Out;
  // Grows over all builds of a test. A test that compares the lines of a second run clears the
  // list in between.
  QStringList Lines;
};

}  // namespace

TEST_F(CssBuildTest, EveryThemeCompilesWithoutWarningsAndShowsItsValues) {
  const QList<TThemeFileInfo> themes = ScanThemeFiles(SourceBase() + "themes");
  // Without a lower bound, an empty scan would skip the loop and the test would pass without
  // having compiled anything.
  ASSERT_GE(themes.size(), 3);
  for (const TThemeFileInfo& info : themes) {
    SCOPED_TRACE(info.Name.toStdString());
    // A new project for each theme, so that a value missing in this one cannot be covered by a
    // setting left from the theme before.
    ASSERT_TRUE(State->ProjectModel.NewProject("shop"));
    State->FetchProject();
    ApplyTheme(info.XmlFile);
    ASSERT_TRUE(EnsureThemeSettings(State->ProjectModel, SourceBase()));
    TCssBuild build = Build();
    // Has to follow the theme settings, since it writes their values out for the compiles below.
    // The file it makes, _variables.scss, lands in the temporary folder.
    WriteThemeVariables(build, Defs);
    // sassc itself on the filled sources: no word of warning, and the theme's values in the CSS.
    const QString input = Temp.path() + "/qz-filled.scss";
    WriteText(input, ProjectScss().join('\n'));
    // sassc is started directly, not through CompileScss, so that its raw output can be examined.
    // The include folder lets the filled copy, which lies outside the themes folder, still find
    // the partials it imports.
    const TProcessResult run =
        RunAndCapture("sassc", {"-I", SourceBase() + "themes", input, Out + "/qz.css"}, SourceBase());
    // The exit code alone is not enough: Sass warnings leave it at 0 and show only in the captured
    // output, so that must be blank as well.
    EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
    EXPECT_EQ(run.Output.trimmed(), QString());
    const QString css = ReadText(Out + "/qz.css");
    const IXMLThemeType theme = LoadTheme(info.XmlFile);
    for (int i = 0; i < theme->Count(); ++i) {
      const QString id = theme->Style(i)->Id(), value = theme->Style(i)->Value();
      // Just these two colours are looked up in the CSS. Letter case is ignored because #F4F6F9
      // and #f4f6f9 are the same colour.
      if (id == "ThemeBodyBgColor" || id == "ThemeGridLineColor")
        EXPECT_TRUE(css.contains(value, Qt::CaseInsensitive)) << id.toStdString() << " " << value.toStdString();
    }
    EXPECT_TRUE(css.contains("/*BEGIN_SYSTEM_STYLES*/"));
    // The two base stylesheets compile with the same variables.
    for (const auto& [source, include] : {std::pair{QString("themes/bootstrap/bootstrap.scss"), QString("themes/bootstrap")},
                                          std::pair{QString("themes/adminlte.scss"), QString("themes")}}) {
      // The copy goes into the temporary folder beside the generated _variables.scss. Sass looks
      // next to the importing file before it tries the -I folder, so the theme's own variables win
      // over a file of that name in the sources.
      const QString copy = Temp.path() + "/" + QFileInfo(source).fileName();
      // QFile::copy refuses to overwrite, and from the second theme on the copy of the previous
      // round is still there.
      QFile::remove(copy);
      ASSERT_TRUE(QFile::copy(SourceBase() + source, copy));
      const TProcessResult base = RunAndCapture("sassc", {"-I", SourceBase() + include, copy, copy + ".css"}, SourceBase());
      EXPECT_EQ(base.ExitCode, 0) << source.toStdString() << base.Output.toStdString();
      EXPECT_EQ(base.Output.trimmed(), QString()) << source.toStdString();
    }
  }
}

// Runs one source through the combinations of minifying and mirroring. For each it checks the
// files, their layout and the console lines.
TEST_F(CssBuildTest, CompileScssMinifiesAndMirrorsAsAsked) {
  ApplyTheme(SourceBase() + "themes/ocean.xml");
  ASSERT_TRUE(EnsureThemeSettings(State->ProjectModel, SourceBase()));
  TCssBuild build = Build();
  WriteThemeVariables(build, Defs);
  // Flip covers the forms the setting can take: absent, text, number and boolean. Absent and "0"
  // mean no mirror; "True", 1 and true all ask for one.
  const struct {
    bool Compress;
    QVariant Flip;
    bool Rtl;
  } cases[] = {{false, QVariant(), false}, {true, "0", false}, {false, "True", true}, {true, 1, true}, {true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Compress << " " << c.Flip.toString().toStdString());
    State->ProjectModel.SetSetting("UseCssFlip", c.Flip);
    Lines.clear();
    const QString output = Out + "/site.css", rtl = Out + "/site-rtl.css";
    // A mirror left by the previous case would make the exists check below pass or fail for the
    // wrong reason.
    QFile::remove(rtl);
    // The appended rule is the probe for mirroring: its margin-left has to come back as
    // margin-right in the -rtl file, with the 3px unchanged.
    ASSERT_TRUE(CompileScss(build, ProjectScss() << ".pull { margin-left: 3px; }", c.Compress, {SourceBase() + "themes"}, output));
    const QString css = ReadText(output);
    EXPECT_TRUE(css.contains("margin-left"));
    // Minified: one line without the comments; plain: sassc's indented rules.
    EXPECT_EQ(css.contains("\n  "), !c.Compress);
    EXPECT_EQ(css.contains("BEGIN_SYSTEM_STYLES"), !c.Compress);
    EXPECT_EQ(QFileInfo::exists(rtl), c.Rtl);
    if (c.Rtl) {
      const QString mirrored = ReadText(rtl);
      // Both spellings are accepted because minifying removes the blank after the colon.
      EXPECT_TRUE(mirrored.contains("margin-right:3px") || mirrored.contains("margin-right: 3px"));
      // This holds for the whole mirrored file, not just the probe rule. A margin-right added to
      // the project styles would be turned into margin-left and fail here.
      EXPECT_FALSE(mirrored.contains("margin-left"));
      EXPECT_EQ(mirrored.contains("\n  "), !c.Compress);
    }
    // The order is part of the check: the mirror is made before anything is minified. With both
    // switched on the lines are the mirror's "Compiling", then "Compressing" for site.css, then
    // for site-rtl.css. The plain compile adds no line of its own.
    QStringList expected;
    if (c.Rtl) expected << "Compiling site-rtl.css...";
    if (c.Compress) expected << "Compressing site.css...";
    if (c.Compress && c.Rtl) expected << "Compressing site-rtl.css...";
    EXPECT_EQ(Lines, expected);
  }
  // A value that is no integer: neither copy nor minifying, the CSS is there all the same.
  State->ProjectModel.SetSetting("UseCssFlip", "maybe");
  // The last case of the table left a mirror behind, which would spoil the check that none is
  // made.
  QFile::remove(Out + "/site-rtl.css");
  // Minifying is asked for here, yet the text stays indented and the call still returns true.
  EXPECT_TRUE(CompileScss(build, ProjectScss(), true, {SourceBase() + "themes"}, Out + "/site.css"));
  EXPECT_TRUE(ReadText(Out + "/site.css").contains("\n  "));
  EXPECT_FALSE(QFileInfo::exists(Out + "/site-rtl.css"));
}

// The two steps that need node fail differently: without minifying the build still counts as done,
// without the mirror it does not.
TEST_F(CssBuildTest, WithoutNodeTheUnminifiedTextStaysAndTheMirrorFails) {
  ApplyTheme(SourceBase() + "themes/silver.xml");
  ASSERT_TRUE(EnsureThemeSettings(State->ProjectModel, SourceBase()));
  // The folder is never created, so no tool can be started from it.
  TCssBuild build = Build(Temp.path() + "/no-node");  // a folder without node
  WriteThemeVariables(build, Defs);
  State->ProjectModel.SetSetting("UseCssFlip", 0);
  // True although minifying failed, because sassc's own output is kept and is a complete
  // stylesheet.
  ASSERT_TRUE(CompileScss(build, ProjectScss(), true, {SourceBase() + "themes"}, Out + "/site.css"));
  const QString css = ReadText(Out + "/site.css");
  EXPECT_TRUE(css.contains("BEGIN_SYSTEM_STYLES"));
  EXPECT_TRUE(css.contains("background-color: #F4F6F9") || css.contains("background-color: #f4f6f9"));
  // The failure appears as an error line right after the announcement, and no mirror line shows up
  // because the setting is 0.
  EXPECT_EQ(Lines, (QStringList{"Compressing site.css...", "E:Failed to generate site.css."}));
  State->ProjectModel.SetSetting("UseCssFlip", 1);
  // With the mirror asked for, the call returns false, but site.css has been written by then, as
  // the size check shows.
  EXPECT_FALSE(CompileScss(build, ProjectScss(), false, {SourceBase() + "themes"}, Out + "/site.css"));
  EXPECT_TRUE(QFileInfo(Out + "/site.css").size() > 0);
}

TEST_F(CssBuildTest, AFailedCompileShowsSasscsOutputOnlyWhenThereIsSome) {
  TCssBuild build = Build();
  // The answer is queued before the compile because the message box opens inside that call.
  Dialogs->AnswerMessage(mrOK);
  EXPECT_FALSE(CompileScss(build, {".a { color: $undefined-colour; }"}, false, {}, Out + "/bad.css"));
  // An ASSERT, since first() on an empty list is not allowed and the checks below depend on the
  // text.
  ASSERT_EQ(Dialogs->MessageTexts().size(), 1);
  const QString text = Dialogs->MessageTexts().first();
  EXPECT_TRUE(text.startsWith("Failed to compile .scss file.\r\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("Undefined variable")) << text.toStdString();
  EXPECT_FALSE(QFileInfo::exists(Out + "/bad.css"));
  // An empty source gives an empty CSS file and no output: false without a box.
  Dialogs->Clear();
  // The source is a list with one empty line, not an empty list. False alone does not mean the
  // user has been told something: a box needs output to show.
  EXPECT_FALSE(CompileScss(build, {""}, false, {}, Out + "/empty.css"));
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty());
  EXPECT_EQ(Dialogs->Unanswered(), 0);
}

TEST_F(CssBuildTest, ThemeVariablesFillThePlaceholders) {
  // German writes decimals with a comma. The size "1,1" has to be read that way and still come out
  // as "1.1rem", because CSS knows only the point.
  QLocale::setDefault(QLocale(QLocale::German));
  // The list is cut at the comma and each part is quoted on its own. The blank after the comma
  // stays, which gives "Segoe UI" and " Arial" with a leading blank.
  State->Project.SetFontName("Segoe UI, Arial");
  State->Project.SetFontSize("1,1");
  State->ProjectModel.SetSetting("ThemeBodyColor", "#112233");
  // The lowest byte of the number is red: 0x00332211 holds red 0x11, green 0x22 and blue 0x33, so
  // it is written as #112233.
  State->ProjectModel.SetSetting("ThemeGridLineColor", QVariant(0x00332211));  // a colour number
  State->ProjectModel.SetSetting("ThemeNavbarClass", "navbar-primary");
  State->ProjectModel.SetSetting("ThemeBodyBgColor", "red; } body { display: none");
  State->ProjectModel.SetSetting("SiteWidth", "960px");
  // Each row is a source text and its expected result, all against the settings made above. An
  // unknown name leaves nothing behind, while braces with blanks inside are no placeholder and
  // stay as they are.
  const struct {
    QString In, Out;
  } cases[] = {
      {"{ThemeFontFamilyBase}", "\"Segoe UI\", \" Arial\""},
      {"{ThemeFontSizeBase}", "1.1rem"},
      {"a{ThemeBodyColor}b{ThemeBodyColor}", "a#112233b#112233"},
      {"{ThemeGridLineColor}", "#112233"},
      {"{ThemeLinkColor}", "inherit"},      // a colour row without a value
      {"{ThemeNoRowColor}", ""},            // no row: no "inherit"
      {"{ThemeNavbarClass}", "navbar-primary navbar-dark"},
      {"{ThemeBodyBgColor}", "inherit"},    // a value that would end the declaration
      {"{SiteWidth}|{Missing}", "960px|"},  // any other name: the setting itself
      {"{themePrimary}", ""},               // not "Theme": the (absent) setting of that name
      {"{ Theme }", "{ Theme }"},
  };
  for (const auto& c : cases) EXPECT_EQ(ApplyThemeVariables(c.In, State->ProjectModel, Defs), c.Out) << c.In.toStdString();
  // Quotes, semicolons, braces and the # are dropped, so a font name cannot close its string or
  // start a Sass interpolation. The two blanks after "Evil" are the ones that stood behind the
  // semicolon and the first closing brace.
  State->Project.SetFontName("Evil\"; } #{1+1} {");
  EXPECT_EQ(ApplyThemeVariables("{ThemeFontFamilyBase}", State->ProjectModel, Defs), "\"Evil  1+1 \"");
  State->Project.SetFontName("");
  // With no usable input each placeholder has its own fallback: an empty font name gives the Sass
  // variable, a size that is no number gives 0.875rem.
  State->Project.SetFontSize("large");
  EXPECT_EQ(ApplyThemeVariables("{ThemeFontFamilyBase};{ThemeFontSizeBase}", State->ProjectModel, Defs),
            "$font-family-sans-serif;0.875rem");
  // The default locale holds for the whole process, so German number rules would otherwise reach
  // the tests that run later.
  QLocale::setDefault(QLocale::c());
}

TEST_F(CssBuildTest, StyleSectionsAndUserStyles) {
  // The marker pairs are written in mixed case on purpose: they are found without regard to case,
  // and the section returned includes its markers in their original spelling.
  const QString css = "x /*begin_system_styles*/ s /*END_SYSTEM_STYLES*/ y /*BEGIN_USER_STYLES*/ u";
  EXPECT_EQ(SystemStylesSection(css), "/*begin_system_styles*/ s /*END_SYSTEM_STYLES*/");
  EXPECT_EQ(UserStylesSection(css), "/*BEGIN_USER_STYLES*/ u");  // no end marker: to the end
  EXPECT_EQ(UserStylesSection("a {}"), "");
  EXPECT_EQ(SystemStylesSection("/*BEGIN_SYSTEM_STYLES*//*END_SYSTEM_STYLES*/"),
            "/*BEGIN_SYSTEM_STYLES*//*END_SYSTEM_STYLES*/");
  // User styles are added behind the given lines, and just the missing markers are supplied. Text
  // with both markers goes in as one entry, text without an end marker gets that one alone, and
  // text of nothing but white space adds nothing.
  const struct {
    QString User;
    QStringList Out;
  } cases[] = {
      {"  \r\n ", {"a"}},
      {".b{}", {"a", "/*BEGIN_USER_STYLES*/", ".b{}", "/*END_USER_STYLES*/"}},
      {"/*begin_user_styles*/.b{}/*END_USER_STYLES*/", {"a", "/*begin_user_styles*/.b{}/*END_USER_STYLES*/"}},
      {"/*BEGIN_USER_STYLES*/.b{}", {"a", "/*BEGIN_USER_STYLES*/.b{}", "/*END_USER_STYLES*/"}},
  };
  for (const auto& c : cases) EXPECT_EQ(WithUserStyles({"a"}, c.User), c.Out) << c.User.toStdString();
}

TEST_F(CssBuildTest, ThePreviewBuildsTheProjectStylesWithTheUserStyles) {
  State->Project.SetUserStyles(".mine { color: #ABCDEF; }");
  State->ProjectModel.SetSetting("UseCssFlip", 1);  // the preview never makes a mirror
  // The result is the path of the finished file, in the temporary folder. An empty result means
  // nothing was built, hence the ASSERT before the file is read.
  const QString file = BuildProjectStyles(Build(), Defs, ReadText(SourceBase() + "themes/qz.scss"));
  ASSERT_FALSE(file.isEmpty());
  EXPECT_TRUE(file.startsWith(Temp.path()));
  const QString css = ReadText(file);
  // simplified() turns every run of white space into one blank, so the check does not depend on
  // how sassc breaks the lines.
  EXPECT_EQ(UserStylesSection(css).simplified(), "/*BEGIN_USER_STYLES*/ .mine { color: #ABCDEF; } /*END_USER_STYLES*/");
  EXPECT_TRUE(SystemStylesSection(css).contains(".qz-grid"));
  EXPECT_TRUE(css.contains("\n  "));  // never minified
  EXPECT_TRUE(HasBootstrapColours(State->ProjectModel));  // the base themes supplied them
  EXPECT_EQ(State->ProjectModel.GetSetting("ThemeNavy").toString(), "#001F3F");
  State->ProjectModel.SetSetting("DisableProjectStyles", "True");
  // With the project styles disabled there is no file to show, so the path is empty.
  EXPECT_EQ(BuildProjectStyles(Build(), Defs, ReadText(SourceBase() + "themes/qz.scss")), QString());
}

namespace {

// A base folder of the test's own: the real sources, some of them taken away.
QString CopyBase(const QString& ATo, const QStringList& AWithout) {
  // QFile::copy does not create folders, so the whole tree has to stand before the first copy. The
  // bootstrap subfolder covers the entries that carry it in their name.
  QDir().mkpath(ATo + "/themes/bootstrap");
  QDir().mkpath(ATo + "/node");
  // A link in place of a copy, as node_modules is only read by the tools and need not be
  // duplicated for each test.
  QFile::link(SourceBase() + "node/node_modules", ATo + "/node/node_modules");
  for (const QString& file : {"theme.xml", "bootstrap.xml", "adminlte.xml", "qz.scss", "_bootstrap_variables.scss",
                              "_adminlte_variables.scss", "adminlte.scss", "bootstrap/bootstrap.scss",
                              "bootstrap/_reboot.scss", "bootstrap/_components.scss"})
    if (!AWithout.contains(file)) QFile::copy(SourceBase() + "themes/" + file, ATo + "/themes/" + file);
  // Ends in a slash like SourceBase(), so both can be passed as a base folder and extended in the
  // same way.
  return ATo + "/";
}

}  // namespace

// Adds a project with a file list to the CSS fixture, because RunStyleBuild takes its work from
// that list and not from a single source.
class StyleBuildTest : public CssBuildTest {
 protected:
  // A project whose file list holds the entries the style build reads.
  void OpenProject(const QString& AEntries) {
    QByteArray xml = testsupport::ProjectXml("shop");
    // The entries are put in just before the closing root tag, which makes them children of the
    // project itself and not of a table.
    xml.replace("</corvane-project>", AEntries.toUtf8() + "</corvane-project>");
    OpenInComponent(ProjectsFile("shop.vnx", xml));
  }
  // The values go into the attributes unescaped, so names must not contain quotes, & or <. The
  // four-argument arg() fills all places in one pass, so a %1 inside a value is not replaced
  // again.
  QString Entry(const QString& AId, const QString& AName, const QString& AOutput, bool AGenerate = true) {
    return QString(" <fileitem FileId=\"%1\" FileName=\"%2\" OutputFile=\"%3\" Generate=\"%4\"/>\n")
        .arg(AId, AName, AOutput, AGenerate ? "True" : "False");
  }
  bool Run(const QString& ABase, int* AAbortChecks = nullptr) {
    // Build() is called only for its console callback. The last callback asks whether to abort:
    // false lets the run go on, and the counter records how often it was asked.
    return RunStyleBuild(State->ProjectModel, ABase, QString(), Out, Build().Console, [AAbortChecks] {
      if (AAbortChecks) ++*AAbortChecks;
      return false;
    });
  }
};

TEST_F(StyleBuildTest, AGenerationRunBuildsEveryStylesheetOfTheFileList) {
  // Imports one file the run generates and one that lies beside the source, so both ways of
  // finding a partial are needed for it to compile.
  WriteText(Out + "/css/site.scss", "@import \"variables\";\n@import \"partial\";\n.site { margin-left: 1px; }\n");
  WriteText(Out + "/css/_partial.scss", ".partial { color: $primary; }\n");
  WriteText(Out + "/css/Extra.SCSS", ".extra { padding: 2px; }\n");
  // Besides plain sources, the list holds a partial, an entry that is switched off and one whose
  // file does not exist. The adminlte output is a relative path, which has to end up below the
  // output folder.
  OpenProject(Entry("@css", "qz.css", Out + "/css/qz.css") + Entry("f1", "site.scss", Out + "/css/site.scss") +
              Entry("f2", "_partial.scss", Out + "/css/_partial.scss") +
              Entry("f3", "Extra.SCSS", Out + "/css/Extra.SCSS") + Entry("f4", "off.scss", Out + "/css/off.scss", false) +
              Entry("f5", "gone.scss", Out + "/css/gone.scss") +
              Entry("@bootstrapcss", "bootstrap.css", Out + "/css/bootstrap.css") +
              Entry("@adminltecss", "adminlte.css", "css/adminlte.css"));
  State->ProjectModel.SetSetting("UseCssFlip", "1");
  State->Project.SetUserStyles(".user-rule { color: #010203; }");
  int checks = 0;
  ASSERT_TRUE(Run(SourceBase(), &checks));
  // With one check for the project styles and two for the base stylesheets, three remain for the
  // five .scss entries.
  EXPECT_EQ(checks, 6);  // after the project styles, each stylesheet entry, and the two base stylesheets
  // Each stylesheet is finished before the next starts: compile, mirror, minify, minify the
  // mirror. For Extra.SCSS the first line names the source and the later ones the .css output. The
  // missing file costs an error line but does not end the run.
  EXPECT_EQ(Lines, (QStringList{"Compiling qz.css...", "Compiling qz-rtl.css...", "Compressing qz.css...",
                                "Compressing qz-rtl.css...", "Compiling site.scss...", "Compiling site-rtl.css...",
                                "Compressing site.css...", "Compressing site-rtl.css...", "Compiling Extra.SCSS...",
                                "Compiling Extra-rtl.css...", "Compressing Extra.css...", "Compressing Extra-rtl.css...",
                                "E:" + Out + "/css/gone.scss not found.", "Compiling bootstrap.css...",
                                "Compiling bootstrap-rtl.css...", "Compressing bootstrap.css...",
                                "Compressing bootstrap-rtl.css...", "Compiling adminlte.css...",
                                "Compiling adminlte-rtl.css...", "Compressing adminlte.css...",
                                "Compressing adminlte-rtl.css..."}));
  const QString qz = ReadText(Out + "/css/qz.css");
  EXPECT_TRUE(qz.contains(".user-rule{color:#010203}")) << qz.toStdString();  // no markers, minified
  EXPECT_FALSE(qz.contains("USER_STYLES"));
  // The value of $primary comes from the generated variables, so this colour proves that site.scss
  // was compiled against them.
  EXPECT_TRUE(ReadText(Out + "/css/site.css").contains(".partial{color:#007bff}"));
  EXPECT_TRUE(ReadText(Out + "/css/site-rtl.css").contains("margin-right:1px"));
  EXPECT_TRUE(QFileInfo::exists(Out + "/css/Extra.css"));
  EXPECT_FALSE(QFileInfo::exists(Out + "/css/_partial.css"));
  EXPECT_TRUE(ReadText(Out + "/css/bootstrap.css").contains(".btn-primary"));
  EXPECT_TRUE(ReadText(Out + "/css/adminlte.css").contains(".main-sidebar"));
  EXPECT_TRUE(QFileInfo::exists(Temp.path() + "/_variables.scss"));

  // Minifying off; project styles off: the base stylesheets are still built.
  State->ProjectModel.SetSetting("CompressCss", "False");
  State->ProjectModel.SetSetting("UseCssFlip", "0");
  State->ProjectModel.SetSetting("DisableProjectStyles", "True");
  // Removed so that its absence after the second run shows that it was not built again.
  QFile::remove(Out + "/css/qz.css");
  Lines.clear();
  ASSERT_TRUE(Run(SourceBase()));
  EXPECT_FALSE(QFileInfo::exists(Out + "/css/qz.css"));
  EXPECT_TRUE(ReadText(Out + "/css/bootstrap.css").contains("\n  "));
  EXPECT_EQ(Lines.first(), "Compiling site.scss...");
}

TEST_F(StyleBuildTest, MissingThemeSettingsAreAskedAboutOnce) {
  // Without bootstrap.xml the base folder cannot supply the missing theme settings, which is what
  // triggers the question.
  const QString base = CopyBase(Temp.path() + "/base", {"bootstrap.xml"});
  OpenProject(Entry("@css", "qz.css", Out + "/qz.css") + Entry("@bootstrapcss", "bootstrap.css", Out + "/b.css") +
              Entry("@adminltecss", "adminlte.css", Out + "/a.css"));
  QStringList captions;
  // Three strings are collected for each dialog, the title and two button texts. The comparison
  // below would see six if the question came twice.
  Dialogs->AnswerDialog([&](QDialog& ADlg) {
    captions << ADlg.windowTitle() << ADlg.findChild<QPushButton*>("btn1")->text()
             << ADlg.findChild<QPushButton*>("btn2")->text();
    EXPECT_EQ(ADlg.findChild<QPushButton*>("btnCancel"), nullptr);
    return int(mrYes);
  });
  // Yes means going on without the styles: the run counts as successful, but none of the three
  // stylesheets is compiled.
  EXPECT_TRUE(Run(base));
  EXPECT_EQ(captions, (QStringList{"Warning - Theme Settings", "Yes", "No"}));
  EXPECT_EQ(Dialogs->Unanswered(), 0);  // asked once for the three entries
  EXPECT_TRUE(Lines.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(Out + "/qz.css"));

  Dialogs->AnswerDialog([](QDialog&) { return int(mrNo); });
  // No ends the generation, so the result is false and the reason goes to the console as an error
  // line.
  EXPECT_FALSE(Run(base));
  EXPECT_EQ(Lines, QStringList{"E:Missing theme settings. Generation aborted by user."});
  EXPECT_EQ(Dialogs->Unanswered(), 0);
}

TEST_F(StyleBuildTest, AMissingSourceEndsTheRunWithTheFileError) {
  const QString base = CopyBase(Temp.path() + "/base", {"qz.scss"});
  OpenProject(Entry("@css", "qz.css", Out + "/qz.css"));
  // A try block and not EXPECT_THROW, because the file name carried by the exception is checked
  // too. FAIL leaves the test at once if nothing is thrown.
  try {
    Run(base);
    FAIL() << "no error";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.FileName(), base + "themes/qz.scss");
    EXPECT_TRUE(e.Message().contains(base + "themes/qz.scss")) << e.Message().toStdString();
  }
  // The variable sources are read before the first compile.
  const QString base2 = CopyBase(Temp.path() + "/base2", {"_adminlte_variables.scss"});
  EXPECT_THROW(Run(base2), EFOpenError);
}

TEST_F(StyleBuildTest, AnAbortEndsTheRunAfterTheEntry) {
  OpenProject(Entry("@css", "qz.css", Out + "/qz.css") + Entry("@bootstrapcss", "bootstrap.css", Out + "/b.css"));
  int checks = 0;
  // Called directly because the callback in Run() always answers false. Here the first check
  // already asks for the abort.
  EXPECT_FALSE(RunStyleBuild(State->ProjectModel, SourceBase(), QString(), Out, Build().Console, [&] {
    ++checks;
    return true;
  }));
  // The check comes after an entry is finished, so qz.css is complete on disk while the bootstrap
  // entry is never started.
  EXPECT_EQ(checks, 1);
  EXPECT_TRUE(QFileInfo::exists(Out + "/qz.css"));
  EXPECT_FALSE(QFileInfo::exists(Out + "/b.css"));
}
