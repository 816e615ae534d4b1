// Damaged hive files, drawn from a fixed seed: a hive is read or set aside with an error that
// names the file, never a crash; one that was read takes a write and reads back with it.
#include <QFileInfo>
#include <gtest/gtest.h>

#include "libs/platform/registry/tregistry.h"
#include "registrytest.h"
#include "support/testsupport.h"

namespace {

class HiveFuzzTest : public RegistryTest {};

// Every key and value under \Software, walked without recursion.
void WalkAll() {
  QStringList pending = {QStringLiteral("\\Software")};
  while (!pending.isEmpty()) {
    const QString key = pending.takeLast();
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(key)) continue;
    for (const QString& name : reg.GetValueNames()) {
      try {
        (void)reg.ReadString(name);
      } catch (const ERegistryException&) {
        // a value of another type is refused, as it should be
      }
    }
    for (const QString& sub : reg.GetKeyNames()) pending.append(key + "\\" + sub);
  }
}

TEST_F(HiveFuzzTest, DamagedHivesAreReadOrSetAsideNamingTheFile) {
  const QByteArray good = ReadAll(testsupport::Fixture("registry/alltypes.reg"));
  ASSERT_FALSE(good.isEmpty());
  // A fixed number of inputs from the fixed seed, so that the split between hives read and hives
  // set aside is the same however busy the machine is.
  std::mt19937 random(1612);
  int read = 0, refused = 0;
  for (int i = 0; i < 400; ++i) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("user.reg");
    WriteAll(file, testsupport::Mutate(good, random));
    UseDir(dir.path());
    try {
      WalkAll();
      TRegistry reg;
      ASSERT_TRUE(reg.OpenKey("\\Software\\Fuzz", true));
      reg.WriteString("Round", QString::number(i));
      ++read;
    } catch (const ERegistryException& e) {
      ASSERT_TRUE(e.Message().contains(file)) << "input " << i << ": " << e.what();
      ++refused;
      continue;
    }
    // What was written is in the file: a fresh folder with its bytes reads it back.
    QTemporaryDir again;
    ASSERT_TRUE(again.isValid());
    WriteAll(again.filePath("user.reg"), ReadAll(file));
    UseDir(again.path());
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Fuzz")) << "input " << i;
    EXPECT_EQ(reg.ReadString("Round"), QString::number(i)) << "input " << i;
  }
  EXPECT_GT(read, 30);
  EXPECT_GT(refused, 300);
}

}  // namespace
