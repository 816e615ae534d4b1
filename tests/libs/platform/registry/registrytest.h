/*
 * Points CORVANE_REGISTRY_DIR at a temporary folder before each test and puts the earlier value
 * back afterwards. Tests may call UseDir to switch folders midway, since TearDown restores the
 * value saved in SetUp.
 */
#pragma once
// Every registry test gets empty hives of its own in a fresh folder.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    FOldDir = qgetenv("CORVANE_REGISTRY_DIR");
    UseDir(FDir.path());
  }
  void TearDown() override { qputenv("CORVANE_REGISTRY_DIR", FOldDir); }

  static void UseDir(const QString& dir) { qputenv("CORVANE_REGISTRY_DIR", QFile::encodeName(dir)); }
  QString Dir() const { return FDir.path(); }
  QString UserFile() const { return FDir.filePath("user.reg"); }
  QString MachineFile() const { return FDir.filePath("machine.reg"); }

  // A missing or unreadable file gives the same empty array as an empty file.
  static QByteArray ReadAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static void WriteAll(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    // In a helper, ASSERT_TRUE leaves only the helper; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }

  QTemporaryDir FDir;
  QByteArray FOldDir;
};
