// The zip reader on archives the tests write with libzip: the comment, the one entry rule, the
// modes under the umask, and extraction that leaves nothing behind when it fails.
#include <zip.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/stat.h>

#include "libs/platform/files/tzipreader.h"
#include "support/testsupport.h"

namespace {

// Builds small archives, damages some of them on purpose, and checks what TZipReader reports and
// what it leaves on disk. MakeZip turns a list of these entries into an archive; Patch and
// DeclareSize then change its bytes where libzip itself would not write such a file. Each test
// opens the result, extracts it below the fixture's temporary folder, and compares the count or
// -1, the Problem() and the files found by Tree, Beside and ModeOf. The umask is shared by the
// whole process, so the fixture sets it before a test and restores it afterwards.
struct TEntry {
  QString Name;
  QByteArray Data;
  quint32 UnixMode = 0;  // with the type bits; 0: none recorded
  bool Folder = false;
  bool Encrypted = false;
  bool ReadOnly = false;  // a DOS read-only attribute
};

// Stored, not compressed, so that a changed byte stays that byte.
void MakeZip(const QString& APath, const QVector<TEntry>& AEntries, const QByteArray& AComment = {}) {
  int error = 0;
  zip_t* z = zip_open(QFile::encodeName(APath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(z, nullptr) << error;
  for (const TEntry& e : AEntries) {
    const QByteArray name = e.Name.toUtf8();
    zip_int64_t i;
    if (e.Folder) {
      i = zip_dir_add(z, name.constData(), ZIP_FL_ENC_UTF_8);
    } else {
      // The source is read only when zip_close writes the archive, so it needs a copy that lives
      // until then. The extra byte keeps the allocation from being zero-sized for an empty entry.
      void* copy = std::malloc(size_t(e.Data.size()) + 1);  // libzip frees it
      std::memcpy(copy, e.Data.constData(), size_t(e.Data.size()));
      i = zip_file_add(z, name.constData(), zip_source_buffer(z, copy, zip_uint64_t(e.Data.size()), 1), ZIP_FL_ENC_UTF_8);
    }
    ASSERT_GE(i, 0) << e.Name.toStdString() << ": " << zip_strerror(z);
    zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0);
    // The upper 16 bits of the external attributes hold the Unix mode, type bits included, which
    // is how a link or a pipe is marked.
    if (e.UnixMode) zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, e.UnixMode << 16);
    // This replaces attributes set by the line above, so an entry should use either UnixMode or
    // ReadOnly, not both.
    if (e.ReadOnly) zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_DOS, 1);
    if (e.Encrypted) {
      ASSERT_EQ(zip_file_set_encryption(z, zip_uint64_t(i), ZIP_EM_AES_256, "pw"), 0);
    }
  }
  if (!AComment.isEmpty()) zip_set_archive_comment(z, AComment.constData(), zip_uint16_t(AComment.size()));
  // The archive is written here, so failures to read a source or write the file show up only at
  // this call.
  ASSERT_EQ(zip_close(z), 0);
}

// Replaces every occurrence of a text in the archive's bytes (names in both headers).
void Patch(const QString& APath, const QByteArray& AFrom, const QByteArray& ATo) {
  // Both texts must have the same length, since the offsets and sizes stored in the archive are
  // not adjusted. The check that the text occurs keeps a patch without effect from passing
  // unnoticed.
  QByteArray bytes = testsupport::ReadAll(APath);
  ASSERT_TRUE(bytes.contains(AFrom));
  testsupport::WriteAll(APath, bytes.replace(AFrom, ATo));
}

// Sets the declared size of the only entry, in its local header and in the directory.
void DeclareSize(const QString& APath, quint32 ASize) {
  QByteArray bytes = testsupport::ReadAll(APath);
  // Zip numbers are little-endian: 300 MB is 0x12C00000 and becomes the bytes 00 00 C0 12.
  const char size[4] = {char(ASize & 0xff), char((ASize >> 8) & 0xff), char((ASize >> 16) & 0xff), char(ASize >> 24)};
  // The uncompressed size lies 22 bytes into the local header and 24 bytes into the directory
  // entry. Only the first match of each signature is changed, hence the need for a single entry.
  // The compressed size keeps its true value.
  for (const auto& [signature, offset] : {std::pair{QByteArray("PK\x03\x04", 4), 22}, std::pair{QByteArray("PK\x01\x02", 4), 24}}) {
    const qsizetype at = bytes.indexOf(signature);
    ASSERT_GE(at, 0);
    bytes.replace(at + offset, 4, QByteArray(size, 4));
  }
  testsupport::WriteAll(APath, bytes);
}

