// The .vnx file: a full round trip, passwords kept out of the file, and bad input.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pmtesthelpers.h"
#include "projectmodel/core/tsecretstore.h"
#include "projectmodel/core/tvnxfile.h"
#include "support/testsupport.h"

namespace {

using pmtest::ReadAll;
using pmtest::WriteAll;

// Gives each test its own temporary folder for project files and sends passwords to the secrets
// file instead of a keyring, so a test can read back what was stored. The environment variable
// belongs to the whole process and stays set after a test ends, which is why a test that needs the
// keyring path has to unset it first.
class PmFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    qputenv("CORVANE_SECRET_STORE", "file");
  }
  QString Path(const QString& AName) const { return Dir.filePath(AName); }
  QTemporaryDir Dir;
};

// The round trip is checked in two ways: property by property between the two models, then byte by
// byte between two files. The second check also needs the writer to be deterministic, so nothing
// that varies with the file name or the moment of saving may enter the output.
TEST_F(PmFile, EveryKindWithEveryPropertySurvivesSaveAndOpen) {
  TModel Saved;
  pmtest::BuildFullProject(Saved);
  ASSERT_TRUE(Saved.Save(Path("full.vnx"))) << Saved.LastError().toStdString();
  EXPECT_FALSE(Saved.Modified());

  TModel Opened;
  ASSERT_TRUE(Opened.Open(Path("full.vnx"), true)) << Opened.LastError().toStdString();
  // ProjectDifference returns an empty text for equal projects; otherwise its text shows up in the
  // failure message.
  EXPECT_EQ(pmtest::ProjectDifference(*Saved.Project(), *Opened.Project()).toStdString(), "");
  EXPECT_FALSE(Opened.Modified());

  // And the file written from the opened project is the same file.
  ASSERT_TRUE(Opened.Save(Path("again.vnx")));
  EXPECT_TRUE(ReadAll(Path("full.vnx")) == ReadAll(Path("again.vnx")));
}

// Covers the project's own mail and database passwords, a linked database's password, and both
// connection strings, which count as secrets as a whole because a password can be embedded in
// them.
TEST_F(PmFile, PasswordsStayOutOfTheFileAndComeBackFromTheSecretStore) {
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 1);
  const auto P = M.Project();
  P->Store(PrjP_SMTPServerPassword, QStringLiteral("smtp-s3cret"));
  P->Database()->Store(DbP_DbPWD, QStringLiteral("db-s3cret"));
  P->Database()->Store(DbP_DbConnStr, QStringLiteral("Driver=X;PWD=conn-s3cret"));
  TZKConnectionValues Link;
  Link.DbName = "other";
  Link.DbPWD = "link-s3cret";
  Link.DbConnStr = "Driver=Y;PWD=linkconn-s3cret";
  // The id is the only handle used to find the link database after reopening, so it has to survive
  // the file unchanged.
  const QString LinkId = M.AddLinkDatabase(Link);
  ASSERT_FALSE(LinkId.isEmpty());
  ASSERT_TRUE(M.Save(Path("p.vnx"))) << M.LastError().toStdString();

  const QByteArray File = ReadAll(Path("p.vnx"));
  // "conn-s3cret" is also the tail of "linkconn-s3cret", so a leak of the linked connection string
  // alone would be reported under both names.
  for (const char* Secret : {"smtp-s3cret", "db-s3cret", "link-s3cret", "conn-s3cret", "linkconn-s3cret"}) EXPECT_FALSE(File.contains(Secret)) << Secret;
  const QString SecretsFile = TSecretStore::FilePath();
  // The secrets must not lie beside the project file, or a copy of the project folder would carry
  // the passwords along.
  ASSERT_FALSE(SecretsFile.startsWith(Dir.path()));
  struct stat St {};
  ASSERT_EQ(stat(QFile::encodeName(SecretsFile).constData(), &St), 0);
  // The mask drops the file type bits that stat also returns; what remains must be read and write
  // for the owner and nothing for group or others.
  EXPECT_EQ(St.st_mode & 0777, 0600u);
  // The project id stands in both files, so the stored passwords can be matched to the project
  // when it is opened.
  EXPECT_TRUE(ReadAll(SecretsFile).contains(P->Text(PrjP_ProjectId).toUtf8()));

  TModel Opened;
  ASSERT_TRUE(Opened.Open(Path("p.vnx"), false));
  EXPECT_EQ(Opened.Project()->Text(PrjP_SMTPServerPassword), "smtp-s3cret");
  EXPECT_EQ(Opened.Project()->Database()->Text(DbP_DbPWD), "db-s3cret");
  EXPECT_EQ(Opened.Project()->LinkDatabases().Find(LinkId)->Text(LdbP_DbPWD), "link-s3cret");
  EXPECT_EQ(Opened.Project()->Database()->Text(DbP_DbConnStr), "Driver=X;PWD=conn-s3cret");
  EXPECT_EQ(Opened.Project()->LinkDatabases().Find(LinkId)->Text(LdbP_DbConnStr), "Driver=Y;PWD=linkconn-s3cret");

  // A password cleared is gone from the store as well.
  Opened.Project()->Database()->Store(DbP_DbPWD, QString());
  ASSERT_TRUE(Opened.Save(Path("p.vnx")));
  EXPECT_FALSE(ReadAll(SecretsFile).contains("db-s3cret"));
}

