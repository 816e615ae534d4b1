/*
 * Answers questions about loaded descriptors: which language a script family uses, which default
 * code applies, which scripts and snippets fit, and whether an extension declares settings. The
 * functions keep no state between calls apart from constant word lists, and they expect non-null
 * descriptor pointers.
 */
#include "generation/descriptorroutines.h"

#include <QStringList>

namespace {

// Entries are lower case because ScriptsServeObject lowers its text before the case-sensitive
// contains. The list is built once, on the first call.
const QStringList& ReportKinds() {
  static const QStringList kinds{QStringLiteral("summary"), QStringLiteral("crosstab"),
                                 QStringLiteral("dashboard"), QStringLiteral("custom")};
  return kinds;
}

}  // namespace

// "client" gives JavaScript and "TEMPLATE" gives Template; anything else, including empty text,
// gives serverLanguage unchanged. The spelling of the result matters if it is passed to
// DefaultScriptCode, which compares exactly.
QString ScriptFamilyLanguage(const QString& familyType, const QString& serverLanguage) {
  if (familyType.compare(QStringLiteral("Client"), Qt::CaseInsensitive) == 0) return QStringLiteral("JavaScript");
  if (familyType.compare(QStringLiteral("Template"), Qt::CaseInsensitive) == 0) return QStringLiteral("Template");
  return serverLanguage;
}

// The first entry that matches all four keys, case included, wins. No match gives a null string,
// which isEmpty() does not tell apart from an entry holding just blanks.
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

// A listed report kind needs scripts made for exactly that kind: "Summary" accepts "SUMMARY" but
// not empty text. Any other report type accepts all scripts not tied to a listed kind, so "table"
// accepts empty text and refuses "crosstab".
bool ScriptsServeObject(const QString& forText, const QString& reportType) {
  const QString kind = reportType.toLower();
  if (ReportKinds().contains(kind)) return forText.compare(kind, Qt::CaseInsensitive) == 0;
  return !ReportKinds().contains(forText.toLower());
}

// The kind is an index into words: 0 Server, 1 Client, 2 Template. The range check must come
// before words[kind]; kind 3 simply fits nothing.
bool SnippetFitsKind(const IXMLQzcodeType& snippet, int kind) {
  static const QStringList words{QStringLiteral("Server"), QStringLiteral("Client"), QStringLiteral("Template")};
  if (kind < 0 || kind >= words.size()) return false;
  return snippet->NodeName() == QStringLiteral("qz-code") &&
         snippet->For().compare(words[kind], Qt::CaseInsensitive) == 0;
}

bool ExtensionDeclaresSettings(const IXMLQzextensionType& extension) {
  // Reading through the accessors would add the missing elements; look first.
  const QDomElement project = extension->DOMElement().firstChildElement(QStringLiteral("Project"));
  if (project.isNull()) return false;
  // Project is known to exist here, so the accessor adds nothing.
  const IXMLProjectType declarations = extension->Project();
  if (declarations->Attribute()->Count() > 0) return true;
  // firstChildElement on a null element gives null again, so a missing Database and a missing
  // Table both end at the next check.
  const QDomElement table = project.firstChildElement(QStringLiteral("Database")).firstChildElement(QStringLiteral("Table"));
  if (table.isNull()) return false;
  const IXMLTableType tableLevel = declarations->Database()->Table();
  if (tableLevel->Attribute()->Count() > 0) return true;
  // The DOM test has to stay on the left: && then skips Field(), which would otherwise create the
  // element.
  return !table.firstChildElement(QStringLiteral("Field")).isNull() && tableLevel->Field()->Attribute()->Count() > 0;
}

// With no id, position 4 gives "4", so the result is never empty.
QString ExtensionListId(const IXMLQzextensionType& extension, int position) {
  const QString id = extension->Id();
  return id.isEmpty() ? QString::number(position) : id;
}
