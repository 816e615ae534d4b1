// The .vnx file: a full round trip, passwords kept out of the file, and bad input.
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pmtesthelpers.h"
#include "projectmodel/core/tsecretstore.h"
#include "support/testsupport.h"

namespace {

QByteArray ReadAll(const QString& APath) {
  QFile F(APath);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

void WriteAll(const QString& APath, const QByteArray& AData) {
  QFile F(APath);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write(AData);
}

class PmFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    qputenv("CORVANE_SECRET_STORE", "file");
  }
  QString Path(const QString& AName) const { return Dir.filePath(AName); }
  QTemporaryDir Dir;
};

TEST_F(PmFile, EveryKindWithEveryPropertySurvivesSaveAndOpen) {
  TModel Saved;
  pmtest::BuildFullProject(Saved);
  ASSERT_TRUE(Saved.Save(Path("full.vnx"))) << Saved.LastError().toStdString();
  EXPECT_FALSE(Saved.Modified());

  TModel Opened;
  ASSERT_TRUE(Opened.Open(Path("full.vnx"), true)) << Opened.LastError().toStdString();
  EXPECT_EQ(pmtest::ProjectDifference(*Saved.Project(), *Opened.Project()).toStdString(), "");
  EXPECT_FALSE(Opened.Modified());

  // And the file written from the opened project is the same file.
  ASSERT_TRUE(Opened.Save(Path("again.vnx")));
  EXPECT_TRUE(ReadAll(Path("full.vnx")) == ReadAll(Path("again.vnx")));
}

TEST_F(PmFile, PasswordsStayOutOfTheFileAndComeBackFromTheSecretStore) {
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 1);
  const auto P = M.Project();
  P->Store(PrjP_SMTPServerPassword, QStringLiteral("smtp-s3cret"));
  P->Database()->Store(DbP_DbPWD, QStringLiteral("db-s3cret"));
  P->Database()->Store(DbP_DbConnStr, QStringLiteral("Driver=X;PWD=conn-s3cret"));
  TModelConnectionValues Link;
  Link.DbName = "other";
  Link.DbPWD = "link-s3cret";
  Link.DbConnStr = "Driver=Y;PWD=linkconn-s3cret";
  const QString LinkId = M.AddLinkDatabase(Link);
  ASSERT_FALSE(LinkId.isEmpty());
  ASSERT_TRUE(M.Save(Path("p.vnx"))) << M.LastError().toStdString();

  const QByteArray File = ReadAll(Path("p.vnx"));
  for (const char* Secret : {"smtp-s3cret", "db-s3cret", "link-s3cret", "conn-s3cret", "linkconn-s3cret"}) EXPECT_FALSE(File.contains(Secret)) << Secret;
  const QString SecretsFile = TSecretStore::FilePath();
  ASSERT_FALSE(SecretsFile.startsWith(Dir.path()));
  struct stat St {};
  ASSERT_EQ(stat(QFile::encodeName(SecretsFile).constData(), &St), 0);
  EXPECT_EQ(St.st_mode & 0777, 0600u);
  EXPECT_TRUE(ReadAll(SecretsFile).contains(P->Text(PrjP_ProjectId).toUtf8()));

  TModel Opened;
  ASSERT_TRUE(Opened.Open(Path("p.vnx"), false));
  EXPECT_EQ(Opened.Project()->Text(PrjP_SMTPServerPassword), "smtp-s3cret");
  EXPECT_EQ(Opened.Project()->Database()->Text(DbP_DbPWD), "db-s3cret");
  EXPECT_EQ(Opened.Project()->LinkDatabases().Find(LinkId)->Text(LdbP_DbPWD), "link-s3cret");
  EXPECT_EQ(Opened.Project()->Database()->Text(DbP_DbConnStr), "Driver=X;PWD=conn-s3cret");
  EXPECT_EQ(Opened.Project()->LinkDatabases().Find(LinkId)->Text(LdbP_DbConnStr), "Driver=Y;PWD=linkconn-s3cret");

  // A password cleared is gone from the store as well.
  Opened.Project()->Database()->Store(DbP_DbPWD, QString());
  ASSERT_TRUE(Opened.Save(Path("p.vnx")));
  EXPECT_FALSE(ReadAll(SecretsFile).contains("db-s3cret"));
}