TEST_F(PmFile, AConnectionStringStillInAFileIsReadAndLeavesTheFileOnTheNextSave) {
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 1);
  ASSERT_TRUE(M.Save(Path("old.vnx"))) << M.LastError().toStdString();
  // A file written before connection strings moved to the secret store.
  QByteArray File = ReadAll(Path("old.vnx"));
  // The attribute is spliced in right behind the element name. Without the check below, a missing
  // element would give -1 + 9 = 8 and put the text near the start of the file instead.
  const int At = File.indexOf("<database");
  ASSERT_GE(At, 0);
  File.insert(At + int(strlen("<database")), " DbConnStr=\"Driver=Z;PWD=old-s3cret\"");
  {
    // The inner block closes the file, and so flushes it, before Open reads it.
    QFile F(Path("old.vnx"));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(File);
  }
  TModel Opened;
  ASSERT_TRUE(Opened.Open(Path("old.vnx"), false)) << Opened.LastError().toStdString();
  EXPECT_EQ(Opened.Project()->Database()->Text(DbP_DbConnStr), "Driver=Z;PWD=old-s3cret");
  ASSERT_TRUE(Opened.Save(Path("old.vnx")));
  EXPECT_FALSE(ReadAll(Path("old.vnx")).contains("old-s3cret"));
  // The file no longer holds the string at this point, so a fresh model can get it only from the
  // secret store. This separates a value that was moved from one that was merely dropped.
  TModel Again;
  ASSERT_TRUE(Again.Open(Path("old.vnx"), false));
  EXPECT_EQ(Again.Project()->Database()->Text(DbP_DbConnStr), "Driver=Z;PWD=old-s3cret");
}

// The related report project a file names (the program offers to import its reports) is the
// project's own: the file opens, and saving keeps it where the program looks for it.
TEST_F(PmFile, TheRelatedReportProjectOpensAndIsKept) {
  TModel Good;
  pmtest::BuildTables(Good, {"Orders"}, 1);
  ASSERT_TRUE(Good.Save(Path("good.vnx")));
  // Only the root start tag is followed by this space, so the attribute lands there once. An
  // attribute the reader does not know would make Open fail, so opening already proves the name is
  // accepted; the report project itself is never created here.
  WriteAll(Path("related.vnx"), ReadAll(Path("good.vnx")).replace("<corvane-project ", "<corvane-project AppRelatedProject=\"/srv/r/shop.sbr\" "));
  TModel M;
  ASSERT_TRUE(M.Open(Path("related.vnx"), false)) << M.LastError().toStdString();
  EXPECT_EQ(M.Project()->Text(PrjP_AppRelatedProject), "/srv/r/shop.sbr");
  ASSERT_TRUE(M.Save(Path("again.vnx"))) << M.LastError().toStdString();
  EXPECT_TRUE(ReadAll(Path("again.vnx")).contains("AppRelatedProject=\"/srv/r/shop.sbr\""));
}

