// Saving where the disk is full or the saving process is killed midway.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

#include "libs/platform/files/tatomicfile.h"
#include "pmtesthelpers.h"
#include "projectmodel/core/tsecretstore.h"
#include "projectmodel/core/tvnxfile.h"
#include "support/testsupport.h"

namespace {

const char* const kFull = "No space left on device";

using testsupport::ReadAll;
using testsupport::WriteAll;

// The temporary files of writers under AFolder, with its sub-folders.
QStringList Temporaries(const QString& AFolder) {
  QStringList Result;
  QDirIterator It(AFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (It.hasNext()) {
    It.next();
    if (TAtomicFile::IsTemporaryName(It.fileName())) Result.append(It.filePath());
  }
  return Result;
}

// Bytes of the project file M would write now.
qsizetype FileSize(TModel& M) {
  QByteArray Data;
  QString Error;
  EXPECT_TRUE(TVnxFile::Write(*M.Project(), Data, Error)) << Error.toStdString();
  return Data.size();
}

class PmDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    qputenv("CORVANE_SECRET_STORE", "file");
    FOldRegistryDir = qgetenv("CORVANE_REGISTRY_DIR");
    TModel::SetBackupLimitSource([] { return 50; });
  }
  void TearDown() override {
    TModel::SetBackupLimitSource({});
    qputenv("CORVANE_REGISTRY_DIR", FOldRegistryDir);
  }
  QTemporaryDir Dir;
  QByteArray FOldRegistryDir;
};

