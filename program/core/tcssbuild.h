#pragma once
// The site's CSS from the template's SCSS sources: the theme settings filled into their
// placeholders, the user's own styles, sassc, and the right-to-left copy (css-flip) and the
// minified form (uglifycss), both run by node. Serves the generation run and the preview.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

#include "projectmodel/api/tzkclient.h"

// One setting of the theme settings file ("themes/theme.xml"), in file order.
struct TThemeStyleDef {
  QString Category;
  QString Caption;
  QString Id;
  QString Type;         // upper case; empty for plain text
  QStringList Options;  // a fixed list when not empty, whatever the type
  std::optional<int> Min, Max;
  // 1 for colour settings, 2 for images, 0 for the others.
  int Tag() const;
};

// The settings of the file; a later duplicate id is left out (the first wins). Raises when
// the file is missing or broken.
QList<TThemeStyleDef> LoadThemeStyleDefs(const QString& AFileName);
const TThemeStyleDef* FindThemeStyle(const QList<TThemeStyleDef>& ADefs, const QString& AId);

// The text of a stored theme value: a colour setting holding a colour number gives its
// "#RRGGBB", anything else its text (Null: empty).
QString ThemeValueText(const TThemeStyleDef* ADef, const QVariant& AStored);

// A value goes into SCSS only when it cannot end a declaration or open a block or comment:
// colours, numbers with units, names, lists, SCSS variables and function calls pass.
bool IsSafeThemeValue(const QString& AValue);

// All eight Bootstrap colour settings, all six AdminLTE ones, set (non-blank).
bool HasBootstrapColours(const TZK& AModel);
bool HasAdminLteColours(const TZK& AModel);
// Stores the styles of the base theme files ("themes/bootstrap.xml", "themes/adminlte.xml")
// for a colour set that is not complete; true when both sets are complete afterwards.
bool EnsureThemeSettings(const TZK& AModel, const QString& ABaseFolder);

// The text with its "{Name}" placeholders filled from the project's settings.
QString ApplyThemeVariables(const QString& AText, const TZK& AModel, const QList<TThemeStyleDef>& ADefs);

// From the section's start marker through its end marker (found ignoring case), markers
// included; to the end of the text without an end marker; empty without a start marker.
QString SystemStylesSection(const QString& ACss);
QString UserStylesSection(const QString& ACss);
// The SCSS lines with the user styles added between the user markers; a marker the text
// already holds (any case) is not added again. Blank user styles add nothing.
QStringList WithUserStyles(QStringList AScss, const QString& AUserStyles);

// A console line: the text and whether it is an error line.
using TConsoleSink = std::function<void(const QString& ALine, bool AError)>;

// What a compile runs with.
struct TCssBuild {
  TZK Model;
  QString BaseFolder;   // with a trailing "/"
  QString NodeFolder;   // the folder of node; empty: node from PATH
  QString FilePrefix;   // the temporary files' prefix (the project's name)
  TConsoleSink Console;                         // may be empty: lines are dropped
  std::function<void(const QString&)> Status;  // the status bar's panel; may be empty
  QString TempFolder() const;
  QString Node() const;
};

// Compiles the lines into the CSS file; true when the file was produced. With "UseCssFlip"
// on also writes the "-rtl.css" copy (then true only when node could run); with compress,
// minifies each file (when node cannot run the unminified text stays). A failed compile
// shows "Failed to compile .scss file." with sassc's output (nothing when it printed none).
bool CompileScss(const TCssBuild& ABuild, const QStringList& AScss, bool ACompress,
                 const QStringList& AIncludeFolders, const QString& AOutputFile);

// Writes "_variables.scss" into the temporary folder: the two variable sources of the
// themes folder with their placeholders filled. Raises when a source cannot be read.
void WriteThemeVariables(const TCssBuild& ABuild, const QList<TThemeStyleDef>& ADefs);

// The preview's project styles (the theme editor's rows already stored): the compiled CSS
// file in the temporary folder, or empty when nothing was built ("DisableProjectStyles",
// the base colours incomplete, a failed compile). Never minified.
QString BuildProjectStyles(const TCssBuild& ABuild, const QList<TThemeStyleDef>& ADefs, const QString& AScss);

// Reading the build's project settings.
bool CompressCssSetting(const TZK& AModel);
bool DisableProjectStylesSetting(const TZK& AModel);
// "UseCssFlip" as an integer (a number, "True"/"False" in any case, a Boolean); raises on any
// other value.
int UseCssFlipSetting(const TZK& AModel);

// The style build of a generation run, after the generated files are in place: "@css" (the
// project styles), every generated ".scss" of the file list, "@bootstrapcss" and
// "@adminltecss". AAborted is the run's abort check (true: the run ends; it writes its own
// line). Missing theme settings are asked about once ("Yes,No"). Answers false when the run
// is to end (aborted, or No to the question). A source that cannot be read raises.
bool RunStyleBuild(const TZK& AModel, const QString& ABaseFolder, const QString& ANodeFolder,
                   const QString& AOutputFolder, const TConsoleSink& AConsole,
                   const std::function<bool()>& AAborted);
