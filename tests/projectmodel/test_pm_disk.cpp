// Saving where the disk is full or the saving process is killed midway.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include "libs/platform/files/tatomicfile.h"
#include "pmtesthelpers.h"
#include "projectmodel/core/tsecretstore.h"
#include "support/testsupport.h"

namespace {

const char* const kFull = "No space left on device";

using testsupport::ReadAll;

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
  EXPECT_TRUE(M.LastWarning().contains(kFull)) << M.LastWarning().toStdString();
  EXPECT_TRUE(M.Modified());
  EXPECT_EQ(ReadAll(File), Old);
  EXPECT_EQ(Temporaries(Fs.Path()), QStringList());
  EXPECT_TRUE(QDir(Fs.Path() + "/History").entryList(QDir::Files | QDir::Hidden).isEmpty());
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
  // Killed while writing the project itself, and while writing its history copy.
  const auto KilledSave = [&](int ABackups) {
    testsupport::KilledMidWrite([&] {
      TModel::SetBackupLimitSource([ABackups] { return ABackups; });
      M.Save(File);
    });
  };
  // A save of another, living process at work right now.
  const QString Live = Dir.filePath(QStringLiteral(".shop.vnx.corvane-%1-Live00.tmp").arg(getppid()));
  QFile(Live).open(QIODevice::WriteOnly);

  KilledSave(0);
  KilledSave(50);
  ASSERT_EQ(Temporaries(Dir.path()).size(), 3) << Temporaries(Dir.path()).join(' ').toStdString();
  EXPECT_EQ(ReadAll(File), Saved);
  TModel Opened;
  ASSERT_TRUE(Opened.Open(File, false)) << Opened.LastError().toStdString();
  EXPECT_EQ(Temporaries(Dir.path()), QStringList{Live});

  KilledSave(0);
  ASSERT_EQ(Temporaries(Dir.path()).size(), 2);
  ASSERT_TRUE(M.Save(File)) << M.LastError().toStdString();
  EXPECT_EQ(Temporaries(Dir.path()), QStringList{Live});
}

}  // namespace
