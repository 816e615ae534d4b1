/*
 * Tests how the registry keeps its hives in text files: the exact format written, what is accepted
 * when reading, and how damaged, oversized or untrustworthy files are refused. A test writes
 * through TRegistry or puts bytes straight into user.reg, then checks the values read, the error
 * message and the files left in the folder. Because a hive may be cached within the process,
 * ReopenFrom copies the bytes to a second folder and switches to it, so that later reads must
 * parse the file. The error cases go on to check that the registry can still be used, or that the
 * old data survived.
 */
#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "libs/platform/registry/tregistry.h"
#include "registrytest.h"
#include "support/testsupport.h"

namespace {

class HiveFileTest : public RegistryTest {
 protected:
  // Makes the next reads come from the file alone: a new folder is a hive nobody has cached.
  void ReopenFrom(const QByteArray& fileBytes) {
    // The environment still points to FOther when this returns, so UserFile() no longer names the
    // hive in use. The fixture's TearDown puts the variable back.
    ASSERT_TRUE(FOther.isValid());
    WriteAll(FOther.filePath("user.reg"), fileBytes);
    UseDir(FOther.path());
  }
  QTemporaryDir FOther;
};

// Ends in a backslash, which sits right before the closing quote in the file and so tests the
// escaping of both characters.
const QString kText = QStringLiteral("He said \"hi\" in C:\\Temp\\");
const QString kLines = QStringLiteral("first\r\nsecond\tand a tab");
// The last character lies outside the basic plane and takes a surrogate pair in a QString.
const QString kUnicode = QStringLiteral("Gr\u00fc\u00dfe \u2013 \u65e5\u672c\u8a9e \U0001F600");
const QStringList kMulti = {QStringLiteral("one"), QStringLiteral("two \"quoted\""), QStringLiteral("drei \u00e4")};
const double kFloat = -1234.5678e100;

QByteArray Bytes(int n) {
  QByteArray b;
  // The bytes wrap modulo 256, so 100 of them include values above 0x7f: index 19 gives 133.
  for (int i = 0; i < n; ++i) b.append(char(i * 7));
  return b;
}

void WriteAllTypes() {
  // The order of these writes matters: the tests below compare the list of names and the whole
  // file with it, so a value added or moved here changes both.
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Corvane\\Types", true));
  reg.WriteString("", "default");
  reg.WriteString("Text", kText);
  reg.WriteString("Lines", kLines);
  reg.WriteString("Unicode", kUnicode);
  // An empty string and an empty binary value are stored as values of their own type, which is why
  // the reading test asks for the type as well as the content.
  reg.WriteString("Empty", "");
  reg.WriteExpandString("Expand", "%APPDATA%\\x");
  reg.WriteMultiString("Multi", kMulti);
  reg.WriteInteger("Dword", -2);
  reg.WriteInt64("Qword", 0x0102030405060708LL);
  reg.WriteInt64("Negative", -5);
  reg.WriteBool("Flag", true);
  reg.WriteFloat("Float", kFloat);
  reg.WriteBinaryData("Blob", Bytes(100));
  reg.WriteBinaryData("Raw", QByteArray());
  ASSERT_TRUE(reg.CreateKey("\\Software\\Corvane\\Types\\Empty Key"));
}

TEST_F(HiveFileTest, EveryValueTypeRoundTripsThroughTheFile) {
  WriteAllTypes();
  ReopenFrom(ReadAll(UserFile()));

  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Corvane\\Types"));
  EXPECT_EQ(reg.ReadString(""), "default");
  EXPECT_EQ(reg.ReadString("Text"), kText);
  EXPECT_EQ(reg.ReadString("Lines"), kLines);
  EXPECT_EQ(reg.ReadString("Unicode"), kUnicode);
  EXPECT_EQ(reg.GetDataType("Empty"), rdString);
  EXPECT_EQ(reg.ReadString("Empty"), "");
  EXPECT_EQ(reg.GetDataType("Expand"), rdExpandString);
  EXPECT_EQ(reg.ReadString("Expand"), "%APPDATA%\\x");
  EXPECT_EQ(reg.ReadMultiString("Multi"), kMulti);
  EXPECT_EQ(reg.ReadInteger("Dword"), -2);
  EXPECT_EQ(reg.ReadInt64("Qword"), 0x0102030405060708LL);
  EXPECT_EQ(reg.ReadInt64("Negative"), -5);
  EXPECT_EQ(reg.GetDataType("Flag"), rdInteger);
  EXPECT_TRUE(reg.ReadBool("Flag"));
  // Compared for exact equality, so the stored form has to keep every bit of the double.
  EXPECT_EQ(reg.ReadFloat("Float"), kFloat);
  EXPECT_EQ(reg.ReadBinaryData("Blob"), Bytes(100));
  EXPECT_EQ(reg.GetDataType("Raw"), rdBinary);
  EXPECT_TRUE(reg.ReadBinaryData("Raw").isEmpty());
  EXPECT_EQ(reg.GetKeyNames(), QStringList{"Empty Key"});
  // Names come back in the order they were written, with the key's default value under the empty
  // name.
  EXPECT_EQ(reg.GetValueNames(), (QStringList{"", "Text", "Lines", "Unicode", "Empty", "Expand", "Multi", "Dword",
                                              "Qword", "Negative", "Flag", "Float", "Blob", "Raw"}));
}

TEST_F(HiveFileTest, WritesTheRegistryExportFormat) {
  WriteAllTypes();
  const QByteArray expected = ReadAll(testsupport::Fixture("registry/alltypes.reg"));
  // ReadAll returns nothing for a file it cannot open, so this stops a missing fixture from
  // passing as an expected value.
  ASSERT_FALSE(expected.isEmpty());
  EXPECT_EQ(ReadAll(UserFile()).toStdString(), expected.toStdString());
}

TEST_F(HiveFileTest, ReadsAFileWrittenByHand) {
  // UTF-8 with a byte-order mark, CR LF line ends, comments, a root in lower case, upper-case
  // hex digits and values continued over several lines.
  ReopenFrom(ReadAll(testsupport::Fixture("registry/handwritten.reg")));
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Corvane\\17.0\\Settings\\General"));
  EXPECT_EQ(reg.ReadString(""), "the default");
  // The value ends in a backslash; its escape must not be taken for an escaped closing quote.
  EXPECT_EQ(reg.ReadString("GitPath"), "C:\\Corvane\\");
  EXPECT_EQ(reg.ReadString("Quote"), "say \"cheese\"");
  EXPECT_TRUE(reg.ReadBool("WordWrap"));
  EXPECT_EQ(reg.ReadInt64("Big"), 0x0102030405060708LL);
  EXPECT_EQ(reg.ReadMultiString("Paths"),
            (QStringList{"C:\\Program Files\\Corvane", "second entry", QStringLiteral("dritte Zeile \u00e4\u00f6\u00fc")}));
  EXPECT_EQ(reg.ReadString("Home"), "%APPDATA%\\Corvane");
  EXPECT_EQ(reg.ReadBinaryData("Bytes"), QByteArray("\xde\xad\xbe\xef"));
  EXPECT_EQ(reg.GetDataType("Nothing"), rdBinary);
  EXPECT_EQ(reg.GetKeyNames(), QStringList{"Empty Key"});
}

struct TCorruptCase {
  const char* Text;
  int Line;
  const char* Reason;
};

TEST_F(HiveFileTest, CorruptHiveIsKeptAsideAndNamesFileAndLine) {
  const TCorruptCase cases[] = {
      {"REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n", 1, "first line"},
      {"Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"a\"=dword:xyz\n", 4, "dword"},
      {"Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"a\"=\"x\"\n\"b\"=\"open\n", 5, "quoted"},
      {"Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software]\n", 3, "HKEY_CURRENT_USER"},
      {"Windows Registry Editor Version 5.00\n\"a\"=\"x\"\n", 2, "before the first key"},
      {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\S]\n\"a\"=hex:01,\\\n  02,\\\n", 3, "continued value"},
      {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\S]\n\"a\"=hex:01,2\n", 3, "hex byte"},
      {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\S]\n\"\xff\"=\"x\"\n", 3, "UTF-8"},
  };
  for (const TCorruptCase& c : cases) {
    SCOPED_TRACE(c.Text);
    QFile::remove(UserFile());
    // With an older .bad file still there the next one would get another name, and the checks
    // below expect exactly ".bad".
    QFile::remove(UserFile() + ".bad");
    {
      TRegistry seed;  // the hive is cached before the file goes bad
      ASSERT_TRUE(seed.OpenKey("\\Software\\Before", true));
      seed.WriteString("v", "x");
    }
    WriteAll(UserFile(), c.Text);

    TRegistry reg;
    try {
      // The file changed behind the cached hive, so even a plain query has to notice that, read
      // the file again and raise the error.
      reg.KeyExists("\\Software");
      ADD_FAILURE() << "no error for a corrupt hive";
    } catch (const ERegistryException& e) {
      const QString message = e.Message();
      EXPECT_TRUE(message.contains(UserFile())) << e.what();
      EXPECT_TRUE(message.contains(QStringLiteral("line %1:").arg(c.Line))) << e.what();
      EXPECT_TRUE(message.contains(c.Reason)) << e.what();
      EXPECT_TRUE(message.contains(UserFile() + ".bad")) << e.what();
    }
    EXPECT_EQ(ReadAll(UserFile() + ".bad"), QByteArray(c.Text));
    EXPECT_FALSE(QFileInfo::exists(UserFile()));
    // The error is raised once. After that the same object sees an empty hive, without the key
    // that was cached before the file went bad.
    EXPECT_NO_THROW(EXPECT_FALSE(reg.KeyExists("\\Software\\Before")));
  }

  // A second bad file never replaces the first one kept aside; the next write starts afresh.
  WriteAll(UserFile(), "garbage");
  TRegistry reg;
  EXPECT_THROW(reg.OpenKey("\\Software\\After", true), ERegistryException);
  // The last case of the loop left its .bad file in place, so this one is numbered.
  EXPECT_EQ(ReadAll(UserFile() + ".bad1"), QByteArray("garbage"));
  EXPECT_FALSE(ReadAll(UserFile() + ".bad").isEmpty());
  ASSERT_TRUE(reg.OpenKey("\\Software\\After", true));
  reg.WriteString("v", "fresh");
  EXPECT_EQ(ReadAll(UserFile()), "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\n"
                                  "[HKEY_CURRENT_USER\\Software\\After]\n\"v\"=\"fresh\"\n");
}