TEST_F(PmDisk, ASaveOnAFullDiskFailsNamingTheCauseAndKeepsTheFile) {
  testsupport::SmallFileSystem Fs(96);
  REQUIRE_SMALL_FILE_SYSTEM(Fs);
  TModel M;
  pmtest::BuildTables(M, {"Orders", "Customers"}, 4);
  const QString File = Fs.Path() + "/shop.vnx";
  ASSERT_TRUE(M.Save(File)) << M.LastError().toStdString();
  const QByteArray Old = ReadAll(File);
  M.Project()->Store(PrjP_HtmlTitle, QStringLiteral("changed"));
  Fs.Fill();

  EXPECT_FALSE(M.Save(File));
  EXPECT_TRUE(M.LastError().contains(File)) << M.LastError().toStdString();
  EXPECT_TRUE(M.LastError().contains(kFull)) << M.LastError().toStdString();
  EXPECT_EQ(M.LastWarning(), "");  // no history copy was tried for a save that failed
  EXPECT_TRUE(M.Modified());
  EXPECT_EQ(ReadAll(File), Old);
  EXPECT_EQ(Temporaries(Fs.Path()), QStringList());
  EXPECT_TRUE(QDir(Fs.Path() + "/History").entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Room for the copy of the earlier, small version but not for the new one: the history gets
// no copy of a version that was not replaced.
TEST_F(PmDisk, ASaveThatFailsOnANearlyFullDiskAddsNoHistoryCopy) {
  testsupport::SmallFileSystem Fs(128);
  REQUIRE_SMALL_FILE_SYSTEM(Fs);
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 1);
  const QString File = Fs.Path() + "/shop.vnx";
  ASSERT_TRUE(M.Save(File)) << M.LastError().toStdString();
  const QByteArray Old = ReadAll(File);
  for (int I = 0; I < 100; ++I) {
    const auto T = M.Project()->Database()->AddTable(QStringLiteral("T%1").arg(I), QStringLiteral("TABLE"));
    for (int F = 0; F < 5; ++F) T->AddField(QStringLiteral("F%1").arg(F));
  }
  ASSERT_LT(Old.size(), 4096);
  ASSERT_GT(FileSize(M), 5 * 4096);
  Fs.Fill(3);

  EXPECT_FALSE(M.Save(File));
  EXPECT_TRUE(M.LastError().contains(kFull)) << M.LastError().toStdString();
  EXPECT_EQ(ReadAll(File), Old);
  EXPECT_TRUE(QDir(Fs.Path() + "/History").entryList(QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_EQ(Temporaries(Fs.Path()), QStringList());
  // With room again, the save keeps the earlier version as it should.
  QFile::remove(Fs.Path() + "/filler");
  ASSERT_TRUE(M.Save(File)) << M.LastError().toStdString();
  const QStringList Kept = QDir(Fs.Path() + "/History").entryList(QDir::Files);
  ASSERT_EQ(Kept.size(), 1);
  EXPECT_EQ(ReadAll(Fs.Path() + "/History/" + Kept.first()), Old);
}

// The passwords are written before the file; when the file then cannot be written, the store
// holds again what the file on disk stands for.
TEST_F(PmDisk, ASaveWhoseFileFailsPutsTheEarlierPasswordsBack) {
  testsupport::SmallFileSystem Fs(96);
  REQUIRE_SMALL_FILE_SYSTEM(Fs);
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 1);
  M.Project()->Store(PrjP_AdminLogin, QStringLiteral("admin"));
  M.Project()->Database()->Store(DbP_DbPWD, QStringLiteral("first-s3cret"));
  const QString File = Fs.Path() + "/shop.vnx";
  ASSERT_TRUE(M.Save(File)) << M.LastError().toStdString();
  const QByteArray Old = ReadAll(File);
  const QByteArray OldSecrets = ReadAll(TSecretStore::FilePath());
  ASSERT_TRUE(OldSecrets.contains("first-s3cret"));
  M.Project()->Database()->Store(DbP_DbPWD, QStringLiteral("second-s3cret"));
  M.Project()->Store(PrjP_AdminPassword, QStringLiteral("new-admin-pw"));  // none stored before
  Fs.Fill();

  EXPECT_FALSE(M.Save(File));
  EXPECT_TRUE(M.LastError().contains(kFull)) << M.LastError().toStdString();
  EXPECT_EQ(ReadAll(File), Old);
  EXPECT_EQ(ReadAll(TSecretStore::FilePath()), OldSecrets);
  TModel Again;
  ASSERT_TRUE(Again.Open(File, false)) << Again.LastError().toStdString();
  EXPECT_EQ(Again.Project()->Database()->Text(DbP_DbPWD), "first-s3cret");
  EXPECT_EQ(Again.Project()->Text(PrjP_AdminPassword), "");

  // A file that cannot be made at all (its folder is a file) fails the same way; with room
  // again the new passwords are kept.
  EXPECT_FALSE(M.Save(File + "/inside.vnx"));
  EXPECT_EQ(ReadAll(TSecretStore::FilePath()), OldSecrets);
  QFile::remove(Fs.Path() + "/filler");
  ASSERT_TRUE(M.Save(File)) << M.LastError().toStdString();
  TModel Third;
  ASSERT_TRUE(Third.Open(File, false));
  EXPECT_EQ(Third.Project()->Database()->Text(DbP_DbPWD), "second-s3cret");
  EXPECT_EQ(Third.Project()->Text(PrjP_AdminPassword), "new-admin-pw");
}

TEST_F(PmDisk, TheSecretsFileOnAFullDiskKeepsEveryStoredPassword) {
  testsupport::SmallFileSystem Fs(64);
  REQUIRE_SMALL_FILE_SYSTEM(Fs);
  qputenv("CORVANE_REGISTRY_DIR", QFile::encodeName(Fs.Path() + "/config"));
  TModel Other, M;
  for (TModel* P : {&Other, &M}) pmtest::BuildTables(*P, {"Orders"}, 1);
  Other.Project()->Database()->Store(DbP_DbPWD, QStringLiteral("other-s3cret"));
  ASSERT_TRUE(Other.Save(Dir.filePath("other.vnx"))) << Other.LastError().toStdString();
  M.Project()->Database()->Store(DbP_DbPWD, QStringLiteral("first-s3cret"));
  ASSERT_TRUE(M.Save(Dir.filePath("shop.vnx"))) << M.LastError().toStdString();
  const QString Secrets = TSecretStore::FilePath();
  ASSERT_TRUE(Secrets.startsWith(Fs.Path()));
  const QByteArray Old = ReadAll(Secrets);
  ASSERT_TRUE(Old.contains("other-s3cret"));
  Fs.Fill();

  M.Project()->Database()->Store(DbP_DbPWD, QStringLiteral("second-s3cret"));
  EXPECT_FALSE(M.Save(Dir.filePath("shop.vnx")));
  EXPECT_TRUE(M.LastError().contains(Secrets)) << M.LastError().toStdString();
  EXPECT_TRUE(M.LastError().contains(kFull)) << M.LastError().toStdString();
  EXPECT_EQ(ReadAll(Secrets), Old);
  EXPECT_EQ(Temporaries(Fs.Path()), QStringList());
  TModel Again;
  ASSERT_TRUE(Again.Open(Dir.filePath("other.vnx"), false));
  EXPECT_EQ(Again.Project()->Database()->Text(DbP_DbPWD), "other-s3cret");
}

TEST_F(PmDisk, TemporaryFilesOfAKilledSaveGoWithTheNextOpenOrSave) {
  TModel M;
  pmtest::BuildTables(M, {"Orders", "Customers"}, 4);
  const QString File = Dir.filePath("shop.vnx");
  ASSERT_TRUE(M.Save(File)) << M.LastError().toStdString();
  const QByteArray Saved = ReadAll(File);
  // Killed while writing the project itself, and while writing its history copy (the new
  // version is small enough to be written whole, the earlier one is not).
  TModel Small;
  Small.NewProject(QStringLiteral("shop"));
  const qsizetype SmallSize = FileSize(Small);
  ASSERT_LT(SmallSize + 64, Saved.size());
  const auto KilledSave = [&](bool AHistory) {
    testsupport::KilledMidWrite(
        [&] {
          TModel::SetBackupLimitSource([] { return 50; });
          (AHistory ? Small : M).Save(File);
        },
        AHistory ? long(SmallSize) + 64 : 100);
  };
  // A save of another, living process at work right now.
  const QString Live = Dir.filePath(QStringLiteral(".shop.vnx.corvane-%1-Live00.tmp").arg(getppid()));
  QFile(Live).open(QIODevice::WriteOnly);

  KilledSave(true);
  EXPECT_EQ(ReadAll(File).size(), SmallSize);  // the history copy comes after the file
  ASSERT_EQ(Temporaries(Dir.filePath("History")).size(), 1);
  KilledSave(false);
  ASSERT_EQ(Temporaries(Dir.path()).size(), 3) << Temporaries(Dir.path()).join(' ').toStdString();
  TModel Opened;
  ASSERT_TRUE(Opened.Open(File, false)) << Opened.LastError().toStdString();
  EXPECT_EQ(Temporaries(Dir.path()), QStringList{Live});

  KilledSave(false);
  ASSERT_EQ(Temporaries(Dir.path()).size(), 2);
  ASSERT_TRUE(M.Save(File)) << M.LastError().toStdString();
  EXPECT_EQ(Temporaries(Dir.path()), QStringList{Live});
}

// A save killed at any point leaves a pair the next open reads as one: never a project file of
// the new version beside the passwords of the earlier one. Killed in the larger of the two
// writes, once with the passwords the larger and once with the project file.
TEST_F(PmDisk, ASaveKilledBetweenThePasswordsAndTheFileLeavesNoNewerFileWithOlderPasswords) {
  struct Case {
    const char* Name;
    int Tables;
    int PasswordSize;
  };
  for (const Case& C : {Case{"larger passwords", 1, 20000}, Case{"larger project file", 60, 20}}) {
    SCOPED_TRACE(C.Name);
    QTemporaryDir Config;
    qputenv("CORVANE_REGISTRY_DIR", QFile::encodeName(Config.path()));
    TModel M;
    pmtest::BuildTables(M, {"Orders"}, 1);
    for (int I = 1; I < C.Tables; ++I) M.Project()->Database()->AddTable(QStringLiteral("T%1").arg(I), QStringLiteral("TABLE"));
    const auto D = M.Project()->Database();
    D->Store(DbP_DbType, QStringLiteral("PostgreSQL"));
    D->Store(DbP_DbHost, QStringLiteral("127.0.0.1"));
    D->Store(DbP_DbPWD, QString(C.PasswordSize, 'o'));
    M.Project()->Store(PrjP_HtmlTitle, QStringLiteral("version 1"));
    const QString File = Dir.filePath(QStringLiteral("%1.vnx").arg(C.Tables));
    ASSERT_TRUE(M.Save(File)) << M.LastError().toStdString();

    M.Project()->Store(PrjP_HtmlTitle, QStringLiteral("version 2"));
    D->Store(DbP_DbPWD, QString(C.PasswordSize, 'n'));
    const qsizetype Smaller = std::min(FileSize(M), qsizetype(C.PasswordSize));
    const qsizetype Larger = std::max(FileSize(M), qsizetype(C.PasswordSize));
    ASSERT_GT(Larger, 2 * Smaller + 1000);
    testsupport::KilledMidWrite([&] { M.Save(File); }, long(Smaller) + 1000);

    TModel Opened;
    ASSERT_TRUE(Opened.Open(File, false)) << Opened.LastError().toStdString();
    const QString Password = Opened.Project()->Database()->Text(DbP_DbPWD);
    ASSERT_EQ(Password.size(), C.PasswordSize);
    if (Opened.Project()->Text(PrjP_HtmlTitle) == QLatin1String("version 2")) {
      EXPECT_EQ(Password.at(0), QLatin1Char('n'));
    }
  }
}

}  // namespace