TEST_F(PmFile, BadFilesNameFileLineAndReasonAndLeaveTheOpenProjectAlone) {
  TModel Good;
  pmtest::BuildTables(Good, {"Orders", "Customers"}, 3);
  ASSERT_TRUE(Good.Save(Path("good.vnx")));
  const QByteArray Valid = ReadAll(Path("good.vnx"));

  // Reason is a fragment the error must contain, in addition to the full path and a line number,
  // which the loop demands for every case.
  struct Case {
    const char* Name;
    QByteArray Data;
    const char* Reason;
  };
  const QList<Case> Cases = {
      {"truncated.vnx", Valid.left(Valid.size() * 2 / 3), "Premature end of document"},
      {"malformed.vnx", QByteArray(Valid).replace("<field", "<field <"), "line"},
      {"foreign.vnx", "<?xml version=\"1.0\"?>\n<project><table/></project>", "not a Corvane project file"},
      {"empty.vnx", "", "line 1"},
      {"badvalue.vnx", QByteArray(Valid).replace("<field FieldName=\"F2\"", "<field FieldName=\"F2\" PageNo=\"two\""),
       "PageNo of <field> is not an integer value"},
      {"unknown.vnx", QByteArray(Valid).replace("<field FieldName=\"F2\"", "<field FieldName=\"F2\" Colour=\"red\""),
       "unknown attribute Colour"},
      {"unknownroot.vnx", QByteArray(Valid).replace("<corvane-project ", "<corvane-project Colour=\"red\" "),
       "unknown attribute Colour of <corvane-project>"},
      {"duplicate.vnx", QByteArray(Valid).replace("FieldName=\"F2\"", "FieldName=\"f1\""), "field f1 appears twice"},
      {"dtd.vnx", "<?xml version=\"1.0\"?>\n<!DOCTYPE x [<!ENTITY a \"aaaa\">]>\n<corvane-project format=\"1\"/>",
       "document type declaration"},
      {"version.vnx", "<corvane-project format=\"9\"/>", "unsupported format version"},
      {"version0.vnx", "<corvane-project format=\"0\"/>", "unsupported format version"},
      {"badescape.vnx",
       QByteArray(Valid).replace("<field FieldName=\"F2\"", "<field FieldName=\"F2\" Caption=\"a\\x\" escaped-values=\"Caption\""),
       "Caption of <field> holds a broken escape"},
      {"shortescape.vnx",
       QByteArray(Valid).replace("</corvane-project>",
                                 "<caption scope=\"table\" language=\"en\" table=\"Orders\" item=\"\" property=\"TblCaption\" "
                                 "escaped-values=\"#text\">\\u00</caption></corvane-project>"),
       "the text of <caption> holds a broken escape"},
      {"trailing.vnx", Valid + "<corvane-project format=\"1\"/>", "Extra content"},
  };

  TModel M;
  ASSERT_TRUE(M.Open(Path("good.vnx"), false));
  // An edit that exists only in memory: a failed Open that reloaded or replaced the project would
  // lose it.
  M.Project()->Database()->Tables().Find("Orders")->Store(TblP_Caption, QStringLiteral("unsaved edit"));
  // Kept to compare identity, not content, so even an equal project put in its place would be
  // noticed.
  const auto Before = M.Project();
  for (const Case& C : Cases) {
    WriteAll(Path(C.Name), C.Data);
    // All cases run against the same model, so an error text left over from the previous case
    // would fail the path check below.
    EXPECT_FALSE(M.Open(Path(C.Name), true)) << C.Name;
    const QString E = M.LastError();
    EXPECT_TRUE(E.contains(Path(C.Name))) << E.toStdString();
    EXPECT_TRUE(E.contains(QStringLiteral("line "))) << E.toStdString();
    EXPECT_TRUE(E.contains(QString::fromLatin1(C.Reason))) << C.Name << ": " << E.toStdString();
    EXPECT_EQ(M.Project(), Before) << C.Name;
  }
  EXPECT_EQ(M.Project()->Database()->Tables().Find("Orders")->Text(TblP_Caption), "unsaved edit");
  EXPECT_TRUE(M.Modified());

  // A file that fails after its captions leaves an unmodified project unmodified.
  TModel Clean;
  ASSERT_TRUE(Clean.Open(Path("good.vnx"), false));
  Good.Project()->Language().SetTableCaption("en", "Orders", "TblCaption", "Orders (en)");
  ASSERT_TRUE(Good.Save(Path("captions.vnx")));
  // The unknown element sits just before the end tag, so the reader has already gone through the
  // captions and everything else when it fails.
  WriteAll(Path("late.vnx"), ReadAll(Path("captions.vnx")).replace("</corvane-project>", "<bogus/></corvane-project>"));
  EXPECT_FALSE(Clean.Open(Path("late.vnx"), false));
  EXPECT_TRUE(Clean.LastError().contains("late.vnx")) << Clean.LastError().toStdString();
  EXPECT_FALSE(Clean.Modified());
}

