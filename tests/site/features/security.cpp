// Security on the shared sites: the setup step and the tests. The sites log in through a user
// table of their own (sec_users) and a hard-coded administrator; sec_notes has a user-ID field
// and looks up sec_tags. Every other object stays open to anonymous visitors, so that the other
// features' tests run as before.
#include <QCryptographicHash>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <functional>

#include "projectmodel/core/tmodelchart.h"
#include "projectmodel/core/tmodelproject.h"
#include "projectmodel/core/tmodelscript.h"
#include "projectmodel/core/tpasswordhash.h"
#include "site/features/securitysupport.h"
#include "site/sitefixture.h"
#include "support/testsupport.h"

namespace sitetest {

namespace {

const char* const kAdminLogin = "chief";
const char* const kAdminPassword = "Top-Secret-7781";
struct User {
  int id;
  const char* login;
  const char* password;
  int level;
  const char* boss;
};
// alice (Editors) is above bob (Default); carol is locked out by a test, dave's password is an
// MD5 digest from an older store, erin changes hers, frank logs in more often than he may, gina's
// has expired; the user list's actions act on lena and are refused to kim (Viewers).
const User kUsers[] = {{1, "alice", "Alice-Pw1", 1, "NULL"},
                       {2, "bob", "Bob-Pw2", 0, "1"},
                       {3, "carol", "Carol-Pw3", 0, "NULL"},
                       {4, "dave", "Dave-Pw4", 0, "NULL"},
                       {5, "erin", "Erin-Pw5", 0, "NULL"},
                       {6, "frank", "Frank-Pw6", 0, "NULL"},
                       {7, "gina", "Gina-Pw7", 0, "NULL"},
                       {8, "kim", "Kim-Pw8", 2, "NULL"},
                       {9, "lena", "Lena-Pw9", 0, "NULL"}};
// Default may list, view and add; Editors may also edit and delete (and on sec_notes import;
// on sec_tags, which Default may only list, look up); on the user table Editors may edit and
// Viewers only list.
// Levels 3 to 10 hold one right each on every object (the rights matrix's users); a level's id is
// its place in the list.
#define SEC_ONE_RIGHT_LEVELS \
  R"(;3,"OnlyAdd",1;4,"OnlyDelete",2;5,"OnlyEdit",4;6,"OnlyList",8;7,"OnlyView",32;8,"OnlySearch",64;9,"OnlyImport",128;10,"OnlyLookup",256)"
const char* const kLevels = R"(0,"Default",41;1,"Editors",47;2,"Viewers",41)" SEC_ONE_RIGHT_LEVELS;
const char* const kUserLevels = R"(0,"Default",0;1,"Editors",44;2,"Viewers",8)" SEC_ONE_RIGHT_LEVELS;
const char* const kNoteLevels = R"(0,"Default",41;1,"Editors",431;2,"Viewers",0)" SEC_ONE_RIGHT_LEVELS;
const char* const kTagLevels = R"(0,"Default",8;1,"Editors",264;2,"Viewers",0)" SEC_ONE_RIGHT_LEVELS;
#undef SEC_ONE_RIGHT_LEVELS
// The notes' report, its chart and their dashboard, and their pages.
const char* const kNoteReport = "sec_note_counts";
const char* const kNoteChart = "NoteBars";
const char* const kNoteBoard = "sec_note_board";

QString Md5(const QString& text) {
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

}  // namespace

QStringList SecurityTables(const QString& kind) {
  const QString serial = kind == "sqlite" ? "INTEGER PRIMARY KEY" : kind == "postgresql" ? "SERIAL PRIMARY KEY" : "INT AUTO_INCREMENT PRIMARY KEY";
  // The site's shared state (ended sessions) is made by the site itself, outside the project.
  for (const char* t : {"sec_notes", "sec_users", "sec_tags", "sec_edits", "qz_site_state"}) Exec(kind, QString("DROP TABLE IF EXISTS %1").arg(t));
  // Registrations get the next user ID from the database.
  Exec(kind, "CREATE TABLE sec_users (id " + serial + ", login VARCHAR(40) NOT NULL, pwd VARCHAR(200) NOT NULL, "
             "lvl INT NOT NULL, boss INT, prof TEXT, email VARCHAR(80), active INT)");
  for (const User& u : kUsers) {
    const QString stored = QString(u.login) == "dave" ? Md5(u.password) : passwordhash::Hash(u.password);
    Exec(kind, QString("INSERT INTO sec_users (id, login, pwd, lvl, boss, email, active) VALUES (%1, '%2', '%3', %4, %5, '%2@example.com', 1)")
                   .arg(u.id).arg(u.login, stored).arg(u.level).arg(u.boss));
  }
  if (kind == "postgresql") Exec(kind, "SELECT setval(pg_get_serial_sequence('sec_users', 'id'), 100)");
  Exec(kind, R"(UPDATE sec_users SET prof = '{"PasswordChanged":"2000-01-01T00:00:00Z"}' WHERE id = 7)");
  Exec(kind, "CREATE TABLE sec_tags (id INT PRIMARY KEY, name VARCHAR(40) NOT NULL)");
  Exec(kind, "INSERT INTO sec_tags (id, name) VALUES (1, 'urgent'), (2, 'later')");
  // Files kept in binary columns beside the one kept by its name (security_files.cpp).
  const QString blob = kind == "postgresql" ? "BYTEA" : kind == "mysql" ? "MEDIUMBLOB" : "BLOB";
  // seal: a short binary string on MariaDB, bytes all the same.
  Exec(kind, "CREATE TABLE sec_notes (id " + serial + ", owner INT, body VARCHAR(80) NOT NULL, tag INT, att VARCHAR(200), pic " + blob +
                 ", shot " + blob + ", doc " + (kind == "mysql" ? "BLOB" : blob) + ", seal " + (kind == "mysql" ? "VARBINARY(64)" : blob) + ")");
  Exec(kind, "INSERT INTO sec_notes (owner, body) VALUES (1, 'note of alice'), (2, 'note of bob'), (3, 'note of carol')");
  // Saved by the edit page, the list's inline edit and its grid edit through one path.
  // Its note and pick look up sec_notes (in a select and on a modal list).
  // code takes no value twice, touched is set by every save, att holds a file of the row.
  Exec(kind, "CREATE TABLE sec_edits (id INT PRIMARY KEY, body VARCHAR(80) NOT NULL, note INT, pick INT, code VARCHAR(20), "
             "touched VARCHAR(40), att VARCHAR(200))");
  Exec(kind, "INSERT INTO sec_edits (id, body) VALUES (1, 'one'), (2, 'two')");
  return {"sec_users", "sec_notes", "sec_tags", "sec_edits"};
}

void SetUpSecurity(const QString& kind, TModel& model) {
  const auto p = model.Project();
  p->Store(PrjP_SecurityType, QString("Both"));
  p->Store(PrjP_AdminLogin, QString(kAdminLogin));
  p->Store(PrjP_AdminPassword, QString(kAdminPassword));
  p->Store(PrjP_SecurityTable, QString("sec_users"));
  p->Store(PrjP_LoginNameField, QString("login"));
  p->Store(PrjP_LoginPasswordField, QString("pwd"));
  p->Store(PrjP_Md5, true);
  p->Store(PrjP_CaseSensitive, true);
  p->Store(PrjP_CheckLoginRetry, true);
  p->Store(PrjP_MaxLoginRetry, 5);
  p->Store(PrjP_ChgPwdPage, true);
  // Two sessions a user, kept in his profile.
  p->Store(PrjP_NoConcurrentLogin, true);
  p->Store(PrjP_ConcurrentUserSessionCount, 2);
  p->Store(PrjP_PwdExpiry, true);
  p->Store(PrjP_PwdExpiryDays, 30);
  // Logins and logouts go to the audit trail; the pages are not cached ("No cache").
  p->Store(PrjP_LogInOutAuditTrail, true);
  p->Store(PrjP_AllowCache, false);
  const auto d = p->Database();
  d->Store(DbP_UserIDField, QString("id"));
  d->Store(DbP_ParentUserIDField, QString("boss"));
  d->Store(DbP_UserLevelField, QString("lvl"));
  d->Store(DbP_ProfileField, QString("prof"));
  d->Store(DbP_DefaultUserLevels, QString(kLevels));
  SetObject(model, "sec_notes", TblP_UserLevelPermissions, QString(kNoteLevels));
  SetObject(model, "sec_notes", TblP_UserIDField, QString("owner"));
  SetObject(model, "sec_notes", TblP_UserIDAllow, 0);
  SetObject(model, "sec_notes", TblP_Import, true);
  SetObject(model, "sec_notes", TblP_AuditTrail, true);
  // Its chosen rows and its records' pages export to CSV (options of its own, links kept last).
  SetObject(model, "sec_notes", TblP_UseGlobalTableOptions, false);
  SetObject(model, "sec_notes", TblP_LinksOnLeft, false);
  for (int property : {TblP_ExportCSV, TblP_ListPageExport, TblP_ViewPageExport}) SetObject(model, "sec_notes", property, true);
  SetObject(model, "sec_notes", TblP_ExportType, "SELECTED");
  SetObject(model, "sec_tags", TblP_UserLevelPermissions, QString(kTagLevels));
  // A file of each note, served to those who may view the note.
  Set(model, "sec_notes", "att", FldP_EditTag, "FILE");
  Set(model, "sec_notes", "att", FldP_AllowedFileExt, "txt,html");
  // Images kept in the row: one made to fit its size, one drawn at it; and a file to download.
  for (const char* f : {"pic", "shot", "doc", "seal"}) Set(model, "sec_notes", f, FldP_EditTag, "FILE");
  for (const char* f : {"pic", "shot"}) {
    Set(model, "sec_notes", f, FldP_AllowedFileExt, "png,gif");
    Set(model, "sec_notes", f, FldP_ViewTag, "IMAGE");
    Set(model, "sec_notes", f, FldP_Width, 4);
    Set(model, "sec_notes", f, FldP_Height, 4);
  }
  Set(model, "sec_notes", "pic", FldP_ViewResizeImage, true);
  Set(model, "sec_notes", "doc", FldP_AllowedFileExt, "png,txt");
  Set(model, "sec_notes", "seal", FldP_AllowedFileExt, "bin");
  Set(model, "sec_notes", "tag", FldP_EditTag, "SELECT");
  Set(model, "sec_notes", "tag", FldP_LookupSource, "Table");
  Set(model, "sec_notes", "tag", FldP_LinkTable, "sec_tags");
  Set(model, "sec_notes", "tag", FldP_LinkFld, "id");
  Set(model, "sec_notes", "tag", FldP_LinkDispFld, "name");
  // sec_tags is a master of sec_notes by the note's tag: its list counts the notes a visitor may see.
  const auto tagged = model.Project()->AddRelationship("sec_tags", "sec_notes");
  ASSERT_TRUE(tagged);
  tagged->AddFieldPair("id", "tag");
  SetObject(model, "sec_notes", TblP_DetailView, true);
  SetObject(model, "sec_tags", TblP_DetailRecordCount, true);
  // Registration with activation and password recovery, by mail (the SQLite site's SMTP server
  // is the exports tests' listener).
  p->Store(PrjP_EmailField, QString("email"));
  p->Store(PrjP_ActivatedField, QString("active"));
  p->Store(PrjP_RegPage, true);
  p->Store(PrjP_PwdRecoveryPage, true);
  // A new account is signed in at once where no activation is pending: on the servers' sites,
  // whose registration asks to confirm its values first; the SQLite site's accounts need
  // activation.
  p->Store(PrjP_LoginAfterRegister, true);
  p->Store(PrjP_RegPageActivate, kind == "sqlite");
  p->Store(PrjP_RegPageConfirm, kind != "sqlite");
  // A new account goes to the notes (where it is signed in: an account that awaits activation
  // stays on the page); the SQLite site's form has the address on a page of its own.
  p->Store(PrjP_ReturnOnRegister, QString("SecNotes"));
  p->Store(PrjP_RegisterMultiPage, kind == "sqlite");
  Set(model, "sec_users", "email", FldP_PageNo, 2);
  // The user list's actions on the chosen users.
  SetObject(model, "sec_users", TblP_UserLevelPermissions, QString(kUserLevels));
  p->Store(PrjP_ResetConcurrentUser, true);
  p->Store(PrjP_ResetLoginRetry, true);
  p->Store(PrjP_SetPasswordExpired, true);
  p->Store(PrjP_ResendRegisterEmail, true);
  // A server event of every page of sec_notes that marks the answer: it runs only where the
  // page's right and the row's owner have passed.
  const QStringList load{"Server", "Table", "Page_Load", "C#", "common", "sec_notes", ""};
  ASSERT_TRUE(p->AddCustomScript(load)) << model.LastError().toStdString();
  p->CustomScriptItem(load)->Store(ScrP_Code, QString("public void Page_Load() => Response.Headers[\"X-Page-Load\"] = \"ran\";"));
  // sec_edits: open to every visitor, edited on its page, inline and in the grid, with conflict
  // checks and the events before and after a save: the one before marks the body or cancels.
  SetObject(model, "sec_edits", TblP_AnonymousUserLevel, 495);
  for (int property : {TblP_InlineEdit, TblP_GridEdit, TblP_MultiUpdate, TblP_CheckConflicts}) SetObject(model, "sec_edits", property, true);
  for (const char* f : {"body", "code"}) Set(model, "sec_edits", f, FldP_MultiUpdate, true);
  Set(model, "sec_edits", "code", FldP_CheckDuplicate, true);
  Set(model, "sec_edits", "touched", FldP_AutoUpdateValue, "by a save");
  Set(model, "sec_edits", "att", FldP_EditTag, "FILE");
  Set(model, "sec_edits", "att", FldP_AllowedFileExt, "txt");
  for (const char* f : {"note", "pick"}) {
    Set(model, "sec_edits", f, FldP_EditTag, "SELECT");
    Set(model, "sec_edits", f, FldP_LookupSource, "Table");
    Set(model, "sec_edits", f, FldP_LinkTable, "sec_notes");
    Set(model, "sec_edits", f, FldP_LinkFld, "id");
    Set(model, "sec_edits", f, FldP_LinkDispFld, "body");
  }
  Set(model, "sec_edits", "pick", FldP_ModalLookup, true);
  // Signed-in users may add, list and view it (Editors edit it too).
  SetObject(model, "sec_edits", TblP_UserLevelPermissions, QString(R"(0,"Default",41;1,"Editors",47;2,"Viewers",41)"));
  const QStringList updating{"Server", "Table", "Row_Updating", "C#", "table", "sec_edits", ""};
  ASSERT_TRUE(p->AddCustomScript(updating)) << model.LastError().toStdString();
  p->CustomScriptItem(updating)->Store(ScrP_Code, QString("public bool Row_Updating(Record rsold, Record rsnew) {\n"
                                                          "    if (rsnew.Body == \"refused\") { CancelMessage = \"No body may say refused.\"; return false; }\n"
                                                          "    rsnew.Body += \" (was \" + rsold.Body + \")\";\n    return true;\n}"));
  const QStringList updated{"Server", "Table", "Row_Updated", "C#", "table", "sec_edits", ""};
  ASSERT_TRUE(p->AddCustomScript(updated)) << model.LastError().toStdString();
  p->CustomScriptItem(updated)->Store(ScrP_Code, QString("public void Row_Updated(Record rsold, Record rsnew) =>\n"
                                                         "    log.LogInformation(\"sec_edits saved: {Old} => {New}\", rsold.Body, rsnew.Body);"));
  // A report of the notes by owner, its chart and a dashboard of both: each opened by the list
  // right of its own object, their rows those of the notes the visitor reaches.
  ASSERT_TRUE(model.AddReport(kNoteReport, "sec_notes")) << model.LastError().toStdString();
  SetObject(model, kNoteReport, TblP_ReportType, "summary");
  for (const char* f : {"att", "pic", "shot", "doc", "seal", "tag"}) Set(model, kNoteReport, f, FldP_List, false);
  Set(model, kNoteReport, "owner", FldP_GroupSeq, 1);
  Set(model, kNoteReport, "owner", FldP_ShowSummary, true);
  Set(model, kNoteReport, "id", FldP_SummaryCount, true);
  SetObject(model, kNoteReport, TblP_GrandSummary, true);
  SetObject(model, kNoteReport, TblP_UserLevelPermissions, QString(kNoteLevels));
  SetObject(model, kNoteReport, TblP_UseGlobalTableOptions, false);
  SetObject(model, kNoteReport, TblP_ExportCSV, true);
  SetObject(model, kNoteReport, TblP_GenReport, true);
  ASSERT_TRUE(model.AddChart(kNoteChart, kNoteReport)) << model.LastError().toStdString();
  const auto chart = Object(model, kNoteReport)->Charts().Find(kNoteChart);
  ASSERT_TRUE(chart);
  for (const auto& [property, value] : QList<QPair<int, QVariant>>{
           {ChtP_Type, 1001}, {ChtP_XFieldName, "owner"}, {ChtP_YFieldName, "id"}, {ChtP_SummaryFunction, "COUNT"}})
    ASSERT_TRUE(chart->Put(property, value));
  ASSERT_TRUE(model.AddReport(kNoteBoard, "")) << model.LastError().toStdString();
  SetObject(model, kNoteBoard, TblP_ReportType, "dashboard");
  SetObject(model, kNoteBoard, TblP_UserLevelPermissions, QString(kNoteLevels));
  ASSERT_TRUE(Object(model, kNoteBoard)->AddDashboardItem("Item1", "Table", kNoteReport, "", 600, 400));
  ASSERT_TRUE(Object(model, kNoteBoard)->AddDashboardItem("Item2", "Chart", kNoteReport, kNoteChart, 600, 400));
}

// After every feature's setup: the objects of the other features are open to anonymous visitors,
// unless their own setup step gave them a level of their own.
void OpenToAnonymous(TModel& model) {
  for (const auto& t : model.Project()->Database()->Tables().Items())
    if (!t->Name().startsWith("sec_") && t->Int(TblP_AnonymousUserLevel) == 0) t->Store(TblP_AnonymousUserLevel, 495);
}

namespace {

// The body texts of sec_notes the list shows.
QStringList Bodies(const QString& html) {
  QStringList r;
  for (const QStringList& row : TableRows(html))
    for (const QString& cell : row)
      if (cell.startsWith("note of") || cell.startsWith("added by")) r << cell;
  r.sort();
  return r;
}

}  // namespace

class SecurityChecks {
 public:
  SecurityChecks(QString AKind, std::function<QString(const QString&)> AUrl) : FKind(std::move(AKind)), FUrl(std::move(AUrl)) {}
  QString Url(const QString& path) const { return FUrl(path); }

