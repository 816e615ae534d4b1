// Passwords are bound to what they open: a project file carrying another project's id that
// points elsewhere gets none, one pointing at the same target gets them, and entries of the
// earlier store (by project id alone, for no known target) go to no file.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <qt6keychain/keychain.h>
#include <functional>
#include <sys/stat.h>

#include "pmtesthelpers.h"
#include "projectmodel/core/tsecretstore.h"
#include "support/testsupport.h"

namespace {

using pmtest::ReadAll;
using pmtest::WriteAll;

// The secrets a project came back with (as std::string, for readable failures).
struct TSeen {
  std::string Smtp, Admin, DbPwd, DbConn, LinkPwd, LinkConn;
};

enum TWhich : unsigned { Smtp = 1, Admin = 2, Db = 4, Link = 8 };

const TSeen Typed = {"smtp-pw", "admin-pw", "db-pw", "Driver={};Server=127.0.0.1;Port=5432;Database=shop;Uid=app;Pwd=db-pw",
                     "link-pw", "Driver={};Server=127.0.0.1;Port=3306;Database=crm;Uid=crm;Pwd=link-pw"};

class PmSecretBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    qputenv("CORVANE_SECRET_STORE", "file");
  }
  QString Path(const QString& AName) const { return Dir.filePath(AName); }

  // A project with every kind of secret, saved as "p.vnx".
  void SaveProject() {
    TModel M;
    pmtest::BuildTables(M, {"Orders"}, 1);
    const auto P = M.Project();
    P->Store(PrjP_SMTPServer, QStringLiteral("smtp.example.test"));
    P->Store(PrjP_SMTPServerPort, qlonglong(587));
    P->Store(PrjP_SMTPServerUsername, QStringLiteral("mailer"));
    P->Store(PrjP_SMTPServerPassword, QString::fromStdString(Typed.Smtp));
    P->Store(PrjP_AdminLogin, QStringLiteral("admin"));
    P->Store(PrjP_ProjectFolder, QStringLiteral("/srv/site/"));
    P->Store(PrjP_AdminPassword, QString::fromStdString(Typed.Admin));
    TZKConnectionValues V;
    V.DbType = "PostgreSQL";
    V.DbHost = "127.0.0.1";
    V.DbPort = "5432";
    V.DbName = "shop";
    V.DbUID = "app";
    V.DbPWD = QString::fromStdString(Typed.DbPwd);
    V.DbConnStr = QString::fromStdString(Typed.DbConn);
    V.StoreInto(*P->Database());
    V.DbType = "MySQL";
    V.DbPort = "3306";
    V.DbName = V.DbUID = "crm";
    V.DbPWD = QString::fromStdString(Typed.LinkPwd);
    V.DbConnStr = QString::fromStdString(Typed.LinkConn);
    LinkId = M.AddLinkDatabase(V);
    ASSERT_TRUE(M.Save(Path("p.vnx"))) << M.LastError().toStdString();
    ProjectId = P->Text(PrjP_ProjectId);
    Saved = ReadAll(Path("p.vnx"));
  }

  TSeen Open(const QString& AFile) {
    TModel M;
    EXPECT_TRUE(M.Open(AFile, false)) << M.LastError().toStdString();
    const auto P = M.Project();
    const auto L = P->LinkDatabases().Find(LinkId);
    if (!P->Database() || !L) return {};
    return {P->Text(PrjP_SMTPServerPassword).toStdString(), P->Text(PrjP_AdminPassword).toStdString(),
            P->Database()->Text(DbP_DbPWD).toStdString(), P->Database()->Text(DbP_DbConnStr).toStdString(),
            L->Text(LdbP_DbPWD).toStdString(), L->Text(LdbP_DbConnStr).toStdString()};
  }

  QTemporaryDir Dir;
  QString ProjectId, LinkId;
  QByteArray Saved;
};

