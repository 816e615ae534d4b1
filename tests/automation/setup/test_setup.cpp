// The installed tree and the Debian package: the setup library registers the component for
// the machine and hands the writable folders to the program's group, says what it cannot find,
// and removes the registration again; the unpacked package's program starts on the demo.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>

#include "libs/platform/com/comapi.h"
#include "libs/platform/com/cominterfaces.h"
#include "libs/platform/registry/tregistry.h"
#include "support/testsupport.h"

namespace {

const char kClassKey[] = "\\Software\\Classes\\CLSID\\{1A4344E3-4820-3888-9DE8-2DD77875A65D}\\InprocServer32";
const QStringList kWritable = {"node/node_modules", "template", "locales", "languages", "extensions"};

struct TRun {
  int Exit = -1;
  QString Output;
};

TRun RunTool(const QString& AProgram, const QStringList& AArgs, const QProcessEnvironment& AEnv = QProcessEnvironment::systemEnvironment()) {
  QProcess P;
  P.setProcessEnvironment(AEnv);
  P.setProcessChannelMode(QProcess::MergedChannels);
  P.start(AProgram, AArgs);
  TRun R;
  if (!P.waitForStarted(10000) || !P.waitForFinished(300000)) {
    R.Output = P.errorString();
    return R;
  }
  R.Exit = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
  R.Output = QString::fromLocal8Bit(P.readAll());
  return R;
}

QString Registered() {
  TRegistry R(HKEY_LOCAL_MACHINE);
  if (!R.OpenKeyReadOnly(QString::fromLatin1(kClassKey))) return QString();
  return R.ReadString(QString());
}

int ModeOf(const QString& APath) {
  struct stat St {};
  return lstat(QFile::encodeName(APath).constData(), &St) == 0 ? int(St.st_mode & 07777) : -1;
}

// The folders the links of the base folder point to.
QString StateFolder(const QString& APrefix, const QString& AFolder) {
  return QFileInfo(APrefix + "/share/corvane/" + AFolder).canonicalFilePath();
}

class SetupTree : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    Prefix = Dir.filePath("prefix");
    const TRun R = RunTool("cmake", {"--install", CORVANE_BINARY_DIR, "--prefix", Prefix});
    ASSERT_EQ(R.Exit, 0) << R.Output.toStdString();
    FSetup = Prefix + "/lib/corvane/corvsetup";
  }
  // The steps hand the folders to a group that every machine has, never to the machine's own
  // group of the program's users (which the tests must not make).
  TRun Step(const char* AStep, const QString& AGroup = "daemon") {
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert("CORVANE_SETUP_GROUP", AGroup);
    return RunTool(FSetup, {QString::fromLatin1(AStep)}, Env);
  }
  // Every entry below the writable folders: group-writable, folders setgid, of group AGid.
  void ExpectGranted(gid_t AGid) {
    for (const QString& F : kWritable) {
      const QString Folder = StateFolder(Prefix, F);
      EXPECT_EQ(ModeOf(Folder), 02775) << F.toStdString();
      EXPECT_EQ(QFileInfo(Folder).groupId(), AGid) << F.toStdString();
      QDirIterator It(Folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
      while (It.hasNext()) {
        const QString P = It.next();
        if (It.fileInfo().isSymLink()) continue;
        const int Mode = ModeOf(P);
        EXPECT_EQ(Mode & 0060, 0060) << P.toStdString();
        if (It.fileInfo().isDir()) {
          EXPECT_EQ(Mode & 02000, 02000) << P.toStdString();
        }
        EXPECT_EQ(It.fileInfo().groupId(), AGid) << P.toStdString();
      }
    }
  }

  QTemporaryDir Dir;
  QString Prefix, FSetup;
};

