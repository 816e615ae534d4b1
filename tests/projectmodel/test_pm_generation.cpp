// Generating: the template cache unpacked from the template zip (and refusing what would leave
// its folder or half-write it), the file lists with their output flags, and the generation
// script of the demo project, of awkward SQLite names and of the test servers.
#include <sys/stat.h>
#include <zip.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "libs/schemaengine/scratchdb.h"
#include "pmtesthelpers.h"
#include "libs/platform/winmsg/tmessagewindow.h"
#include "projectmodel/core/tfileplan.h"
#include "projectmodel/core/tgenerationscript.h"
#include "projectmodel/core/tmodellanguage.h"
#include "projectmodel/core/tpasswordhash.h"
#include "projectmodel/core/ttemplatecache.h"
#include "support/testsupport.h"

using json = nlohmann::ordered_json;

namespace {

// Folder goes through zip_dir_add. The other three are added as ordinary data entries, and SymLink
// and Device differ from File merely by the Unix mode that MakeZip puts into the entry's
// attributes.
enum TEntryKind { File, Folder, SymLink, Device };
// An aggregate, so that the tests can list entries as {"name", "data"} and get File by default.
// Data is ignored for a Folder and holds the link's target for a SymLink. Name goes into the
// archive exactly as given, which lets a test add paths such as "../escaped.txt".
struct TEntry {
  QString Name;
  QByteArray Data;
  TEntryKind Kind = File;
};

// A zip with the entries (stored, not compressed, so that a flipped byte stays a flipped
// byte) and the archive comment.
void MakeZip(const QString& APath, const QVector<TEntry>& AEntries, const QString& AComment) {
  // Tests call this again with the same path to stand in a newer or a damaged template, so the
  // former archive has to go first.
  QFile::remove(APath);
  int Error = 0;
  zip_t* Z = zip_open(QFile::encodeName(APath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &Error);
  // ASSERT needs a function returning void and leaves this helper alone on failure: the test is
  // marked as failed, but the caller goes on after the call.
  ASSERT_TRUE(Z) << Error;
  for (const TEntry& E : AEntries) {
    const QByteArray Name = E.Name.toUtf8();
    zip_int64_t I;
    if (E.Kind == Folder) {
      I = zip_dir_add(Z, Name.constData(), ZIP_FL_ENC_UTF_8);
    } else {
      // The buffer must live until zip_close: libzip keeps it.
      char* Copy = static_cast<char*>(malloc(size_t(E.Data.size()) + 1));
      // The extra byte keeps the size above zero for an entry without data, where malloc(0) may
      // return null. It is no part of the entry, since the source below is given the true size.
      memcpy(Copy, E.Data.constData(), size_t(E.Data.size()));
      // The last argument hands the buffer to libzip, which releases it with free(). That is why
      // it comes from malloc and not from new or a QByteArray.
      zip_source_t* S = zip_source_buffer(Z, Copy, zip_uint64_t(E.Data.size()), 1);
      // With ZIP_FL_OVERWRITE an entry of a name already in the archive replaces the former one
      // instead of failing. The other flag marks the name as UTF-8, matching the toUtf8() above.
      I = zip_file_add(Z, Name.constData(), S, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    }
    // Both ways of adding give -1 on failure. The check must come before the calls below, which
    // cast the index to an unsigned type.
    ASSERT_GE(I, 0) << zip_strerror(Z);
    zip_set_file_compression(Z, zip_uint64_t(I), ZIP_CM_STORE, 0);
    // For entries marked as Unix the upper 16 bits of the external attributes hold the file's
    // mode, hence the shift. A link's mode S_IFLNK | 0777 is 0xA1FF, so the attributes become
    // 0xA1FF0000.
    if (E.Kind == SymLink)
      zip_file_set_external_attributes(Z, zip_uint64_t(I), 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFLNK | 0777) << 16);
    // The same place for a character device: S_IFCHR | 0644 is 0x21A4 and is stored as 0x21A40000.
    // The reader can tell such an entry from a plain file by this mode alone.
    if (E.Kind == Device)
      zip_file_set_external_attributes(Z, zip_uint64_t(I), 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFCHR | 0644) << 16);
  }
  const QByteArray C = AComment.toUtf8();
  // The comment carries the template's version, which the cache compares and writes into its stamp
  // file. An empty text leaves the archive without a comment.
  if (!C.isEmpty()) zip_set_archive_comment(Z, C.constData(), zip_uint16_t(C.size()));
  // libzip writes the archive here and not while entries are added, so an entry whose data cannot
  // be stored also shows up as a failure of this call.
  ASSERT_EQ(zip_close(Z), 0) << zip_strerror(Z);
}

// The template most tests use. The folder entry is given for itself, as zip tools do, and the
// cache made from it holds the three files plus the stamp.
const QVector<TEntry> GoodTemplate = {
    {"pages/", {}, Folder},
    {"pages/list.eta", "<h1>list</h1>\n"},
    {"pages/edit.eta", "<h1>edit</h1>\n"},
    {"template.json", "{\"name\":\"default\"}\n"},
};

// Every file below the folder with its content, names relative.
QMap<QString, QByteArray> Tree(const QString& AFolder) {
  QMap<QString, QByteArray> R;
  // Hidden is needed because the stamp's name begins with a dot; without it a changed stamp would
  // go unnoticed in the comparisons before and after. Folders are not listed, so an empty one does
  // not show.
  QDirIterator It(AFolder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (It.hasNext()) {
    const QString F = It.next();
    // Relative names as keys let a test compare two states of a folder directly, and the map keeps
    // them sorted, whatever order the iterator finds the files in.
    R.insert(QDir(AFolder).relativeFilePath(F), pmtest::ReadAll(F));
  }
  return R;
}

using pmtest::RunSqlite;

json ParseFile(const QString& APath) {
  // The ordered JSON type keeps the members in the file's order, on which the order tests depend.
  // Malformed text makes parse throw, which gtest reports as a failure of the running test.
  const QByteArray Data = pmtest::ReadAll(APath);
  return json::parse(Data.constData(), Data.constData() + Data.size());
}

QStringList Names(const json& AArray, const char* AMember) {
  QStringList R;
  for (const auto& E : AArray) R << QString::fromStdString(E.at(AMember).get<std::string>());
  return R;
}

// The script as the generator reads it: what an object or a field leaves out, its "defaults".
json WithDefaults(json AScript) {
  // Works on its own copy, so a test can hold the merged script beside the raw one. A script
  // without "defaults" comes back unchanged.
  if (!AScript.is_object() || !AScript.contains("defaults")) return AScript;
  // This reference points into the script being changed. It stays valid because the loops add
  // members to the objects and fields and none to the script itself, where a new member could move
  // the others.
  const json& D = AScript.at("defaults");
  for (json& O : AScript.at("objects")) {
    // The object's defaults go in before its "Fields" are visited. A member written as null counts
    // as present and keeps its null. Added members land at the end, so tests of the member order
    // must read the raw file instead.
    for (const auto& [K, V] : D.at("object").items())
      if (!O.contains(K)) O[K] = V;
    for (json& F : O.at("Fields"))
      for (const auto& [K, V] : D.at("field").items())
        if (!F.contains(K)) F[K] = V;
  }
  return AScript;
}

// Returns a reference into the array passed in, so the parsed script must outlive the result. Of
// several elements with the name, the first one wins.
const json& Named(const json& AArray, const char* AMember, const QString& AName) {
  for (const auto& E : AArray)
    if (QString::fromStdString(E.at(AMember).get<std::string>()) == AName) return E;
  // Static, so that the reference returned for a missing name stays valid. It is a null value: a
  // following at() on it throws and ends the test, after the failure below has named what was
  // missing.
  static const json None;
  ADD_FAILURE() << "no " << AMember << " " << AName.toStdString();
  return None;
}

// Collects the console lines a window receives.
struct TLineWindow {
  TMessageWindow Window;
  QStringList Lines;
  std::function<void(const QString&)> OnLine;
  TLineWindow() {
    Window.SetHandler([this](UINT AMsg, WPARAM, LPARAM AL) -> LRESULT {
      QString Text;
      bool IsError = false;
      // The message is tested first, so the decoder sees the parameter of WM_COPYDATA alone.
      // Returning 0 tells the sender that the message was not taken, and 1 below that it was.
      if (AMsg != WM_COPYDATA || !DecodeConsoleLine(AL, &Text, &IsError)) return 0;
      Lines << (IsError ? QStringLiteral("ERROR ") : QString()) + Text;
      // Called inside the message handler, after the line is kept, with the text free of the
      // "ERROR " mark. A test can so act on the model in the middle of a run, as the abort test
      // does.
      if (OnLine) OnLine(Text);
      return 1;
    });
  }
};

// Gives each test its own folder, template zip, output folder and model. The usual order is
// OpenSqlite, changes to the model, then Generate; a test that opens its project by itself calls
// SetTarget in between.
class PmGeneration : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    qputenv("CORVANE_SECRET_STORE", "file");
    // The template cache is made below XDG_DATA_HOME and the script below XDG_CACHE_HOME. Pointing
    // both into the temporary folder keeps the tests off the user's own cache. The old value is
    // saved before it is overwritten.
    for (const char* V : {"XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
      Saved.append({V, qgetenv(V)});
      QDir().mkpath(Dir.filePath(V));
      qputenv(V, Dir.filePath(V).toUtf8());
    }
    Zip = Dir.filePath("aspnet20200.zip");
    // The version the other tests count from: a zip marked 2020.0.10.0 is newer and makes the
    // cache due for replacement.
    MakeZip(Zip, GoodTemplate, "2020.0.9.0");
    Out = Dir.filePath("out");
    QDir().mkpath(Out);
  }
  void TearDown() override {
    for (const auto& [Name, Value] : Saved) qputenv(Name, Value);
  }

  QString CacheFolder() const { return Dir.filePath("XDG_DATA_HOME") + "/Corvane/aspnet20200"; }

  // A project on a SQLite file made of the statements, with the template and output folder set.
  void OpenSqlite(const QStringList& AStatements) {
    // The file must exist with its tables before Connect reads them. RunSqlite returns the error's
    // text, so an empty string means success. DbName is what the project shows, while DbPhyPath is
    // where the file lies.
    const QString Db = Dir.filePath("awkward.db");
    ASSERT_EQ(RunSqlite(Db, AStatements), QString());
    ASSERT_TRUE(M.NewProject("Awkward Shop"));
    TZKConnectionValues V;
    V.DbName = "AWKWARD.DB";
    V.DbType = "SQLITE";
    V.DbPhyPath = Db;
    ASSERT_TRUE(M.Connect(V)) << M.LastError().toStdString();
    SetTarget();
  }
  // Both settings belong to the project, so it must have been created or opened before. The slash
  // at the end is deliberate: the demo test expects the script's OutputFolder without it.
  void SetTarget() {
    M.Project()->Store(PrjP_TemplateFile, Zip);
    M.Project()->Store(PrjP_ProjectFolder, Out + "/");
  }
  // PrepareGeneration and GenerationScript as the run calls them; the parsed script, read with
  // its defaults.
  json Generate() {
    // EXPECT and not ASSERT, as this function returns a value. Zero is accepted, because a site
    // without a selected table still has files of its own. Preparing comes first, since it builds
    // the file lists that the script then carries.
    EXPECT_GE(M.PrepareGeneration(), 0);
    EXPECT_EQ(M.LastError(), QString());
    ScriptPath = M.GenerationScript();
    EXPECT_EQ(M.LastError(), QString());
    EXPECT_FALSE(ScriptPath.isEmpty());
    // Without a script there is nothing to parse and the result is a null value, which callers
    // test for with is_object(). ScriptPath stays set for tests that read the raw bytes.
    return ScriptPath.isEmpty() ? json() : WithDefaults(ParseFile(ScriptPath));
  }

  // Members are destroyed from the last to the first, so the model M is gone before this object
  // removes the folder with the database and the template in it.
  QTemporaryDir Dir;
  QVector<QPair<const char*, QByteArray>> Saved;
  QString Zip, Out, ScriptPath;
  TModel M;
};

// --- The template cache --------------------------------------------------------------------

TEST_F(PmGeneration, TemplateIsUnpackedIntoTheCacheFolderNamedAfterTheZip) {
  QString Folder, Error;
  bool Unpacked = false;
  ASSERT_TRUE(TTemplateCache::Ensure(Zip, Folder, Unpacked, Error)) << Error.toStdString();
  EXPECT_TRUE(Unpacked);
  EXPECT_EQ(Folder, CacheFolder());
  // The name is worked out from the path's text alone: this zip does not exist, and its Windows
  // path with backslashes still gives "x", the file name without its extension.
  EXPECT_EQ(TTemplateCache::FolderOf("C:\\templates\\x.zip"), Dir.filePath("XDG_DATA_HOME") + "/Corvane/x");
  const auto T = Tree(Folder);
  EXPECT_EQ(T.keys(), QStringList({".corvane-template", "pages/edit.eta", "pages/list.eta", "template.json"}));
  EXPECT_EQ(T.value("pages/list.eta"), "<h1>list</h1>\n");
  EXPECT_EQ(T.value(".corvane-template"), "2020.0.9.0\n");
  // Nothing is left beside the cache.
  EXPECT_EQ(QDir(QFileInfo(Folder).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({"aspnet20200"}));
  QString Comment;
  ASSERT_TRUE(TTemplateCache::ReadComment(Zip, Comment, Error));
  EXPECT_EQ(Comment, "2020.0.9.0");
}

TEST_F(PmGeneration, ACurrentCacheStaysWithTheUsersChangesAndANewerZipReplacesIt) {
  QString Folder, Error;
  bool Unpacked = false;
  ASSERT_TRUE(TTemplateCache::Ensure(Zip, Folder, Unpacked, Error)) << Error.toStdString();
  const QString Page = Folder + "/pages/list.eta";
  // The stamp's own time serves as the moment of unpacking, and the cases place the zip's time an
  // hour before or after it.
  const QDateTime Unpacking = QFileInfo(Folder + "/" + TTemplateCache::StampName()).lastModified();
  // A zip replaces the cache when its version is higher or when its file is newer. The third case
  // needs a comparison number by number: 10 is above 9, while as text "2020.0.10.0" would sort
  // below "2020.0.9.0".
  struct {
    const char* What;
    QString Version;
    int ZipAgeSeconds;  // the zip's time against the unpacking
    bool Unpacks;
  } Cases[] = {
      {"same zip, older than the cache", "2020.0.9.0", -3600, false},
      {"lower version, older", "2020.0.8.0", -3600, false},
      {"higher version, though older", "2020.0.10.0", -3600, true},
      {"same version, zip newer than the cache", "2020.0.9.0", 3600, true},
  };
  for (const auto& C : Cases) {
    // The page is changed again in each round, so its content afterwards tells whether the cache
    // was kept or unpacked anew.
    pmtest::WriteAll(Page, "changed by the user\n");
    MakeZip(Zip, GoodTemplate, C.Version);
    QFile Z(Zip);
    ASSERT_TRUE(Z.open(QIODevice::ReadWrite));
    // Set explicitly, because MakeZip has just written the file and its time would otherwise be
    // later than the unpacking in every case.
    ASSERT_TRUE(Z.setFileTime(Unpacking.addSecs(C.ZipAgeSeconds), QFileDevice::FileModificationTime));
    Z.close();
    ASSERT_TRUE(TTemplateCache::Ensure(Zip, Folder, Unpacked, Error)) << C.What << ": " << Error.toStdString();
    EXPECT_EQ(Unpacked, C.Unpacks) << C.What;
    EXPECT_EQ(pmtest::ReadAll(Page), C.Unpacks ? "<h1>list</h1>\n" : "changed by the user\n") << C.What;
    if (C.Unpacks) {
      EXPECT_EQ(pmtest::ReadAll(Folder + "/" + TTemplateCache::StampName()), C.Version.toUtf8() + "\n") << C.What;
      // Back to the first state for the next case.
      MakeZip(Zip, GoodTemplate, "2020.0.9.0");
      // The cache now carries the stamp of the case just run. With 2020.0.10.0 in it the restored
      // zip would count as the lower version and not be unpacked, so the folder is removed first.
      QDir(Folder).removeRecursively();
      ASSERT_TRUE(TTemplateCache::Ensure(Zip, Folder, Unpacked, Error));
    }
  }
}

TEST_F(PmGeneration, AZipThatWouldLeaveOrHalfWriteTheCacheFailsAndTheOldCacheStays) {
  // Error holds the end of the message, and the loop puts "The template" and the zip's path before
  // it. Where a sound entry stands before the bad one, a partly written cache would show as a
  // changed tree.
  struct {
    const char* What;
    QVector<TEntry> Entries;
    const char* Error;
  } Cases[] = {
      {"dot-dot", {{"pages/a.eta", "a"}, {"../escaped.txt", "x"}}, "holds a path leaving the folder: ../escaped.txt"},
      {"dot-dot inside", {{"pages/../../escaped.txt", "x"}}, "holds a path leaving the folder: pages/../../escaped.txt"},
      {"backslash dot-dot", {{"..\\escaped.txt", "x"}}, "holds a path leaving the folder: ..\\escaped.txt"},
      {"absolute", {{"/tmp/escaped.txt", "x"}}, "holds an absolute path: /tmp/escaped.txt"},
      {"drive", {{"C:/escaped.txt", "x"}}, "holds an absolute path: C:/escaped.txt"},
      {"symbolic link", {{"pages/a.eta", "a"}, {"link", "/etc/passwd", SymLink}}, "holds a symbolic link: link"},
      {"device", {{"null", "", Device}}, "holds a device file: null"},
      {"a file where a folder is", {{"pages/a.eta", "a"}, {"pages/a.eta/b.eta", "b"}}, "holds a name given twice: pages/a.eta/b.eta"},
  };
  QString Folder, Error;
  bool Unpacked = false;
  ASSERT_TRUE(TTemplateCache::Ensure(Zip, Folder, Unpacked, Error));
  const auto Before = Tree(Folder);
  for (const auto& C : Cases) {
    // The same path as the fixture's zip on purpose: the cache folder is named after the zip, so
    // another name would test a fresh folder and not the one that has to survive.
    const QString Bad = Dir.filePath("aspnet20200.zip");
    MakeZip(Bad, C.Entries, "2020.0.10.0");  // newer: the cache is to be replaced
    EXPECT_FALSE(TTemplateCache::Ensure(Bad, Folder, Unpacked, Error)) << C.What;
    EXPECT_EQ(Error, QStringLiteral("The template %1 %2").arg(Bad, C.Error)) << C.What;
    EXPECT_FALSE(Unpacked);
    EXPECT_EQ(Tree(Folder), Before) << C.What;
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath("escaped.txt"))) << C.What;
    EXPECT_FALSE(QFileInfo::exists("/tmp/escaped.txt")) << C.What;
    // "../escaped.txt" seen from the cache folder would land right here, beside aspnet20200. The
    // listing therefore catches an escaped file as well as a leftover working folder.
    EXPECT_EQ(QDir(QFileInfo(Folder).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"aspnet20200"}))
        << C.What;
  }
}

