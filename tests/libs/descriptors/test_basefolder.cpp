// The program's own descriptor files, each read through its binding.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "libs/descriptors/pellumcodebase.h"
#include "libs/descriptors/qzcode.h"
#include "libs/descriptors/qzextension.h"
#include "libs/descriptors/qzlanguage.h"
#include "libs/descriptors/qzsetting.h"
#include "libs/descriptors/qztheme.h"
#include "support/testsupport.h"

namespace {

// Loads the descriptor files from basefolder through their typed bindings, or as plain DOM or
// JSON, and checks the names, ids and bounds they must contain. Several tests compare files with
// each other: locale members with locale settings, theme styles with the ids in theme.xml, and
// style placeholders with those same ids. Exact lists and counts are pinned on purpose, so a
// change to a descriptor may need a matching change here. The last test goes further and compiles
// the filled styles with the external sassc program.
QString Base(const QString& relative) { return testsupport::SourceDir() + "/basefolder/" + relative; }

// Keeps the order of the file and any repeats, so callers can test for membership.
QStringList SectionIds(const IXMLSectionType& section) {
  QStringList ids;
  for (int i = 0; i < section->Count(); ++i) ids << section->Setting(i)->Id();
  return ids;
}

// Matches the name exactly and gives null when no section has it. Callers assert on the result
// before they use it.
IXMLSectionType FindSection(const IXMLQzsettingType& root, const QString& name) {
  for (int i = 0; i < root->Count(); ++i)
    if (root->Section(i)->Name() == name) return root->Section(i);
  return nullptr;
}

// Every setting of a definition file has an identifier the grid can take, and every
// numeric bound reads as a number.
void ExpectWellFormedSettings(const IXMLQzsettingType& root) {
  static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  for (int s = 0; s < root->Count(); ++s) {
    const IXMLSectionType section = root->Section(s);
    for (int i = 0; i < section->Count(); ++i) {
      const IXMLSettingType setting = section->Setting(i);
      EXPECT_TRUE(identifier.match(setting->Id()).hasMatch()) << setting->Id().toStdString();
      EXPECT_FALSE(setting->Name().isEmpty()) << setting->Id().toStdString();
      // Bounds are optional, so they are read only when present; the reading itself is the check,
      // because text that is no number throws.
      if (setting->HasAttribute(QStringLiteral("min"))) EXPECT_NO_THROW(setting->Min());
      if (setting->HasAttribute(QStringLiteral("max"))) EXPECT_NO_THROW(setting->Max());
    }
  }
}

}  // namespace

TEST(BaseFolder, SettingDefinitionFiles) {
  for (const char* file : {"src/settings.xml", "src/field.xml", "src/convert.xml", "src/locale.xml"}) {
    // Adds the file name to any failure below, which otherwise shows only a setting's id.
    SCOPED_TRACE(file);
    ExpectWellFormedSettings(LoadQzsetting(Base(QString::fromLatin1(file))));
  }
  const IXMLQzsettingType settings = LoadQzsetting(Base("src/settings.xml"));
  const IXMLSectionType general = FindSection(settings, QStringLiteral("General"));
  // An assertion and not an expectation, since a null section would be dereferenced in the loop
  // that follows.
  ASSERT_TRUE(general);
  for (const char* id : {"ScrollbarMode", "NodePath", "AutoUpdateValues", "CustomValidationFunctions",
                         "UpdateTemplateOnStart", "MoveToRecycleBin", "PackageSearchService"})
    EXPECT_TRUE(SectionIds(general).contains(QString::fromLatin1(id))) << id;
  const IXMLSectionType project = FindSection(settings, QStringLiteral("Project"));
  ASSERT_TRUE(project);
  EXPECT_TRUE(SectionIds(project).contains(QStringLiteral("ProjName")));
  EXPECT_TRUE(SectionIds(project).contains(QStringLiteral("CheckInternetConnection")));

  const IXMLQzsettingType convert = LoadQzsetting(Base("src/convert.xml"));
  ASSERT_TRUE(FindSection(convert, QStringLiteral("Convert")));
  // The ids are read from the first section and not from the one found by name, so these settings
  // have to stay in the first section.
  EXPECT_TRUE(SectionIds(convert->Section(0)).contains(QStringLiteral("UpdateReportProject")));
  EXPECT_TRUE(SectionIds(convert->Section(0)).contains(QStringLiteral("ReportProjectFolder")));
  ASSERT_TRUE(FindSection(LoadQzsetting(Base("src/locale.xml")), QStringLiteral("Locale")));
}