// The saved file with one element's start tag changed.
QByteArray Changed(const QByteArray& AFile, const char* AElement, const char* AFrom, const char* ATo) {
  const QByteArray Tag = QByteArray("<") + AElement + " ";
  const int Start = AFile.indexOf(Tag);
  const int End = AFile.indexOf('>', Start);
  if (Start < 0 || End < 0) return {};
  QByteArray Element = AFile.mid(Start, End - Start);
  if (!Element.contains(AFrom)) return {};
  Element.replace(AFrom, ATo);
  return AFile.left(Start) + Element + AFile.mid(End);
}

TEST_F(PmSecretBinding, AProjectPointingElsewhereGetsNoPasswordAndOnePointingAtTheSameTargetDoes) {
  SaveProject();
  struct Case {
    const char* Name;
    const char* Element;
    const char* From;
    const char* To;
    unsigned Lost;
  };
  const QList<Case> Cases = {
      {"same target, another file", "database", "DbHost=\"127.0.0.1\"", "DbHost=\"127.0.0.1\"", 0},
      {"another schema only", "database", "DbHost=", "DbSchema=\"other\" DbHost=", 0},
      {"database host", "database", "DbHost=\"127.0.0.1\"", "DbHost=\"db.invalid\"", Db},
      {"database port", "database", "DbPort=\"5432\"", "DbPort=\"5433\"", Db},
      {"database name", "database", "DbName=\"shop\"", "DbName=\"shop2\"", Db},
      {"database user", "database", "DbUID=\"app\"", "DbUID=\"postgres\"", Db},
      {"database kind", "database", "DbType=\"PostgreSQL\"", "DbType=\"MySQL\"", Db},
      {"database file", "database", "DbHost=", "DbPhyPath=\"/tmp/other.db\" DbHost=", Db},
      {"connection method", "database", "DbHost=", "DbConnectMethod=\"URL\" DbHost=", Db},
      {"linked host", "linkdatabase", "DbHost=\"127.0.0.1\"", "DbHost=\"db.invalid\"", Link},
      {"linked port", "linkdatabase", "DbPort=\"3306\"", "DbPort=\"3307\"", Link},
      {"linked database", "linkdatabase", "DbName=\"crm\"", "DbName=\"crm2\"", Link},
      {"linked user", "linkdatabase", "DbUID=\"crm\"", "DbUID=\"root\"", Link},
      {"linked kind", "linkdatabase", "DbType=\"MySQL\"", "DbType=\"ODBC\"", Link},
      {"linked system id", "linkdatabase", "DbHost=", "DbSID=\"ORCL\" DbHost=", Link},
      {"linked address", "linkdatabase", "DbHost=", "Url=\"http://db.invalid/\" DbHost=", Link},
      {"mail server", "corvane-project", "SMTPServer=\"smtp.example.test\"", "SMTPServer=\"mail.invalid\"", Smtp},
      {"mail port", "corvane-project", "SMTPServerPort=\"587\"", "SMTPServerPort=\"25\"", Smtp},
      {"mail user", "corvane-project", "SMTPServerUsername=\"mailer\"", "SMTPServerUsername=\"other\"", Smtp},
      {"administrator", "corvane-project", "AdminLogin=\"admin\"", "AdminLogin=\"root\"", Admin},
      {"site folder", "corvane-project", "ProjectFolder=\"/srv/site/\"", "ProjectFolder=\"/tmp/elsewhere/\"", Admin},
  };
  for (const Case& C : Cases) {
    const QByteArray File = Changed(Saved, C.Element, C.From, C.To);
    ASSERT_FALSE(File.isEmpty()) << C.Name;
    ASSERT_TRUE(File.contains(ProjectId.toUtf8())) << C.Name;
    const QString Copy = Path(QStringLiteral("copy.vnx"));
    WriteAll(Copy, File);
    const TSeen S = Open(Copy);
    EXPECT_EQ(S.Smtp, C.Lost & Smtp ? "" : Typed.Smtp) << C.Name;
    EXPECT_EQ(S.Admin, C.Lost & Admin ? "" : Typed.Admin) << C.Name;
    EXPECT_EQ(S.DbPwd, C.Lost & Db ? "" : Typed.DbPwd) << C.Name;
    EXPECT_EQ(S.DbConn, C.Lost & Db ? "" : Typed.DbConn) << C.Name;
    EXPECT_EQ(S.LinkPwd, C.Lost & Link ? "" : Typed.LinkPwd) << C.Name;
    EXPECT_EQ(S.LinkConn, C.Lost & Link ? "" : Typed.LinkConn) << C.Name;
  }

  // A connection string the file carries itself names where the password would go: the
  // values alone do not bring the password to it.
  const QByteArray Carried = "Driver={};Server=db.invalid;Database=shop;Uid=app";
  WriteAll(Path("carried.vnx"), Changed(Saved, "database", "DbHost=", "DbConnStr=\"" + Carried + "\" DbHost="));
  const TSeen S = Open(Path("carried.vnx"));
  EXPECT_EQ(S.DbPwd, "");
  EXPECT_EQ(S.DbConn, Carried.toStdString());
  EXPECT_EQ(S.LinkPwd, Typed.LinkPwd);

  // Opening those files took nothing from the project they copied.
  const TSeen Original = Open(Path("p.vnx"));
  EXPECT_EQ(Original.DbPwd, Typed.DbPwd);
  EXPECT_EQ(Original.DbConn, Typed.DbConn);
  EXPECT_EQ(Original.Smtp, Typed.Smtp);
  EXPECT_EQ(Original.Admin, Typed.Admin);
  EXPECT_EQ(Original.LinkPwd, Typed.LinkPwd);
}