TEST_F(PmGeneration, ADamagedZipGivesTheErrorAndNeverAHalfWrittenCache) {
  QString Folder, Error;
  bool Unpacked = false;
  ASSERT_TRUE(TTemplateCache::Ensure(Zip, Folder, Unpacked, Error));
  const auto Before = Tree(Folder);

  // A byte of the second entry's data flipped: the first entry was already written.
  const QByteArray Marker = "SECOND-ENTRY-DATA";
  // The marker lets the test find the stored data inside the archive. The version is above the
  // cache's, so the reader has a reason to unpack.
  MakeZip(Zip, {{"first.txt", "first"}, {"second.txt", Marker + Marker}}, "2020.0.10.0");
  QByteArray Bytes = pmtest::ReadAll(Zip);
  const int At = Bytes.indexOf(Marker);
  ASSERT_GT(At, 0);
  // Turns the first "SECOND" into "SECxND". The archive's structure stays readable and just the
  // entry's data no longer match their checksum, so the damage comes to light while second.txt is
  // being read.
  Bytes[At + 3] = 'x';
  pmtest::WriteAll(Zip, Bytes);
  EXPECT_FALSE(TTemplateCache::Ensure(Zip, Folder, Unpacked, Error));
  EXPECT_TRUE(Error.startsWith(QStringLiteral("The template %1 is damaged at second.txt: ").arg(Zip))) << Error.toStdString();
  EXPECT_EQ(Tree(Folder), Before);

  // Cut short: not a zip at all any more.
  pmtest::WriteAll(Zip, Bytes.left(Bytes.size() / 2));
  // A zip keeps its directory at the end of the file. Half of the file has lost it, so opening
  // fails before any entry is reached and the message names no entry.
  EXPECT_FALSE(TTemplateCache::Ensure(Zip, Folder, Unpacked, Error));
  EXPECT_TRUE(Error.startsWith(QStringLiteral("The template %1 cannot be read: ").arg(Zip))) << Error.toStdString();
  EXPECT_EQ(Tree(Folder), Before);
  EXPECT_EQ(QDir(QFileInfo(Folder).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({"aspnet20200"}));

  // The component reports it before anything is generated.
  OpenSqlite({"CREATE TABLE t (id INTEGER PRIMARY KEY)"});
  // OpenSqlite has set the project's template to this zip, which is still the cut one. The
  // database is sound, so the template is the sole reason for the refusal.
  EXPECT_EQ(M.PrepareGeneration(), 0);
  EXPECT_TRUE(M.LastError().startsWith(QStringLiteral("The template %1 cannot be read: ").arg(Zip)))
      << M.LastError().toStdString();
  // The script checks the template again by itself and reports the same error, so a caller that
  // ignores the result of the preparation still gets no script.
  EXPECT_EQ(M.GenerationScript(), QString());
  EXPECT_TRUE(M.LastError().startsWith(QStringLiteral("The template %1 cannot be read: ").arg(Zip)));
}

// --- File lists -------------------------------------------------------------------------------

TEST_F(PmGeneration, FileListsListThePagesOfEachObjectAndKeepTheUsersChoices) {
  OpenSqlite({"CREATE TABLE keyed (id INTEGER PRIMARY KEY, name TEXT)", "CREATE TABLE keyless (a TEXT, b TEXT)",
              "CREATE VIEW v AS SELECT id, name FROM keyed", "CREATE TABLE flagged (id INTEGER PRIMARY KEY)",
              "CREATE TABLE readonlyish (id INTEGER PRIMARY KEY)"});
  const auto D = M.Project()->Database();
  // Bit 1 stands for generating and bit 2 for leaving out header and footer: list=0 gives "-",
  // view=3 gives "GN" and edit=2 gives "-N". Pages not named here, add and delete, keep their
  // tick. The quoted part is read like the others.
  D->Tables().Find("flagged")->Store(TblP_FileOutputFlags, QString("list=0,view=3,\"edit=2\""));
  // Switching off adding and deleting takes those two pages out of the plan altogether, instead of
  // leaving them there unticked.
  D->Tables().Find("readonlyish")->Store(TblP_Add, false);
  D->Tables().Find("readonlyish")->Store(TblP_Delete, false);
  // The advanced search page is planned only where it is on (the others keep it off).
  D->Tables().Find("keyless")->Store(TblP_AdvancedSearch, true);
  ASSERT_TRUE(D->Tables().Find("keyed")->AddChart("Sales"));
  // The result counts the selected objects, not their pages, and the chart added above does not
  // raise it.
  EXPECT_EQ(M.PrepareGeneration(), 5) << M.LastError().toStdString();

  // Puts an entry into one word, such as "edit:Edit.cshtml:-N": id, file name, G or - for
  // generating, and N where header and footer are left out. The lists below thereby check content
  // and order at once.
  const auto Ids = [&](const TModelFileList& L) {
    QStringList R;
    for (const auto& F : L.Items())
      R << QStringLiteral("%1:%2:%3%4").arg(F->Text(FilP_FileId), F->Text(FilP_FileName)).arg(F->Bool(FilP_Generate) ? "G" : "-",
                                                                                      F->Bool(FilP_NoHeaderFooter) ? "N" : "");
    return R;
  };
  EXPECT_EQ(Ids(D->Tables().Find("keyed")->FileList()),
            QStringList({"list:Index.cshtml:G", "view:Details.cshtml:G", "add:Create.cshtml:G", "edit:Edit.cshtml:G",
                         "delete:Delete.cshtml:G"}));
  // Without a key no single row can be addressed, so the view, edit and delete pages are missing.
  // Listing and adding need none, and the search page comes from the setting above.
  EXPECT_EQ(Ids(D->Tables().Find("keyless")->FileList()), QStringList({"list:Index.cshtml:G", "add:Create.cshtml:G", "search:Search.cshtml:G"}));
  EXPECT_EQ(Ids(D->Tables().Find("v")->FileList()), QStringList({"list:Index.cshtml:G"}));
  EXPECT_EQ(Ids(D->Tables().Find("flagged")->FileList()),
            QStringList({"list:Index.cshtml:-", "view:Details.cshtml:GN", "add:Create.cshtml:G", "edit:Edit.cshtml:-N",
                         "delete:Delete.cshtml:G"}));
  EXPECT_EQ(Ids(D->Tables().Find("readonlyish")->FileList()), QStringList({"list:Index.cshtml:G", "view:Details.cshtml:G",
                                                                           "edit:Edit.cshtml:G"}));
  // The chart's page is in the chart's own list and absent from the table's list checked above.
  // The script later joins both under the table's "Files".
  EXPECT_EQ(Ids(D->Tables().Find("keyed")->Charts().Find("Sales")->FileList()), QStringList({"rptchart:Sales.cshtml:G"}));
  // A custom view or report whose statement or source failed gets no pages and stays out of
  // the script; a sound report gets its page.
  const auto Broken = D->AddTable("broken", "CUSTOMVIEW");
  Broken->Store(TblP_StatusText, QString("no such table: gone"));
  const auto Report = D->AddTable("sums", "REPORT");
  Report->Store(TblP_ReportType, QString("summary"));
  // Both new objects are counted, 5 + 2, although the broken one gets no page. The count alone
  // therefore does not tell how many objects the script will hold.
  EXPECT_EQ(M.PrepareGeneration(), 7);
  EXPECT_EQ(Ids(Broken->FileList()), QStringList());
  EXPECT_EQ(Ids(Report->FileList()), QStringList({"report:Report.cshtml:G"}));
  // A custom file is its own page.
  const auto Custom = D->AddTable("about", "REPORT");
  Custom->Store(TblP_ReportType, QString("custom"));
  EXPECT_EQ(M.PrepareGeneration(), 8);
  EXPECT_EQ(Ids(Custom->FileList()), QStringList({"custom:Index.cshtml:G"}));
  ASSERT_TRUE(D->Tables().Remove("about"));
  const QString Script = M.GenerationScript();
  ASSERT_FALSE(Script.isEmpty()) << M.LastError().toStdString();
  const json S = ParseFile(Script);
  // The objects connected numbered by name, the report added after them.
  EXPECT_EQ(Names(S.at("objects"), "TableName"), QStringList({"flagged", "keyed", "keyless", "readonlyish", "v", "sums"}));
  const json& Keyed = Named(S.at("objects"), "TableName", "keyed");
  // The chart's page comes after the table's own pages and names its chart. Flags 1 is the
  // generating bit alone.
  EXPECT_EQ(Keyed.at("Files").back(), json({{"FileId", "rptchart"}, {"Name", "Sales.cshtml"}, {"Flags", 1}, {"Chart", "Sales"}}));
  ASSERT_TRUE(M.Project()->Database()->Tables().Remove("broken") && M.Project()->Database()->Tables().Remove("sums"));
  const auto& P = M.Project()->FileList();
  EXPECT_EQ(Ids(P), QStringList({"home:Index.cshtml:G", "layout:_Layout.cshtml:G", "program:Program.cs:G",
                                 "csproj:Awkward Shop.csproj:G", "appsettings:appsettings.json:G", "readme:README.md:G",
                                 "@css:site.css:G"}));
  // The plain name "site.css" is what the list shows, while the place in the site is worked out
  // into the output path, here below wwwroot/css.
  EXPECT_EQ(P.Find("@css")->Text(FilP_OutputFile), Out + "/wwwroot/css/site.css");
  // Tells which files offer the choice at all. For one that does not, such as program, a stored
  // choice has no effect on the flags in the script.
  EXPECT_TRUE(P.Find("home")->Bool(FilP_AllowNoHeaderFooter));
  EXPECT_FALSE(P.Find("program")->Bool(FilP_AllowNoHeaderFooter));

  // The dialog's ticks survive the next preparation and the project file.
  D->Tables().Find("keyed")->FileList().Find("edit")->Store(FilP_Generate, false);
  // The table's output flags still say list=0. That the tick is there after reopening shows that
  // the user's choice in the list outweighs them.
  D->Tables().Find("flagged")->FileList().Find("list")->Store(FilP_Generate, true);
  M.Project()->Store(PrjP_CsprojName, QString("Shop"));
  ASSERT_TRUE(M.Save(Dir.filePath("p.vnx"))) << M.LastError().toStdString();
  // A second model can know the ticks from the saved file alone. It counts 5 objects again,
  // because the three added ones were removed before saving.
  TModel Again;
  ASSERT_TRUE(Again.Open(Dir.filePath("p.vnx"), false)) << Again.LastError().toStdString();
  EXPECT_EQ(Again.PrepareGeneration(), 5) << Again.LastError().toStdString();
  const auto D2 = Again.Project()->Database();
  EXPECT_FALSE(D2->Tables().Find("keyed")->FileList().Find("edit")->Bool(FilP_Generate));
  EXPECT_TRUE(D2->Tables().Find("flagged")->FileList().Find("list")->Bool(FilP_Generate));
  EXPECT_EQ(Again.Project()->FileList().Find("csproj")->Text(FilP_FileName), "Shop.csproj");
}

// --- The generation script --------------------------------------------------------------------

TEST_F(PmGeneration, DemoScriptCarriesTheObjectsInDisplayOrderWithTheSettingsAndNoPassword) {
  const QString Demo = testsupport::BinaryDir() + "/demo/demo.vnx";
  ASSERT_TRUE(QFileInfo::exists(Demo)) << Demo.toStdString();
  // Works on a copy, so that the demo project of the build stays untouched for other tests. The
  // copy's path is also what the script must give as ProjectFile.
  ASSERT_TRUE(QFile::copy(Demo, Dir.filePath("demo.vnx")));
  ASSERT_TRUE(M.Open(Dir.filePath("demo.vnx"), false)) << M.LastError().toStdString();
  SetTarget();
  M.SetBaseFolder("/opt/corvane/share");
  const auto D = M.Project()->Database();
  const auto Orders = D->Tables().Find("orders");
  const auto Products = D->Tables().Find("products");
  ASSERT_TRUE(Orders && Products);
  ASSERT_TRUE(Orders->Put(TblP_Caption, "Bestellungen \"2026\""));
  ASSERT_TRUE(Orders->Put(TblP_RecPerPage, 7));
  ASSERT_TRUE(Orders->Fields().Find("notes")->Put(FldP_List, false));
  ASSERT_TRUE(Orders->Fields().Find("notes")->Put(FldP_EditTag, "TEXTAREA"));
  ASSERT_TRUE(Products->Put(TblP_Generate, false));
  // Moving customers to the end of the display order moves it in the script.
  const auto Customers = D->Tables().Find("customers");
  // One above the highest order in use puts customers behind every other table, without depending
  // on the numbers the demo project holds.
  int Last = 0;
  for (const auto& T : D->Tables().Items()) Last = std::max(Last, T->Int(TblP_DisplayOrder));
  Customers->Store(TblP_DisplayOrder, Last + 1);
  // The display order was stored directly, so the counter of order changes is raised by hand
  // before the tables are listed again. The expectation below relies on customers coming last in
  // that listing.
  ++M.State()->OrderGeneration;
  // The texts hold a semicolon and a quote, which connection strings treat specially, but none of
  // the characters JSON would escape. A plain search of the script's bytes can therefore find
  // them.
  const QStringList Secrets = {"Db-Pass;word'42", "Admin-Secret-7", "Smtp-Secret-9"};
  D->Store(DbP_DbPWD, Secrets[0]);
  D->Store(DbP_DbConnStr, "Data Source=x;Password=" + Secrets[0]);
  M.Project()->Store(PrjP_AdminPassword, Secrets[1]);
  M.Project()->Store(PrjP_SMTPServerPassword, Secrets[2]);

  TLineWindow Console;
  M.Project()->Store(PrjP_ProgressWindow, Console.Window.Handle());
  const json S = Generate();
  ASSERT_TRUE(S.is_object());

  // The expected names come from the model's own order and ticks, so the test follows the demo
  // project when it changes. The two checks after it make sure that the changes above really took
  // hold.
  QStringList Expected;
  for (const auto& T : D->Tables().Items())
    if (T->Bool(TblP_Generate)) Expected << T->Name();
  EXPECT_FALSE(Expected.contains("products"));
  EXPECT_EQ(Expected.last(), "customers");
  EXPECT_EQ(Names(S.at("objects"), "TableName"), Expected);
  EXPECT_EQ(S.at("format"), 2);
  EXPECT_EQ(S.at("program").at("name"), "Corvane");

  const json& O = Named(S.at("objects"), "TableName", "orders");
  EXPECT_EQ(O.at("Caption"), "Bestellungen \"2026\"");
  EXPECT_EQ(O.at("RecPerPage"), 7);
  EXPECT_EQ(O.at("Kind"), "table");
  EXPECT_EQ(O.at("Updatable"), true);
  EXPECT_EQ(O.at("KeyFields"), json::array({"order_id"}));
  EXPECT_EQ(Names(O.at("Fields"), "FieldName"), QStringList({"order_id", "customer_id", "order_date", "shipped", "notes"}));
  const json& Notes = Named(O.at("Fields"), "FieldName", "notes");
  EXPECT_EQ(Notes.at("List"), false);
  EXPECT_EQ(Notes.at("EditTag"), "TEXTAREA");
  EXPECT_EQ(Named(O.at("Fields"), "FieldName", "shipped").at("List"), true);
  EXPECT_EQ(Named(O.at("Fields"), "FieldName", "shipped").at("NotNull"), false);
  EXPECT_EQ(Named(O.at("Fields"), "FieldName", "order_date").at("NotNull"), true);
  EXPECT_EQ(Notes.at("SummaryFunction"), nullptr) << "a report property does not apply to a table's field";
  EXPECT_EQ(Names(O.at("Files"), "FileId"), QStringList({"list", "view", "add", "edit", "delete"}));
  const json& Details = Named(S.at("objects"), "TableName", "order_details");
  EXPECT_EQ(Details.at("KeyFields"), json::array({"order_id", "product_id"}));

  const json& P = S.at("project");
  EXPECT_EQ(P.at("ProjectName"), "demo");
  EXPECT_EQ(P.at("OutputFolder"), Out.toStdString());
  EXPECT_EQ(P.at("TemplateFolder"), CacheFolder().toStdString());
  EXPECT_EQ(P.at("BaseFolder"), "/opt/corvane/share");
  EXPECT_EQ(P.at("LogFile"), (Out + "/Corvane.log").toStdString());
  EXPECT_EQ(P.at("ProjectFile"), Dir.filePath("demo.vnx").toStdString());
  EXPECT_EQ(P.count("AdminPassword"), 0u);
  EXPECT_EQ(P.count("SMTPServerPassword"), 0u);
  EXPECT_EQ(P.at("AdminLogin"), "");
  const json& Db = S.at("database");
  EXPECT_EQ(Db.at("Kind"), "sqlite");
  // Built from the database's path. The stored connection string "Data Source=x;Password=..." is
  // not passed on, not even with its password taken out.
  EXPECT_EQ(Db.at("ConnectionString"), ("Data Source=" + D->Text(DbP_DbPath)).toStdString());
  EXPECT_EQ(Db.at("PasswordVariable"), "");
  EXPECT_EQ(Db.count("DbPWD") + Db.count("DbConnStr"), 0u);
  // Searches the whole file, so a secret would be found under whatever member it had slipped in.
  const QByteArray Whole = pmtest::ReadAll(ScriptPath);
  for (const QString& Secret : Secrets) EXPECT_FALSE(Whole.contains(Secret.toUtf8())) << Secret.toStdString();
  // The mask must come out as zero: neither the group nor others may read the script.
  EXPECT_EQ(QFileInfo(ScriptPath).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

  // The lines must match completely and in order: the count, one line for each object in the
  // script's order, then the path. An additional line, such as an error, fails the comparison too.
  QStringList Wanted = {QStringLiteral("Writing generation script (%1 object(s))...").arg(Expected.size())};
  for (const QString& T : Expected) Wanted << "Writing " + T + "...";
  Wanted << "Generation script written to " + ScriptPath;
  EXPECT_EQ(Console.Lines, Wanted);
}

TEST_F(PmGeneration, AwkwardSqliteNamesKeysAndColumnsTheDatabaseFills) {
  OpenSqlite({
      "CREATE TABLE \"Order Lines\" (\"Order ID\" INTEGER NOT NULL, \"Line\" INTEGER NOT NULL, qty INTEGER, "
      "PRIMARY KEY (\"Order ID\", \"Line\"))",
      "CREATE TABLE \"it's\" (id INTEGER PRIMARY KEY AUTOINCREMENT, \"naïve café\" TEXT NOT NULL, total REAL, "
      "doubled REAL GENERATED ALWAYS AS (total * 2) VIRTUAL)",
      "CREATE VIEW \"Straße View\" AS SELECT id, \"naïve café\" FROM \"it's\"",
  });
  const json S = Generate();
  ASSERT_TRUE(S.is_object());
  // In plain character order the capitals O and S come before the small i, and "it's" would stand
  // last.
  EXPECT_EQ(Names(S.at("objects"), "TableName"), QStringList({"it's", "Order Lines", "Straße View"})) << "by name ignoring case";
  const json& Lines = Named(S.at("objects"), "TableName", "Order Lines");
  // The key's columns in the order the key declares them, with their spaces and case kept.
  EXPECT_EQ(Lines.at("KeyFields"), json::array({"Order ID", "Line"}));
  EXPECT_EQ(Lines.at("Updatable"), true);
  const json& Quote = Named(S.at("objects"), "TableName", "it's");
  // The key is numbered by the database, so it is filled, read-only and, although a key, not
  // required from the user. The computed column is filled and read-only too, but not numbered.
  // Only the column declared NOT NULL without a value of its own is required.
  struct {
    const char* Field;
    bool AutoIncrement, DbFilled, ReadOnly, NotNull;
  } Cases[] = {
      {"id", true, true, true, false},
      {"naïve café", false, false, false, true},
      {"total", false, false, false, false},
      {"doubled", false, true, true, false},
  };
  for (const auto& C : Cases) {
    const json& F = Named(Quote.at("Fields"), "FieldName", QString::fromUtf8(C.Field));
    EXPECT_EQ(F.at("AutoIncrement"), C.AutoIncrement) << C.Field;
    EXPECT_EQ(F.at("DbFilled"), C.DbFilled) << C.Field;
    EXPECT_EQ(F.at("ReadOnly"), C.ReadOnly) << C.Field;
    EXPECT_EQ(F.at("NotNull"), C.NotNull) << C.Field;
  }
  const json& View = Named(S.at("objects"), "TableName", "Straße View");
  EXPECT_EQ(View.at("Kind"), "view");
  EXPECT_EQ(View.at("Updatable"), false);
  EXPECT_EQ(Names(View.at("Files"), "FileId"), QStringList({"list"}));
  // The view shows the table's numbered key as id, yet as a view's column it does not count as
  // filled by the database.
  for (const auto& F : View.at("Fields")) EXPECT_EQ(F.at("DbFilled"), false);
  // The raw bytes are UTF-8, not escapes.
  EXPECT_TRUE(pmtest::ReadAll(ScriptPath).contains("Straße View"));
}

// The objects are written as text: it is the text their JSON dumps as (escapes, numbers, no
// spaces), and a member of a property's name (ReadOnly, AllowedValues, KeyFields) stands in the
// property's place, before the members that are no property.
TEST_F(PmGeneration, ObjectsAreWrittenAsTheirJsonDumpsWithMembersInPropertyOrder) {
  OpenSqlite({"CREATE TABLE t (id INTEGER PRIMARY KEY, a TEXT, b TEXT, c REAL)", "CREATE VIEW v AS SELECT id, a FROM t"});
  const auto D = M.Project()->Database();
  const auto T = D->Tables().Find("t");
  ASSERT_TRUE(T);
  // Covers the short escapes, other control characters, DEL, an embedded NUL and a character
  // outside the basic plane. The NUL is added as a QChar because a string literal given as char
  // pointer would end there.
  const QString Texts[] = {
      QString("quote \" backslash \\ slash / tab \t nl \n cr \r bs \b ff \f ctl \x01\x1f del \x7f end"),
      QString("nul ") + QChar(0) + QString(" inside"),
      QString::fromUtf8("Größe € 😀 \x02"),
  };
  T->Store(TblP_Caption, Texts[0]);
  T->Store(TblP_KeyFields, "id");
  T->Fields().Find("a")->Store(FldP_Caption, Texts[1]);
  T->Fields().Find("b")->Store(FldP_Caption, Texts[2]);
  T->Fields().Find("a")->Store(FldP_ReadOnly, true);
  // The property keeps the list as text. The script must hold the parsed value, so the odd spacing
  // disappears and 1.50 becomes 1.5.
  T->Fields().Find("b")->Store(FldP_AllowedValues, QString("[ \"x\" , 1.50, true ]"));
  // Text that is no JSON list does not fail the generation; the script gives the field an empty
  // list.
  T->Fields().Find("c")->Store(FldP_AllowedValues, QString("no list"));
  ASSERT_TRUE(T->AddChart(QString::fromUtf8("Sales \"ä\"")));
  const json S = Generate();
  ASSERT_TRUE(S.is_object());
  const QByteArray Text = pmtest::ReadAll(ScriptPath);
  // Read without the defaults, which would add members at the end and spoil both the comparison of
  // the bytes and the checks of the order.
  const json Raw = ParseFile(ScriptPath);
  // Parsing and dumping again must give back the same bytes. Any difference in an escape, a
  // number's form, a space or the order of members shows here. The false keeps characters beyond
  // ASCII as they are, and the file ends with one newline.
  EXPECT_EQ(Text.toStdString(), Raw.dump(-1, ' ', false) + "\n");

  const json& O = Named(Raw.at("objects"), "TableName", "t");
  EXPECT_EQ(QString::fromStdString(O.at("Caption").get<std::string>()), Texts[0]);
  EXPECT_EQ(O.at("KeyFields"), json::array({"id"}));
  const json& A = Named(O.at("Fields"), "FieldName", "a");
  const json& B = Named(O.at("Fields"), "FieldName", "b");
  EXPECT_EQ(QString::fromStdString(A.at("Caption").get<std::string>()), Texts[1]);
  EXPECT_EQ(QString::fromStdString(B.at("Caption").get<std::string>()), Texts[2]);
  EXPECT_EQ(A.at("ReadOnly"), true);
  EXPECT_EQ(B.at("AllowedValues"), json::parse("[\"x\",1.5,true]"));
  EXPECT_EQ(Named(O.at("Fields"), "FieldName", "c").at("AllowedValues"), json::array());
  EXPECT_EQ(O.at("Files").back().at("Chart"), "Sales \"ä\"");
  EXPECT_EQ(O.at("Charts").size(), 1u);

  // A member of a property's name stands in the property's place when the property is written
  // (it differs from the default), else it comes with the members that are no property.
  const auto Position = [](const json& AObject, const char* AKey) {
    int I = 0;
    for (const auto& [Key, Value] : AObject.items()) {
      if (Key == AKey) return I;
      ++I;
    }
    return -1;
  };
  EXPECT_LT(Position(O, "KeyFields"), Position(O, "Kind"));
  // ReadOnly was set on this field and differs from the default, so it is written in the
  // property's place, ahead of AutoIncrement, which is no property.
  EXPECT_LT(Position(A, "ReadOnly"), Position(A, "AutoIncrement"));
  EXPECT_LT(Position(B, "AllowedValues"), Position(B, "AutoIncrement"));
  const json& Id = Named(O.at("Fields"), "FieldName", "id");
  // For the key the property itself was never set. Its true comes from the database numbering the
  // column, so the member follows with those that are no property.
  EXPECT_GT(Position(Id, "ReadOnly"), Position(Id, "AutoIncrement"));
  EXPECT_EQ(Id.at("ReadOnly"), true);
  // The other property members in the property table's order, each before every other member.
  const QStringList Replaced = {"KeyFields", "ReadOnly", "AllowedValues"};
  // Walks an object's members once and checks two things: the indexes in the property table rise
  // strictly, and no property follows a member that is none. The three replaced names are passed
  // over, as their place depends on the value.
  const auto ExpectOrder = [&](const TModelPropTable& AProps, const json& AObject, const std::string& AName) {
    int Last = -1;
    bool Others = false;
    for (const auto& [Key, Value] : AObject.items()) {
      const int I = AProps.IndexOfNameOrKey(QString::fromStdString(Key));
      if (Replaced.contains(QString::fromStdString(Key))) continue;
      // The lookup finds a property by its name or by its key, so a hit alone is not enough. A
      // member counts as a property when its text equals the property's name exactly.
      if (I < 0 || AProps.Name(I).toStdString() != Key) {
        Others = true;
        continue;
      }
      EXPECT_FALSE(Others) << AName << ": " << Key << " after a member that is no property";
      EXPECT_GT(I, Last) << AName << ": " << Key;
      Last = I;
    }
  };
  for (const auto& Object : Raw.at("objects")) {
    const std::string Name = Object.at("TableName").get<std::string>();
    ExpectOrder(TModelPropTable::Of(PmkTable), Object, Name);
    for (const auto& F : Object.at("Fields")) ExpectOrder(TModelPropTable::Of(PmkField), F, Name + "." + F.at("FieldName").get<std::string>());
  }
}

// Objects and fields write only what differs from the script's defaults; read with them, each
// holds every property's value (null where it does not apply), whatever the object's kind.
TEST_F(PmGeneration, ObjectsAndFieldsWriteWhatDiffersFromTheDefaults) {
  OpenSqlite({"CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT NOT NULL DEFAULT 'x', note TEXT)",
              "CREATE VIEW v AS SELECT id, name FROM t"});
  const auto D = M.Project()->Database();
  const auto T = D->Tables().Find("t");
  ASSERT_TRUE(T);
  ASSERT_TRUE(T->Put(TblP_Caption, "Things"));
  ASSERT_TRUE(T->Fields().Find("note")->Put(FldP_List, false));
  ASSERT_TRUE(T->Fields().Find("note")->Put(FldP_EditTag, "TEXTAREA"));
  // Set back to its default: the same as never set.
  ASSERT_TRUE(T->Fields().Find("name")->Put(FldP_List, true));
  const json S = Generate();
  ASSERT_TRUE(S.is_object());
  const json Raw = ParseFile(ScriptPath);
  const json& RawT = Named(Raw.at("objects"), "TableName", "t");
  EXPECT_EQ(RawT.at("Caption"), "Things");
  EXPECT_FALSE(RawT.contains("RecPerPage"));
  const json& Note = Named(RawT.at("Fields"), "FieldName", "note");
  EXPECT_EQ(Note.at("List"), false);
  EXPECT_EQ(Note.at("EditTag"), "TEXTAREA");
  for (const char* Field : {"id", "name"}) {
    const json& F = Named(RawT.at("Fields"), "FieldName", Field);
    // For "name" this covers the field whose List was set to true again above: a value equal to
    // the default is left out, however it came to be set.
    EXPECT_FALSE(F.contains("List")) << Field;
    EXPECT_FALSE(F.contains("SummaryFunction")) << Field;
    // A bound on how many members a hardly changed field may write. It fails when defaults begin
    // to leak into the fields.
    EXPECT_LT(F.size(), 25u) << F.dump();
  }
  // The value of every property of the object, typed as the script writes it.
  const auto Typed = [](const TModelObject& O, int I) -> json {
    const QVariant V = O.GetProperty(O.Props().Name(I));
    // A property that does not apply to this kind of object has no value and must appear as null,
    // not as 0, false or an empty text.
    if (PmIsNull(V)) return nullptr;
    switch (O.Props().At(I).Type) {
      case PmBool: return V.toBool();
      case PmInt:
      case PmInt64: return V.toLongLong();
      case PmFloat: return V.toDouble();
      default: return V.toString().toStdString();
    }
  };
  // Members the component writes in place of a property of the same name.
  const QStringList Replaced = {"KeyFields", "ReadOnly", "AllowedValues"};
  const auto ExpectEvery = [&](const TModelObject& AObject, const json& AJson, const std::string& AName) {
    const TModelPropTable& P = AObject.Props();
    for (int I = 0; I < P.Count(); ++I) {
      // Secret properties are not in the script at all, so at() would throw for them. The replaced
      // members may differ from the stored property on purpose and are checked in other tests.
      if (P.At(I).Flags & PmSecret || Replaced.contains(P.Name(I))) continue;
      EXPECT_EQ(AJson.at(P.Name(I).toStdString()), Typed(AObject, I)) << AName << "." << P.Name(I).toStdString();
    }
  };
  // One table and one view share the same defaults, so this shows that a value not fitting a view
  // is written out there and not wrongly taken over from the defaults.
  for (const char* Table : {"t", "v"}) {
    const auto Object = D->Tables().Find(Table);
    const json& O = Named(S.at("objects"), "TableName", Table);
    ExpectEvery(*Object, O, Table);
    for (const auto& F : Object->Fields().Items())
      ExpectEvery(*F, Named(O.at("Fields"), "FieldName", F->Name()), Table + ("." + F->Name().toStdString()));
  }
}

TEST_F(PmGeneration, ObjectsDynamicLoadingLeftWithoutFieldsAreReadBeforeGenerating) {
  const QString Db = Dir.filePath("lazy.db");
  ASSERT_EQ(RunSqlite(Db, {"CREATE TABLE a (id INTEGER PRIMARY KEY, x TEXT)", "CREATE TABLE b (id INTEGER PRIMARY KEY)"}),
            QString());
  ASSERT_TRUE(M.NewProject("lazy"));
  // Must be set before Connect, which then lists the tables without reading their fields.
  M.Project()->Store(PrjP_DynamicLoad, true);
  TZKConnectionValues V;
  V.DbType = "SQLITE";
  V.DbPhyPath = Db;
  ASSERT_TRUE(M.Connect(V)) << M.LastError().toStdString();
  const auto D = M.Project()->Database();
  ASSERT_FALSE(D->Tables().Find("a")->Bool(TblP_Loaded));
  // Leaves b out of the run, so the test can tell reading what is needed from reading everything.
  D->Tables().Find("b")->Store(TblP_Generate, false);
  SetTarget();
  const json S = Generate();
  EXPECT_EQ(Names(Named(S.at("objects"), "TableName", "a").at("Fields"), "FieldName"), QStringList({"id", "x"}));
  EXPECT_TRUE(D->Tables().Find("a")->Bool(TblP_Loaded));
  EXPECT_FALSE(D->Tables().Find("b")->Bool(TblP_Loaded)) << "only what is generated is read";
  // One that cannot be read stops the run before anything is written.
  D->Tables().Find("b")->Store(TblP_Generate, true);
  // The project still knows b, but the database no longer has it. As b was not read before, the
  // preparation has to read it now and fails with its name.
  ASSERT_EQ(RunSqlite(Db, {"DROP TABLE b"}), QString());
  EXPECT_EQ(M.PrepareGeneration(), 0);
  EXPECT_EQ(M.LastError(), "Cannot read b: it is not in the database");
}

TEST_F(PmGeneration, OutputFlagsGenAllAndNoTablesAtAll) {
  OpenSqlite({"CREATE TABLE a (id INTEGER PRIMARY KEY)", "CREATE TABLE b (id INTEGER PRIMARY KEY)"});
  // Preparing once builds the file lists; before that there are no entries whose ticks could be
  // changed below.
  ASSERT_EQ(M.PrepareGeneration(), 2);
  const auto A = M.Project()->Database()->Tables().Find("a");
  A->FileList().Find("view")->Store(FilP_Generate, false);
  A->FileList().Find("edit")->Store(FilP_NoHeaderFooter, true);
  M.Project()->FileList().Find("program")->Store(FilP_NoHeaderFooter, true);  // not offered: no effect
  const auto Flags = [](const json& AFiles) {
    QStringList R;
    for (const auto& F : AFiles) R << QString::fromStdString(F.at("FileId").get<std::string>()) + "=" + QString::number(F.at("Flags").get<int>());
    return R;
  };
  json S = Generate();
  // The unticked view page stays listed with 0, so the generator still learns of it. The edit page
  // has 1 for generating plus 2 for no header and footer, which makes 3.
  EXPECT_EQ(Flags(Named(S.at("objects"), "TableName", "a").at("Files")),
            QStringList({"list=1", "view=0", "add=1", "edit=3", "delete=1"}));
  EXPECT_EQ(Named(S.at("project").at("Files"), "FileId", "program").at("Flags"), 1);
  // GenAll adds the generating bit to each page, so view goes from 0 to 1, while edit keeps its 3.
  ASSERT_TRUE(M.SetSetting("GenAll", true));
  S = Generate();
  EXPECT_EQ(Flags(Named(S.at("objects"), "TableName", "a").at("Files")),
            QStringList({"list=1", "view=1", "add=1", "edit=3", "delete=1"}));
  ASSERT_TRUE(M.SetSetting("GenAll", false));

  // No table to generate: the site still gets its other files (the dialog asked the user).
  for (const auto& T : M.Project()->Database()->Tables().Items()) T->Store(TblP_Generate, false);
  S = Generate();
  EXPECT_EQ(S.at("objects"), json::array());
  // Nothing at all: an error, and no script; so too with objects whose files are all unticked.
  for (const auto& F : M.Project()->FileList().Items()) F->Store(FilP_Generate, false);
  // The object is selected but has no file left to write. The preparation counts it and reports no
  // error; it is the script that finds nothing to do.
  A->Store(TblP_Generate, true);
  for (const auto& F : A->FileList().Items()) F->Store(FilP_Generate, false);
  EXPECT_EQ(M.PrepareGeneration(), 1);
  EXPECT_EQ(M.LastError(), "");
  EXPECT_EQ(M.GenerationScript(), QString());
  EXPECT_EQ(M.LastError(), "Nothing to generate: no object and no file is selected.");
}

TEST_F(PmGeneration, AbortedStopsTheScriptAndPrepareGenerationClearsIt) {
  OpenSqlite({"CREATE TABLE a (id INTEGER PRIMARY KEY)", "CREATE TABLE b (id INTEGER PRIMARY KEY)",
              "CREATE TABLE c (id INTEGER PRIMARY KEY)"});
  TLineWindow Console;
  // The abort arrives while the line about b is being handled. The run must notice it before going
  // on to c, whose line is therefore missing from the list below.
  Console.OnLine = [&](const QString& ALine) {
    if (ALine == "Writing b...") M.SetAborted(true);
  };
  M.Project()->Store(PrjP_ProgressWindow, Console.Window.Handle());
  // A leftover from an earlier run: the preparation has to clear it, or the next run would stop at
  // once.
  M.SetAborted(true);
  EXPECT_EQ(M.PrepareGeneration(), 3);
  EXPECT_FALSE(M.Aborted());
  EXPECT_EQ(M.GenerationScript(), QString());
  EXPECT_EQ(M.LastError(), "") << "the run itself says \"Generation aborted by user.\"";
  // The mark stays set after the script has stopped, so the caller can tell an abort from a
  // failure: both give an empty path, but an abort leaves no error text.
  EXPECT_TRUE(M.Aborted());
  EXPECT_EQ(Console.Lines, QStringList({"Writing generation script (3 object(s))...", "Writing a...", "Writing b..."}));
  EXPECT_FALSE(QFileInfo::exists(M.GenerationScriptFile()));
  // Without this the second run would abort itself at the same line again.
  Console.OnLine = nullptr;
  EXPECT_EQ(M.PrepareGeneration(), 3);
  EXPECT_FALSE(M.Aborted());
  EXPECT_FALSE(M.GenerationScript().isEmpty()) << M.LastError().toStdString();
}

TEST_F(PmGeneration, WhatTheRunNeedsIsCheckedWithTheErrorTheUserReads) {
  EXPECT_EQ(M.GenerationScript(), QString());
  EXPECT_EQ(M.LastError(), "No project is open to generate");
  ASSERT_TRUE(M.NewProject("p"));
  EXPECT_EQ(M.PrepareGeneration(), 0);
  EXPECT_EQ(M.LastError(), "Please select a database first.");
  OpenSqlite({"CREATE TABLE a (id INTEGER PRIMARY KEY)"});
  const QString AFile = Dir.filePath("a-file");
  pmtest::WriteAll(AFile, "x");
  // A setting that is still empty is not an error for the preparation, only for the script; a
  // wrong value is reported by both. Blanks alone count as no folder, and the message gives the
  // folder without its closing slash: "gone/" is reported as "gone".
  struct {
    const char* What;
    QString Template, Folder;
    QString Error;
    bool AlsoPrepare;  // PrepareGeneration checks what is set already
  } Cases[] = {
      {"no template", "", Out, "Please specify template file.", false},
      {"template missing", Dir.filePath("none.zip"), Out, Dir.filePath("none.zip") + " does not exist.", true},
      {"no folder", Zip, "  ", "Please specify project folder.", false},
      {"folder missing", Zip, Dir.filePath("gone/"), "The project folder " + Dir.filePath("gone") + " does not exist.", true},
      {"folder is a file", Zip, AFile, "The project folder " + AFile + " is not a folder.", true},
  };
  for (const auto& C : Cases) {
    M.Project()->Store(PrjP_TemplateFile, C.Template);
    M.Project()->Store(PrjP_ProjectFolder, C.Folder);
    M.PrepareGeneration();
    EXPECT_EQ(M.LastError(), C.AlsoPrepare ? C.Error : QString()) << C.What;
    EXPECT_EQ(M.GenerationScript(), QString()) << C.What;
    EXPECT_EQ(M.LastError(), C.Error) << C.What;
  }
  // The script's own folder cannot be made.
  SetTarget();
  // A plain file stands where the folder is expected, so making a folder below it must fail,
  // whatever rights the user running the test has.
  qputenv("XDG_CACHE_HOME", AFile.toUtf8());
  EXPECT_EQ(M.GenerationScript(), QString());
  EXPECT_TRUE(M.LastError().startsWith("Failed to create generation script: ")) << M.LastError().toStdString();
}

// --- Connection strings -------------------------------------------------------------------------

TEST_F(PmGeneration, ConnectionStringsPerKindNeverHoldThePassword) {
  ASSERT_TRUE(M.NewProject("My Shop 2"));
  const auto D = M.Project()->EnsureDatabase();
  // A relative SQLite path is taken from the project's folder, so "data/shop.db" becomes
  // "/projects/data/shop.db". Values with a semicolon or a quote are put in double quotes, a space
  // alone needs none, and an empty port is left out. SQL Server takes its port after a comma.
  struct {
    const char* Type;
    const char* Host;
    const char* Port;
    const char* Name;
    const char* User;
    const char* Path;
    const char* Kind;
    QString ConnectionString;
    const char* Variable;
  } Cases[] = {
      {"SQLITE", "", "", "", "", "data/shop.db", "sqlite", "Data Source=/projects/data/shop.db", ""},
      {"SQLITE", "", "", "", "", "/srv/a;b.db", "sqlite", "Data Source=\"/srv/a;b.db\"", ""},
      {"PostgreSQL", "db.local", "5433", "shop", "app", "", "postgresql",
       "Host=db.local;Port=5433;Database=shop;Username=app", "MY_SHOP_2_DB_PASSWORD"},
      {"MySQL", "127.0.0.1", "", "my shop", "o'neil", "", "mysql", "Server=127.0.0.1;Database=my shop;User ID=\"o'neil\"",
       "MY_SHOP_2_DB_PASSWORD"},
      {"SQL Server", "sql1", "1434", "Shop", "sa", "", "sqlserver", "Server=sql1,1434;Database=Shop;User ID=sa",
       "MY_SHOP_2_DB_PASSWORD"},
      {"CONNECTIONSTRING", "", "", "", "", "", "odbc", "", ""},
      {"ACCESS", "", "", "", "", "/x.mdb", "access", "", ""},
  };
  for (const auto& C : Cases) {
    // All cases share one database object, so each sets every value again, the empty ones too.
    // Otherwise a host or port would carry over from the case before.
    D->Store(DbP_DbType, QString(C.Type));
    D->Store(DbP_DbHost, QString(C.Host));
    D->Store(DbP_DbPort, QString(C.Port));
    D->Store(DbP_DbName, QString(C.Name));
    D->Store(DbP_DbUID, QString(C.User));
    D->Store(DbP_DbPath, QString(C.Path));
    // This password would add a part of its own if it were pasted into the connection string
    // unquoted. Together with the stored string after it, it shows that neither is used.
    D->Store(DbP_DbPWD, QString("pw;Password=x"));
    D->Store(DbP_DbConnStr, QString("DSN=x;PWD=pw"));
    EXPECT_EQ(TGenerationScript::DatabaseKind(*D), C.Kind) << C.Type;
    EXPECT_EQ(TGenerationScript::ConnectionString(*D, "/projects"), C.ConnectionString) << C.Type;
    EXPECT_EQ(TGenerationScript::PasswordVariable(*M.Project(), *D), C.Variable) << C.Type;
  }
}

// The project's part of every password variable, by its name: a leading digit (which no
// environment variable may start with) gets "SITE_" before it, also in a linked database's.
TEST_F(PmGeneration, PasswordVariablesStartWithTheProjectsNameAsAVariable) {
  // Letters become capitals and a run of other characters an underscore, with none left at the
  // start: "-4 sale" gives 4_SALE, which begins with a digit and so gets SITE_. A name without
  // letters or digits, such as "--", gives CORVANE.
  const struct {
    const char* Project;
    const char* Variable;
  } Cases[] = {{"2shop", "SITE_2SHOP"}, {"9 lives", "SITE_9_LIVES"}, {"-4 sale", "SITE_4_SALE"},
               {"Shop 2", "SHOP_2"},     {"--", "CORVANE"}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Project);
    ASSERT_TRUE(M.NewProject(C.Project));
    const auto D = M.Project()->EnsureDatabase();
    D->Store(DbP_DbType, QString("PostgreSQL"));
    EXPECT_EQ(TGenerationScript::PasswordVariable(*M.Project(), *D), QString(C.Variable) + "_DB_PASSWORD");
    TZKConnectionValues V;
    V.DbType = "MySQL";
    V.DbName = "stock";
    ASSERT_FALSE(M.AddLinkDatabase(V).isEmpty()) << M.LastError().toStdString();
    // A new project in each round means that there is exactly one link, so its variable needs no
    // number to be unique.
    EXPECT_EQ(TGenerationScript::LinkPasswordVariables(*M.Project()),
              QStringList{QString(C.Variable) + "_STOCK_DB_PASSWORD"});
  }
}

// --- Languages and linked databases in the script -------------------------------------------

QString LanguageXml(const char* ARoot, const char* AId, const char* AName, const QString& APhrases = {}) {
  // All four values are put in by one call to arg, so a percent sign inside the phrases is not
  // taken for another placeholder. The root's name and the language's name are each used twice.
  return QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?><%1 id=\"%2\" name=\"%3\" desc=\"%3 desc\">%4</%1>")
      .arg(ARoot, AId, AName, APhrases);
}