// A crafted hive: a key as deep as asked, on line 5.
QByteArray DeepHive(int depth) {
  QByteArray text = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"a\"=\"b\"\n[HKEY_CURRENT_USER";
  for (int i = 0; i < depth; ++i) text += "\\k";
  return text + "]\n\"v\"=dword:00000001\n";
}

TEST_F(HiveFileTest, AHiveTooDeepOrTooLargeIsRefusedNamingFileAndLine) {
  struct Case {
    int Depth;  // 0: a file larger than a hive may be
    const char* Reason;
  };
  // 513 is the first depth past the limit; the larger ones must end in the same error and not
  // exhaust the stack or memory.
  for (const Case& c : {Case{513, "line 5: the key is deeper than 512 levels"}, Case{10000, "line 5: the key is deeper than 512 levels"},
                        Case{150000, "line 5: the key is deeper than 512 levels"},
                        Case{0, "corrupt: it is larger than the 32 MiB a registry file may hold"}}) {
    SCOPED_TRACE(c.Depth);
    QFile::remove(UserFile() + ".bad");
    if (c.Depth > 0) {
      WriteAll(UserFile(), DeepHive(c.Depth));
    } else {
      WriteAll(UserFile(), DeepHive(1));
      // The hive text at the start is valid, and growing the file to 33,554,433 bytes puts it one
      // byte over 32 MiB, so the size is what the message must name.
      ASSERT_TRUE(QFile::resize(UserFile(), (qint64(32) << 20) + 1));
    }
    TRegistry reg;
    try {
      reg.KeyExists("\\Software");
      ADD_FAILURE() << "no error";
    } catch (const ERegistryException& e) {
      EXPECT_TRUE(e.Message().contains(UserFile())) << e.what();
      EXPECT_TRUE(e.Message().contains(c.Reason)) << e.what();
    }
    EXPECT_TRUE(QFileInfo::exists(UserFile() + ".bad"));
    // The settings go on from empty, and are written.
    ASSERT_TRUE(reg.OpenKey("\\Software", true));
    reg.WriteString("after", "x");
    EXPECT_EQ(ReadAll(UserFile()), "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"after\"=\"x\"\n");
  }
}

