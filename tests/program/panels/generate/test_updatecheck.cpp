// The template update check against an HTTP server of the test's own on 127.0.0.1, with
// real zip archives (made with zip) and Ed25519 signatures made with a test key.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <QtTest/QTest>
#include <openssl/evp.h>

#include "program/panels/generate/tupdatecheck.h"
#include "libs/platform/registry/tregistry.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "support/appfixture.h"

namespace {

// Answers GET requests from a table of paths; anything else is a 404.
class TTestServer : public QObject {
 public:
  TTestServer() {
    // No port is given, so the system picks a free one, and Url() reads it back from the server.
    FServer.listen(QHostAddress::LocalHost);
    connect(&FServer, &QTcpServer::newConnection, this, [this] {
      // One signal can stand for several waiting connections, so they are taken until none is
      // left.
      while (QTcpSocket* socket = FServer.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          // A request may arrive in pieces. They are gathered for each socket until the blank line
          // that ends the headers, and a GET has nothing after it.
          FBuffer[socket] += socket->readAll();
          const QByteArray request = FBuffer[socket];
          if (!request.contains("\r\n\r\n")) return;
          FBuffer.remove(socket);  // a later socket may get the same address
          // The request line has the form "GET /path?q=x HTTP/1.1", so the second word is the
          // target. Requests records it whole, while Pages is searched by the part before the
          // question mark.
          const QByteArray target = request.split(' ').value(1);
          Requests << QString::fromLatin1(target);
          // Header names may come in any case, so the line is compared in lower case but the value
          // is cut from the original. "user-agent:" has 11 characters, and trimming removes the
          // space and the carriage return around the value.
          for (const QByteArray& line : request.split('\n'))
            if (line.toLower().startsWith("user-agent:")) Agent = QString::fromLatin1(line.mid(11).trimmed());
          const QByteArray path = target.split('?').first();
          const bool known = Pages.contains(path);
          const QByteArray body = known ? Pages.value(path) : QByteArray("not here");
          socket->write((known ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                        QByteArray("Content-Length: ") + QByteArray::number(body.size()) +
                        "\r\nConnection: close\r\n\r\n" + body);
          // The socket closes only after the bytes still waiting have been written, so the reply
          // is not cut short.
          socket->disconnectFromHost();
        });
        // The socket is still inside its own signal here, so its deletion is left to the event
        // loop.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  QString Url(const QString& APath) const { return QString("http://127.0.0.1:%1%2").arg(FServer.serverPort()).arg(APath); }
  // The keys are paths without a query. A test may change the table between two checks, since it
  // is read at each request.
  QMap<QByteArray, QByteArray> Pages;
  QStringList Requests;
  QString Agent;

 private:
  QTcpServer FServer;
  QMap<QTcpSocket*, QByteArray> FBuffer;
};

struct TKeyPair {
  QByteArray Public;
  EVP_PKEY* Key = nullptr;
  TKeyPair() {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(ctx);
    EVP_PKEY_keygen(ctx, &Key);
    EVP_PKEY_CTX_free(ctx);
    // The size goes in as the room in the buffer and comes back as the bytes written; a raw
    // Ed25519 public key takes 32.
    size_t size = 32;
    Public.resize(32);
    EVP_PKEY_get_raw_public_key(Key, reinterpret_cast<unsigned char*>(Public.data()), &size);
  }
  ~TKeyPair() { EVP_PKEY_free(Key); }
  QByteArray Sign(const QByteArray& AData) const {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Ed25519 takes no separate digest, hence the null pointer, and signs the whole data in one
    // call. The 64 raw bytes are returned as Base64, the form in which the .sig files hold them.
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, Key);
    QByteArray signature(64, '\0');
    size_t size = 64;
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &size,
                   reinterpret_cast<const unsigned char*>(AData.constData()), size_t(AData.size()));
    EVP_MD_CTX_free(ctx);
    return signature.toBase64();
  }
};

QByteArray ReadFile(const QString& APath) {
  QFile f(APath);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& APath, const QByteArray& AData) {
  QDir().mkpath(QFileInfo(APath).path());
  QFile f(APath);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(AData);
}

// A zip of the files in the folder (names relative to it), with the comment when given.
void MakeZip(const QString& AZip, const QString& AFolder, const QStringList& AFiles, const QByteArray& AComment = {}) {
  // zip adds to an archive that already exists, so entries and the comment of an earlier one would
  // remain.
  QFile::remove(AZip);
  QDir().mkpath(QFileInfo(AZip).path());
  QProcess zip;
  zip.setWorkingDirectory(AFolder);
  // With -y a symbolic link is stored as a link and not as the file it points to; the test of
  // refused entries depends on it.
  QStringList args{"-q", "-y"};
  // The option -z makes zip read the archive comment from its standard input, which is filled once
  // the process has started.
  if (!AComment.isEmpty()) args << "-z";
  zip.start("zip", args << AZip << AFiles);
  ASSERT_TRUE(zip.waitForStarted());
  if (!AComment.isEmpty()) zip.write(AComment + "\n");
  // Closing the channel gives zip the end of its input; without it a zip that is still reading
  // would not finish.
  zip.closeWriteChannel();
  ASSERT_TRUE(zip.waitForFinished());
  ASSERT_EQ(zip.exitCode(), 0) << zip.readAllStandardError().toStdString();
}

// The service sends its JSON as Base64, so a reply put into Pages without this call is a malformed
// one.
QByteArray ServiceReply(const QByteArray& AJson) { return AJson.toBase64(); }

class UpdateCheckTest : public TAppFixture {
 protected:
  void SetUp() override {
    TAppFixture::SetUp();
    ASSERT_TRUE(Temp.isValid());
    CreateComponent();
    ASSERT_TRUE(State->ProjectModel.NewProject("shop"));
    State->FetchProject();
    State->SetProjectName("shop");
    State->BaseFolder = Temp.path() + "/base/";
    Script = State->BaseFolder + "node/node_modules/corvane/corvane.js";
    WriteFile(Script, "old script");
    TemplateFile = Temp.path() + "/project/aspnet20200.zip";
    WriteFile(Temp.path() + "/old/readme.txt", "old template");
    // The archive comment carries the template's version, here the installed 2020.0.9.0 that the
    // offered versions are compared with.
    MakeZip(TemplateFile, Temp.path() + "/old", {"readme.txt"}, "2020.0.9.0");
    State->Project.SetTemplateFile(TemplateFile);
    // Both addresses lead to the test's own server, so neither the check nor the download leaves
    // the machine.
    AppSettings().WriteString("Settings\\General", "UpdateServiceUrl", Server.Url("/check2020.php"));
    AppSettings().WriteString("Settings\\General", "TemplateBaseUrl", Server.Url("/corvane/template/"));
    Check = std::make_unique<TUpdateCheck>(*State);
    // The test's public key takes the place of the built-in one, so what Keys signs is accepted
    // and what Other signs is not.
    Check->SetPublicKey(Keys.Public);
    Check->DownloadFolder = Temp.path() + "/downloads";
    QDir().mkpath(Check->DownloadFolder);
  }
  void TearDown() override {
    // The check was built on *State, so it is destroyed before the fixture takes its own things
    // down.
    Check.reset();
    TAppFixture::TearDown();
  }
  // The update archive: a new template zip and a new script, each signed unless told.
  QByteArray UpdateArchive(const QByteArray& AVersion, bool ASignScript = true, bool AGoodScriptKey = true) {
    const QString folder = Temp.path() + "/update-src";
    // Some tests call this more than once, so each archive starts from an empty folder.
    QDir(folder).removeRecursively();
    WriteFile(folder + "/tpl/readme.txt", "new template " + AVersion);
    MakeZip(folder + "/aspnet20200.zip", folder + "/tpl", {"readme.txt"}, AVersion);
    WriteFile(folder + "/corvane.js", "new script");
    // The signature covers the finished bytes of the archive, its comment included, so it can only
    // be made after MakeZip.
    WriteFile(folder + "/aspnet20200.zip.sig", Keys.Sign(ReadFile(folder + "/aspnet20200.zip")));
    QStringList files{"aspnet20200.zip", "aspnet20200.zip.sig", "corvane.js"};
    if (ASignScript) {
      // Both choices are members, so the expression yields a reference and no pair is copied. That
      // matters because the destructor of a pair frees its key.
      WriteFile(folder + "/corvane.js.sig", (AGoodScriptKey ? Keys : Other).Sign("new script"));
      files << "corvane.js.sig";
    }
    // Only the names in the list are packed, so an unsigned script means an archive without
    // corvane.js.sig.
    MakeZip(folder + "/update.zip", folder, files);
    return ReadFile(folder + "/update.zip");
  }
  // Starts a check from the menu and waits until it has ended.
  void RunCheck(int ATag = 1) {
    // The spy is set up before the start, and wait() counts only signals that come after it is
    // called, so the check has to end from the event loop. The same loop lets the server, which
    // lives in this thread, answer.
    QSignalSpy done(Check.get(), &TUpdateCheck::Done);
    Check->Start(ATag);
    ASSERT_TRUE(done.wait(10000));
  }
  QString Downloads() const { return Temp.path() + "/downloads"; }

