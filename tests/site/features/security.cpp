// Security on the shared sites: the setup step and the tests. The sites log in through a user
// table of their own (sec_users) and a hard-coded administrator; sec_notes has a user-ID field.
// Every other object stays open to anonymous visitors, so that the other features' tests run
// as before.
#include <QCryptographicHash>
#include <QDirIterator>
#include <QRegularExpression>
#include <QUuid>
#include <functional>

#include "projectmodel/core/tmodelproject.h"
#include "projectmodel/core/tpasswordhash.h"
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
// has expired.
const User kUsers[] = {{1, "alice", "Alice-Pw1", 1, "NULL"},
                       {2, "bob", "Bob-Pw2", 0, "1"},
                       {3, "carol", "Carol-Pw3", 0, "NULL"},
                       {4, "dave", "Dave-Pw4", 0, "NULL"},
                       {5, "erin", "Erin-Pw5", 0, "NULL"},
                       {6, "frank", "Frank-Pw6", 0, "NULL"},
                       {7, "gina", "Gina-Pw7", 0, "NULL"}};
// Default may list, view and add; Editors may also edit and delete.
const char* const kLevels = R"(0,"Default",41;1,"Editors",47)";

QString Md5(const QString& text) {
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

}  // namespace

QStringList SecurityTables(const QString& kind) {
  const QString serial = kind == "sqlite" ? "INTEGER PRIMARY KEY" : kind == "postgresql" ? "SERIAL PRIMARY KEY" : "INT AUTO_INCREMENT PRIMARY KEY";
  for (const char* t : {"sec_notes", "sec_users"}) Exec(kind, QString("DROP TABLE IF EXISTS %1").arg(t));
  Exec(kind, "CREATE TABLE sec_users (id INT PRIMARY KEY, login VARCHAR(40) NOT NULL, pwd VARCHAR(200) NOT NULL, "
             "lvl INT NOT NULL, boss INT, prof TEXT)");
  for (const User& u : kUsers) {
    const QString stored = QString(u.login) == "dave" ? Md5(u.password) : passwordhash::Hash(u.password);
    Exec(kind, QString("INSERT INTO sec_users (id, login, pwd, lvl, boss) VALUES (%1, '%2', '%3', %4, %5)").arg(u.id).arg(u.login, stored).arg(u.level).arg(u.boss));
  }
  Exec(kind, R"(UPDATE sec_users SET prof = '{"PasswordChanged":"2000-01-01T00:00:00Z"}' WHERE id = 7)");
  Exec(kind, "CREATE TABLE sec_notes (id " + serial + ", owner INT, body VARCHAR(80) NOT NULL)");
  Exec(kind, "INSERT INTO sec_notes (owner, body) VALUES (1, 'note of alice'), (2, 'note of bob'), (3, 'note of carol')");
  return {"sec_users", "sec_notes"};
}

void SetUpSecurity(const QString&, TModel& model) {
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
  const auto d = p->Database();
  d->Store(DbP_UserIDField, QString("id"));
  d->Store(DbP_ParentUserIDField, QString("boss"));
  d->Store(DbP_UserLevelField, QString("lvl"));
  d->Store(DbP_ProfileField, QString("prof"));
  d->Store(DbP_DefaultUserLevels, QString(kLevels));
  SetObject(model, "sec_notes", TblP_UserLevelPermissions, QString(kLevels));
  SetObject(model, "sec_notes", TblP_UserIDField, QString("owner"));
  SetObject(model, "sec_notes", TblP_UserIDAllow, 0);
}

// After every feature's setup: the objects of the other features are open to anonymous visitors,
// unless their own setup step gave them a level of their own.
void OpenToAnonymous(TModel& model) {
  for (const auto& t : model.Project()->Database()->Tables().Items())
    if (t->Name() != "sec_users" && t->Name() != "sec_notes" && t->Int(TblP_AnonymousUserLevel) == 0)
      t->Store(TblP_AnonymousUserLevel, 495);
}

namespace {

// Logs in on the login page; answers the response of the post.
Response LogIn(Http& http, const QString& url, const QString& login, const QString& password) {
  return Submit(http, url, {{"UserName", login}, {"Password", password}});
}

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
    const Response r = LogIn(carol, Url("/Login"), "Carol", "Carol-Pw3");
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(HtmlText(r.body).contains("this account is locked")) << r.body.toStdString();
    EXPECT_EQ(carol.Get(Url("/SecNotes")).status, 302);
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
  TEST_F(Suite, SecurityChangesAPasswordOnlyWithTheCurrentOne) {                                              \
    SecurityChecks(kind, [](const QString& p) { return Url(p); }).ChangesAPasswordOnlyWithTheCurrentOne();   \
  }                                                                                                          \
  TEST_F(Suite, SecurityRefusesAnExpiredPasswordUntilItIsChanged) {                                          \
    SecurityChecks(kind, [](const QString& p) { return Url(p); }).RefusesAnExpiredPasswordUntilItIsChanged(); \
  }                                                                                                          \
  TEST_F(Suite, SecurityLimitsTheConcurrentSessionsOfAUser) {                                                 \
    SecurityChecks(kind, [](const QString& p) { return Url(p); }).LimitsTheConcurrentSessionsOfAUser();      \
  }                                                                                                          \
  TEST_F(Suite, SecurityKeepsTheAdministratorPasswordOutOfTheSitesFiles) {                                   \
    SecurityChecks(kind, [](const QString& p) { return Url(p); }).KeepsTheAdministratorPasswordOutOfTheSite(); \
  }

SECURITY_TESTS(SiteSqlite, "sqlite")
SECURITY_TESTS(SitePostgreSQL, "postgresql")
SECURITY_TESTS(SiteMariaDB, "mysql")

}  // namespace sitetest