TEST_F(PmGeneration, LanguagesCarryTheirPhrasesAndCaptionsAndUnreadableFilesAreLeftOut) {
  OpenSqlite({"CREATE TABLE shop (id INTEGER PRIMARY KEY, title TEXT)"});
  const QString Base = Dir.filePath("base");
  QDir().mkpath(Base + "/languages");
  const auto Add = [&](const char* AFile, const QString& AText) {
    testsupport::WriteAll(Base + "/languages/" + AFile, AText.toUtf8());
  };
  Add("b.xml", LanguageXml("qz-language", "de-DE", "Deutsch",
                           R"(<phrase id="AddBtn" value="Hinzufügen"/><phrase id="Quote" value="&quot;{0}&quot; &amp; mehr"/>)"));
  Add("A.XML", LanguageXml("qz-language", "en", "English", R"(<phrase id="AddBtn" value="Add"/>)"));
  Add("dtd.xml", "<?xml version=\"1.0\"?><!DOCTYPE qz-language [<!ENTITY e SYSTEM \"file:///etc/hostname\">]>"
                 "<qz-language id=\"it\" name=\"&e;\"><phrase id=\"AddBtn\" value=\"&e;\"/></qz-language>");
  Add("caps.xml", LanguageXml("QZ-LANGUAGE", "fr", "Caps"));
  // The entity becomes a plain "<" when read, which no language id may contain. The expected
  // message shows the id in that form, after reading.
  Add("badid.xml", LanguageXml("qz-language", "en US&lt;", "Bad id"));
  Add("broken.xml", "<qz-language id=\"es\"");
  M.SetBaseFolder(Base);
  TModelLanguage& Store = M.Project()->Language();
  Store.SetTableCaption("de-DE", "shop", "TblCaption", "Laden");
  // Language id and table name are in another case than above. The caption still reaches the
  // German file, and the script keeps the table's name as it was stored here, "SHOP".
  Store.SetFieldCaption("de-de", "SHOP", "title", "FldCaption", "Titel");
  Store.SetMenuCaption("de-DE", "3", "MenuText", "Menü");
  Store.SetProjectCaption("de-DE", "BodyTitle", "Mein Laden");
  Store.SetTableCaption("en", "shop", "TblCaption", "Shop");
  Store.SetTableCaption("it", "shop", "TblCaption", "Negozio");

  // File names are compared ignoring case, so the default "a.xml" picks the listed A.XML. The last
  // case names five files that cannot be used, and the script is still written with the one that
  // can.
  struct Case {
    const char* Languages;
    const char* Default;
    QStringList Ids;      // the files listed, in order
    const char* Chosen;   // the one with Default true
  } Cases[] = {
      {"", "", {"A.XML"}, "A.XML"},  // none named: the folder's first file, ignoring case
      {"b.xml", "", {"b.xml"}, "b.xml"},
      {"b.xml,A.XML", "a.xml", {"b.xml", "A.XML"}, "A.XML"},
      {"\"b.xml\"", "A.XML", {"A.XML", "b.xml"}, "A.XML"},  // the default added first
      {"b.xml", "dtd.xml", {"b.xml"}, "b.xml"},  // the default's file unreadable: the first left
      {"b.xml,dtd.xml,caps.xml,badid.xml,broken.xml,gone.xml", "b.xml", {"b.xml"}, "b.xml"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Languages);
    M.Project()->Store(PrjP_Languages, QString(C.Languages));
    M.Project()->Store(PrjP_DefaultLanguage, QString(C.Default));
    // A new window in each round keeps the messages of one case out of the next. Its handle must
    // be stored again, since the former window is gone by then.
    TLineWindow Console;
    M.Project()->Store(PrjP_ProgressWindow, Console.Window.Handle());
    const json S = Generate();
    ASSERT_TRUE(S.is_object());
    QStringList Ids, Chosen;
    for (const json& L : S["languages"]) {
      Ids << QString::fromStdString(L["Id"].get<std::string>());
      if (L["Default"].get<bool>()) Chosen << Ids.last();
    }
    EXPECT_EQ(Ids, C.Ids);
    EXPECT_EQ(Chosen, QStringList{C.Chosen});
    // Just the last case lists the unusable files. Each of them must be reported by name, so a
    // language does not disappear without a word.
    if (QString(C.Languages).contains("dtd")) {
      const QString Lines = Console.Lines.join('\n');
      for (const char* File : {"dtd.xml", "caps.xml", "badid.xml", "broken.xml", "gone.xml"})
        EXPECT_TRUE(Lines.contains(QString("Language file %1 ").arg(File))) << File << "\n" << Lines.toStdString();
      EXPECT_TRUE(Lines.contains("Language file dtd.xml cannot be read: ")) << "the binding refuses its DTD";
      EXPECT_TRUE(Lines.contains("Language file caps.xml cannot be read: ")) << "the root's name compares exactly";
      EXPECT_TRUE(Lines.contains("Language file badid.xml has no valid language id: \"en US<\"."));
      const QString Text = QString::fromUtf8(testsupport::ReadAll(ScriptPath));
      EXPECT_FALSE(Text.contains("Negozio")) << "no captions of a language that is left out";
    }
  }
  // The last script: the German file with its identity, phrases and captions.
  const json S = ParseFile(ScriptPath);
  // The last case left b.xml as the sole language, so the first element is the German one. The
  // dumps below compare the order of the members as well as their values.
  const json& L = S["languages"][0];
  EXPECT_EQ(L["LanguageId"], "de-DE");
  EXPECT_EQ(L["Name"], "Deutsch");
  EXPECT_EQ(L["Desc"], "Deutsch desc");
  EXPECT_EQ(L["Phrases"].dump(), R"({"AddBtn":"Hinzufügen","Quote":"\"{0}\" & mehr"})");
  EXPECT_EQ(L["Captions"].dump(),
            R"({"project":{"BodyTitle":"Mein Laden"},"menu":{"3":{"MenuText":"Menü"}},)"
            R"("tables":{"shop":{"TblCaption":"Laden"}},"fields":{"SHOP":{"title":{"FldCaption":"Titel"}}},"charts":{}})");
}