  QTemporaryDir Temp;
  TTestServer Server;
  TKeyPair Keys, Other;
  std::unique_ptr<TUpdateCheck> Check;
  QString TemplateFile, Script;
};

}  // namespace

TEST_F(UpdateCheckTest, TheRequestNamesTheTemplateOnlyWhenItCounts) {
  Server.Pages["/check2020.php"] = ServiceReply(R"({"template":"2020.0.9.0"})");
  // Modes 1 and -1 send the template's name, mode 0 leaves it out, and so does a template whose
  // archive has no comment. The name sent is the file's with "update" put before the extension.
  const struct {
    int Tag;
    bool Comment;
    QByteArray Json;
  } cases[] = {{1, true, R"({"app":"Corvane","ver":"2020.0.9","template":"aspnet20200update.zip"})"},
               {-1, true, R"({"app":"Corvane","ver":"2020.0.9","template":"aspnet20200update.zip"})"},
               {0, true, R"({"app":"Corvane","ver":"2020.0.9"})"},
               {1, false, R"({"app":"Corvane","ver":"2020.0.9"})"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Json.toStdString());
    if (!c.Comment) MakeZip(TemplateFile, Temp.path() + "/old", {"readme.txt"});
    Server.Requests.clear();
    // Not every mode shows a box, so this answer may stay unused; the Clear() at the end of the
    // round drops it.
    Dialogs->AnswerMessage(mrOK);
    RunCheck(c.Tag);
    ASSERT_GE(Server.Requests.size(), 1);  // a template without a version is downloaded afresh
    const QUrl url(Server.Requests.first());
    EXPECT_EQ(url.path(), "/check2020.php");
    const QString q = QUrlQuery(url).queryItemValue("q", QUrl::FullyDecoded);
    // The decoded text is compared byte for byte, so the order of the JSON members counts too.
    EXPECT_EQ(QByteArray::fromBase64(q.toLatin1()), c.Json);
    EXPECT_EQ(Server.Agent, "JEDI-VCL");
    Dialogs->Clear();
  }
  // Long requests are broken into Base64 lines of 76 characters.
  State->VersionText = QString(100, 'v');
  const QString url = Check->RequestUrl();
  EXPECT_TRUE(url.contains("%0D%0A"));
  // The 3 skips "?q=", and the first break must follow exactly 76 characters later, written as
  // %0D%0A in the address.
  EXPECT_EQ(url.indexOf("%0D%0A"), url.indexOf("?q=") + 3 + 76);
  // Without a service address nothing is asked: the command says so, the check at start
  // says nothing.
  AppSettings().WriteString("Settings\\General", "UpdateServiceUrl", "");
  Server.Requests.clear();
  Dialogs->Clear();
  Check->Start(1);
  // No end of a check is waited for here, as none is started; the pause gives a request sent all
  // the same time to reach the server.
  QTest::qWait(200);
  EXPECT_TRUE(Server.Requests.isEmpty());
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"The template update service is not configured: set \"Update service "
                                                 "address\" in Tools > Advanced Settings."});
  Dialogs->Clear();
  Check->Start(0);
  QTest::qWait(200);
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty());
  // With no setting at all the program's own address is asked.
  AppSettings().DeleteValue("Settings\\General", "UpdateServiceUrl");
  // A missing value and an empty one differ: missing means the built-in address, empty means that
  // no service is asked. Only the address is built here, nothing is sent.
  EXPECT_EQ(Check->RequestUrl().section("?q=", 0, 0), "http://www.corvane.example/check2020.php");
}