TEST_F(PmSecretBinding, ASavedProjectThatNowPointsElsewhereKeepsBothPasswords) {
  SaveProject();
  // The user points a copy at another server and types its password there.
  TModel M;
  ASSERT_TRUE(M.Open(Path("p.vnx"), false));
  M.Project()->Database()->Store(DbP_DbHost, QStringLiteral("db2.invalid"));
  M.Project()->Database()->Store(DbP_DbPWD, QStringLiteral("other-pw"));
  ASSERT_TRUE(M.Save(Path("copy.vnx"))) << M.LastError().toStdString();
  EXPECT_EQ(Open(Path("copy.vnx")).DbPwd, "other-pw");
  EXPECT_EQ(Open(Path("p.vnx")).DbPwd, Typed.DbPwd);
  // Clearing a password removes it for where the project points, and only there.
  ASSERT_TRUE(M.Open(Path("copy.vnx"), false));
  M.Project()->Database()->Store(DbP_DbPWD, QString());
  ASSERT_TRUE(M.Save(Path("copy.vnx")));
  EXPECT_FALSE(ReadAll(TSecretStore::FilePath()).contains("other-pw"));
  EXPECT_EQ(Open(Path("copy.vnx")).DbPwd, "");
  EXPECT_EQ(Open(Path("p.vnx")).DbPwd, Typed.DbPwd);
}

