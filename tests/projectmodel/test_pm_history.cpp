// History (backups and revert) and the caption exchange file.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "pmtesthelpers.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "projectmodel/core/tprojectbackups.h"
#include "support/testsupport.h"

namespace {

using testsupport::ReadAll;
using testsupport::WriteAll;

// Each test works in its own temporary directory and drives a real TModel: it saves or exports
// there, then checks the result through history listings, a second model or the raw bytes on disk.
// The number of backups a save may keep comes from a static source shared by all models, which
// SetUp points at the fixture's Limit field and TearDown clears again. Tests that need an order
// among versions sleep briefly between saves, because history copies are told apart by a time
// stamp down to the millisecond.
class PmHistory : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("CORVANE_SECRET_STORE", "file");
    // The lambda reads Limit when it is called, so a test can assign Limit after SetUp and the
    // next save follows it.
    TModel::SetBackupLimitSource([this] { return Limit; });
  }
  // The static source outlives the fixture, and the lambda in it captured this. Without the reset,
  // a save in a later test could read a destroyed object.
  void TearDown() override { TModel::SetBackupLimitSource({}); }
  QTemporaryDir Dir;
  int Limit = 50;
};

TEST_F(PmHistory, EverySaveKeepsThePreviousVersionUpToTheLimitNewestFirst) {
  Limit = 3;
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 1);
  const QString File = Dir.filePath("shop.vnx");
  EXPECT_EQ(M.ListBackups(File, 50), 0);
  // The first save finds no file and keeps nothing. Saves 2 to 5 put versions 1 to 4 into the
  // history, and with a limit of 3 version 1 is dropped, leaving 4, 3 and 2.
  for (int I = 1; I <= 5; ++I) {
    M.Project()->Store(PrjP_HtmlTitle, QStringLiteral("version %1").arg(I));
    ASSERT_TRUE(M.Save(File)) << M.LastError().toStdString();
    QThread::msleep(2);  // distinct stamps
  }
  // Saves 2 to 5 each kept the version before them; only the newest three stay.
  ASSERT_EQ(M.ListBackups(File, 50), 3);
  EXPECT_EQ(M.ListBackups(File, 2), 2);
  // Backup takes a position but no file, so the full listing is run again before position 3 is
  // asked for; the call above stopped at two.
  ASSERT_EQ(M.ListBackups(File, 50), 3);
  // Counting the files shows that versions beyond the limit are deleted from disk, not merely left
  // out of the list.
  EXPECT_EQ(QDir(Dir.filePath("History")).entryList(QDir::Files).size(), 3);
  const TModelBackupInfo* Newest = M.Backup(1);
  ASSERT_TRUE(Newest);
  EXPECT_EQ(Newest->Name, "shop");
  EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$").match(Newest->Date).hasMatch());
  // Positions start at 1, so with three entries both 4 and 0 are out of range and give null.
  EXPECT_FALSE(M.Backup(4));
  EXPECT_FALSE(M.Backup(0));

  TModel Check;
  // An id is the file name inside the History folder, and the copy opens like an ordinary project.
  // Version 5 is in the project file itself, so position 1 holds version 4 and position 3 holds
  // version 2.
  ASSERT_TRUE(Check.Open(Dir.filePath("History/") + M.Backup(1)->Id, false));
  EXPECT_EQ(Check.Project()->Text(PrjP_HtmlTitle), "version 4");
  ASSERT_TRUE(Check.Open(Dir.filePath("History/") + M.Backup(3)->Id, false));
  EXPECT_EQ(Check.Project()->Text(PrjP_HtmlTitle), "version 2");
}

TEST_F(PmHistory, TheLimitComesFromTheSettingsStore) {
  // Takes out the fixture's source so that the limit falls back to the stored setting, or to 50
  // while none is stored.
  TModel::SetBackupLimitSource({});
  EXPECT_EQ(TModel::BackupLimit(), 50);
  TSettingsStore().WriteInteger("General", "MaxProjectBackupCount", 2);
  EXPECT_EQ(TModel::BackupLimit(), 2);
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 1);
  const QString File = Dir.filePath("s.vnx");
  // Four saves leave three earlier versions, one more than the stored limit of 2.
  for (int I = 0; I < 4; ++I) {
    ASSERT_TRUE(M.Save(File));
    QThread::msleep(2);
  }
  EXPECT_EQ(M.ListBackups(File, 50), 2);
  // The value outlives the temporary store object that wrote it. Left behind, it would break the
  // check for 50 at the top the next time this test runs.
  TSettingsStore().DeleteValue("General", "MaxProjectBackupCount");
}