TEST_F(PmFile, AConnectionStringStillInAFileIsReadAndLeavesTheFileOnTheNextSave) {
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 1);
  ASSERT_TRUE(M.Save(Path("old.vnx"))) << M.LastError().toStdString();
  // A file written before connection strings moved to the secret store.
  QByteArray File = ReadAll(Path("old.vnx"));
  const int At = File.indexOf("<database");
  ASSERT_GE(At, 0);
  File.insert(At + int(strlen("<database")), " DbConnStr=\"Driver=Z;PWD=old-s3cret\"");
  {
    QFile F(Path("old.vnx"));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(File);
  }
  TModel Opened;
  ASSERT_TRUE(Opened.Open(Path("old.vnx"), false)) << Opened.LastError().toStdString();
  EXPECT_EQ(Opened.Project()->Database()->Text(DbP_DbConnStr), "Driver=Z;PWD=old-s3cret");
  ASSERT_TRUE(Opened.Save(Path("old.vnx")));
  EXPECT_FALSE(ReadAll(Path("old.vnx")).contains("old-s3cret"));
  TModel Again;
  ASSERT_TRUE(Again.Open(Path("old.vnx"), false));
  EXPECT_EQ(Again.Project()->Database()->Text(DbP_DbConnStr), "Driver=Z;PWD=old-s3cret");
}

TEST_F(PmFile, BadFilesNameFileLineAndReasonAndLeaveTheOpenProjectAlone) {
  TModel Good;
  pmtest::BuildTables(Good, {"Orders", "Customers"}, 3);
  ASSERT_TRUE(Good.Save(Path("good.vnx")));
  const QByteArray Valid = ReadAll(Path("good.vnx"));

  struct Case {
    const char* Name;
    QByteArray Data;
    const char* Reason;
  };
  const QList<Case> Cases = {
      {"truncated.vnx", Valid.left(Valid.size() * 2 / 3), "Premature end of document"},
      {"malformed.vnx", QByteArray(Valid).replace("<field", "<field <"), "line"},
      {"foreign.vnx", "<?xml version=\"1.0\"?>\n<project><table/></project>", "not a Corvane project file"},
      {"empty.vnx", "", "line 1"},
      {"badvalue.vnx", QByteArray(Valid).replace("<field FieldName=\"F2\"", "<field FieldName=\"F2\" PageNo=\"two\""),
       "PageNo of <field> is not a integer value"},
      {"unknown.vnx", QByteArray(Valid).replace("<field FieldName=\"F2\"", "<field FieldName=\"F2\" Colour=\"red\""),
       "unknown attribute Colour"},
      {"duplicate.vnx", QByteArray(Valid).replace("FieldName=\"F2\"", "FieldName=\"f1\""), "field f1 appears twice"},
      {"dtd.vnx", "<?xml version=\"1.0\"?>\n<!DOCTYPE x [<!ENTITY a \"aaaa\">]>\n<corvane-project format=\"1\"/>",
       "document type declaration"},
      {"version.vnx", "<corvane-project format=\"9\"/>", "unsupported format version"},
      {"trailing.vnx", Valid + "<corvane-project format=\"1\"/>", "Extra content"},
  };

  TModel M;
  ASSERT_TRUE(M.Open(Path("good.vnx"), false));
  M.Project()->Database()->Tables().Find("Orders")->Store(TblP_Caption, QStringLiteral("unsaved edit"));
  const auto Before = M.Project();
  for (const Case& C : Cases) {
    WriteAll(Path(C.Name), C.Data);
    EXPECT_FALSE(M.Open(Path(C.Name), true)) << C.Name;
    const QString E = M.LastError();
    EXPECT_TRUE(E.contains(Path(C.Name))) << E.toStdString();
    EXPECT_TRUE(E.contains(QStringLiteral("line "))) << E.toStdString();
    EXPECT_TRUE(E.contains(QString::fromLatin1(C.Reason))) << C.Name << ": " << E.toStdString();
    EXPECT_EQ(M.Project(), Before) << C.Name;
  }
  EXPECT_EQ(M.Project()->Database()->Tables().Find("Orders")->Text(TblP_Caption), "unsaved edit");
  EXPECT_TRUE(M.Modified());

  // A file that fails after its captions leaves an unmodified project unmodified.
  TModel Clean;
  ASSERT_TRUE(Clean.Open(Path("good.vnx"), false));
  Good.Project()->Language().SetTableCaption("en", "Orders", "TblCaption", "Orders (en)");
  ASSERT_TRUE(Good.Save(Path("captions.vnx")));
  WriteAll(Path("late.vnx"), ReadAll(Path("captions.vnx")).replace("</corvane-project>", "<bogus/></corvane-project>"));
  EXPECT_FALSE(Clean.Open(Path("late.vnx"), false));
  EXPECT_TRUE(Clean.LastError().contains("late.vnx")) << Clean.LastError().toStdString();
  EXPECT_FALSE(Clean.Modified());
}