TEST_F(SetupTree, InstallRegistersTheComponentAndGrantsTheWritableFoldersUninstallRemovesIt) {
  // The writable folders live outside the read-only base folder, reached through its links.
  for (const QString& F : kWritable) {
    const QFileInfo Link(Prefix + "/share/corvane/" + F);
    EXPECT_TRUE(Link.isSymLink()) << F.toStdString();
    EXPECT_EQ(StateFolder(Prefix, F), QFileInfo(Prefix + "/var/lib/corvane/" + F).canonicalFilePath()) << F.toStdString();
    ASSERT_EQ(ModeOf(StateFolder(Prefix, F)), 0755) << F.toStdString();
  }
  ASSERT_TRUE(QFileInfo(StateFolder(Prefix, "languages") + "/english.xml").isFile());
  // The generator the program runs, through the moved node modules, is the base folder's.
  EXPECT_EQ(QFileInfo(Prefix + "/share/corvane/node/node_modules/corvane/corvane.js").canonicalFilePath(),
            QFileInfo(Prefix + "/share/corvane/node/corvane/corvane.js").canonicalFilePath());
  EXPECT_TRUE(QFileInfo(Prefix + "/share/corvane/node/corvane/corvane.js").isFile());
  EXPECT_EQ(Registered(), QString());

  TRun R = Step("install");
  EXPECT_EQ(R.Exit, 0);
  EXPECT_EQ(R.Output, QString());
  EXPECT_EQ(Registered(), Prefix + "/lib/corvane/libcorvn17.so");
  const group* G = getgrnam("daemon");
  ASSERT_NE(G, nullptr);
  ExpectGranted(G->gr_gid);
  EXPECT_EQ(ModeOf(Prefix + "/share/corvane/src"), 0755);  // the rest stays read-only

  // The component comes from the installed tree by its class id.
  {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    CLSID Class{};
    ASSERT_EQ(CLSIDFromString(u"{1A4344E3-4820-3888-9DE8-2DD77875A65D}", &Class), S_OK);
    IDispatch* D = nullptr;
    ASSERT_EQ(CoCreateInstance(Class, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&D)), S_OK);
    QFile Maps("/proc/self/maps");
    ASSERT_TRUE(Maps.open(QIODevice::ReadOnly));
    EXPECT_TRUE(Maps.readAll().contains(QFile::encodeName(Prefix + "/lib/corvane/libcorvn17.so")));
    D->Release();
    CoUninitialize();
  }

  R = Step("uninstall");
  EXPECT_EQ(R.Exit, 0);
  EXPECT_EQ(R.Output, QString());
  EXPECT_EQ(Registered(), QString());
}

// What Install cannot find or start it reports on standard error; it never fails the step.
TEST_F(SetupTree, InstallSaysWhatItCannotFindOrStart) {
  const QString RegSvr = Prefix + "/bin/corvregsvr", Component = Prefix + "/lib/corvane/libcorvn17.so";
  const QString Languages = StateFolder(Prefix, "languages");

  // No registration tool: nothing registered, no rights granted.
  ASSERT_TRUE(QFile::rename(RegSvr, RegSvr + ".away"));
  TRun R = Step("install");
  EXPECT_EQ(R.Exit, 0);
  EXPECT_EQ(R.Output, "corvane setup: " + RegSvr + " not found.\n");
  EXPECT_EQ(ModeOf(Languages), 0755);
  EXPECT_EQ(Registered(), QString());

  // A tool that cannot be started, then one that starts and fails: the rights follow.
  ASSERT_TRUE(QFile::rename(RegSvr + ".away", RegSvr));
  ASSERT_TRUE(QFile::setPermissions(RegSvr, QFile::ReadOwner | QFile::WriteOwner));
  R = Step("install");
  EXPECT_EQ(R.Output, "corvane setup: Failed to register libcorvn17.so.\n");
  EXPECT_EQ(ModeOf(Languages), 02775);
  EXPECT_EQ(Registered(), QString());
  ASSERT_TRUE(QFile::remove(RegSvr));
  ASSERT_TRUE(QFile::copy("/bin/false", RegSvr));
  R = Step("install");
  EXPECT_EQ(R.Output, "corvane setup: Failed to register libcorvn17.so: \n");

  // No component beside the library: its path, and the rights still granted.
  ASSERT_TRUE(QFile::remove(RegSvr));
  ASSERT_TRUE(QFile::copy(CORVANE_BINARY_DIR "/bin/corvregsvr", RegSvr));
  ASSERT_TRUE(QFile::rename(Component, Component + ".away"));
  ASSERT_EQ(chmod(QFile::encodeName(Languages).constData(), 0755), 0);
  R = Step("install");
  EXPECT_EQ(R.Output, "corvane setup: " + Component + " not found.\n");
  EXPECT_EQ(ModeOf(Languages), 02775);
  // A writable folder that is gone is named; the others are still granted.
  ASSERT_TRUE(QDir(StateFolder(Prefix, "locales")).removeRecursively());
  ASSERT_EQ(chmod(QFile::encodeName(Languages).constData(), 0755), 0);
  R = Step("install");
  EXPECT_TRUE(R.Output.contains("corvane setup: " + Prefix + "/share/corvane/locales not found.\n")) << R.Output.toStdString();
  EXPECT_EQ(ModeOf(Languages), 02775);
  // Uninstall without the component does nothing and says nothing.
  R = Step("uninstall");
  EXPECT_EQ(R.Exit, 0);
  EXPECT_EQ(R.Output, QString());
}

