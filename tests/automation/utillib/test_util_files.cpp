// qzUtils.Encrypt, qzUtils.Unzip and qzUtils.ImageResize on real files.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <openjpeg.h>
#include <sys/stat.h>
#include <zip.h>

#include "libs/platform/registry/tsettingsstore.h"
#include "support/testsupport.h"
#include "utiltesthelpers.h"

namespace {

// Text reaches the component as a wide string, so the digest depends on which bytes it is turned
// into. The accented row pins that choice: its one character is hashed as two bytes.
TEST(UtilEncrypt, DigestsAsLowerCaseHex) {
  TComPtr<IEncrypt> e = utiltest::Create<IEncrypt>("qzUtils.Encrypt");
  ASSERT_TRUE(e);
  struct TCase {
    QString Text;
    const char* Sha1;
    const char* Md5;
  };
  const TCase cases[] = {
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d", "900150983cd24fb0d6963f7d28e17f72"},
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709", "d41d8cd98f00b204e9800998ecf8427e"},
      {QStringLiteral("é"), "bf15be717ac1b080b4f1c456692825891ff5073d", "66ddcd97cfdeabb2f6fb8a999b4bc76f"},  // UTF-8 bytes
  };
  for (const TCase& c : cases) {
    TBStr sha1, md5;
    ASSERT_EQ(e->SHA1Encrypt(TBStr(c.Text).Get(), sha1.Out()), S_OK);
    ASSERT_EQ(e->MD5Encrypt(TBStr(c.Text).Get(), md5.Out()), S_OK);
    EXPECT_EQ(sha1.ToString(), QString::fromLatin1(c.Sha1));
    EXPECT_EQ(md5.ToString(), QString::fromLatin1(c.Md5));
  }
}

// One entry for MakeZip. With Dir set, Data is ignored and the entry is added as a folder.
struct TZipEntry {
  QString Name;
  QByteArray Data;
  mode_t UnixMode = 0;  // with the file type bits; 0: none recorded
  bool Dir = false;
};

// The ASSERT macros here return from this helper alone. After a failed one the calling test runs
// on, with the failure recorded.
void MakeZip(const QString& APath, const QList<TZipEntry>& AEntries, const char* APassword = nullptr) {
  int error = 0;
  // Tests write to the same path several times. ZIP_TRUNCATE drops the earlier archive, whose
  // entries would otherwise stay beside the new ones.
  zip_t* z = zip_open(QFile::encodeName(APath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(z, nullptr);
  for (const TZipEntry& e : AEntries) {
    zip_int64_t index;
    if (e.Dir) {
      index = zip_dir_add(z, e.Name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
    } else {
      // The final 0 tells libzip not to free the buffer. It keeps just the pointer and reads the
      // bytes in zip_close, so the data must outlive the loop. That holds because e refers to the
      // caller's list and is not a copy.
      zip_source_t* s = zip_source_buffer(z, e.Data.constData(), zip_uint64_t(e.Data.size()), 0);
      index = zip_file_add(z, e.Name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
    }
    ASSERT_GE(index, 0) << e.Name.toStdString() << ": " << zip_strerror(z);
    // For Unix entries the mode sits in the upper 16 bits of the external attributes: S_IFREG |
    // 0640 is 0x81A0 and is stored as 0x81A00000.
    if (e.UnixMode) zip_file_set_external_attributes(z, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(e.UnixMode) << 16);
    if (APassword && !e.Dir) {
      ASSERT_EQ(zip_file_set_encryption(z, zip_uint64_t(index), ZIP_EM_AES_256, APassword), 0);
    }
  }
  // The archive is written to disk here; until then the entries are merely queued.
  ASSERT_EQ(zip_close(z), 0);
}

// Every file below the folder, relative, sorted.
QStringList FilesBelow(const QString& AFolder) {
  QStringList files;
  const QDir root(AFolder);
  // A std::function, because the lambda has to call itself by name.
  std::function<void(const QString&)> walk = [&](const QString& dir) {
    // QDir::System also brings in links whose target is gone. A folder that does not exist gives
    // an empty list, so tests can use this on a destination that was never made.
    for (const QFileInfo& i : QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
      // A link to a folder is listed as an entry and not entered, which keeps the walk inside
      // AFolder. Empty folders leave no trace in the result.
      if (i.isDir() && !i.isSymLink()) {
        walk(i.filePath());
      } else {
        files << root.relativeFilePath(i.filePath());
      }
    }
  };
  walk(AFolder);
  files.sort();
  return files;
}

// Gives each test its own component and temporary folder. Only the paths are set here: neither the
// archive nor the destination exists yet, and a test can rewrite the archive at the same path
// without setting ZipName again.
class UtilUnzip : public ::testing::Test {
 protected:
  void SetUp() override {
    FUnzip = utiltest::Create<IUnzip>("qzUtils.Unzip");
    ASSERT_TRUE(FUnzip);
    FZip = FDir.filePath("a.zip");
    FDest = FDir.filePath("out");
    ASSERT_EQ(FUnzip->put_ZipName(TBStr(FZip).Get()), S_OK);
    ASSERT_EQ(FUnzip->put_DestDir(TBStr(FDest).Get()), S_OK);
  }
  HRESULT Unzip(LONG* ACount) { return FUnzip->Unzip(ACount); }

  QTemporaryDir FDir;
  QString FZip, FDest;
  TComPtr<IUnzip> FUnzip;
};

TEST_F(UtilUnzip, ExtractsAllEntriesWithTheirFolders) {
  LONG mode = -1;
  ASSERT_EQ(FUnzip->get_OverwriteMode(&mode), S_OK);
  EXPECT_EQ(mode, 1);
  // The property is a switch, not a stored number: 5 and -3 both read back as 1, and 0 stays 0.
  for (const auto& [set, read] : {std::pair{5, 1}, std::pair{0, 0}, std::pair{-3, 1}}) {
    ASSERT_EQ(FUnzip->put_OverwriteMode(set), S_OK);
    ASSERT_EQ(FUnzip->get_OverwriteMode(&mode), S_OK);
    EXPECT_EQ(mode, read);
  }
  // The folder sub has an entry of its own but sub/deep has none, so the extraction must make that
  // one from the file's path.
  MakeZip(FZip, {{"top.txt", "top"}, {"sub/", "", 0, true}, {"sub/deep/ü.txt", "deep", S_IFREG | 0640},
                 {"sub/run.sh", "#!", S_IFREG | 06755}});
  // UnzipFile names an entry; Unzip afterwards still extracts every one.
  LONG count = 0;
  ASSERT_EQ(FUnzip->put_OverwriteMode(1), S_OK);
  ASSERT_EQ(FUnzip->UnzipFile(TBStr(QStringLiteral("sub/run.sh")).Get(), &count), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(FilesBelow(FDest), QStringList({"sub/run.sh"}));
  ASSERT_EQ(Unzip(&count), S_OK);
  // The archive has four entries, but the folder is not counted. The script already extracted
  // above is, because mode 1 writes it again.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(FilesBelow(FDest), QStringList({"sub/deep/ü.txt", "sub/run.sh", "top.txt"}));
  EXPECT_EQ(testsupport::ReadAll(FDest + "/sub/deep/ü.txt"), "deep");
  // Attributes kept, but never set-user-id.
  EXPECT_EQ(QFileInfo(FDest + "/sub/run.sh").permissions() & QFile::ExeOwner, QFile::ExeOwner);
  struct stat st;
  ASSERT_EQ(::stat(QFile::encodeName(FDest + "/sub/run.sh").constData(), &st), 0);
  // The recorded 06755 loses both 04000 (set-user-id) and 02000 (set-group-id); the plain 0755
  // remains.
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  // Existing files are skipped with OverwriteMode 0, replaced otherwise.
  testsupport::WriteAll(FDest + "/top.txt", "mine");
  ASSERT_EQ(FUnzip->put_OverwriteMode(0), S_OK);
  ASSERT_EQ(Unzip(&count), S_OK);
  // All three files exist by now, so the count covers files written, not entries looked at.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(testsupport::ReadAll(FDest + "/top.txt"), "mine");
  ASSERT_EQ(FUnzip->put_OverwriteMode(1), S_OK);
  ASSERT_EQ(Unzip(&count), S_OK);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(testsupport::ReadAll(FDest + "/top.txt"), "top");
  // Without RecreateDirs every file lands in the folder itself.
  const QString flat = FDir.filePath("flat");
  ASSERT_EQ(FUnzip->put_DestDir(TBStr(flat).Get()), S_OK);
  ASSERT_EQ(FUnzip->put_RecreateDirs(VARIANT_FALSE), S_OK);
  ASSERT_EQ(Unzip(&count), S_OK);
  // The script loses sub/ and the last file loses sub/deep/. The list is sorted by character code,
  // which puts ü after the plain letters.
  EXPECT_EQ(FilesBelow(flat), QStringList({"run.sh", "top.txt", "ü.txt"}));
}

// Each archive begins with a harmless ok.txt. An extraction that checked entries while writing
// them would leave that file behind, so an empty destination shows that the whole archive is
// checked first.
TEST_F(UtilUnzip, HostileArchivesAreRefusedBeforeAnythingIsWritten) {
  struct TCase {
    QList<TZipEntry> Entries;
    const char* Why;
  };
  // The second path goes down two folders and up three, ending one above the destination. The
  // third shows that backslashes count as separators, and the fifth that a drive letter counts as
  // absolute, although Linux would take both as ordinary characters.
  const TCase cases[] = {
      {{{"ok.txt", "x"}, {"../evil.txt", "x"}}, "the entry \"../evil.txt\" leads out of the folder"},
      {{{"ok.txt", "x"}, {"a/b/../../../evil.txt", "x"}}, "the entry \"a/b/../../../evil.txt\" leads out of the folder"},
      {{{"ok.txt", "x"}, {"sub\\..\\..\\evil.txt", "x"}}, "the entry \"sub\\..\\..\\evil.txt\" leads out of the folder"},
      {{{"ok.txt", "x"}, {"/tmp/evil.txt", "x"}}, "the entry \"/tmp/evil.txt\" has an absolute path"},
      {{{"ok.txt", "x"}, {"C:/evil.txt", "x"}}, "the entry \"C:/evil.txt\" has an absolute path"},
      {{{"ok.txt", "x"}, {"link", "/etc", S_IFLNK | 0777}}, "the entry \"link\" is a symbolic link"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    MakeZip(FZip, c.Entries);
    LONG count = -1;
    EXPECT_EQ(Unzip(&count), E_UNEXPECTED);
    EXPECT_EQ(utiltest::TakeError(), "qzUtils.Unzip: The archive \"" + FZip.toStdString() + "\" is refused: " + c.Why);
    EXPECT_TRUE(FilesBelow(FDest).isEmpty());
    // This is where ../evil.txt would land: the destination is the folder out directly inside
    // FDir.
    EXPECT_FALSE(QFileInfo::exists(FDir.filePath("evil.txt")));
  }
  // A symbolic link already in the folder is not followed out.
  QDir().mkpath(FDest);
  const QString outside = FDir.filePath("outside");
  QDir().mkpath(outside);
  // The entry name sub/evil.txt is harmless in itself. Only a look at what is already on disk
  // shows that it would be written to the folder outside.
  ASSERT_TRUE(QFile::link(outside, FDest + "/sub"));
  MakeZip(FZip, {{"ok.txt", "x"}, {"sub/evil.txt", "x"}});
  LONG count = -1;
  EXPECT_EQ(Unzip(&count), E_UNEXPECTED);
  EXPECT_NE(utiltest::TakeError().find("is a symbolic link in the extraction folder"), std::string::npos);
  EXPECT_TRUE(QDir(outside).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(FDest + "/ok.txt"));
}

TEST_F(UtilUnzip, SizeLimitPasswordsAndUnreadableArchives) {
  // More than the limit in the settings: refused whole.
  TSettingsStore().WriteInteger("Settings\\Utilities", "UnzipLimitMB", 1);
  // Two megabytes of zeros pack into a very small archive, so the refusal must come from the
  // unpacked size, not from the size of the zip file.
  MakeZip(FZip, {{"small.txt", "x"}, {"zeros.bin", QByteArray(2 * 1024 * 1024, '\0')}});
  LONG count = -1;
  EXPECT_EQ(Unzip(&count), E_UNEXPECTED);
  EXPECT_NE(utiltest::TakeError().find("it would write more than 1 MB (the limit in the settings)"), std::string::npos);
  EXPECT_TRUE(FilesBelow(FDest).isEmpty());
  TSettingsStore().WriteInteger("Settings\\Utilities", "UnzipLimitMB", 4096);
  // The same object and archive pass once the setting is raised, so the limit must not be fixed
  // when the component is created.
  ASSERT_EQ(Unzip(&count), S_OK);
  EXPECT_EQ(count, 2);

  // Encrypted entries need the password.
  MakeZip(FZip, {{"secret.txt", "hidden"}}, "s3cret");
  QDir(FDest).removeRecursively();
  ASSERT_EQ(FUnzip->put_Password(TBStr(QStringLiteral("wrong")).Get()), S_OK);
  EXPECT_EQ(Unzip(&count), E_UNEXPECTED);
  EXPECT_NE(utiltest::TakeError().find("Cannot extract \"secret.txt\""), std::string::npos);
  EXPECT_FALSE(QFileInfo::exists(FDest + "/secret.txt"));
  ASSERT_EQ(FUnzip->put_Password(TBStr(QStringLiteral("s3cret")).Get()), S_OK);
  ASSERT_EQ(Unzip(&count), S_OK);
  EXPECT_EQ(testsupport::ReadAll(FDest + "/secret.txt"), "hidden");

  // An entry holding more than its declared size (a crafted bomb) stops the extraction and
  // leaves no partial file.
  MakeZip(FZip, {{"big.bin", QByteArray(200000, 'z')}});
  QByteArray bytes = testsupport::ReadAll(FZip);
  // Overwrites four bytes at an offset from the first match of a header signature. The archive has
  // a single entry, so the first match is the right header.
  const auto patchSize = [&](const QByteArray& signature, int offset) {
    const qsizetype at = bytes.indexOf(signature);
    ASSERT_GE(at, 0);
    // Zip headers store numbers with the low byte first, so these four bytes read as 10.
    const char ten[4] = {10, 0, 0, 0};
    bytes.replace(at + offset, 4, QByteArray(ten, 4));
  };
  // The unpacked size is recorded twice: 22 bytes into the local header and 24 bytes into the
  // central directory record. Both are changed so that they agree on 10 while the data still
  // unpacks to 200000 bytes.
  patchSize(QByteArray("PK\x03\x04", 4), 22);
  patchSize(QByteArray("PK\x01\x02", 4), 24);
  testsupport::WriteAll(FZip, bytes);
  QDir(FDest).removeRecursively();
  EXPECT_EQ(Unzip(&count), E_UNEXPECTED);
  const std::string bomb = utiltest::TakeError();
  EXPECT_NE(bomb.find("big.bin"), std::string::npos) << bomb;
  EXPECT_FALSE(QFileInfo::exists(FDest + "/big.bin"));

  testsupport::WriteAll(FZip, "no zip at all");
  EXPECT_EQ(Unzip(&count), E_UNEXPECTED);
  EXPECT_EQ(utiltest::TakeError(), "qzUtils.Unzip: Cannot open the archive \"" + FZip.toStdString() + "\": Not a zip archive");
}

TEST_F(UtilUnzip, ModesFollowTheUmaskAndNothingIsHalfWritten) {
  // The umask belongs to the whole process, so it is fixed for exact results and put back
  // afterwards. With 022, 0777 becomes 0755 and 0666 becomes 0644.
  const mode_t oldMask = ::umask(022);
  MakeZip(FZip, {{"open.sh", "#!", S_IFREG | 0777}, {"shared.txt", "s", S_IFREG | 0666}});
  LONG count = -1;
  ASSERT_EQ(Unzip(&count), S_OK);
  struct stat st;
  for (const auto& [name, mode] : {std::pair{"open.sh", 0755u}, std::pair{"shared.txt", 0644u}}) {
    ASSERT_EQ(::stat(QFile::encodeName(FDest + "/" + name).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode) << name;
  }
  ::umask(oldMask);

  // Expects the next Unzip to refuse the current archive for exactly this reason, comparing the
  // whole message.
  const auto refused = [&](const QString& AWhy) {
    count = -1;
    EXPECT_EQ(Unzip(&count), E_UNEXPECTED);
    EXPECT_EQ(utiltest::TakeError(), "qzUtils.Unzip: The archive \"" + FZip.toStdString() + "\" is refused: " + AWhy.toStdString());
  };
  // Without folders two files of one name would overwrite each other.
  QDir(FDest).removeRecursively();
  // With the folders dropped both entries would become x.txt; the second one is the one reported.
  MakeZip(FZip, {{"a/x.txt", "a"}, {"b/x.txt", "b"}});
  ASSERT_EQ(FUnzip->put_RecreateDirs(VARIANT_FALSE), S_OK);
  refused("the entry \"b/x.txt\" has the name of another entry");
  EXPECT_TRUE(FilesBelow(FDest).isEmpty());
  // The property stays set on the object, so it is restored for the cases that follow.
  ASSERT_EQ(FUnzip->put_RecreateDirs(VARIANT_TRUE), S_OK);

  // A file that cannot be written leaves the files before it unwritten too.
  MakeZip(FZip, {{"first.txt", "new"}, {"second.txt", "x"}});
  // A folder bearing the file's name blocks the write even when the tests run as root, whom
  // permission bits would not stop.
  ASSERT_TRUE(QDir().mkpath(FDest + "/second.txt"));
  testsupport::WriteAll(FDest + "/first.txt", "old");
  EXPECT_EQ(Unzip(&count), E_UNEXPECTED);
  EXPECT_NE(utiltest::TakeError().find("second.txt"), std::string::npos);
  // first.txt comes earlier in the archive and could have been replaced. Its old content shows
  // that the failure on the second file was met before the first was put in place.
  EXPECT_EQ(testsupport::ReadAll(FDest + "/first.txt"), "old");
  // Hidden entries are listed too, so a working folder left beside the destination would show up
  // here.
  EXPECT_EQ(QDir(FDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({"a.zip", "out"}));

  // Without the setting, 256 MB: a small archive declaring 300 MB is refused.
  TSettingsStore().DeleteValue("Settings\\Utilities", "UnzipLimitMB");
  MakeZip(FZip, {{"big.bin", QByteArray(1000, 'z')}});
  QByteArray bytes = testsupport::ReadAll(FZip);
  // Low byte first this is 0x12C00000, which is 300 shifted left by 20 bits. The casts are needed
  // because 0xc0 does not fit a signed char in a braced list.
  const char size[4] = {0, 0, char(0xc0), char(0x12)};  // 300 * 1024 * 1024
  // The same two size fields as in the test above. The real content is 1000 bytes, so the declared
  // size alone causes the refusal.
  for (const auto& [signature, offset] : {std::pair{QByteArray("PK\x03\x04", 4), 22}, std::pair{QByteArray("PK\x01\x02", 4), 24}})
    bytes.replace(bytes.indexOf(signature) + offset, 4, QByteArray(size, 4));
  testsupport::WriteAll(FZip, bytes);
  QDir(FDest).removeRecursively();
  refused("it would write more than 256 MB (the limit in the settings)");
  // The refusal comes before even the destination folder is made.
  EXPECT_FALSE(QFileInfo::exists(FDest));
}

// ---- images

QImage Quadrants(int AW, int AH) {
  // Red is top left, blue top right, green bottom left and white bottom right; the colour checks
  // of the resize and crop tests rely on this layout.
  QImage image(AW, AH, QImage::Format_RGB32);
  for (int y = 0; y < AH; ++y)
    for (int x = 0; x < AW; ++x)
      image.setPixel(x, y, x < AW / 2 ? (y < AH / 2 ? qRgb(255, 0, 0) : qRgb(0, 255, 0)) : (y < AH / 2 ? qRgb(0, 0, 255) : qRgb(255, 255, 255)));
  return image;
}

// A grey JPEG 2000 code stream written with OpenJPEG: black left half, white right half.
void WriteJ2k(const QString& APath, int AW, int AH) {
  opj_image_cmptparm_t p;
  // Clearing the structure leaves the origin at 0,0 and the samples unsigned.
  std::memset(&p, 0, sizeof p);
  p.dx = p.dy = 1;
  p.w = OPJ_UINT32(AW);
  p.h = OPJ_UINT32(AH);
  p.prec = 8;
  opj_image_t* image = opj_image_create(1, &p, OPJ_CLRSPC_GRAY);
  // opj_image_create sizes the components but leaves the extent of the image itself at zero, and
  // the encoder works from that extent.
  image->x1 = OPJ_UINT32(AW);
  image->y1 = OPJ_UINT32(AH);
  // Samples are stored row by row, so i % AW is the column.
  for (int i = 0; i < AW * AH; ++i) image->comps[0].data[i] = (i % AW) < AW / 2 ? 0 : 255;
  opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
  opj_cparameters_t params;
  opj_set_default_encoder_parameters(&params);
  ASSERT_TRUE(opj_setup_encoder(codec, &params, image));
  // OPJ_FALSE opens the stream for writing.
  opj_stream_t* stream = opj_stream_create_default_file_stream(QFile::encodeName(APath).constData(), OPJ_FALSE);
  ASSERT_TRUE(opj_start_compress(codec, image, stream) && opj_encode(codec, stream) && opj_end_compress(codec, stream));
  // Destroying the stream closes the file; before that the last bytes may still be buffered and a
  // reader could find the image incomplete.
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
}

class UtilImageResize : public ::testing::Test {
 protected:
  void SetUp() override {
    FImages = utiltest::Create<IImageResize>("qzUtils.ImageResize");
    ASSERT_TRUE(FImages);
  }
  // These helpers use EXPECT because ASSERT cannot be used in a function that returns a value. An
  // unreadable size is still S_OK here, with -1 as the result.
  LONG Width(const QString& APath) {
    LONG w = 0;
    EXPECT_EQ(FImages->GetImageWidth(TBStr(APath).Get(), &w), S_OK);
    return w;
  }
  LONG Height(const QString& APath) {
    LONG h = 0;
    EXPECT_EQ(FImages->GetImageHeight(TBStr(APath).Get(), &h), S_OK);
    return h;
  }
  // Keeps two outcomes apart: an error code fails the test at once, while the component's own flag
  // is returned for the test to judge.
  bool Resize(const QString& AIn, const QString& AOut, LONG AW, LONG AH) {
    VARIANT_BOOL ok = 0;
    EXPECT_EQ(FImages->Resize(TBStr(AIn).Get(), TBStr(AOut).Get(), AW, AH, &ok), S_OK) << utiltest::TakeError();
    return ok == VARIANT_TRUE;
  }
  QTemporaryDir FDir;
  TComPtr<IImageResize> FImages;
};

TEST_F(UtilImageResize, ProportionalSizesWithBicubicFiltering) {
  const QString input = FDir.filePath("in.jpg");
  ASSERT_TRUE(Quadrants(800, 600).save(input, "JPG", 95));
  struct TCase {
    LONG W, H;
    QSize Expected;
  };
  // With one side given the other follows, and the image may grow: 1600 x 0 gives 1600 x 1200.
  // With both given the image is fitted inside and not enlarged, so 1000 x 1000 stays 800 x 600.
  // For 100 x 20 the height decides: 20/600 of 800 is 26.7, rounded to 27. A negative side counts
  // as not given.
  const TCase cases[] = {{400, 0, {400, 300}}, {0, 300, {400, 300}}, {400, 400, {400, 300}}, {1000, 1000, {800, 600}},
                         {1600, 0, {1600, 1200}}, {0, 0, {800, 600}}, {100, 20, {27, 20}}, {-5, 450, {600, 450}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.W).arg(c.H).toStdString());
    const QString output = FDir.filePath(QStringLiteral("out%1x%2.png").arg(c.W).arg(c.H));
    ASSERT_TRUE(Resize(input, output, c.W, c.H));
    QImageReader reader(output);
    EXPECT_EQ(reader.format(), "png");  // the output's extension names its format
    const QImage out = reader.read();
    ASSERT_EQ(out.size(), c.Expected);
    // The quadrants keep their colours away from the edges between them.
    const QRgb red = out.pixel(out.width() / 8, out.height() / 8), white = out.pixel(out.width() * 7 / 8, out.height() * 7 / 8);
    // The limits leave room for JPEG loss and filtering. Even in the 27 x 20 result the samples,
    // at (3, 2) and (23, 17), are well away from the middle.
    EXPECT_GT(qRed(red), 230);
    EXPECT_LT(qGreen(red) + qBlue(red), 40);
    EXPECT_GT(qRed(white) + qGreen(white) + qBlue(white), 720);
  }
  // A flat colour stays exactly that colour: the filter's weights add up to one.
  const QString flat = FDir.filePath("flat.png");
  // PNG is lossless, so exact equality can be asked for, and the odd sides make the scale factors
  // uneven.
  QImage grey(301, 199, QImage::Format_RGB32);
  grey.fill(qRgb(77, 120, 200));
  ASSERT_TRUE(grey.save(flat));
  for (const QSize size : {QSize(100, 66), QSize(0, 400)}) {
    ASSERT_TRUE(Resize(flat, FDir.filePath("flat-out.png"), size.width(), size.height()));
    const QImage out(FDir.filePath("flat-out.png"));
    // The two corners matter most: there the filter reaches past the edge of the image, and its
    // weights must still add up.
    for (const QPoint pt : {QPoint(0, 0), QPoint(out.width() / 2, out.height() / 3), QPoint(out.width() - 1, out.height() - 1)})
      EXPECT_EQ(out.pixel(pt), qRgb(77, 120, 200));
  }
  // A missing input: false, nothing written.
  EXPECT_FALSE(Resize(FDir.filePath("missing.png"), FDir.filePath("never.png"), 10, 10));
  EXPECT_FALSE(QFileInfo::exists(FDir.filePath("never.png")));
}

TEST_F(UtilImageResize, SizesAreCachedByNameAndFileSize) {
  const QString path = FDir.filePath("pic.bmp");
  EXPECT_EQ(Width(FDir.filePath("missing.png")), -1);
  testsupport::WriteAll(FDir.filePath("notes.txt"), "not an image");
  EXPECT_EQ(Height(FDir.filePath("notes.txt")), -1);

  ASSERT_TRUE(QImage(40, 60, QImage::Format_RGB888).save(path, "BMP"));
  // At three bytes a pixel the rows of 40 and 60 pixels take 120 and 180 bytes, both multiples of
  // four, so BMP adds no padding. 40 x 60 and 60 x 40 then both hold 7200 bytes of pixels and give
  // files of equal size.
  const qint64 size40x60 = QFileInfo(path).size();
  EXPECT_EQ(Width(path), 40);
  EXPECT_EQ(Height(path), 60);
  // Another size of file: read again.
  ASSERT_TRUE(QImage(30, 20, QImage::Format_RGB888).save(path, "BMP"));
  EXPECT_EQ(Width(path), 30);
  // A replacement of exactly the same byte size is not noticed.
  ASSERT_TRUE(QImage(60, 40, QImage::Format_RGB888).save(FDir.filePath("other.bmp"), "BMP"));
  ASSERT_TRUE(QImage(40, 60, QImage::Format_RGB888).save(path, "BMP"));
  // This call puts 40 back in the cache, since the 30 x 20 file before it had another size.
  EXPECT_EQ(Width(path), 40);
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(QFile::copy(FDir.filePath("other.bmp"), path));
  // The next check means something only if the sizes match; otherwise the file would simply be
  // read again.
  ASSERT_EQ(QFileInfo(path).size(), size40x60);
  EXPECT_EQ(Width(path), 40);
  // The same bytes under another name give the true width, so the name is part of the cache key.
  EXPECT_EQ(Width(FDir.filePath("other.bmp")), 60);

  // A header that claims 100000 x 100000 pixels: its size is read, but it is not decoded.
  const QString huge = FDir.filePath("huge.png");
  // The length is passed explicitly because the data contains zero bytes, at which a plain string
  // would end.
  testsupport::WriteAll(huge, QByteArray("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x01\x86\xa0\x00\x01\x86\xa0\x08\x02\x00\x00\x00\x27\x30\x9c\x9f\x00\x00\x00\x0b\x49\x44\x41\x54\x78\x9c\x63\x60\x80\x01\x00\x00\x0a\x00\x01\x7f\x80\x74\x5e\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82", 68));
  EXPECT_EQ(Width(huge), 100000);
  VARIANT_BOOL resized = VARIANT_TRUE;
  // Called directly, since the Resize helper expects S_OK.
  EXPECT_EQ(FImages->Resize(TBStr(huge).Get(), TBStr(FDir.filePath("h.png")).Get(), 10, 10, &resized), E_UNEXPECTED);
  EXPECT_EQ(utiltest::TakeError(),
            "qzUtils.ImageResize: The image \"" + huge.toStdString() + "\" is too large or has no size (100000 x 100000)");
  EXPECT_FALSE(QFileInfo::exists(FDir.filePath("h.png")));

  // A file of a known format that does not decode: a clear error.
  const QString broken = FDir.filePath("broken.png");
  testsupport::WriteAll(broken, "\x89PNG garbage");
  LONG w = 0;
  // Unlike notes.txt, which gave S_OK and -1, a damaged file of a known format is an error.
  EXPECT_EQ(FImages->GetImageWidth(TBStr(broken).Get(), &w), E_UNEXPECTED);
  EXPECT_NE(utiltest::TakeError().find("qzUtils.ImageResize: Cannot read the image \"" + broken.toStdString() + "\""),
            std::string::npos);
}

TEST_F(UtilImageResize, Jpeg2000AndCrop) {
  const QString j2k = FDir.filePath("grey.j2k");
  WriteJ2k(j2k, 64, 48);
  EXPECT_EQ(Width(j2k), 64);
  EXPECT_EQ(Height(j2k), 48);
  const QString png = FDir.filePath("grey.png");
  ASSERT_TRUE(Resize(j2k, png, 32, 0));
  const QImage out(png);
  ASSERT_EQ(out.size(), QSize(32, 24));
  // The edge between black and white falls at column 16 of the 32, so columns 2 and 29 are clear
  // of the filter's blur.
  EXPECT_LT(qGray(out.pixel(2, 12)), 10);
  EXPECT_GT(qGray(out.pixel(29, 12)), 245);
  // Written as JPEG 2000 and read back.
  const QString jp2 = FDir.filePath("copy.jp2");
  // With 0 x 0 the size is kept, so this call changes just the format.
  ASSERT_TRUE(Resize(png, jp2, 0, 0));
  EXPECT_EQ(Width(jp2), 32);

  const QString input = FDir.filePath("q.png");
  ASSERT_TRUE(Quadrants(200, 100).save(input));
  const QString cropped = FDir.filePath("crop.bmp");
  // The arguments are left, top, right and bottom: 130 - 90 gives 40 and 70 - 40 gives 30. The
  // source's colours meet at (100, 50), which is (10, 10) in the result, so each corner checked
  // below lies in a different quadrant.
  ASSERT_EQ(FImages->Crop(TBStr(input).Get(), TBStr(cropped).Get(), 90, 40, 130, 70), S_OK);
  const QImage c(cropped);
  ASSERT_EQ(c.size(), QSize(40, 30));  // the right and bottom edges are outside
  EXPECT_EQ(c.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(c.pixel(39, 0), qRgb(0, 0, 255));
  EXPECT_EQ(c.pixel(0, 29), qRgb(0, 255, 0));
  EXPECT_EQ(c.pixel(39, 29), qRgb(255, 255, 255));
  EXPECT_EQ(FImages->Crop(TBStr(input).Get(), TBStr(cropped).Get(), 300, 300, 400, 400), E_UNEXPECTED);
  EXPECT_NE(utiltest::TakeError().find("lies outside the 200 x 100 image"), std::string::npos);
  // A missing input does nothing.
  EXPECT_EQ(FImages->Crop(TBStr(FDir.filePath("none.png")).Get(), TBStr(FDir.filePath("c2.png")).Get(), 0, 0, 5, 5), S_OK);
  EXPECT_FALSE(QFileInfo::exists(FDir.filePath("c2.png")));
}

}  // namespace