TEST(BaseFolder, LocaleFileMembersAreLocaleSettings) {
  QFile file(Base("locales/en-US.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonObject locale = QJsonDocument::fromJson(file.readAll()).object();
  // Text that does not parse also gives an empty object, so this catches broken JSON before the
  // loop passes over nothing.
  ASSERT_FALSE(locale.isEmpty());
  const QStringList ids = SectionIds(LoadQzsetting(Base("src/locale.xml"))->Section(0));
  // One direction only: a member without a setting fails, while a setting that this locale file
  // lacks is accepted.
  for (const QString& member : locale.keys()) EXPECT_TRUE(ids.contains(member)) << member.toStdString();
}

TEST(BaseFolder, SqlStatementsHaveTypesForEverySupportedKind) {
  const TXMLDocumentRef sql = LoadXmlDocument(Base("src/sql.xml"));
  // A missing element gives a null QDomElement and no error, and the loop then runs zero times.
  // The comparison of ids below is what catches that.
  const QDomElement statements = sql->documentElement().firstChildElement(QStringLiteral("statements"));
  QSet<QString> ids;
  for (QDomElement s = statements.firstChildElement(QStringLiteral("statement")); !s.isNull();
       s = s.nextSiblingElement(QStringLiteral("statement"))) {
    ids << s.attribute(QStringLiteral("id"));
    EXPECT_FALSE(s.firstChildElement(QStringLiteral("table")).attribute(QStringLiteral("id")).isEmpty());
    EXPECT_FALSE(s.firstChildElement(QStringLiteral("sql")).text().trimmed().isEmpty());
  }
  // The set must match exactly, so a new statement in sql.xml has to be added here as well.
  EXPECT_EQ(ids, (QSet<QString>{"UserLevels", "UserLevelPermissions", "AuditTrail", "EmailHistory"}));
  const QDomElement types = sql->documentElement().firstChildElement(QStringLiteral("datatypes"));
  int count = 0;
  for (QDomElement t = types.firstChildElement(QStringLiteral("datatype")); !t.isNull();
       t = t.nextSiblingElement(QStringLiteral("datatype")), ++count)
    for (const char* kind : {"mysql", "oracle", "mssql", "postgresql", "access", "sqlite"})
      EXPECT_FALSE(t.attribute(QString::fromLatin1(kind)).isEmpty()) << kind;
  // Without this, an absent or empty datatypes element would pass, because the loop would have
  // checked nothing.
  EXPECT_GT(count, 0);
}

TEST(BaseFolder, CodeBase) {
  const IXMLPellumcodebaseType codebase = LoadPellumcodebase(Base("src/aspnetcodebase.xml"));
  QStringList families;
  for (int i = 0; i < codebase->Customscripts()->Count(); ++i)
    families << codebase->Customscripts()->Items(i)->Type();
  // Compared as a list, so the order of the script families in the file matters too.
  EXPECT_EQ(families, (QStringList{"Server", "Client", "Template"}));
  const IXMLScriptsType first = codebase->Customscripts()->Items(0)->Scriptcode(0)->Scripts(0);
  EXPECT_EQ(first->Script(0)->Name(), QStringLiteral("Global Code"));
  ASSERT_GT(codebase->Code()->Count(), 0);
  // Only the first code entry is examined: it must be the C# one that begins with the page loading
  // comment.
  const IXMLCodeType code = codebase->Code()->Items(0);
  EXPECT_EQ(code->Language(), QStringLiteral("C#"));
  EXPECT_TRUE(code->Text().trimmed().startsWith(QStringLiteral("// Page Loading event")));
}

TEST(BaseFolder, Languages) {
  const QStringList files = QDir(Base("languages")).entryList({"*.xml"}, QDir::Files, QDir::Name);
  // Guards the loop against a wrong or empty folder, where it would pass without loading a
  // language.
  ASSERT_GE(files.size(), 2);
  for (const QString& file : files) {
    const IXMLQzlanguageType language = LoadQzlanguage(Base("languages/" + file));
    EXPECT_EQ(language->NodeName(), QStringLiteral("qz-language"));
    EXPECT_FALSE(language->Name().isEmpty());
    EXPECT_FALSE(language->Id().isEmpty());
    EXPECT_GT(language->Count(), 0);
    EXPECT_FALSE(language->Phrase(0)->Value().isEmpty());
  }
}

TEST(BaseFolder, Themes) {
  // The file theme.xml defines which styles exist; the ids gathered from it are what the separate
  // theme files are measured against.
  const IXMLQzthemeType settings = LoadQztheme(Base("themes/theme.xml"));
  QSet<QString> ids;
  for (int c = 0; c < settings->Count(); ++c) {
    const IXMLCategoryType category = settings->Category(c);
    EXPECT_FALSE(category->Name().isEmpty());
    for (int s = 0; s < category->Count(); ++s) {
      const IXMLStyleType style = category->Style(s);
      ids << style->Id();
      if (style->HasAttribute(QStringLiteral("min"))) EXPECT_NO_THROW(style->Min());
      if (style->HasAttribute(QStringLiteral("max"))) EXPECT_NO_THROW(style->Max());
    }
  }
  // These two lists serve twice: as ids that theme.xml must define, and, in this order, as the
  // exact contents of bootstrap.xml and adminlte.xml.
  const QStringList bootstrap{"ThemePrimary", "ThemeSecondary", "ThemeSuccess", "ThemeInfo",
                              "ThemeWarning", "ThemeDanger", "ThemeLight", "ThemeDark"};
  const QStringList adminlte{"ThemeNavy", "ThemeOlive", "ThemeLime", "ThemeFuchsia", "ThemeMaroon",
                             "ThemeGrayXLight"};
  for (const QString& id : bootstrap + adminlte + QStringList{"ThemeFontFamilyBase", "ThemeFontSizeBase",
                                                              "ThemeNavbarClass", "ThemeSidebarClass",
                                                              "ThemeBrandLogoClass", "ThemeAccentColor",
                                                              "ThemeNavbarBorder", "ThemeGridLineWidth"})
    EXPECT_TRUE(ids.contains(id)) << id.toStdString();

  // Returns a theme's style ids in file order, which the exact comparisons below depend on.
  const auto themeIds = [](const IXMLThemeType& theme) {
    QStringList list;
    for (int i = 0; i < theme->Count(); ++i) list << theme->Style(i)->Id();
    return list;
  };
  const IXMLThemeType bs = LoadTheme(Base("themes/bootstrap.xml"));
  EXPECT_EQ(bs->Name(), QStringLiteral("Bootstrap"));
  EXPECT_EQ(themeIds(bs), bootstrap);
  const IXMLThemeType lte = LoadTheme(Base("themes/adminlte.xml"));
  EXPECT_EQ(lte->Name(), QStringLiteral("AdminLTE"));
  EXPECT_EQ(themeIds(lte), adminlte);

  // The scan offers only themes a user can choose. The Bootstrap and AdminLTE files lie in the
  // same folder but must not be in the result.
  const QList<TThemeFileInfo> selectable = ScanThemeFiles(Base("themes"));
  QStringList names;
  for (const TThemeFileInfo& theme : selectable) {
    names << theme.Name;
    // Each theme is loaded again from the path the scan reported, so that path is checked along
    // with the ids. A theme may leave styles out but may not bring in unknown ones.
    for (const QString& id : themeIds(LoadTheme(theme.XmlFile)))
      EXPECT_TRUE(ids.contains(id)) << theme.Name.toStdString() << " " << id.toStdString();
  }
  // Sorted first, so the test does not depend on the order in which the scan finds the files.
  names.sort();
  EXPECT_EQ(names, (QStringList{"Forest", "Ocean", "Silver"}));
}

TEST(BaseFolder, Extensions) {
  const IXMLQzextensionType chart = LoadQzextension(Base("extensions/chartjs.xml"));
  EXPECT_EQ(chart->Name(), QStringLiteral("ChartJs"));
  const IXMLAttributeTypeList chartAttributes = chart->Project()->Database()->Table()->Chart()->Attribute();
  ASSERT_GT(chartAttributes->Count(), 0);
  // Chart attributes carry dotted names, so a name is not always a simple identifier as it is in
  // the settings files.
  EXPECT_TRUE(chartAttributes->Items(0)->Name().contains(u'.'));
  EXPECT_EQ(chart->Project()->Attribute()->Count(), 0);  // chart-level settings only

  const IXMLQzextensionType picker = LoadQzextension(Base("extensions/datetimepicker.xml"));
  EXPECT_EQ(picker->Type(), QStringLiteral("Date/Time Picker"));
  EXPECT_EQ(picker->Packages()->Package(0)->Netcore(), 8);
  const IXMLAttributeTypeList project = picker->Project()->Attribute();
  // The count is asserted because the items are then read by position.
  ASSERT_EQ(project->Count(), 4);
  EXPECT_EQ(project->Items(1)->Min(), 1);
  EXPECT_EQ(project->Items(1)->Max(), 60);
  // Options are a single comma-separated text at this level; splitting it is left to the reader of
  // the attribute.
  EXPECT_EQ(project->Items(2)->Option(), QStringLiteral("auto,light,dark"));
  const IXMLAttributeTypeList fields = picker->Project()->Database()->Table()->Field()->Attribute();
  // What the browser's own picker takes: its format and its minute step.
  ASSERT_EQ(fields->Count(), 2);
  // Read by its raw attribute name, and the descriptor spells it "desc".
  EXPECT_EQ(fields->Items(0)->GetAttribute(QStringLiteral("desc")), QStringLiteral("Display format"));
  EXPECT_EQ(fields->Items(1)->Category(), QString());  // stands under "General"
}

TEST(BaseFolder, CodeSnippets) {
  QStringList kinds;
  for (const QString& file : QDir(Base("code")).entryList({"*.xml"}, QDir::Files, QDir::Name)) {
    const IXMLQzcodeType snippet = LoadQzcode(Base("code/" + file));
    kinds << snippet->For();
    EXPECT_FALSE(snippet->Name().isEmpty());
    EXPECT_FALSE(snippet->Code().trimmed().isEmpty());
    EXPECT_FALSE(snippet->Description().trimmed().isEmpty());
  }
  kinds.sort();
  // Exactly one client and one server snippet are expected, so adding a file to the folder changes
  // this list. The files are read in name order, hence the sort by kind.
  EXPECT_EQ(kinds, (QStringList{"Client", "Server"}));
}

namespace {

// A file that cannot be opened is recorded as a failure, and the text is then empty, so the caller
// carries on.
QString ReadText(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return QString::fromUtf8(file.readAll());
}

// Compiles SCSS text with sassc; the CSS, or "" when it failed.
QString CompileScss(const QString& scss, QString& errors) {
  // The directory and both files vanish when the function returns, so the CSS is read into a
  // string before that.
  QTemporaryDir dir;
  QFile input(dir.filePath(QStringLiteral("in.scss")));
  EXPECT_TRUE(input.open(QIODevice::WriteOnly));
  input.write(scss.toUtf8());
  // Closing flushes the text to disk; sassc is a separate process and would otherwise see an
  // incomplete file.
  input.close();
  QProcess sassc;
  sassc.start(QStringLiteral("sassc"), {input.fileName(), dir.filePath(QStringLiteral("out.css"))});
  // Covers a program that cannot be started, one that runs longer than a minute and one that
  // reports an error. Only a started program can leave text in errors.
  if (!sassc.waitForFinished(60000) || sassc.exitCode() != 0) {
    errors = QString::fromUtf8(sassc.readAllStandardError());
    return QString();
  }
  return ReadText(dir.filePath(QStringLiteral("out.css")));
}

}  // namespace

// The preview's page template and the project styles' source: their placeholders name theme
// settings, and the styles compile once they are filled, also with colours left "inherit".
TEST(BaseFolder, ThemeStylesAndPreviewPage) {
  const IXMLQzthemeType settings = LoadQztheme(Base("themes/theme.xml"));
  QMap<QString, QString> types;
  for (int c = 0; c < settings->Count(); ++c)
    for (int s = 0; s < settings->Category(c)->Count(); ++s) {
      const IXMLStyleType style = settings->Category(c)->Style(s);
      // Upper case, so the comparisons with COLOR and FONT below do not depend on how the file
      // writes the type.
      types.insert(style->Id(), style->Type().toUpper());
    }

  // The project styles as they are compiled: the variable sources, then the styles that
  // import them.
  const QString scss = ReadText(Base("themes/_bootstrap_variables.scss")) +
                       ReadText(Base("themes/_adminlte_variables.scss")) +
                       ReadText(Base("themes/qz.scss")).remove(QStringLiteral("@import \"variables\";"));
  // Matches a single word directly between braces, such as {ThemePrimary}. An ordinary rule block
  // has spaces, colons or line breaks inside and is left alone.
  static const QRegularExpression placeholder(QStringLiteral("\\{(\\w+)\\}"));
  QSet<QString> names;
  for (const QRegularExpressionMatch& match : placeholder.globalMatch(scss)) names << match.captured(1);
  EXPECT_TRUE(names.contains(QStringLiteral("ThemePrimary")));
  EXPECT_TRUE(names.contains(QStringLiteral("ThemeFontFamilyBase")));
  // A placeholder that no setting defines would never be filled, so the name is checked before
  // anything is compiled.
  for (const QString& name : names) EXPECT_TRUE(types.contains(name)) << name.toStdString();

  // Compiles twice: first with every colour set, then with some of them left as inherit, which
  // fails if the styles pass such a colour to a function that needs a real one.
  for (const bool inherit : {false, true}) {
    QString filled = scss;
    for (const QString& name : names) {
      QString value = QStringLiteral("0.875rem");
      // Only names containing "Color" turn to inherit, for example ThemeAccentColor. ThemePrimary
      // keeps #1a2b3c in both rounds, so that value can be looked for each time.
      if (types.value(name) == QStringLiteral("COLOR"))
        value = inherit && name.contains(QStringLiteral("Color")) ? QStringLiteral("inherit") : QStringLiteral("#1a2b3c");
      else if (types.value(name) == QStringLiteral("FONT"))
        value = QStringLiteral("\"Segoe UI\", \" Arial\"");
      // The braces are part of the text replaced, so a name that is the beginning of a longer one
      // does not damage it.
      filled.replace(u'{' + name + u'}', value);
    }
    QString errors;
    const QString css = CompileScss(filled, errors);
    ASSERT_FALSE(css.isEmpty()) << errors.toStdString();
    EXPECT_TRUE(css.contains(QStringLiteral("#1a2b3c"), Qt::CaseInsensitive));
    // The space inside the second font name must survive, which shows that quoted names pass
    // through the compiler unchanged.
    EXPECT_TRUE(css.contains(QStringLiteral("\"Segoe UI\", \" Arial\"")));
    // Holds both ways: inherit reaches the CSS when it was filled in, and the styles contain none
    // of their own otherwise.
    EXPECT_EQ(css.contains(QStringLiteral("inherit")), inherit);
  }

  // Kept as raw bytes and not decoded, so the check for ASCII sees exactly what the file contains.
  const QByteArray page = [] {
    QFile file(Base("themes/preview/qz.htm"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }();
  // These are the places to be filled in the preview page; a lost marker would leave its style or
  // class out without an error.
  for (const char* marker : {"<!--STYLE-->", "<!--STYLESHEET-->", "{ThemeSidebarClass}", "{ThemeNavbarClass}",
                             "{ThemeBrandLogoClass}", "{ThemeAccentColor}", "{ThemeNavbarBorder}"})
    EXPECT_TRUE(page.contains(marker)) << marker;
  // The page is written out in the ANSI code page: it keeps to ASCII.
  EXPECT_TRUE(std::all_of(page.begin(), page.end(), [](char ch) { return static_cast<unsigned char>(ch) < 128; }));
}
