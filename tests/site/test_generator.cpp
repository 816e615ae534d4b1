// The generator on its own: errors, progress lines, the log of written files, C# names made
// from database names, the output flags of the file lists, and the template zip.
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>
#include <zip.h>

#include "support/testsupport.h"
#include "site/sitesupport.h"

using namespace sitetest;

namespace {

// Each test runs in a fresh fixture object, so it starts with an empty temporary folder that holds
// script.json and the generated site. Within one test the folder is shared: a second run
// overwrites the script but finds the site of the run before, unless the test removes it first.
class Generator : public ::testing::Test {
 protected:
  // Deletes the whole folder, script and site included, when the fixture object is destroyed.
  QTemporaryDir Dir;
  QString Out() const { return Dir.path() + "/site"; }
  QString ScriptPath() const { return Dir.path() + "/script.json"; }

  // The demo fixture as a JSON object, its paths filled in.
  QJsonObject Demo() {
    // Replaces the @OUT@, @DB@, @TEMPLATE@ and @BASE@ marks with paths of this run. The filled
    // script also lands at ScriptPath(), where the next GenerateJson overwrites it, so a test must
    // pass on the returned object rather than rely on the file.
    WriteScript("sqlite-demo.json",
                {{"OUT", Out()}, {"DB", Dir.path() + "/demo.db"}, {"TEMPLATE", TemplateFolder()},
                 {"BASE", testsupport::SourceDir() + "/basefolder"}},
                ScriptPath());
    return QJsonDocument::fromJson(testsupport::ReadAll(ScriptPath())).object();
  }
  // Replaces the script at ScriptPath() and runs the generator on it, without clearing the output
  // folder. A check that a file is absent therefore holds only if no earlier run of the same test
  // wrote that file.
  Outcome GenerateJson(const QJsonObject& script, const QMap<QString, QString>& env = {}) {
    testsupport::WriteAll(ScriptPath(), QJsonDocument(script).toJson());
    return Generate(ScriptPath(), env);
  }
  // Takes the object by value and returns the changed copy, so one base object can serve many
  // cases. Calls nest to change several members: With(With(project, "OutputFolder", ""),
  // "ProjectFolder", "") blanks two and leaves project as it was.
  static QJsonObject With(QJsonObject o, const QString& key, const QJsonValue& v) {
    o[key] = v;
    return o;
  }
  // The demo's script with another template folder.
  Outcome GenerateWithTemplate(const QString& folder) {
    QJsonObject script = Demo();
    // A nested JSON object is handed out as a copy, so it has to be taken out, changed and
    // assigned back for the change to reach the script.
    script["project"] = With(script["project"].toObject(), "TemplateFolder", folder);
    return GenerateJson(script);
  }
  QString Written(const QString& rel) const {
    return QString::fromUtf8(testsupport::ReadAll(Out() + "/" + rel));
  }
};

// Every case breaks one thing in an otherwise valid demo script and expects the same way of
// failing: exit code 1, a first line with "Error: ", no final progress figure and no site. The
// last case blanks both OutputFolder and ProjectFolder.
TEST_F(Generator, FailsWithAnErrorLineAndANonZeroExit) {
  const QJsonObject demo = Demo();
  const QJsonObject db = demo["database"].toObject();
  const QJsonObject project = demo["project"].toObject();
  struct Case {
    const char* what;
    QJsonObject script;
    const char* error;
  } cases[] = {
      {"odbc", With(demo, "database", With(db, "Kind", "odbc")), "ODBC databases cannot be generated"},
      {"oracle", With(demo, "database", With(db, "Kind", "oracle")), "Oracle databases cannot be generated"},
      {"no kind", With(demo, "database", With(db, "Kind", "")), "The script names no database kind."},
      {"unknown kind", With(demo, "database", With(db, "Kind", "dbase")), "Unknown database kind \"dbase\"."},
      {"later format", With(demo, "format", 3), "this generator reads formats 1 to 2"},
      {"no template", With(demo, "project", With(project, "TemplateFolder", Dir.path() + "/none")),
       "holds no manifest.json"},
      {"no output folder", With(demo, "project", With(With(project, "OutputFolder", ""), "ProjectFolder", "")),
       "The generation script names no output folder."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome r = GenerateJson(c.script);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith("Error: ")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(c.error)) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains("100%"));
    // No case here is meant to succeed and the folder started empty, so a Program.cs found now
    // could only come from a run that wrote files in spite of its error.
    EXPECT_FALSE(QFile::exists(Out() + "/Program.cs"));
  }
  // A script that is not JSON at all, and one that is missing.
  testsupport::WriteAll(ScriptPath(), "{ \"format\": 1, ");
  // Goes to Generate directly because GenerateJson can only write well-formed JSON. The text ends
  // after a comma inside an open object, so parsing it has to fail.
  Outcome r = Generate(ScriptPath());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.startsWith("Error: The generation script " + ScriptPath() + " is not valid JSON")) << r.err.toStdString();
  r = Generate(Dir.path() + "/missing.json");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.startsWith("Error: Cannot read the generation script")) << r.err.toStdString();
}