// Values that XML 1.0 cannot hold: they come from databases and older files, and must come
// back exactly, wherever the file keeps a value (property, own attribute, element text).
TEST_F(PmFile, ValuesXmlCannotHoldComeBackExactly) {
  // Builds a string from raw UTF-16 units with an explicit length, so a zero unit does not end it
  // and an unpaired surrogate stays as it is. QString copies the units, so the result does not
  // depend on the temporary list.
  auto U = [](std::initializer_list<char16_t> AUnits) { return QString(reinterpret_cast<const QChar*>(AUnits.begin()), qsizetype(AUnits.size())); };
  // The first group holds characters XML forbids: controls, U+FFFE, U+FFFF and unpaired
  // surrogates. Surrogates must be judged with their neighbours: in D83D D83D DE00 only the first
  // unit is alone, the other two form a valid character. CR LF is legal but a parser normalises
  // line ends, so it needs care too. The backslash values are legal XML and test that text
  // resembling an escape is not decoded.
  const QList<QPair<const char*, QString>> Values = {
      {"NUL", U({u'a', 0x0000, u'b'})},
      {"SOH and BS", U({0x0001, u'x', 0x0008})},
      {"VT and FF", U({u'v', 0x000B, 0x000C})},
      {"SO to US", U({0x000E, 0x001B, u'[', u'0', u'm', 0x001F})},
      {"with tab, LF, CR LF", U({0x001B, u'\t', u'\n', u'\r', u'\n', u'e'})},
      {"U+FFFE and U+FFFF", U({0xFFFE, u'n', 0xFFFF})},
      {"lone high surrogate at the end", U({u'h', u'a', u'l', u'f', 0xD83D})},
      {"lone high surrogate inside", U({0xD83D, u' ', u'x'})},
      {"lone low surrogate", U({0xDE00, u'y'})},
      {"pair the wrong way round", U({0xDE00, 0xD83D})},
      {"high surrogate before a pair", U({0xD83D, 0xD83D, 0xDE00})},
      {"a valid pair", QString::fromUtf8("smile \xF0\x9F\x98\x80")},
      {"a valid pair beside a control", U({0xD83D, 0xDE00, 0x0007})},
      {"backslashes", QStringLiteral("C:\\data\\new\\")},
      {"looks like an escape", QStringLiteral("\\u001B and \\\\ and \\u12")},
      {"looks like an escape beside a control", U({u'\\', u'u', u'0', u'0', u'4', u'1', 0x0002, u'\\', u'\\', u'\\'})},
  };
  TModel M;
  pmtest::BuildTables(M, {}, 0);
  const auto P = M.Project();
  const auto D = P->Database();
  QStringList Tables;
  // Each value is used both as content and as part of a name: table, field, setting, caption key,
  // code template key and extension property. The index keeps tables and settings apart, and V is
  // appended after arg() so that its text is never taken for a placeholder.
  for (int I = 0; I < Values.size(); ++I) {
    const QString V = Values[I].second;
    const QString Name = QStringLiteral("T%1 ").arg(I) + V;
    Tables.append(Name);
    const auto T = D->AddTable(Name, QStringLiteral("TABLE"));
    ASSERT_TRUE(T) << Values[I].first;
    T->Store(TblP_Caption, V);
    T->AddField(QStringLiteral("F ") + V)->Store(FldP_Caption, V);
    ASSERT_TRUE(M.SetSetting(QStringLiteral("S%1 ").arg(I) + V, V));
    P->Language().SetTableCaption(QStringLiteral("en"), Name, QStringLiteral("TblCaption"), V);
    ASSERT_TRUE(M.SetCodeTemplate({"Server", "Table", "Load", "C#", "list", Name, QString()}, V));
    ASSERT_TRUE(M.SetExtensionTableProperty(QStringLiteral("Ext"), Name, QStringLiteral("A ") + V, V));
  }
  // The last value combines backslashes with a control character, so it needs both kinds of
  // escaping; here it goes to the root element and, through the table name, to the record of the
  // current table.
  P->Store(PrjP_HtmlTitle, Values.last().second);
  D->SetCurrent(Tables.last());
  ASSERT_TRUE(M.Save(Path("awkward.vnx"))) << M.LastError().toStdString();

  TModel O;
  ASSERT_TRUE(O.Open(Path("awkward.vnx"), false)) << O.LastError().toStdString();
  // The comparison covers the whole project; the loop after it goes through the public lookups,
  // which find nothing if a name came back altered by even one unit.
  EXPECT_EQ(pmtest::ProjectDifference(*P, *O.Project()).toStdString(), "");
  const auto OD = O.Project()->Database();
  for (int I = 0; I < Values.size(); ++I) {
    const QString V = Values[I].second;
    const auto T = OD->Tables().Find(Tables[I]);
    ASSERT_TRUE(T) << Values[I].first;
    EXPECT_TRUE(T->Text(TblP_Caption) == V) << Values[I].first;
    EXPECT_TRUE(O.GetSetting(QStringLiteral("S%1 ").arg(I) + V).toString() == V) << Values[I].first;
    EXPECT_TRUE(O.GetCodeTemplate({"Server", "Table", "Load", "C#", "list", Tables[I], QString()}) == V) << Values[I].first;
    EXPECT_TRUE(O.GetExtensionTableProperty(QStringLiteral("Ext"), Tables[I], QStringLiteral("A ") + V).toString() == V)
        << Values[I].first;
  }
  EXPECT_TRUE(OD->CurrentTableName() == Tables.last());

  // Only values that need it are escaped: a text with backslashes alone stands as it is.
  const QByteArray File = ReadAll(Path("awkward.vnx"));
  EXPECT_TRUE(File.contains("Caption=\"C:\\data\\new\\\"")) << File.constData();
  EXPECT_TRUE(File.contains("Caption=\"\\u001B and \\\\ and \\u12\"")) << File.constData();
  EXPECT_TRUE(File.contains("Caption=\"\\\\u0041\\u0002\\\\\\\\\\\\\"")) << File.constData();
}

