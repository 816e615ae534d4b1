// The field settings of the forms' controls on the SQLite site: a password box's strength meter
// and generated password, a text box's date picker, each where it is set and not elsewhere.
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "support/testsupport.h"
#include "site/sitefixture.h"

namespace sitetest {

QStringList FieldSettingsTables(const QString& kind) {
  if (kind != "sqlite") return {};
  Exec(kind, "CREATE TABLE fs_accounts (id INTEGER PRIMARY KEY, login TEXT NOT NULL, pwd TEXT, pin TEXT, due TEXT, "
             "note TEXT)");
  Exec(kind, "CREATE TABLE fs_docs (id INTEGER PRIMARY KEY, title TEXT, doc TEXT, own TEXT)");
  return {"fs_accounts", "fs_docs"};
}

void SetUpFieldSettings(const QString& kind, TModel& model) {
  if (kind != "sqlite") return;
  const QString t = "fs_accounts";
  Set(model, t, "pwd", FldP_EditTag, "PASSWORD");
  Set(model, t, "pwd", FldP_CheckPwdStrength, true);
  Set(model, t, "pwd", FldP_GenPwd, true);
  Set(model, t, "pin", FldP_EditTag, "PASSWORD");
  Set(model, t, "due", FldP_Validate, "DATE");
  Set(model, t, "due", FldP_PopupCalendar, true);
  Set(model, t, "note", FldP_Validate, "DATE");
  // Tooltips from the note: a box of its own width on the login, the browser's own on the due date.
  Set(model, t, "login", FldP_TooltipFld, "note");
  Set(model, t, "login", FldP_TooltipWidth, 120);
  Set(model, t, "due", FldP_TooltipFld, "note");
  // Uploads: the doc without a size limit of its own (the project's applies), the other with its own.
  for (const char* f : {"doc", "own"}) {
    Set(model, "fs_docs", f, FldP_EditTag, "FILE");
    Set(model, "fs_docs", f, FldP_UploadFolder, "uploads/fieldsettings");
    Set(model, "fs_docs", f, FldP_AllowedFileExt, "txt");
  }
  Set(model, "fs_docs", "own", FldP_MaxFileSize, 3000000);
}

namespace {

// The input element whose id is AId, as the page writes it.
QString Input(const QString& APage, const QString& AId) {
  const QRegularExpression re(QString(R"(<input[^>]*\bid="%1"[^>]*>)").arg(AId));
  return re.match(APage).captured(0);
}

TEST_F(SiteSqlite, APasswordBoxHasItsMeterAndGeneratorAndATextBoxItsDatePickerEachByItsSetting) {
  Http http;
  const Response page = http.Get(Url("/FsAccounts/Create"));
  ASSERT_EQ(page.status, 200);
  const QString& h = page.body;
  EXPECT_TRUE(Input(h, "Item_Pwd").contains(R"(data-strength="Item_Pwd_Strength")")) << h.toStdString();
  EXPECT_TRUE(h.contains(R"(<meter id="Item_Pwd_Strength" class="password-strength" min="0" max="4")"));
  EXPECT_TRUE(h.contains(R"(<button type="button" class="password-generate" data-generate="Item_Pwd">Generate a password</button>)"));
  ASSERT_TRUE(Input(h, "Item_Pin").contains(R"(type="password")"));
  EXPECT_FALSE(Input(h, "Item_Pin").contains("data-strength"));
  EXPECT_FALSE(h.contains("Item_Pin_Strength"));
  EXPECT_FALSE(h.contains(R"(data-generate="Item_Pin")"));
  EXPECT_TRUE(Input(h, "Item_Due").contains(R"(type="date")")) << Input(h, "Item_Due").toStdString();
  EXPECT_TRUE(Input(h, "Item_Note").contains(R"(type="text")")) << Input(h, "Item_Note").toStdString();
  // What the picker posts passes the date check and is stored as posted.
  const Response r = Submit(http, Url("/FsAccounts/Create"),
                            {{"Item.Login", "ann"}, {"Item.Pwd", "x"}, {"Item.Due", "2026-03-04"}, {"Item.Note", ""}});
  ASSERT_EQ(r.status, 302) << r.body.left(3000).toStdString();
  EXPECT_EQ(Db("SELECT due FROM fs_accounts WHERE login = 'ann'"), "2026-03-04");
}

TEST_F(SiteSqlite, TheBrowserRatesATypedPasswordAndGeneratesAStrongOne) {
  const QString profile = SitesDir() + "/sqlite/chromium-password";
  QDir(profile).removeRecursively();
  const Outcome r = RunProgram("node", {testsupport::SourceDir() + "/tests/fixtures/site/browser/password-tools.js",
                                        Url("/FsAccounts/Create"), profile, "Item_Pwd", "password1"},
                               {}, {}, 120000);
  ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
  const QJsonObject o = QJsonDocument::fromJson(r.out.trimmed().toUtf8()).object();
  // Nine characters of two kinds: weak; the generated one mixes all four kinds in 16.
  EXPECT_EQ(o["typed"].toDouble(), 1) << r.out.toStdString();
  const QString generated = o["value"].toString();
  EXPECT_EQ(generated.size(), 16) << r.out.toStdString();
  for (const char* kind : {"[a-z]", "[A-Z]", "[0-9]", "[^A-Za-z0-9]"})
    EXPECT_TRUE(generated.contains(QRegularExpression(kind))) << kind << " in " << generated.toStdString();
  EXPECT_EQ(o["type"].toString(), "text") << "shown, to be noted";
  EXPECT_EQ(o["generated"].toDouble(), 4);
}

}  // namespace

}  // namespace sitetest