// Every file and folder below the folder, relative, with the content of files.
QMap<QString, QByteArray> Tree(const QString& AFolder) {
  // Folders get the content "/" so that they differ from empty files. A folder that does not exist
  // gives an empty map, which lets a test compare before and after even when there was nothing
  // before.
  QMap<QString, QByteArray> tree;
  QDirIterator it(AFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    tree.insert(QDir(AFolder).relativeFilePath(path), it.fileInfo().isDir() ? QByteArray("/") : testsupport::ReadAll(path));
  }
  return tree;
}

// The permission bits with setuid, setgid and sticky. A failed stat gives a value that no real
// mode can equal, so the comparison fails.
mode_t ModeOf(const QString& APath) {
  struct stat st {};
  return ::stat(QFile::encodeName(APath).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

class ZipReaderTest : public ::testing::Test {
 protected:
  // Runs even after a failed ASSERT, so a changed umask does not reach the next test.
  void TearDown() override { ::umask(FOldMask); }
  QString Path(const QString& AName) const { return FDir.filePath(AName); }
  // The folder's neighbours: nothing but the folders the test made.
  QStringList Beside() const { return QDir(FDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }

  QTemporaryDir FDir;
  // The initializer also sets the mask, so each test starts at 022 whatever the caller's shell
  // uses.
  mode_t FOldMask = ::umask(022);
};

}  // namespace

TEST_F(ZipReaderTest, ReadsTheCommentAndTheEntriesWithCleanPaths) {
  // The names cover what cleaning handles: a leading "./", a doubled slash and a backslash. The
  // comment has a space before and a newline after, which the reader is expected to trim.
  MakeZip(Path("a.zip"), {{"pages/", {}, 0, true}, {"./pages//list.eta", "list"}, {"code\\x.cs", "x"}}, " 2020.0.9.0\n");
  TZipReader zip;
  ASSERT_TRUE(zip.Open(Path("a.zip")));
  EXPECT_EQ(zip.Comment(), "2020.0.9.0");
  ASSERT_TRUE(zip.ReadEntries());
  QStringList paths;
  for (const TZipEntry& e : zip.Entries()) paths << e.Path + (e.IsFolder ? "/" : "");
  EXPECT_EQ(paths, QStringList({"pages/", "pages/list.eta", "code/x.cs"}));
  // Name stays as the archive spells it; only Path is cleaned.
  EXPECT_EQ(zip.Entries()[1].Name, "./pages//list.eta");
  EXPECT_EQ(zip.Entries()[1].Size, 4u);
  EXPECT_EQ(TZipReader::CommentOf(Path("a.zip")), "2020.0.9.0");

  // It begins with the signature of a local header but has no directory at the end, so the first
  // bytes alone must not be enough to accept it.
  testsupport::WriteAll(Path("no.zip"), "PK\x03\x04 no zip");
  for (const QString& name : {QString("no.zip"), QString("missing.zip")}) {
    EXPECT_EQ(TZipReader::CommentOf(Path(name)), QString());
    EXPECT_FALSE(zip.Open(Path(name)));
  }
  // The problem is that of the last Open, here missing.zip. The other file therefore has to be
  // opened again before its message is checked.
  EXPECT_EQ(zip.Problem().Kind, TZipProblem::Missing);
  EXPECT_EQ(zip.Problem().Text(), "The archive \"" + Path("missing.zip") + "\" does not exist");
  EXPECT_FALSE(zip.Open(Path("no.zip")));
  EXPECT_EQ(zip.Problem().Text(), "Cannot open the archive \"" + Path("no.zip") + "\": Not a zip archive");
}

TEST_F(ZipReaderTest, TheRuleRefusesAnArchiveBeforeAnythingIsWritten) {
  struct TCase {
    const char* What;
    QVector<TEntry> Entries;
    TZipProblem::TKind Kind;
    QString Text;
    // Applied after the archive is written, for states that libzip would not produce itself, such
    // as two entries of one name.
    std::function<void(const QString&)> Change;
    TZipLimits Limits;
  };
  // The usual byte limit, but room for only 2 entries, so that three tiny ones are enough to
  // exceed it.
  const TZipLimits two{TZipLimits::kDefaultBytes, 2, false};
  // Texts quote the name as stored, not the cleaned path: "a//x" clashes with "a/x" but is
  // reported as "a//x". In "a/../../evil" the first ".." only cancels "a"; the second one leaves
  // the folder. The first case puts a good entry ahead of the bad one, to show that not even that
  // one gets written.
  const TCase cases[] = {
      {"absolute", {{"ok", "x"}, {"/tmp/evil", "x"}}, TZipProblem::AbsolutePath, "the entry \"/tmp/evil\" has an absolute path", {}, {}},
      {"drive", {{"C:/evil", "x"}}, TZipProblem::AbsolutePath, "the entry \"C:/evil\" has an absolute path", {}, {}},
      {"dot-dot", {{"a/../../evil", "x"}}, TZipProblem::LeavesFolder, "the entry \"a/../../evil\" leads out of the folder", {}, {}},
      {"backslash dot-dot", {{"..\\evil", "x"}}, TZipProblem::LeavesFolder, "the entry \"..\\evil\" leads out of the folder", {}, {}},
      {"link", {{"l", "/etc", S_IFLNK | 0777}}, TZipProblem::Link, "the entry \"l\" is a symbolic link", {}, {}},
      {"pipe", {{"p", "", S_IFIFO | 0644}}, TZipProblem::Special, "the entry \"p\" is a device, pipe or socket", {}, {}},
      {"name twice", {{"a.txt", "one"}, {"b.txt", "two"}}, TZipProblem::Duplicate, "the entry \"a.txt\" has the name of another entry",
       [](const QString& AZip) { Patch(AZip, "b.txt", "a.txt"); }, {}},
      {"name twice after cleaning", {{"a/x", "1"}, {"a//x", "2"}}, TZipProblem::Duplicate, "the entry \"a//x\" has the name of another entry", {}, {}},
      {"a file where a folder is", {{"a", "1"}, {"a/x", "2"}}, TZipProblem::Duplicate, "the entry \"a/x\" has the name of another entry", {}, {}},
      {"a folder where a file is", {{"a/x", "1"}, {"a", "2"}}, TZipProblem::Duplicate, "the entry \"a\" has the name of another entry", {}, {}},
      {"encrypted", {{"s", "secret", 0, false, true}}, TZipProblem::Encrypted, "the entry \"s\" is encrypted", {}, {}},
      {"too many", {{"1", "1"}, {"2", "2"}, {"3", "3"}}, TZipProblem::TooMany, "it holds more than 2 entries", {}, two},
      // 300 MB declared by a small archive: the default limit is no longer 4 GB.
      {"too large", {{"big", QByteArray(1000, 'z')}}, TZipProblem::TooLarge, "it would write more than 256 MB",
       [](const QString& AZip) { DeclareSize(AZip, 300u * 1024 * 1024); }, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const QString zipPath = Path("bad.zip");
    MakeZip(zipPath, c.Entries);
    if (c.Change) c.Change(zipPath);
    TZipReader zip;
    // The refusal may come from Open or from Extract; either way the problem is read from the same
    // reader below.
    if (zip.Open(zipPath)) {
      EXPECT_EQ(zip.Extract(Path("out"), {}, c.Limits), -1);
    }
    EXPECT_EQ(zip.Problem().Kind, c.Kind);
    EXPECT_TRUE(zip.Problem().Refused());
    EXPECT_EQ(zip.Problem().Text(), c.Text);
    // Only the archive is there: neither the target folder nor a temporary one was made.
    EXPECT_EQ(Beside(), QStringList{"bad.zip"});
  }
}

TEST_F(ZipReaderTest, ModesFollowTheUmaskNotTheArchive) {
  // Seven entries but six files. The folder is not counted, which is why Extract returns 6 below.
  MakeZip(Path("m.zip"), {{"d/", {}, S_IFDIR | 0777, true}, {"d/open", "x", S_IFREG | 0777}, {"d/shared", "x", S_IFREG | 0666},
                          {"d/mine", "x", S_IFREG | 0600}, {"d/setid", "x", S_IFREG | 06755}, {"d/plain", "x"},
                          {"d/dos", "x", 0, false, false, true}});
  // Expected modes are the recorded ones without the bits of the umask: 0666 under 022 gives 0644.
  // Set-id bits are dropped, so 06755 gives 0755. A file without a mode starts from 0666, and one
  // with the DOS read-only attribute from 0444, which gives 0400 under 077.
  struct {
    mode_t Umask;
    mode_t Folder, Open, Shared, Mine, SetId, Plain, Dos;
  } cases[] = {
      {022, 0755, 0755, 0644, 0600, 0755, 0644, 0444},
      {077, 0700, 0700, 0600, 0600, 0700, 0600, 0400},
      {002, 0775, 0775, 0664, 0600, 0755, 0664, 0444},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Umask);
    ::umask(c.Umask);
    // The mask is written in octal, giving out22, out77 and out2, so each round extracts into a
    // new folder.
    const QString out = Path(QString("out%1").arg(c.Umask, 0, 8));
    TZipReader zip;
    ASSERT_TRUE(zip.Open(Path("m.zip")));
    ASSERT_EQ(zip.Extract(out), 6) << zip.Problem().Text().toStdString();
    EXPECT_EQ(ModeOf(out), 0777 & ~c.Umask);
    EXPECT_EQ(ModeOf(out + "/d"), c.Folder);
    EXPECT_EQ(ModeOf(out + "/d/open"), c.Open);
    EXPECT_EQ(ModeOf(out + "/d/shared"), c.Shared);
    EXPECT_EQ(ModeOf(out + "/d/mine"), c.Mine);
    EXPECT_EQ(ModeOf(out + "/d/setid"), c.SetId);
    EXPECT_EQ(ModeOf(out + "/d/plain"), c.Plain);
    EXPECT_EQ(ModeOf(out + "/d/dos"), c.Dos);
    // Without the archive's modes every file is a new file.
    const QString plain = out + "-plain";
    TZipExtractOptions options;
    // Now the recorded modes are ignored: under 022, "open" loses its execute bits and "mine" is
    // no longer private, both ending as 0644.
    options.KeepModes = false;
    ASSERT_EQ(zip.Extract(plain, options), 6);
    EXPECT_EQ(ModeOf(plain + "/d/open"), 0666 & ~c.Umask);
    EXPECT_EQ(ModeOf(plain + "/d/mine"), 0666 & ~c.Umask);
  }
}

TEST_F(ZipReaderTest, AFailurePartwayLeavesTheFolderAsItWas) {
  // The second entry's data damaged: the first was already written when that shows.
  const QByteArray marker = "SECOND-ENTRY-DATA";
  // The doubled marker is a text that occurs once in the archive. Entries are stored uncompressed,
  // so it can be found and changed in the raw bytes.
  MakeZip(Path("d.zip"), {{"first.txt", "new first"}, {"sub/second.txt", marker + marker}});
  // Changes one byte and keeps the length. The headers remain valid, and the damage shows only
  // when the data no longer matches its checksum.
  Patch(Path("d.zip"), marker + marker, marker + "x" + marker.mid(1));
  const QString out = Path("out");
  struct {
    const char* What;
    bool Exists;
    bool Replace;
  } cases[] = {{"a new folder", false, false}, {"merged into a folder", true, false}, {"replacing a folder", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // Each case starts from nothing; the folder of the case before would otherwise change the
    // outcome.
    QDir(out).removeRecursively();
    if (c.Exists) {
      QDir().mkpath(out);
      testsupport::WriteAll(out + "/first.txt", "old first");
      testsupport::WriteAll(out + "/keep.txt", "kept");
    }
    const auto before = Tree(out);
    TZipReader zip;
    ASSERT_TRUE(zip.Open(Path("d.zip")));
    TZipExtractOptions options;
    options.Replace = c.Replace;
    EXPECT_EQ(zip.Extract(out, options), -1);
    EXPECT_EQ(zip.Problem().Kind, TZipProblem::Damaged);
    EXPECT_TRUE(zip.Problem().Text().startsWith("Cannot extract \"sub/second.txt\": ")) << zip.Problem().Text().toStdString();
    // Damage is a failure while reading, kept apart from an archive refused by the rule.
    EXPECT_FALSE(zip.Problem().Refused());
    // A folder the extraction had to create must be gone again, and one that was there must still
    // exist.
    EXPECT_EQ(QFileInfo::exists(out), c.Exists);
    // For the existing folders this includes first.txt with "old first", although the archive's
    // version of it was good.
    EXPECT_EQ(Tree(out), before);
    // No temporary or backup folder may stay behind next to the target.
    EXPECT_EQ(Beside(), c.Exists ? QStringList({"d.zip", "out"}) : QStringList{"d.zip"});
  }
}

TEST_F(ZipReaderTest, MergingReplacingAndFlattening) {
  MakeZip(Path("a.zip"), {{"top.txt", "top"}, {"x/same.txt", "x"}, {"y/same.txt", "y"}});
  const QString out = Path("out");
  QDir().mkpath(out);
  testsupport::WriteAll(out + "/top.txt", "mine");
  testsupport::WriteAll(out + "/other.txt", "other");
  TZipReader zip;
  ASSERT_TRUE(zip.Open(Path("a.zip")));
  // Merged: other files stay; existing ones are replaced or passed over.
  TZipExtractOptions keep;
  keep.Overwrite = false;
  // top.txt exists and is passed over, so only the two same.txt files count.
  EXPECT_EQ(zip.Extract(out, keep), 2);
  EXPECT_EQ(Tree(out).value("top.txt"), "mine");
  // The default options overwrite, so all three files are written, and other.txt is left alone
  // because the archive has no such entry.
  EXPECT_EQ(zip.Extract(out), 3);
  EXPECT_EQ(Tree(out), (QMap<QString, QByteArray>{{"top.txt", "top"}, {"other.txt", "other"}, {"x", "/"}, {"x/same.txt", "x"},
                                                   {"y", "/"}, {"y/same.txt", "y"}}));
  // Replaced: the old content goes.
  TZipExtractOptions replace;
  replace.Replace = true;
  EXPECT_EQ(zip.Extract(out, replace), 3);
  EXPECT_FALSE(Tree(out).contains("other.txt"));
  // Flattened, two files of one name would overwrite each other: refused.
  TZipExtractOptions flat;
  flat.Flatten = true;
  // Without their folders, x/same.txt and y/same.txt both become same.txt. The later one is named
  // in the message.
  EXPECT_EQ(zip.Extract(Path("flat"), flat), -1);
  EXPECT_EQ(zip.Problem().Text(), "the entry \"y/same.txt\" has the name of another entry");
  // With only this entry chosen the clash no longer matters, and the same archive extracts.
  flat.Only = "top.txt";
  EXPECT_EQ(zip.Extract(Path("flat"), flat), 1);
  EXPECT_EQ(Tree(Path("flat")).keys(), QStringList{"top.txt"});
  // A link already in the folder is not written through.
  QDir().mkpath(Path("elsewhere"));
  // The folder x is swapped for a link, so writing x/same.txt would put the file into "elsewhere",
  // outside the target.
  QDir(out + "/x").removeRecursively();
  ASSERT_TRUE(QFile::link(Path("elsewhere"), out + "/x"));
  EXPECT_EQ(zip.Extract(out), -1);
  EXPECT_EQ(zip.Problem().Text(), "\"" + out + "/x\" is a symbolic link in the extraction folder");
  // Proves that nothing went through the link before the extraction failed.
  EXPECT_TRUE(QDir(Path("elsewhere")).isEmpty());
}
