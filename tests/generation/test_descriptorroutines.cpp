// What the program takes from code bases, snippets and extension descriptors.
#include "generation/descriptorroutines.h"
#include "support/testsupport.h"

namespace {

// Checks the routines that decide what is taken from descriptors: the language of a script family,
// the default code for an event, whether a script set or snippet applies, and what an extension
// declares. Input is either a short XML string, parsed by this helper and then bound to a typed
// root by its element name, or a real file under basefolder. No test leaves state behind for
// another, so their order does not matter.
TXMLDocumentRef Text(const char* xml) { return ParseXmlText(QString::fromUtf8(xml)); }

}  // namespace

// Client scripts are JavaScript whatever the project language and whatever the case of the family
// name, and Template returns its own name. Server is the family here that passes the project
// language through.
TEST(DescriptorRoutines, ScriptFamilyLanguage) {
  EXPECT_EQ(ScriptFamilyLanguage(QStringLiteral("Client"), QStringLiteral("C#")), QStringLiteral("JavaScript"));
  EXPECT_EQ(ScriptFamilyLanguage(QStringLiteral("client"), QStringLiteral("C#")), QStringLiteral("JavaScript"));
  EXPECT_EQ(ScriptFamilyLanguage(QStringLiteral("Template"), QStringLiteral("C#")), QStringLiteral("Template"));
  EXPECT_EQ(ScriptFamilyLanguage(QStringLiteral("Server"), QStringLiteral("VB")), QStringLiteral("VB"));
}

TEST(DescriptorRoutines, DefaultCodeFirstExactMatchWins) {
  // The entries differ in one respect at a time: language, a repeated key, and the case of
  // ScriptType. The line breaks around "first" show that the code comes back trimmed.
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
  EXPECT_EQ(DefaultScriptCode(codeBase, "Server", "Table", "Row_Inserting", "C#"), QStringLiteral("first"));
  EXPECT_EQ(DefaultScriptCode(codeBase, "Server", "Table", "Row_Inserting", "VB"), QStringLiteral("vb"));
  // The stored ScriptType is "server", so the lookup for "Server" finds nothing; the match is
  // case-sensitive and a miss gives an empty string.
  EXPECT_EQ(DefaultScriptCode(codeBase, "Server", "Table", "Row_Updating", "C#"), QString());
  EXPECT_EQ(DefaultScriptCode(codeBase, "Server", "Table", "Row_Deleting", "C#"), QString());
}

TEST(DescriptorRoutines, ScriptSetsServeTheirObjects) {
  struct Case {
    const char* forText;
    const char* reportType;
    bool serves;
  };
  // Summary and custom sets need the matching report type, in any case. A Table set serves plain
  // tables and unknown types such as "other", but not a summary.
  for (const Case& c : {Case{"Summary", "summary", true}, Case{"summary", "crosstab", false},
                        Case{"Table", "summary", false}, Case{"Table", "", true},
                        Case{"Common", "", true}, Case{"Dashboard", "", false},
                        Case{"custom", "Custom", true}, Case{"Table", "other", true}})
    EXPECT_EQ(ScriptsServeObject(QString::fromLatin1(c.forText), QString::fromLatin1(c.reportType)), c.serves)
        << c.forText << " / " << c.reportType;
}

TEST(DescriptorRoutines, SnippetKinds) {
  const IXMLQzcodeType client =
      BindXmlRoot<TXMLQzcodeType>(Text(R"(<qz-code for="client"/>)"), QStringLiteral("qz-code"));
  // Kind 1 takes client snippets and kind 0 server ones; kind 3 refuses the client snippet.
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
    return BindXmlRoot<TXMLQzextensionType>(Text(xml), QStringLiteral("qz-extension"));
  };
  EXPECT_FALSE(ExtensionDeclaresSettings(bind("<qz-extension/>")));
  // One attribute at field level is enough, although the project level has none.
  EXPECT_TRUE(ExtensionDeclaresSettings(bind(
      "<qz-extension><Project><Database><Table><Field><Attribute name='a'/></Field></Table></Database></Project></qz-extension>")));
  EXPECT_EQ(ExtensionListId(chart, 3), QStringLiteral("chartjs"));
  // A name alone does not serve as the id, so the number passed in comes back as text.
  EXPECT_EQ(ExtensionListId(bind("<qz-extension name='x'/>"), 3), QStringLiteral("3"));
}