TEST_F(UpdateCheckTest, RepliesThatNeedNoDownload) {
  // An equal or older version counts as up to date, and text that is no version is shown as it
  // came. A template that is not a string ends the check silently, even when the reply also
  // announces a new release. A JSON array gives the typecast message, and a reply that cannot be
  // decoded gives none.
  const struct {
    QByteArray Reply;
    QStringList Messages;
  } cases[] = {
      {ServiceReply(R"({"template":"2020.0.9.0"})"), {"Existing template is up-to-date."}},
      {ServiceReply(R"({"template":"2019.9.9.9"})"), {"Existing template is up-to-date."}},
      {ServiceReply(R"({"template":"Service unavailable"})"), {"Service unavailable"}},
      {ServiceReply(R"({"template":""})"), {"Failed to get version number from server."}},
      {ServiceReply(R"({"template":5})"), {}},
      {"this is no reply", {}},
      {ServiceReply("[1,2]"), {"Invalid class typecast"}},
      {ServiceReply(R"({"template":"2020.0.9.0","old":true,"version":"2021.1"})"),
       {"Existing template is up-to-date.", "Corvane v2021.1 is released, please visit Corvane website to update."}},
      {ServiceReply(R"({"template":1,"old":true,"version":"2021.1"})"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Reply.toStdString());
    Server.Pages["/check2020.php"] = c.Reply;
    Server.Requests.clear();
    Dialogs->Clear();
    // Exactly as many answers are queued as boxes are expected, so an answer left over shows that
    // a box is missing.
    for (int i = 0; i < c.Messages.size(); ++i) Dialogs->AnswerMessage(mrOK);
    RunCheck();
    EXPECT_EQ(Dialogs->MessageTexts(), c.Messages);
    EXPECT_EQ(Server.Requests.size(), 1);  // no download asked for
    EXPECT_EQ(Dialogs->Unanswered(), 0);
  }
  // A template file that is not there.
  State->Project.SetTemplateFile(Temp.path() + "/none.zip");
  Server.Pages["/check2020.php"] = ServiceReply(R"({"template":"2020.0.10.0"})");
  Dialogs->Clear();
  Dialogs->AnswerMessage(mrOK);
  RunCheck();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{Temp.path() + "/none.zip does not exist."});
}