// A writer that fails is reported, never taken for a document.
TEST_F(PmFile, AWriterThatFailsIsReported) {
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 2);
  QByteArray Bytes;
  QBuffer Refusing(&Bytes);
  // A buffer opened read-only refuses each write, which stands in for a failing device.
  ASSERT_TRUE(Refusing.open(QIODevice::ReadOnly));
  QString Error;
  EXPECT_FALSE(TVnxFile::Write(*M.Project(), Refusing, Error));
  EXPECT_TRUE(Error.contains("could not be written")) << Error.toStdString();
  // The same project written to a plain byte array succeeds, so the failure above came from the
  // device and not from the project.
  QByteArray Data;
  EXPECT_TRUE(TVnxFile::Write(*M.Project(), Data, Error));
  EXPECT_TRUE(Data.contains("<field FieldName=\"F2\"")) << Data.constData();
}

TEST_F(PmFile, SiblingProductFilesCannotBeOpenedYet) {
  TModel M;
  for (const char* Ext : {"sbr", "dsr", "tsr", "drk", "tzk", "MLQ"}) {
    const QString F = Path(QStringLiteral("old.%1").arg(QString::fromLatin1(Ext)));
    // The file exists and is well-formed XML, so neither a missing file nor a parse error can
    // account for the refusal.
    WriteAll(F, "<x/>");
    EXPECT_FALSE(M.Open(F, true));
    EXPECT_TRUE(M.LastError().contains("cannot be opened yet")) << M.LastError().toStdString();
    EXPECT_TRUE(M.LastError().contains(F));
  }
  // The model started without a project, and no failed attempt may leave a half-made one behind.
  EXPECT_FALSE(M.IsProjectOpen());

  // Importing a sibling's project fails the same way and changes nothing; a file that is not
  // a report project gives no menu items either.
  pmtest::BuildTables(M, {"Orders"}, 1);
  const auto Before = M.Project();
  // The loop above has written this file, so the import gets past the existence check; missing.sbr
  // below was never written and must give the other message.
  const QString F = Path("old.sbr");
  EXPECT_FALSE(M.ImportProject(F));
  EXPECT_TRUE(M.LastError().contains("cannot be imported yet") && M.LastError().contains(F)) << M.LastError().toStdString();
  EXPECT_FALSE(M.ImportRelatedMenu(F));
  EXPECT_TRUE(M.LastError().contains("is not a Sorbel project file") && M.LastError().contains(F));
  EXPECT_FALSE(M.ImportRelatedMenu(Path("missing.sbr")));
  EXPECT_TRUE(M.LastError().contains("not found"));
  EXPECT_EQ(M.Project(), Before);
  EXPECT_EQ(M.Project()->Menus().Count(), 0);
}

// Saves as the given user in a child process (root writes into read-only folders, so a root
// run tries it as "nobody"); the child's LastError comes back through a pipe.
QString SaveAs(TModel& M, const QString& AFile, bool AAsNobody, bool& AOk) {
  int Pipe[2];
  // This return leaves AOk untouched. The caller starts it at true and expects false, so a helper
  // that could not run shows up as a test failure.
  if (pipe(Pipe) != 0) return QStringLiteral("pipe failed");
  // The child works on a copy of the process: giving up root there is final but does not touch the
  // parent, and M's error text and modified state change only in the copy, hence the pipe.
  const pid_t Child = fork();
  if (Child == 0) {
    close(Pipe[0]);
    // The group has to go first, because after setuid the process no longer has the right to
    // change it.
    if (AAsNobody && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    const bool Ok = M.Save(AFile);
    const QByteArray E = M.LastError().toUtf8();
    if (write(Pipe[1], E.constData(), E.size()) < 0) _exit(4);
    // _exit ends the child at once, without returning into the test or running exit handlers, so
    // the copied test program neither continues nor cleans up the parent's temporary folder.
    _exit(Ok ? 0 : 1);
  }
  // The parent must close its own write end, otherwise read would wait for data forever instead of
  // reporting the end.
  close(Pipe[1]);
  QByteArray E;
  char Buf[512];
  // The pipe is emptied before waiting for the child; the other way round, a message larger than
  // the pipe's buffer would leave both processes waiting for each other.
  for (ssize_t N; (N = read(Pipe[0], Buf, sizeof Buf)) > 0;) E.append(Buf, N);
  close(Pipe[0]);
  int Status = 0;
  waitpid(Child, &Status, 0);
  // A child killed by a signal counts as a failed save, as does each nonzero exit code.
  AOk = WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
  return QString::fromUtf8(E);
}

TEST_F(PmFile, SaveIntoAReadOnlyFolderFailsAndKeepsThePreviousFile) {
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 2);
  const QString Sub = Path("ro");
  ASSERT_TRUE(QDir().mkpath(Sub));
  const QString File = Sub + "/p.vnx";
  ASSERT_TRUE(M.Save(File));
  const QByteArray Before = ReadAll(File);
  const auto All = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                   QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
  // A temporary folder is created for its owner only. Opening it to others lets the unprivileged
  // user reach the sub-folder, so that the failure comes from the missing write permission there.
  ASSERT_TRUE(QFile::setPermissions(Dir.path(), All));
  // Leaves the folder readable and searchable but not writable. A save puts its temporary file
  // beside the target, so the folder's permission decides, even where the file itself could be
  // written.
  ASSERT_TRUE(QFile::setPermissions(Sub, All & ~QFileDevice::WriteOwner));
  M.Project()->Store(PrjP_HtmlTitle, QStringLiteral("changed"));
  bool Ok = true;
  const QString Error = SaveAs(M, File, geteuid() == 0, Ok);
  EXPECT_FALSE(Ok);
  EXPECT_TRUE(Error.contains(File)) << Error.toStdString();
  EXPECT_EQ(ReadAll(File), Before);
  // Hidden files are counted because the temporary names begin with a dot; the one entry left is
  // p.vnx.
  EXPECT_EQ(QDir(Sub).entryList(QDir::Files | QDir::Hidden).size(), 1);  // no temporary file left
  // Without write permission the owner could not delete the file inside, and the temporary folder
  // would stay behind.
  QFile::setPermissions(Sub, All);
}