TEST_F(PmGeneration, LinkedDatabasesCarryTheirConnectionsAndAPasswordVariableEachButNoPassword) {
  OpenSqlite({"CREATE TABLE shop (id INTEGER PRIMARY KEY)"});
  // Replaces the name given by OpenSqlite, as the variables begin with the project's name:
  // MY_SHOP.
  M.Project()->Store(PrjP_ProjectName, QString("My Shop"));
  const QString Secret = "Link;Pass'word-77";
  // The variable's middle part is the link's own name, else the database's, else its position, as
  // in LINK4. "Stock!" comes down to STOCK, which the first link has already taken, so it becomes
  // STOCK_2. SQLite needs no password and gets no variable.
  struct Case {
    const char* Type;
    const char* Var;
    const char* Name;
    const char* Path;
    const char* Kind;
    QString ConnectionString;
    const char* Variable;
  } Cases[] = {
      {"PostgreSQL", "stock", "inventory", "", "postgresql", "Host=pg.local;Port=5432;Database=inventory;Username=app;Search Path=sales",
       "MY_SHOP_STOCK_DB_PASSWORD"},
      {"MySQL", "", "crm db", "", "mysql", "Server=pg.local;Port=5432;Database=crm db;User ID=app", "MY_SHOP_CRM_DB_DB_PASSWORD"},
      {"MySQL", "Stock!", "other", "", "mysql", "Server=pg.local;Port=5432;Database=other;User ID=app",
       "MY_SHOP_STOCK_2_DB_PASSWORD"},
      {"PostgreSQL", "", "", "", "postgresql", "Host=pg.local;Port=5432;Username=app;Search Path=sales", "MY_SHOP_LINK4_DB_PASSWORD"},
      {"SQLite", "", "", "data/linked.db", "sqlite", "Data Source=" + Dir.path() + "/data/linked.db", ""},
  };
  QStringList Ids;
  for (const Case& C : Cases) {
    TZKConnectionValues V;
    V.DbType = C.Type;
    V.DbName = C.Name;
    V.DbHost = "pg.local";
    V.DbPort = "5432";
    V.DbUID = "app";
    V.DbPWD = Secret;
    V.DbConnStr = "Password=" + Secret;
    V.DbSchema = QString(C.Kind) == "postgresql" ? "sales" : "";
    V.DbPhyPath = C.Path;
    // A file has no server, so these values are emptied again. The password stays set, to show
    // that it does not reach the script here either.
    if (QString(C.Kind) == "sqlite") V.DbHost = V.DbPort = V.DbUID = QString();
    Ids << M.AddLinkDatabase(V);
    ASSERT_FALSE(Ids.last().isEmpty()) << M.LastError().toStdString();
    // The name for the variable is no part of the connection values, so it is stored on the link
    // found by the id that AddLinkDatabase returned.
    M.Project()->LinkDatabases().Find(Ids.last())->Store(LdbP_DbVar, QString(C.Var));
  }
  // Saving gives the project a folder. The relative path "data/linked.db" of the last link is
  // resolved against it, hence Dir.path() in the expected text.
  ASSERT_TRUE(M.Save(Dir.filePath("shop.vnx"))) << M.LastError().toStdString();
  const json S = Generate();
  ASSERT_TRUE(S.is_object());
  // Fatal, because the loop below reads the links by the index of the cases and would otherwise
  // run past the end of the list.
  ASSERT_EQ(S["linkDatabases"].size(), std::size(Cases));
  for (size_t I = 0; I < std::size(Cases); ++I) {
    const Case& C = Cases[I];
    SCOPED_TRACE(C.Name);
    const json& L = S["linkDatabases"][I];
    EXPECT_EQ(L["Id"], Ids[qsizetype(I)].toStdString());
    EXPECT_EQ(L["Kind"], C.Kind);
    EXPECT_EQ(QString::fromStdString(L["ConnectionString"].get<std::string>()), C.ConnectionString);
    EXPECT_EQ(L["PasswordVariable"], C.Variable);
    EXPECT_EQ(L["QuoteStart"], QString(C.Kind) == "mysql" ? "`" : "\"");
    EXPECT_FALSE(L.contains("DbPWD") || L.contains("DbConnStr"));
  }
  EXPECT_FALSE(QString::fromUtf8(testsupport::ReadAll(ScriptPath)).contains("Pass'word")) << "no password anywhere";
}

