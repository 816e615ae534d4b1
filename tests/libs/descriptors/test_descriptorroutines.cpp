// What the program takes from code bases, snippets and extension descriptors.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "libs/descriptors/descriptorroutines.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "support/testsupport.h"

namespace {

// The literals are taken as UTF-8. Malformed XML raises from here, before the binding is tried.
TXMLDocumentRef Text(const char* xml) { return ParseXmlText(QString::fromUtf8(xml)); }

}  // namespace

TEST(DescriptorRoutines, ScriptFamilyLanguage) {
  // The family decides before the language asked for: Client gives JavaScript and Template gives
  // Template, though C# was requested. The Server family keeps the requested language. The family
  // name matches in any letter case.
  EXPECT_EQ(ScriptFamilyLanguage(QStringLiteral("Client"), QStringLiteral("C#")), QStringLiteral("JavaScript"));
  EXPECT_EQ(ScriptFamilyLanguage(QStringLiteral("client"), QStringLiteral("C#")), QStringLiteral("JavaScript"));
  EXPECT_EQ(ScriptFamilyLanguage(QStringLiteral("Template"), QStringLiteral("C#")), QStringLiteral("Template"));
  EXPECT_EQ(ScriptFamilyLanguage(QStringLiteral("Server"), QStringLiteral("VB")), QStringLiteral("VB"));
}

TEST(DescriptorRoutines, DefaultCodeFirstExactMatchWins) {
  // The three Row_Inserting entries differ in language or stand twice for the same key, so the
  // lookup has to compare the language and stop at the first match.
  const IXMLPellumcodebaseType codeBase = BindXmlRoot<TXMLPellumcodebaseType>(
      Text(R"(<corvane.codebase>
        <Code ScriptType="Server" CodeType="Table" Name="Row_Inserting" Language="VB">vb</Code>
        <Code ScriptType="Server" CodeType="Table" Name="Row_Inserting" Language="C#">
          first
        </Code>
        <Code ScriptType="Server" CodeType="Table" Name="Row_Inserting" Language="C#">second</Code>
        <Code ScriptType="server" CodeType="Table" Name="Row_Updating" Language="C#">case</Code>
      </corvane.codebase>)"),
      QStringLiteral("corvane.codebase"));
  // The VB entry comes first in the document but is skipped for its language. Of the two C#
  // entries the earlier one answers, and the line breaks and blanks around its text are trimmed.
  EXPECT_EQ(DefaultScriptCode(codeBase, "Server", "Table", "Row_Inserting", "C#"), QStringLiteral("first"));
  EXPECT_EQ(DefaultScriptCode(codeBase, "Server", "Table", "Row_Inserting", "VB"), QStringLiteral("vb"));
  // The single Row_Updating entry says "server" in lower case. The lookup compares exactly, unlike
  // ScriptFamilyLanguage, so it finds nothing and answers an empty string, as it does for a name
  // that does not occur.
  EXPECT_EQ(DefaultScriptCode(codeBase, "Server", "Table", "Row_Updating", "C#"), QString());
  EXPECT_EQ(DefaultScriptCode(codeBase, "Server", "Table", "Row_Deleting", "C#"), QString());
}

TEST(DescriptorRoutines, ScriptSetsServeTheirObjects) {
  struct Case {
    const char* setId;
    const char* reportType;
    bool serves;
  };
  // A summary, crosstab, dashboard or custom object is served by the set of its own name, in any
  // letter case. An empty or unknown report type falls back to Common and Table: "other" is served
  // by Table, while "summary" is not.
  for (const Case& c : {Case{"Summary", "summary", true}, Case{"summary", "crosstab", false},
                        Case{"Table", "summary", false}, Case{"Table", "", true},
                        Case{"Common", "", true}, Case{"Dashboard", "", false},
                        Case{"custom", "Custom", true}, Case{"Table", "other", true}})
    EXPECT_EQ(ScriptsServeObject(QString::fromLatin1(c.setId), QString::fromLatin1(c.reportType)), c.serves)
        << c.setId << " / " << c.reportType;
}

