/*
 * Pins down the rules of TRegistry on a user hive and a machine hive, and the text it leaves in
 * the hive file. An object carries a root key and a current key: OpenKey moves the current key,
 * and later reads, writes and relative paths start from it. Objects on the same hive see each
 * other's writes, so some tests use a second object as a witness and others read the raw bytes. A
 * failed open or delete is answered with false, while a refused write or a value of the wrong type
 * throws ERegistryException.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLockFile>

#include "libs/platform/registry/tregistry.h"
#include "registrytest.h"

namespace {

class TRegistryTest : public RegistryTest {};

TEST_F(TRegistryTest, PathsFollowTheOpenKeyUnlessAbsolute) {
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKey("\\Software\\Corvane", false));
  // With true, missing keys are made along the whole path; with false, as above, the open just
  // fails. The outer backslashes do not appear in CurrentPath.
  ASSERT_TRUE(reg.OpenKey("\\Software\\Corvane\\", true));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Corvane");
  // Without a leading backslash the path continues from the current key, and both missing levels
  // are created.
  ASSERT_TRUE(reg.OpenKey("Sub\\Deeper", true));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Corvane\\Sub\\Deeper");
  ASSERT_TRUE(reg.OpenKey("\\Other", true));
  EXPECT_EQ(reg.CurrentPath(), "Other");
  EXPECT_TRUE(reg.KeyExists("\\Software\\Corvane\\Sub"));
  EXPECT_FALSE(reg.KeyExists("Sub"));  // relative to \Other

  reg.OpenKey("\\Software", false);
  EXPECT_TRUE(reg.KeyExists("Corvane\\Sub\\Deeper"));
  // Lists direct children only: Sub and Deeper lie further down and do not appear.
  EXPECT_EQ(reg.GetKeyNames(), QStringList{"Corvane"});
  reg.CloseKey();
  EXPECT_EQ(reg.CurrentPath(), "");
  // Keys come in name order, not in order of creation, as Software was made before Other.
  EXPECT_EQ(reg.GetKeyNames(), (QStringList{"Other", "Software"}));
}

// A value written again as it is stored is left alone without waiting for the hive's lock:
// here another writer holds it, and the write must neither wait for it nor fail.
TEST_F(TRegistryTest, AValueStoredAsItIsIsNotWrittenAgain) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Corvane", true));
  reg.WriteString("v", "x");
  reg.WriteInteger("n", 7);
  const QByteArray before = ReadAll(UserFile());
  // Uses the name of the hive's own lock file. QLockFile refuses a second holder even within one
  // process, so no other process is needed here.
  QLockFile other(UserFile() + ".lock");
  ASSERT_TRUE(other.tryLock(0));
  QElapsedTimer clock;
  clock.start();
  EXPECT_NO_THROW(reg.WriteString("v", "x"));
  EXPECT_NO_THROW(reg.WriteInteger("n", 7));
  // The time limit catches a write that waits for the lock first and only then finds nothing to
  // change.
  EXPECT_LT(clock.elapsed(), 1000);
  EXPECT_EQ(ReadAll(UserFile()), before);
}

TEST_F(TRegistryTest, DeleteKeyTakesItsSubKeys) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Doomed\\Child\\Grandchild", true));
  reg.WriteString("v", "x");
  ASSERT_TRUE(reg.CreateKey("\\Software\\Kept"));
  // Leaves the opened key first, so that the deletion is not made from inside the branch it
  // removes.
  reg.CloseKey();
  EXPECT_TRUE(reg.DeleteKey("\\Software\\Doomed"));
  EXPECT_FALSE(reg.KeyExists("\\Software\\Doomed\\Child"));
  // Deleting a key that is already gone is answered with false and is no exception.
  EXPECT_FALSE(reg.DeleteKey("\\Software\\Doomed"));
  EXPECT_TRUE(reg.KeyExists("\\Software\\Kept"));
  // Searches the whole file, so a section left behind for Child or Grandchild would be found too.
  EXPECT_FALSE(ReadAll(UserFile()).contains("Doomed"));
}

TEST_F(TRegistryTest, KeysAndValueNamesIgnoreCaseAndKeepTheFirstSpelling) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\MixedCase", true));
  reg.WriteInteger("Palette", 3);
  ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\mixedcase", true));
  // Finds the value stored as "Palette" and changes only its number from 3 to 7; no second value
  // appears and the first spelling stays.
  reg.WriteInteger("palette", 7);
  EXPECT_EQ(reg.GetValueNames(), QStringList{"Palette"});
  EXPECT_EQ(reg.ReadInteger("PALETTE"), 7);
  EXPECT_TRUE(reg.ValueExists("pAlEtTe"));
  reg.CloseKey();
  EXPECT_EQ(reg.GetKeyNames(), QStringList{"Software"});
  reg.OpenKey("\\software", false);
  EXPECT_EQ(reg.GetKeyNames(), QStringList{"MixedCase"});

  const QByteArray file = ReadAll(UserFile());
  // An integer is written as eight hexadecimal digits, so 7 becomes 00000007. The key header
  // likewise keeps the spelling it was first created with.
  EXPECT_TRUE(file.contains("[HKEY_CURRENT_USER\\Software\\MixedCase]\n\"Palette\"=dword:00000007\n")) << file.constData();
  EXPECT_FALSE(file.contains("palette"));
}

TEST_F(TRegistryTest, MissingValuesAndWrongTypes) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Types", true));
  reg.WriteString("Text", "12");
  reg.WriteInteger("Number", 12);
  reg.WriteBinaryData("Blob", QByteArray("\x01\x02", 2));

  // Where an empty result can stand for a missing value, it is returned. An integer has no such
  // result, 0 being an ordinary value, so ReadInteger throws below.
  EXPECT_EQ(reg.ReadString("Missing"), "");
  EXPECT_EQ(reg.GetDataType("Missing"), rdUnknown);
  EXPECT_TRUE(reg.ReadBinaryData("Missing").isEmpty());
  EXPECT_TRUE(reg.ReadMultiString("Missing").isEmpty());
  EXPECT_THROW(reg.ReadInteger("Missing"), ERegistryException);
  EXPECT_THROW(reg.ReadInteger("Text"), ERegistryException);
  EXPECT_THROW(reg.ReadString("Number"), ERegistryException);
  // ReadInt64 does not widen a value that was stored with WriteInteger; the stored type has to
  // match.
  EXPECT_THROW(reg.ReadInt64("Number"), ERegistryException);
  EXPECT_THROW(reg.ReadFloat("Blob"), ERegistryException);  // two bytes are no double
  EXPECT_THROW(reg.ReadBool("Text"), ERegistryException);
  // An empty string marks the end of a multi-string in the registry's format, so one inside the
  // list would cut it short. It is refused before anything is stored.
  EXPECT_THROW(reg.WriteMultiString("Multi", {"a", "", "b"}), ERegistryException);
  EXPECT_FALSE(reg.ValueExists("Multi"));
  try {
    // Repeated only to look at the message, which must name the value; that the call throws is
    // checked above.
    reg.ReadInteger("Text");
  } catch (const ERegistryException& e) {
    EXPECT_TRUE(e.Message().contains("'Text'")) << e.what();
  }
}

TEST_F(TRegistryTest, DefaultValueIsTheEmptyName) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Classes\\.vnx", true));
  reg.WriteString("", "Corvane.Project");
  reg.WriteString("Content Type", "text/xml");
  EXPECT_EQ(reg.ReadString(""), "Corvane.Project");
  EXPECT_EQ(reg.GetValueNames(), (QStringList{"", "Content Type"}));
  // The file writes the default value as @ without quotes, where other names stand in quotes.
  EXPECT_TRUE(ReadAll(UserFile()).contains("[HKEY_CURRENT_USER\\Software\\Classes\\.vnx]\n@=\"Corvane.Project\"\n"));
  EXPECT_TRUE(reg.DeleteValue(""));
  EXPECT_FALSE(reg.ValueExists(""));
}

TEST_F(TRegistryTest, ReadOnlyKeyRefusesWrites) {
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKeyReadOnly("\\Software\\Nothing"));
  ASSERT_TRUE(reg.OpenKey("\\Software\\Locked", true));
  reg.WriteString("v", "1");
  // Being read-only belongs to this opening and not to the key: the same object wrote to it a
  // moment ago.
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Locked"));
  EXPECT_EQ(reg.ReadString("v"), "1");
  EXPECT_THROW(reg.WriteString("v", "2"), ERegistryException);
  EXPECT_THROW(reg.DeleteValue("v"), ERegistryException);
  EXPECT_EQ(reg.ReadString("v"), "1");
}

TEST_F(TRegistryTest, ClassesRootMergesUserClassesOverMachineClasses) {
  TRegistry machine(HKEY_LOCAL_MACHINE);
  // The same key in both hives with different default values, ThreadingModel in the machine's
  // only, and one further key on each side: together they show which hive wins and what is joined.
  ASSERT_TRUE(machine.OpenKey("\\Software\\Classes\\CLSID\\{A}", true));
  machine.WriteString("", "machine default");
  machine.WriteString("ThreadingModel", "Both");
  ASSERT_TRUE(machine.CreateKey("\\Software\\Classes\\MachineOnly"));
  TRegistry user(HKEY_CURRENT_USER);
  ASSERT_TRUE(user.OpenKey("\\Software\\Classes\\CLSID\\{A}", true));
  user.WriteString("", "user default");
  ASSERT_TRUE(user.CreateKey("\\Software\\Classes\\UserOnly"));

  // This root is a joined view of \Software\Classes in both hives; CLSID exists in both and is
  // listed once.
  TRegistry cr(HKEY_CLASSES_ROOT);
  EXPECT_EQ(cr.GetKeyNames(), (QStringList{"CLSID", "MachineOnly", "UserOnly"}));
  ASSERT_TRUE(cr.OpenKey("CLSID\\{a}", false));
  // The joining works value by value: the user's default hides the machine's, while ThreadingModel
  // still comes through from the machine.
  EXPECT_EQ(cr.ReadString(""), "user default");
  EXPECT_EQ(cr.ReadString("ThreadingModel"), "Both");
  EXPECT_EQ(cr.GetValueNames(), (QStringList{"", "ThreadingModel"}));

  // Writes and deletions reach the user's classes only.
  cr.WriteString("ThreadingModel", "Apartment");
  // MachineOnly exists only in the machine hive, so creating a sub key under it has to build the
  // same path in the user's hive.
  ASSERT_TRUE(cr.OpenKey("\\MachineOnly\\InprocServer32", true));
  cr.WriteString("", "/lib/x.so");
  EXPECT_TRUE(user.KeyExists("\\Software\\Classes\\MachineOnly\\InprocServer32"));
  EXPECT_FALSE(machine.KeyExists("\\Software\\Classes\\MachineOnly\\InprocServer32"));
  machine.OpenKey("\\Software\\Classes\\CLSID\\{A}", false);
  EXPECT_EQ(machine.ReadString("ThreadingModel"), "Both");

  cr.OpenKey("\\CLSID\\{A}", false);
  EXPECT_EQ(cr.ReadString("ThreadingModel"), "Apartment");
  // Removes the user's "Apartment", which uncovers the machine's "Both". A second deletion finds
  // nothing in the user's hive and answers false.
  EXPECT_TRUE(cr.DeleteValue("ThreadingModel"));
  EXPECT_EQ(cr.ReadString("ThreadingModel"), "Both");
  EXPECT_FALSE(cr.DeleteValue("ThreadingModel"));  // the machine's stays
  EXPECT_FALSE(cr.DeleteKey("\\MachineOnly\\Missing"));
  EXPECT_TRUE(cr.DeleteKey("\\UserOnly"));
  EXPECT_FALSE(cr.KeyExists("\\UserOnly"));
}

TEST_F(TRegistryTest, UnknownRootAndBadNames) {
  TRegistry reg(0x80000003u);  // HKEY_USERS is not kept
  EXPECT_FALSE(reg.OpenKey("\\Software", true));
  EXPECT_FALSE(reg.KeyExists("\\Software"));
  EXPECT_THROW(reg.WriteString("v", "x"), ERegistryException);
  // The same object becomes usable once it has a root that is kept.
  reg.SetRootKey(HKEY_CURRENT_USER);
  EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
  // The hive is a text file made of lines, which a line break in a name would split. For a key
  // this is answered with false, for a value with an exception.
  EXPECT_FALSE(reg.CreateKey("\\Software\\Line\nBreak"));
  ASSERT_TRUE(reg.OpenKey("\\Software", true));
  EXPECT_THROW(reg.WriteString("Line\nBreak", "x"), ERegistryException);
}

TEST_F(TRegistryTest, UserHiveDefaultsToTheConfigFolder) {
  // qgetenv answers an empty value both for unset and for empty, so whether the variable was set
  // has to be remembered separately.
  const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
  const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
  // The tests' own folder setting has to go, or the hive would not be looked for in the config
  // folder.
  qunsetenv("CORVANE_REGISTRY_DIR");
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(Dir() + "/config"));
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Corvane", true));
    reg.WriteString("v", "x");
  }
  if (hadConfig) qputenv("XDG_CONFIG_HOME", oldConfig);
  else qunsetenv("XDG_CONFIG_HOME");
  EXPECT_TRUE(ReadAll(Dir() + "/config/corvane/user.reg").contains("[HKEY_CURRENT_USER\\Software\\Corvane]\n\"v\"=\"x\""));
}

}  // namespace