// The part the PostgreSQL and MariaDB tests share. It creates one table in the scratch database,
// connects a new project to it and checks the script; the caller supplies the connection string in
// the server's own form.
void ExpectServerScript(TModel& AModel, const char* AType, const testsupport::ServerFacts& AFacts,
                        TScratchDb& AScratch, const QString& AExpected, const QString& AOut, const QString& AZip) {
  ASSERT_EQ(AScratch.Exec("CREATE TABLE orders (id INTEGER PRIMARY KEY, customer VARCHAR(40) NOT NULL)"), QString());
  ASSERT_TRUE(AModel.NewProject("srv"));
  ASSERT_TRUE(AModel.Connect(pmtest::ServerValues(AType, AFacts, AScratch.Name()))) << AModel.LastError().toStdString();
  AModel.Project()->Store(PrjP_TemplateFile, AZip);
  AModel.Project()->Store(PrjP_ProjectFolder, AOut);
  EXPECT_EQ(AModel.PrepareGeneration(), 1) << AModel.LastError().toStdString();
  const QString Path = AModel.GenerationScript();
  ASSERT_FALSE(Path.isEmpty()) << AModel.LastError().toStdString();
  const json S = ParseFile(Path);
  EXPECT_EQ(S.at("database").at("ConnectionString"), AExpected.toStdString());
  EXPECT_EQ(S.at("database").at("PasswordVariable"), "SRV_DB_PASSWORD");
  EXPECT_EQ(Names(S.at("objects"), "TableName"), QStringList({"orders"}));
  EXPECT_EQ(Named(S.at("objects"), "TableName", "orders").at("Updatable"), true);
  // An empty text is found in any other, so the search below would mean nothing without a real
  // password.
  ASSERT_FALSE(AFacts.password.isEmpty());
  EXPECT_FALSE(pmtest::ReadAll(Path).contains(AFacts.password.toUtf8()));
}