TEST_F(HiveFileTest, AKeyMayBe512LevelsDeepAndNoDeeper) {
  QStringList path;
  // Builds k0 to k511, exactly 512 levels; one more key below makes 513.
  for (int i = 0; i < 512; ++i) path << QStringLiteral("k%1").arg(i);
  const QString deepest = "\\" + path.join('\\');
  TRegistry reg;
  // When the path is too deep, opening and creating answer false; they do not throw.
  EXPECT_FALSE(reg.OpenKey(deepest + "\\one more", true));
  EXPECT_FALSE(reg.CreateKey(deepest + "\\one more"));
  ASSERT_TRUE(reg.OpenKey(deepest, true));
  reg.WriteString("Deep", "down here");
  // The merged classes view lives two levels down, under Software\Classes.
  TRegistry classes(HKEY_CLASSES_ROOT);
  // Software\Classes takes two of the 512 levels, so 511 more make 513 and are refused, while 510
  // more just fit.
  EXPECT_FALSE(classes.OpenKey("\\" + path.mid(0, 511).join('\\'), true));
  EXPECT_TRUE(classes.OpenKey("\\" + path.mid(0, 510).join('\\'), true));

  // Reading the file back shows that the limit for parsing agrees with the one for writing: the
  // deepest key that can be made can also be loaded.
  ReopenFrom(ReadAll(UserFile()));
  TRegistry again;
  ASSERT_TRUE(again.OpenKeyReadOnly(deepest));
  EXPECT_EQ(again.ReadString("Deep"), "down here");
}