TEST_F(Generator, PrintsGreenPercentagesAndLogsEveryWrittenFile) {
  // Run as the program runs it, with the heap and garbage-collector options.
  testsupport::WriteAll(ScriptPath(), QJsonDocument(Demo()).toJson());
  // The options must stand before the script's path, since node hands whatever follows the script
  // to the script itself. Generate takes no node options, hence the direct call.
  const Outcome r = RunProgram("node", {"--max_old_space_size=4096", "--expose-gc", GeneratorScript(), ScriptPath()});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
  // The line breaks at both ends make this match a whole line, so a warning with other text before
  // or after it on the line would fail.
  EXPECT_TRUE(r.out.contains("\nWarning: Sales by customer: the report names no source table; no page is generated for it.\n"))
      << r.out.toStdString();
  // Matches a percentage only inside the terminal codes for green and for reset: ESC[32m45%ESC[0m
  // gives 45, while a bare 45% is passed over.
  static const QRegularExpression green("\x1b\\[32m(\\d+)%\x1b\\[0m");
  QList<int> percents;
  for (auto m = green.globalMatch(r.out); m.hasNext();) percents << m.next().captured(1).toInt();
  ASSERT_GE(percents.size(), 10);
  EXPECT_EQ(percents.last(), 100);
  // Strictly greater, so a percentage printed twice fails just as one that goes back does.
  for (qsizetype i = 1; i < percents.size(); ++i) EXPECT_GT(percents[i], percents[i - 1]);

  // The log: a byte-order mark, then one full path per line, exactly the files in the folder.
  const QByteArray log = testsupport::ReadAll(Out() + "/Corvane.log");
  ASSERT_TRUE(log.startsWith("\xEF\xBB\xBF"));
  // Both sides are sets because the log is in the order of writing and the directory walk is in an
  // order of its own.
  QSet<QString> logged;
  for (const QString& line : QString::fromUtf8(log.mid(3)).split('\n', Qt::SkipEmptyParts)) {
    EXPECT_TRUE(QFileInfo(line).isAbsolute()) << line.toStdString();
    EXPECT_TRUE(line.startsWith(Out() + "/")) << line.toStdString();
    logged << line;
  }
  QSet<QString> present;
  // The iterator builds its paths from the folder it was given, here the absolute Out(), so they
  // can be compared with the log's full paths as plain text.
  for (QDirIterator it(Out(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) present << it.next();
  // The log does not list itself, so it is taken out before the comparison.
  present.remove(Out() + "/Corvane.log");
  EXPECT_EQ(logged, present);
  EXPECT_TRUE(logged.contains(Out() + "/Demo.csproj"));
  EXPECT_TRUE(logged.contains(Out() + "/Pages/OrderDetails/Edit.cshtml.cs"));
}

// A large script is rendered by several workers (one per core, two at most): the site, the
// log's order and the progress are those of one worker, and an error is printed once.
TEST_F(Generator, SeveralWorkersWriteTheSiteAndTheLogOfOne) {
  const QJsonObject demo = Demo();
  // Two workers where the generator is allowed them and the script is large enough.
  const QMap<QString, QString> two = {{"CORVANE_GENERATOR_WORKERS", "2"}};
  // Empties the output folder, generates, and hands back the files by full path with the log
  // apart. Both runs write to the same folder, so equal sites have equal keys; without the
  // removal, files of the first run could stand in for ones the second failed to write.
  const auto run = [&](const QJsonObject& script, QMap<QString, QByteArray>& files, QByteArray& log) {
    QDir(Out()).removeRecursively();
    const Outcome r = GenerateJson(script, two);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Exactly one: if each of two workers announced the objects, the line would be there twice.
    EXPECT_EQ(r.out.count("Generating 9 object(s)"), 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("\x1b[32m100%\x1b[0m")) << r.out.toStdString();
    for (QDirIterator it(Out(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
      const QString f = it.next();
      if (!f.endsWith("/Corvane.log")) files[f] = testsupport::ReadAll(f);
    }
    log = testsupport::ReadAll(Out() + "/Corvane.log");
  };
  QMap<QString, QByteArray> one, several;
  QByteArray oneLog, severalLog;
  run(demo, one, oneLog);
  // Readers ignore members they do not know: a megabyte of them makes the script large.
  const QJsonObject large = With(demo, "padding", QString(1 << 20, 'x'));
  run(large, several, severalLog);
  // QMap returns its keys sorted, so the order in which the folder was walked does not matter.
  // Comparing the keys first also shows files that only one of the two runs wrote, which the loop
  // over the first run's files would not.
  EXPECT_EQ(several.keys(), one.keys());
  for (auto it = one.begin(); it != one.end(); ++it) EXPECT_EQ(several.value(it.key()), it.value()) << it.key().toStdString();
  EXPECT_EQ(severalLog, oneLog);
  // The same large script with a format the generator refuses. Two workers that each reported the
  // refusal would print "Error: " twice.
  const Outcome failed = GenerateJson(With(large, "format", 3), two);
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(failed.err.count("Error: "), 1) << failed.err.toStdString();
}

// Format 2: what an object or a field leaves out is the script's "defaults"; what it writes,
// null among it ("not applicable"), is its own, and null takes the generator's own default.
TEST_F(Generator, TakesWhatAnObjectOrFieldLeavesOutFromTheScriptsDefaults) {
  QJsonObject demo = Demo();
  demo["format"] = 2;
  // The defaults differ from what the demo's objects write themselves, so each text in the output
  // tells where it came from: "Shelves" and "Untitled" can only be defaults, while "Customers" and
  // "Category" are the object's and the field's own.
  demo["defaults"] = QJsonObject{{"object", QJsonObject{{"Caption", "Shelves"}}},
                                 {"field", QJsonObject{{"List", false}, {"Caption", "Untitled"}}}};
  QJsonArray objects = demo["objects"].toArray();
  QJsonObject categories = objects[0].toObject();
  categories.remove("Caption");
  QJsonArray fields = categories["Fields"].toArray();
  // The two fields are opposites. The name loses List but keeps its Caption; the description
  // writes List as null and loses its Caption. So each member must be looked up for itself: a
  // field that takes one member from the defaults still keeps the others it writes.
  QJsonObject name = fields[1].toObject(), description = fields[2].toObject();
  name.remove("List");         // off, as the defaults say
  description["List"] = QJsonValue::Null;  // the generator's own: on
  description.remove("Caption");
  // The copies go back from the inside out: fields into the list, the list into the object, the
  // object into the objects, those into the script. Leave one step out and the run would see the
  // unchanged demo.
  fields[1] = name;
  fields[2] = description;
  categories["Fields"] = fields;
  objects[0] = categories;
  demo["objects"] = objects;
  const Outcome r = GenerateJson(demo);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QString list = Written("Pages/Categories/Index.cshtml");
  EXPECT_FALSE(list.contains("sort: \"CategoryName\"")) << list.toStdString();
  EXPECT_TRUE(list.contains("sort: \"Description\"")) << list.toStdString();
  // The key field was not touched, so the default of false for List must not switch off a field
  // that states its own value.
  EXPECT_TRUE(list.contains("sort: \"CategoryId\"")) << list.toStdString();
  const QString texts = Written("Data/Texts.cs");
  EXPECT_TRUE(texts.contains(R"(["t:Categories"] = new[] { "Shelves" })")) << texts.toStdString();
  EXPECT_TRUE(texts.contains(R"(["t:Customers"] = new[] { "Customers" })")) << texts.toStdString();
  EXPECT_TRUE(texts.contains(R"(["f:Categories.Description"] = new[] { "Untitled" })")) << texts.toStdString();
  EXPECT_TRUE(texts.contains(R"(["f:Categories.CategoryName"] = new[] { "Category" })")) << texts.toStdString();
}

// The theme's stylesheet is the program's style build's: a run gives the site an empty one to
// link until then, and never overwrites the one it finds.
TEST_F(Generator, StartsTheThemesStylesheetAndKeepsTheOneItFinds) {
  const QJsonObject script = Demo();
  ASSERT_EQ(GenerateJson(script).exitCode, 0);
  EXPECT_TRUE(Written("wwwroot/css/site.css").startsWith("/*"));
  // A rule that the generator would not write by itself stands for the result of the style build,
  // so any overwriting shows in the comparison after the second run.
  testsupport::WriteAll(Out() + "/wwwroot/css/site.css", "body { color: teal; }\n");
  const Outcome again = GenerateJson(script);
  ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
  EXPECT_EQ(Written("wwwroot/css/site.css"), "body { color: teal; }\n");
  // The log names what the last run wrote. The stylesheet was kept rather than written, so it has
  // to be missing from the second log.
  EXPECT_FALSE(QString::fromUtf8(testsupport::ReadAll(Out() + "/Corvane.log")).contains("site.css"));
}

// A file that cannot be written ends the run there: one error naming it, the files before it
// written and logged, none after it.
TEST_F(Generator, StopsAtTheFirstFileItCannotWrite) {
  // The two cases fail in different ways: a folder sits where a file should be opened, and a plain
  // file sits where a folder should be made. The first stops at file number one with nothing
  // logged, the second after five files.
  struct Case {
    const char* what;
    const char* blocker;  // made before the run: a folder, or a file where a folder is to be
    bool folder;
    const char* failing;  // the first file of the plan that cannot be written
    int before;           // the files of the plan before it
  } cases[] = {
      {"a folder in the first file's place", "Demo.csproj", true, "Demo.csproj", 0},
      {"a file in the place of a folder", "Data", false, "Data/Db.cs", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The blocker has to stand in an otherwise empty folder, or the files of the case before would
    // spoil the check that Pages is absent.
    QDir(Out()).removeRecursively();
    QDir().mkpath(Out());
    if (c.folder) QDir().mkpath(Out() + "/" + c.blocker);
    else testsupport::WriteAll(Out() + "/" + c.blocker, "x");
    const Outcome r = GenerateJson(Demo());
    EXPECT_EQ(r.exitCode, 1);
    // With the multiline option the caret matches at the start of each line, so this counts error
    // lines and not the word "Error" somewhere inside a message.
    static const QRegularExpression errorLine("^Error: ", QRegularExpression::MultilineOption);
    EXPECT_EQ(r.err.count(errorLine), 1) << r.err.toStdString();
    // Where the file itself is blocked the error names that file. Where its folder cannot be made,
    // it is enough that the first line holds the blocker's path, Data, which is also the beginning
    // of Data/Db.cs.
    EXPECT_TRUE(r.err.section('\n', 0, 0).contains(Out() + "/" + (c.folder ? c.failing : c.blocker))) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains("100%"));
    const QStringList logged =
        QString::fromUtf8(testsupport::ReadAll(Out() + "/Corvane.log").mid(3)).split('\n', Qt::SkipEmptyParts);
    // The log must exist even after a failed run and hold just the files finished before it: none
    // in the first case, five in the second.
    EXPECT_EQ(logged.size(), c.before) << logged.join('\n').toStdString();
    for (const QString& f : logged) EXPECT_TRUE(QFileInfo(f).isFile()) << f.toStdString();
    // Pages come later in the plan than either blocked file, so their folder would show that the
    // run went on after its error.
    EXPECT_FALSE(QFileInfo::exists(Out() + "/Pages"));
  }
}

// On a full disk the run names the file it could not write and leaves nothing half written: on a
// file that is /dev/full (the project file), and on a small file system of its own (a tmpfs,
// mounted as root) that fills up halfway through the run.
TEST_F(Generator, OnAFullDiskNamesTheFileAndLeavesNoPartOfIt) {
  // The demo's site written on a disk with room, into a folder of a name as long as the output's.
  const QString whole = Dir.path() + "/full";
  QJsonObject script = Demo();
  QJsonObject project = script["project"].toObject();
  project["OutputFolder"] = whole;
  // The log's place is a member of its own, so moving only the output folder would leave the log
  // where the demo script put it.
  project["LogFile"] = whole + "/Corvane.log";
  script["project"] = project;
  ASSERT_EQ(GenerateJson(script).exitCode, 0);
  // Counts the ways of filling a disk that this machine allowed, so the test can report itself as
  // skipped instead of passing without having checked anything.
  int runs = 0;
  for (const bool tmpfs : {false, true}) {
    SCOPED_TRACE(tmpfs ? "a full tmpfs" : "/dev/full");
    QDir(Out()).removeRecursively();
    QDir().mkpath(Out());
    // The && keeps mount from running in the /dev/full round. A failed mount, for instance without
    // root, gives a non-zero exit code and the round is left out.
    const bool mounted = tmpfs && RunProgram("mount", {"-t", "tmpfs", "-o", "size=192k", "tmpfs", Out()}).exitCode == 0;
    // Unmounts in its destructor because a failing ASSERT returns from the middle of the loop and
    // continue leaves the round early. The mount has to be gone before the next round and before
    // the fixture deletes its folder; the lazy option detaches it even while something still uses
    // it.
    struct Unmount {
      bool on;
      QString at;
      ~Unmount() {
        if (on) RunProgram("umount", {"-l", at});
      }
    } unmount{mounted, Out()};
    QString failing;
    if (tmpfs && !mounted) continue;
    if (!tmpfs) {
      if (!QFileInfo::exists("/dev/full")) continue;
      failing = Out() + "/Demo.csproj";
      // The project file is the first of the plan. Through this link it opens normally, but every
      // write to /dev/full fails with ENOSPC, which imitates a full disk without needing root.
      ASSERT_TRUE(QFile::link("/dev/full", failing));
    }
    ++runs;
    const Outcome r = GenerateJson(Demo());
    EXPECT_EQ(r.exitCode, 1);
    // Asks for the whole line, including the failing call "write". A failure to open or create the
    // file would end in another word and not match.
    static const QRegularExpression named(R"(^Error: cannot write (\S+): ENOSPC: no space left on device, write$)",
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = named.match(r.err);
    ASSERT_TRUE(m.hasMatch()) << r.err.toStdString();
    // With the link it is known which file fails. On the small file system that depends on how
    // much fits, so there the error only has to name a path inside the output folder.
    if (!tmpfs) {
      EXPECT_EQ(m.captured(1), failing);
    }
    EXPECT_TRUE(m.captured(1).startsWith(Out() + "/")) << r.err.toStdString();
    // exists() follows a link to its target, and a link whose target is missing counts as not
    // existing. The second test catches a link of that kind left behind.
    EXPECT_FALSE(QFileInfo::exists(m.captured(1)) || QFileInfo(m.captured(1)).isSymLink()) << "the file it could not write is removed";
    // On the disk: whole files (as on a disk with room), and the log that lists them; where the
    // full disk took the log's room too, the error says so and leaves no part of it.
    QStringList onDisk;
    // QDir::System adds devices and broken links, which QDir::Files alone passes over, so that odd
    // leftovers are counted as well.
    for (QDirIterator it(Out(), QDir::Files | QDir::System, QDirIterator::Subdirectories); it.hasNext();) {
      const QString f = it.next();
      if (f == Out() + "/Corvane.log") continue;
      onDisk << f;
      const QString rel = QDir(Out()).relativeFilePath(f);
      // A file cut short when the space ran out would be smaller than its twin from the run that
      // had room.
      EXPECT_EQ(QFileInfo(f).size(), QFileInfo(whole + "/" + rel).size()) << rel.toStdString();
    }
    onDisk.sort();
    if (QFileInfo::exists(Out() + "/Corvane.log")) {
      QStringList listed =
          QString::fromUtf8(testsupport::ReadAll(Out() + "/Corvane.log").mid(3)).split('\n', Qt::SkipEmptyParts);
      listed.sort();
      EXPECT_EQ(onDisk, listed);
    } else {
      // In the /dev/full round the real disk still has room for the log, so only the tmpfs round
      // may end without one.
      EXPECT_TRUE(tmpfs);
      EXPECT_TRUE(r.err.contains("Error: cannot write " + Out() + "/Corvane.log: ENOSPC")) << r.err.toStdString();
    }
    if (tmpfs) {
      EXPECT_FALSE(onDisk.isEmpty()) << "some files fit before the disk was full";
    }
  }
  // A skip only if neither round could run; one round that ran is enough for a result.
  if (runs == 0) GTEST_SKIP() << "neither /dev/full nor a tmpfs (mounting needs root) can be had here";
}

// A template whose files read the output folder (a file to keep, one to copy from it) sees
// there every file of the run before them, also after many large ones.
TEST_F(Generator, AFileThatAsksTheOutputFolderSeesTheFilesWrittenBeforeIt) {
  // The template folder lies inside the output folder on purpose. A file the run writes to tpl/
  // thereby becomes a template file that a later entry of the same manifest can read.
  const QString tpl = Out() + "/tpl";
  QDir().mkpath(tpl);
  testsupport::WriteAll(tpl + "/large.eta", "<%= 'x'.repeat(100000) %>");
  testsupport::WriteAll(tpl + "/made.eta", "made by the run");
  testsupport::WriteAll(tpl + "/other.txt", "copied over");
  QString entries;
  // 64 files of 100,000 characters put 6,400,000 bytes ahead of the entries that matter. If writes
  // were still pending when a later entry looks at the folder, this amount would make it likely to
  // show. The comma after each entry is right here because more entries follow.
  for (int i = 0; i < 64; ++i) entries += QString(R"({ "template": "large.eta", "output": "large/%1.txt" },)").arg(i);
  // The order of the entries is the test. tpl/copy.txt is written and then read back as the source
  // of copied.txt; kept.txt is written and then met by an entry marked "keep", which has to find
  // it there and leave it alone.
  testsupport::WriteAll(tpl + "/manifest.json", QString(R"({ "project": [ %1
    { "template": "made.eta", "output": "tpl/copy.txt" },
    { "template": "made.eta", "output": "kept.txt" },
    { "copy": "copy.txt", "output": "copied.txt" },
    { "copy": "other.txt", "output": "kept.txt", "keep": true }
  ], "object": [] })").arg(entries).toUtf8());
  const Outcome r = GenerateWithTemplate(tpl);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(Written("copied.txt"), "made by the run");
  // "copied over" here would mean that the entry marked "keep" did not see the file the run had
  // made two entries before.
  EXPECT_EQ(Written("kept.txt"), "made by the run");
  EXPECT_EQ(Written("large/63.txt").size(), 100000);
}

// An include's data is what { ...it, ...members } makes: the same names in the same order, a
// member in the place of the one it replaces; symbols and a member "__proto__" too.
TEST_F(Generator, AnIncludesDataIsItsDataSpreadWithTheMembersItAdds) {
  const QString tpl = Dir.path() + "/tpl";
  QDir().mkpath(tpl);
  testsupport::WriteAll(tpl + "/manifest.json", R"({ "project": [
    { "template": "order.eta", "output": "order.txt" },
    { "template": "symbol.eta", "output": "symbol.txt" },
    { "template": "proto.eta", "output": "proto.txt" }
  ], "object": [] })");
  // project is already among the data, extra and parent are new. By the rules of object spread a
  // replaced member keeps its old place and new ones go to the end, so the last two names have to
  // be extra and parent.
  testsupport::WriteAll(tpl + "/order.eta", "<%~ include('/same', { project: 'P', extra: 1, parent: it }) %>");
  // Builds the expected object from parent, which is the data as it was before the include. It
  // then compares the names with their order, and each value by identity, and prints the verdict
  // followed by the last two names.
  testsupport::WriteAll(tpl + "/same.eta", R"(<%
const spread = { ...it.parent, project: 'P', extra: 1, parent: it.parent };
const names = Object.keys(it);
%><%= JSON.stringify(names) === JSON.stringify(Object.keys(spread)) && names.every(n => it[n] === spread[n]) %> <%= names.slice(-2).join() %>)");
  // The symbol is added in the outer include only. The inner include of /shown passes just mode,
  // so the symbol can reach /shown only if the include carries symbol members over by itself.
  testsupport::WriteAll(tpl + "/symbol.eta", "<%~ include('/whole', { ...it, [Symbol.for('s')]: 'sym' }) %>");
  testsupport::WriteAll(tpl + "/whole.eta", "<%~ include('/shown', { mode: 'm' }) %>");
  testsupport::WriteAll(tpl + "/shown.eta", "<%= it[Symbol.for('s')] %> <%= it.mode %>");
  // JSON.parse makes "__proto__" an ordinary member of the object, whereas an object literal would
  // set the prototype. Copying it by plain assignment would also set or lose it, so the check
  // wants an own member with the value "p" and an unchanged prototype.
  testsupport::WriteAll(tpl + "/proto.eta", R"(<%~ include('/own', JSON.parse('{ "__proto__": "p", "mode": "q" }')) %>)");
  testsupport::WriteAll(tpl + "/own.eta",
                        "<%= Object.getOwnPropertyDescriptor(it, '__proto__').value %> <%= Object.getPrototypeOf(it) === Object.prototype %>");
  const Outcome r = GenerateWithTemplate(tpl);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(Written("order.txt"), "true extra,parent");
  EXPECT_EQ(Written("symbol.txt"), "sym m");
  EXPECT_EQ(Written("proto.txt"), "p true");
}

// Eta's helpers (output, capture, layout and its blocks) work in a template that calls them, a
// template that calls none writes its text as it is, and every text is written as UTF-8 (a lone
// surrogate as U+FFFD).
TEST_F(Generator, TemplatesWriteWithEtasHelpersAndInUtf8) {
  const QString tpl = Dir.path() + "/tpl";
  QDir().mkpath(tpl);
  // The expected text is held as bytes and compared with the raw file, so a wrong encoding cannot
  // be hidden by decoding both sides in the same way.
  struct Case {
    const char* file;
    const char* text;
    QByteArray written;
  } cases[] = {
      {"output", "<% output('a') %>b", "ab"},
      {"capture", "<%= capture(() => { %>x<% }) + '!' %>", "x!"},
      {"layout", "<% layout('/frame') %>body", "[body]"},
      {"block", "<% layout('/blocks') %><% block('b', () => { %>B<% }) %>rest", "B|rest"},
      {"words", "the layout, the output and the block of a capture", "the layout, the output and the block of a capture"},
      {"include", "<%~ include('/frame', { body: 'in' }) %>", "[in]"},
      {"utf8", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 <%= 'x' + String.fromCharCode(0xd800) + 'y' %>",
       "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 x\xef\xbf\xbdy"},
  };
  QString entries;
  for (const Case& c : cases) {
    testsupport::WriteAll(tpl + "/" + c.file + ".eta", c.text);
    // One arg() call replaces both %1 marks, so each case is its own template and its own output
    // file.
    entries += QString(R"({ "template": "%1.eta", "output": "%1.txt" },)").arg(c.file);
  }
  // Drops the comma after the last entry, which JSON does not allow before the closing bracket.
  entries.chop(1);
  // Serves two cases: as the layout of one template it turns "body" into "[body]", and as an
  // include given a body it turns "in" into "[in]".
  testsupport::WriteAll(tpl + "/frame.eta", "[<%~ it.body %>]");
  // Prints the block first and the body second although the template defines them inside one text,
  // hence "B|rest": the block's content must not appear in the body too.
  testsupport::WriteAll(tpl + "/blocks.eta", "<%~ block('b') %>|<%~ it.body %>");
  testsupport::WriteAll(tpl + "/manifest.json", (R"({ "project": [)" + entries + R"(], "object": [] })").toUtf8());
  const Outcome r = GenerateWithTemplate(tpl);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(testsupport::ReadAll(Out() + "/" + c.file + ".txt"), c.written);
  }
}

TEST_F(Generator, WritesTheProviderOfTheKindAndNoPassword) {
  QJsonObject demo = Demo();
  // A table name holding every kind's closing quote: each kind doubles its own.
  QJsonArray objects = demo["objects"].toArray();
  // With this name each kind changes a different character: SQLite and PostgreSQL write the double
  // quote twice, SQL Server the closing bracket, MySQL the backtick. The remaining characters must
  // come through as they are.
  objects[0] = With(objects[0].toObject(), "TableName", "x\"y]z`w");
  demo["objects"] = objects;
  struct Case {
    const char* kind;
    const char* package;
    const char* from;    // as the C# literal of the record file holds it
    const char* paging;
  } cases[] = {{"sqlite", R"(Include="Microsoft.Data.Sqlite" Version="10.0.15")", R"("\"x\"\"y]z`w\"")", "LIMIT @take OFFSET @skip"},
               {"postgresql", R"(Include="Npgsql" Version="10.0.3")", R"("\"public\".\"x\"\"y]z`w\"")", "LIMIT @take OFFSET @skip"},
               {"mysql", R"(Include="MySqlConnector" Version="2.6.2")", R"("`x\"y]z``w`")", "LIMIT @take OFFSET @skip"},
               {"sqlserver", R"(Include="Microsoft.Data.SqlClient" Version="7.1.0")", R"("[dbo].[x\"y]]z`w]")",
                "OFFSET @skip ROWS FETCH NEXT @take ROWS ONLY"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    QJsonObject db = demo["database"].toObject();
    db["Kind"] = c.kind;
    // Without the two quote members the generator has to take the quotes from the kind. Otherwise
    // the demo's own pair would be used for every database.
    db.remove("QuoteStart");
    db.remove("QuoteEnd");
    QJsonArray withSchema = demo["objects"].toArray();
    // Only PostgreSQL and SQL Server get a schema here, and their table reference must then begin
    // with it, as in [dbo].[...]. The empty schema of the other two must leave no stray quotes or
    // dot. It is set anew in every round, so nothing carries over from the one before.
    withSchema[0] = With(withSchema[0].toObject(), "SchemaName",
                         QString(c.kind) == "postgresql" ? "public" : QString(c.kind) == "sqlserver" ? "dbo" : "");
    demo["objects"] = withSchema;
    db["ConnectionString"] = "Server=db.example;Database=shop;User ID=ann";
    // The script hands over only the name of an environment variable. The settings must repeat
    // that name and leave the connection string exactly as given, with no password part added.
    db["PasswordVariable"] = "SHOP_DB_PASSWORD";
    const Outcome r = GenerateJson(With(demo, "database", db));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString csproj = Written("Demo.csproj");
    EXPECT_TRUE(csproj.contains(c.package)) << csproj.toStdString();
    EXPECT_TRUE(csproj.contains(R"(Include="Dapper" Version="2.1.86")"));
    EXPECT_TRUE(csproj.contains("<TargetFramework>net10.0</TargetFramework>"));
    const QJsonObject settings = QJsonDocument::fromJson(Written("appsettings.json").toUtf8()).object();
    EXPECT_EQ(settings["ConnectionStrings"].toObject()["Default"].toString(), "Server=db.example;Database=shop;User ID=ann");
    EXPECT_EQ(settings["Database"].toObject()["PasswordVariable"].toString(), "SHOP_DB_PASSWORD");
    EXPECT_TRUE(Written("README.md").contains("`SHOP_DB_PASSWORD`"));
    // The file's name shows the class name made from the table's: the quote, the bracket and the
    // backtick each start a new word, so x"y]z`w becomes XYZW.
    EXPECT_TRUE(Written("Data/XYZWTable.cs").contains(QString("const string From = ") + c.from + ";")) << Written("Data/XYZWTable.cs").toStdString();
    EXPECT_TRUE(Written("Data/Db.cs").contains(c.paging));
  }
}

TEST_F(Generator, EscapesEveryLikeWildcardOfTheKindInTheSearchText) {
  // The site escapes a search text with the pattern its Db.Like holds; run here on a text with
  // every kind's wildcards, it must leave none of the kind's unescaped.
  QJsonObject demo = Demo();
  // "!" is the escape character, so it is itself doubled: "c!" becomes "c!!". The opening bracket
  // is a wildcard for SQL Server alone and must be left alone for the others, where it stands for
  // itself.
  struct Case {
    const char* kind;
    const char* escaped;
  } cases[] = {{"sqlite", "[a]!%b!_c!!"}, {"postgresql", "[a]!%b!_c!!"}, {"mysql", "[a]!%b!_c!!"},
               {"sqlserver", "![a]!%b!_c!!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    QJsonObject db = demo["database"].toObject();
    db["Kind"] = c.kind;
    ASSERT_EQ(GenerateJson(With(demo, "database", db)).exitCode, 0);
    // Takes the pattern out of the generated C# source. It also pins the replacement "!$0", an
    // exclamation mark before the whole match, since the next check imitates just that.
    const auto m = QRegularExpression(R"re(static string Like\(string text\) =>\s*System\.Text\.RegularExpressions\.Regex\.Replace\(text, @?"([^"]+)", "!\$0"\);)re")
                       .match(Written("Data/Db.cs"));
    ASSERT_TRUE(m.hasMatch()) << Written("Data/Db.cs").toStdString();
    // Qt's replace refers to groups by number, so the pattern is put in a group and "!\1" does
    // what "!$0" does in C#. For SQL Server "[a]%b_c!" turns into "![a]!%b!_c!!".
    EXPECT_EQ(QString("[a]%b_c!").replace(QRegularExpression("(" + m.captured(1) + ")"), "!\\1"), QString::fromUtf8(c.escaped));
  }
}

// The C# names of the fields of one object, in order, from the file of its record class (the
// class alone: its statements are the table's, in a file of their own).
QStringList Properties(const QString& record, const QString& cls) {
  // EXPECT and not ASSERT, because a fatal assertion returns without a value and can only be used
  // in functions that return void.
  EXPECT_EQ(record.count("public sealed class "), 1);
  // The line break after "Record" keeps a class whose name merely begins the same way from being
  // taken for this one.
  const qsizetype at = record.indexOf("public sealed class " + cls + "Record\n");
  EXPECT_GE(at, 0) << record.toStdString();
  static const QRegularExpression prop(R"(public \w+\? (\S+) \{ get; set; \})");
  QStringList names;
  for (auto m = prop.globalMatch(record.mid(at)); m.hasNext();) names << m.next().captured(1);
  return names;
}

TEST_F(Generator, MakesValidDistinctIdentifiersOfAnyName) {
  QJsonObject demo = Demo();
  const QJsonObject table = demo["objects"].toArray()[0].toObject();
  // Copies the first demo table under a new name, makes the first of the given fields its key, and
  // copies one ordinary field for each name. The objects then differ in their names only, so the
  // names alone explain the result.
  auto object = [&](const QString& name, const QStringList& fields) {
    QJsonObject o = table;
    o["TableName"] = name;
    o["KeyFields"] = QJsonArray{fields[0]};
    QJsonArray list;
    const QJsonObject field = table["Fields"].toArray()[1].toObject();
    for (const QString& f : fields) list << With(field, "FieldName", f);
    o["Fields"] = list;
    return o;
  };
  QJsonObject details = object("order details", {"a b", "A_B", "a-b", "class", "größe", "1st", "x\"y'z", "", "FromRow",
                                                 "order detailsRecord", "gone", "sum"});
  QJsonArray fields = details["Fields"].toArray();
  // Numbers 10 and 11 are "gone" and "sum". Neither may become a property, which is why twelve
  // fields give ten names below.
  fields[10] = With(fields[10].toObject(), "Available", false);
  fields[11] = With(fields[11].toObject(), "IsExpression", true);
  details["Fields"] = fields;
  demo["objects"] = QJsonArray{
      details,
      object("Order_Details", {"id"}),
      object("Db", {"id"}),
      object("Demo", {"id"}),
      object("静态", {"id"}),
  };
  const Outcome r = GenerateJson(demo);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // "a b", "A_B" and "a-b" all come to AB, so the later two are numbered. An identifier cannot
  // start with a digit, hence _1st; a name with nothing in it becomes X. OrderDetailsRecord is the
  // class itself, and C# allows no member named like its class, so that field gets _2 as well.
  EXPECT_EQ(Properties(Written("Data/OrderDetailsRecord.cs"), "OrderDetails"),
            (QStringList{"AB", "AB_2", "AB_3", "Class", "Größe", "_1st", "XYZ", "X", "FromRow_2", "OrderDetailsRecord_2"}));
  // Objects: told apart, and kept off the site's own names and its namespace.
  for (const char* page : {"Pages/OrderDetails/Index.cshtml", "Pages/OrderDetails_2/Index.cshtml",
                           "Pages/Db_2/Index.cshtml", "Pages/Demo_2/Index.cshtml", "Pages/静态/Index.cshtml"})
    EXPECT_TRUE(QFile::exists(Out() + "/" + page)) << page;
  // The SQL keeps the database's own names, quoted.
  const QString record = Written("Data/OrderDetailsTable.cs");
  EXPECT_TRUE(record.contains(R"(const string From = "\"order details\"";)")) << record.toStdString();
  EXPECT_TRUE(record.contains(R"(\"x\"\"y'z\")")) << "a quote inside a name is doubled";
  EXPECT_FALSE(record.contains(R"(\"gone\")")) << "a field gone from the database is not read";
  EXPECT_FALSE(record.contains(R"(\"sum\")")) << "nor is an expression field";
}

TEST_F(Generator, HoldsEachColumnInTheTypeItsProviderReads) {
  // MySqlConnector reads TINYINT(1), MySQL's BOOLEAN, as bool; other kinds and widths stay numbers.
  QJsonObject demo = Demo();
  QJsonObject table = demo["objects"].toArray()[0].toObject();
  const QJsonObject field = table["Fields"].toArray()[1].toObject();
  // Only flag and uflag may become bool. The tiny column shares flag's type but not its size,
  // small and wide share its size but not its type, so a rule that looks at just one of the two
  // would be caught.
  struct Column {
    const char* name;
    int type, size;
  } columns[] = {{"flag", 16, 1}, {"uflag", 17, 1}, {"tiny", 16, 4}, {"small", 2, 1}, {"wide", 3, 1}};
  QJsonArray fields{table["Fields"].toArray()[0]};
  // All columns get the same checkbox control, so a difference in their C# types can only come
  // from type, size and database kind.
  for (const Column& c : columns)
    fields << With(With(With(With(field, "FieldName", c.name), "FieldType", c.type), "Size", c.size), "EditTag", "CHECKBOX");
  table["Fields"] = fields;
  demo["objects"] = QJsonArray{table};
  struct Case {
    const char* kind;
    QStringList types;  // of flag, uflag, tiny, small, wide
  } cases[] = {{"mysql", {"bool", "bool", "int", "int", "int"}}, {"sqlite", {"int", "int", "int", "int", "int"}},
               {"postgresql", {"int", "int", "int", "int", "int"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    QJsonObject db = demo["database"].toObject();
    db["Kind"] = c.kind;
    const Outcome r = GenerateJson(With(demo, "database", db));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString record = Written("Data/CategoriesRecord.cs");
    // Captures the type in front of each of the five properties. The generated order follows the
    // fields, so the list can be compared with the case's types position by position.
    static const QRegularExpression prop(R"(public (\w+)\? (Flag|Uflag|Tiny|Small|Wide) \{ get; set; \})");
    QStringList types;
    for (auto m = prop.globalMatch(record); m.hasNext();) types << m.next().captured(1);
    EXPECT_EQ(types, c.types) << record.toStdString();
  }
}

// An entry of an object's file plan. As the test below shows, pages with flags 1 and 3 are
// written, while one with 2 alone counts as planned and linked to but is not written in this run.
QJsonObject File(const char* id, const char* name, int flags = 1) {
  return QJsonObject{{"FileId", id}, {"Name", name}, {"Flags", flags}};
}

TEST_F(Generator, RendersExactlyThePagesThePlanListsUnderItsNames) {
  QJsonObject demo = Demo();
  QJsonArray objects = demo["objects"].toArray();
  // The customers: no add or delete page, the view page under a name of its own, the edit page
  // planned but not written this time (its file stays from before, so its links stay).
  QJsonObject customers = objects[1].toObject();
  customers["Files"] = QJsonArray{File("list", "Index.cshtml", 3), File("view", "Show.cshtml"), File("edit", "Edit.cshtml", 2)};
  objects[1] = customers;
  // A writable table without a key: a list and an add page only.
  QJsonObject keyless = objects[0].toObject();
  keyless["TableName"] = "notes";
  // The key is stated in two places, the object's list and the mark on each field. Both must go
  // for the table to count as having no key.
  keyless.remove("KeyFields");
  QJsonArray fields = keyless["Fields"].toArray();
  for (qsizetype i = 0; i < fields.size(); ++i) fields[i] = With(fields[i].toObject(), "PrimaryKey", false);
  keyless["Fields"] = fields;
  keyless["Files"] = QJsonArray{File("list", "Index.cshtml"), File("add", "Create.cshtml")};
  // A table the plan gives no page of this template: left out with a warning.
  QJsonObject unplanned = objects[2].toObject();
  unplanned["TableName"] = "unplanned";
  unplanned["Files"] = QJsonArray{File("rptchart", "Sales.cshtml")};
  objects.append(keyless);
  objects.append(unplanned);
  demo["objects"] = objects;
  const Outcome r = GenerateJson(demo);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("Warning: unplanned: the plan lists no page of this template for it.")) << r.out.toStdString();
  const auto pages = [&](const QString& cls) {
    QStringList names = QDir(Out() + "/Pages/" + cls).entryList(QDir::Files, QDir::Name);
    return names;
  };
  // Edit is missing because the folder was empty at the start and its entry was not to be written.
  // A later run in an existing site would find the old file still there.
  EXPECT_EQ(pages("Customers"), (QStringList{"Index.cshtml", "Index.cshtml.cs", "Show.cshtml", "Show.cshtml.cs"}));
  EXPECT_EQ(pages("Notes"), (QStringList{"Create.cshtml", "Create.cshtml.cs", "Index.cshtml", "Index.cshtml.cs"}));
  // Products keeps the demo's full plan: ten files are five pages, each with its markup and its
  // code file.
  EXPECT_EQ(pages("Products").size(), 10);
  EXPECT_FALSE(QDir(Out() + "/Pages/Unplanned").exists());
  EXPECT_FALSE(Written("Pages/Index.cshtml").contains("Unplanned"));
  // Links lead to the planned pages by their names; none to a page the plan leaves out.
  const QString list = Written("Pages/Customers/Index.cshtml");
  // The links are checked as they stand in the page's code, under the planned names: the view page
  // is reached as "Show", and "Edit" is linked although this run did not write it.
  for (const char* link : {R"re(var viewHref = Model.PageUrl("Show") + "?";)re", R"re(var viewOpen = "<a href=\"" + HtmlEncoder.Encode(viewHref);)re",
                           R"re(var editHref = Model.PageUrl("Edit") + "?";)re", R"re(var editOpen = "<a href=\"" + HtmlEncoder.Encode(editHref);)re",
                           R"re((mayView ? viewOpen + key + viewClose : "") + " " + (mayEdit ? editOpen + key + editClose : ""))re"})
    EXPECT_TRUE(list.contains(QString::fromUtf8(link))) << link << "\n" << list.toStdString();
  // A page can be linked by the tag helper or by a call of PageUrl, so both forms have to be
  // absent.
  EXPECT_FALSE(list.contains("asp-page=\"Create\"") || list.contains("asp-page=\"Delete\"") ||
               list.contains("PageUrl(\"Create\"") || list.contains("PageUrl(\"Delete\""));
  const QString record = Written("Data/CustomersTable.cs");
  // Which statements a table class gets follows from its planned pages, not from the files
  // written: the update is there for the edit page that was skipped in this run.
  EXPECT_TRUE(record.contains("UpdateAsync("));
  EXPECT_FALSE(record.contains("InsertAsync(") || record.contains("DeleteAsync(")) << "no statement without its page";
  const QString notes = Written("Data/NotesTable.cs");
  EXPECT_TRUE(notes.contains("InsertAsync(")) << "a record can be added without a key";
  // Finding one record takes a key, which this table does not have.
  EXPECT_FALSE(notes.contains("FindAsync("));
  EXPECT_TRUE(Written("Pages/Notes/Index.cshtml").contains(R"re(<a class="button" href="@Model.PageUrl("Create")">)re"));
  EXPECT_TRUE(Written("Pages/Notes/Create.cshtml.cs").contains(R"(return RedirectToPage("Index");)"));
}

TEST_F(Generator, RefusesAPlanItsPagesCannotServe) {
  const QJsonObject demo = Demo();
  const QJsonObject table = demo["objects"].toArray()[0].toObject();
  // Both members change together, since the object's kind and its table type each say whether it
  // is a table or a view.
  QJsonObject view = With(With(table, "Kind", "view"), "TableType", "VIEW");
  QJsonObject keyless = table;
  keyless.remove("KeyFields");
  QJsonArray fields = keyless["Fields"].toArray();
  for (qsizetype i = 0; i < fields.size(); ++i) fields[i] = With(fields[i].toObject(), "PrimaryKey", false);
  keyless["Fields"] = fields;
  // Each plan contradicts its object or itself, and the error must point at the entry at fault by
  // its index counted from 0. "Index.cshtml" and "index.cshtml" count as one name, because some
  // file systems do not tell them apart.
  struct Case {
    const char* what;
    QJsonObject object;
    QJsonArray files;
    const char* error;
  } cases[] = {
      {"a view's add page", view, {File("list", "Index.cshtml"), File("add", "Create.cshtml")},
       "objects[0].Files[1].FileId: the add page changes data, which a view cannot"},
      {"a keyless view page", keyless, {File("list", "Index.cshtml"), File("view", "Details.cshtml")},
       "objects[0].Files[1].FileId: the view page needs key fields, which the object has none of"},
      {"a path for a name", table, {File("list", "../../Program.cshtml")},
       R"(objects[0].Files[0].Name "../../Program.cshtml" is no page name: a letter, then letters, digits or "_", then ".cshtml")"},
      {"a name that is no page", table, {File("list", "Index.cs")}, R"(objects[0].Files[0].Name "Index.cs" is no page name: a letter, then letters, digits or "_", then ".cshtml")"},
      {"one name twice", table, {File("list", "Index.cshtml"), File("view", "index.cshtml")},
       R"(objects[0].Files[1].Name "index.cshtml" is the name of another page of the object)"},
      {"one page twice", table, {File("list", "Index.cshtml"), File("list", "List.cshtml")},
       "objects[0].Files[1].FileId lists the list page twice"},
      {"no list page", table, {File("view", "Details.cshtml")}, "objects[0].Files lists no list page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The script holds this one object only, so the errors can all speak of objects[0].
    const Outcome r = GenerateJson(With(demo, "objects", QJsonArray{With(c.object, "Files", c.files)}));
    EXPECT_EQ(r.exitCode, 1);
    // The whole error output has to equal this one line; a stack trace or a second error would
    // fail the comparison.
    EXPECT_EQ(r.err.trimmed(), QString("Error: ") + c.error);
    EXPECT_FALSE(QFile::exists(Out() + "/Program.cs"));
  }
}

TEST_F(Generator, LinkedTablesUseTheirOwnDatabaseOrAreLeftOutWithAWarning) {
  QJsonObject demo = Demo();
  QJsonArray objects = demo["objects"].toArray();
  // categories becomes a table linked from PostgreSQL under another name; products looks it up.
  QJsonObject categories = objects[0].toObject();
  categories["TableName"] = "Linked categories";
  categories["Kind"] = "linktable";
  categories["TableType"] = "LINKTABLE";
  // The id is written "{PG}" here and "{pg}" in the list of databases, and the lookup below names
  // its table in capitals. The run succeeds only if both are matched without regard to case.
  categories["LinkDatabaseId"] = "{PG}";
  categories["SourceTable"] = "cat\"egories";
  categories["SchemaName"] = "stock";
  objects[0] = categories;
  QJsonObject products = objects[2].toObject();
  QJsonArray fields = products["Fields"].toArray();
  // Points the lookup of a products field at the linked table, so a page of the main database
  // needs rows from the other one.
  fields[2] = With(fields[2].toObject(), "LinkTable", "LINKED CATEGORIES");
  products["Fields"] = fields;
  objects[2] = products;
  QJsonObject odbc = objects[1].toObject();
  odbc["TableName"] = "odbc customers";
  odbc["Kind"] = "linktable";
  odbc["LinkDatabaseId"] = "{ODBC}";
  QJsonObject lost = objects[3].toObject();
  lost["TableName"] = "lost orders";
  lost["Kind"] = "linktable";
  lost["LinkDatabaseId"] = "{GONE}";
  // The two unusable tables go at the end, which leaves the places of the demo's own objects
  // unchanged.
  objects.append(odbc);
  objects.append(lost);
  demo["objects"] = objects;
  // The order matters: the ODBC database comes first and the PostgreSQL one second. Names are
  // numbered by this place, so the latter is LinkDb2 and Link2 even though no LinkDb1 is
  // generated.
  demo["linkDatabases"] = QJsonArray{
      QJsonObject{{"Id", "{ODBC}"}, {"Kind", "odbc"}, {"ConnectionString", ""}, {"PasswordVariable", ""}},
      QJsonObject{{"Id", "{pg}"}, {"Kind", "postgresql"}, {"ConnectionString", "Host=h;Database=inv;Username=u"},
                  {"PasswordVariable", "DEMO_STOCK_DB_PASSWORD"}},
  };
  const Outcome r = GenerateJson(demo);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // As the main database, ODBC ends the run with an error. As a linked one it costs only the
  // tables that use it, so the rest of the site must still be there.
  EXPECT_TRUE(r.out.contains("Warning: odbc customers: ODBC databases cannot be generated")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("Warning: lost orders: its linked database {GONE} is not in the project.")) << r.out.toStdString();
  EXPECT_FALSE(QFile::exists(Out() + "/Pages/OdbcCustomers/Index.cshtml"));
  EXPECT_FALSE(QFile::exists(Out() + "/Pages/LostOrders/Index.cshtml"));
  // Its own database: its provider beside the main one, the kind's quotes, its connection.
  const QString record = Written("Data/LinkedCategoriesTable.cs");
  EXPECT_TRUE(record.contains(R"(const string From = "\"stock\".\"cat\"\"egories\"";)")) << record.toStdString();
  EXPECT_TRUE(record.contains("await LinkDb2.ScalarAsync(")) << "the second linked database of the script";
  EXPECT_TRUE(record.contains("await LinkDb2.ExecuteAsync(")) << "a linked table is written like a table";
  EXPECT_TRUE(QFile::exists(Out() + "/Pages/LinkedCategories/Edit.cshtml"));
  EXPECT_TRUE(Written("Data/ProductsTable.cs").contains(
      R"(await LinkDb2.RowsAsync("SELECT \"category_id\" AS v, \"category_name\" AS t1 FROM \"stock\".\"cat\"\"egories\"" + where + " ORDER BY t1")"))
      << "a lookup reads its table where it lives";
  const QString csproj = Written("Demo.csproj");
  // The site now talks to two databases, so the project needs both providers side by side.
  EXPECT_TRUE(csproj.contains(R"(Include="Microsoft.Data.Sqlite")") && csproj.contains(R"(Include="Npgsql")")) << csproj.toStdString();
  EXPECT_TRUE(Written("Data/Db.cs").contains("public sealed class LinkDb2(string connectionString)"));
  EXPECT_FALSE(Written("Data/Db.cs").contains("LinkDb1")) << "a database no page reads gets no class";
  const QJsonObject settings = QJsonDocument::fromJson(Written("appsettings.json").toUtf8()).object();
  EXPECT_EQ(settings["ConnectionStrings"].toObject()["Link2"].toString(), "Host=h;Database=inv;Username=u");
  EXPECT_EQ(settings["Database"].toObject()["Links"].toObject()["Link2"].toObject()["PasswordVariable"].toString(),
            "DEMO_STOCK_DB_PASSWORD");
  EXPECT_TRUE(Written("Program.cs").contains(R"(builder.Configuration["Database:Links:Link2:PasswordVariable"])"));
  EXPECT_TRUE(Written("README.md").contains("`DEMO_STOCK_DB_PASSWORD`"));
}

TEST_F(Generator, PhrasesFallBackToTheDefaultLanguageAndOnlyTheDefaultShowsWithoutMultiLanguage) {
  QJsonObject demo = Demo();
  // Builds a language whose texts begin with its id, so every text in the output shows which
  // language it came from. The caption's keys are written in capitals and in small letters to
  // differ from the names the generator uses.
  const auto language = [](const char* file, const char* id, bool isDefault, const QJsonObject& phrases) {
    return QJsonObject{{"Id", file}, {"Default", isDefault}, {"LanguageId", id}, {"Name", id}, {"Phrases", phrases},
                       {"Captions", QJsonObject{{"tables", QJsonObject{{"CATEGORIES", QJsonObject{{"tblcaption", QString(id) + " cats"}}}}}}}};
  };
  // The default language is second in the list, so code that simply took the first one would be
  // caught. Only the default has the Search phrase.
  demo["languages"] = QJsonArray{language("a.xml", "xx", false, {{"AddBtn", "xx-add"}}),
                                 language("b.xml", "yy", true, {{"AddBtn", "yy-add"}, {"Search", "yy-search"}})};
  // Each row holds one text per language in the order of the script. With both languages the
  // missing Search of "xx" is filled from "yy" and the row reads "yy-search" twice; with one
  // language only the default's column is left.
  struct Case {
    bool multi;
    const char* languages;  // as the site lists them
    const char* search;     // the Search phrase's row
    const char* caption;
  } cases[] = {
      {true, R"(("xx", "xx"),)" "\n" R"(        ("yy", "yy"),)", R"(["Search"] = new[] { "yy-search", "yy-search" },)",
       R"(["t:Categories"] = new[] { "xx cats", "yy cats" },)"},
      {false, R"(("yy", "yy"),)", R"(["Search"] = new[] { "yy-search" },)", R"(["t:Categories"] = new[] { "yy cats" },)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.multi);
    QJsonObject project = demo["project"].toObject();
    project["MultiLanguage"] = c.multi;
    const Outcome r = GenerateJson(With(demo, "project", project));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString texts = Written("Data/Texts.cs");
    EXPECT_TRUE(texts.contains(c.languages)) << texts.toStdString();
    EXPECT_TRUE(texts.contains(c.search)) << "a phrase the language lacks is the default's";
    EXPECT_TRUE(texts.contains(c.caption)) << "names and properties of captions ignore case";
    EXPECT_TRUE(texts.contains(QString("public static readonly bool MultiLanguage = %1;").arg(c.multi ? "true" : "false")));
    EXPECT_TRUE(texts.contains(R"(public static readonly string DefaultLanguage = "yy";)"));
  }
}

// The value at a path of the generator's form ("objects[2].Fields[0]") replaced, or removed.
QJsonValue Put(const QJsonValue& at, const QStringList& steps, qsizetype i, const QJsonValue& with, bool remove) {
  // Walks one step per call and rebuilds on the way back: every level copies its container,
  // changes one member and returns the copy, so the value passed in is never altered.
  // "objects[2].Fields[0]" comes as the steps objects, [2], Fields and [0]. Indexes must exist in
  // the list.
  const QString& step = steps[i];
  const bool last = i + 1 == steps.size();
  if (step.startsWith('[')) {
    QJsonArray a = at.toArray();
    const int n = step.mid(1, step.size() - 2).toInt();
    if (last && remove) a.removeAt(n);
    else a[n] = last ? with : Put(a[n], steps, i + 1, with, remove);
    return a;
  }
  QJsonObject o = at.toObject();
  if (last && remove) o.remove(step);
  else o[step] = last ? with : Put(o[step], steps, i + 1, with, remove);
  return o;
}
QJsonObject Mutated(const QJsonObject& script, const QString& path, const QJsonValue& with, bool remove = false) {
  // A step is either an index with its brackets or a run of characters without dots and brackets.
  // A member whose own name holds one of these cannot be addressed by such a path.
  static const QRegularExpression step(R"(\[\d+\]|[^.\[\]]+)");
  QStringList steps;
  for (auto m = step.globalMatch(path); m.hasNext();) steps << m.next().captured(0);
  return Put(script, steps, 0, with, remove).toObject();
}
// Every member of a value with its path.
void Paths(const QJsonValue& v, const QString& path, QStringList& out) {
  // The script as a whole has an empty path and is not listed, so no mutant replaces the entire
  // script. A container is listed before its members.
  if (!path.isEmpty()) out << path;
  if (v.isObject()) {
    const QJsonObject o = v.toObject();
    // QJsonObject runs through its keys in sorted order, so the list comes out the same in each
    // run. The fixed seed of the fuzz test depends on that, as it picks paths by position.
    for (auto it = o.begin(); it != o.end(); ++it) Paths(it.value(), path.isEmpty() ? it.key() : path + "." + it.key(), out);
  } else if (v.isArray()) {
    const QJsonArray a = v.toArray();
    for (qsizetype i = 0; i < a.size(); ++i) Paths(a[i], QString("%1[%2]").arg(path).arg(i), out);
  }
}
// Tells only objects, lists and the rest apart. A number in the place of a text has the same shape
// by this measure.
int Shape(const QJsonValue& v) { return v.isObject() ? 0 : v.isArray() ? 1 : 2; }

TEST_F(Generator, PhrasesNoLanguageHasAreTheTemplatesOwnEnglishOnes) {
  QJsonObject demo = Demo();
  const auto language = [](const QJsonObject& phrases) {
    return QJsonArray{QJsonObject{{"Id", "a.xml"}, {"Default", true}, {"LanguageId", "xx"}, {"Phrases", phrases}}};
  };
  // The languages of the demo are replaced in each case, first by none at all and then by one that
  // knows a single phrase. The second shows that the fallback works phrase by phrase: AddBtn is
  // the language's, PageOf is still the template's.
  struct Case {
    const char* what;
    QJsonArray languages;
    QStringList rows;  // of Texts.cs
  } cases[] = {
      {"no language file", {}, {R"(["AddBtn"] = new[] { "Add" },)", R"x(["RecordCount"] = new[] { "{0} record(s)" },)x",
                                R"(["DbProblem"] = new[] { "the database refused the change." },)"}},
      {"a language lacking phrases", language({{"AddBtn", "xx-add"}}),
       {R"(["AddBtn"] = new[] { "xx-add" },)", R"(["PageOf"] = new[] { "Page {0} of {1}" },)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome r = GenerateJson(With(demo, "languages", c.languages));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString texts = Written("Data/Texts.cs");
    for (const QString& row : c.rows) EXPECT_TRUE(texts.contains(row)) << row.toStdString() << "\n" << texts.toStdString();
    // Every phrase a page asks for has a text of its own.
    QDirIterator pages(Out() + "/Pages", {"*.cshtml", "*.cs"}, QDir::Files, QDirIterator::Subdirectories);
    // Collects the ids from the pages themselves, so a phrase added to a template later is checked
    // here without changing the test.
    static const QRegularExpression asked(R"re(Texts\.Phrase\("(\w+)")re");
    while (pages.hasNext()) {
      const QString page = QString::fromUtf8(testsupport::ReadAll(pages.next()));
      for (auto m = asked.globalMatch(page); m.hasNext();) {
        const QString id = m.next().captured(1);
        EXPECT_TRUE(texts.contains(QString(R"(["%1"] = new[] {)").arg(id))) << id.toStdString();
      }
    }
  }
}

TEST_F(Generator, NamesTheMemberOfAMalformedScriptInItsError) {
  const QJsonObject demo = Demo();
  // The path serves twice: it says where the wrong value goes and, in nearly every case, what the
  // error has to name. Some errors name a deeper member, since the value put in is of the right
  // shape but holds a wrong one, such as KeyFields[0].
  struct Case {
    const char* path;
    QJsonValue value;
    const char* error;
  } cases[] = {
      {"project", QJsonArray{}, "project is not an object"},
      {"objects", QJsonObject{}, "objects is not a list"},
      {"objects[2]", "products", "objects[2] is not an object"},
      {"objects[2].Fields", 3, "objects[2].Fields is not a list"},
      {"objects[0].Fields[1].FieldName", QJsonObject{}, "objects[0].Fields[1].FieldName is not a text"},
      {"objects[0].Fields[1].NotNull", QJsonArray{}, "objects[0].Fields[1].NotNull is not true or false"},
      {"objects[1].RecPerPage", "many", "objects[1].RecPerPage is not a number"},
      {"objects[1].KeyFields", QJsonArray{QJsonObject{}}, "objects[1].KeyFields[0] is not a text"},
      {"objects[1].Files[0]", true, "objects[1].Files[0] is not an object"},
      {"objects[0].TableName", QString("cat") + QChar(0) + "s", "objects[0].TableName holds the character NUL"},
      {"languages", QJsonArray{QJsonObject{{"LanguageId", "en"}, {"Phrases", QJsonArray{}}}}, "languages[0].Phrases is not an object"},
      {"database.PasswordVariable", "X; rm -rf ~", R"(database.PasswordVariable "X; rm -rf ~" is no environment variable name)"},
      {"project.OutputFolder", QJsonArray{}, "project.OutputFolder is not a text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Outcome r = GenerateJson(Mutated(demo, c.path, c.value));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.trimmed(), QString("Error: ") + c.error);
    EXPECT_FALSE(QFile::exists(Out() + "/Program.cs"));
  }
}

// Marks beforehand which mutants have to be refused, reads all of them in one process, and
// compares the answers line by line. For the unmarked ones either result will do as long as the
// reader does not crash.
TEST_F(Generator, ReaderFuzzEndsEveryMalformedScriptWithAnErrorNamingTheMember) {
  // Single members of the demo script replaced by values of other shapes, or removed, by a
  // fixed seed. The reader runs in one node process; a handful of the mutants through the
  // generator itself.
  const QJsonObject demo = Demo();
  QStringList paths;
  Paths(demo, QString(), paths);
  const QJsonValue values[] = {QJsonObject{}, QJsonArray{}, QJsonObject{{"a", 1}}, QJsonArray{1, "a"}, 7, -1.5, "x", "", true};
  // Members the reader always takes as an object or a list: another shape must fail by name.
  // (The report's fields and files are not read: this template has no page for it.)
  static const QRegularExpression read(
      R"(^(project|database|program|languages|linkDatabases|menu|objects(\[(\d+)\](\.(Fields|Files)(\[\d+\])?)?)?)$)");
  const QJsonArray objects = demo["objects"].toArray();
  // The numbers of mt19937 for a given seed are fixed by the C++ standard. They are reduced with %
  // because the results of the standard distributions may differ between libraries, and with them
  // the mutants.
  std::mt19937 random(20260316);
  struct Mutant {
    QString path, file;
    bool mustFail;
  };
  QList<Mutant> mutants;
  QDir().mkpath(Dir.path() + "/fuzz");
  for (int i = 0; i < 400; ++i) {
    const QString path = paths[qsizetype(random() % paths.size())];
    const bool remove = random() % 8 == 0;
    // Drawn even if the member is to be removed, so each mutant uses three numbers and the choices
    // after it do not shift.
    QJsonValue with = values[random() % std::size(values)];
    const auto match = read.match(path);
    // Follows the path down the unchanged script to the value being replaced, whose shape decides
    // whether the replacement has to be refused. Group 1 is a list index, group 2 a member name.
    QJsonValue original = demo;
    for (auto m = QRegularExpression(R"(\[(\d+)\]|([^.\[\]]+))").globalMatch(path); m.hasNext();) {
      const auto s = m.next();
      original = s.captured(1).isEmpty() ? original.toObject()[s.captured(2)] : original.toArray()[s.captured(1).toInt()];
    }
    const bool reportPart = match.hasMatch() && !match.captured(4).isEmpty() &&
                            objects[match.captured(3).toInt()].toObject()["Kind"].toString() == "report";
    // A removed member may simply take its default, and a value of the same shape may pass, so
    // neither is required to fail. Replacing objects by 7 is a list turned into a plain value and
    // must fail by name; replacing it by [1, "a"] is still a list, so no error under that path is
    // demanded.
    const bool mustFail = !remove && match.hasMatch() && !reportPart && Shape(with) != Shape(original);
    Mutant m{path, QString("%1/fuzz/%2.json").arg(Dir.path()).arg(i), mustFail};
    testsupport::WriteAll(m.file, QJsonDocument(Mutated(demo, path, with, remove)).toJson(QJsonDocument::Compact));
    mutants << m;
  }
  QStringList args{testsupport::Fixture("site/read-scripts.js"), QFileInfo(GeneratorScript()).absolutePath(), TemplateFolder()};
  for (const Mutant& m : mutants) args << m.file;
  const Outcome r = RunProgram("node", args, {}, {}, 60000);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
  // The reader answers one line per script in the order of the arguments. Everything below pairs
  // line i with mutant i, so the counts have to agree first.
  ASSERT_EQ(lines.size(), mutants.size()) << r.out.toStdString();
  int failing = 0;
  for (qsizetype i = 0; i < mutants.size(); ++i) {
    SCOPED_TRACE(mutants[i].path.toStdString());
    EXPECT_FALSE(lines[i].startsWith("crash")) << lines[i].toStdString();
    if (!mutants[i].mustFail) continue;
    ++failing;
    EXPECT_TRUE(lines[i].startsWith("error\t" + mutants[i].path + " is not ")) << lines[i].toStdString();
  }
  // Without this a change to the demo or the seed could leave no mutant that must fail, and the
  // loop above would pass having compared nothing.
  EXPECT_GT(failing, 20) << "the seed reaches the members the reader takes";
  // The generator itself: the error line and the exit code.
  int run = 0;
  for (const Mutant& m : mutants) {
    // The count goes up only for mutants that must fail, because || stops at the first true side.
    // So the first three of them are run, each in a node process of its own.
    if (!m.mustFail || ++run > 3) continue;
    const Outcome g = Generate(m.file);
    EXPECT_EQ(g.exitCode, 1);
    EXPECT_TRUE(g.err.startsWith("Error: " + m.path + " is not ")) << g.err.toStdString();
    EXPECT_EQ(g.err.count('\n'), 1) << "one line, no stack";
  }
}

TEST(Encoders, LeaveNoLineEndOrControlForTheirLanguageToRead) {
  // Each encoder on one text holding every character that ends a line, a literal, a comment or
  // an element in some language, as node gives it back (JSON-quoted to survive the console).
  const QString program = QStringLiteral(
      "const e = require(process.argv[1]);"
      "const t = 'a\\r\\n\\u0085\\u2028\\u2029\\u0001\\u007f\"\\'\\\\*/</script>@{}\\ud800z';"
      "for (const k of ['cs', 'line', 'razor', 'json', 'js', 'css']) console.log(k + ' ' + JSON.stringify(e[k](t)));");
  // With -e there is no script file, so process.argv[1] is already the first argument after the
  // program text, here the path of the encoder module.
  const Outcome r = RunProgram("node", {"-e", program, QFileInfo(GeneratorScript()).absolutePath() + "/encode.js"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
  // One line per encoder. The comment encoder turns each line end, control and lone surrogate into
  // a space, the script one also escapes < and > so that no closing tag remains, and the
  // stylesheet one writes hexadecimal escapes that each end in a space, so the next letter is not
  // read as a further digit.
  const QStringList expected = {
      R"x(cs "\"a\\r\\n\\u0085\\u2028\\u2029\\u0001\\u007f\\\"'\\\\*/</script>@{}\\ud800z\"")x",
      R"x(line "a       \"'\\*/</script>@{} z")x",
      R"x(razor "@(\"a\\r\\n\\u0085\\u2028\\u2029\\u0001\\u007f\\\"'\\\\*/</script>@{}\\ud800z\")")x",
      R"x(json "\"a\\r\\n\\u0085\\u2028\\u2029\\u0001\\u007f\\\"'\\\\*/</script>@{}\\ud800z\"")x",
      R"x(js "\"a\\r\\n\\u0085\\u2028\\u2029\\u0001\\u007f\\\"'\\\\*/\\u003c/script\\u003e@{}\\ud800z\"")x",
      R"x(css "\"a\\d \\a \\85 \\2028 \\2029 \\1 \\7f \\22 \\27 \\5c \\2a \\2f \\3c \\2f script\\3e \\40 \\7b \\7d \\d800 z\"")x",
  };
  EXPECT_EQ(lines, expected);

  // The C# literal of plain texts (written as they are) and of texts with one character that
  // must not stand as it is among plain ones, each with the literal C# reads back as the text.
  struct CsCase {
    // The literal is the complete C# source text with its quotes, which is what the encoder
    // returns.
    QString text, literal;
  };
  const QList<CsCase> csCases = {
      {"", R"("")"},
      {"customers", R"("customers")"},
      {"order_details 2", R"("order_details 2")"},
      {QString::fromUtf8("Größe €"), QString::fromUtf8(R"("Größe €")")},
      {"It's {x} @y */ </script>", R"("It's {x} @y */ </script>")"},
      {QString::fromUtf16(u"smile \U0001F600 pair"), QString::fromUtf16(u"\"smile \U0001F600 pair\"")},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\temp\\", R"("C:\\temp\\")"},
      {"a\tb", R"("a\tb")"},
      {"line\nnext", R"("line\nnext")"},
      {"cr\rlf", R"("cr\rlf")"},
      {QString("nul") + QChar(0) + "end", R"("nul\u0000end")"},
      {"bell\x07", R"("bell\u0007")"},
      {"del\x7f", R"("del\u007f")"},
      {QString::fromUtf16(u"next\u0085line"), R"("next\u0085line")"},
      {QString::fromUtf16(u"c1\u009fend"), R"("c1\u009fend")"},
      {QString::fromUtf16(u"line\u2028sep"), R"("line\u2028sep")"},
      {QString::fromUtf16(u"para\u2029sep"), R"("para\u2029sep")"},
      {QString("high") + QChar(0xd800) + "alone", R"("high\ud800alone")"},
      {QString("low") + QChar(0xdc00) + "alone", R"("low\udc00alone")"},
      {QString("swapped") + QChar(0xdc00) + QChar(0xd800), R"("swapped\udc00\ud800")"},
  };
  // The texts reach node as JSON in ASCII, so that lone surrogates survive the way.
  const auto asciiJson = [](const QString& AText) {
    QString out = "\"";
    for (const QChar c : AText)
      out += c.unicode() >= 0x20 && c.unicode() < 0x7f && c != '"' && c != '\\'
                 ? QString(c)
                 : QString("\\u%1").arg(c.unicode(), 4, 16, QChar('0'));
    return out + "\"";
  };
  QStringList inputs;
  for (const CsCase& c : csCases) inputs << asciiJson(c.text);
  // All texts travel as one JSON list in a single argument, and each answer is printed as JSON
  // again. A text with a line break therefore still takes one line of output, and line i belongs
  // to case i.
  const Outcome csRun = RunProgram(
      "node", {"-e",
               "const e = require(process.argv[1]);"
               "for (const t of JSON.parse(process.argv[2])) console.log(JSON.stringify(e.cs(t)));",
               QFileInfo(GeneratorScript()).absolutePath() + "/encode.js", "[" + inputs.join(",") + "]"});
  ASSERT_EQ(csRun.exitCode, 0) << csRun.err.toStdString();
  const QStringList csLines = csRun.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(csLines.size(), csCases.size()) << csRun.out.toStdString();
  for (qsizetype i = 0; i < csCases.size(); ++i) {
    // A QJsonDocument has an object or a list at its top, so the single text is put in brackets to
    // be parsed and then taken out of the list.
    const QJsonDocument literal = QJsonDocument::fromJson(("[" + csLines[i] + "]").toUtf8());
    EXPECT_EQ(literal.array().at(0).toString(), csCases[i].literal) << csLines[i].toStdString();
  }

  // No database takes NUL in a name, nor does the identifier quoting.
  const Outcome nul = RunProgram("node", {"-e", "require(process.argv[1]).sqlIdentifier('a\\u0000b', '\"', '\"')",
                                          QFileInfo(GeneratorScript()).absolutePath() + "/encode.js"});
  // An uncaught exception makes node exit with a non-zero code and print its message to the error
  // output, which is where the refusal is looked for.
  EXPECT_NE(nul.exitCode, 0);
  EXPECT_TRUE(nul.err.contains("a name holds the character NUL")) << nul.err.toStdString();
}

TEST(TemplateZip, HoldsTheTemplateWithItsVersionAsComment) {
  int error = 0;
  zip_t* z = zip_open(TemplateZip().toUtf8().constData(), ZIP_RDONLY, &error);
  ASSERT_NE(z, nullptr) << TemplateZip().toStdString();
  int length = 0;
  // The length comes back separately and is used for the copy, so nothing relies on a closing NUL.
  // The pointer belongs to the open archive, which is why the text is compared before zip_close.
  const char* comment = zip_get_archive_comment(z, &length, ZIP_FL_ENC_RAW);
  EXPECT_EQ(QByteArray(comment, length), "2020.0.9.0");
  QSet<QString> entries;
  // The names are copied into the set for the same reason: the pointers from zip_get_name end with
  // the archive.
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) entries << QString::fromUtf8(zip_get_name(z, i, 0));
  zip_close(z);
  QSet<QString> sources;
  const QDir top(TemplateFolder());
  for (QDirIterator it(TemplateFolder(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    const QString rel = top.relativeFilePath(it.next());
    // The build file and the pack folder belong to making the zip and are not part of the
    // template, so they must not be expected in it.
    if (rel != "CMakeLists.txt" && !rel.startsWith("pack/")) sources << rel;
  }
  // Equality works both ways: a template file missing from the zip fails, and so does an entry
  // left from a file that is gone from the folder.
  EXPECT_EQ(entries, sources);
  const QJsonObject manifest = QJsonDocument::fromJson(testsupport::ReadAll(TemplateFolder() + "/manifest.json")).object();
  // The version stands in the manifest and in the zip's comment. Raising it means changing both,
  // and the texts expected in this test with them.
  EXPECT_EQ(manifest["version"].toString(), "2020.0.9.0");
}

}  // namespace