// The modified state is not a simple flag where settings are concerned: they are compared with
// those last saved or opened, while other edits count until the next save.
TEST_F(PmFile, ASettingPutBackToItsSavedValueLeavesTheProjectUnmodified) {
  TModel M;
  ASSERT_TRUE(M.NewProject("shop"));
  ASSERT_TRUE(M.SetSetting("GenAll", true));
  EXPECT_TRUE(M.Modified());
  // The versioning save: the flag goes into the file as false and is put back afterwards.
  ASSERT_TRUE(M.SetSetting("GenAll", false));
  ASSERT_TRUE(M.Save(Path("shop.vnx")));
  // The lower-case name must reach the same setting. Were it stored as a second one, setting
  // GenAll to false below would leave it there and the project would stay modified.
  ASSERT_TRUE(M.SetSetting("genall", true));
  EXPECT_TRUE(M.Modified());
  ASSERT_TRUE(M.SetSetting("GenAll", false));
  EXPECT_FALSE(M.Modified());
  // A setting of another type, or a new one, is a change; so is any other edit, whatever the
  // settings do afterwards.
  ASSERT_TRUE(M.SetSetting("GenAll", QStringLiteral("False")));
  // The saved value is the boolean false, so the text "False" differs by type although it reads
  // the same.
  EXPECT_TRUE(M.Modified());
  // Back to the saved value, so that the modified state checked next is due to the new setting
  // alone.
  ASSERT_TRUE(M.SetSetting("GenAll", false));
  ASSERT_TRUE(M.SetSetting("Other", 1));
  EXPECT_TRUE(M.Modified());
  ASSERT_TRUE(M.Save(Path("shop.vnx")));
  M.Project()->Store(PrjP_Theme, QStringLiteral("blue"));
  ASSERT_TRUE(M.SetSetting("Other", 2));
  ASSERT_TRUE(M.SetSetting("Other", 1));
  // The settings match the saved ones again, but the theme edit is still unsaved and must not be
  // hidden by that.
  EXPECT_TRUE(M.Modified());
  // Opening takes the file's settings as the saved ones.
  TModel Opened;
  ASSERT_TRUE(Opened.Open(Path("shop.vnx"), false));
  EXPECT_FALSE(Opened.Modified());
  ASSERT_TRUE(Opened.SetSetting("Other", 5));
  // This counts as unchanged only if the file gave the value back as a number; read back as text,
  // it would differ from the integer 1.
  ASSERT_TRUE(Opened.SetSetting("Other", 1));
  EXPECT_FALSE(Opened.Modified());
}

TEST_F(PmFile, AnEmptyValueTakesASettingAwaySoAFlagSetAndTakenBackLeavesNoChange) {
  // A new project and an opened file that never held the flag: set for a run, taken away
  // afterwards, the project is as unchanged as before.
  TModel M;
  ASSERT_TRUE(M.NewProject("shop"));
  ASSERT_TRUE(M.SetSetting("GenAll", true));
  EXPECT_TRUE(M.Modified());
  // An invalid QVariant removes the entry instead of storing an empty one. The saved state has no
  // GenAll, so its absence matches again.
  ASSERT_TRUE(M.SetSetting("GenAll", QVariant()));
  EXPECT_FALSE(M.Modified());
  EXPECT_FALSE(M.GetSetting("genall").isValid());
  // Null is a value of its own: it stays, is saved and counts as a change.
  ASSERT_TRUE(M.SetSetting("GenAll", PmNull()));
  EXPECT_TRUE(M.Modified());
  ASSERT_TRUE(M.Save(Path("shop.vnx")));
  TModel Opened;
  ASSERT_TRUE(Opened.Open(Path("shop.vnx"), false));
  EXPECT_TRUE(PmIsNull(Opened.GetSetting("GenAll")));
  // Taking away a setting the file holds is a change.
  ASSERT_TRUE(Opened.SetSetting("GenAll", QVariant()));
  EXPECT_TRUE(Opened.Modified());
}

