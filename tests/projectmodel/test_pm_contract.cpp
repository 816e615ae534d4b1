// The contract between the component and the generator: every member the component writes
// into the generation script is listed by the generator's contract (contract.json, made from
// the property tables and docs/generation-script.md), and is read by the generator or listed as
// the program's own or as not honoured yet (program-only.json); the generator refuses a member
// its contract does not list.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "pmtesthelpers.h"
#include "projectmodel/core/tgenerationscript.h"
#include "support/testsupport.h"

namespace {

struct TRun {
  int Code = -1;
  QString Out;
};

TRun Node(const QStringList& AArgs) {
  QProcess P;
  P.setProcessChannelMode(QProcess::MergedChannels);
  P.start(QStringLiteral("node"), AArgs);
  TRun R;
  if (!P.waitForFinished(120000)) return R;
  R.Code = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
  R.Out = QString::fromUtf8(P.readAll());
  return R;
}

QString ContractScript() { return testsupport::SourceDir() + "/scripts/generation-contract.js"; }

// The checked-in contract is the one the tables and the document make.
TEST(GeneratorContract, TheContractIsCurrent) {
  const TRun R = Node({ContractScript(), "--check"});
  EXPECT_EQ(R.Code, 0) << R.Out.toStdString();
}

// A project with every kind of object, every property set, its objects generated, a field with
// its code and the base folder's languages, code base and extensions: the script the component
// writes for it holds every member the component writes.
TEST(GeneratorContract, EveryMemberTheComponentWritesIsReadOrListed) {
  TModel M;
  pmtest::BuildFullProject(M);
  TModelProject& P = *M.Project();
  P.Store(PrjP_Languages, QStringLiteral("english.xml,german.xml"));
  P.Store(PrjP_DefaultLanguage, QStringLiteral("english.xml"));
  for (const auto& T : P.Database()->Tables().Items()) T->Store(TblP_Generate, true);
  for (const char* Name : {"Picker", "Pdf"})
    ASSERT_TRUE(M.AddExtension(Name, "", Name == std::string("Pdf") ? "pdfexport.xml" : "datetimepicker.xml"));
  for (const auto& E : P.Extensions().Items()) E->Store(ExtP_Enabled, true);
  for (const QStringList& Key : {QStringList{"Client", "Field", "Events", "JavaScript", "", "Obj_TABLE_", "Field1"},
                                 QStringList{"Template", "Field", "EditTemplate", P.Text(PrjP_ServerCodeLanguage), "", "Obj_TABLE_", "Field1"},
                                 QStringList{"Template", "Field", "ViewTemplate", P.Text(PrjP_ServerCodeLanguage), "", "Obj_TABLE_", "Field1"}}) {
    ASSERT_TRUE(P.AddCustomScript(Key));
    P.CustomScriptItem(Key)->Store(ScrP_Code, QStringLiteral("x"));
  }
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  TGenerationScript::TPaths Paths{Dir.filePath("full.vnx"), Dir.filePath("out"), Dir.filePath("template"),
                                  testsupport::SourceDir() + "/basefolder"};
  bool Stopped = false;
  const QByteArray Text = TGenerationScript::Build(P, Paths, true, {}, Stopped);
  ASSERT_FALSE(Stopped);
  const QString Script = Dir.filePath("script.json");
  pmtest::WriteAll(Script, Text);
  // What the walk must have seen for the check to mean anything: the sections that are lists.
  for (const char* Part : {"\"ServedFields\"", "\"Packages\":[{", "\"ClientEvents\"", "\"AdminPasswordHash\"", "\"DashboardItems\":[{",
                           "\"relationships\":[{", "\"linkDatabases\":[{", "\"codeBase\":[{", "\"Phrases\""})
    EXPECT_TRUE(Text.contains(Part)) << Part;

  const TRun R = Node({ContractScript(), "--coverage", Script});
  EXPECT_EQ(R.Code, 0) << R.Out.toStdString();
  EXPECT_TRUE(R.Out.contains(" 0 problem(s)")) << R.Out.toStdString();
}

// The reader takes a member only through the contract: a name its section does not list ends the
// run with the member and its section named; free settings, phrases and captions take any name,
// and a member the script lacks takes the contract's default unless the caller names its own.
TEST(GeneratorContract, TheReaderRefusesAMemberItsContractDoesNotList) {
  const QString Check = R"JS(
const { Node } = require(process.argv[1]);
const s = Node.script({ format: 2, defaults: { object: {}, field: {} },
  project: { Settings: { AnyName: 'x' } }, objects: [{ TableName: 't', Fields: [{ FieldName: 'f' }] }] });
const tryRead = f => { try { return String(f()); } catch (e) { return e.message; } };
const field = s.list('objects')[0].list('Fields')[0];
console.log([
  tryRead(() => field.text('FieldNmae')),
  tryRead(() => s.obj('project').bool('NoSuchSetting', true)),
  tryRead(() => s.text('objectz')),
  tryRead(() => s.obj('project').obj('Settings').text('AnyName')),
  tryRead(() => field.text('EditTag')),
  tryRead(() => field.text('EditTag', 'SELECT')),
  tryRead(() => s.obj('project').text('SMTPServer')),
  tryRead(() => field.obj('Caption')),
].join('\n'));
)JS";
  const TRun R = Node({"-e", Check, testsupport::SourceDir() + "/basefolder/node/corvane/reader.js"});
  ASSERT_EQ(R.Code, 0) << R.Out.toStdString();
  const QStringList Lines = R.Out.trimmed().split('\n');
  ASSERT_EQ(Lines.size(), 8) << R.Out.toStdString();
  EXPECT_EQ(Lines[0], "The generator asks for objects[0].Fields[0].FieldNmae, a member that the section objects[].Fields[] of the "
                      "generation script does not have (its contract, contract.json, lists no \"FieldNmae\")");
  EXPECT_TRUE(Lines[1].startsWith("The generator asks for project.NoSuchSetting, a member that the section project ")) << Lines[1].toStdString();
  EXPECT_TRUE(Lines[2].startsWith("The generator asks for objectz, a member that the top of the script ")) << Lines[2].toStdString();
  EXPECT_EQ(Lines[3], "x");
  EXPECT_EQ(Lines[4], "TEXT") << "the table's default";
  EXPECT_EQ(Lines[5], "SELECT") << "the caller's default";
  EXPECT_EQ(Lines[6], "localhost") << "the generator's default wins over the table's";
  EXPECT_EQ(Lines[7], "The generator takes objects[0].Fields[0].Caption as an object, which the contract says is a text");
}

}  // namespace
