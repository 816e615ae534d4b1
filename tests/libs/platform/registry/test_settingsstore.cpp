/*
 * Checks the typed settings layer over the registry, in which a section is a key under the store's
 * root and each read brings its own default. Values are written through the store and looked at
 * again through a plain TRegistry, or the other way round, so that the stored form is checked as
 * well as the round trip. Where TRegistry would throw on a wrong type, the store answers the
 * default or converts. The recent-item lists keep their entries as values of a section, so two
 * list objects on one section see each other's changes.
 */
#include <gtest/gtest.h>

#include "libs/platform/registry/tsettingsstore.h"
#include "registrytest.h"

namespace {

class SettingsStoreTest : public RegistryTest {};

TEST_F(SettingsStoreTest, MissingValuesTakeTheirDefaults) {
  TSettingsStore& s = AppSettings();
  EXPECT_EQ(s.RootPath(), "\\Software\\Corvane\\17.0\\");
  EXPECT_EQ(s.ReadString("Settings\\General", "ScrollbarMode", "Default"), "Default");
  EXPECT_TRUE(s.ReadBool("Settings\\General", "UpdateTemplateOnStart", true));
  EXPECT_EQ(s.ReadInteger("Settings\\General", "DefaultUserIDAllow", 104), 104);
  EXPECT_EQ(s.ReadFloat("Settings", "Zoom", 1.25), 1.25);
  EXPECT_FALSE(s.ValueExists("Settings\\General", "WordWrap"));
  EXPECT_FALSE(s.SectionExists("Settings"));
  EXPECT_TRUE(s.ReadValueNames("Settings").isEmpty());
  EXPECT_FALSE(QFile::exists(UserFile()));  // reading creates nothing
}

TEST_F(SettingsStoreTest, SectionsAreKeysUnderTheRoot) {
  TSettingsStore& s = AppSettings();
  s.WriteString("Settings\\General", "GitPath", "/opt/corvane/");
  s.WriteBool("Settings\\General", "WordWrap", true);
  s.WriteInteger("General", "MaxProjectBackupCount", 20);
  s.WriteFloat("Settings", "Zoom", 1.5);
  // An empty section means the root key itself, so this value lands directly in
  // \Software\Corvane\17.0.
  s.WriteInteger("", "palette", 2);

  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Corvane\\17.0\\Settings\\General"));
  EXPECT_EQ(reg.ReadString("GitPath"), "/opt/corvane/");
  // A bool has no type of its own in the hive: true is stored as the integer 1.
  EXPECT_EQ(reg.GetDataType("WordWrap"), rdInteger);
  EXPECT_EQ(reg.ReadInteger("WordWrap"), 1);
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Corvane\\17.0"));
  EXPECT_EQ(reg.ReadInteger("Palette"), 2);

  EXPECT_EQ(s.ReadString("settings\\general", "gitpath"), "/opt/corvane/");
  EXPECT_TRUE(s.ReadBool("Settings\\General", "WordWrap", false));
  EXPECT_EQ(s.ReadInteger("General", "MaxProjectBackupCount", 50), 20);
  EXPECT_EQ(s.ReadFloat("Settings", "Zoom", 0), 1.5);
  EXPECT_EQ(s.ReadInteger("", "Palette", 0), 2);
  EXPECT_TRUE(s.SectionExists("Settings\\General"));
  EXPECT_TRUE(s.SectionExists(""));
  // Only values are listed, not the sub keys Settings and General, and the name keeps the spelling
  // it was written with.
  EXPECT_EQ(s.ReadValueNames(""), QStringList{"palette"});

  s.DeleteValue("Settings\\General", "WordWrap");
  EXPECT_FALSE(s.ValueExists("Settings\\General", "WordWrap"));
  s.DeleteValue("No\\Such", "Value");  // nothing to delete is no error
  // Takes Settings\General along as a sub key, while the key General directly under the root
  // stays.
  s.DeleteKey("Settings");
  EXPECT_FALSE(s.SectionExists("Settings\\General"));
  EXPECT_TRUE(s.SectionExists("General"));
}

TEST_F(SettingsStoreTest, ValuesOfAnotherFormReadAsFarAsTheyMakeSense) {
  // This root is given without a closing backslash, yet its sections still become sub keys: Mixed
  // is opened below as \Software\Corvane\Test\Mixed.
  TSettingsStore s(HKEY_CURRENT_USER, "\\Software\\Corvane\\Test");
  struct TBoolCase {
    const char* Text;
    bool Def;
    bool Expected;
  } bools[] = {{"True", false, true}, {"TRUE", false, true}, {"false", true, false}, {"1", false, true},
               {"0", true, false},    {"yes", true, true},   {"yes", false, false}, {"", true, true}};
  // The text "yes" comes with both defaults to show that it is not understood and the default
  // decides; with one default alone, the result could pass for a conversion.
  for (const TBoolCase& c : bools) {
    s.WriteString("Bools", "v", c.Text);
    EXPECT_EQ(s.ReadBool("Bools", "v", c.Def), c.Expected) << c.Text << " default " << c.Def;
  }
  s.WriteInteger("Mixed", "Number", 42);
  EXPECT_EQ(s.ReadString("Mixed", "Number"), "42");
  s.WriteString("Mixed", "Text", " 17 ");
  // Blanks around a number are skipped, so " 17 " gives 17, while a word that is no number gives
  // the default.
  EXPECT_EQ(s.ReadInteger("Mixed", "Text", 0), 17);
  s.WriteString("Mixed", "Word", "seventeen");
  EXPECT_EQ(s.ReadInteger("Mixed", "Word", -1), -1);
  EXPECT_EQ(s.ReadBool("Mixed", "Number", false), true);
  s.WriteString("Mixed", "Decimal", "2.5");
  EXPECT_EQ(s.ReadFloat("Mixed", "Decimal", 0), 2.5);
  EXPECT_EQ(s.ReadString("Mixed", "Missing", "def"), "def");

  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Corvane\\Test\\Mixed", false));
  // Three raw bytes fit none of the typed reads. The defaults below differ from zero and empty, so
  // a result made up from the bytes would show.
  reg.WriteBinaryData("Blob", "abc");
  EXPECT_EQ(s.ReadString("Mixed", "Blob", "def"), "def");
  EXPECT_EQ(s.ReadInteger("Mixed", "Blob", 9), 9);
  EXPECT_EQ(s.ReadFloat("Mixed", "Blob", 0.5), 0.5);
  EXPECT_EQ(s.ReadBool("Mixed", "Blob", true), true);
}

TEST_F(SettingsStoreTest, CorruptHiveReadsAsDefaultsAndIsKeptAside) {
  WriteAll(UserFile(), "not a registry file");
  // The first read finds the damage and moves the file to .bad without an exception reaching the
  // caller. The write below then starts a new hive.
  EXPECT_EQ(AppSettings().ReadString("Settings\\General", "ScrollbarMode", "Default"), "Default");
  EXPECT_TRUE(QFile::exists(UserFile() + ".bad"));
  AppSettings().WriteString("Settings\\General", "ScrollbarMode", "Touch");
  EXPECT_EQ(AppSettings().ReadString("Settings\\General", "ScrollbarMode", "Default"), "Touch");
}

TEST_F(SettingsStoreTest, MruListKeepsNewestFirstWithoutDuplicates) {
  TSettingsStore& s = AppSettings();
  TMRUList projects(s, "ProjectMRUList", 4);
  EXPECT_EQ(projects.MaxCount(), 4);
  EXPECT_TRUE(projects.Items().isEmpty());
  // After a, b and c the list is c, b, a. A.VNX equals a without regard to case, so it replaces it
  // in front: A, c, b. The empty name is ignored, d makes four, and e pushes out b, which leaves
  // e, d, A, c.
  for (const char* p : {"/p/a.vnx", "/p/b.vnx", "/p/c.vnx", "/p/A.VNX", "", "/p/d.vnx", "/p/e.vnx"}) projects.Add(p);
  EXPECT_EQ(projects.Items(), (QStringList{"/p/e.vnx", "/p/d.vnx", "/p/A.VNX", "/p/c.vnx"}));

  // Stored at once: another list object on the same section sees it.
  TMRUList again(s, "projectmrulist", 4);
  EXPECT_EQ(again.Items(), projects.Items());
  EXPECT_EQ(s.ReadValueNames("ProjectMRUList").size(), 4);

  again.Remove("/P/D.VNX");
  // The first list object sees the removal made through the second without being loaded again.
  EXPECT_EQ(projects.Items(), (QStringList{"/p/e.vnx", "/p/A.VNX", "/p/c.vnx"}));
  EXPECT_EQ(s.ReadValueNames("ProjectMRUList").size(), 3);
  // Adding an entry that is already there moves it to the front and leaves the length at three.
  projects.Add("/p/c.vnx");
  EXPECT_EQ(projects.Items(), (QStringList{"/p/c.vnx", "/p/e.vnx", "/p/A.VNX"}));

  // A shorter maximum on the same section shows the newest only.
  EXPECT_EQ(TMRUList(s, "ProjectMRUList", 2).Items(), (QStringList{"/p/c.vnx", "/p/e.vnx"}));

  projects.Clear();
  EXPECT_TRUE(projects.Items().isEmpty());
  EXPECT_TRUE(s.ReadValueNames("ProjectMRUList").isEmpty());
  TMRUList servers(s, "ServerMRUList", 10);
  // Twelve hosts go into a list of ten, so the two oldest, host0 and host1, drop out.
  for (int i = 0; i < 12; ++i) servers.Add(QStringLiteral("host%1").arg(i));
  EXPECT_EQ(servers.Items().size(), 10);
  EXPECT_EQ(servers.Items().first(), "host11");
  EXPECT_EQ(servers.Items().last(), "host2");
}

}  // namespace