TEST(DescriptorRoutines, SnippetKinds) {
  const IXMLQzcodeType client =
      BindXmlRoot<TXMLQzcodeType>(Text(R"(<qz-code for="client"/>)"), QStringLiteral("qz-code"));
  // Kind 1 takes snippets for the client and kind 0 those for the server. The "for" value is
  // written in lower case here and still fits.
  EXPECT_TRUE(SnippetFitsKind(client, 1));
  EXPECT_FALSE(SnippetFitsKind(client, 0));
  EXPECT_FALSE(SnippetFitsKind(client, 3));
  const IXMLQzcodeType server = LoadQzcode(testsupport::SourceDir() + "/basefolder/code/logrequest.xml");
  EXPECT_TRUE(SnippetFitsKind(server, 0));
}

TEST(DescriptorRoutines, ExtensionSettingsPageAndListId) {
  const QString base = testsupport::SourceDir() + "/basefolder/extensions/";
  const IXMLQzextensionType chart = LoadQzextension(base + "chartjs.xml");
  EXPECT_FALSE(ExtensionDeclaresSettings(chart));  // chart-level settings only
  EXPECT_TRUE(ExtensionDeclaresSettings(LoadQzextension(base + "datetimepicker.xml")));
  const auto bind = [](const char* xml) {
    // Binds an extension from a literal, so the cases below can leave out whatever they like, down
    // to an empty root.
    return BindXmlRoot<TXMLQzextensionType>(Text(xml), QStringLiteral("qz-extension"));
  };
  // None of the Project, Database, Table and Field levels exists here. The answer must be false
  // and not an error from walking absent children.
  EXPECT_FALSE(ExtensionDeclaresSettings(bind("<qz-extension/>")));
  // One attribute at the field level is enough, even with none directly under Project.
  EXPECT_TRUE(ExtensionDeclaresSettings(bind(
      "<qz-extension><Project><Database><Table><Field><Attribute name='a'/></Field></Table></Database></Project></qz-extension>")));
  // The extension's own id wins over the number passed in. Without an id the number becomes the id
  // as text, so 3 gives "3"; a name alone does not serve as an id.
  EXPECT_EQ(ExtensionListId(chart, 3), QStringLiteral("chartjs"));
  EXPECT_EQ(ExtensionListId(bind("<qz-extension name='x'/>"), 3), QStringLiteral("3"));
}