TEST_F(PmFile, SiblingProductFilesCannotBeOpenedYet) {
  TModel M;
  for (const char* Ext : {"sbr", "dsr", "tsr", "drk", "tzk", "MLQ"}) {
    const QString F = Path(QStringLiteral("old.%1").arg(QString::fromLatin1(Ext)));
    WriteAll(F, "<x/>");
    EXPECT_FALSE(M.Open(F, true));
    EXPECT_TRUE(M.LastError().contains("cannot be opened yet")) << M.LastError().toStdString();
    EXPECT_TRUE(M.LastError().contains(F));
  }
  EXPECT_FALSE(M.IsProjectOpen());

  // Importing a sibling's project or its menu items fails the same way and changes nothing.
  pmtest::BuildTables(M, {"Orders"}, 1);
  const auto Before = M.Project();
  const QString F = Path("old.sbr");
  EXPECT_FALSE(M.ImportProject(F));
  EXPECT_TRUE(M.LastError().contains("cannot be imported yet") && M.LastError().contains(F)) << M.LastError().toStdString();
  EXPECT_FALSE(M.ImportRelatedMenu(F));
  EXPECT_TRUE(M.LastError().contains("menu items cannot be imported yet") && M.LastError().contains(F));
  EXPECT_FALSE(M.ImportRelatedMenu(Path("missing.sbr")));
  EXPECT_TRUE(M.LastError().contains("not found"));
  EXPECT_EQ(M.Project(), Before);
  EXPECT_EQ(M.Project()->Menus().Count(), 0);
}

// Saves as the given user in a child process (root writes into read-only folders, so a root
// run tries it as "nobody"); the child's LastError comes back through a pipe.
QString SaveAs(TModel& M, const QString& AFile, bool AAsNobody, bool& AOk) {
  int Pipe[2];
  if (pipe(Pipe) != 0) return QStringLiteral("pipe failed");
  const pid_t Child = fork();
  if (Child == 0) {
    close(Pipe[0]);
    if (AAsNobody && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    const bool Ok = M.Save(AFile);
    const QByteArray E = M.LastError().toUtf8();
    if (write(Pipe[1], E.constData(), E.size()) < 0) _exit(4);
    _exit(Ok ? 0 : 1);
  }
  close(Pipe[1]);
  QByteArray E;
  char Buf[512];
  for (ssize_t N; (N = read(Pipe[0], Buf, sizeof Buf)) > 0;) E.append(Buf, N);
  close(Pipe[0]);
  int Status = 0;
  waitpid(Child, &Status, 0);
  AOk = WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
  return QString::fromUtf8(E);
}

TEST_F(PmFile, SaveIntoAReadOnlyFolderFailsAndKeepsThePreviousFile) {
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 2);
  const QString Sub = Path("ro");
  ASSERT_TRUE(QDir().mkpath(Sub));
  const QString File = Sub + "/p.vnx";
  ASSERT_TRUE(M.Save(File));
  const QByteArray Before = ReadAll(File);
  const auto All = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                   QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
  ASSERT_TRUE(QFile::setPermissions(Dir.path(), All));
  ASSERT_TRUE(QFile::setPermissions(Sub, All & ~QFileDevice::WriteOwner));
  M.Project()->Store(PrjP_HtmlTitle, QStringLiteral("changed"));
  bool Ok = true;
  const QString Error = SaveAs(M, File, geteuid() == 0, Ok);
  EXPECT_FALSE(Ok);
  EXPECT_TRUE(Error.contains(File)) << Error.toStdString();
  EXPECT_EQ(ReadAll(File), Before);
  EXPECT_EQ(QDir(Sub).entryList(QDir::Files | QDir::Hidden).size(), 1);  // no temporary file left
  QFile::setPermissions(Sub, All);
}

