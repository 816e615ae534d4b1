// corvregsvr and corvdisp run as a person runs them from the shell.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include "comtesthelpers.h"

namespace {
// The whole script goes to one corvdisp run, so o, items and c live on from statement to
// statement. Standard output must then match in full, one line for each printed value. Along the
// way it reads o.name in a different case from o.Name, leaves out a middle argument, passes one by
// name and creates an object from a braced CLSID.
TEST(ComTools, CorvdispDrivesTheTestServer) {
  RegisterTestServer();
  const QByteArray script =
      "# a comment\n"
      "o = new corvtest.TestObject\n"
      "o.Name = \"Ann \\\"A\\\"\"\n"
      "print o.name\n"
      "print o.Add(2, 3)\n"
      "print o.Join(\"a\", Last:=\"c\")\n"
      "o.Flag = 1\n"
      "print o.Flag\n"
      "o.Cell(3) = 42\n"
      "print o.Cell(3)\n"
      "items = o.Items\n"
      "items.Add(\"x\")\n"
      "items.Add(\"y\")\n"
      "print items.Count\n"
      "for it in items\n"
      "  print it.Name\n"
      "next\n"
      "c = new \"{293FF728-6806-4F1C-9F83-DF5865C9666E}\"\n"
      "o.Child = c\n"
      "print o.Child.Count\n"
      "print o.Items.Item(9)\n"
      "print o.Items(1).Name\n";
  const TToolRun run = RunTool(DispPath(), {QStringLiteral("-")}, script);
  EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  // The two (Object) lines come from the bare items.Add calls, since a call whose result is not
  // assigned has it printed. Join gives a-c because the skipped Separator takes its default "-".
  // The last line is y because Items counts from 0, and because o.Items hands back the same
  // collection that was filled through items.
  EXPECT_EQ(run.Out, QStringLiteral("Ann \"A\"\n5\na-c\nTrue\n42\n(Object)\n(Object)\n2\nx\ny\n0\n(Nothing)\ny\n"));
}

TEST(ComTools, CorvdispReportsFailuresAndStops) {
  RegisterTestServer();
  // Each case is a separate run of the tool, so no variable carries over from one case to the
  // next.
  struct TCase {
    QStringList Statements;
    // A fragment that must occur somewhere in the error output, not the whole message.
    QString Error;
  } cases[] = {
      {{"o = new corvtest.TestObject", "o.Fail(\"boom\")", "print 1"},
       "line 2: Fail: corvtest.TestObject: boom [E_UNEXPECTED (0x8000FFFF)]"},
      {{"o = new corvtest.Nothing"}, "The ProgID \"corvtest.Nothing\" is not registered"},
      {{"o = new corvtest.TestObject", "print o.Nope"}, "Unknown name \"Nope\""},
      {{"o = new corvtest.TestObject", "print o.Add(1)"}, "DISP_E_BADPARAMCOUNT"},
      {{"print x.Name"}, "unknown variable \"x\""},
  };
  for (const TCase& c : cases) {
    QStringList args;
    for (const QString& s : c.Statements) args << QStringLiteral("-e") << s;
    const TToolRun run = RunTool(DispPath(), args);
    EXPECT_EQ(run.ExitCode, 1) << c.Statements.join(" | ").toStdString();
    EXPECT_TRUE(run.Err.contains(c.Error)) << run.Err.toStdString();
    // Only the first case has a statement that would print 1, placed after the failing one. Its
    // absence shows that the run stopped at the failure.
    EXPECT_FALSE(run.Out.contains(QStringLiteral("1\n"))) << run.Out.toStdString();
  }
}

TEST(ComTools, CorvregsvrPrintsTheIdlAndRefusesALibraryWithoutExports) {
  TToolRun run = RunTool(RegSvrPath(), {QStringLiteral("--idl"), TestServerPath()});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  // The fragments are looked up one by one anywhere in the output, so this loop says nothing about
  // their order.
  for (const char* line : {"library corvtest", "interface ITestItems: IDispatch",
                           "HRESULT Item([in] long Index, [out, retval] IDispatch** Value);",
                           "[propget, id(-4)]", "HRESULT _NewEnum([out, retval] IUnknown** Value);",
                           "[in, optional, defaultvalue(\"-\")] BSTR Separator",
                           "[propputref, id(0x000000D1)]", "coclass TestObject",
                           "helpstring(\"Dispatch interface for TestObject Object\")"})
    EXPECT_TRUE(run.Out.contains(QLatin1String(line))) << line;
  // Members stand in vtable order: Name's get before Flag's.
  EXPECT_LT(run.Out.indexOf("HRESULT Name("), run.Out.indexOf("HRESULT Flag("));

  // A real library from the test server's own folder, so the run gets as far as looking for the
  // export instead of failing on a missing file.
  const QString notAServer = QDir(QFileInfo(TestServerPath()).absolutePath()).filePath(QStringLiteral("libcorv_registry.so"));
  run = RunTool(RegSvrPath(), {notAServer});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_TRUE(run.Err.contains(QStringLiteral("lacks DllRegisterServer"))) << run.Err.toStdString();
  run = RunTool(RegSvrPath(), {QStringLiteral("/tmp/no/such/library.so")});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_TRUE(run.Err.contains(QStringLiteral("does not exist"))) << run.Err.toStdString();
  // A call without arguments ends with 2, which keeps wrong usage apart from the 1 of a
  // registration that failed.
  run = RunTool(RegSvrPath(), {});
  EXPECT_EQ(run.ExitCode, 2);
}

TEST(ComTools, CorvregsvrReportsARegistryThatCannotBeWritten) {
  // Must outlive the run below: QTemporaryFile deletes its file when it goes out of scope, and the
  // path would then no longer be blocked.
  QTemporaryFile blocker;
  ASSERT_TRUE(blocker.open());
  // A changed copy handed to the child only; the environment of the test process stays as it is
  // for the other tests.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // A folder below a plain file cannot be made, not even by root.
  env.insert(QStringLiteral("CORVANE_REGISTRY_DIR"), blocker.fileName() + QStringLiteral("/registry"));
  const TToolRun run = RunTool(RegSvrPath(), {TestServerPath()}, {}, env);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_TRUE(run.Err.contains(QStringLiteral("DllRegisterServer failed: E_FAIL"))) << run.Err.toStdString();
}
}  // namespace