namespace {

QString BaseFolder() { return testsupport::SourceDir() + QStringLiteral("/basefolder/"); }

// Writes files into a folder of a temporary base folder.
void WriteFile(const QTemporaryDir& dir, const QString& relative, const QByteArray& text) {
  // Opening a file for writing does not create its folder, so mkpath runs first; the tests can
  // name "code/a.xml" in an empty temporary folder. A failed open ends this helper, not the test
  // that called it.
  const QString path = dir.filePath(relative);
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

QStringList Captions(const QList<TCodeTreeNode>& nodes) {
  // Takes the captions of the given level alone, in list order, without going down into Children.
  QStringList captions;
  for (const TCodeTreeNode& node : nodes) captions << node.Caption;
  return captions;
}

}  // namespace

TEST(DescriptorRoutines, CodeBaseTreeHasFourLevelsWithTheirScripts) {
  const IXMLPellumcodebaseType codeBase = LoadPellumcodebase(BaseFolder() + "src/aspnetcodebase.xml");
  const QList<TCodeTreeNode> tree = BuildCodeBaseTree(codeBase);
  EXPECT_EQ(Captions(tree), (QStringList{"Server Events", "Client Scripts", "Custom Templates"}));
  // The path down is family, group, script set, script. The references point into tree, which
  // therefore has to stay alive and unchanged while they are used.
  const TCodeTreeNode& tableGroup = tree[0].Children[1];
  EXPECT_EQ(tableGroup.Caption, QStringLiteral("Table-Specific"));
  EXPECT_EQ(Captions(tableGroup.Children),
            (QStringList{"Common", "Table", "Summary", "Crosstab", "Dashboard", "Custom"}));
  const TCodeTreeNode& leaf = tableGroup.Children[1].Children[1];
  EXPECT_EQ(leaf.Caption, QStringLiteral("Row_Inserting"));
  // Script is empty on the upper levels, so its presence is checked with an ASSERT before the
  // lines below reach through it.
  ASSERT_TRUE(leaf.Script);
  EXPECT_EQ(leaf.Script->ScriptType, QStringLiteral("Server"));
  EXPECT_EQ(leaf.Script->ScriptCodeType, QStringLiteral("Table"));
  // The ID is in lower case while the set's caption and its code type are "Table".
  EXPECT_EQ(leaf.Script->ScriptID, QStringLiteral("table"));
  EXPECT_EQ(leaf.Script->ScriptName, QStringLiteral("Row_Inserting"));
  // Building the tree puts no code into the leaf. The default is fetched later by LeafDefaultCode,
  // which stores it there.
  EXPECT_TRUE(leaf.Script->Code.isEmpty());
  EXPECT_FALSE(tableGroup.Children[1].Script);  // only leaves carry a script
}

TEST(DescriptorRoutines, LeafCodeIsLookedUpOncePerLanguage) {
  const IXMLPellumcodebaseType codeBase = BindXmlRoot<TXMLPellumcodebaseType>(
      Text(R"(<corvane.codebase>
        <Code ScriptType="Server" CodeType="Table" Name="Row_Inserting" Language="C#">  cs  </Code>
        <Code ScriptType="Server" CodeType="Table" Name="Row_Inserting" Language="VB">vb</Code>
        <Code ScriptType="Template" CodeType="Table" Name="List Page" Language="Template">not a default</Code>
      </corvane.codebase>)"),
      QStringLiteral("corvane.codebase"));
  // The leaf starts without code or language and is changed by the calls below, so their order
  // matters.
  TCustomScript leaf{"Server", "Table", "table", "Row_Inserting", {}, {}, {}};
  // The first call looks the code up, trims it and keeps it in the leaf together with its
  // language. That stored language decides whether a later call may reuse the code.
  EXPECT_EQ(LeafDefaultCode(codeBase, leaf, "C#"), QStringLiteral("cs"));
  EXPECT_EQ(leaf.Lang, QStringLiteral("C#"));
  leaf.Code = QStringLiteral("edited");  // the leaf's own code wins for its language
  EXPECT_EQ(LeafDefaultCode(codeBase, leaf, "C#"), QStringLiteral("edited"));
  // The language differs from the stored one, so the code base is searched again and the result
  // replaces the leaf's code. The text "edited" is gone from the leaf after this call.
  EXPECT_EQ(LeafDefaultCode(codeBase, leaf, "VB"), QStringLiteral("vb"));
  EXPECT_EQ(leaf.Code, QStringLiteral("vb"));
  TCustomScript none{"Server", "Table", "table", "Row_Deleting", {}, {}, {}};
  // A script with no entry in the code base gives an empty string and does not raise.
  EXPECT_EQ(LeafDefaultCode(codeBase, none, "C#"), QString());
  // A custom template has none, also where the code base holds a text for it.
  TCustomScript page{"Template", "Table", "list", "List Page", {}, {}, {}};
  // The code base holds an entry that matches in type, code type, name and language, so the empty
  // answer comes from the Template family itself and not from a failed search.
  EXPECT_EQ(LeafDefaultCode(codeBase, page, "Template"), QString());
}

TEST(DescriptorRoutines, TableGroupsAreRebuiltForTheCurrentObjectKind) {
  const IXMLPellumcodebaseType codeBase = LoadPellumcodebase(BaseFolder() + "src/aspnetcodebase.xml");
  // An empty object kind stands for an ordinary table. There is one group per family, in the order
  // of the tree: server, client, templates.
  const QList<TCodeTableGroup> tables = TableScriptGroups(codeBase, QString());
  ASSERT_EQ(tables.size(), 3);
  // The path joins the captions of the upper two levels with a backslash.
  EXPECT_EQ(tables[0].Path, QStringLiteral("Server Events\\Table-Specific"));
  EXPECT_EQ(Captions(tables[0].Sets), (QStringList{"Common", "Table"}));
  EXPECT_EQ(tables[2].Path, QStringLiteral("Custom Templates\\Table-Specific"));
  // The rebuilt sets carry their scripts as well, not just captions, with the same lower-case ID
  // as in the full tree.
  EXPECT_EQ(tables[0].Sets[1].Children[0].Script->ScriptID, QStringLiteral("table"));

  const QList<TCodeTableGroup> summary = TableScriptGroups(codeBase, QStringLiteral("Summary"));
  EXPECT_EQ(Captions(summary[0].Sets), QStringList{"Summary"});
  // The group stays in the list although nothing is left in it, so an index keeps pointing at the
  // same family for any object kind tested here.
  EXPECT_TRUE(summary[1].Sets.isEmpty());  // the client family has no summary set

  // A known set name is turned into its lower-case kind. An empty or unknown name gives an empty
  // kind, the value that selects the Common and Table sets above.
  EXPECT_EQ(ScriptSetKind(QStringLiteral("Dashboard")), QStringLiteral("dashboard"));
  EXPECT_EQ(ScriptSetKind(QStringLiteral("")), QString());
  EXPECT_EQ(ScriptSetKind(QStringLiteral("other")), QString());
}

TEST(DescriptorRoutines, SnippetListingKeepsTheFilesOfTheKind) {
  QTemporaryDir dir;
  // Of the five files, a.xml and b.xml are usable, one for each kind. The root of c.xml has the
  // wrong letter case, d.xml ends inside its start tag and e.txt has another extension; they are
  // skipped without raising.
  WriteFile(dir, "code/a.xml", R"(<qz-code name="A" version="1" type="T" for="client" author="me">
      <description>  about A  </description><code>a();</code><globalcode>function a(){}</globalcode></qz-code>)");
  WriteFile(dir, "code/b.xml", R"(<qz-code name="B" for="Server"><code>b</code></qz-code>)");
  WriteFile(dir, "code/c.xml", R"(<QZ-CODE name="C" for="Client"/>)");
  WriteFile(dir, "code/d.xml", R"(<qz-code name="D" for="Client")");
  WriteFile(dir, "code/e.txt", R"(<qz-code name="E" for="Client"/>)");
  const QList<TCodeSnippet> client = ListCodeSnippets(dir.path(), 1);
  // Fatal, because the lines below read the first entry.
  ASSERT_EQ(client.size(), 1);
  EXPECT_EQ(client[0].Name, QStringLiteral("A"));
  EXPECT_EQ(client[0].FileName, QStringLiteral("a.xml"));
  // The blanks around the description are trimmed.
  EXPECT_EQ(client[0].Description, QStringLiteral("about A"));
  EXPECT_EQ(client[0].Code, QStringLiteral("a();"));
  EXPECT_EQ(client[0].GlobalCode, QStringLiteral("function a(){}"));
  EXPECT_EQ(client[0].Author, QStringLiteral("me"));
  ASSERT_EQ(ListCodeSnippets(dir.path(), 0).size(), 1);
  // Kind 2 has no snippet in the folder, and the answer is an empty list, not an error.
  EXPECT_TRUE(ListCodeSnippets(dir.path(), 2).isEmpty());
  // The base folder's own snippets: one per kind of event code.
  EXPECT_EQ(ListCodeSnippets(BaseFolder(), 0).size(), 1);
  EXPECT_EQ(ListCodeSnippets(BaseFolder(), 1).size(), 1);
}

TEST(DescriptorRoutines, ExtensionListingFoldersIdsAndEnabledState) {
  QTemporaryDir dir;
  WriteFile(dir, "extensions/a.xml", R"(<qz-extension name="NoId" type="Kind A"><file>a.js</file></qz-extension>)");
  WriteFile(dir, "extensions/b.xml", R"(<qz-extension id="bee" name="Bee" type="Kind A"><file>b.js</file>
      <description>about b</description><script>s</script><stylesheet>c</stylesheet><Code>k</Code></qz-extension>)");
  WriteFile(dir, "extensions/c.xml", R"(<qz-code name="not an extension"/>)");
  WriteFile(dir, "extensions/d.xml", R"(<qz-extension broken)");
  WriteFile(dir, "extensions/e.xml", R"(<qz-extension name="Last" type="Kind B"><file>e.js</file></qz-extension>)");
  WriteFile(dir, "customviewtags/v.xml", R"(<qz-extension name="ViewTag"/>)");
  WriteFile(dir, "customedittags/w.xml", R"(<qz-extension name="EditTag"/>)");

  // The state is kept by extension type: the key ends in the type and the value names the one file
  // in use. NoId has the same type as Bee, but its file is a.js, so it stays off.
  AppSettings().WriteString(QStringLiteral("Extensions\\Kind A"), QStringLiteral("Template"), QStringLiteral("b.js"));
  const QList<TExtensionEntry> list = ListExtensions(dir.path(), QStringLiteral("Extensions"));
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[0].Id, QStringLiteral("0"));  // its place in the folder listing
  EXPECT_EQ(list[1].Id, QStringLiteral("bee"));
  // Files that are skipped still take a place: a, b, c, d and e count 0 to 4, and c and d are not
  // extensions that can be read. The third entry therefore gets "4" and not "2".
  EXPECT_EQ(list[2].Id, QStringLiteral("4"));
  EXPECT_EQ(list[2].Path, QDir(dir.path()).filePath("extensions/e.xml"));
  EXPECT_EQ(list[1].Description, QStringLiteral("about b"));
  // The three texts are joined into one comparison, so "sck" also shows that none of them ended up
  // in another's field.
  EXPECT_EQ(list[1].Script + list[1].Stylesheet + list[1].Code, QStringLiteral("sck"));
  EXPECT_FALSE(list[0].Enabled);
  EXPECT_TRUE(list[1].Enabled);  // the registry names its file for its type
  EXPECT_FALSE(list[2].Enabled);