namespace sitetest {
namespace {

TEST_F(SiteSqlite, ATooltipOfAWidthIsABoxOfThatWidthElseTheBrowsersOwn) {
  Exec("sqlite", "INSERT INTO fs_accounts (id, login, due, note) VALUES (90, 'tipped', '2026-05-06', 'a <note>')");
  Http http;
  const Response r = http.Get(Url("/FsAccounts/Details?k0=90"));
  ASSERT_EQ(r.status, 200);
  EXPECT_TRUE(r.body.contains(R"(<div class="has-tooltip" tabindex="0">tipped<span class="tooltip" role="tooltip" )"
                              R"(style="width:120px">a &lt;note&gt;</span></div>)"))
      << r.body.toStdString();
  EXPECT_TRUE(r.body.contains(R"(<div title="a &lt;note&gt;">2026-05-06</div>)")) << r.body.toStdString();
}


// A file field without a size limit of its own takes files up to the project's largest file
// (2,000,000 bytes unless the project says otherwise) and refuses a larger one with the message
// of a field's own limit, storing nothing; a field's own limit, larger here, wins.
TEST_F(SiteSqlite, AnUploadTakesTheProjectsLargestFileWhereTheFieldSetsNone) {
  const QString folder = SiteDir("sqlite") + "/App_Data/uploads/fieldsettings";
  const auto stored = [&] { return QDir(folder).entryList(QDir::Files).size(); };
  Http http;
  const auto post = [&](const QString& title, const char* field, qsizetype bytes) {
    http.Get(Url("/FsDocs/Create"));
    return http.PostFiles(Url("/FsDocs/Create"), {{"Item.Title", title}},
                          {{QString(field) + "_Upload", title + ".txt", QByteArray(bytes, 'x')}});
  };
  const int before = stored();
  Response r = post("over", "Doc", 2000001);
  EXPECT_EQ(r.status, 200) << r.body.left(2000).toStdString();
  EXPECT_TRUE(r.body.contains("doc takes files of at most 2000000 bytes.", Qt::CaseInsensitive)) << r.body.toStdString();
  EXPECT_EQ(Db("SELECT COUNT(*) FROM fs_docs WHERE title = 'over'"), "0");
  EXPECT_EQ(stored(), before) << "nothing is stored";
  r = post("at", "Doc", 2000000);
  ASSERT_EQ(r.status, 302) << r.body.left(2000).toStdString();
  EXPECT_EQ(Db("SELECT COUNT(*) FROM fs_docs WHERE title = 'at' AND doc LIKE '%-at.txt'"), "1");
  r = post("own", "Own", 2000001);
  ASSERT_EQ(r.status, 302) << r.body.left(2000).toStdString();
  EXPECT_EQ(Db("SELECT COUNT(*) FROM fs_docs WHERE title = 'own' AND own LIKE '%-own.txt'"), "1");
  r = post("own over", "Own", 3000001);
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(r.body.contains("own takes files of at most 3000000 bytes.", Qt::CaseInsensitive)) << r.body.left(2000).toStdString();
  EXPECT_EQ(stored(), before + 2);
}

}  // namespace
}  // namespace sitetest