TEST_F(PmFile, ASettingPutBackToItsSavedValueLeavesTheProjectUnmodified) {
  TModel M;
  ASSERT_TRUE(M.NewProject("shop"));
  ASSERT_TRUE(M.SetSetting("GenAll", true));
  EXPECT_TRUE(M.Modified());
  // The versioning save: the flag goes into the file as false and is put back afterwards.
  ASSERT_TRUE(M.SetSetting("GenAll", false));
  ASSERT_TRUE(M.Save(Path("shop.vnx")));
  ASSERT_TRUE(M.SetSetting("genall", true));
  EXPECT_TRUE(M.Modified());
  ASSERT_TRUE(M.SetSetting("GenAll", false));
  EXPECT_FALSE(M.Modified());
  // A setting of another type, or a new one, is a change; so is any other edit, whatever the
  // settings do afterwards.
  ASSERT_TRUE(M.SetSetting("GenAll", QStringLiteral("False")));
  EXPECT_TRUE(M.Modified());
  ASSERT_TRUE(M.SetSetting("GenAll", false));
  ASSERT_TRUE(M.SetSetting("Other", 1));
  EXPECT_TRUE(M.Modified());
  ASSERT_TRUE(M.Save(Path("shop.vnx")));
  M.Project()->Store(PrjP_Theme, QStringLiteral("blue"));
  ASSERT_TRUE(M.SetSetting("Other", 2));
  ASSERT_TRUE(M.SetSetting("Other", 1));
  EXPECT_TRUE(M.Modified());
  // Opening takes the file's settings as the saved ones.
  TModel Opened;
  ASSERT_TRUE(Opened.Open(Path("shop.vnx"), false));
  EXPECT_FALSE(Opened.Modified());
  ASSERT_TRUE(Opened.SetSetting("Other", 5));
  ASSERT_TRUE(Opened.SetSetting("Other", 1));
  EXPECT_FALSE(Opened.Modified());
}

TEST_F(PmFile, AnEmptyValueTakesASettingAwaySoAFlagSetAndTakenBackLeavesNoChange) {
  // A new project and an opened file that never held the flag: set for a run, taken away
  // afterwards, the project is as unchanged as before.
  TModel M;
  ASSERT_TRUE(M.NewProject("shop"));
  ASSERT_TRUE(M.SetSetting("GenAll", true));
  EXPECT_TRUE(M.Modified());
  ASSERT_TRUE(M.SetSetting("GenAll", QVariant()));
  EXPECT_FALSE(M.Modified());
  EXPECT_FALSE(M.GetSetting("genall").isValid());
  // Null is a value of its own: it stays, is saved and counts as a change.
  ASSERT_TRUE(M.SetSetting("GenAll", PmNull()));
  EXPECT_TRUE(M.Modified());
  ASSERT_TRUE(M.Save(Path("shop.vnx")));
  TModel Opened;
  ASSERT_TRUE(Opened.Open(Path("shop.vnx"), false));
  EXPECT_TRUE(PmIsNull(Opened.GetSetting("GenAll")));
  // Taking away a setting the file holds is a change.
  ASSERT_TRUE(Opened.SetSetting("GenAll", QVariant()));
  EXPECT_TRUE(Opened.Modified());
}

TEST_F(PmFile, ProjectLife) {
  TModel M;
  EXPECT_FALSE(M.IsProjectOpen());
  EXPECT_EQ(M.DatabaseCount(), 0);
  ASSERT_TRUE(M.NewProject("shop"));
  EXPECT_TRUE(M.IsProjectOpen());
  EXPECT_FALSE(M.Modified());
  const QString Id = M.Project()->Text(PrjP_ProjectId);
  EXPECT_TRUE(QRegularExpression("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$").match(Id).hasMatch()) << Id.toStdString();
  EXPECT_EQ(M.Project()->Text(PrjP_ProjectName), "shop");
  M.Project()->Store(PrjP_Theme, QStringLiteral("blue"));
  EXPECT_TRUE(M.Modified());
  ASSERT_TRUE(M.Save(Path("shop.vnx")));
  EXPECT_FALSE(M.Modified());
  M.ClearProject();
  EXPECT_FALSE(M.IsProjectOpen());
  EXPECT_FALSE(M.Modified());
  ASSERT_TRUE(M.Open(Path("shop.vnx"), true));
  EXPECT_EQ(M.Project()->Text(PrjP_ProjectId), Id);
  EXPECT_EQ(M.Project()->Text(PrjP_Theme), "blue");
  // A second new project gets an id of its own.
  M.NewProject("other");
  EXPECT_NE(M.Project()->Text(PrjP_ProjectId), Id);
}

