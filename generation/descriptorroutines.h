#pragma once
// What the program takes from the code base, the code snippets and the extension
// descriptors, as plain functions over their bindings (the trees and lists that show them
// belong to their windows).
#include <QString>

#include "generation/pellumcodebase.h"
#include "generation/qzcode.h"
#include "generation/qzextension.h"

// The language of a script family's code: "JavaScript" for type "Client" and "Template" for
// "Template" (both in any letter case), else the project's server language.
QString ScriptFamilyLanguage(const QString& familyType, const QString& serverLanguage);

// The default code of a place: the first "Code" entry, in document order, whose ScriptType,
// CodeType, Name and Language equal the given ones exactly; its text trimmed. "" without one.
QString DefaultScriptCode(const IXMLPellumcodebaseType& codeBase, const QString& scriptType,
                          const QString& codeType, const QString& name, const QString& language);

// Whether a set of scripts of a "Table" group serves the current object: for a report of type
// "summary", "crosstab", "dashboard" or "custom" the set whose "for" names that type; for any
// other object every set whose "for" names none of them (letter case ignored throughout).
bool ScriptsServeObject(const QString& forText, const QString& reportType);

// Whether a snippet is for the kind of code being edited: 0 server events ("Server"),
// 1 client scripts ("Client"), 2 custom templates ("Template"); letter case ignored.
bool SnippetFitsKind(const IXMLQzcodeType& snippet, int kind);

// The settings page of the Extensions dialog is offered for a descriptor that declares at
// least one project-, table- or field-level setting (chart-level ones do not count).
bool ExtensionDeclaresSettings(const IXMLQzextensionType& extension);

// The id an extension is listed under: its "id", or its position in the folder listing.
QString ExtensionListId(const IXMLQzextensionType& extension, int position);