TEST_F(PmGeneration, PostgreSqlScriptConnectsWithoutThePassword) {
  const auto F = testsupport::PostgreSQL();
  REQUIRE_SERVER(F, "PostgreSQL");
  TScratchDb Scratch("QPSQL", F, {});
  ASSERT_EQ(Scratch.Error(), QString());
  ExpectServerScript(M, "PostgreSQL", F, Scratch,
                     QStringLiteral("Host=%1;Port=%2;Database=%3;Username=%4").arg(F.host).arg(F.port).arg(Scratch.Name(), F.user),
                     Out, Zip);
}

TEST_F(PmGeneration, MariaDbScriptConnectsWithoutThePassword) {
  const auto F = testsupport::MariaDB();
  REQUIRE_SERVER(F, "MariaDB");
  TScratchDb Scratch("QMYSQL", F, {});
  ASSERT_EQ(Scratch.Error(), QString());
  // MariaDB is addressed as "MySQL", both in the project's type and in the keywords of its
  // connection string.
  ExpectServerScript(M, "MySQL", F, Scratch,
                     QStringLiteral("Server=%1;Port=%2;Database=%3;User ID=%4").arg(F.host).arg(F.port).arg(Scratch.Name(), F.user),
                     Out, Zip);
}

// A database's defaults, scales and allowed values reach the script under their names, and
// the project file keeps them, on every kind alike.
TEST_F(PmGeneration, DatabaseDefaultsScalesAndAllowedValuesReachTheScriptAndTheFile) {
  const QString File = Dir.filePath("filled.db");
  ASSERT_EQ(MakeSqliteFile(File, "db/sqlite_filled.sql"), QString());
  const auto Pg = testsupport::PostgreSQL(), Maria = testsupport::MariaDB();
  REQUIRE_SERVER(Pg, "PostgreSQL");
  REQUIRE_SERVER(Maria, "MariaDB");
  TScratchDb PgDb("QPSQL", Pg, testsupport::Fixture("db/pg_filled.sql"));
  TScratchDb MariaDb("QMYSQL", Maria, testsupport::Fixture("db/mysql_filled.sql"));
  ASSERT_EQ(PgDb.Error(), QString());
  ASSERT_EQ(MariaDb.Error(), QString());
  TZKConnectionValues Lite;
  Lite.DbName = "FILLED.DB";
  Lite.DbType = "SQLITE";
  Lite.DbPhyPath = File;
  // What differs by kind. The default is the database's own expression with its quotes, to which
  // PostgreSQL adds a cast. SQLite reports no allowed values for mood, so its list is empty.
  struct {
    TZKConnectionValues Values;
    json Moods;
    const char* StatusDefault;
  } Kinds[] = {
      {Lite, json::array(), "'open'"},
      {pmtest::ServerValues("PostgreSQL", Pg, PgDb.Name()), json::array({"low", "mid", "high"}), "'open'::character varying"},
      {pmtest::ServerValues("MySQL", Maria, MariaDb.Name()), json::array({"low", "mid", "it's"}), "'open'"},
  };
  for (const auto& K : Kinds) {
    SCOPED_TRACE(K.Values.DbType.toStdString());
    ASSERT_TRUE(M.NewProject("filled"));
    ASSERT_TRUE(M.Connect(K.Values)) << M.LastError().toStdString();
    SetTarget();
    const json S = Generate();
    ASSERT_TRUE(S.is_object());
    const json& Fields = Named(S.at("objects"), "TableName", "filled").at("Fields");
    const json& Price = Named(Fields, "FieldName", "price");
    EXPECT_EQ(Price.at("Size"), 8);
    EXPECT_EQ(Price.at("Scale"), 2);
    EXPECT_EQ(Price.at("NotNull"), true);
    // Whether there is a default is a member of its own, since an empty text alone could not be
    // told from a default that happens to be empty.
    EXPECT_EQ(Price.at("DbHasDefault"), false);
    EXPECT_EQ(Price.at("DbDefault"), "");
    EXPECT_EQ(Price.at("AllowedValues"), json::array());
    const json& Status = Named(Fields, "FieldName", "status");
    EXPECT_EQ(Status.at("NotNull"), false);
    EXPECT_EQ(Status.at("DbHasDefault"), true);
    EXPECT_EQ(Status.at("DbDefault"), K.StatusDefault);
    EXPECT_EQ(Named(Fields, "FieldName", "id").at("NotNull"), false);
    EXPECT_EQ(Named(Fields, "FieldName", "doubled").at("NotNull"), false);
    const json& Mood = Named(Fields, "FieldName", "mood");
    EXPECT_EQ(Mood.at("AllowedValues"), K.Moods);
    EXPECT_EQ(Mood.at("AllowsSeveral"), false);
    EXPECT_EQ(Mood.at("NotNull"), true);
    // Just the MySQL table is asked for this field: its value may hold several of the allowed ones
    // at a time, while mood takes one.
    if (K.Values.DbType == "MySQL") {
      EXPECT_EQ(Named(Fields, "FieldName", "tags").at("AllowedValues"), json::array({"a", "b"}));
      EXPECT_EQ(Named(Fields, "FieldName", "tags").at("AllowsSeveral"), true);
    }

    const QString Vnx = Dir.filePath("filled.vnx");
    ASSERT_TRUE(M.Save(Vnx)) << M.LastError().toStdString();
    TModel Again;
    ASSERT_TRUE(Again.Open(Vnx, false)) << Again.LastError().toStdString();
    const auto T = Again.Project()->Database()->Tables().Find("filled");
    ASSERT_TRUE(T);
    EXPECT_EQ(T->Fields().Find("price")->Int(FldP_Scale), 2);
    EXPECT_EQ(T->Fields().Find("status")->Text(FldP_DbDefault), K.StatusDefault);
    EXPECT_TRUE(T->Fields().Find("status")->Bool(FldP_DbHasDefault));
    // The project file keeps the list as JSON text. For SQLite too this must be text that parses,
    // giving an empty list.
    EXPECT_EQ(json::parse(T->Fields().Find("mood")->Text(FldP_AllowedValues).toStdString()), K.Moods);
  }
}

}  // namespace

