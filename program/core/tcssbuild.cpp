/*
 * Compiles SCSS into CSS with the external sassc, after filling theme values and settings into
 * {Name} placeholders, and can then mirror the result with css-flip and minify it with uglifycss,
 * both run by node. BuildProjectStyles makes one temporary CSS file of the project's styles, while
 * RunStyleBuild works through the entries of the project's file list; both end in CompileScss. The
 * order matters: EnsureThemeSettings fills in missing theme settings, then WriteThemeVariables
 * turns them into the _variables.scss in the temporary folder, where CompileScss also puts its
 * input.
 */
#include "program/core/tcssbuild.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include "libs/descriptors/qztheme.h"
#include "libs/platform/process/tprocessrunner.h"
#include "libs/platform/text/colorroutines.h"
#include "libs/platform/text/ecorvaneerror.h"
#include "libs/platform/text/fileroutines.h"
#include "libs/platform/text/textroutines.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/tdllform.h"

namespace {

// A theme counts as set up only when none of these settings is blank. The two lists are checked
// apart because each is filled from a theme file of its own.
const QStringList kBootstrapColours = {"ThemePrimary", "ThemeSecondary", "ThemeSuccess", "ThemeInfo",
                                       "ThemeWarning", "ThemeDanger",    "ThemeLight",   "ThemeDark"};
const QStringList kAdminLteColours = {"ThemeNavy",    "ThemeOlive",  "ThemeLime",
                                      "ThemeFuchsia", "ThemeMaroon", "ThemeGrayXLight"};

// The markers are CSS comments, so they can stand in style text without changing what it means.
const QString kBeginSystem = QStringLiteral("/*BEGIN_SYSTEM_STYLES*/");
const QString kEndSystem = QStringLiteral("/*END_SYSTEM_STYLES*/");
const QString kBeginUser = QStringLiteral("/*BEGIN_USER_STYLES*/");
const QString kEndUser = QStringLiteral("/*END_USER_STYLES*/");

class ECssBuildError : public ECorvaneError {
 public:
  using ECorvaneError::ECorvaneError;
};

// A setting that does not exist reads as empty text, which the callers treat like a blank one.
QString SettingText(const TZK& AModel, const QString& AName) { return AModel.GetSetting(AName).toString(); }

bool AllSet(const TZK& AModel, const QStringList& ANames) {
  for (const QString& name : ANames)
    if (SettingText(AModel, name).trimmed().isEmpty()) return false;
  return true;
}

void StoreThemeFile(const TZK& AModel, const QString& AFile) {
  const IXMLThemeType theme = LoadTheme(AFile);
  // Every style the file lists is written, over a value the project already has too.
  for (int i = 0; i < theme->Count(); ++i) AModel.SetSetting(theme->Style(i)->Id(), theme->Style(i)->Value());
}

// The answer includes both markers. Without a begin marker it is empty; without an end marker
// after it, it runs to the end of the text.
QString Section(const QString& ACss, const QString& ABegin, const QString& AEnd) {
  const qsizetype start = ACss.indexOf(ABegin, 0, Qt::CaseInsensitive);
  if (start < 0) return QString();
  const qsizetype end = ACss.indexOf(AEnd, start + ABegin.size(), Qt::CaseInsensitive);
  if (end < 0) return ACss.mid(start);
  return ACss.mid(start, end + AEnd.size() - start);
}

// The setting as an integer the way a variant converts: numbers, "True"/"False", Booleans.
int SettingInteger(const TZK& AModel, const QString& AName) {
  const QVariant value = AModel.GetSetting(AName);
  // A project without the setting takes the component's default, off.
  if (!value.isValid() || value.isNull()) return 0;
  if (value.typeId() == QMetaType::Bool) return value.toBool() ? 1 : 0;
  // " 5 " gives 5 and "TRUE" gives 1, while blank text or "yes" raises; only a missing setting
  // counts as 0.
  const QString text = value.toString().trimmed();
  bool ok = false;
  const int number = text.toInt(&ok);
  if (ok) return number;
  if (text.compare("True", Qt::CaseInsensitive) == 0) return 1;
  if (text.compare("False", Qt::CaseInsensitive) == 0) return 0;
  throw ECssBuildError(QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
}

void WriteUtf8(const QString& AFile, const QString& AText) {
  // QSaveFile writes beside the target and puts the new file in its place at commit, so a failed
  // write leaves the old file as it was.
  QSaveFile file(AFile);
  if (!file.open(QIODevice::WriteOnly) || file.write(AText.toUtf8()) < 0 || !file.commit())
    throw ECssBuildError(QStringLiteral("Cannot write %1").arg(AFile));
}

void Line(const TCssBuild& ABuild, const QString& AText, bool AError = false) {
  if (ABuild.Console) ABuild.Console(AText, AError);
}

void Status(const TCssBuild& ABuild, const QString& AText) {
  if (ABuild.Status) ABuild.Status(AText);
}

// Answers whether node started, not how the script ended. The working folder is the base folder
// when no node folder is set.
bool RunNode(const TCssBuild& ABuild, const QStringList& AArguments) {
  TProcessRunner runner;
  runner.SetProgram(ABuild.Node(), AArguments);
  runner.SetWorkingFolder(ABuild.NodeFolder.isEmpty() ? ABuild.BaseFolder : ABuild.NodeFolder);
  return runner.Run().Started;
}

// Minifies the file in place; when node cannot run, the text as it was is written back.
void Compress(const TCssBuild& ABuild, const QString& AFile) {
  // Read first, because uglifycss writes over its own input and this is then the only copy to go
  // back to.
  const QString kept = ReadUtf8File(AFile);
  const QString name = QFileInfo(AFile).fileName();
  Line(ABuild, QStringLiteral("Compressing %1...").arg(name));
  const QString script = ABuild.BaseFolder + "node/node_modules/uglifycss/uglifycss";
  if (RunNode(ABuild, {script, "--output", AFile, AFile})) return;
  QFile::remove(AFile);
  WriteUtf8(AFile, kept);
  Line(ABuild, QStringLiteral("Failed to generate %1.").arg(name), true);
}

// The file-list entry's output path; a relative one lies in the output folder.
QString OutputPath(const QString& AOutputFolder, const QString& AFile) {
  // An empty path stays empty instead of turning into the folder itself. With the folder "/out",
  // "css/a.css" becomes "/out/css/a.css".
  if (AFile.isEmpty() || QFileInfo(AFile).isAbsolute()) return AFile;
  return QDir(AOutputFolder).filePath(AFile);
}

}  // namespace

// Options win over the type: a COLOR style with a list of options answers 0, and ThemeValueText
// then leaves its stored number unconverted. The types are compared in upper case, as
// LoadThemeStyleDefs stores them.
int TThemeStyleDef::Tag() const {
  if (!Options.isEmpty()) return 0;
  if (Type == "COLOR") return 1;
  if (Type == "IMAGE") return 2;
  return 0;
}

QList<TThemeStyleDef> LoadThemeStyleDefs(const QString& AFileName) {
  const IXMLQzthemeType root = LoadQztheme(AFileName);
  QList<TThemeStyleDef> defs;
  QStringList categories;
  for (int c = 0; c < root->Count(); ++c) {
    const IXMLCategoryType category = root->Category(c);
    // The first category of a name wins and a later one is skipped with all its styles. Style ids
    // are unique across the categories, again by the first one found.
    if (categories.contains(category->Name())) continue;
    categories << category->Name();
    for (int s = 0; s < category->Count(); ++s) {
      const IXMLStyleType style = category->Style(s);
      if (FindThemeStyle(defs, style->Id())) continue;
      TThemeStyleDef def;
      def.Category = category->Name();
      def.Caption = style->Name();
      def.Id = style->Id();
      def.Type = style->Type().toUpper();
      const QString options = style->Options();
      if (!options.isEmpty()) def.Options = options.split(',');
      // A limit the file does not give keeps the value TThemeStyleDef starts with.
      if (style->HasAttribute("min")) def.Min = style->Min();
      if (style->HasAttribute("max")) def.Max = style->Max();
      defs << def;
    }
  }
  return defs;
}

// The pointer leads into ADefs, so it holds only while that list lives and is not changed.
const TThemeStyleDef* FindThemeStyle(const QList<TThemeStyleDef>& ADefs, const QString& AId) {
  for (const TThemeStyleDef& def : ADefs)
    if (def.Id == AId) return &def;
  return nullptr;
}

QString ThemeValueText(const TThemeStyleDef* ADef, const QVariant& AStored) {
  if (!AStored.isValid() || AStored.isNull()) return QString();
  // Only a colour stored as an integer is converted; one stored as text, such as "#336699", passes
  // through as it is.
  if (ADef && ADef->Tag() == 1) {
    switch (AStored.typeId()) {
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::LongLong:
      case QMetaType::ULongLong:
        return ColorToHtml(TColor(AStored.toLongLong()));
      default:
        break;
    }
  }
  return AStored.toString();
}

bool IsSafeThemeValue(const QString& AValue) {
  // Lets through letters and digits of any script, the underscore, the space and the few signs
  // that colours, sizes and variables need. Semicolons, braces, quotes and slashes are left out,
  // so a value cannot end its declaration or open a block: "rgba(0, 0, 0, .5)" passes, "red; }"
  // does not. Empty text passes.
  static const QRegularExpression safe(QStringLiteral(R"(^[\w #%.,()$+\-]*$)"),
                                       QRegularExpression::UseUnicodePropertiesOption);
  return safe.match(AValue).hasMatch();
}

bool HasBootstrapColours(const TZK& AModel) { return AllSet(AModel, kBootstrapColours); }
bool HasAdminLteColours(const TZK& AModel) { return AllSet(AModel, kAdminLteColours); }

bool EnsureThemeSettings(const TZK& AModel, const QString& ABaseFolder) {
  const QString bootstrap = ABaseFolder + "themes/bootstrap.xml";
  // One blank colour is enough to store the whole theme file again, over the group's other colours
  // as well. A complete group is left alone.
  if (!HasBootstrapColours(AModel) && QFileInfo::exists(bootstrap)) StoreThemeFile(AModel, bootstrap);
  const QString adminlte = ABaseFolder + "themes/adminlte.xml";
  if (!HasAdminLteColours(AModel) && QFileInfo::exists(adminlte)) StoreThemeFile(AModel, adminlte);
  // Read again after loading, since a theme file may be absent or may not give every colour.
  return HasBootstrapColours(AModel) && HasAdminLteColours(AModel);
}

QString ApplyThemeVariables(const QString& AText, const TZK& AModel, const QList<TThemeStyleDef>& ADefs) {
  // Only word characters may stand between the braces, so Sass's own #{$name} is not taken for a
  // placeholder, nor is a block with a space or a colon in it.
  static const QRegularExpression placeholder(QStringLiteral(R"(\{(\w+)\})"));
  QString result = AText;
  QStringList done;
  // The names come from AText while the replacing is done in result, so the changing lengths do
  // not disturb the search.
  for (auto it = placeholder.globalMatch(AText); it.hasNext();) {
    const QString name = it.next().captured(1);
    if (done.contains(name)) continue;  // every occurrence went at the first
    done << name;
    QString value;
    if (name.startsWith("Theme")) {
      // A Theme name without a definition ends as empty text, unless it is one of the three names
      // handled below.
      if (const TThemeStyleDef* def = FindThemeStyle(ADefs, name)) {
        value = ThemeValueText(def, AModel.GetSetting(name));
        if (!IsSafeThemeValue(value)) value.clear();
        // An empty value would leave a declaration without one. The test goes by the name, so
        // ThemePrimary, which has no "Color" in it, stays empty.
        if (name.contains("Color") && value.isEmpty()) value = "inherit";
      }
      // The base font and its size come from the project itself and replace whatever the settings
      // gave above.
      if (name == "ThemeFontFamilyBase") {
        QString font = AModel.Project().FontName().trimmed();
        if (font.isEmpty()) {
          // No font of the project's own: the theme's stack, as a variable (quoted, it would
          // be a font named "$font-family-sans-serif").
          value = QStringLiteral("$font-family-sans-serif");
        } else {
          QStringList parts = font.split(',');
          // Inside the quotes nothing may end the string or open an interpolation.
          static const QRegularExpression unsafe(QStringLiteral(R"(["\\;{}#])"));
          for (QString& part : parts) part = '"' + part.remove(unsafe) + '"';
          value = parts.join(", ");
        }
      } else if (name == "ThemeFontSizeBase") {
        const QString size = AModel.Project().FontSize();
        // Sass wants a decimal point whatever the locale: where the sign is a comma, "0,9" becomes
        // "0.9rem". A size that fails either test falls back to 0.875rem.
        value = IsFloatText(size) && IsSafeThemeValue(size)
                    ? QString(size).replace(QLocale().decimalPoint(), ".").trimmed() + "rem"
                    : QStringLiteral("0.875rem");
      } else if (name == "ThemeNavbarClass") {
        value = NavbarClass(value);
      }
    } else {
      // Names without the Theme prefix are plain settings and need no definition; one that fails
      // the check is emptied, not reported.
      value = SettingText(AModel, name);
      if (!IsSafeThemeValue(value)) value.clear();
    }
    result.replace('{' + name + '}', value);
  }
  return result;
}

QString SystemStylesSection(const QString& ACss) { return Section(ACss, kBeginSystem, kEndSystem); }
QString UserStylesSection(const QString& ACss) { return Section(ACss, kBeginUser, kEndUser); }

QStringList WithUserStyles(QStringList AScss, const QString& AUserStyles) {
  if (AUserStyles.trimmed().isEmpty()) return AScss;
  // Each marker is added only when the user's text lacks it, so text that brings its own markers
  // does not get a second pair.
  if (!AUserStyles.contains(kBeginUser, Qt::CaseInsensitive)) AScss << kBeginUser;
  AScss << AUserStyles;
  if (!AUserStyles.contains(kEndUser, Qt::CaseInsensitive)) AScss << kEndUser;
  return AScss;
}

QString TCssBuild::TempFolder() const { return QDir::tempPath() + '/'; }
// Without a node folder the bare name is left for the system to find on its search path.
QString TCssBuild::Node() const { return NodeFolder.isEmpty() ? QStringLiteral("node") : QDir(NodeFolder).filePath("node"); }

// Reports a failed compile in a message box and by answering false. True means sassc left a CSS
// file with content and, where the -rtl copy is asked for, that node started for it; a failed
// minifying does not change the answer.
bool CompileScss(const TCssBuild& ABuild, const QStringList& AScss, bool ACompress,
                 const QStringList& AIncludeFolders, const QString& AOutputFile) {
  Status(ABuild, QStringLiteral("Compiling scss..."));
  bool result = false;
  QString input;
  {
    QTemporaryFile temp(ABuild.TempFolder() + (ABuild.FilePrefix.isEmpty() ? "corvane" : ABuild.FilePrefix) +
                        "XXXXXX.scss");
    // The file must outlive this block: its end closes the file, so that sassc reads the whole
    // text from disk, and the removal comes at the end of the function.
    temp.setAutoRemove(false);
    if (temp.open()) {
      input = temp.fileName();
      QString text;
      for (const QString& line : AScss) text += line + "\r\n";
      temp.write(text.toUtf8());
    }
  }
  if (!input.isEmpty() && QFileInfo::exists(input)) {
    try {
      QStringList arguments;
      for (const QString& folder : AIncludeFolders) arguments << "-I" << folder;
      arguments << input << AOutputFile;
      // With the old file gone, a file found after the run can only come from this run; a stale
      // one would pass for success.
      QFile::remove(AOutputFile);
      TProcessRunner sassc;
      sassc.SetProgram(QStringLiteral("sassc"), arguments);
      sassc.SetWorkingFolder(ABuild.BaseFolder);
      sassc.SetCaptureOutput(true);
      const TProcessResult run = sassc.Run();
      const QFileInfo output(AOutputFile);
      if (run.Started && output.exists() && output.size() > 0) {
        // Set before the further steps, so that an exception caught below leaves the answer true
        // and the compiled file in place.
        result = true;
        QString rtl;
        if (UseCssFlipSetting(ABuild.Model) != 0) {
          // "site.min.css" gives "site.min-rtl.css" in the same folder.
          rtl = output.path() + '/' + output.completeBaseName() + "-rtl.css";
          Line(ABuild, QStringLiteral("Compiling %1...").arg(QFileInfo(rtl).fileName()));
          result = RunNode(ABuild, {ABuild.BaseFolder + "node/node_modules/css-flip/bin/css-flip", "-o", rtl,
                                    AOutputFile});
          // Emptied so that the compress step below passes over a copy that was not made. The
          // answer is false then, although the plain CSS file exists.
          if (!result) rtl.clear();
        }
        // Minifying comes last, so css-flip reads the CSS as sassc wrote it and each of the two
        // files is minified on its own.
        if (ACompress) {
          Compress(ABuild, AOutputFile);
          if (!rtl.isEmpty() && QFileInfo::exists(rtl)) Compress(ABuild, rtl);
        }
      } else {
        const QString message = run.Output.trimmed().isEmpty() ? run.ErrorText.trimmed() : run.Output.trimmed();
        if (!message.isEmpty()) ErrorBox(QStringLiteral("Failed to compile .scss file.\r\n") + message);
      }
    } catch (const std::exception& e) {
      // The answer stays as far as the compile got; the CSS file that exists is kept.
      qInfo().noquote() << "CSS build:" << ExceptionText(e);
    }
  }
  QFile::remove(input);
  Status(ABuild, QString());
  return result;
}

void WriteThemeVariables(const TCssBuild& ABuild, const QList<TThemeStyleDef>& ADefs) {
  // Both files go into one text, Bootstrap's first, and their placeholders are filled together.
  const QString text = ReadUtf8File(ABuild.BaseFolder + "themes/_bootstrap_variables.scss") +
                       ReadUtf8File(ABuild.BaseFolder + "themes/_adminlte_variables.scss");
  // The leading underscore marks a Sass partial, imported as "variables". The name is fixed, so
  // each call replaces the file of the one before.
  WriteUtf8(ABuild.TempFolder() + "_variables.scss", ApplyThemeVariables(text, ABuild.Model, ADefs));
}

// Answers the path of a temporary CSS file, which is left for the caller to remove, or empty text
// when the styles are disabled, theme settings are missing or the compile failed.
QString BuildProjectStyles(const TCssBuild& ABuild, const QList<TThemeStyleDef>& ADefs, const QString& AScss) {
  if (DisableProjectStylesSetting(ABuild.Model)) return QString();
  if (!EnsureThemeSettings(ABuild.Model, ABuild.BaseFolder)) return QString();
  QStringList scss = ApplyThemeVariables(AScss, ABuild.Model, ADefs).split(QRegularExpression("\r\n|\r|\n"));
  // The user's styles join after the placeholders are filled, so braces in them are left as typed.
  scss = WithUserStyles(scss, ABuild.Model.Project().UserStyles());
  WriteThemeVariables(ABuild, ADefs);
  QString output;
  {
    QTemporaryFile temp(ABuild.TempFolder() + (ABuild.FilePrefix.isEmpty() ? "corvane" : ABuild.FilePrefix) +
                        "XXXXXX.css");
    // The temporary file only reserves a name of its own; CompileScss removes it and sassc writes
    // it anew.
    temp.setAutoRemove(false);
    if (!temp.open()) return QString();
    output = temp.fileName();
  }
  if (CompileScss(ABuild, scss, false, {ABuild.BaseFolder + "themes"}, output)) return output;
  // Also removes a compiled file whose -rtl copy could not be started, since the compile answers
  // false for that too.
  QFile::remove(output);
  return QString();
}

// On unless switched off: a missing setting, or a text such as "no", still compresses.
bool CompressCssSetting(const TZK& AModel) {
  const QString text = SettingText(AModel, "CompressCss").trimmed();
  if (text.compare("False", Qt::CaseInsensitive) == 0 || text == "0") return false;
  return true;
}

bool DisableProjectStylesSetting(const TZK& AModel) { return TextToBool(SettingText(AModel, "DisableProjectStyles")); }

int UseCssFlipSetting(const TZK& AModel) { return SettingInteger(AModel, "UseCssFlip"); }

// Builds the project styles, the template's files, Bootstrap and AdminLTE, in that order. False
// means the run was stopped, by AAborted or by the answer about missing settings; a file that
// fails to compile does not stop it, so true does not say that all of them were built.
bool RunStyleBuild(const TZK& AModel, const QString& ABaseFolder, const QString& ANodeFolder,
                   const QString& AOutputFolder, const TConsoleSink& AConsole,
                   const std::function<bool()>& AAborted) {
  TCssBuild build;
  build.Model = AModel;
  build.BaseFolder = ABaseFolder;
  build.NodeFolder = ANodeFolder;
  build.Console = AConsole;
  const TZKProject project = AModel.Project();
  build.FilePrefix = project.ProjectName();
  const QList<TThemeStyleDef> defs = LoadThemeStyleDefs(ABaseFolder + "themes/theme.xml");
  const bool compress = CompressCssSetting(AModel);
  const QString themes = ABaseFolder + "themes";
  bool variablesWritten = false;
  int answer = 0;  // the question about missing theme settings, once per run
  const auto compile = [&](const QStringList& AScss, const QStringList& AIncludes, const QString& AOutput) {
    // Waits for the first compile, because settingsReady may only just have loaded the theme
    // settings that the variables are made from. Later files of the run share the same variables.
    if (!variablesWritten) {
      WriteThemeVariables(build, defs);
      variablesWritten = true;
    }
    CompileScss(build, AScss, compress, AIncludes, AOutput);
  };
  // True when the entry may be built; false: skip it. Sets AEnd when the user said No.
  const auto settingsReady = [&](bool& AEnd) {
    // Checked for each entry, so settings that have become complete let the later entries be
    // built.
    if (EnsureThemeSettings(AModel, ABaseFolder)) return true;
    if (answer == 0)
      answer = ShowMessageForm("Warning - Theme Settings",
                               "Missing theme settings. Do you want to continue? If yes, note that the scripts may "
                               "not be displayed properly in browsers. If no, go to HTML -> Theme tab to set up a "
                               "theme first, then generate the *.css files again.",
                               "Yes,No");
    // The answer is kept for the run: after Yes, later entries without settings are passed over
    // with no new question.
    if (answer != mrYes) {
      if (AConsole) AConsole("Missing theme settings. Generation aborted by user.", true);
      AEnd = true;
    }
    return false;
  };
  const auto lines = [](const QString& AText) { return AText.split(QRegularExpression("\r\n|\r|\n")); };
  const TZKFileList files = project.FileList();
  bool end = false;

  // The project styles.
  if (const TZKFileItem css = files.Item(QStringLiteral("@css")); css && css.Generate() &&
                                                                  !DisableProjectStylesSetting(AModel)) {
    if (settingsReady(end)) {
      if (AConsole) AConsole(QStringLiteral("Compiling %1...").arg(css.FileName()), false);
      QStringList scss = lines(ApplyThemeVariables(ReadUtf8File(themes + "/qz.scss"), AModel, defs));
      // Added after the filling, as in BuildProjectStyles, so the user's own braces are not read
      // as placeholders.
      scss << project.UserStyles();
      compile(scss, {themes}, OutputPath(AOutputFolder, css.OutputFile()));
    }
    if (end) return false;
  }
  // Asked between files only; a sassc that is running is waited for.
  if (AAborted && AAborted()) return false;

  // The template's own ".scss" files copied into the output.
  for (int i = 1; i <= files.Count(); ++i) {
    // The list counts from 1. Ids that start with "@" belong to the built-in entries, which the
    // other two parts of the run handle.
    const TZKFileItem item = files.Item(i);
    if (!item || !item.Generate() || item.FileId().startsWith('@')) continue;
    const QString name = item.FileName();
    // A name with a leading underscore is a Sass partial, meant to be imported by other files and
    // not compiled by itself.
    if (!name.endsWith(".scss", Qt::CaseInsensitive) || QFileInfo(name).fileName().startsWith('_')) continue;
    const QString source = OutputPath(AOutputFolder, item.OutputFile());
    if (QFileInfo::exists(source)) {
      if (settingsReady(end)) {
        if (AConsole) AConsole(QStringLiteral("Compiling %1...").arg(name), false);
        const QFileInfo info(source);
        // CompileScss compiles a copy in the temporary folder, so the source's own folder has to
        // be an include folder for its relative imports to be found. The result lies beside the
        // source: "/out/css/site.scss" gives "/out/css/site.css". Placeholders are not filled
        // here.
        compile(lines(ReadUtf8File(source)), {themes, info.path()},
                info.path() + '/' + info.completeBaseName() + ".css");
      }
      if (end) return false;
    } else if (AConsole) {
      // A missing source is reported and the run goes on with the next entry.
      AConsole(source + " not found.", true);
    }
    if (AAborted && AAborted()) return false;
  }

  // Bootstrap and AdminLTE.
  const struct {
    QString Id, Source, Include;
  } bases[] = {{"@bootstrapcss", themes + "/bootstrap/bootstrap.scss", themes + "/bootstrap"},
               {"@adminltecss", themes + "/adminlte.scss", themes}};
  for (const auto& base : bases) {
    if (const TZKFileItem item = files.Item(base.Id); item && item.Generate()) {
      if (settingsReady(end)) {
        const QString output = OutputPath(AOutputFolder, item.OutputFile());
        if (AConsole) AConsole(QStringLiteral("Compiling %1...").arg(QFileInfo(output).fileName()), false);
        // The include folder is the one the source lies in, needed for the same reason as above:
        // its imports are resolved from a temporary copy.
        compile(lines(ReadUtf8File(base.Source)), {base.Include}, output);
      }
      if (end) return false;
    }
    if (AAborted && AAborted()) return false;
  }
  return true;
}