  void RefusesAnonymousAndBadLogins() {
    Http anonymous;
    for (const char* page : {"/SecNotes", "/SecNotes/Details?k0=1", "/SecNotes/Create", "/SecUsers"}) {
      SCOPED_TRACE(page);
      const Response r = anonymous.Get(Url(page));
      EXPECT_EQ(r.status, 302);
      EXPECT_TRUE(r.location.contains("/Login?ReturnUrl=")) << r.location.toStdString();
    }
    // The other features' objects stay open to anonymous visitors.
    EXPECT_EQ(anonymous.Get(Url("/SiteTypes")).status, 200);

    struct Case {
      const char* login;
      const char* password;
    } refused[] = {{"alice", "wrong"},
                   {"alice", "ALICE-PW1"},  // passwords are case-sensitive here
                   {"' OR '1'='1' --", "x' OR '1'='1"},
                   {"alice' --", "anything"},
                   {kAdminLogin, "top-secret-7781"}};
    for (const Case& c : refused) {
      SCOPED_TRACE(c.login);
      Http http;
      const Response r = LogIn(http, Url("/Login"), c.login, c.password);
      EXPECT_EQ(r.status, 200);
      EXPECT_TRUE(HtmlText(r.body).contains("Incorrect user name or password.")) << r.body.toStdString();
      EXPECT_FALSE(r.body.contains(c.password)) << "the password is never written back";
      EXPECT_EQ(http.Get(Url("/SecNotes")).status, 302);
    }

    // A login cookie the site did not sign is no login.
    const QString program = testsupport::ReadAll(SiteDir(FKind) + "/Program.cs");
    const auto name = QRegularExpression(R"re(Cookie\.Name = "([^"]+)")re").match(program);
    ASSERT_TRUE(name.hasMatch());
    const Outcome forged = RunProgram("curl", {"-s", "-o", "/dev/null", "-w", "%{http_code} %{redirect_url}", "-H",
                                               "Cookie: " + name.captured(1) + "=CfDJ8" + QUuid::createUuid().toString(QUuid::Id128),
                                               Url("/SecNotes")});
    EXPECT_TRUE(forged.out.startsWith("302 ") && forged.out.contains("/Login")) << forged.out.toStdString();

    // A login cookie the site has read a moment ago is known byte for byte only: altered in one
    // character, cut short, or replaced by the value of the site's other signed cookie (the
    // anti-forgery one), it is no login; the cookie itself, sent again, still is.
    Http alice;
    ASSERT_EQ(LogIn(alice, Url("/Login"), "alice", "Alice-Pw1").status, 302);
    ASSERT_EQ(alice.Get(Url("/SecNotes")).status, 200);
    QString login, antiforgery;
    for (const QString& line : alice.Cookies()) {
      const QStringList fields = line.split('\t');
      if (fields.size() < 7) continue;
      if (fields[5] == name.captured(1)) login = fields[6];
      else if (fields[5].startsWith(".AspNetCore.Antiforgery")) antiforgery = fields[6];
    }
    ASSERT_GT(login.size(), 40);
    ASSERT_FALSE(antiforgery.isEmpty());
    QString altered = login;
    altered[login.size() / 2] = altered[login.size() / 2] == 'A' ? 'B' : 'A';
    const struct {
      const char* what;
      QString value;
      const char* answer;
    } cookies[] = {
        {"the cookie itself", login, "200"},
        {"one character altered", altered, "302"},
        {"cut short", login.left(login.size() - 4), "302"},
        {"the anti-forgery cookie's value", antiforgery, "302"},
        {"the cookie itself again", login, "200"},
    };
    for (const auto& c : cookies) {
      SCOPED_TRACE(c.what);
      const Outcome o = RunProgram("curl", {"-s", "-o", "/dev/null", "-w", "%{http_code}", "-H", "Cookie: " + name.captured(1) + "=" + c.value,
                                            Url("/SecNotes")});
      EXPECT_EQ(o.out.trimmed(), c.answer);
    }
    // alice may have two sessions at a time: this one ends here.
    alice.Get(Url("/Logout"));
    EXPECT_EQ(alice.Post(Url("/Logout"), {}).status, 302);
  }

  void LimitsRowsAndRightsByLevelAndUserId() {
    Exec(FKind, "DELETE FROM sec_notes WHERE body LIKE 'added by%'");
    Http bob;
    Response r = LogIn(bob, Url("/Login?ReturnUrl=%2FSecNotes"), "bob", "Bob-Pw2");
    ASSERT_EQ(r.status, 302);
    EXPECT_TRUE(r.location.endsWith("/SecNotes")) << r.location.toStdString();
    r = bob.Get(Url("/SecNotes"));
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(Bodies(r.body), QStringList{"note of bob"});
    EXPECT_EQ(bob.Get(Url("/SecNotes/Details?k0=1")).status, 404) << "another user's row is not his";
    EXPECT_EQ(bob.Get(Url("/SecNotes/Details?k0=2")).status, 200);
    // Default has no edit or delete right: 403 on the pages and on forged posts.
    EXPECT_EQ(bob.Get(Url("/SecNotes/Edit?k0=2")).status, 403);
    bob.Get(Url("/SecNotes/Create"));
    EXPECT_EQ(bob.Post(Url("/SecNotes/Edit?k0=2"), {{"Item.Body", "forged"}, {"Item.Owner", "2"}}).status, 403);
    EXPECT_EQ(bob.Post(Url("/SecNotes/Delete?k0=2"), {}).status, 403);
    EXPECT_EQ(Value(FKind, "SELECT body FROM sec_notes WHERE id = 2"), "note of bob");
    EXPECT_EQ(bob.Get(Url("/SecUsers")).status, 403) << "the user table is the administrator's";
    // An add with another user's ID stores his own.
    r = Submit(bob, Url("/SecNotes/Create"), {{"Item.Owner", "1"}, {"Item.Body", "added by bob"}});
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(Value(FKind, "SELECT owner FROM sec_notes WHERE body = 'added by bob'"), "2");

    // alice (Editors) sees her rows and those of bob, who is below her, and may edit them.
    Http alice;
    ASSERT_EQ(LogIn(alice, Url("/Login"), "alice", "Alice-Pw1").status, 302);
    EXPECT_EQ(Bodies(alice.Get(Url("/SecNotes")).body), (QStringList{"added by bob", "note of alice", "note of bob"}));
    EXPECT_EQ(alice.Get(Url("/SecNotes/Details?k0=3")).status, 404);
    r = Submit(alice, Url("/SecNotes/Edit?k0=2"), {{"Item.Owner", "3"}, {"Item.Body", "note of bob"}});
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(Value(FKind, "SELECT owner FROM sec_notes WHERE id = 2"), "2") << "an edit keeps the row's owner";
    EXPECT_EQ(alice.Post(Url("/SecNotes/Delete?k0=3"), {}).status, 404) << "carol's row is out of her reach";
    EXPECT_EQ(Value(FKind, "SELECT COUNT(*) FROM sec_notes WHERE id = 3"), "1");

    // The administrator reaches everything; the user table never shows its passwords.
    Http chief;
    ASSERT_EQ(LogIn(chief, Url("/Login"), kAdminLogin, kAdminPassword).status, 302);
    EXPECT_EQ(Bodies(chief.Get(Url("/SecNotes")).body).size(), Value(FKind, "SELECT COUNT(*) FROM sec_notes").toInt());
    r = chief.Get(Url("/SecUsers"));
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(TableRows(r.body).size(), Value(FKind, "SELECT COUNT(*) FROM sec_users").toInt());
    EXPECT_FALSE(r.body.contains("AQAAAA")) << "no password hash is listed";
    for (const char* page : {"/SecUsers/Details?k0=1", "/SecUsers/Edit?k0=1"}) {
      const Response u = chief.Get(Url(page));
      EXPECT_EQ(u.status, 200);
      EXPECT_FALSE(u.body.contains("AQAAAA")) << page;
      EXPECT_FALSE(u.body.contains("Item.Pwd")) << page;
    }
    // Logging out ends the login.
    chief.Get(Url("/Logout"));
    EXPECT_EQ(chief.Post(Url("/Logout"), {}).status, 302);
    EXPECT_EQ(chief.Get(Url("/SecNotes")).status, 302);
  }

  void LocksAfterFailedLoginsAndRehashesMd5() {
    // dave's MD5 digest is taken once and replaced by a salted hash.
    Http dave;
    const QString digest = Value(FKind, "SELECT pwd FROM sec_users WHERE id = 4");
    ASSERT_EQ(digest.size(), 32);
    ASSERT_EQ(LogIn(dave, Url("/Login"), "dave", "Dave-Pw4").status, 302);
    const QString rehashed = Value(FKind, "SELECT pwd FROM sec_users WHERE id = 4");
    EXPECT_TRUE(passwordhash::Verify(rehashed, "Dave-Pw4")) << rehashed.toStdString();
    EXPECT_FALSE(rehashed.contains(digest, Qt::CaseInsensitive));
    Http again;
    EXPECT_EQ(LogIn(again, Url("/Login"), "dave", "Dave-Pw4").status, 302);

    // Five failed logins lock carol's account: then her own password is refused too.
    for (int i = 0; i < 4; ++i) {
      Http http;
      const Response r = LogIn(http, Url("/Login"), "carol", "wrong " + QString::number(i));
      EXPECT_TRUE(HtmlText(r.body).contains("Incorrect user name or password.")) << i;
    }
    Http fifth;
    EXPECT_TRUE(HtmlText(LogIn(fifth, Url("/Login"), "carol", "wrong 5").body).contains("locked"));
    Http carol;
    Response r = LogIn(carol, Url("/Login"), "Carol", "Carol-Pw3");
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(HtmlText(r.body).contains("this account is locked")) << r.body.toStdString();
    EXPECT_EQ(carol.Get(Url("/SecNotes")).status, 302);
    // A user's failures are kept in his profile, where every instance of the site reads them;
    // taken out of it, the lock is gone at once.
    EXPECT_TRUE(Value(FKind, "SELECT prof FROM sec_users WHERE id = 3").contains("\"Failures\""));
    Exec(FKind, "UPDATE sec_users SET prof = NULL WHERE id = 3");
    EXPECT_EQ(LogIn(carol, Url("/Login"), "carol", "Carol-Pw3").status, 302);
  }

  void GatesLookupAndImportAndNamesTheUserInTheAuditTrail() {
    Http anonymous, bob, alice;
    ASSERT_EQ(LogIn(bob, Url("/Login"), "bob", "Bob-Pw2").status, 302);
    ASSERT_EQ(LogIn(alice, Url("/Login"), "alice", "Alice-Pw1").status, 302);
    // The lookup's choices need the lookup right on the looked-up table, beside the page's right.
    const QString lookup = Url("/SecNotes/Create?handler=Lookup&field=Tag");
    EXPECT_EQ(bob.Get(lookup).status, 403);
    EXPECT_EQ(bob.Get(lookup + "&q=urg").status, 403);
    const Response found = alice.Get(lookup + "&q=urg");
    EXPECT_EQ(found.status, 200);
    EXPECT_TRUE(found.body.contains("urgent") && !found.body.contains("later")) << found.body.toStdString();
    EXPECT_EQ(anonymous.Get(lookup).status, 302);

    // An import needs the import right; its rows are adds: the owner is the importer.
    Exec(FKind, "DELETE FROM sec_notes WHERE body LIKE 'imported%'");
    const auto import = [&](Http& http, const char* body) {
      http.Get(Url("/SecNotes"));
      return http.PostFiles(Url("/SecNotes?handler=Import"), {}, {{"upload", "notes.csv", QByteArray("owner,body\n3,") + body + "\n"}});
    };
    EXPECT_EQ(import(bob, "imported by bob").status, 403);
    EXPECT_EQ(Value(FKind, "SELECT COUNT(*) FROM sec_notes WHERE body LIKE 'imported%'"), "0");
    const Response imported = import(alice, "imported by alice");
    EXPECT_EQ(imported.status, 200) << imported.body.toStdString();
    EXPECT_EQ(Value(FKind, "SELECT owner FROM sec_notes WHERE body = 'imported by alice'"), "1");

    // The audit trail names the user who made a change.
    const QString q = FKind == "mysql" ? "`" : "\"";
    const auto col = [&](const QString& name) { return q + (FKind == "postgresql" ? name.toLower() : name) + q; };
    const QString where = QString(" FROM audit_trail WHERE %1 = 'sec_notes' AND %2 = '2'").arg(col("Table"), col("KeyValue"));
    Exec(FKind, "DELETE" + where);
    const Response edited = Submit(alice, Url("/SecNotes/Edit?k0=2"), {{"Item.Body", "note of bob, seen"}});
    ASSERT_EQ(edited.status, 302) << edited.body.toStdString();
    EXPECT_EQ(Value(FKind, "SELECT MIN(" + col("User") + ")" + where), "1");
    EXPECT_EQ(Value(FKind, "SELECT MAX(" + col("User") + ")" + where), "1");
    Submit(alice, Url("/SecNotes/Edit?k0=2"), {{"Item.Body", "note of bob"}});
  }

  void ChangesAPasswordOnlyWithTheCurrentOne() {
    Http erin;
    ASSERT_EQ(LogIn(erin, Url("/Login"), "erin", "Erin-Pw5").status, 302);
    struct Case {
      const char *current, *fresh, *confirm, *message;
    } cases[] = {
        {"Erin-Pw0", "New-Pw 5", "New-Pw 5", "The current password is not correct."},
        {"Erin-Pw5", "New-Pw 5", "New-Pw 6", "The new password is empty or differs from its confirmation."},
        {"Erin-Pw5", "", "", "The new password is empty or differs from its confirmation."},
        {"Erin-Pw5", "New-Pw 5", "New-Pw 5", "Your password has been changed."},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.message);
      const Response r = Submit(erin, Url("/ChangePassword"), {{"Current", c.current}, {"New", c.fresh}, {"Confirm", c.confirm}});
      EXPECT_EQ(r.status, 200);
      EXPECT_TRUE(HtmlText(r.body).contains(c.message)) << r.body.toStdString();
      if (*c.fresh) {
        EXPECT_FALSE(r.body.contains(c.fresh)) << "no password is written back";
      }
    }
    EXPECT_TRUE(passwordhash::Verify(Value(FKind, "SELECT pwd FROM sec_users WHERE id = 5"), "New-Pw 5"));
    Http old, fresh;
    EXPECT_EQ(LogIn(old, Url("/Login"), "erin", "Erin-Pw5").status, 200);
    EXPECT_EQ(LogIn(fresh, Url("/Login"), "erin", "New-Pw 5").status, 302);
  }

  void RefusesAnExpiredPasswordUntilItIsChanged() {
    Http gina;
    Response r = LogIn(gina, Url("/Login"), "gina", "Gina-Pw7");
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(HtmlText(r.body).contains("Your password has expired")) << r.body.toStdString();
    EXPECT_TRUE(r.body.contains("href=\"/ChangePassword\""));
    // Not logged in, she names herself on the change page; a wrong current password is refused.
    r = gina.Get(Url("/ChangePassword"));
    ASSERT_EQ(r.status, 200);
    EXPECT_TRUE(r.body.contains("name=\"UserName\""));
    r = Submit(gina, Url("/ChangePassword"), {{"UserName", "gina"}, {"Current", "wrong"}, {"New", "Gina-New"}, {"Confirm", "Gina-New"}});
    EXPECT_TRUE(HtmlText(r.body).contains("The current password is not correct."));
    r = Submit(gina, Url("/ChangePassword"), {{"UserName", "gina"}, {"Current", "Gina-Pw7"}, {"New", "Gina-New"}, {"Confirm", "Gina-New"}});
    EXPECT_TRUE(HtmlText(r.body).contains("Your password has been changed.")) << r.body.toStdString();
    EXPECT_EQ(gina.Get(Url("/SecNotes")).status, 302) << "changing is no login";
    EXPECT_EQ(LogIn(gina, Url("/Login"), "gina", "Gina-New").status, 302);
    EXPECT_EQ(gina.Get(Url("/SecNotes")).status, 200);
    // A user whose password's age is unknown starts the clock at his login.
    EXPECT_TRUE(Value(FKind, "SELECT prof FROM sec_users WHERE id = 2").contains("PasswordChanged"));
  }

  void LimitsTheConcurrentSessionsOfAUser() {
    Http first, second, third;
    ASSERT_EQ(LogIn(first, Url("/Login"), "frank", "Frank-Pw6").status, 302);
    ASSERT_EQ(LogIn(second, Url("/Login"), "frank", "Frank-Pw6").status, 302);
    Response r = LogIn(third, Url("/Login"), "frank", "Frank-Pw6");
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(HtmlText(r.body).contains("This account is logged in as many times as it may be")) << r.body.toStdString();
    EXPECT_EQ(third.Get(Url("/SecNotes")).status, 302);
    EXPECT_TRUE(Value(FKind, "SELECT prof FROM sec_users WHERE id = 6").contains("\"Sessions\""));
    // A logout ends its session: another login may start.
    first.Get(Url("/Logout"));
    EXPECT_EQ(first.Post(Url("/Logout"), {}).status, 302);
    EXPECT_EQ(LogIn(third, Url("/Login"), "frank", "Frank-Pw6").status, 302);
    EXPECT_EQ(third.Get(Url("/SecNotes")).status, 200);
    // The profile is the site's own: no page shows it.
    Http chief;
    ASSERT_EQ(LogIn(chief, Url("/Login"), kAdminLogin, kAdminPassword).status, 302);
    for (const char* page : {"/SecUsers", "/SecUsers/Details?k0=6", "/SecUsers/Edit?k0=6", "/SecUsers/Create"})
      EXPECT_FALSE(chief.Get(Url(page)).body.contains("Sessions")) << page;
  }

  // A master's list counts only the detail records the visitor may see: dave his own, the
  // administrator all of them.
  void CountsOnlyTheUsersOwnDetails() {
    // dave's sessions of the other tests are ended: the site lets him have two at a time.
    Exec(FKind, "UPDATE sec_users SET prof = NULL WHERE id = 4");
    Exec(FKind, "INSERT INTO sec_notes (owner, body, tag) VALUES (4, 'tagged by dave', 1)");
    Exec(FKind, "UPDATE sec_notes SET tag = 1 WHERE owner IN (1, 2, 3)");
    const auto count = [&](const QString& login, const QString& password) {
      Http http;
      const Response in = LogIn(http, Url("/Login"), login, password);
      EXPECT_EQ(in.status, 302) << login.toStdString();
      const Response r = http.Get(Url("/SecTags"));
      EXPECT_EQ(r.status, 200) << login.toStdString();
      int found = -1;
      for (const QStringList& row : TableRows(r.body))
        if (row.contains("urgent"))
          for (const QString& cell : row)
            if (const auto m = QRegularExpression(R"(\((\d+)\)$)").match(cell); m.hasMatch()) found = m.captured(1).toInt();
      http.Get(Url("/Logout"));
      http.Post(Url("/Logout"), {});
      return found;
    };
    const auto notes = [&](const char* owners) {
      return Value(FKind, QString("SELECT COUNT(*) FROM sec_notes WHERE tag = 1%1").arg(owners)).toInt();
    };
    ASSERT_EQ(notes(" AND owner = 4"), 1);
    ASSERT_GT(notes(""), 1);
    EXPECT_EQ(count("dave", "Dave-Pw4"), 1);
    EXPECT_EQ(count(kAdminLogin, kAdminPassword), notes(""));
    Exec(FKind, "DELETE FROM sec_notes WHERE body = 'tagged by dave'");
    Exec(FKind, "UPDATE sec_notes SET tag = NULL WHERE tag = 1");
  }

  // The user list's actions on the chosen users: for the administrator and a level that may
  // edit the users (alice's Editors), refused to one that may only list them (kim's Viewers).
  void ActsOnTheChosenUsersOfTheUserList() {
    Exec(FKind, "UPDATE sec_users SET prof = NULL WHERE id IN (1, 8, 9)");
    const QString list = Url("/SecUsers");
    const auto act = [&](Http& http, const QString& action, const QList<QPair<QString, QString>>& chosen) {
      http.Get(list);
      QList<QPair<QString, QString>> fields{{"act", action}};
      fields += chosen;
      return http.Post(list + "?handler=Users", fields);
    };
    const QList<QPair<QString, QString>> lena{{"sel", "k0=9"}};
    const auto lenaLogsIn = [&] {
      Http http;
      return HtmlText(LogIn(http, Url("/Login"), "lena", "Lena-Pw9").body);
    };
    // lena has as many sessions as she may.
    Http one, two;
    ASSERT_EQ(LogIn(one, Url("/Login"), "lena", "Lena-Pw9").status, 302);
    ASSERT_EQ(LogIn(two, Url("/Login"), "lena", "Lena-Pw9").status, 302);
    ASSERT_TRUE(lenaLogsIn().contains("logged in as many times as it may be"));

    Http kim, alice, chief;
    ASSERT_EQ(LogIn(kim, Url("/Login"), "kim", "Kim-Pw8").status, 302);
    ASSERT_EQ(LogIn(alice, Url("/Login"), "alice", "Alice-Pw1").status, 302);
    ASSERT_EQ(LogIn(chief, Url("/Login"), kAdminLogin, kAdminPassword).status, 302);
    Response r = kim.Get(list);
    ASSERT_EQ(r.status, 200);
    EXPECT_FALSE(r.body.contains("handler=Users")) << "no action is offered to a level that may not edit the users";
    EXPECT_EQ(act(kim, "ResetConcurrentUser", lena).status, 403);
    EXPECT_TRUE(Value(FKind, "SELECT prof FROM sec_users WHERE id = 9").contains("Sessions"));
    r = alice.Get(list);
    EXPECT_TRUE(r.body.contains("name=\"sel\" value=\"k0=9\"")) << r.body.toStdString();
    for (const char* offered : {"ResetConcurrentUser", "ResetLoginRetry", "SetPasswordExpired"})
      EXPECT_TRUE(r.body.contains(QString("value=\"%1\"").arg(offered))) << offered;
    // Resending needs accounts that wait for activation: only the SQLite site has them.
    EXPECT_EQ(r.body.contains("value=\"ResendRegisterEmail\""), FKind == "sqlite");

    // Ending lena's sessions (from her own page, whose form posts her to the list's action)
    // lets her log in again.
    r = alice.Get(Url("/SecUsers/Details?k0=9"));
    EXPECT_TRUE(r.body.contains("action=\"/SecUsers?handler=Users\"") && r.body.contains("name=\"sel\" value=\"k0=9\""))
        << r.body.toStdString();
    r = alice.Post(list + "?handler=Users", {{"act", "ResetConcurrentUser"}, {"sel", "k0=9"}});
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(HtmlText(r.body).contains("Done for 1 of the 1 selected users.")) << r.body.toStdString();
    EXPECT_FALSE(Value(FKind, "SELECT prof FROM sec_users WHERE id = 9").contains("Sessions"));
    EXPECT_FALSE(lenaLogsIn().contains("logged in as many times"));
    // Her lock after failed logins is cleared, and only hers.
    for (int i = 0; i < 5; ++i) {
      Http http;
      LogIn(http, Url("/Login"), "lena", "wrong");
      LogIn(http, Url("/Login"), "kim", "wrong");
    }
    ASSERT_TRUE(lenaLogsIn().contains("locked"));
    r = act(chief, "ResetLoginRetry", lena);
    EXPECT_TRUE(HtmlText(r.body).contains("Done for 1 of the 1 selected users.")) << r.body.toStdString();
    Http lenaAgain, kimAgain;
    EXPECT_EQ(LogIn(lenaAgain, Url("/Login"), "lena", "Lena-Pw9").status, 302);
    EXPECT_TRUE(HtmlText(LogIn(kimAgain, Url("/Login"), "kim", "Kim-Pw8").body).contains("locked"));
    act(chief, "ResetLoginRetry", {{"sel", "k0=8"}});
    // A password marked expired no longer logs in.
    Exec(FKind, "UPDATE sec_users SET prof = NULL WHERE id = 9");
    act(chief, "SetPasswordExpired", lena);
    EXPECT_TRUE(lenaLogsIn().contains("Your password has expired"));
    Exec(FKind, "UPDATE sec_users SET prof = NULL WHERE id = 9");

    // Nothing chosen, an action the site does not offer, a post without the form's token.
    EXPECT_TRUE(HtmlText(act(chief, "ResetLoginRetry", {}).body).contains("No records selected."));
    EXPECT_EQ(act(chief, "DropUsers", lena).status, 404);
    chief.Get(list);
    EXPECT_EQ(chief.Post(list + "?handler=Users", {{"act", "SetPasswordExpired"}, {"sel", "k0=9"}}, false).status, 400);
    EXPECT_FALSE(Value(FKind, "SELECT prof FROM sec_users WHERE id = 9").contains("PasswordChanged"));
  }

  void KeepsTheAdministratorPasswordOutOfTheSite() {
    QDirIterator it(SiteDir(FKind), QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
      const QString file = it.next();
      if (file.contains("/bin/") || file.contains("/obj/")) continue;
      ++files;
      EXPECT_FALSE(testsupport::ReadAll(file).contains(kAdminPassword)) << file.toStdString();
    }
    EXPECT_GT(files, 10);
    const QString script = testsupport::ReadAll(SitesDir() + "/" + FKind + "/script.json");
    EXPECT_FALSE(script.contains(kAdminPassword));
    EXPECT_TRUE(script.contains("AdminPasswordHash"));
  }

 private:
  QString FKind;
  std::function<QString(const QString&)> FUrl;
};

// Registration with activation and password recovery, by mail to the listener of the SQLite
// site's SMTP port: links only, never a password; the same answer whether an address has an
// account or not; a link serves once; too many requests for an address are refused.
namespace {

// The link of a message to a page of the site.
QString LinkIn(const QString& message, const QString& page) {
  QString text = message;
  text.replace("=\r\n", "").replace("=3D", "=");
  return QRegularExpression("(http://[^\\s]*" + page + "\\?token=[^\\s]+)").match(text).captured(1);
}

// The messages to an address.
QStringList To(const QStringList& messages, const QString& address) {
  QStringList r;
  for (const QString& m : messages)
    if (m.contains("To: " + address)) r << m;
  return r;
}

}  // namespace

TEST_F(SiteSqlite, SecurityRegistersThroughAnActivationLinkAndRecoversAPasswordByMail) {
  const QJsonObject settings = QJsonDocument::fromJson(testsupport::ReadAll(SiteDir("sqlite") + "/appsettings.json")).object();
  const int port = settings["Smtp"].toObject()["Port"].toInt();
  ASSERT_GT(port, 0);
  QTemporaryDir dir;
  SmtpListener listener(port, dir.path());
  Exec("sqlite", "DELETE FROM sec_users WHERE login IN ('hank', 'ivan')");

  // The form in two pages: the address on the second.
  {
    Http http;
    const QString form = http.Get(Url("/Register")).body;
    EXPECT_TRUE(form.contains("data-multi-page=\"tabs\"")) << form.toStdString();
    EXPECT_EQ(form.count("role=\"tabpanel\""), 2);
    EXPECT_GT(form.indexOf("name=\"Values[Email]\""), form.lastIndexOf("role=\"tabpanel\""));
  }
  // A registrant gives his fields; his level is the site's, whatever he posts.
  Http hank;
  Response r = Submit(hank, Url("/Register"), {{"Values[Login]", "hank"}, {"Values[Pwd]", "Hank-Pw8"}, {"Confirm", "Hank-Pw8"},
                                              {"Values[Email]", "hank@example.com"}, {"Values[Lvl]", "-1"}, {"Values[Active]", "1"}});
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(HtmlText(r.body).contains("Follow the link of the message sent to your address")) << r.body.toStdString();
  EXPECT_FALSE(r.body.contains("Hank-Pw8"));
  EXPECT_EQ(Value("sqlite", "SELECT lvl || ',' || active FROM sec_users WHERE login = 'hank'"), "0,0");
  EXPECT_TRUE(passwordhash::Verify(Value("sqlite", "SELECT pwd FROM sec_users WHERE login = 'hank'"), "Hank-Pw8"));
  EXPECT_EQ(hank.Get(Url("/SecNotes")).status, 302) << "an account that awaits its activation is not signed in";
  EXPECT_TRUE(HtmlText(LogIn(hank, Url("/Login"), "hank", "Hank-Pw8").body).contains("not activated yet"));

  struct Refused {
    const char *login, *email, *message;
  } refused[] = {{"hank", "other@example.com", "This user name is taken"}, {"ivan", "", "Fill in every required field"},
                 {"ivan", "not an address", "Fill in every required field"}};
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.message);
    Http http;
    r = Submit(http, Url("/Register"), {{"Values[Login]", c.login}, {"Values[Pwd]", "Ivan-Pw9"}, {"Confirm", "Ivan-Pw9"}, {"Values[Email]", c.email}});
    EXPECT_TRUE(HtmlText(r.body).contains(c.message)) << r.body.toStdString();
  }
  // An address that has an account: the same answer, no account, a note to its owner.
  Http ivan;
  r = Submit(ivan, Url("/Register"), {{"Values[Login]", "ivan"}, {"Values[Pwd]", "Ivan-Pw9"}, {"Confirm", "Ivan-Pw9"}, {"Values[Email]", "HANK@example.com"}});
  EXPECT_TRUE(HtmlText(r.body).contains("Follow the link of the message sent to your address"));
  EXPECT_EQ(Value("sqlite", "SELECT COUNT(*) FROM sec_users WHERE login = 'ivan'"), "0");

