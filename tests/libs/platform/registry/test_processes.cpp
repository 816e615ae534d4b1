/*
 * Runs a separate writer program against the same hive files as the test process, to check that
 * several processes keep each other's changes and that file permissions are met with errors naming
 * the file. Most tests start the writer through Run and judge its exit code and merged output; one
 * starts two writers at once so that they compete for a hive. The test process then reads the
 * result through its own TRegistry or compares the raw bytes of the file. Where a mode is taken
 * away with chmod, it is given back before the outcome is checked.
 */
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "libs/platform/registry/tregistry.h"
#include "registrytest.h"

namespace {

QString Writer() { return QCoreApplication::applicationDirPath() + "/test_registry_writer"; }

class ProcessTest : public RegistryTest {
 protected:
  // Runs the writer to its end and answers its exit code; its output goes to *out.
  static int Run(const QStringList& args, QByteArray* out = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(Writer(), args);
    // False covers a timeout and a failed start alike. The answer -1 cannot be mistaken for a real
    // exit code, which lies between 0 and 255, and *out is left untouched on this path.
    if (!p.waitForFinished(60000)) {
      p.kill();
      p.waitForFinished();
      return -1;
    }
    if (out) *out = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
};

TEST_F(ProcessTest, TwoProcessesWritingOneHiveLoseNothing) {
  ASSERT_TRUE(QFileInfo(Writer()).isExecutable()) << qPrintable(Writer());
  QProcess a, b;
  for (QProcess* p : {&a, &b}) p->setProcessChannelMode(QProcess::MergedChannels);
  // Both writers are started before either is waited for, so that their writes can overlap; one
  // after the other would prove nothing about sharing.
  a.start(Writer(), {"bulk", "A", "500"});
  b.start(Writer(), {"bulk", "B", "500"});
  ASSERT_TRUE(a.waitForFinished(120000)) << a.readAll().constData();
  ASSERT_TRUE(b.waitForFinished(120000)) << b.readAll().constData();
  EXPECT_EQ(a.exitCode(), 0) << a.readAll().constData();
  EXPECT_EQ(b.exitCode(), 0) << b.readAll().constData();

  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Bulk"));
  // Two writers with 500 names each, A0 to A499 and B0 to B499. A smaller number means that one
  // saved over the other's values.
  EXPECT_EQ(reg.GetValueNames().size(), 1000);
  int missing = 0;
  for (const char* prefix : {"A", "B"}) {
    for (int i = 0; i < 500; ++i) {
      const QString name = QStringLiteral("%1%2").arg(prefix).arg(i);
      // ValueExists goes first because ReadInteger throws on a missing value, which would end the
      // test instead of counting the loss.
      if (!reg.ValueExists(name) || reg.ReadInteger(name) != i) ++missing;
    }
  }
  EXPECT_EQ(missing, 0);
  EXPECT_FALSE(QFileInfo::exists(UserFile() + ".lock"));
}

TEST_F(ProcessTest, ReadsSeeAnotherProcessWrites) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Shared", true));
  reg.WriteString("State", "before");
  reg.WriteString("Mine", "kept");
  EXPECT_EQ(reg.ReadString("State"), "before");

  // The writer spells the name in lower case. Names ignore case, so this changes the existing
  // value, and the list at the end still shows "State".
  ASSERT_EQ(Run({"set", "user", "\\Software\\Shared", "state", "after"}), 0);
  EXPECT_EQ(reg.ReadString("State"), "after");
  ASSERT_EQ(Run({"set", "machine", "\\Software\\Node.js", "InstallPath", "/opt/node"}), 0);
  TRegistry machine(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(machine.OpenKeyReadOnly("\\Software\\Node.js"));
  EXPECT_EQ(machine.ReadString("InstallPath"), "/opt/node");

  // A write right after the other process's write, with no read between, keeps both.
  ASSERT_EQ(Run({"set", "user", "\\Software\\Shared", "Other", "x"}), 0);
  reg.WriteString("Later", "too");
  EXPECT_EQ(reg.GetValueNames(), (QStringList{"State", "Mine", "Other", "Later"}));
}

TEST_F(ProcessTest, MachineHiveWithoutRightsReadsButRefusesWrites) {
  // The machine hive sits in a folder the writer cannot write (it gives up root rights first).
  const QString folder = Dir() + "/etc";
  ASSERT_TRUE(QDir().mkpath(folder));
  UseDir(folder);
  TRegistry machine(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(machine.OpenKey("\\Software\\ODBC", true));
  machine.WriteString("Driver", "/usr/lib/odbc.so");
  const QByteArray before = ReadAll(folder + "/machine.reg");
  // Opens the way through Dir() for a process without root rights. Mode 0555 on the inner folder
  // then allows reading but no creating or replacing of files there.
  ASSERT_EQ(chmod(QFile::encodeName(Dir()).constData(), 0755), 0);
  ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0555), 0);

  QByteArray out;
  const int code = Run({"unprivileged", "\\Software\\ODBC", "Driver", "changed"}, &out);
  chmod(QFile::encodeName(folder).constData(), 0755);
  // The code is 0 although the write was refused: the writer could read, and it reports the
  // refusal in its output. A hive it cannot read gives 1, as in the next test.
  EXPECT_EQ(code, 0) << out.constData();
  EXPECT_TRUE(out.contains("read: /usr/lib/odbc.so\n")) << out.constData();
  EXPECT_TRUE(out.contains("write failed: Cannot write the registry file \"" + QFile::encodeName(folder) + "/machine.reg\""))
      << out.constData();
  EXPECT_EQ(ReadAll(folder + "/machine.reg"), before);
}

TEST_F(ProcessTest, AnUnreadableHiveIsReportedByNameAndLeftAsItIs) {
  TRegistry machine(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(machine.OpenKey("\\Software\\ODBC", true));
  machine.WriteString("Driver", "/usr/lib/odbc.so");
  const QByteArray before = ReadAll(MachineFile());
  ASSERT_EQ(chmod(QFile::encodeName(Dir()).constData(), 0755), 0);
  ASSERT_EQ(chmod(QFile::encodeName(MachineFile()).constData(), 0), 0);

  QByteArray out;
  const int code = Run({"unprivileged", "\\Software\\ODBC", "Driver", "changed"}, &out);
  // Given back before the bytes are compared, since without root rights this process could not
  // read the file either.
  chmod(QFile::encodeName(MachineFile()).constData(), 0644);
  EXPECT_EQ(code, 1) << out.constData();
  EXPECT_TRUE(out.contains("Cannot read the registry file \"" + QFile::encodeName(MachineFile()) + "\""))
      << out.constData();
  EXPECT_EQ(ReadAll(MachineFile()), before);
  // The .bad name is for hives with damaged content; missing rights must not move a hive aside.
  EXPECT_FALSE(QFileInfo::exists(MachineFile() + ".bad"));
}

TEST_F(ProcessTest, MachineHiveInAFolderThatCannotBeCreated) {
  // A plain file in the middle of the path stops the folder from being made even for root, whom
  // permission bits would not stop.
  WriteAll(Dir() + "/file", "not a folder");
  UseDir(Dir() + "/file/corvane");
  TRegistry machine(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(machine.OpenKeyReadOnly("\\Software"));
  EXPECT_EQ(machine.ReadString("x"), "");
  EXPECT_THROW(machine.OpenKey("\\Software", true), ERegistryException);
  EXPECT_THROW(machine.WriteString("x", "y"), ERegistryException);
}

}  // namespace