TEST_F(PmHistory, RevertPutsTheBackupBackAndKeepsTheReplacedVersion) {
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 1);
  const QString File = Dir.filePath("shop.vnx");
  M.Project()->Store(PrjP_HtmlTitle, QStringLiteral("old"));
  M.Project()->Language().SetTableCaption("en", "Orders", "TblCaption", "Orders (en)");
  ASSERT_TRUE(M.Save(File));
  QThread::msleep(2);
  M.Project()->Store(PrjP_HtmlTitle, QStringLiteral("new"));
  ASSERT_TRUE(M.Save(File));
  ASSERT_EQ(M.ListBackups(File, 50), 1);
  // The id is copied into a string of its own, since Backup hands out a pointer into the model and
  // the revert adds to the history.
  const QString Id = M.Backup(1)->Id;
  QThread::msleep(2);
  ASSERT_TRUE(M.RevertToBackup(File, Id)) << M.LastError().toStdString();
  EXPECT_TRUE(M.LastError().isEmpty());
  // Reading the backup is no change of the open project.
  EXPECT_FALSE(M.Modified());
  TModel O;
  // A fresh model reads the file, so the title comes from disk and not from what M still holds in
  // memory.
  ASSERT_TRUE(O.Open(File, false));
  EXPECT_EQ(O.Project()->Text(PrjP_HtmlTitle), "old");
  // The backup with "old" stays in the history and the replaced "new" joins it, which makes two.
  EXPECT_EQ(M.ListBackups(File, 50), 2);

  // Only a listed backup of this project: no path of the caller's making.
  EXPECT_FALSE(M.RevertToBackup(File, "../shop.vnx"));
  EXPECT_FALSE(M.RevertToBackup(File, "other_20260101_000000_000.vnx"));
  EXPECT_FALSE(M.LastError().trimmed().isEmpty());
}

