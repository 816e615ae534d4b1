#pragma once
// What the program takes from the code base, the code snippets and the extension
// descriptors, as plain functions over their bindings (the trees and lists that show them
// belong to their windows).
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "libs/descriptors/pellumcodebase.h"
#include "libs/descriptors/qzcode.h"
#include "libs/descriptors/qzextension.h"
#include "libs/descriptors/tcustomscript.h"

// The language of a script family's code: "JavaScript" for type "Client" and "Template" for
// "Template" (both in any letter case), else the project's server language.
QString ScriptFamilyLanguage(const QString& familyType, const QString& serverLanguage);

// The default code of a place: the first "Code" entry, in document order, whose ScriptType,
// CodeType, Name and Language equal the given ones exactly; its text trimmed. "" without one.
QString DefaultScriptCode(const IXMLPellumcodebaseType& codeBase, const QString& scriptType,
                          const QString& codeType, const QString& name, const QString& language);

// One node of the code-base tree: a family, a group, a set of scripts or (with Script) a leaf.
struct TCodeTreeNode {
  QString Caption;
  std::optional<TCustomScript> Script;
  QList<TCodeTreeNode> Children;
};

// The four-level tree of the Code tab: per "customscripts" a node (desc), per "scriptcode" a
// node (desc), per "scripts" a node (for), per "script" a leaf (name) whose script carries
// the family type, group type, set id and script name. Document order throughout.
QList<TCodeTreeNode> BuildCodeBaseTree(const IXMLPellumcodebaseType& codeBase);

// The default code of a leaf for language L: the leaf's own Code when its Lang is L and the
// code is not empty; else the first matching "Code" entry (DefaultScriptCode), which is then
// kept in the leaf with Lang = L. Families of type "Template" do not look code up.
QString LeafDefaultCode(const IXMLPellumcodebaseType& codeBase, TCustomScript& leaf, const QString& language);

// The kind of object whose script sets a "Table" group shows: the report type in lower case
// for "summary", "crosstab", "dashboard" and "custom" reports, "" for every other object. The
// groups are rebuilt only when this changes.
QString ScriptSetKind(const QString& reportType);

// A "Table" group rebuilt for the current object: the tree path of its node (family desc +
// "\" + group desc) and the set nodes, with their leaves, that serve the object.
struct TCodeTableGroup {
  QString Path;
  QList<TCodeTreeNode> Sets;
};
QList<TCodeTableGroup> TableScriptGroups(const IXMLPellumcodebaseType& codeBase, const QString& reportType);

// Whether a set of scripts of a "Table" group serves the current object: for a report of type
// "summary", "crosstab", "dashboard" or "custom" the set whose id is that type; for any other
// object every set whose id is none of them (letter case ignored throughout).
bool ScriptsServeObject(const QString& setId, const QString& reportType);

// Whether a snippet is for the kind of code being edited: 0 server events ("Server"),
// 1 client scripts ("Client"), 2 custom templates ("Template"); letter case ignored.
bool SnippetFitsKind(const IXMLQzcodeType& snippet, int kind);

// One row of the code repository.
struct TCodeSnippet {
  QString Name;
  QString Version;
  QString Type;
  QString Author;
  QString FileName;     // without folder
  QString Description;  // trimmed
  QString Code;
  QString GlobalCode;
};

// The snippets of "code/*.xml" under the base folder that fit the kind of code being edited,
// in listing order; a file that does not load, or whose root is not "qz-code", is left out.
QList<TCodeSnippet> ListCodeSnippets(const QString& baseFolder, int kind);

// The settings page of the Extensions dialog is offered for a descriptor that declares at
// least one project-, table- or field-level setting (chart-level ones do not count).
bool ExtensionDeclaresSettings(const IXMLQzextensionType& extension);

// The id an extension is listed under: its "id", or its position in the folder listing.
QString ExtensionListId(const IXMLQzextensionType& extension, int position);

// The folder of the Extensions dialog, by its caption: "customviewtags/" for "Custom View
// Tag", "customedittags/" for "Custom Edit Tag", else "extensions/".
QString ExtensionFolder(const QString& caption);

// One row of the Extensions dialog.
struct TExtensionEntry {
  QString Id;  // "id", or the position in the folder listing
  QString Name;
  QString Version;
  QString Type;
  QString Author;
  QString Description;
  QString File;
  QString Script;
  QString Stylesheet;
  QString Code;
  QString Path;  // the descriptor's full path
  bool Enabled = false;
};

// Answers whether the open project's record of the extension of that name is enabled.
using TExtensionEnabledFunc = std::function<bool(const QString& name)>;

// The descriptors of the dialog's folder under the base folder, in listing order. With a
// project (projectEnabled set) the project's record gives the enabled state; without one an
// extension is enabled when the registry value "Template" of "Extensions\" + its type equals
// its file. A file that does not load, or whose root is not "qz-extension", is left out.
QList<TExtensionEntry> ListExtensions(const QString& baseFolder, const QString& caption,
                                      const TExtensionEnabledFunc& projectEnabled = {});

// The kinds whose field-level settings apply only to fields such a picker can serve.
bool IsPickerExtensionType(const QString& type);
// Whether an extension of a type serves a field with its field-level settings: a picker only
// text or hidden inputs with a popup calendar and a time (a date) check or named format, every
// other kind every field. The extensions dialog lists these fields and the generation script
// names them for the generator.
bool ExtensionServesField(const QString& type, const QString& editTag, bool popupCalendar, const QString& validate,
                          int dtNamedFormat);

// How a declared extension setting is edited.
enum TExtensionSettingKind {
  eskText,     // up to 1024 characters
  eskBoolean,  // check box, a missing value unchecked
  eskInteger,  // spin edit, bounded when min / max are given
  eskFloat,    // "DOUBLE" and "FLOAT"
  eskColor,    // colour drop-down; "Default" stands for no colour
  eskFont,     // installed font names
  eskField,    // the current table's field names (project level)
  eskList      // a fixed list of Options; Del clears
};

struct TExtensionSetting {
  QString Name;
  QString Caption;   // "desc", else the name; project-level rows show the name
  QString Category;  // "General" when absent
  QString Default;
  TExtensionSettingKind Kind = eskText;
  std::optional<qint32> Min;
  std::optional<qint32> Max;
  QStringList Options;
  int MaxLength = 0;  // 1024 for text
};

// Reads one "Attribute" declaration. A "min" or "max" that is present but not a whole number
// raises the conversion error of the binding.
TExtensionSetting DescribeExtensionSetting(const IXMLAttributeType& attribute, bool projectLevel);