// With no page left even the lock file cannot be made; with one page the lock is made and the
// new hive cannot be written.
class HiveFullDiskTest : public HiveFileTest, public ::testing::WithParamInterface<int> {};

TEST_P(HiveFullDiskTest, AWriteOnAFullDiskRaisesTheCauseAndKeepsTheHive) {
  testsupport::SmallFileSystem fs(64);
  REQUIRE_SMALL_FILE_SYSTEM(fs);
  UseDir(fs.Path());
  const QString file = fs.Path() + "/user.reg";
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Corvane", true));
  reg.WriteString("Kept", "old value");
  // Taken before the disk is filled, as the exact bytes that must survive the failed write.
  const QByteArray old = ReadAll(file);
  fs.Fill(GetParam());
  try {
    // 5000 characters need more than one page of 4096 bytes, so the new hive does not fit even
    // when one page is free.
    reg.WriteString("New", QString(5000, 'n'));
    ADD_FAILURE() << "no error on a full disk";
  } catch (const ERegistryException& e) {
    EXPECT_TRUE(e.Message().contains(file)) << e.what();
    EXPECT_TRUE(e.Message().contains("No space left on device")) << e.what();
  }
  EXPECT_EQ(ReadAll(file), old);
  // Hidden files are listed too, so a lock file or a half-written hive left behind would show up
  // here.
  EXPECT_EQ(QDir(fs.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
            (QStringList{"filler", "user.reg"}));
  // The failed write must also be undone in memory: the object still answers with the old value
  // and does not know the new one.
  EXPECT_EQ(reg.ReadString("Kept"), "old value");
  EXPECT_FALSE(reg.ValueExists("New"));
}

INSTANTIATE_TEST_SUITE_P(FreePages, HiveFullDiskTest, ::testing::Values(0, 1));

TEST_F(HiveFileTest, AnEmptyFileIsAnEmptyHive) {
  WriteAll(UserFile(), "");
  TRegistry reg;
  // A file of zero bytes has no header line, yet it is not treated as corrupt and is not moved
  // aside.
  EXPECT_NO_THROW(EXPECT_FALSE(reg.KeyExists("\\Software")));
  EXPECT_FALSE(QFileInfo::exists(UserFile() + ".bad"));
}

}  // namespace

namespace {

// A valid hive, so that a refusal in the cases below comes from the file's kind, owner or folder
// and not from its content.
const QByteArray kOtherHive = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"Theirs\"=\"x\"\n";

// What may stand in the hive's place, or hold it, in a folder someone else could write: each is
// refused on reading and on writing, by name, and what a link names stays as it was.
struct TPlanted {
  const char* Name;
  bool OtherUser;  // needs a second user
  // Sets up one case: folder is where the hive is looked for, elsewhere holds what a link points
  // to, and other is the uid that files are given to.
  std::function<void(const QString& folder, const QString& elsewhere, uid_t other)> Plant;
  const char* Reason;
};

}  // namespace