// A project file of an older format, its passwords still in clear: whether it can still be
// read or is damaged, the history copy of it holds none of them and is the owner's alone.
TEST_F(PmHistory, NoHistoryCopyOfAnOlderFileHoldsItsPasswords) {
  // Each pair is an element's opening and the attributes put right after it. They mix both quote
  // styles and both attribute orders, and hide some passwords inside connection strings.
  const QList<QPair<QByteArray, QByteArray>> Clear = {
      {"<corvane-project", " SMTPServerPassword=\"smtp-clear1\" AdminPassword='admin-clear2'"},
      {"<database", " DbPWD=\"db-clear3\" DbConnStr=\"Driver=X;PWD=conn-clear4\""},
      {"<linkdatabase", " DbConnStr=\"PWD=linkconn-clear5\" DbPWD=\"link-clear6\""}};
  for (const bool Damaged : {false, true}) {
    SCOPED_TRACE(Damaged ? "damaged" : "readable");
    QTemporaryDir Folder;
    const QString File = Folder.filePath("shop.vnx");
    TModel M;
    pmtest::BuildTables(M, {"Orders"}, 2);
    TZKConnectionValues Link;
    Link.DbName = "other";
    // Without a linked database the saved file would have no linkdatabase element to put passwords
    // into.
    ASSERT_FALSE(M.AddLinkDatabase(Link).isEmpty());
    M.Project()->Store(PrjP_HtmlTitle, QStringLiteral("old title"));
    ASSERT_TRUE(M.Save(File)) << M.LastError().toStdString();
    const QByteArray Current = ReadAll(File);
    QByteArray Old = Current;
    for (const auto& [Element, Attributes] : Clear) {
      // The leading "<" is part of the search text, so "<database" does not match inside
      // "<linkdatabase".
      const int At = Old.indexOf(Element);
      ASSERT_GE(At, 0) << Element.constData();
      Old.insert(At + Element.size(), Attributes);
    }
    // Cutting the last 20 bytes takes away the end of the XML, so the file no longer parses while
    // the passwords are still in it.
    if (Damaged) Old.chop(20);
    WriteAll(File, Old);
    ASSERT_EQ(TModel().Open(File, false), !Damaged);
    // The old file is made readable for group and others, so the later check shows that the
    // history copy does not take over its permissions.
    ASSERT_TRUE(QFile::setPermissions(File, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

    TModel Saver;
    // A damaged file cannot be opened, so a newly built project is saved over it. The readable one
    // is loaded first, which brings the clear password into the model that then saves.
    if (Damaged) {
      pmtest::BuildTables(Saver, {"Orders"}, 1);
    } else {
      ASSERT_TRUE(Saver.Open(File, false)) << Saver.LastError().toStdString();
      ASSERT_EQ(Saver.Project()->Text(PrjP_AdminPassword), "admin-clear2");
    }
    ASSERT_TRUE(Saver.Save(File)) << Saver.LastError().toStdString();
    EXPECT_TRUE(Saver.LastWarning().isEmpty()) << Saver.LastWarning().toStdString();

    int Files = 0;
    // Hidden files and subfolders are included, so a leftover temporary file would be searched and
    // counted too. The two expected files are the project and its one history copy.
    QDirIterator It(Folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (It.hasNext()) {
      const QString Path = It.next();
      ++Files;
      const QByteArray Data = ReadAll(Path);
      for (const char* Password : {"smtp-clear1", "admin-clear2", "db-clear3", "conn-clear4", "linkconn-clear5", "link-clear6"})
        EXPECT_FALSE(Data.contains(Password)) << Path.toStdString() << " holds " << Password;
    }
    EXPECT_EQ(Files, 2);
    ASSERT_EQ(M.ListBackups(File, 50), 1);
    const QString Copy = TProjectBackups::PathOf(File, M.Backup(1)->Id);
    // Qt reports the owner's rights in separate owner and user bits. The mask keeps user, group
    // and others, so equality means that the last two have no rights at all.
    EXPECT_EQ(QFileInfo(Copy).permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser);
    // All else of the version is kept: a readable one as the project it was, a damaged one
    // byte for byte.
    if (Damaged) {
      QByteArray Expected = Old;
      for (const auto& Pair : Clear) Expected.replace(Pair.second, "");
      EXPECT_EQ(ReadAll(Copy), Expected);
    } else {
      EXPECT_EQ(ReadAll(Copy), Current);
    }
  }
}

TEST_F(PmHistory, CaptionsRoundTripThroughTheExchangeFile) {
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 1);
  TModelLanguage& L = M.Project()->Language();
  L.SetProjectCaption("fr", "BodyTitle", "Boutique");
  L.SetMenuCaption("fr", "3", "MenuText", "Commandes");
  // XML parsers turn a plain CR LF into LF, so this text survives only if the export protects the
  // CR.
  L.SetTableCaption("fr", "Orders", "TblCaption", "Commandes\r\nen cours");
  L.SetTableCaption("de", "Orders", "TblPageCaption2", "Seite <2> & mehr");
  L.SetFieldCaption("fr", "Orders", "F1", "FldCaption", "Num\u00e9ro");
  L.SetChartCaption("fr", "Orders", "C1", "ChartCaption", "Ventes");
  const QString File = Dir.filePath("captions.xml");
  ASSERT_TRUE(M.ExportCaptions(File)) << M.LastError().toStdString();

  TModel Other;
  pmtest::BuildTables(Other, {"Orders"}, 1);
  TModelLanguage& O = Other.Project()->Language();
  O.SetTableCaption("fr", "Orders", "TblCaption", "replaced");
  ASSERT_TRUE(Other.ImportCaptions(File)) << Other.LastError().toStdString();
  EXPECT_EQ(O.GetProjectCaption("fr", "BodyTitle"), "Boutique");
  EXPECT_EQ(O.GetMenuCaption("fr", "3", "MenuText"), "Commandes");
  EXPECT_EQ(O.GetTableCaption("fr", "orders", "TblCaption"), "Commandes\r\nen cours");
  EXPECT_EQ(O.GetTableCaption("de", "Orders", "TblPageCaption2"), "Seite <2> & mehr");
  EXPECT_EQ(O.GetFieldCaption("fr", "Orders", "f1", "FldCaption"), "Num\u00e9ro");
  EXPECT_EQ(O.GetChartCaption("fr", "Orders", "C1", "ChartCaption"), "Ventes");
  // Equal keys show that no caption was lost and no extra one was created.
  EXPECT_EQ(O.Entries().keys(), L.Entries().keys());
  EXPECT_TRUE(Other.Modified());

  // A bad file sets nothing.
  QFile Bad(Dir.filePath("bad.xml"));
  ASSERT_TRUE(Bad.open(QIODevice::WriteOnly));
  // The first caption is complete and the file breaks off in the second. An import that applied
  // captions while reading would leave "New" behind.
  Bad.write("<corvane-captions format=\"1\">\n<caption scope=\"table\" language=\"en\" table=\"Orders\" property=\"TblCaption\">New</caption>\n<caption");
  Bad.close();
  EXPECT_FALSE(Other.ImportCaptions(Bad.fileName()));
  EXPECT_TRUE(Other.LastError().contains("bad.xml"));
  EXPECT_EQ(O.GetTableCaption("en", "Orders", "TblCaption"), "");
  EXPECT_FALSE(Other.ImportCaptions(Dir.filePath("missing.xml")));
}

// Captions come from databases and older files: what XML cannot hold comes back whole, and a
// backslash in a file of the first format is just a backslash.
TEST_F(PmHistory, CaptionsXmlCannotHoldComeBackWhole) {
  // Builds the text from raw UTF-16 units, because lone surrogates would not survive a conversion
  // from an ordinary literal.
  auto U = [](std::initializer_list<char16_t> AUnits) { return QString(reinterpret_cast<const QChar*>(AUnits.begin()), qsizetype(AUnits.size())); };
  const QList<QPair<QString, QString>> Values = {
      {"Orders", U({u'a', 0x0001, u'b', 0x001B})},
      {"Order\u0007s", U({u'h', u'a', u'l', u'f', 0xD83D})},
      {"Lines", U({0xDE00, u'\\', u'u', u'0', u'0', u'4', u'1', 0x000B})},
      {"Items", U({0xD83D, 0xDE00, u'\r', u'\n', 0xFFFF})}};
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 1);
  TModelLanguage& L = M.Project()->Language();
  for (const auto& [Table, Text] : Values) L.SetTableCaption("fr", Table, "TblCaption", Text);
  const QString File = Dir.filePath("captions.xml");
  ASSERT_TRUE(M.ExportCaptions(File)) << M.LastError().toStdString();
  TModel Other;
  pmtest::BuildTables(Other, {"Orders"}, 1);
  ASSERT_TRUE(Other.ImportCaptions(File)) << Other.LastError().toStdString();
  for (const auto& [Table, Text] : Values) {
    SCOPED_TRACE(Table.toStdString());
    EXPECT_EQ(Other.Project()->Language().GetTableCaption("fr", Table, "TblCaption"), Text);
  }

  QFile Old(Dir.filePath("old.xml"));
  ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
  Old.write("<corvane-captions format=\"1\"><caption scope=\"table\" language=\"en\" table=\"Orders\" "
            "property=\"TblCaption\" escaped-values=\"#text\">C:\\u0041\\x</caption></corvane-captions>");
  Old.close();
  ASSERT_TRUE(Other.ImportCaptions(Old.fileName())) << Other.LastError().toStdString();
  EXPECT_EQ(Other.Project()->Language().GetTableCaption("en", "Orders", "TblCaption"), "C:\\u0041\\x");

  QFile Broken(Dir.filePath("broken.xml"));
  ASSERT_TRUE(Broken.open(QIODevice::WriteOnly));
  // The same attribute that format 1 ignores counts in format 2, where \x is no valid escape and
  // the import fails.
  Broken.write("<corvane-captions format=\"2\"><caption scope=\"table\" language=\"en\" table=\"Orders\" "
               "property=\"TblCaption\" escaped-values=\"#text\">C:\\x</caption></corvane-captions>");
  Broken.close();
  EXPECT_FALSE(Other.ImportCaptions(Broken.fileName()));
  EXPECT_TRUE(Other.LastError().contains("broken escape")) << Other.LastError().toStdString();
}

TEST_F(PmHistory, CustomFlagsAndResetOfTheCaptionStore) {
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 1);
  TModelLanguage& L = M.Project()->Language();
  EXPECT_FALSE(L.IsFieldCaptionCustom("FldTagCaption1"));
  L.SetFieldCaption("en", "Orders", "F1", "FldTagCaption1", "One");
  L.SetFieldCaption("fr", "Orders", "F1", "FldTagCaption1", "Un");
  L.SetFieldCaption("fr", "Orders", "F1", "FldCaption", "Num");
  // The question names only the property, so a text in one language for one field is enough, and
  // letter case does not matter.
  EXPECT_TRUE(L.IsFieldCaptionCustom("fldtagcaption1"));
  EXPECT_FALSE(L.IsTableCaptionCustom("FldTagCaption1"));
  // The reset clears the property in both languages at once but leaves FldCaption of the same
  // field alone.
  L.ResetFieldCaption("FldTagCaption1");
  EXPECT_FALSE(L.IsFieldCaptionCustom("FldTagCaption1"));
  EXPECT_EQ(L.GetFieldCaption("fr", "Orders", "F1", "FldCaption"), "Num");
  // An empty text is no custom text.
  L.SetFieldCaption("fr", "Orders", "F1", "FldCaption", "");
  EXPECT_FALSE(L.IsFieldCaptionCustom("FldCaption"));
}

}  // namespace