TEST_F(PmFile, ProjectLife) {
  TModel M;
  EXPECT_FALSE(M.IsProjectOpen());
  EXPECT_EQ(M.DatabaseCount(), 0);
  ASSERT_TRUE(M.NewProject("shop"));
  EXPECT_TRUE(M.IsProjectOpen());
  // A new project counts as unmodified although it has never been saved.
  EXPECT_FALSE(M.Modified());
  const QString Id = M.Project()->Text(PrjP_ProjectId);
  // The id is a GUID in braces with upper-case hex digits, grouped 8-4-4-4-12.
  EXPECT_TRUE(QRegularExpression("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$").match(Id).hasMatch()) << Id.toStdString();
  EXPECT_EQ(M.Project()->Text(PrjP_ProjectName), "shop");
  M.Project()->Store(PrjP_Theme, QStringLiteral("blue"));
  EXPECT_TRUE(M.Modified());
  ASSERT_TRUE(M.Save(Path("shop.vnx")));
  EXPECT_FALSE(M.Modified());
  M.ClearProject();
  EXPECT_FALSE(M.IsProjectOpen());
  EXPECT_FALSE(M.Modified());
  ASSERT_TRUE(M.Open(Path("shop.vnx"), true));
  // The id comes from the file and is not made anew on opening; a changed id would no longer match
  // the one in the secrets file.
  EXPECT_EQ(M.Project()->Text(PrjP_ProjectId), Id);
  EXPECT_EQ(M.Project()->Text(PrjP_Theme), "blue");
  // A second new project gets an id of its own.
  M.NewProject("other");
  EXPECT_NE(M.Project()->Text(PrjP_ProjectId), Id);
}

// Three states have to stay distinct through the file: a missing setting (invalid variant), a
// null, and an empty text.
TEST_F(PmFile, SettingsKeepTheirVariantTypesAndNullIsNotEmpty) {
  TModel M;
  M.NewProject("s");
  EXPECT_TRUE(M.SetSetting("Nothing", PmNull()));
  EXPECT_TRUE(M.SetSetting("Empty", QString("")));
  EXPECT_TRUE(M.SetSetting("On", true));
  EXPECT_TRUE(M.SetSetting("Size", 12));
  ASSERT_TRUE(M.Save(Path("s.vnx")));
  TModel O;
  ASSERT_TRUE(O.Open(Path("s.vnx"), true));
  EXPECT_TRUE(PmIsNull(O.GetSetting("NOTHING")));
  // The type is checked as well, because converting a null to text can also give an empty string.
  EXPECT_EQ(O.GetSetting("empty").metaType().id(), QMetaType::QString);
  EXPECT_EQ(O.GetSetting("empty").toString(), "");
  EXPECT_EQ(O.GetSetting("on"), QVariant(true));
  EXPECT_EQ(O.GetSetting("size").toInt(), 12);
  EXPECT_FALSE(O.GetSetting("missing").isValid());
}

}  // namespace