TEST_F(PmSecretBinding, ReloadTakesThePasswordsAnotherInstanceSavedButKeepsOnesChangedHere) {
  SaveProject();
  TModel Here;
  ASSERT_TRUE(Here.Open(Path("p.vnx"), false));
  const auto P = Here.Project();
  const auto L = P->LinkDatabases().Find(LinkId);
  ASSERT_TRUE(P->Database() && L);
  P->Store(PrjP_AdminPassword, QStringLiteral("typed-here"));  // not saved yet
  ASSERT_TRUE(Here.Modified());
  // Another instance with the same project changes the passwords and saves; one it clears.
  {
    TModel There;
    ASSERT_TRUE(There.Open(Path("p.vnx"), false));
    There.Project()->Database()->Store(DbP_DbPWD, QStringLiteral("new-db-pw"));
    There.Project()->Store(PrjP_AdminPassword, QStringLiteral("admin-there"));
    There.Project()->LinkDatabases().Find(LinkId)->Store(LdbP_DbPWD, QStringLiteral("new-link-pw"));
    There.Project()->Store(PrjP_SMTPServerPassword, QString());
    ASSERT_TRUE(There.Save(Path("p.vnx"))) << There.LastError().toStdString();
  }
  EXPECT_EQ(P->Database()->Text(DbP_DbPWD).toStdString(), Typed.DbPwd);  // until the program returns
  Here.SetSetting(QString(), 1);
  ASSERT_FALSE(Here.LastError().isEmpty());
  Here.Reload();
  EXPECT_TRUE(Here.LastError().isEmpty());  // an operation of its own
  EXPECT_EQ(P->Database()->Text(DbP_DbPWD).toStdString(), "new-db-pw");
  EXPECT_EQ(L->Text(LdbP_DbPWD).toStdString(), "new-link-pw");
  EXPECT_EQ(P->Text(PrjP_AdminPassword).toStdString(), "typed-here");
  EXPECT_EQ(P->Text(PrjP_SMTPServerPassword).toStdString(), Typed.Smtp);  // its entry went away
  EXPECT_EQ(P->Database()->Text(DbP_DbConnStr).toStdString(), Typed.DbConn);

  // Saved here, the project's own passwords are what the store holds and what a later
  // reload compares with.
  ASSERT_TRUE(Here.Save(Path("p.vnx")));
  EXPECT_FALSE(Here.Modified());
  EXPECT_EQ(Open(Path("p.vnx")).Admin, "typed-here");
  {
    TModel There;
    ASSERT_TRUE(There.Open(Path("p.vnx"), false));
    There.Project()->Store(PrjP_AdminPassword, QStringLiteral("admin-later"));
    ASSERT_TRUE(There.Save(Path("p.vnx")));
  }
  Here.Reload();
  EXPECT_EQ(P->Text(PrjP_AdminPassword).toStdString(), "admin-later");
  EXPECT_FALSE(Here.Modified());  // taking the stored password is no change to save

  // A project pointed elsewhere since is bound elsewhere: nothing is taken for it.
  P->Database()->Store(DbP_DbHost, QStringLiteral("db2.invalid"));
  {
    TModel There;
    ASSERT_TRUE(There.Open(Path("p.vnx"), false));
    There.Project()->Database()->Store(DbP_DbPWD, QStringLiteral("pw-for-the-old-host"));
    ASSERT_TRUE(There.Save(Path("p.vnx")));
  }
  Here.Reload();
  EXPECT_EQ(P->Database()->Text(DbP_DbPWD).toStdString(), "new-db-pw");

  // A project never saved has no stored passwords to follow.
  Here.NewProject(QStringLiteral("fresh"));
  Here.Reload();
  EXPECT_TRUE(Here.LastError().isEmpty());
}

TEST_F(PmSecretBinding, AnEntryOfTheEarlierStoreGoesToNoFileAndIsDroppedWithAWarning) {
  SaveProject();
  // The store as earlier versions left it: by project id and slot alone, saying nothing of
  // the server each was for.
  QJsonObject Old;
  Old.insert(QStringLiteral("database/DbPWD"), QStringLiteral("old-db-pw"));
  Old.insert(QStringLiteral("project/SMTPServerPassword"), QStringLiteral("old-smtp-pw"));
  Old.insert(QStringLiteral("linkdatabase/%1/DbPWD").arg(LinkId), QStringLiteral("old-link-pw"));
  QJsonObject All;
  All.insert(ProjectId, Old);
  WriteAll(TSecretStore::FilePath(), QJsonDocument(All).toJson());
  // A file with the same id pointing at another server: the first to open, it would have
  // taken the earlier database password to db.invalid.
  const QString Elsewhere = Path("elsewhere.vnx");
  WriteAll(Elsewhere, Changed(Saved, "database", "DbHost=\"127.0.0.1\"", "DbHost=\"db.invalid\""));

  TModel M;
  ASSERT_TRUE(M.Open(Elsewhere, false)) << M.LastError().toStdString();
  EXPECT_EQ(M.Project()->Database()->Text(DbP_DbPWD), "");
  EXPECT_EQ(M.Project()->Text(PrjP_SMTPServerPassword), "");
  EXPECT_EQ(M.LastWarning(), QStringLiteral("Passwords an earlier version stored for this project (project/SMTPServerPassword, "
                                            "database/DbPWD, linkdatabase/%1/DbPWD) do not say which server they are for; "
                                            "they were removed instead of being used. Enter them again and save the project.")
                                 .arg(LinkId));
  EXPECT_FALSE(QJsonDocument::fromJson(ReadAll(TSecretStore::FilePath())).object().contains(ProjectId));
  // The project's own file gets none of them either, and hears of them no more.
  ASSERT_TRUE(M.Open(Path("p.vnx"), false));
  EXPECT_EQ(M.LastWarning(), "");
  const TSeen S = Open(Path("p.vnx"));
  EXPECT_EQ(S.DbPwd, "");
  EXPECT_EQ(S.Smtp, "");
  EXPECT_EQ(S.LinkPwd, "");
}

