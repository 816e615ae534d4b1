// Node's lookup, the command lines of node and of the build, the .NET check's reading and the
// project folder's clearing, on real files, the real shell and the real node and dotnet.
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

#include "program/core/tappstate.h"
#include "program/panels/generate/generationtools.h"
#include "libs/platform/process/processroutines.h"
#include "libs/platform/registry/tregistry.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "libs/platform/text/ecorvaneerror.h"

namespace {

// ASSERT_TRUE compiles only in a void function and leaves just this helper, so after a failed open
// the calling test runs on with the failure recorded. The parent folders are made first because
// QFile does not create them.
void WriteFile(const QString& APath, const QByteArray& AData) {
  QDir().mkpath(QFileInfo(APath).absolutePath());
  QFile f(APath);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << APath.toStdString();
  f.write(AData);
}

// A file that cannot be opened reads as empty, so comparing the result with non-empty text also
// proves that the file is there.
QByteArray ReadFile(const QString& APath) {
  QFile f(APath);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A "node" that only carries a version (it is read, never run).
void FakeNode(const QString& AFolder, const QByteArray& AVersion) {
  // The literal is split after \x7f because E is a hex digit and would be read into the escape.
  // The explicit lengths 6 and 2 keep the NUL bytes, at which QByteArray would otherwise stop, so
  // the version stands between NULs.
  WriteFile(AFolder + "/node", QByteArray("\x7f" "ELF\0\0", 6) + AVersion + QByteArray("\0\0", 2));
  QFile::setPermissions(AFolder + "/node", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

class NodeLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    // PATH belongs to the whole process and the tests overwrite it; TearDown puts these bytes
    // back.
    FPath = qgetenv("PATH");
    // Clearing both keys starts each test with no stored NodePath and no configured node folder,
    // whatever ran before.
    TRegistry(HKEY_CURRENT_USER).DeleteKey("\\Software\\Corvane");
    TRegistry(HKEY_LOCAL_MACHINE).DeleteKey("\\SOFTWARE\\Node.js");
    State.BaseFolder = Dir.path() + "/base/";
  }
  void TearDown() override {
    qputenv("PATH", FPath);
    TRegistry(HKEY_LOCAL_MACHINE).DeleteKey("\\SOFTWARE\\Node.js");
  }
  // The default "(none)" tells a value that was never written from one written as an empty string.
  QString NodePathWritten() const { return AppSettings().ReadString("Settings\\General", "NodePath", "(none)"); }

  QTemporaryDir Dir;
  TAppState State;
  QByteArray FPath;
};

}  // namespace

TEST_F(NodeLookupTest, TheRealNodeOnPathIsFoundAndItsVersionReadFromTheFile) {
  const QString node = QStandardPaths::findExecutable("node");
  ASSERT_FALSE(node.isEmpty());
  const QString folder = QFileInfo(node).absolutePath();
  EXPECT_TRUE(IsUsableNodeFolder(folder));
  // The first entry names a folder that does not exist, so the search has to go on to the second.
  // The machine key is cleared and the base folder holds no node, which leaves PATH as the only
  // source.
  qputenv("PATH", (Dir.path() + "/empty:" + folder).toUtf8());
  EXPECT_EQ(FindNodeFolder(State), folder);
  EXPECT_EQ(NodePathWritten(), folder);
}

TEST_F(NodeLookupTest, AConfiguredFolderComesFirstAndAnOldOrMissingNodeIsPassedOver) {
  const QString configured = Dir.path() + "/opt/node/bin";
  FakeNode(configured, "v18.1.0");
  const QString old = Dir.path() + "/old";
  // This version and the v10.12.0 below stand on either side of the limit: the first is refused,
  // the second accepted.
  FakeNode(old, "v10.11.9");
  FakeNode(Dir.path() + "/new", "v10.12.0");
  EXPECT_FALSE(IsUsableNodeFolder(old));
  EXPECT_TRUE(IsUsableNodeFolder(Dir.path() + "/new"));
  // An empty name and a missing folder are plain "no" answers, not exceptions.
  EXPECT_FALSE(IsUsableNodeFolder(""));
  EXPECT_FALSE(IsUsableNodeFolder(Dir.path() + "/nowhere"));

  TRegistry machine(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(machine.OpenKey("\\SOFTWARE\\Node.js", true));
  // The path is stored with a slash at its end, while the folder returned and the setting written
  // are expected without it.
  machine.WriteString("InstallPath", configured + "/");
  qputenv("PATH", old.toUtf8());
  EXPECT_EQ(FindNodeFolder(State), configured);
  EXPECT_EQ(NodePathWritten(), configured);

  // Only an old node on PATH and none configured: the base folder's own, untested, and
  // nothing is written.
  machine.DeleteKey("\\SOFTWARE\\Node.js");
  // The first lookup stored NodePath. Unless that is removed, the "(none)" below could not show
  // that this lookup wrote nothing.
  TRegistry(HKEY_CURRENT_USER).DeleteKey("\\Software\\Corvane");
  EXPECT_EQ(FindNodeFolder(State), State.BaseFolder + "node");
  EXPECT_EQ(NodePathWritten(), "(none)");
  qputenv("PATH", (Dir.path() + "/missing").toUtf8());
  EXPECT_EQ(FindNodeFolder(State), State.BaseFolder + "node");
}

// The folder found is what the setting holds afterwards, as a string, whatever it held before.
TEST_F(NodeLookupTest, TheFolderFoundReplacesWhatTheSettingHeld) {
  const QString found = Dir.path() + "/opt/node/bin";
  FakeNode(found, "v18.1.0");
  TRegistry machine(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(machine.OpenKey("\\SOFTWARE\\Node.js", true));
  machine.WriteString("InstallPath", found);
  // The value is in turn absent, already right, another path, the right text under the
  // expand-string type, and an integer. In the expand-string case the text matches from the start,
  // so only the check of the data type shows that the value was written anew.
  const std::function<void(TRegistry&)> before[] = {
      [](TRegistry&) {},
      [&](TRegistry& AKey) { AKey.WriteString("NodePath", found); },
      [&](TRegistry& AKey) { AKey.WriteString("NodePath", found + "/old"); },
      [&](TRegistry& AKey) { AKey.WriteExpandString("NodePath", found); },
      [](TRegistry& AKey) { AKey.WriteInteger("NodePath", 7); },
  };
  int n = 0;
  for (const auto& held : before) {
    // The key is deleted before it is opened and created again, so no value or type of the
    // previous round is left for this one.
    TRegistry(HKEY_CURRENT_USER).DeleteKey("\\Software\\Corvane");
    TRegistry user(HKEY_CURRENT_USER);
    ASSERT_TRUE(user.OpenKey(AppSettings().RootPath() + "Settings\\General", true));
    held(user);
    EXPECT_EQ(FindNodeFolder(State), found) << n;
    EXPECT_EQ(user.GetDataType("NodePath"), rdString) << n;
    EXPECT_EQ(user.ReadString("NodePath"), found) << n++;
  }
}

TEST(GeneratorCommand, OptionsScriptAndFolder) {
  struct TCase {
    QVariant MaxOld, Gc;
    QString GitPath;
    QStringList Arguments;
    QString Directory;
  };
  const QString main = "/b/node/node_modules/corvane/corvane.js";
  // The heap option takes the leading number after any spaces: " 512MB" gives 512 and "1024; rm
  // -rf /" gives 1024, while "0" and "big" give no option. "True" and "1" switch --expose-gc on,
  // "False" and "0" do not. With a git path the script comes from there and the working folder is
  // the base folder's node, otherwise it is the node folder itself.
  const QList<TCase> cases = {
      {QVariant(), QVariant(), "", {main, "/p/s.json"}, "/n"},
      {"4096", QVariant(), "", {"--max_old_space_size=4096", main, "/p/s.json"}, "/n"},
      {" 512MB", "True", "", {"--max_old_space_size=512", "--expose-gc", main, "/p/s.json"}, "/n"},
      {"0", "1", "", {"--expose-gc", main, "/p/s.json"}, "/n"},
      {"big", "False", "", {main, "/p/s.json"}, "/n"},
      {"1024; rm -rf /", "0", "", {"--max_old_space_size=1024", main, "/p/s.json"}, "/n"},
      {QVariant(), QVariant(), "/git", {"/git/syscode/functions.js", "/p/s.json"}, "/b/node"},
      {QVariant(), QVariant(), "/git/", {"/git/syscode/functions.js", "/p/s.json"}, "/b/node"},
  };
  for (const TCase& c : cases) {
    const TChildCommand command = GeneratorCommand("/n", "/b/", c.GitPath, c.MaxOld, c.Gc, "/p/s.json");
    EXPECT_EQ(command.Program, "/n/node");
    EXPECT_EQ(command.Arguments, c.Arguments) << c.MaxOld.toString().toStdString();
    EXPECT_EQ(command.Directory, c.Directory);
  }
  // Text() is the form for a shell: only the words with a space are quoted. The argument list
  // compared above holds its words unquoted.
  EXPECT_EQ(GeneratorCommand("/my nodes", "/b/", "", QVariant(), QVariant(), "/p/a b.json").Text(),
            "'/my nodes/node' /b/node/node_modules/corvane/corvane.js '/p/a b.json'");
}

TEST(DotNetCheck, TheSdkVersionNotAHostOrRuntime) {
  struct TCase {
    QString Info, Version;
  };
  // The version counts under an SDK heading, not under Host, and needs three parts, so "10.0"
  // gives nothing. With no such heading the list of installed SDKs serves, and of 8.0.100 and
  // 10.0.401 the later entry is the result.
  const QList<TCase> cases = {
      {".NET SDK:\n Version:           10.0.401\n Commit: e3\n\nRuntime Environment:\n", "10.0.401"},
      {".NET Core SDK (reflecting any global.json):\n Version:   2.1.1\n Commit:    a\n\nHost:\n  Version: 2.1.0\n",
       "2.1.1"},
      {".NET Core SDK (reflecting any global.json):\n Version:   3.1.100\n", "3.1.100"},
      {"Host:\n  Version:      8.0.1\n  Architecture: x64\n\n.NET runtimes installed:\n", ""},
      {".NET SDKs installed:\n  No SDKs were found.\n\nHost:\n  Version: 8.0.1\n", ""},
      {"", ""},
      {".NET SDK:\n Version: 10.0\n", ""},
      {"Host:\n  Version: 10.0.12\n\n.NET SDKs installed:\n  8.0.100 [/usr/share/dotnet/sdk]\n  10.0.401 "
       "[/usr/share/dotnet/sdk]\n\n.NET runtimes installed:\n  Microsoft.NETCore.App 10.0.12 [/x]\n",
       "10.0.401"},
  };
  for (const TCase& c : cases) EXPECT_EQ(DotNetSdkVersion(c.Info), c.Version) << c.Info.toStdString();

  // The real command line, run through an argument list (with a home folder, which the
  // fixtures of other tests may have taken away).
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  // dotnet looks for global.json from its working folder upwards, so a run from the root folder is
  // not steered by one in the source tree.
  const QString info = RunConsoleCommand("dotnet", {"--info"}, QDir::rootPath(), 120000);
  const QString version = DotNetSdkVersion(info);
  // This check has to stand beside the next one, since every text starts with an empty version.
  EXPECT_FALSE(version.isEmpty()) << info.toStdString();
  // The prefix comparison leaves room for a suffix after the numbers, such as "-rc.1".
  EXPECT_TRUE(RunConsoleCommand("dotnet", {"--version"}, QDir::rootPath(), 120000).trimmed().startsWith(version));
}

TEST(BuildScript, LinesAndQuotedValues) {
  TBuildScriptValues v;
  // With set -e the shell stops at the first command that fails, so a failed build is never
  // followed by the publish step.
  EXPECT_EQ(BuildScriptText(v), "set -e\ndotnet --info\ndotnet build\n");
  v.Publish = true;
  EXPECT_EQ(BuildScriptText(v).split('\n').at(3), "dotnet publish");
  v.TrustDevCertificate = true;
  // The spaces around the value and the slash at its end are dropped. The space inside stays, and
  // that is why the expected path is quoted.
  v.PublishOutput = " /srv/my site/ ";
  v.PublishConfiguration = "Release";
  v.PublishFramework = "net10.0";
  v.PublishRuntime = "linux-x64";
  EXPECT_EQ(BuildScriptText(v), "set -e\ndotnet --info\ndotnet build\ndotnet dev-certs https --trust\n"
                                "dotnet publish -o '/srv/my site' -c Release -f net10.0 -r linux-x64\n");
  // In a script a line break ends the command, so the rest of the value would run as a command of
  // its own. Such a value is refused rather than quoted.
  v.PublishConfiguration = "Debug\nrm -rf ~";
  try {
    BuildScriptText(v);
    ADD_FAILURE() << "a line break was taken";
  } catch (const ECorvaneError& e) {
    EXPECT_EQ(e.Message(), "The project setting \"PublishConfiguration\" holds a line break or another control "
                           "character; it cannot be passed to dotnet.");
  }
  // With the configuration valid again, only the output folder can cause the exception below. Its
  // carriage return stands inside the text, where trimming does not reach it.
  v.PublishConfiguration = "Release";
  v.PublishOutput = "out\rx";
  EXPECT_THROW(BuildScriptText(v), ECorvaneError);
}

TEST(BuildScript, TheShellReadsEachQuotedValueBackAsItWas) {
  // Awkward values go through the real /bin/sh and come back unchanged, one word each.
  const QStringList values = {"plain",     "two words", "it's",       "\"double\"", "$HOME",  "`id`", "$(id)",
                              "a\\b",      "semi;colon", "glob*?[x]", "-o",         "~",      "tab\there",
                              "unicodé ✓", "!bang",      "&& echo x",  "'",         "''",     "a'b'c"};
  // The loop prints one line for each word the shell sees. A value that lost its quoting would
  // show up as extra lines, as with "two words", or as changed text, as with $HOME.
  QString script = "for a in";
  for (const QString& value : values) script += ' ' + ShellQuote(value);
  // printf with a fixed format prints "a\b" and "-o" as they are, whereas echo may treat
  // backslashes and options in its own way, depending on the shell.
  script += "; do printf '%s\\n' \"$a\"; done";
  const TProcessResult r = RunAndCapture("/bin/sh", {"-c", script}, QDir::tempPath(), 10000);
  ASSERT_EQ(r.ExitCode, 0) << r.Output.toStdString();
  EXPECT_EQ(r.Output, values.join('\n') + '\n');
  // Text with nothing special in it stays bare, but an empty value needs its quotes, or the word
  // would vanish from the command line.
  EXPECT_EQ(ShellQuote("net10.0"), "net10.0");
  EXPECT_EQ(ShellQuote(""), "''");
}

TEST(SiteAddress, PortAreaAndOpenableAddresses) {
  struct TCase {
    QString Port, Area, Address;
  };
  // A port that is no number, zero or negative falls back to 5000. Spaces around a port are
  // ignored, and an area becomes the path.
  const QList<TCase> cases = {{"", "", "http://localhost:5000"},     {"abc", "", "http://localhost:5000"},
                              {"0", "", "http://localhost:5000"},    {"-3", "", "http://localhost:5000"},
                              {"8080", "", "http://localhost:8080"}, {" 8080 ", "admin", "http://localhost:8080/admin"}};
  for (const TCase& c : cases) EXPECT_EQ(LocalSiteAddress(c.Port, c.Area), c.Address);
  for (const char* ok : {"http://127.0.0.1:8123/app", "https://localhost/", " HTTP://example.test "})
    EXPECT_TRUE(IsOpenableAddress(ok)) << ok;
  // The last entry has an accepted scheme but no host, which is not enough.
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x/", "/etc/passwd", "", "http://"})
    EXPECT_FALSE(IsOpenableAddress(bad)) << bad;
}

TEST(ProjectFolder, ClearingDeletesOnlyLoggedFilesInsideTheFolder) {
  QTemporaryDir dir;
  const QString site = dir.path() + "/site/";
  const QString outside = dir.path() + "/outside.txt";
  WriteFile(site + "a.txt", "a");
  WriteFile(site + "Sub/B.txt", "b");
  WriteFile(site + "mine.txt", "mine");
  WriteFile(outside, "keep");
  // Through the folder link this file also has a path that begins with the project folder, so
  // comparing the path text alone would take it for one of the project's files.
  WriteFile(dir.path() + "/target/secret.txt", "secret");
  // A folder link inside the project that leads out of it, and a file link to outside.
  ASSERT_EQ(symlink((dir.path() + "/target").toLocal8Bit().constData(), (site + "linked").toLocal8Bit().constData()), 0);
  ASSERT_EQ(symlink(outside.toLocal8Bit().constData(), (site + "link.txt").toLocal8Bit().constData()), 0);
  const QString log = site + "Corvane.log";
  // The log names a plain file, blank lines, a file outside, a path in other case, a file reached
  // through a folder link, a file link, a file already gone and a folder.
  const QString lines = site + "a.txt\n\n  \n" + outside + "\n" + site.toUpper() + "SUB/B.txt\n" + site +
                        "linked/secret.txt\n" + site + "link.txt\n" + site + "gone.txt\n" + site + "Sub\n";
  // A UTF-16 log with its byte-order mark stays UTF-16.
  QStringEncoder utf16(QStringConverter::Utf16LE, QStringEncoder::Flag::WriteBom);
  WriteFile(log, utf16(lines));

  ClearProjectFolder(site, false);
  EXPECT_FALSE(QFile::exists(site + "a.txt"));
  EXPECT_TRUE(QFile::exists(site + "Sub/B.txt")) << "the path differs in case: another file here";
  EXPECT_TRUE(QFile::exists(site + "mine.txt"));
  EXPECT_EQ(ReadFile(outside), "keep");
  EXPECT_EQ(ReadFile(dir.path() + "/target/secret.txt"), "secret");
  // QFile::exists follows a link and would answer for the outside file, which is still there.
  // isSymLink asks about the link itself.
  EXPECT_FALSE(QFileInfo(site + "link.txt").isSymLink()) << "a link itself is deleted";
  EXPECT_EQ(ReadFile(outside), "keep");
  // An encoder writes the byte-order mark only at the start of its output, so the expected bytes
  // need a fresh one.
  QStringEncoder again(QStringConverter::Utf16LE, QStringEncoder::Flag::WriteBom);
  // The lines of deleted files, of the file already gone and the blank ones leave the log. The
  // lines whose target was not deleted stay, in their old order.
  EXPECT_EQ(ReadFile(log), QByteArray(again(outside + "\n" + site.toUpper() + "SUB/B.txt\n" + site +
                                            "linked/secret.txt\n" + site + "Sub\n")));
  // A missing folder: nothing happens.
  EXPECT_NO_THROW(ClearProjectFolder(dir.path() + "/none/", false));
}

TEST(ProjectFolder, TidyingLeavesHiddenReadOnlyAndTheProjectsOwnFile) {
  QTemporaryDir dir;
  const QString site = dir.path() + "/";
  for (const char* name : {"Shop.csproj", "Old.csproj", "x.xproj", "project.json", ".hidden.csproj", "ro.csproj",
                           "obj/project.assets.json", "sub/project.json"})
    WriteFile(site + name, "x");
  // On Unix the right to delete a file comes from its folder, not from the file's own mode, so
  // this file survives only if the tidying looks at the mode.
  QFile::setPermissions(site + "ro.csproj", QFile::ReadOwner);
  TidyProjectFolder(site, false, "");
  EXPECT_TRUE(QFile::exists(site + "Old.csproj")) << "no csproj goes without a project name";
  EXPECT_FALSE(QFile::exists(site + "x.xproj"));
  EXPECT_FALSE(QFile::exists(site + "project.json"));
  EXPECT_TRUE(QFile::exists(site + "obj/project.assets.json"));
  // The name is compared without regard to case: "shop" keeps Shop.csproj, while Old.csproj now
  // goes. The assets file under obj, left alone by the first call, goes as well.
  TidyProjectFolder(site, true, "shop");
  EXPECT_TRUE(QFile::exists(site + "Shop.csproj"));
  EXPECT_FALSE(QFile::exists(site + "Old.csproj"));
  EXPECT_TRUE(QFile::exists(site + ".hidden.csproj"));
  EXPECT_TRUE(QFile::exists(site + "ro.csproj"));
  // The project.json at the top went in the first call; the one in a subfolder stays through both.
  EXPECT_TRUE(QFile::exists(site + "sub/project.json"));
  EXPECT_FALSE(QFile::exists(site + "obj/project.assets.json"));
}