// Without the users' group Install makes it; when it cannot be made, nothing is opened to the
// group that happens to own the folders, and Install says so.
TEST_F(SetupTree, InstallMakesAMissingGroupOrGrantsNothing) {
  const QString Languages = StateFolder(Prefix, "languages");
  ASSERT_EQ(getgrnam("corv:no"), nullptr);
  TRun R = Step("install", "corv:no");  // a name groupadd refuses
  EXPECT_EQ(R.Exit, 0);
  EXPECT_EQ(R.Output, "corvane setup: The group corv:no does not exist and cannot be made (groupadd: 'corv:no' is not a "
                      "valid group name): the folders the program writes into are not granted to the program's users.\n");
  EXPECT_EQ(getgrnam("corv:no"), nullptr);
  for (const QString& F : kWritable) EXPECT_EQ(ModeOf(StateFolder(Prefix, F)), 0755) << F.toStdString();
  EXPECT_EQ(ModeOf(Languages + "/english.xml") & 0020, 0);
  EXPECT_EQ(Registered(), Prefix + "/lib/corvane/libcorvn17.so") << "the registration does not wait for the group";
  EXPECT_EQ(Step("uninstall").Exit, 0);

  // The group made: in a mount namespace of its own over a copy of /etc, so that the machine's
  // groups stay as they are; the step runs with the group's own name.
  if (RunTool("unshare", {"--mount", "true"}).Exit != 0) GTEST_SKIP() << "no mount namespace here";
  const QString Etc = Dir.filePath("etc");
  ASSERT_EQ(RunTool("cp", {"-a", "/etc", Etc}).Exit, 0);
  ASSERT_TRUE(testsupport::ReadAll(Etc + "/group").indexOf("\ncorvane:") < 0 && !testsupport::ReadAll(Etc + "/group").startsWith("corvane:"))
      << "this machine has the group already";
  const QByteArray SystemGroups = testsupport::ReadAll("/etc/group");
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  Env.remove("CORVANE_SETUP_GROUP");
  R = RunTool("unshare", {"--mount", "--propagation", "private", "--", "sh", "-c", "mount --bind \"$1\" /etc && exec \"$2\" install",
                          "sh", Etc, FSetup},
              Env);
  EXPECT_EQ(R.Exit, 0);
  EXPECT_EQ(R.Output, QString());
  EXPECT_EQ(testsupport::ReadAll("/etc/group"), SystemGroups);
  gid_t Made = gid_t(-1);
  for (const QByteArray& Line : testsupport::ReadAll(Etc + "/group").split('\n'))
    if (Line.startsWith("corvane:")) Made = gid_t(Line.split(':').value(2).toUInt());
  ASSERT_NE(Made, gid_t(-1)) << "no group corvane in the namespace's /etc/group";
  ExpectGranted(Made);
  EXPECT_EQ(Step("uninstall").Exit, 0);
}