// The site checks the administrator's password against a PasswordHasher hash (version 3:
// PBKDF2-HMAC-SHA512, 100,000 iterations, 16-byte salt, 32-byte key): the script carries only
// such a hash, salted afresh on every run.
TEST_F(PmGeneration, TheAdministratorPasswordReachesTheScriptOnlyAsASaltedSlowHash) {
  // A vector of an independent PBKDF2 implementation.
  QByteArray Salt;
  // The salt is fixed to the bytes 0 to 15, so the result can be compared with a known text. The
  // generator's own salt changes, as the end of the test shows.
  for (char C = 0; C < 16; ++C) Salt.append(C);
  EXPECT_EQ(passwordhash::Hash(QString::fromUtf8("P\xc3\xa4ssword 1"), Salt),
            "AQAAAAIAAYagAAAAEAABAgMEBQYHCAkKCwwNDg8VBg65KLiFU0Pe07sfITTRL5qLrvb7mV90OihUnLSvuQ==");

  OpenSqlite({"CREATE TABLE users (id INTEGER PRIMARY KEY, login TEXT)"});
  const QString Password = "Admin \"pw\" 7'";
  M.Project()->Store(PrjP_AdminLogin, QString("chief"));
  M.Project()->Store(PrjP_AdminPassword, Password);
  const json First = Generate();
  const QByteArray Text = pmtest::ReadAll(ScriptPath);
  // Looks for the form the password would have inside JSON, with its quotes escaped. The plain
  // form would not be found even if the password were there.
  EXPECT_FALSE(Text.contains("Admin \\\"pw\\\" 7'")) << "no password text";
  EXPECT_FALSE(First.at("project").contains("AdminPassword"));
  const QString Hash = QString::fromStdString(First.at("project").at("AdminPasswordHash").get<std::string>());
  EXPECT_TRUE(passwordhash::Verify(Hash, Password));
  // Near misses: another case of one letter, the last character missing, and no password at all.
  for (const QString& Other : {QString("admin \"pw\" 7'"), QString("Admin \"pw\" 7"), QString()})
    EXPECT_FALSE(passwordhash::Verify(Hash, Other)) << Other.toStdString();
  EXPECT_NE(QString::fromStdString(Generate().at("project").at("AdminPasswordHash").get<std::string>()), Hash) << "a new salt";

  // Without a password the member is missing entirely, so the site is not given the hash of an
  // empty text.
  M.Project()->Store(PrjP_AdminPassword, QString());
  EXPECT_FALSE(Generate().at("project").contains("AdminPasswordHash"));
}