  QStringList mails = To(listener.Messages(2), "hank@example.com");
  ASSERT_EQ(mails.size(), 2);
  const QString activation = LinkIn(mails.filter("activate").value(0), "/Register");
  ASSERT_FALSE(activation.isEmpty()) << mails.join("\n----\n").toStdString();
  EXPECT_TRUE(mails.filter("has an account already").size() == 1);
  for (const QString& m : mails) EXPECT_FALSE(m.contains("Hank-Pw8")) << "no password by mail";
  // A link changed by one character is no link; the right one activates once.
  QString forged = activation;
  forged[forged.size() - 3] = forged[forged.size() - 3] == 'A' ? 'B' : 'A';
  EXPECT_TRUE(HtmlText(hank.Get(forged).body).contains("This link is not valid"));
  EXPECT_TRUE(HtmlText(hank.Get(activation).body).contains("Your account has been activated"));
  EXPECT_TRUE(HtmlText(hank.Get(activation).body).contains("This link is not valid"));
  EXPECT_EQ(LogIn(hank, Url("/Login"), "hank", "Hank-Pw8").status, 302);

  // Recovery: the same answer for an unknown address; a link for hank's.
  for (const char* address : {"nobody@example.com", "Hank@Example.com"}) {
    Http http;
    r = Submit(http, Url("/ForgotPassword"), {{"Email", address}});
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(HtmlText(r.body).contains("If an account has this address, a message with a link")) << address;
  }
  mails = To(listener.Messages(3), "hank@example.com");
  ASSERT_EQ(mails.size(), 3);
  const QString recovery = LinkIn(mails.filter("new password").value(0), "/ForgotPassword");
  ASSERT_FALSE(recovery.isEmpty()) << mails.join("\n----\n").toStdString();
  EXPECT_FALSE(mails.filter("new password").value(0).contains("Hank-Pw8"));
  Http reset;
  r = reset.Get(recovery);
  ASSERT_TRUE(r.body.contains("name=\"New\"")) << r.body.toStdString();
  r = Submit(reset, recovery, {{"New", "Hank-New1"}, {"Confirm", "Hank-New1"}});
  EXPECT_TRUE(HtmlText(r.body).contains("Your password has been changed.")) << r.body.toStdString();
  EXPECT_TRUE(HtmlText(reset.Get(recovery).body).contains("This link is not valid")) << "a recovery link serves once";
  Http old, fresh;
  EXPECT_EQ(LogIn(old, Url("/Login"), "hank", "Hank-Pw8").status, 200);
  EXPECT_EQ(LogIn(fresh, Url("/Login"), "hank", "Hank-New1").status, 302);