// A password whose bound values are all empty (a mail account or administrator not named
// yet) names nothing of its own; any file with the project's id would get it.
TEST_F(PmSecretBinding, APasswordBoundToNoValuesIsBoundToItsProjectFile) {
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 1);
  M.Project()->Store(PrjP_SMTPServerPassword, QStringLiteral("smtp-pw"));
  M.Project()->Store(PrjP_AdminPassword, QStringLiteral("admin-pw"));
  ASSERT_TRUE(M.Save(Path("p.vnx"))) << M.LastError().toStdString();
  WriteAll(Path("copy.vnx"), ReadAll(Path("p.vnx")));
  for (const QString& F : {Path("copy.vnx"), Path("p.vnx")}) {
    SCOPED_TRACE(F.toStdString());
    TModel Opened;
    ASSERT_TRUE(Opened.Open(F, false)) << Opened.LastError().toStdString();
    const bool Own = F == Path("p.vnx");
    EXPECT_EQ(Opened.Project()->Text(PrjP_SMTPServerPassword), Own ? "smtp-pw" : "");
    EXPECT_EQ(Opened.Project()->Text(PrjP_AdminPassword), Own ? "admin-pw" : "");
  }
}

// What another user may put in the secrets file's place, or the folder it is in: the secrets
// are neither read from it nor written to it (nor to what a link names), a save stops before
// the project file, and an open neither hangs nor fails.
TEST_F(PmSecretBinding, ASecretsFileThatIsALinkAFifoOrNotTheUsersIsRefused) {
  const testsupport::AnotherUser Other = testsupport::OtherUser();
  struct Case {
    const char* Name;
    bool OtherUser;
    std::function<void(const QString& AFile, const QString& AElsewhere)> Plant;
    const char* Reason;
  };
  const Case Cases[] = {
      {"link to a file", false,
       [](const QString& AFile, const QString& AElsewhere) {
         WriteAll(AElsewhere + "/victim", "{}");
         ASSERT_TRUE(QFile::link(AElsewhere + "/victim", AFile));
       },
       "it is a symbolic link, which is not followed"},
      {"dangling link", false,
       [](const QString& AFile, const QString& AElsewhere) { ASSERT_TRUE(QFile::link(AElsewhere + "/victim", AFile)); },
       "it is a symbolic link, which is not followed"},
      {"fifo", false, [](const QString& AFile, const QString&) { ASSERT_EQ(::mkfifo(QFile::encodeName(AFile).constData(), 0600), 0); },
       "it is not a regular file"},
      {"folder others may write", false,
       [](const QString& AFile, const QString&) {
         WriteAll(AFile, "{}");
         ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(AFile).path()).constData(), 0777), 0);
       },
       "may be written by others than its owner (mode 0777)"},
      {"another user's file", true,
       [&](const QString& AFile, const QString&) {
         WriteAll(AFile, "{}");
         ASSERT_TRUE(testsupport::GiveTo(AFile, Other.Uid));
       },
       "it belongs to another user (uid 65534)"},
  };
  const QByteArray OldRegistryDir = qgetenv("CORVANE_REGISTRY_DIR");
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    if (C.OtherUser && !testsupport::HasOtherUser(Other)) continue;
    QTemporaryDir Config, Elsewhere;
    ASSERT_TRUE(QDir().mkdir(Config.filePath("corvane")));
    qputenv("CORVANE_REGISTRY_DIR", QFile::encodeName(Config.filePath("corvane")));
    const QString Secrets = TSecretStore::FilePath();
    ASSERT_TRUE(Secrets.startsWith(Config.path()));
    C.Plant(Secrets, Elsewhere.path());
    const QByteArray Victim = ReadAll(Elsewhere.filePath("victim"));

    TModel M;
    pmtest::BuildTables(M, {"Orders"}, 1);
    M.Project()->Database()->Store(DbP_DbPWD, QStringLiteral("s3cret"));
    EXPECT_FALSE(M.Save(Path("p.vnx")));
    EXPECT_TRUE(M.LastError().startsWith(QStringLiteral("Cannot save %1: its passwords cannot be stored: Cannot read %2: ")
                                             .arg(Path("p.vnx"), Secrets)))
        << M.LastError().toStdString();
    EXPECT_TRUE(M.LastError().contains(QString::fromLatin1(C.Reason))) << M.LastError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path("p.vnx")));
    EXPECT_EQ(ReadAll(Elsewhere.filePath("victim")), Victim);
    EXPECT_EQ(QDir(Elsewhere.path()).entryList(QDir::Files).size(), Victim.isEmpty() ? 0 : 1);

    qputenv("CORVANE_REGISTRY_DIR", OldRegistryDir);
    ASSERT_TRUE(M.Save(Path("p.vnx"))) << M.LastError().toStdString();
    qputenv("CORVANE_REGISTRY_DIR", QFile::encodeName(Config.filePath("corvane")));
    TModel Opened;
    ASSERT_TRUE(Opened.Open(Path("p.vnx"), false)) << Opened.LastError().toStdString();
    EXPECT_TRUE(Opened.LastWarning().startsWith("The project's passwords were not read. Cannot read " + Secrets + ": "))
        << Opened.LastWarning().toStdString();
    EXPECT_TRUE(Opened.LastWarning().contains(QString::fromLatin1(C.Reason))) << Opened.LastWarning().toStdString();
    EXPECT_EQ(Opened.Project()->Database()->Text(DbP_DbPWD), "");
    qputenv("CORVANE_REGISTRY_DIR", OldRegistryDir);
    QFile::remove(Path("p.vnx"));
  }
}