TEST_F(UpdateCheckTest, AnUnreachableServiceShowsNothing) {
  // Listening for a moment yields a port that was free; once it is closed again, a connection to
  // it is refused.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 port = closed.serverPort();
  closed.close();
  AppSettings().WriteString("Settings\\General", "UpdateServiceUrl", QString("http://127.0.0.1:%1/check2020.php").arg(port));
  RunCheck();
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty());
  EXPECT_EQ(Dialogs->Unanswered(), 0);
  EXPECT_EQ(Check->Tag(), 1);  // a check that needs no download keeps its mode
}

TEST_F(UpdateCheckTest, ANewerTemplateIsDownloadedAndReplacesTheOldOneAfterOk) {
  // The version parts are compared as numbers: 10 is newer than 9, although as text "2020.0.10.0"
  // would sort before "2020.0.9.0".
  Server.Pages["/check2020.php"] = ServiceReply(R"({"template":"2020.0.10.0"})");
  Server.Pages["/corvane/template/aspnet20200update.zip"] = UpdateArchive("2020.0.10.0");
  QStringList panel;
  Check->OnStatusPanel = [&](const QString& AText) { panel << AText; };
  Dialogs->AnswerMessage(mrOK);  // replace?
  Dialogs->AnswerMessage(mrOK);  // updated
  RunCheck();
  EXPECT_EQ(Dialogs->MessageTexts(),
            (QStringList{"New template found. Replace " + TemplateFile + "?", "Template updated."}));
  EXPECT_EQ(Server.Requests.last(), "/corvane/template/aspnet20200update.zip");
  EXPECT_EQ(TUpdateCheck::ArchiveComment(TemplateFile), "2020.0.10.0");
  // The old template is kept under its packed version number.
  const QString kept = Temp.path() + "/project/aspnet20200_2020000900.zip";
  // In the file name the version is packed with two digits for each part after the first: 2020,
  // 00, 09 and 00 give 2020000900.
  EXPECT_EQ(TUpdateCheck::ArchiveComment(kept), "2020.0.9.0");
  EXPECT_EQ(ReadFile(Script), "new script");
  // After a download the mode falls back to 0, unlike after a check that needed none.
  EXPECT_EQ(Check->Tag(), 0);
  EXPECT_TRUE(panel.contains("Downloading template..."));
  EXPECT_TRUE(panel.contains("Updating template..."));
  // The unpacked folder is gone; only the downloaded file is left.
  EXPECT_EQ(QDir(Downloads()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(UpdateCheckTest, TheGeneratorIsReplacedWhereInstallPathSays) {
  const QString installed = Temp.path() + "/installed/node/node_modules/corvane/corvane.js";
  WriteFile(installed, "old script");
  // InstallPath names the folder above node and has no slash at its end; the script is looked for
  // under node/node_modules below it.
  AppSettings().WriteString("Settings\\General", "InstallPath", Temp.path() + "/installed");
  Server.Pages["/check2020.php"] = ServiceReply(R"({"template":"2020.0.10.0"})");
  Server.Pages["/corvane/template/aspnet20200update.zip"] = UpdateArchive("2020.0.10.0");
  Dialogs->AnswerMessage(mrOK);
  Dialogs->AnswerMessage(mrOK);
  RunCheck();
  EXPECT_EQ(ReadFile(installed), "new script");
  EXPECT_EQ(ReadFile(Script), "old script");  // the base folder's is not the one run
}

TEST_F(UpdateCheckTest, OnlyTheMachineHiveNamesAnotherMakersKey) {
  const QByteArray builtIn = TUpdateCheck::MakerPublicKey();
  // An Ed25519 public key has 32 bytes. The test stops here if the built-in one does not, since
  // the comparisons below rest on it.
  ASSERT_EQ(builtIn.size(), 32);
  const QByteArray other(32, '\x5a');
  const QString section = AppSettings().RootPath() + "Settings\\General";
  // A user's value is not asked.
  TRegistry user(HKEY_CURRENT_USER);
  ASSERT_TRUE(user.OpenKey(section, true));
  user.WriteString("UpdateSigningKey", QString::fromLatin1(other.toBase64()));
  EXPECT_EQ(TUpdateCheck::MakerPublicKey(), builtIn);
  TRegistry machine(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(machine.OpenKey(section, true));
  // The first value is not Base64, "AAAA" decodes to 3 bytes instead of 32, and the last is empty.
  // Each of them falls back to the built-in key.
  for (const char* bad : {"not base64!", "AAAA", ""}) {
    machine.WriteString("UpdateSigningKey", bad);
    EXPECT_EQ(TUpdateCheck::MakerPublicKey(), builtIn) << bad;
  }
  machine.WriteString("UpdateSigningKey", QString::fromLatin1(other.toBase64()));
  EXPECT_EQ(TUpdateCheck::MakerPublicKey(), other);
  // The value would outlive this test and name the key for every later call, so it is removed.
  machine.DeleteValue("UpdateSigningKey");
}

TEST_F(UpdateCheckTest, CancelReplacesNothing) {
  Server.Pages["/check2020.php"] = ServiceReply(R"({"template":"2020.0.10.0"})");
  Server.Pages["/corvane/template/aspnet20200update.zip"] = UpdateArchive("2020.0.10.0");
  Dialogs->AnswerMessage(mrCancel);
  RunCheck();
  EXPECT_EQ(TUpdateCheck::ArchiveComment(TemplateFile), "2020.0.9.0");
  EXPECT_EQ(ReadFile(Script), "old script");
  // The copy under the packed version number is made only when the user agrees, so Cancel leaves
  // no such file either.
  EXPECT_FALSE(QFileInfo::exists(Temp.path() + "/project/aspnet20200_2020000900.zip"));
}

TEST_F(UpdateCheckTest, ABadDownloadReplacesNothing) {
  Server.Pages["/check2020.php"] = ServiceReply(R"({"template":"2020.0.10.0"})");
  // The archive is held as bytes, so the calls in the table below, which rebuild the source
  // folder, do not change it.
  const QByteArray good = UpdateArchive("2020.0.10.0");
  const struct {
    QString Name;
    QByteArray Archive;
    QString Message;
  } cases[] = {
      {"broken", "PK\x03\x04 this is not a zip", "is not a zip archive"},
      {"unsigned script", UpdateArchive("2020.0.10.0", false), "corvane.js of the update is not signed"},
      {"script signed with another key", UpdateArchive("2020.0.10.0", true, false),
       "corvane.js of the update is not signed with the maker's key"},
      {"missing", QByteArray(), "Failed to download template: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    // An empty archive stands for a page that is not there: the server answers 404, and the
    // download itself fails with its own message.
    if (c.Archive.isEmpty())
      Server.Pages.remove("/corvane/template/aspnet20200update.zip");
    else
      Server.Pages["/corvane/template/aspnet20200update.zip"] = c.Archive;
    Dialogs->Clear();
    Dialogs->AnswerMessage(mrOK);
    RunCheck();
    // A single box means that the fault is found before the question whether to replace the
    // template, which a good archive does reach.
    ASSERT_EQ(Dialogs->MessageTexts().size(), 1);
    const QString text = Dialogs->MessageTexts().first();
    EXPECT_TRUE(text.contains(c.Message)) << text.toStdString();
    if (c.Name != "missing") EXPECT_TRUE(text.startsWith("Failed to update template: ")) << text.toStdString();
    // In two of the cases only the script's signature is at fault, and still the template stays as
    // it was: both files are replaced or neither.
    EXPECT_EQ(TUpdateCheck::ArchiveComment(TemplateFile), "2020.0.9.0");
    EXPECT_EQ(ReadFile(Script), "old script");
  }
  EXPECT_EQ(Check->Tag(), 0);  // a failed download ends the check
  // A well-formed, signed archive still goes through afterwards.
  Server.Pages["/corvane/template/aspnet20200update.zip"] = good;
  Dialogs->Clear();
  Dialogs->AnswerMessage(mrOK);
  Dialogs->AnswerMessage(mrOK);
  RunCheck();
  EXPECT_EQ(Dialogs->MessageTexts().last(), "Template updated.");
}

TEST_F(UpdateCheckTest, AnEntryOutsideTheFolderOrALinkIsRefused) {
  const QString src = Temp.path() + "/evil/sub";
  WriteFile(Temp.path() + "/evil/escape.js", "escaped");
  QDir().mkpath(src);
  // zip runs inside the sub folder, so the entry keeps its "../" and points one level above
  // wherever it is unpacked.
  MakeZip(Temp.path() + "/evil/escape.zip", src, {"../escape.js"});
  QFile::link("/etc/hostname", src + "/corvane.js");
  MakeZip(Temp.path() + "/evil/link.zip", src, {"corvane.js"});
  for (const QString& archive : {QString("escape.zip"), QString("link.zip")}) {
    SCOPED_TRACE(archive.toStdString());
    const QString out = Temp.path() + "/out-" + archive;
    try {
      // The target is a folder below out, so "../escape.js" would land in out itself, where the
      // check after the catch looks for it.
      TUpdateCheck::ExtractArchive(Temp.path() + "/evil/" + archive, out + "/inner");
      FAIL() << "extracted";
    } catch (const ECorvaneError& e) {
      EXPECT_TRUE(e.Message().startsWith("The archive entry ")) << e.Message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(out + "/escape.js"));
  }
  // Through the download: the update is refused and nothing replaced.
  Server.Pages["/check2020.php"] = ServiceReply(R"({"template":"2020.0.10.0"})");
  Server.Pages["/corvane/template/aspnet20200update.zip"] = ReadFile(Temp.path() + "/evil/escape.zip");
  Dialogs->AnswerMessage(mrOK);
  RunCheck();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Failed to update template: The archive entry ../escape.js lies outside its folder"});
  // The update is unpacked in a folder inside the download folder, so an entry leading one level
  // up would have come to lie here.
  EXPECT_FALSE(QFileInfo::exists(Downloads() + "/escape.js"));
  EXPECT_EQ(ReadFile(Script), "old script");
}

TEST_F(UpdateCheckTest, OnlyAPlainHttpBaseDownloadsAndStartUpShowsInTheStatusBar) {
  Server.Pages["/check2020.php"] = ServiceReply(R"({"template":"2020.0.10.0"})");
  // The service still offers a newer version, but with an https base no download is tried and no
  // message appears; the one request counted is the check itself.
  AppSettings().WriteString("Settings\\General", "TemplateBaseUrl", "https://127.0.0.1:1/corvane/template/");
  RunCheck();
  EXPECT_EQ(Server.Requests.size(), 1);
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty());
  // Start-up mode: the result passes through the status bar, no box.
  Server.Pages["/check2020.php"] = ServiceReply(R"({"template":"2020.0.9.0"})");
  QStringList passing;
  QObject::connect(State.get(), &TAppState::PassingStatus, [&](const QString& AText, quintptr) { passing << AText; });
  RunCheck(-1);
  EXPECT_EQ(passing, QStringList{"Existing template is up-to-date."});
  // Mode 0 reports the same result nowhere: the list keeps the one entry from mode -1, and no box
  // is shown.
  RunCheck(0);
  EXPECT_EQ(passing.size(), 1);
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty());
}

TEST_F(UpdateCheckTest, DeletingTheTemplateCache) {
  State->Project.SetTemplateFile(Temp.path() + "/x.zip");
  // The cache folder is named after the template file without its extension, so x.zip gives x.
  const QString cache = TUpdateCheck::TemplateCacheFolder(Temp.path() + "/x.zip");
  EXPECT_EQ(cache, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Corvane/x");
  WriteFile(cache + "/views/list.cshtml", "unzipped");
  // A neighbouring folder in the same parent shows whether the deletion keeps to its own template.
  WriteFile(QFileInfo(cache).path() + "/y/keep.txt", "other template");
  Dialogs->AnswerMessage(mrCancel);
  Check->DeleteTemplateCache();
  EXPECT_TRUE(QFileInfo::exists(cache + "/views/list.cshtml"));
  EXPECT_TRUE(Dialogs->MessageTexts().first().startsWith("Are you sure you want to delete " + cache +
                                                         "?\r\n\r\nNote that all unzipped template files"));
  // Two answers are needed, one for the question and one for the notice of success that follows.
  Dialogs->AnswerMessage(mrOK);
  Dialogs->AnswerMessage(mrOK);
  Check->DeleteTemplateCache();
  EXPECT_FALSE(QFileInfo::exists(cache));
  EXPECT_TRUE(QFileInfo::exists(QFileInfo(cache).path() + "/y/keep.txt"));
  EXPECT_EQ(Dialogs->MessageTexts().last(), "The template cache has been deleted successfully.");
  // A project without a template name never deletes the whole data folder.
  State->Project.SetTemplateFile("");
  // With an empty name the cache path would be the parent folder that all templates share, so the
  // call throws before anything is deleted.
  EXPECT_THROW(Check->DeleteTemplateCache(), ECorvaneError);
  EXPECT_TRUE(QFileInfo::exists(QFileInfo(cache).path() + "/y/keep.txt"));
}
