/*
 * Turns the XML bindings of the code base, code snippets and extension descriptors into plain
 * trees, rows and setting records. BuildCodeBaseTree and TableScriptGroups share SetNodes, so a
 * leaf carries the same key fields whichever tree it came from, and LeafDefaultCode later looks
 * its code up by them. ListCodeSnippets and ListExtensions read a folder afresh on each call and
 * drop the files that fail to load. The remaining functions are small rules on types, captions and
 * ids, some used by the builders here. Apart from constant word lists no state is held; what is
 * remembered lives in the caller's leaf.
 */
#include "libs/descriptors/descriptorroutines.h"

#include <QDir>
#include <QStringList>

#include "libs/platform/registry/tsettingsstore.h"
#include "libs/platform/text/listroutines.h"

namespace {

// Built on the first call and shared afterwards. The words must stay lower case, because callers
// lower-case their text before the lookup.
const QStringList& ReportKinds() {
  static const QStringList kinds{QStringLiteral("summary"), QStringLiteral("crosstab"),
                                 QStringLiteral("dashboard"), QStringLiteral("custom")};
  return kinds;
}

// Builds one set node with a leaf per script, returned as a one-element list so that callers can
// add it with +=. A set without scripts still gives its node.
QList<TCodeTreeNode> SetNodes(const IXMLScriptsType& set, const QString& familyType,
                              const QString& groupType) {
  TCodeTreeNode node{set->For(), std::nullopt, {}};
  for (int i = 0; i < set->Count(); ++i) {
    const IXMLScriptType script = set->Script(i);
    TCustomScript leaf;
    leaf.ScriptType = familyType;
    leaf.ScriptCodeType = groupType;
    // The id comes from the set, so all leaves of a set share it; the script name is what tells
    // them apart.
    leaf.ScriptID = set->Id();
    leaf.ScriptName = script->Name();
    node.Children.append({script->Name(), leaf, {}});
  }
  return {node};
}

// The files of a folder matching "*.xml" (any letter case), in listing order.
QStringList XmlFiles(const QDir& folder) {
  // Sorting ignores letter case, so "b.xml" follows "A.xml". ListExtensions derives fallback ids
  // from this order, so changing it changes those ids.
  return folder.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

}  // namespace

// Walks families, groups and sets from the outside in. A node is copied when it is appended, so
// its children must be complete before that.
QList<TCodeTreeNode> BuildCodeBaseTree(const IXMLPellumcodebaseType& codeBase) {
  QList<TCodeTreeNode> families;
  const IXMLCustomscriptsTypeList list = codeBase->Customscripts();
  for (int f = 0; f < list->Count(); ++f) {
    const IXMLCustomscriptsType family = list->Items(f);
    TCodeTreeNode familyNode{family->Desc(), std::nullopt, {}};
    for (int g = 0; g < family->Count(); ++g) {
      const IXMLScriptcodeType group = family->Scriptcode(g);
      TCodeTreeNode groupNode{group->Desc(), std::nullopt, {}};
      for (int s = 0; s < group->Count(); ++s)
        groupNode.Children += SetNodes(group->Scripts(s), family->Type(), group->Type());
      familyNode.Children.append(groupNode);
    }
    families.append(familyNode);
  }
  return families;
}

QString LeafDefaultCode(const IXMLPellumcodebaseType& codeBase, TCustomScript& leaf, const QString& language) {
  // Custom templates have no default code, whatever the code base holds.
  if (language == QLatin1String("Template")) return QString();
  // The leaf remembers one language at a time: asking for another replaces Code and Lang. An empty
  // result is stored too but does not count as remembered, so the next call searches again.
  if (leaf.Lang == language && !leaf.Code.isEmpty()) return leaf.Code;
  leaf.Code = DefaultScriptCode(codeBase, leaf.ScriptType, leaf.ScriptCodeType, leaf.ScriptName, language);
  leaf.Lang = language;
  return leaf.Code;
}

QString ScriptSetKind(const QString& reportType) {
  const QString kind = reportType.toLower();
  return ReportKinds().contains(kind) ? kind : QString();
}

// A group with no serving set is still returned, with empty Sets, so the caller also learns which
// groups have nothing to show.
QList<TCodeTableGroup> TableScriptGroups(const IXMLPellumcodebaseType& codeBase, const QString& reportType) {
  QList<TCodeTableGroup> groups;
  const IXMLCustomscriptsTypeList list = codeBase->Customscripts();
  for (int f = 0; f < list->Count(); ++f) {
    const IXMLCustomscriptsType family = list->Items(f);
    for (int g = 0; g < family->Count(); ++g) {
      const IXMLScriptcodeType group = family->Scriptcode(g);
      // Compared exactly, letter case included, unlike the set ids below.
      if (group->Type() != QStringLiteral("Table")) continue;
      TCodeTableGroup rebuilt{family->Desc() + u'\\' + group->Desc(), {}};
      for (int s = 0; s < group->Count(); ++s) {
        const IXMLScriptsType set = group->Scripts(s);
        if (ScriptsServeObject(set->Id(), reportType))
          rebuilt.Sets += SetNodes(set, family->Type(), group->Type());
      }
      groups.append(rebuilt);
    }
  }
  return groups;
}

QString ScriptFamilyLanguage(const QString& familyType, const QString& serverLanguage) {
  if (familyType.compare(QStringLiteral("Client"), Qt::CaseInsensitive) == 0) return QStringLiteral("JavaScript");
  // The returned spelling matters: LeafDefaultCode compares the language with "Template" exactly.
  if (familyType.compare(QStringLiteral("Template"), Qt::CaseInsensitive) == 0) return QStringLiteral("Template");
  return serverLanguage;
}

// A linear search that stops at the first match. A matching entry with blank text gives the same
// "" as no match.
QString DefaultScriptCode(const IXMLPellumcodebaseType& codeBase, const QString& scriptType,
                          const QString& codeType, const QString& name, const QString& language) {
  const IXMLCodeTypeList entries = codeBase->Code();
  for (int i = 0; i < entries->Count(); ++i) {
    const IXMLCodeType entry = entries->Items(i);
    if (entry->ScriptType() == scriptType && entry->CodeType() == codeType && entry->Name() == name &&
        entry->Language() == language)
      return entry->Text().trimmed();
  }
  return QString();
}

// For example, report type "Summary" accepts only the set "summary", while "TABLE" accepts a set
// "table" or one with an empty id but not "custom".
bool ScriptsServeObject(const QString& setId, const QString& reportType) {
  const QString kind = reportType.toLower();
  if (ReportKinds().contains(kind)) return setId.compare(kind, Qt::CaseInsensitive) == 0;
  return !ReportKinds().contains(setId.toLower());
}

bool SnippetFitsKind(const IXMLQzcodeType& snippet, int kind) {
  static const QStringList words{QStringLiteral("Server"), QStringLiteral("Client"), QStringLiteral("Template")};
  // Keeps the index into words within range; a kind such as -1 or 3 fits no snippet.
  if (kind < 0 || kind >= words.size()) return false;
  return snippet->NodeName() == QStringLiteral("qz-code") &&
         snippet->For().compare(words[kind], Qt::CaseInsensitive) == 0;
}

QList<TCodeSnippet> ListCodeSnippets(const QString& baseFolder, int kind) {
  QList<TCodeSnippet> snippets;
  const QDir folder(QDir(baseFolder).filePath(QStringLiteral("code")));
  for (const QString& name : XmlFiles(folder)) {
    // The try sits inside the loop, so a bad file costs only its own row. Exceptions of other
    // types still reach the caller.
    try {
      const IXMLQzcodeType snippet = LoadQzcode(folder.filePath(name));
      if (!SnippetFitsKind(snippet, kind)) continue;
      // Filled by position, so the order must follow the fields of TCodeSnippet.
      snippets.append({snippet->Name(), snippet->Version(), snippet->Type(), snippet->Author(), name,
                       snippet->Description().trimmed(), snippet->Code(), snippet->Globalcode()});
    } catch (const EXMLBindingError&) {
      // a snippet that does not load is not offered
    }
  }
  return snippets;
}

bool ExtensionDeclaresSettings(const IXMLQzextensionType& extension) {
  // Reading through the accessors would add the missing elements; look first.
  const QDomElement project = extension->DOMElement().firstChildElement(QStringLiteral("Project"));
  if (project.isNull()) return false;
  const IXMLProjectType declarations = extension->Project();
  if (declarations->Attribute()->Count() > 0) return true;
  // A null element yields null children, so a missing "Database" ends up as a null table without a
  // check of its own.
  const QDomElement table = project.firstChildElement(QStringLiteral("Database")).firstChildElement(QStringLiteral("Table"));
  if (table.isNull()) return false;
  const IXMLTableType tableLevel = declarations->Database()->Table();
  if (tableLevel->Attribute()->Count() > 0) return true;
  return !table.firstChildElement(QStringLiteral("Field")).isNull() && tableLevel->Field()->Attribute()->Count() > 0;
}

// The position counts from 0 over all files listed, including those that fail to load: with the
// second of three files broken, the others get "0" and "2".
QString ExtensionListId(const IXMLQzextensionType& extension, int position) {
  const QString id = extension->Id();
  return id.isEmpty() ? QString::number(position) : id;
}

QString ExtensionFolder(const QString& caption) {
  if (caption == QStringLiteral("Custom View Tag")) return QStringLiteral("customviewtags/");
  if (caption == QStringLiteral("Custom Edit Tag")) return QStringLiteral("customedittags/");
  return QStringLiteral("extensions/");
}

QList<TExtensionEntry> ListExtensions(const QString& baseFolder, const QString& caption,
                                      const TExtensionEnabledFunc& projectEnabled) {
  QList<TExtensionEntry> entries;
  const QDir folder(QDir(baseFolder).filePath(ExtensionFolder(caption)));
  const QStringList files = XmlFiles(folder);
  for (int i = 0; i < files.size(); ++i) {
    try {
      const QString path = folder.filePath(files[i]);
      const IXMLQzextensionType extension = LoadQzextension(path);
      TExtensionEntry entry{ExtensionListId(extension, i), extension->Name(), extension->Version(),
                            extension->Type(), extension->Author(), extension->Description(),
                            extension->File(), extension->Script(), extension->Stylesheet(),
                            extension->Code(), path, false};
      // A project is asked by extension name. Without one, the setting holds a single file per
      // type, so of two extensions of one type with different files at most one is enabled.
      if (projectEnabled)
        entry.Enabled = projectEnabled(entry.Name);
      else
        entry.Enabled = AppSettings().ReadString(QStringLiteral("Extensions\\") + entry.Type,
                                                 QStringLiteral("Template")) == entry.File;
      entries.append(entry);
    } catch (const EXMLBindingError&) {
      // a descriptor that does not load is not listed
    }
  }
  return entries;
}

bool IsPickerExtensionType(const QString& type) {
  return type.compare(QStringLiteral("Time Picker"), Qt::CaseInsensitive) == 0 ||
         type.compare(QStringLiteral("Date/Time Picker"), Qt::CaseInsensitive) == 0;
}

bool ExtensionServesField(const QString& type, const QString& editTag, bool popupCalendar, const QString& validate,
                          int dtNamedFormat) {
  if (!IsPickerExtensionType(type)) return true;
  // These tests come first, so a matching check or format cannot make up for another input type or
  // a missing popup calendar. The tag is compared with letter case.
  if ((editTag != QLatin1String("TEXT") && editTag != QLatin1String("HIDDEN")) || !popupCalendar) return false;
  if (type.compare(QLatin1String("Time Picker"), Qt::CaseInsensitive) == 0)
    return validate == QLatin1String("TIME") || dtNamedFormat == 3 || dtNamedFormat == 4;
  // Formats 3 and 4 belong to the time picker and 8 to neither. With no matching check, 7 suits
  // only the date picker and 4 only the time picker; check "TIME" with format 7 suits both.
  return validate == QLatin1String("DATE") ||
         (dtNamedFormat >= 0 && dtNamedFormat <= 17 && dtNamedFormat != 3 && dtNamedFormat != 4 && dtNamedFormat != 8);
}

TExtensionSetting DescribeExtensionSetting(const IXMLAttributeType& attribute, bool projectLevel) {
  TExtensionSetting setting;
  setting.Name = attribute->Name();
  const QString desc = attribute->GetAttribute(QStringLiteral("desc"));
  // Presence decides, not content: a "desc" that is present but empty gives an empty caption.
  setting.Caption = projectLevel || !attribute->HasAttribute(QStringLiteral("desc")) ? setting.Name : desc;
  setting.Category = attribute->Category().isEmpty() ? QStringLiteral("General") : attribute->Category();
  setting.Default = attribute->Default();
  setting.Options = FromCommaText(attribute->Option());
  // Options win over the declared type, so an "INTEGER" with options becomes a list. A type
  // matching none of the words stays eskText, the default.
  const QString type = attribute->Type().toUpper();
  if (!setting.Options.isEmpty())
    setting.Kind = eskList;
  else if (type == QStringLiteral("BOOLEAN"))
    setting.Kind = eskBoolean;
  else if (type == QStringLiteral("INTEGER"))
    setting.Kind = eskInteger;
  else if (type == QStringLiteral("DOUBLE") || type == QStringLiteral("FLOAT"))
    setting.Kind = eskFloat;
  else if (type == QStringLiteral("COLOR"))
    setting.Kind = eskColor;
  else if (type == QStringLiteral("FONT"))
    setting.Kind = eskFont;
  else if (type == QStringLiteral("FIELD"))
    setting.Kind = eskField;
  // Bounds are read for integers only, so a malformed "min" on another kind raises nothing.
  // Testing for the attribute keeps a missing bound unset and distinct from 0.
  if (setting.Kind == eskInteger) {
    if (attribute->HasAttribute(QStringLiteral("min"))) setting.Min = attribute->Min();
    if (attribute->HasAttribute(QStringLiteral("max"))) setting.Max = attribute->Max();
  }
  if (setting.Kind == eskText) setting.MaxLength = 1024;
  return setting;
}