// The keyring path, on a real Secret Service (gnome-keyring) of the test's own bus: the
// binding and the drop of an earlier entry work there as in the file, and the file holds
// nothing.
class PmSecretKeyring : public PmSecretBinding {
 protected:
  void TearDown() override {
    for (QProcess* P : {&Keyring, &Bus}) {
      P->kill();
      P->waitForFinished();
    }
    if (OldAddress.isEmpty()) qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else qputenv("DBUS_SESSION_BUS_ADDRESS", OldAddress);
    qputenv("CORVANE_SECRET_STORE", "file");
  }

  // False when no keyring can be had here.
  bool StartKeyring() {
    BusAddress = pmtest::StartPrivateBus(Bus, Home.path());
    if (BusAddress.isEmpty()) return false;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(BusAddress));
    Env.insert(QStringLiteral("HOME"), Home.path());
    Env.insert(QStringLiteral("XDG_DATA_HOME"), Home.filePath(QStringLiteral("data")));
    Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Home.path());
    Keyring.setProcessEnvironment(Env);
    // --unlock takes the login keyring's password from standard input, creating the keyring.
    Keyring.start(QStringLiteral("gnome-keyring-daemon"),
                  {QStringLiteral("--foreground"), QStringLiteral("--components=secrets"), QStringLiteral("--unlock")});
    if (!Keyring.waitForStarted(5000)) return false;
    Keyring.write("test");
    Keyring.waitForBytesWritten(5000);
    Keyring.closeWriteChannel();
    // The keyring must own its name before the first question: the store stops asking a
    // keyring that failed to answer.
    QElapsedTimer Clock;
    Clock.start();
    while (Clock.elapsed() < 10000) {
      QProcess Ask;
      Ask.setProcessEnvironment(Env);
      Ask.start(QStringLiteral("dbus-send"), {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                              QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                              QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                                              QStringLiteral("string:org.freedesktop.secrets")});
      if (Ask.waitForFinished(5000) && Ask.readAll().contains("boolean true")) {
        OldAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", BusAddress);
        qunsetenv("CORVANE_SECRET_STORE");
        return true;
      }
      QThread::msleep(50);
    }
    return false;
  }

  QTemporaryDir Home;
  QProcess Bus, Keyring;
  QByteArray BusAddress, OldAddress;
};