TEST_F(PmFile, SettingsKeepTheirVariantTypesAndNullIsNotEmpty) {
  TModel M;
  M.NewProject("s");
  EXPECT_TRUE(M.SetSetting("Nothing", PmNull()));
  EXPECT_TRUE(M.SetSetting("Empty", QString("")));
  EXPECT_TRUE(M.SetSetting("On", true));
  EXPECT_TRUE(M.SetSetting("Size", 12));
  ASSERT_TRUE(M.Save(Path("s.vnx")));
  TModel O;
  ASSERT_TRUE(O.Open(Path("s.vnx"), true));
  EXPECT_TRUE(PmIsNull(O.GetSetting("NOTHING")));
  EXPECT_EQ(O.GetSetting("empty").metaType().id(), QMetaType::QString);
  EXPECT_EQ(O.GetSetting("empty").toString(), "");
  EXPECT_EQ(O.GetSetting("on"), QVariant(true));
  EXPECT_EQ(O.GetSetting("size").toInt(), 12);
  EXPECT_FALSE(O.GetSetting("missing").isValid());
}

}  // namespace

namespace {
// The format does not drift: a file of every kind written earlier reads and writes back to
// the same bytes.
TEST(PmFileFormat, TheStoredFixtureReadsAndWritesBackUnchanged) {
  qputenv("CORVANE_SECRET_STORE", "file");
  const QString Fixture = testsupport::Fixture("projectmodel/allkinds.vnx");
  TModel M;
  ASSERT_TRUE(M.Open(Fixture, false)) << M.LastError().toStdString();
  QTemporaryDir Dir;
  ASSERT_TRUE(M.Save(Dir.filePath("copy.vnx")));
  EXPECT_TRUE(ReadAll(Fixture) == ReadAll(Dir.filePath("copy.vnx")));
}
}  // namespace

namespace {
// Where a session bus runs but no keyring answers, passwords go to the secrets file, and
// quickly: the keyring is not asked again once it has failed.
TEST(PmSecrets, WithoutAKeyringServiceThePasswordsGoToTheSecretsFile) {
  QProcess Bus;
  Bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                            QStringLiteral("--print-address")});
  if (!Bus.waitForStarted(5000)) GTEST_SKIP() << "dbus-daemon is not there";
  ASSERT_TRUE(Bus.waitForReadyRead(5000));
  const QByteArray Address = Bus.readLine().trimmed();
  const QByteArray OldAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  qputenv("DBUS_SESSION_BUS_ADDRESS", Address);
  qunsetenv("CORVANE_SECRET_STORE");
  ASSERT_TRUE(TSecretStore::KeyringWanted());

  QTemporaryDir Dir;
  QElapsedTimer Clock;
  Clock.start();
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 1);
  M.Project()->Database()->Store(DbP_DbPWD, QStringLiteral("bus-s3cret"));
  ASSERT_TRUE(M.Save(Dir.filePath("k.vnx"))) << M.LastError().toStdString();
  TModel O;
  ASSERT_TRUE(O.Open(Dir.filePath("k.vnx"), false));
  EXPECT_EQ(O.Project()->Database()->Text(DbP_DbPWD), "bus-s3cret");
  EXPECT_TRUE(ReadAll(TSecretStore::FilePath()).contains("bus-s3cret"));
  EXPECT_FALSE(ReadAll(Dir.filePath("k.vnx")).contains("bus-s3cret"));
  EXPECT_LT(Clock.elapsed(), 20000);

  Bus.kill();
  Bus.waitForFinished();
  if (OldAddress.isEmpty()) qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  else qputenv("DBUS_SESSION_BUS_ADDRESS", OldAddress);
  qputenv("CORVANE_SECRET_STORE", "file");
}
}  // namespace