TEST_F(HiveFileTest, AHiveThatIsALinkAFifoOrAnotherUsersFileOrInAFolderOthersWriteIsRefused) {
  const testsupport::AnotherUser other = testsupport::OtherUser();
  const auto file = [](const QString& folder) { return folder + "/user.reg"; };
  const TPlanted cases[] = {
      {"link to a file", false,
       [&](const QString& folder, const QString& elsewhere, uid_t) {
         WriteAll(elsewhere + "/victim", kOtherHive);
         ASSERT_TRUE(QFile::link(elsewhere + "/victim", file(folder)));
       },
       "it is a symbolic link, which is not followed"},
      {"dangling link", false,
       [&](const QString& folder, const QString& elsewhere, uid_t) {
         // The target does not exist. Following the link on a write would create it, which the
         // listing of elsewhere would then show.
         ASSERT_TRUE(QFile::link(elsewhere + "/victim", file(folder)));
       },
       "it is a symbolic link, which is not followed"},
      {"fifo", false,
       [&](const QString& folder, const QString&, uid_t) {
         // Opening a fifo for reading normally blocks until a writer comes, so the registry has to
         // turn it down without waiting on it.
         ASSERT_EQ(::mkfifo(QFile::encodeName(file(folder)).constData(), 0600), 0);
       },
       "it is not a regular file"},
      {"folder others may write", false,
       [&](const QString& folder, const QString&, uid_t) {
         WriteAll(file(folder), kOtherHive);
         ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
       },
       "may be written by others than its owner (mode 0777)"},
      {"folder its group may write", false,
       [&](const QString& folder, const QString&, uid_t) {
         WriteAll(file(folder), kOtherHive);
         ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0770), 0);
       },
       "may be written by others than its owner (mode 0770)"},
      {"another user's file", true,
       [&](const QString& folder, const QString&, uid_t uid) {
         WriteAll(file(folder), kOtherHive);
         // The expected message names uid 65534, so the second user has to have that number.
         ASSERT_TRUE(testsupport::GiveTo(file(folder), uid));
       },
       "it belongs to another user (uid 65534)"},
      {"another user's folder", true,
       [&](const QString& folder, const QString&, uid_t uid) {
         WriteAll(file(folder), kOtherHive);
         ASSERT_TRUE(testsupport::GiveTo(folder, uid));
       },
       "belongs to another user (uid 65534)"},
  };
  for (const TPlanted& c : cases) {
    SCOPED_TRACE(c.Name);
    // Without a usable second user these cases are passed over and the others still run.
    if (c.OtherUser && !testsupport::HasOtherUser(other)) continue;
    QTemporaryDir top, elsewhere;
    const QString folder = top.filePath("corvane");
    ASSERT_TRUE(QDir().mkdir(folder));
    // Sets the mode explicitly, whatever the umask is, so that only what Plant changes can cause
    // the refusal.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    c.Plant(folder, elsewhere.path(), other.Uid);
    UseDir(folder);
    // Taken after planting, so the later comparison shows only what the registry itself did. With
    // no victim file both reads give an empty array.
    const QStringList before = QDir(elsewhere.path()).entryList(QDir::Files);
    const QByteArray victim = ReadAll(elsewhere.filePath("victim"));
    // Reading goes first, then writing, each with a new TRegistry; both must raise the same
    // reason.
    for (const bool write : {false, true}) {
      TRegistry reg;
      try {
        if (write) {
          reg.OpenKey("\\Software\\Corvane", true);
          reg.WriteString("Secret", "mine");
        } else {
          reg.KeyExists("\\Software");
        }
        ADD_FAILURE() << (write ? "written" : "read");
      } catch (const ERegistryException& e) {
        EXPECT_TRUE(e.Message().contains(file(folder))) << e.what();
        EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.Reason))) << e.what();
      }
    }
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files), before);
    EXPECT_EQ(ReadAll(elsewhere.filePath("victim")), victim);
  }
  // The same hive in a folder of the user's alone is read.
  UseDir(Dir());
  WriteAll(UserFile(), kOtherHive);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software", false));
  EXPECT_EQ(reg.ReadString("Theirs"), "x");
}

TEST_F(HiveFileTest, AMissingHiveFolderIsMadeForItsOwnerAlone) {
  // With the mask cleared, the folder gets exactly the mode the registry asks for, and a usual
  // umask cannot hide one that is too wide.
  const mode_t oldMask = ::umask(0);
  // Neither "new" nor "corvane" exists yet, so two levels have to be made.
  UseDir(Dir() + "/new/corvane");
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software", true));
  reg.WriteString("v", "x");
  ::umask(oldMask);
  // Qt keeps each class of rights in its own hex digit: 0x0070 is the group and 0x0007 is others.
  // Mode 0700 leaves both at zero.
  EXPECT_EQ(QFileInfo(Dir() + "/new/corvane").permissions() & 0x0077, 0) << std::hex << QFileInfo(Dir() + "/new/corvane").permissions();
}