namespace {
// The format does not drift: a file of every kind written by the previous version reads and
// writes back to the same bytes but for the version.
TEST(PmFileFormat, TheStoredFixtureReadsAndWritesBackUnchanged) {
  // These tests do not use the PmFile fixture, so they choose the secrets file themselves.
  qputenv("CORVANE_SECRET_STORE", "file");
  const QString Fixture = testsupport::Fixture("projectmodel/allkinds.vnx");
  TModel M;
  ASSERT_TRUE(M.Open(Fixture, false)) << M.LastError().toStdString();
  QTemporaryDir Dir;
  ASSERT_TRUE(M.Save(Dir.filePath("copy.vnx")));
  QByteArray Expected = ReadAll(Fixture);
  // Makes sure the fixture is still in the older format; rewritten as format 2, it would pass the
  // comparison without testing the upgrade at all.
  ASSERT_TRUE(Expected.contains("<corvane-project format=\"1\" "));
  Expected.replace("<corvane-project format=\"1\" ", "<corvane-project format=\"2\" ");
  EXPECT_TRUE(Expected == ReadAll(Dir.filePath("copy.vnx")));
}

// Files before the escape hold no escapes: whatever looks like one there is text, and stays
// text through the next save.
TEST(PmFileFormat, AnOlderFileWhoseTextLooksLikeAnEscapeReadsLiterally) {
  qputenv("CORVANE_SECRET_STORE", "file");
  TModel M;
  ASSERT_TRUE(M.Open(testsupport::Fixture("projectmodel/format1-escapelike.vnx"), false)) << M.LastError().toStdString();
  QTemporaryDir Dir;
  // The first pass reads the format 1 fixture, the second the format 2 file saved from it. The
  // expectations are the same, so a text decoded or escaped once too often shows up in the second
  // pass.
  for (int Pass = 0; Pass < 2; ++Pass) {
    const auto P = M.Project();
    EXPECT_EQ(P->Text(PrjP_HtmlTitle), "\\u001B\\\\ title") << Pass;
    EXPECT_EQ(M.GetSetting("Path\\u0041").toString(), "C:\\u0000\\data\\") << Pass;
    const auto T = P->Database()->Tables().Find("Orders\\u0007");
    ASSERT_TRUE(T) << Pass;
    EXPECT_EQ(T->Text(TblP_Caption), "\\u0041\\\\u") << Pass;
    EXPECT_EQ(P->Database()->CurrentTableName(), "Orders\\u0007") << Pass;
    // The exact count also guarantees that the loop below checks something.
    EXPECT_EQ(P->Language().Entries().size(), 1) << Pass;
    for (const TModelCaption& C : P->Language().Entries()) {
      EXPECT_EQ(C.Table, "Orders\\u0007") << Pass;
      EXPECT_EQ(C.Text, "\\u0041 \\\\") << Pass;
    }
    ASSERT_TRUE(M.Save(Dir.filePath("now.vnx"))) << M.LastError().toStdString();
    const QByteArray File = ReadAll(Dir.filePath("now.vnx"));
    // These values hold backslashes but nothing XML forbids, so the newer format writes them as
    // they are and marks none as escaped.
    EXPECT_TRUE(File.contains("format=\"2\"") && !File.contains("escaped-values")) << File.constData();
    ASSERT_TRUE(M.Open(Dir.filePath("now.vnx"), false)) << M.LastError().toStdString();
  }
}
}  // namespace

namespace {
// Where a session bus runs but no keyring answers, passwords go to the secrets file, and
// quickly: the keyring is not asked again once it has failed.
TEST(PmSecrets, WithoutAKeyringServiceThePasswordsGoToTheSecretsFile) {
  if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) GTEST_SKIP() << "dbus-daemon is not there";
  QTemporaryDir BusDir;
  // Declared after its folder and therefore destroyed before it, so the bus process is gone when
  // the folder is removed, even if an assertion ends the test early.
  QProcess Bus;
  const QByteArray Address = pmtest::StartPrivateBus(Bus, BusDir.path());
  ASSERT_FALSE(Address.isEmpty());
  const QByteArray OldAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  qputenv("DBUS_SESSION_BUS_ADDRESS", Address);
  // The other tests force the secrets file through this variable. With it still set, the keyring
  // would never be tried and the test would pass without reaching the fallback, which the next
  // line rules out.
  qunsetenv("CORVANE_SECRET_STORE");
  ASSERT_TRUE(TSecretStore::KeyringWanted());

  QTemporaryDir Dir;
  QElapsedTimer Clock;
  // The clock covers building, saving and reopening together; the limit checked below is in
  // milliseconds, so 20 seconds for all of it.
  Clock.start();
  TModel M;
  pmtest::BuildTables(M, {"Orders"}, 1);
  M.Project()->Database()->Store(DbP_DbPWD, QStringLiteral("bus-s3cret"));
  ASSERT_TRUE(M.Save(Dir.filePath("k.vnx"))) << M.LastError().toStdString();
  TModel O;
  ASSERT_TRUE(O.Open(Dir.filePath("k.vnx"), false));
  // Read by a second model, so the fallback has to work for loading as well as for saving.
  EXPECT_EQ(O.Project()->Database()->Text(DbP_DbPWD), "bus-s3cret");
  EXPECT_TRUE(ReadAll(TSecretStore::FilePath()).contains("bus-s3cret"));
  EXPECT_FALSE(ReadAll(Dir.filePath("k.vnx")).contains("bus-s3cret"));
  EXPECT_LT(Clock.elapsed(), 20000);

  Bus.kill();
  Bus.waitForFinished();
  // qgetenv gives an empty value for an unset variable, so empty is restored by unsetting it; an
  // address set to nothing would not be the same as none.
  if (OldAddress.isEmpty()) qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  else qputenv("DBUS_SESSION_BUS_ADDRESS", OldAddress);
  // Puts back the choice the other tests in this process rely on.
  qputenv("CORVANE_SECRET_STORE", "file");
}
}  // namespace