  // A few requests an address within a while; then the site refuses.
  int refusedAt = 0;
  for (int i = 1; i <= 5 && !refusedAt; ++i) {
    Http http;
    r = Submit(http, Url("/ForgotPassword"), {{"Email", "flood@example.com"}});
    if (r.status == 429) refusedAt = i;
  }
  EXPECT_EQ(refusedAt, 4);
  EXPECT_TRUE(HtmlText(r.body).contains("Too many requests"));
}

// The user list mails a new activation link to each chosen account that still awaits one.
TEST_F(SiteSqlite, SecurityResendsTheActivationLinkToTheChosenInactiveUsers) {
  const QJsonObject settings = QJsonDocument::fromJson(testsupport::ReadAll(SiteDir("sqlite") + "/appsettings.json")).object();
  QTemporaryDir dir;
  SmtpListener listener(settings["Smtp"].toObject()["Port"].toInt(), dir.path());
  Exec("sqlite", "DELETE FROM sec_users WHERE login = 'ivy'");
  Exec("sqlite", "INSERT INTO sec_users (login, pwd, lvl, email, active) VALUES ('ivy', '" + passwordhash::Hash("Ivy-Pw11") +
                     "', 0, 'ivy@example.com', 0)");
  const QString ivy = Value("sqlite", "SELECT id FROM sec_users WHERE login = 'ivy'");
  Http chief;
  ASSERT_EQ(LogIn(chief, Url("/Login"), kAdminLogin, kAdminPassword).status, 302);
  chief.Get(Url("/SecUsers"));
  const Response r = chief.Post(Url("/SecUsers?handler=Users"), {{"act", "ResendRegisterEmail"}, {"sel", "k0=" + ivy}, {"sel", "k0=1"}});
  EXPECT_TRUE(HtmlText(r.body).contains("Done for 1 of the 2 selected users.")) << r.body.toStdString();
  const QStringList mails = listener.Messages(1);
  ASSERT_EQ(mails.size(), 1);
  EXPECT_TRUE(To(mails, "ivy@example.com").size() == 1) << mails.join("\n----\n").toStdString();
  EXPECT_FALSE(mails[0].contains("Ivy-Pw11"));
  const QString link = LinkIn(mails[0], "/Register");
  ASSERT_FALSE(link.isEmpty()) << mails[0].toStdString();
  Http ivyHttp;
  EXPECT_TRUE(HtmlText(ivyHttp.Get(link).body).contains("Your account has been activated"));
  EXPECT_EQ(LogIn(ivyHttp, Url("/Login"), "ivy", "Ivy-Pw11").status, 302);
}

namespace {

// On the servers' sites the registration shows its values once more to be confirmed, checks the
// confirmed post again as a first one, and signs the new account in.
void RegistersAfterConfirmingAndSignsIn(const QString& kind, const std::function<QString(const QString&)>& url) {
  Exec(kind, "DELETE FROM sec_users WHERE login IN ('olga', 'pete')");
  const auto count = [&](const char* login) { return Value(kind, QString("SELECT COUNT(*) FROM sec_users WHERE login = '%1'").arg(login)); };
  const QList<QPair<QString, QString>> olga{{"Values[Login]", "olga"}, {"Values[Pwd]", "Olga-Pw10"}, {"Confirm", "Olga-Pw10"},
                                            {"Values[Email]", "olga@example.com"}, {"Values[Lvl]", "-1"}};
  Http http;
  EXPECT_FALSE(http.Get(url("/Register")).body.contains("data-multi-page")) << "one page without the multi-page option";
  Response r = Submit(http, url("/Register"), olga);
  EXPECT_TRUE(HtmlText(r.body).contains("Please confirm these values.")) << r.body.toStdString();
  EXPECT_TRUE(HtmlText(r.body).contains("olga@example.com"));
  EXPECT_FALSE(r.body.contains("Olga-Pw10")) << "the password is not put into the page";
  EXPECT_FALSE(r.body.contains("name=\"Values[")) << "the values are shown read-only";
  const QString pending = QRegularExpression(R"re(name="Pending" value="([^"]+)")re").match(r.body).captured(1);
  ASSERT_FALSE(pending.isEmpty());
  // The page carries only the name the values are kept under in the database, sealed there.
  EXPECT_EQ(pending.size(), 32);
  const QString kept = Value(kind, "SELECT value FROM qz_site_state WHERE kind = 'register' AND name = '" + pending + "'");
  EXPECT_FALSE(kept.isEmpty());
  EXPECT_FALSE(kept.contains("Olga-Pw10") || kept.contains("olga"));
  EXPECT_EQ(count("olga"), "0");
  // Cancel: the form again, with the values but the password.
  r = http.Post(url("/Register"), {{"Pending", pending}, {"step", "cancel"}});
  EXPECT_TRUE(r.body.contains("name=\"Values[Login]\"") && r.body.contains("value=\"olga\"")) << r.body.toStdString();
  EXPECT_FALSE(r.body.contains("Olga-Pw10"));
  // A changed seal is refused.
  QString forged = pending;
  forged[forged.size() - 3] = forged[forged.size() - 3] == 'A' ? 'B' : 'A';
  r = http.Post(url("/Register"), {{"Pending", forged}, {"step", "confirm"}});
  EXPECT_TRUE(HtmlText(r.body).contains("Fill in every required field")) << r.body.toStdString();
  EXPECT_EQ(count("olga"), "0");
  // Confirmed: the sealed values make the account (at the site's level, whatever is posted
  // beside them), and it is signed in.
  r = http.Post(url("/Register"), {{"Pending", pending}, {"step", "confirm"}, {"Values[Login]", "pete"}});
  EXPECT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_TRUE(r.location.endsWith("/SecNotes")) << "the page after registration: " << r.location.toStdString();
  EXPECT_EQ(count("pete"), "0");
  EXPECT_EQ(Value(kind, "SELECT lvl FROM sec_users WHERE login = 'olga'"), "0");
  EXPECT_TRUE(passwordhash::Verify(Value(kind, "SELECT pwd FROM sec_users WHERE login = 'olga'"), "Olga-Pw10"));
  EXPECT_EQ(http.Get(url("/SecNotes")).status, 200);
  // The values that made the account (its password among them) are kept no longer: the same
  // confirmation again makes nothing.
  EXPECT_EQ(Value(kind, "SELECT COUNT(*) FROM qz_site_state WHERE kind = 'register' AND name = '" + pending + "'"), "0");
  Http again;
  again.Get(url("/Register"));
  r = again.Post(url("/Register"), {{"Pending", pending}, {"step", "confirm"}});
  EXPECT_TRUE(HtmlText(r.body).contains("Fill in every required field")) << r.body.toStdString();
  EXPECT_EQ(count("olga"), "1");
  EXPECT_EQ(again.Get(url("/SecNotes")).status, 302);
  // A first post that fails a check is not offered for confirmation.
  r = Submit(again, url("/Register"), olga);
  EXPECT_TRUE(HtmlText(r.body).contains("This user name is taken"));
  EXPECT_FALSE(HtmlText(r.body).contains("Please confirm these values."));
  // The first post tells whether a name is taken: only a few times an address.
  int refusedAt = 0;
  for (int i = 1; i <= 5 && !refusedAt; ++i) {
    Http probe;
    r = Submit(probe, url("/Register"), {{"Values[Login]", "alice"}, {"Values[Pwd]", "Probe-Pw1"}, {"Confirm", "Probe-Pw1"},
                                          {"Values[Email]", "probe@example.com"}});
    if (r.status == 429) refusedAt = i;
    else EXPECT_TRUE(HtmlText(r.body).contains("This user name is taken")) << i;
  }
  EXPECT_EQ(refusedAt, 4);
  EXPECT_TRUE(HtmlText(r.body).contains("Too many requests"));
}

}  // namespace

TEST_F(SitePostgreSQL, SecurityRegistersAfterConfirmingTheValuesAndSignsTheAccountIn) {
  RegistersAfterConfirmingAndSignsIn("postgresql", [](const QString& p) { return Url(p); });
}

TEST_F(SiteMariaDB, SecurityRegistersAfterConfirmingTheValuesAndSignsTheAccountIn) {
  RegistersAfterConfirmingAndSignsIn("mysql", [](const QString& p) { return Url(p); });
}

namespace {

// The rights matrix: every secured object x every page and handler that needs a right x a user of
// every level (and an anonymous visitor), each answer worked out from the levels' permission bits
// the site was generated with: 200 where the level holds the page's right (and the row is his to
// reach), 403 where it does not, the login page for a visitor.
int Permission(const char* levels, int level) {
  const QStringList entries = QString(levels).split(';');
  return level < entries.size() ? entries[level].section(',', 2).toInt() : 0;
}

// The users of the levels that hold one right each, with a note of their own.
struct OneRight {
  int id;
  const char* login;
  int level;
};
const OneRight kOneRight[] = {{41, "only-add", 3},   {42, "only-delete", 4}, {43, "only-edit", 5},   {44, "only-list", 6},
                              {45, "only-view", 7},  {46, "only-search", 8}, {47, "only-import", 9}, {48, "only-lookup", 10}};
const char* const kOneRightPassword = "One-Right-Pw1";

void AddOneRightUsers(const QString& kind) {
  Exec(kind, "DELETE FROM sec_notes WHERE owner BETWEEN 41 AND 48");
  Exec(kind, "DELETE FROM sec_users WHERE id BETWEEN 41 AND 48");
  for (const OneRight& u : kOneRight) {
    Exec(kind, QString("INSERT INTO sec_users (id, login, pwd, lvl, email, active) VALUES (%1, '%2', '%3', %4, '%2@example.com', 1)")
                   .arg(u.id).arg(u.login, passwordhash::Hash(kOneRightPassword)).arg(u.level));
    Exec(kind, QString("INSERT INTO sec_notes (owner, body) VALUES (%1, 'note of %2')").arg(u.id).arg(u.login));
  }
}

void RemoveOneRightUsers(const QString& kind) {
  Exec(kind, "DELETE FROM sec_notes WHERE owner BETWEEN 41 AND 48");
  Exec(kind, "DELETE FROM sec_users WHERE id BETWEEN 41 AND 48");
}

void HoldsTheRightsMatrix(const QString& kind, const std::function<QString(const QString&)>& url) {
  Exec(kind, "UPDATE sec_users SET prof = NULL WHERE id IN (1, 2, 8)");
  AddOneRightUsers(kind);
  struct Who {
    QString login;
    QString password;
    int level;  // -2 anonymous, -1 administrator
    QString note;  // the note he reaches (bob's, below alice; else his own)
  };
  QList<Who> users = {{"", "", -2, "k0=2"}, {"bob", "Bob-Pw2", 0, "k0=2"}, {"alice", "Alice-Pw1", 1, "k0=2"}, {"kim", "Kim-Pw8", 2, "k0=2"},
                      {kAdminLogin, kAdminPassword, -1, "k0=2"}};
  for (const OneRight& u : kOneRight)
    users << Who{u.login, kOneRightPassword, u.level, "k0=" + Value(kind, QString("SELECT id FROM sec_notes WHERE owner = %1").arg(u.id))};
  struct Object {
    const char* page;
    const char* levels;
    const char* row;  // a row every user who may view the object reaches (bob's note, below alice)
  } objects[] = {{"SecNotes", kNoteLevels, ""}, {"SecTags", kTagLevels, "k0=1"}, {"SecUsers", kUserLevels, "k0=9"}};
  struct Page {
    const char* path;  // after the object's page
    int right;
  } pages[] = {{"", 8},  {"?q=note", 8 | 64}, {"/Details?", 32}, {"/Create", 1}, {"/Edit?", 4}, {"/Delete?", 2}};
  int cells = 0;
  QStringList wrong;
  for (const Who& w : users) {
    Http http;
    if (w.level != -2) {
      EXPECT_EQ(LogIn(http, url("/Login"), w.login, w.password).status, 302) << QString(w.login).toStdString();
    }
    for (const Object& o : objects)
      for (const Page& p : pages) {
        QString path = QString("/") + o.page + p.path;
        if (path.endsWith('?')) path += *o.row ? QString(o.row) : w.note;
        const bool holds = w.level == -1 || (w.level >= 0 && (Permission(o.levels, w.level) & p.right) == p.right);
        const long expected = w.level == -2 ? 302 : holds ? 200 : 403;
        const long got = http.Get(url(path)).status;
        ++cells;
        if (got != expected) wrong << QString("%1 %2: %3, not %4").arg(w.level == -2 ? "anonymous" : w.login, path).arg(got).arg(expected);
      }
    // The handlers that need a right beside their page's: the lookup (sec_tags' lookup right on the
    // note's add page) and the import (sec_notes' import right on its list).
    const bool addsNotes = w.level == -1 || (w.level >= 0 && (Permission(kNoteLevels, w.level) & 1));
    const bool looksUp = w.level == -1 || (w.level >= 0 && (Permission(kTagLevels, w.level) & 256));
    long got = http.Get(url("/SecNotes/Create?handler=Lookup&field=Tag&q=urg")).status;
    long expected = w.level == -2 ? 302 : addsNotes && looksUp ? 200 : 403;
    ++cells;
    if (got != expected) wrong << QString("%1 lookup: %2, not %3").arg(w.login).arg(got).arg(expected);
    const bool imports = w.level == -1 || (w.level >= 0 && (Permission(kNoteLevels, w.level) & (8 | 128)) == (8 | 128));
    http.Get(url("/SecNotes"));
    got = http.PostFiles(url("/SecNotes?handler=Import"), {}, {{"upload", "notes.csv", "body\n"}}).status;
    // A visitor who may not even read the list has no form token to post with: 400 is his refusal.
    const bool refused = got == 302 || got == 400 || got == 403;
    ++cells;
    if (imports ? got != 200 : !refused) wrong << QString("%1 import: %2").arg(w.login).arg(got);
    // The exports: the chosen rows of the list (the list right) and a record's page (the view right).
    const auto holds = [&](const char* levels, int right) {
      return w.level == -1 || (w.level >= 0 && (Permission(levels, w.level) & right) == right);
    };
    http.Get(url("/SecNotes"));
    got = http.Post(url("/SecNotes?handler=ExportSelected&format=csv"), {{"sel", w.note}}).status;
    ++cells;
    if (holds(kNoteLevels, 8) ? got != 200 : !(got == 302 || got == 400 || got == 403))
      wrong << QString("%1 selected export: %2").arg(w.login).arg(got);
    got = http.Get(url("/SecNotes/Details?" + w.note + "&handler=Export&format=csv")).status;
    expected = w.level == -2 ? 302 : holds(kNoteLevels, 32) ? 200 : 403;
    ++cells;
    if (got != expected) wrong << QString("%1 record export: %2, not %3").arg(w.login).arg(got).arg(expected);
    // Master/detail: a tag's page lists its notes to those who may list notes.
    const Response tag = http.Get(url("/SecTags/Details?k0=1"));
    expected = w.level == -2 ? 302 : holds(kTagLevels, 32) ? 200 : 403;
    ++cells;
    if (tag.status != expected) wrong << QString("%1 master page: %2, not %3").arg(w.login).arg(tag.status).arg(expected);
    else if (tag.status == 200 && tag.body.contains(R"(id="detail-SecNotes")") != holds(kNoteLevels, 8))
      wrong << QString("%1 master page: its details %2").arg(w.login, holds(kNoteLevels, 8) ? "missing" : "shown");
    // The notes' report (its page, its search posted, its export), its chart (its page, its data)
    // and their dashboard: each opens with the list right of its own object (they have the
    // notes' levels), which its statements need too.
    expected = w.level == -2 ? 302 : holds(kNoteLevels, 8) ? 200 : 403;
    for (const char* path : {"/SecNoteCounts/Report", "/SecNoteCounts/Report?handler=Export&format=csv", "/SecNoteCounts/NoteBars",
                             "/SecNoteCounts/NoteBars?handler=Data", "/SecNoteBoard/Report"}) {
      got = http.Get(url(path)).status;
      ++cells;
      if (got != expected) wrong << QString("%1 %2: %3, not %4").arg(w.login, path).arg(got).arg(expected);
    }
    http.Get(url("/SecNoteCounts/Report"));
    got = http.Post(url("/SecNoteCounts/Report"), {{"q", ""}}).status;
    ++cells;
    if (expected == 200 ? got != 200 : !(got == 302 || got == 400 || got == 403)) wrong << QString("%1 report's search post: %2").arg(w.login).arg(got);
    // The users' sessions end here: each may have only two at a time.
    if (w.level != -2) {
      http.Get(url("/Logout"));
      http.Post(url("/Logout"), {});
    }
  }
  RemoveOneRightUsers(kind);
  EXPECT_EQ(cells, 13 * (3 * 6 + 5 + 6));
  EXPECT_TRUE(wrong.isEmpty()) << wrong.join("\n").toStdString();
}

// The owner x data-path matrix of sec_notes: every path that reads its rows (the list, a record's
// view, edit and delete pages, the chosen rows' export, a record's export, a master's details)
// shows a user the notes he owns or that users below him own, and no other; so do the lookups of
// sec_notes (sec_edits' select, its lookup handler and pick page, the texts of its list) and the
// check of a looked-up value posted.
// The count of a summary report's grand total ("0" for a report of no rows).
QString ReportGrandCount(const QString& html) {
  static const QRegularExpression grand(R"(<tr class="grand-summary">(.*?)</tr>)", QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression number(R"(<td[^>]*>\s*(\d+)\s*</td>)");
  const auto m = grand.match(html);
  if (!m.hasMatch()) return "0";
  const auto n = number.match(m.captured(1));
  return n.hasMatch() ? n.captured(1) : "?";
}

void HoldsTheOwnersOnEveryDataPath(const QString& kind, const std::function<QString(const QString&)>& url) {
  Exec(kind, "UPDATE sec_users SET prof = NULL WHERE id IN (1, 2)");
  // A user of the Default level who owns no note.
  Exec(kind, "DELETE FROM sec_users WHERE id = 35");
  Exec(kind, "INSERT INTO sec_users (id, login, pwd, lvl, email, active) VALUES (35, 'ned', '" + passwordhash::Hash("Ned-Pw35") +
                 "', 0, 'ned@example.com', 1)");
  Exec(kind, "UPDATE sec_notes SET tag = 1 WHERE owner IN (1, 2, 3)");
  const QString body[] = {"note of alice", "note of bob", "note of carol"};
  QStringList ids;
  for (const QString& b : body) ids << Value(kind, "SELECT id FROM sec_notes WHERE body = '" + b + "'");
  Exec(kind, QString("UPDATE sec_edits SET note = CASE id WHEN 1 THEN %1 ELSE %2 END").arg(ids[0], ids[1]));
  // The notes' texts a page or handler shows.
  const auto notes = [](const QString& text) {
    QStringList found;
    static const QRegularExpression note("note of (?:alice|bob|carol)");
    for (auto m = note.globalMatch(text); m.hasNext();)
      if (const QString n = m.next().captured(0); !found.contains(n)) found << n;
    return found;
  };
  struct Who {
    const char* login;
    const char* password;
    QList<int> reaches;  // of the notes above, by place
    bool edits;
    const char* owners;  // the condition of every note he reaches
  } users[] = {{"bob", "Bob-Pw2", {1}, false, "owner = 2"},
               {"alice", "Alice-Pw1", {0, 1}, true, "owner IN (1, 2)"},
               {"ned", "Ned-Pw35", {}, false, "owner = 35"},
               {kAdminLogin, kAdminPassword, {0, 1, 2}, true, "1 = 1"}};
  QStringList wrong;
  int cells = 0;
  for (const Who& w : users) {
    Http http;
    EXPECT_EQ(LogIn(http, url("/Login"), w.login, w.password).status, 302) << QString(w.login).toStdString();
    QStringList mine;
    for (int n : w.reaches) mine << body[n];
    const auto same = [&](const char* path, QStringList shown, const Response& r = {}) {
      ++cells;
      shown.sort();
      if (shown != mine) wrong << QString("%1 %2: %3 (%4 %5)").arg(w.login, path, shown.join(", ")).arg(r.status).arg(r.body.left(300));
    };
    same("list", Bodies(http.Get(url("/SecNotes")).body).filter(QRegularExpression("^note of (alice|bob|carol)$")));
    QStringList chosen;
    QList<QPair<QString, QString>> sel;
    for (const QString& id : ids) sel << qMakePair(QString("sel"), "k0=" + id);
    http.Get(url("/SecNotes"));
    const Response exported = http.Post(url("/SecNotes?handler=ExportSelected&format=csv"), sel);
    for (const QString& line : exported.body.split("\r\n"))
      for (const QString& b : body)
        if (line.contains(b)) chosen << b;
    same("selected export", chosen, exported);
    // The notes' report lists and counts the notes he reaches, and its chart counts them per
    // owner, as the database does.
    const Response report = http.Get(url("/SecNoteCounts/Report"));
    same("report", notes(report.body), report);
    ++cells;
    if (const QString count = ReportGrandCount(report.body), real = Value(kind, QString("SELECT COUNT(*) FROM sec_notes WHERE ") + w.owners);
        count != real)
      wrong << QString("%1 report's count: %2, not %3").arg(w.login, count, real);
    ++cells;
    const Response data = http.Get(url("/SecNoteCounts/NoteBars?handler=Data"));
    QMap<QString, QString> drawn, counted;
    const QJsonObject chart = QJsonDocument::fromJson(data.body.toUtf8()).object();
    const QJsonArray labels = chart["labels"].toArray(), values = chart["datasets"].toArray().at(0).toObject()["data"].toArray();
    for (qsizetype i = 0; i < labels.size(); ++i) drawn[labels[i].toString()] = QString::number(values.at(i).toDouble());
    QSqlQuery grouped(Connect(kind));
    EXPECT_TRUE(grouped.exec(QString("SELECT owner, COUNT(id) FROM sec_notes WHERE %1 GROUP BY owner").arg(w.owners)));
    while (grouped.next()) counted[grouped.value(0).toString()] = QString::number(grouped.value(1).toDouble());
    if (data.status != 200 || drawn != counted)
      wrong << QString("%1 chart data: %2 (%3)").arg(w.login).arg(data.status).arg(data.body.left(300));
    // Looked up: the select's choices, the list's texts of the values it shows (sec_edits' rows
    // hold alice's and bob's notes), the handler's choices and search and the pick page,
    // which need the lookup right (Editors, the administrator).
    same("lookup choices", notes(http.Get(url("/SecEdits/Create")).body));
    QStringList listed = mine;
    listed.removeAll(body[2]);
    ++cells;
    if (QStringList shown = notes(http.Get(url("/SecEdits")).body); (shown.sort(), shown) != listed)
      wrong << QString("%1 lookup texts: %2").arg(w.login, shown.join(", "));
    const bool looks = w.edits;
    for (const char* path : {"/SecEdits/Create?handler=Lookup&field=Note&q=note", "/SecEdits/Create?handler=Lookup&field=Note",
                             "/SecEdits/Create?handler=Pick&field=Pick&q=note"}) {
      const Response r = http.Get(url(path));
      if (looks) same(path, notes(r.body), r);
      else if (++cells; r.status != 403) wrong << QString("%1 %2: %3, not 403").arg(w.login, path).arg(r.status);
    }
    // A posted note he does not reach is refused as one not listed; his own is taken.
    for (int n = 0; n < 3; ++n) {
      const QString id = QString::number(90 + n);
      const Response r = Submit(http, url("/SecEdits/Create"), {{"Item.Id", id}, {"Item.Body", "looked up"}, {"Item.Note", ids[n]}});
      ++cells;
      const bool added = Value(kind, "SELECT COUNT(*) FROM sec_edits WHERE id = " + id) == "1";
      if (added != w.reaches.contains(n)) wrong << QString("%1 posted note %2: %3 (%4)").arg(w.login).arg(n).arg(r.status).arg(added ? "added" : "refused");
      Exec(kind, "DELETE FROM sec_edits WHERE id = " + id);
    }
    // The master's list counts the details of each master row he may see.
    const Response tags = http.Get(url("/SecTags"));
    int count = -1;
    for (const QStringList& row : TableRows(tags.body))
      if (row.contains("urgent"))
        for (const QString& cell : row)
          if (const auto m = QRegularExpression(R"(\((\d+)\)$)").match(cell); m.hasMatch()) count = m.captured(1).toInt();
    ++cells;
    if (count != mine.size()) wrong << QString("%1 master's detail count: %2").arg(w.login).arg(count);
    for (int n = 0; n < 3; ++n) {
      const bool reaches = w.reaches.contains(n);
      struct Path {
        QString path;
        bool applies;
      } paths[] = {{"/SecNotes/Details?k0=" + ids[n], true},
                   {"/SecNotes/Details?k0=" + ids[n] + "&handler=Export&format=csv", true},
                   {"/SecNotes/Edit?k0=" + ids[n], w.edits},
                   {"/SecNotes/Delete?k0=" + ids[n], w.edits}};
      for (const Path& p : paths) {
        if (!p.applies) continue;
        const Response r = http.Get(url(p.path));
        ++cells;
        const bool shown = r.status == 200 && r.body.contains(body[n]);
        if (shown != reaches || (!reaches && r.status != 404))
          wrong << QString("%1 %2: %3%4").arg(w.login, p.path).arg(r.status).arg(shown ? " shown" : "");
      }
    }
    http.Get(url("/Logout"));
    http.Post(url("/Logout"), {});
  }
  Exec(kind, "UPDATE sec_notes SET tag = NULL WHERE tag = 1");
  Exec(kind, "UPDATE sec_edits SET note = NULL, pick = NULL");
  Exec(kind, "DELETE FROM sec_users WHERE id = 35");
  EXPECT_EQ(cells, 4 * (3 + 5 + 3 + 3) + 2 * 3 * 2 + 2 * 3 * 4);
  EXPECT_TRUE(wrong.isEmpty()) << wrong.join("\n").toStdString();
}

// A page's form token holds for the anti-forgery cookie and the login it was made for, however
// often pages give it: each client's page gives a token of its own, which another login, another
// anti-forgery cookie, or its own user's next login may not post (400); another user of the same
// browser gets a token of his own.
void HoldsFormTokensToTheirCookieAndLogin(const QString& kind, const std::function<QString(const QString&)>& url) {
  Exec(kind, "UPDATE sec_users SET prof = NULL WHERE id IN (1, 2)");
  // A post any logged-in user here may make that changes nothing: bob's note as CSV.
  const auto post = [&](Http& http, const QString& token) {
    return http.Post(url("/SecNotes?handler=ExportSelected&format=csv"), {{"sel", "k0=2"}, {"__RequestVerificationToken", token}}, false).status;
  };
  const auto pageToken = [&](Http& http) {
    EXPECT_EQ(http.Get(url("/SecNotes")).status, 200);
    return http.Token();
  };
  // The login cookie or the anti-forgery cookie of a client, as cookie lines.
  const auto cookies = [](const Http& http, bool login) {
    QStringList lines;
    for (const QString& line : http.Cookies())
      if (const QStringList f = line.split('\t'); f.size() >= 7 && f[5].startsWith(".AspNetCore.Antiforgery") != login) lines << line;
    return lines;
  };

  Http alice, bob, shared;
  shared.Get(url("/Login"));
  const QString anonymous = shared.Token();
  ASSERT_EQ(LogIn(alice, url("/Login"), "alice", "Alice-Pw1").status, 302);
  ASSERT_EQ(LogIn(bob, url("/Login"), "bob", "Bob-Pw2").status, 302);
  ASSERT_EQ(LogIn(shared, url("/Login"), "alice", "Alice-Pw1").status, 302);
  EXPECT_EQ(post(shared, anonymous), 400) << "the login page's token, after the login";
  // alice's login with bob's anti-forgery cookie, and bob's with hers.
  Http aliceBobsCookie, bobAlicesCookie;
  aliceBobsCookie.AddCookies(cookies(alice, true) + cookies(bob, false));
  bobAlicesCookie.AddCookies(cookies(bob, true) + cookies(alice, false));
  const struct {
    const char* who;
    Http& http;
  } clients[] = {{"alice", alice}, {"bob", bob}, {"alice elsewhere", shared}, {"alice with bob's cookie", aliceBobsCookie},
                 {"bob with alice's cookie", bobAlicesCookie}};
  QStringList tokens;
  for (const auto& c : clients) tokens << pageToken(c.http);
  QStringList wrong;
  for (int round = 0; round < 2; ++round)
    for (int from = 0; from < tokens.size(); ++from)
      for (const auto& c : clients) {
        const long status = post(c.http, tokens[from]), expected = &c.http == &clients[from].http ? 200 : 400;
        if (status != expected) wrong << QString("%1 posting the token of %2: %3").arg(c.who, clients[from].who).arg(status);
      }
  EXPECT_TRUE(wrong.isEmpty()) << wrong.join("\n").toStdString();

  // In the same browser, bob after alice: his pages carry a token of his own, and hers is no
  // longer taken; nor is his after she logs in there again.
  const QString& hers = tokens[2];
  EXPECT_EQ(shared.Post(url("/Logout"), {}).status, 302);
  ASSERT_EQ(LogIn(shared, url("/Login"), "bob", "Bob-Pw2").status, 302);
  const QString his = pageToken(shared);
  EXPECT_NE(his, hers);
  EXPECT_EQ(post(shared, hers), 400);
  EXPECT_EQ(post(shared, his), 200);
  pageToken(shared);
  EXPECT_EQ(shared.Post(url("/Logout"), {}).status, 302);
  ASSERT_EQ(LogIn(shared, url("/Login"), "alice", "Alice-Pw1").status, 302);
  EXPECT_EQ(post(shared, hers), 400) << "a new login is a new user to the tokens";
  EXPECT_EQ(post(shared, his), 400);
  EXPECT_EQ(post(shared, pageToken(shared)), 200);

  for (Http* http : {&alice, &bob, &shared}) {
    pageToken(*http);
    http->Post(url("/Logout"), {});
  }
  Exec(kind, "UPDATE sec_users SET prof = NULL WHERE id IN (1, 2)");
}

}  // namespace

TEST_F(SiteSqlite, SecurityHoldsTheRightsMatrixOfEveryObjectPageAndLevel) {
  HoldsTheRightsMatrix("sqlite", [](const QString& p) { return Url(p); });
}
TEST_F(SitePostgreSQL, SecurityHoldsTheRightsMatrixOfEveryObjectPageAndLevel) {
  HoldsTheRightsMatrix("postgresql", [](const QString& p) { return Url(p); });
}
TEST_F(SiteSqlite, SecurityHoldsAFormTokenToTheAntiforgeryCookieAndTheLoginItWasMadeFor) {
  HoldsFormTokensToTheirCookieAndLogin("sqlite", [](const QString& p) { return Url(p); });
}
TEST_F(SiteSqlite, SecurityHoldsTheOwnersOfAnOwnedTableOnEveryDataPath) {
  HoldsTheOwnersOnEveryDataPath("sqlite", [](const QString& p) { return Url(p); });
}
TEST_F(SitePostgreSQL, SecurityHoldsTheOwnersOfAnOwnedTableOnEveryDataPath) {
  HoldsTheOwnersOnEveryDataPath("postgresql", [](const QString& p) { return Url(p); });
}

#define SECURITY_TESTS(Suite, kind)                                                                          \
  TEST_F(Suite, SecurityRefusesAnonymousVisitorsWrongPasswordsSqlInTheNameAndForgedCookies) {                \
    SecurityChecks(kind, [](const QString& p) { return Url(p); }).RefusesAnonymousAndBadLogins();    \
  }                                                                                                          \
  TEST_F(Suite, SecurityGatesEveryHandlerByLevelAndLimitsRowsToTheUsersOwn) {                                \
    SecurityChecks(kind, [](const QString& p) { return Url(p); }).LimitsRowsAndRightsByLevelAndUserId(); \
  }                                                                                                          \
  TEST_F(Suite, SecurityLocksAnAccountAfterFiveFailedLoginsAndRehashesAnMd5Digest) {                         \
    SecurityChecks(kind, [](const QString& p) { return Url(p); }).LocksAfterFailedLoginsAndRehashesMd5(); \
  }                                                                                                          \
  TEST_F(Suite, SecurityGatesLookupAndImportAndNamesTheUserInTheAuditTrail) {                                \
    SecurityChecks(kind, [](const QString& p) { return Url(p); }).GatesLookupAndImportAndNamesTheUserInTheAuditTrail(); \
  }                                                                                                          \
  TEST_F(Suite, SecurityChangesAPasswordOnlyWithTheCurrentOne) {                                              \
    SecurityChecks(kind, [](const QString& p) { return Url(p); }).ChangesAPasswordOnlyWithTheCurrentOne();   \
  }                                                                                                          \
  TEST_F(Suite, SecurityRefusesAnExpiredPasswordUntilItIsChanged) {                                          \
    SecurityChecks(kind, [](const QString& p) { return Url(p); }).RefusesAnExpiredPasswordUntilItIsChanged(); \
  }                                                                                                          \
  TEST_F(Suite, SecurityLimitsTheConcurrentSessionsOfAUser) {                                                 \
    SecurityChecks(kind, [](const QString& p) { return Url(p); }).LimitsTheConcurrentSessionsOfAUser();      \
  }                                                                                                          \
  TEST_F(Suite, SecurityCountsOnlyTheDetailsAVisitorMaySee) {                                                \
    SecurityChecks(kind, [](const QString& p) { return Url(p); }).CountsOnlyTheUsersOwnDetails();            \
  }                                                                                                          \
  TEST_F(Suite, SecurityActsOnTheChosenUsersOfTheUserListForTheAdministratorAndEditorsOnly) {              \
    SecurityChecks(kind, [](const QString& p) { return Url(p); }).ActsOnTheChosenUsersOfTheUserList();       \
  }                                                                                                          \
  TEST_F(Suite, SecurityKeepsTheAdministratorPasswordOutOfTheSitesFiles) {                                   \
    SecurityChecks(kind, [](const QString& p) { return Url(p); }).KeepsTheAdministratorPasswordOutOfTheSite(); \
  }

SECURITY_TESTS(SiteSqlite, "sqlite")
SECURITY_TESTS(SitePostgreSQL, "postgresql")
SECURITY_TESTS(SiteMariaDB, "mysql")

}  // namespace sitetest