  // With a project its records decide, whatever the registry says.
  const QList<TExtensionEntry> project =
      ListExtensions(dir.path(), QString(), [](const QString& name) { return name == QStringLiteral("Last"); });
  EXPECT_FALSE(project[1].Enabled);
  EXPECT_TRUE(project[2].Enabled);

  // The second argument also chooses the folder: these two names read customviewtags and
  // customedittags, while "Extensions" and an empty string read extensions. value(0) gives a blank
  // entry for an empty list, so a miss fails the comparison instead of reading out of range.
  EXPECT_EQ(ListExtensions(dir.path(), QStringLiteral("Custom View Tag")).value(0).Name, QStringLiteral("ViewTag"));
  EXPECT_EQ(ListExtensions(dir.path(), QStringLiteral("Custom Edit Tag")).value(0).Name, QStringLiteral("EditTag"));
  EXPECT_EQ(ListExtensions(BaseFolder(), QString()).size(), 4);  // chartjs, CAPTCHA, date-time picker, PDF export

  // The type is compared in any letter case but as a whole: "Date Picker" is not among the
  // accepted types, although it resembles the other two.
  EXPECT_TRUE(IsPickerExtensionType(QStringLiteral("date/time picker")));
  EXPECT_TRUE(IsPickerExtensionType(QStringLiteral("Time Picker")));
  EXPECT_FALSE(IsPickerExtensionType(QStringLiteral("Date Picker")));
}