TEST_F(PmSecretKeyring, BoundSecretsAndTheDropOfAnEarlierEntryWorkInTheKeyring) {
  if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty()) {
    if (testsupport::InCI()) FAIL() << "gnome-keyring is not installed (CI requires it)";
    GTEST_SKIP() << "gnome-keyring is not installed";
  }
  ASSERT_TRUE(StartKeyring()) << Keyring.readAllStandardError().toStdString();
  if (!TSecretStore::KeyringWanted()) {
    if (testsupport::InCI()) FAIL() << "the keyring was given up earlier in this process";
    GTEST_SKIP() << "an earlier test of this process gave up on the keyring; run this one alone";
  }
  SaveProject();
  EXPECT_FALSE(ReadAll(TSecretStore::FilePath()).contains("db-pw"));
  EXPECT_FALSE(ReadAll(TSecretStore::FilePath()).contains("smtp-pw"));
  TSeen S = Open(Path("p.vnx"));
  EXPECT_EQ(S.DbPwd, Typed.DbPwd);
  EXPECT_EQ(S.Smtp, Typed.Smtp);
  EXPECT_EQ(S.LinkConn, Typed.LinkConn);
  const QString Elsewhere = Path("elsewhere.vnx");
  WriteAll(Elsewhere, Changed(Saved, "database", "DbHost=\"127.0.0.1\"", "DbHost=\"db.invalid\""));
  S = Open(Elsewhere);
  EXPECT_EQ(S.DbPwd, "");
  EXPECT_EQ(S.Smtp, Typed.Smtp);

  // An entry as earlier versions wrote it into the keyring: under the project id and slot.
  const TSecretBinding Db = {ProjectId, QStringLiteral("database/DbPWD"), {}};
  QKeychain::WritePasswordJob Job(QStringLiteral("Corvane project"));
  Job.setAutoDelete(false);
  Job.setKey(ProjectId + QStringLiteral("/database/DbPWD"));
  Job.setTextData(QStringLiteral("old-db-pw"));
  QEventLoop Loop;
  QObject::connect(&Job, &QKeychain::Job::finished, &Loop, &QEventLoop::quit);
  Job.start();
  Loop.exec();
  ASSERT_EQ(Job.error(), QKeychain::NoError) << Job.errorString().toStdString();
  ASSERT_EQ(TSecretStore::ReadUnbound(Db), "old-db-pw");
  // A file pointing at a server it has no bound password for: the earlier entry, which may
  // have been for any server, is not handed to it but dropped.
  WriteAll(Path("moved.vnx"), Changed(Saved, "database", "DbPort=\"5432\"", "DbPort=\"6432\""));
  TModel Moved;
  ASSERT_TRUE(Moved.Open(Path("moved.vnx"), false)) << Moved.LastError().toStdString();
  EXPECT_EQ(Moved.Project()->Database()->Text(DbP_DbPWD), "");
  EXPECT_TRUE(Moved.LastWarning().contains("(database/DbPWD)")) << Moved.LastWarning().toStdString();
  EXPECT_EQ(TSecretStore::ReadUnbound(Db), "");
  EXPECT_EQ(Open(Elsewhere).DbPwd, "");
  EXPECT_EQ(Open(Path("p.vnx")).DbPwd, Typed.DbPwd);
  EXPECT_FALSE(ReadAll(TSecretStore::FilePath()).contains("old-db-pw"));
}

}  // namespace