// A picker's field settings serve only the fields such a picker can: the script names them per
// object, for the generator to put the settings on; another kind serves every field, and an
// extension without field settings names none.
TEST_F(PmGeneration, EnabledExtensionsNameTheFieldsTheirFieldSettingsServe) {
  OpenSqlite({"CREATE TABLE events (id INTEGER PRIMARY KEY, day TEXT, hour TEXT, shown TEXT, note TEXT, kind TEXT)"});
  const QString Base = Dir.filePath("base");
  QDir().mkpath(Base + "/extensions");
  // Writes the smallest descriptor that declares a type and a table field section. With false the
  // section stays empty, which makes an extension without field settings.
  const auto Descriptor = [&](const char* AFile, const char* AType, bool AFieldSettings) {
    testsupport::WriteAll(Base + "/extensions/" + AFile,
                          QString(R"(<qz-extension name="x" type="%1"><Project><Database><Table><Field>%2</Field>)"
                                  "</Table></Database></Project></qz-extension>")
                              .arg(AType, AFieldSettings ? R"(<Attribute name="step" type="INTEGER"/>)" : "")
                              .toUtf8());
  };
  Descriptor("time.xml", "Time Picker", true);
  Descriptor("date.xml", "date/time picker", true);
  Descriptor("widget.xml", "Widget", true);
  Descriptor("bare.xml", "Time Picker", false);
  M.SetBaseFolder(Base);
  const auto Events = M.Project()->Database()->Tables().Find("events");
  ASSERT_TRUE(Events);
  // Both pickers need the popup, so note is out, and a SELECT such as kind is out as well. The
  // time picker gets hour with its format 4. The date picker gets day, and also the hidden field
  // shown with format 11, while the key id goes to neither.
  struct Setting {
    const char* Field;
    const char* EditTag;
    bool Popup;
    const char* Validate;
    int Format;
  } settings[] = {{"id", "HIDDEN", true, "", 8},      {"day", "TEXT", true, "DATE", 8}, {"hour", "TEXT", true, "", 4},
                  {"shown", "HIDDEN", true, "", 11}, {"note", "TEXT", false, "TIME", 3}, {"kind", "SELECT", true, "DATE", 0}};
  for (const Setting& S : settings) {
    const auto F = Events->Fields().Find(S.Field);
    ASSERT_TRUE(F) << S.Field;
    ASSERT_TRUE(F->Put(FldP_EditTag, S.EditTag) && F->Put(FldP_PopupCalendar, S.Popup) && F->Put(FldP_Validate, S.Validate) &&
                F->Put(FldP_DTNamedFormat, S.Format));
  }
  for (const char* Name : {"Time", "Date", "Widget", "Bare"}) {
    // The descriptor's file is named after the extension in small letters: "Time" reads time.xml.
    ASSERT_TRUE(M.AddExtension(Name, "", QString(Name).toLower() + ".xml"));
    M.Project()->Extensions().Find(Name)->Store(ExtP_Enabled, true);
  }
  const json Script = Generate();
  std::map<std::string, json> Served;
  // A missing member is read as null, which is what the last check expects of the extension
  // without field settings. An empty object there would fail.
  for (const json& E : Script["extensions"]) Served[E["Name"].get<std::string>()] = E.value("ServedFields", json());
  EXPECT_EQ(Served["Time"], json({{"events", {"hour"}}}));
  EXPECT_EQ(Served["Date"], json({{"events", {"day", "shown"}}}));
  EXPECT_EQ(Served["Widget"], json({{"events", {"id", "day", "hour", "shown", "note", "kind"}}}));
  EXPECT_TRUE(Served["Bare"].is_null());
}

// The chart settings of the Charts tab's Advanced page: their declarations from the base folder's
// chartjs.xml, and each chart's stored values with it, whether or not the extension that
// declares them is enabled; a chart with none holds none, and without the descriptor there are
// no declarations.
TEST_F(PmGeneration, ChartsCarryTheirStoredChartSettingsWithTheDeclarations) {
  OpenSqlite({"CREATE TABLE sales (id INTEGER PRIMARY KEY, region TEXT, amount REAL)"});
  const auto Sales = M.Project()->Database()->Tables().Find("sales");
  ASSERT_TRUE(Sales->AddChart("Bars") && Sales->AddChart("Plain"));
  // Table and chart are named in another case here and still lead to the chart Bars. Its three
  // values also keep their types: a text, a number and a truth value.
  ASSERT_TRUE(M.SetExtensionChartProperty("Chartjs", "SALES", "bars", "options.indexAxis", "y"));
  ASSERT_TRUE(M.SetExtensionChartProperty("Chartjs", "sales", "Bars", "options.plugins.title.font.size", 30));
  ASSERT_TRUE(M.SetExtensionChartProperty("Chartjs", "sales", "Bars", "options.responsive", true));
  ASSERT_TRUE(M.SetExtensionChartProperty("Chartjs", "sales", "Other", "options.indexAxis", "x"));
  // A value for the table as a whole. The chart Plain must come out empty below, so such a value
  // is not handed down to the table's charts.
  ASSERT_TRUE(M.SetExtensionTableProperty("Chartjs", "sales", "options.indexAxis", "x"));
  // Storing the values has created the entry for Chartjs without switching it on. The rest of the
  // test relies on this, as the settings must reach the script all the same.
  ASSERT_FALSE(M.Project()->Extensions().Find("Chartjs")->Bool(ExtP_Enabled));
  const auto Charts = [](const json& AScript) {
    std::map<std::string, json> R;
    for (const json& O : AScript["objects"])
      if (O["TableName"] == "sales")
        for (const json& C : O["Charts"]) R[C["Name"].get<std::string>()] = C["Settings"];
    return R;
  };

  M.SetBaseFolder(testsupport::SourceDir() + "/basefolder");
  const json Script = Generate();
  const auto Settings = Charts(Script);
  EXPECT_EQ(Settings.at("Bars"), json({{"options.indexAxis", "y"}, {"options.plugins.title.font.size", 30}, {"options.responsive", true}}));
  // An empty object and not null, so the generator can go through the settings of any chart in the
  // same way.
  EXPECT_EQ(Settings.at("Plain"), json::object());
  const json& Declared = Script["chartSettings"];
  ASSERT_EQ(Declared.size(), 10u) << Declared.dump();
  const auto Find = [&](const char* AName) {
    // Gives back a copy, since a name that is not found is answered with a new null value. The
    // comparisons below then fail and print it.
    for (const json& D : Declared)
      if (D["Name"] == AName) return D;
    return json();
  };
  EXPECT_EQ(Find("options.plugins.title.font.size"), json({{"Name", "options.plugins.title.font.size"}, {"Type", "INTEGER"}, {"Option", ""}, {"Min", 6}, {"Max", 72}}));
  EXPECT_EQ(Find("options.indexAxis"), json({{"Name", "options.indexAxis"}, {"Type", ""}, {"Option", "x,y"}, {"Min", nullptr}, {"Max", nullptr}}));

  const QString Empty = Dir.filePath("empty-base");
  QDir().mkpath(Empty);
  // An existing folder without chartjs.xml: the declarations become an empty list and the
  // generation still succeeds, as Generate expects no error.
  M.SetBaseFolder(Empty);
  const json Without = Generate();
  EXPECT_EQ(Without["chartSettings"], json::array());
  EXPECT_EQ(Charts(Without).at("Bars").size(), 3u) << "the values stay the charts'";
}