// The package, unpacked into a folder of its own: its install step registers the component
// found there, and its program starts on the demo project.
TEST(SetupPackage, TheUnpackedPackageInstallsAndItsProgramStartsOnTheDemo) {
  QDir Package(CORVANE_BINARY_DIR "/package");
  const QStringList Debs = Package.entryList({"corvane_*.deb"}, QDir::Files);
  ASSERT_EQ(Debs.size(), 1) << "made by the SetupPackage.Build step";
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QString Root = Dir.filePath("root"), Deb = Package.filePath(Debs[0]);
  TRun R = RunTool("dpkg-deb", {"-x", Deb, Root});
  ASSERT_EQ(R.Exit, 0) << R.Output.toStdString();
  R = RunTool("dpkg-deb", {"-f", Deb, "Package", "Version", "Depends"});
  EXPECT_TRUE(R.Output.contains("Package: corvane\n")) << R.Output.toStdString();
  EXPECT_TRUE(R.Output.contains("libqt6widgets6")) << R.Output.toStdString();
  EXPECT_TRUE(R.Output.contains("nodejs")) << R.Output.toStdString();
  R = RunTool("dpkg-deb", {"-e", Deb, Dir.filePath("control")});
  ASSERT_EQ(R.Exit, 0) << R.Output.toStdString();
  QFile postinst(Dir.filePath("control/postinst"));
  ASSERT_TRUE(postinst.open(QIODevice::ReadOnly));
  const QByteArray script = postinst.readAll();
  EXPECT_TRUE(script.contains("corvsetup install"));
  EXPECT_TRUE(script.contains("libqzutils.so"));
  // The scripts run under /bin/sh: they must at least parse.
  for (const char* S : {"postinst", "prerm", "postrm"}) {
    const TRun Parsed = RunTool("/bin/sh", {"-n", Dir.filePath(QString("control/") + S)});
    EXPECT_EQ(Parsed.Exit, 0) << S << ": " << Parsed.Output.toStdString();
  }
  for (const char* F : {"usr/bin/corvane", "usr/bin/corvregsvr", "usr/lib/corvane/libprogress.so",
                        "usr/lib/corvane/libcorvn17.so", "usr/lib/corvane/libqzsqlx2.so",
                        "usr/lib/corvane/libqzutils.so", "usr/share/applications/corvane.desktop",
                        "usr/share/mime/packages/corvane.xml", "var/lib/corvane/languages/english.xml",
                        "usr/share/corvane/src"})
    EXPECT_TRUE(QFileInfo::exists(Root + "/" + F)) << F;
  EXPECT_TRUE(QFileInfo(Root + "/usr/share/corvane/languages").isSymLink());
  EXPECT_TRUE(QFileInfo::exists(Root + "/usr/share/corvane/languages/english.xml"));

  QProcessEnvironment SetupEnv = QProcessEnvironment::systemEnvironment();
  SetupEnv.insert("CORVANE_SETUP_GROUP", "daemon");  // not the machine's own group
  R = RunTool(Root + "/usr/lib/corvane/corvsetup", {"install"}, SetupEnv);
  EXPECT_EQ(R.Output, QString());
  EXPECT_EQ(Registered(), Root + "/usr/lib/corvane/libcorvn17.so");

  // Started offscreen on the demo with a home of its own; its main window registers a window
  // handle, a socket in its runtime folder.
  const QString Home = Dir.filePath("home"), Runtime = QDir::tempPath() + "/corvane-deb-" + QString::number(getpid());
  QDir().mkpath(Home + "/config");
  QDir().mkpath(Home + "/data");
  QDir().mkpath(Runtime);
  QFile::setPermissions(Runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString Demo = Dir.filePath("demo");
  QDir().mkpath(Demo);
  ASSERT_TRUE(QFile::copy(CORVANE_BINARY_DIR "/demo/demo.vnx", Demo + "/demo.vnx"));
  ASSERT_TRUE(QFile::copy(CORVANE_BINARY_DIR "/demo/demo.db", Demo + "/demo.db"));
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  Env.insert("QT_QPA_PLATFORM", "offscreen");
  Env.insert("HOME", Home);
  Env.insert("XDG_CONFIG_HOME", Home + "/config");
  Env.insert("XDG_DATA_HOME", Home + "/data");
  Env.insert("XDG_RUNTIME_DIR", Runtime);
  QProcess P;
  P.setProcessEnvironment(Env);
  P.setProcessChannelMode(QProcess::MergedChannels);
  P.start(Root + "/usr/bin/corvane", {Demo + "/demo.vnx"});
  ASSERT_TRUE(P.waitForStarted(10000));
  bool Up = false;
  for (int I = 0; I < 300 && !Up && P.state() == QProcess::Running; ++I) {
    P.waitForFinished(100);
    QDirIterator It(Runtime, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (It.hasNext()) {
      It.next();
      if (!It.fileInfo().isFile() && !It.fileInfo().isDir()) Up = true;  // a socket
    }
  }
  const bool Running = P.state() == QProcess::Running;
  P.terminate();
  if (!P.waitForFinished(10000)) P.kill();
  P.waitForFinished(5000);
  const QString Output = QString::fromLocal8Bit(P.readAll());
  QDir(Runtime).removeRecursively();
  EXPECT_TRUE(Running) << Output.toStdString();
  EXPECT_TRUE(Up) << "no window handle appeared; output: " << Output.toStdString();
  // The program reads the unpacked base folder: the demo opened without a missing-file complaint.
  EXPECT_FALSE(Output.contains("not found", Qt::CaseInsensitive)) << Output.toStdString();

  R = RunTool(Root + "/usr/lib/corvane/corvsetup", {"uninstall"});
  EXPECT_EQ(Registered(), QString());
}

}  // namespace