TEST(DescriptorRoutines, ExtensionSettingDeclarations) {
  const IXMLQzextensionType extension = BindXmlRoot<TXMLQzextensionType>(Text(R"(<qz-extension><Project>
      <Attribute name="Steps" type="integer" min="1" max="60" default="5"/>
      <Attribute name="Mode" type="INTEGER" option="10,20" category="Look"/>
      <Attribute name="Shown" type="Boolean" desc="Shown"/>
      <Attribute name="Ratio" type="FLOAT"/>
      <Attribute name="Tint" type="COLOR"/>
      <Attribute name="Face" type="FONT"/>
      <Attribute name="Key" type="FIELD"/>
      <Attribute name="Free"/>
      <Attribute name="Bad" type="INTEGER" min="one"/>
      <Database><Table><Field><Attribute name="format" desc="Display format"/><Attribute name="step"/></Field></Table></Database>
    </Project></qz-extension>)"),
                                                                                 QStringLiteral("qz-extension"));
  // The indexes used below follow the order of the Attribute elements directly under Project, from
  // "Steps" at 0 to "Bad" at 8.
  const IXMLAttributeTypeList project = extension->Project()->Attribute();
  struct Case {
    int index;
    TExtensionSettingKind kind;
  };
  // The type is read in any letter case. An option list takes precedence over it: "Mode" is
  // declared INTEGER but becomes a list. A setting without a type becomes text.
  for (const Case& c : {Case{0, eskInteger}, Case{1, eskList}, Case{2, eskBoolean}, Case{3, eskFloat},
                        Case{4, eskColor}, Case{5, eskFont}, Case{6, eskField}, Case{7, eskText}})
    EXPECT_EQ(DescribeExtensionSetting(project->Items(c.index), true).Kind, c.kind) << c.index;
  const TExtensionSetting steps = DescribeExtensionSetting(project->Items(0), true);
  EXPECT_EQ(steps.Min, 1);
  EXPECT_EQ(steps.Max, 60);
  EXPECT_EQ(steps.Default, QStringLiteral("5"));
  // "Steps" names no category, so it gets "General"; "Mode" below keeps the one it declares.
  EXPECT_EQ(steps.Category, QStringLiteral("General"));
  const TExtensionSetting mode = DescribeExtensionSetting(project->Items(1), true);
  EXPECT_EQ(mode.Options, (QStringList{"10", "20"}));
  EXPECT_EQ(mode.Category, QStringLiteral("Look"));
  // "Mode" has no min attribute. The getter for an absent number would raise, so the routine has
  // to test for the attribute before reading it.
  EXPECT_FALSE(mode.Min);
  EXPECT_EQ(DescribeExtensionSetting(project->Items(7), true).MaxLength, 1024);
  // A limit that is present but not a number raises. The error concerns this one setting: those
  // before it in the same list were described without trouble.
  EXPECT_THROW(DescribeExtensionSetting(project->Items(8), true), EVariantTypeCastError);

  const IXMLAttributeTypeList fields = extension->Project()->Database()->Table()->Field()->Attribute();
  // With false as the second argument the caption is the description, and with true it is the
  // name. The last check covers the fallback: "step" has no description, so its name is shown even
  // with false.
  EXPECT_EQ(DescribeExtensionSetting(fields->Items(0), false).Caption, QStringLiteral("Display format"));
  EXPECT_EQ(DescribeExtensionSetting(fields->Items(0), true).Caption, QStringLiteral("format"));
  EXPECT_EQ(DescribeExtensionSetting(fields->Items(1), false).Caption, QStringLiteral("step"));
}
