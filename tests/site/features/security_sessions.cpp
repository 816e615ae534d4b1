// Security against an attacker on the shared sites: login cookies that end with their account
// and session, mailed links that lead only to the site's configured address, and the headers
// every answer carries.
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "projectmodel/core/tpasswordhash.h"
#include "site/features/securitysupport.h"
#include "site/sitefixture.h"
#include "support/testsupport.h"

namespace sitetest {

namespace {

// The status a page answers a client once the site has read its account again (it rereads an
// account at most every few seconds): the first that is not 200, or 200 when it stays.
long StatusOnceRechecked(Http& http, const QString& url) {
  QElapsedTimer t;
  t.start();
  long status = 0;
  do {
    status = http.Get(url).status;
    if (status != 200) break;
    QThread::msleep(400);
  } while (t.elapsed() < 8000);
  return status;
}

// A user of the sessions' own, made again for each case.
const int kMona = 31;
void MakeMona(const QString& kind) {
  Exec(kind, QString("DELETE FROM sec_users WHERE id = %1").arg(kMona));
  Exec(kind, QString("INSERT INTO sec_users (id, login, pwd, lvl, email, active) VALUES (%1, 'mona', '%2', 0, 'mona@example.com', 1)")
                 .arg(kMona)
                 .arg(passwordhash::Hash("Mona-Pw31")));
}

// A login cookie ends with what it was made from: the account's password, level and active flag,
// the account itself, and its session at a logout (also for a copy of the cookie, as a thief
// would keep one). Any other change of the account keeps it.
void EndsCookiesWithTheirAccountOrSession(const QString& kind, const std::function<QString(const QString&)>& url) {
  const QString notes = url("/SecNotes");
  struct Case {
    const char* what;
    QString change;
    bool ends;
  } cases[] = {
      {"a new e-mail address", "UPDATE sec_users SET email = 'mona2@example.com' WHERE id = 31", false},
      {"a new password", "UPDATE sec_users SET pwd = '" + passwordhash::Hash("Mona-New1") + "' WHERE id = 31", true},
      {"a new level", "UPDATE sec_users SET lvl = 1 WHERE id = 31", true},
      {"a deactivation", "UPDATE sec_users SET active = 0 WHERE id = 31", true},
      {"the user's deletion", "DELETE FROM sec_users WHERE id = 31", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeMona(kind);
    Http mona;
    ASSERT_EQ(LogIn(mona, url("/Login"), "mona", "Mona-Pw31").status, 302);
    ASSERT_EQ(mona.Get(notes).status, 200);
    Exec(kind, c.change);
    EXPECT_EQ(StatusOnceRechecked(mona, notes), c.ends ? 302 : 200);
  }

  // A logout ends the session for a copy of its cookie too: the user's in his profile, the
  // administrator's (who has no row) in the site's state.
  struct Logout {
    const char *login, *password;
  } logouts[] = {{"mona", "Mona-Pw31"}, {"chief", "Top-Secret-7781"}};
  for (const Logout& l : logouts) {
    SCOPED_TRACE(l.login);
    MakeMona(kind);
    Http user, copy;
    ASSERT_EQ(LogIn(user, url("/Login"), l.login, l.password).status, 302);
    copy.AddCookies(user.Cookies());
    ASSERT_EQ(copy.Get(notes).status, 200);
    user.Get(url("/Logout"));
    ASSERT_EQ(user.Post(url("/Logout"), {}).status, 302);
    const Response r = copy.Get(notes);
    EXPECT_EQ(r.status, 302);
    EXPECT_TRUE(r.location.contains("/Login")) << r.location.toStdString();
    // Another login of the same user is a session of its own.
    Http again;
    ASSERT_EQ(LogIn(again, url("/Login"), l.login, l.password).status, 302);
    EXPECT_EQ(again.Get(notes).status, 200);
    if (QString(l.login) == "mona") {
      EXPECT_TRUE(Value(kind, "SELECT prof FROM sec_users WHERE id = 31").contains("\"Ended\""));
    }
  }
  EXPECT_EQ(Value(kind, "SELECT COUNT(*) FROM qz_site_state WHERE kind = 'ended' AND value = 'chief'").toInt() > 0, true);

  // A password changed on the site's own page ends the account's other sessions and keeps the
  // one that changed it.
  {
    SCOPED_TRACE("the change password page");
    MakeMona(kind);
    Http changer, other;
    ASSERT_EQ(LogIn(changer, url("/Login"), "mona", "Mona-Pw31").status, 302);
    ASSERT_EQ(LogIn(other, url("/Login"), "mona", "Mona-Pw31").status, 302);
    const Response r = Submit(changer, url("/ChangePassword"), {{"Current", "Mona-Pw31"}, {"New", "Mona-New2"}, {"Confirm", "Mona-New2"}});
    EXPECT_TRUE(HtmlText(r.body).contains("Your password has been changed.")) << r.body.toStdString();
    EXPECT_EQ(StatusOnceRechecked(other, notes), 302);
    EXPECT_EQ(StatusOnceRechecked(changer, notes), 200);
  }
  Exec(kind, "DELETE FROM sec_users WHERE id = 31");
}

// A name that is no user's is refused as a user's wrong password is: in about as much time, and
// locked after as many failures (kept in the site's state in the database, where every instance
// counts them). Many failed logins at once never answer 500.
void LocksUnknownNamesAsKnownOnes(const QString& kind, const std::function<QString(const QString&)>& url) {
  const auto median = [&](const QString& login) {
    QList<qint64> times;
    for (int i = 0; i < 5; ++i) {
      Http http;
      http.Get(url("/Login"));
      QElapsedTimer t;
      t.start();
      http.Post(url("/Login"), {{"UserName", login}, {"Password", "wrong"}});
      times << t.elapsed();
    }
    std::sort(times.begin(), times.end());
    return times[2];
  };
  const QString unknown = "nobody" + QString::number(QDateTime::currentMSecsSinceEpoch());
  MakeMona(kind);
  const qint64 known = median("mona"), none = median(unknown);
  EXPECT_GT(none * 3, known) << "unknown " << none << " ms, known " << known << " ms";
  // Both are locked now, five failures each; the unknown name's lock is in the site's state.
  for (const QString& login : {QString("mona"), unknown}) {
    Http http;
    EXPECT_TRUE(HtmlText(LogIn(http, url("/Login"), login, "wrong").body).contains("this account is locked")) << login.toStdString();
  }
  EXPECT_GT(Value(kind, "SELECT COUNT(*) FROM qz_site_state WHERE kind = 'lockout'").toInt(), 0);

  // 64 clients at once, four failed logins each, under names known and unknown.
  std::atomic<int> errors{0}, answered{0};
  std::mutex seen;
  QStringList bad;
  std::vector<std::thread> clients;
  for (int c = 0; c < 64; ++c)
    clients.emplace_back([&, c] {
      for (int i = 0; i < 4; ++i) {
        Http http;
        const Response r = LogIn(http, url("/Login"), c % 2 ? "mona" : "load" + QString::number(c), "wrong");
        if (r.status >= 500 || r.status == 0) {
          ++errors;
          std::lock_guard<std::mutex> hold(seen);
          bad << QString::number(r.status) + " " + HtmlText(r.body).left(300);
        }
        else ++answered;
      }
    });
  for (auto& t : clients) t.join();
  EXPECT_EQ(errors.load(), 0) << bad.join("\n").toStdString();
  EXPECT_EQ(answered.load(), 256);
  Exec(kind, "DELETE FROM sec_users WHERE id = 31");
}

}  // namespace

TEST_F(SiteSqlite, SecurityEndsALoginCookieWithItsAccountsPasswordLevelFlagRowOrSession) {
  EndsCookiesWithTheirAccountOrSession("sqlite", [](const QString& p) { return Url(p); });
}
TEST_F(SitePostgreSQL, SecurityEndsALoginCookieWithItsAccountsPasswordLevelFlagRowOrSession) {
  EndsCookiesWithTheirAccountOrSession("postgresql", [](const QString& p) { return Url(p); });
}
TEST_F(SiteMariaDB, SecurityEndsALoginCookieWithItsAccountsPasswordLevelFlagRowOrSession) {
  EndsCookiesWithTheirAccountOrSession("mysql", [](const QString& p) { return Url(p); });
}

TEST_F(SiteSqlite, SecurityLocksAndTimesAnUnknownNameAsAKnownOneAndBearsManyFailuresAtOnce) {
  LocksUnknownNamesAsKnownOnes("sqlite", [](const QString& p) { return Url(p); });
}
TEST_F(SiteMariaDB, SecurityLocksAndTimesAnUnknownNameAsAKnownOneAndBearsManyFailuresAtOnce) {
  LocksUnknownNamesAsKnownOnes("mysql", [](const QString& p) { return Url(p); });
}

// Every answer (pages, static files, refusals) is sent with nosniff, frame protection that lets
// the site frame its own pages, and a referrer policy.
TEST_F(SiteSqlite, SecuritySendsNoSniffFrameAndReferrerHeadersOnEveryAnswer) {
  for (const char* path : {"/", "/SiteTypes", "/Login", "/SecNotes", "/no-such-page", "/favicon.ico"}) {
    SCOPED_TRACE(path);
    const auto h = GetAs(Http(), Url(path)).headers;
    ASSERT_FALSE(h.isEmpty());
    EXPECT_EQ(h.value("x-content-type-options"), "nosniff");
    EXPECT_EQ(h.value("x-frame-options"), "SAMEORIGIN");
    EXPECT_EQ(h.value("content-security-policy"), "frame-ancestors 'self'");
    EXPECT_EQ(h.value("referrer-policy"), "same-origin");
  }
}

// "No cache": the pages' answers (a page, a refusal, a redirect to the login) may not be kept;
// the static files may.
TEST_F(SiteSqlite, SecurityKeepsNoPageInTheBrowsersCacheWithNoCache) {
  for (const char* path : {"/", "/SiteTypes", "/Login", "/SecNotes", "/no-such-page"}) {
    SCOPED_TRACE(path);
    const auto h = GetAs(Http(), Url(path)).headers;
    ASSERT_FALSE(h.isEmpty());
    EXPECT_EQ(h.value("cache-control"), "no-store, no-cache, max-age=0");
    EXPECT_EQ(h.value("pragma"), "no-cache");
  }
  const Answer css = GetAs(Http(), Url("/css/site.css"));
  EXPECT_EQ(css.status, "200");
  EXPECT_FALSE(css.headers.value("cache-control").contains("no-store"));
}

namespace {

// "Track login/logout activities": a login and a logout each leave a row of the user (his ID,
// the administrator's login name) in the audit trail; a failed login leaves none.
void RecordsLoginsAndLogouts(const QString& kind, const std::function<QString(const QString&)>& url) {
  const QString quote = kind == "mysql" ? "`" : "\"";
  const auto col = [&](QString name) { return quote + (kind == "postgresql" ? name.toLower() : name) + quote; };
  const auto count = [&](const QString& action, const QString& who) {
    return Value(kind, QString("SELECT COUNT(*) FROM audit_trail WHERE %1 = '%2' AND %3 = '%4' AND %5 = '%6' AND %7 = ''")
                           .arg(col("Action"), action, col("User"), who, col(kind == "mysql" ? "PageName" : "Script"),
                                action == "login" ? "Login" : "Logout", col("Table")))
        .toInt();
  };
  MakeMona(kind);
  const QString mona = QString::number(kMona);
  const int logins = count("login", mona), logouts = count("logout", mona), chief = count("login", "chief");
  Http wrong;
  EXPECT_EQ(LogIn(wrong, url("/Login"), "mona", "not-her-password").status, 200);
  EXPECT_EQ(count("login", mona), logins);
  Http user;
  ASSERT_EQ(LogIn(user, url("/Login"), "mona", "Mona-Pw31").status, 302);
  EXPECT_EQ(count("login", mona), logins + 1);
  EXPECT_EQ(count("logout", mona), logouts);
  user.Get(url("/Logout"));
  ASSERT_EQ(user.Post(url("/Logout"), {}).status, 302);
  EXPECT_EQ(count("logout", mona), logouts + 1);
  Http admin;
  ASSERT_EQ(LogIn(admin, url("/Login"), "chief", "Top-Secret-7781").status, 302);
  EXPECT_EQ(count("login", "chief"), chief + 1);
}

}  // namespace

TEST_F(SiteSqlite, SecurityWritesLoginsAndLogoutsToTheAuditTrail) {
  RecordsLoginsAndLogouts("sqlite", [](const QString& p) { return Url(p); });
}
TEST_F(SitePostgreSQL, SecurityWritesLoginsAndLogoutsToTheAuditTrail) {
  RecordsLoginsAndLogouts("postgresql", [](const QString& p) { return Url(p); });
}
TEST_F(SiteMariaDB, SecurityWritesLoginsAndLogoutsToTheAuditTrail) {
  RecordsLoginsAndLogouts("mysql", [](const QString& p) { return Url(p); });
}

// Mailed links lead only to the site's configured address (SiteUrl): a request made to another
// host is refused, and a site without the address mails no link and says why in its log.
TEST_F(SiteSqlite, SecurityMailsLinksOnlyToItsConfiguredAddress) {
  EXPECT_EQ(GetAs(Http(), Url("/ForgotPassword")).status, "200");
  EXPECT_EQ(GetAs(Http(), Url("/ForgotPassword"), {"-H", "Host: evil.test"}).status, "400");
  EXPECT_EQ(GetAs(Http(), Url("/"), {"-H", "Host: 127.0.0.1.evil.test"}).status, "400");

  const QJsonObject settings = QJsonDocument::fromJson(testsupport::ReadAll(SiteDir("sqlite") + "/appsettings.json")).object();
  ASSERT_TRUE(settings.contains("SiteUrl"));
  QTemporaryDir dir;
  SmtpListener listener(settings["Smtp"].toObject()["Port"].toInt(), dir.path());
  // The same site without its address: it answers every host, and mails nothing.
  Site bare(SiteDir("sqlite"), {{"SiteUrl", ""}});
  ASSERT_TRUE(bare.Started()) << bare.Problem().toStdString();
  Http visitor;
  Response r = Submit(visitor, bare.Url("/ForgotPassword"), {{"Email", "alice@example.com"}});
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(HtmlText(r.body).contains("If an account has this address, a message with a link")) << r.body.toStdString();
  // The site with its address mails the link to it.
  Http other;
  r = Submit(other, Url("/ForgotPassword"), {{"Email", "alice@example.com"}});
  EXPECT_EQ(r.status, 200);
  QStringList mails = listener.Messages(1);
  QThread::msleep(1500);
  mails = listener.Messages(1);
  ASSERT_EQ(mails.size(), 1);
  QString text = mails[0];
  text.replace("=\r\n", "").replace("=3D", "=");
  EXPECT_TRUE(text.contains(Url("/ForgotPassword?token="))) << text.toStdString();
  EXPECT_TRUE(bare.Output().contains("No password recovery mail is sent: set SiteUrl in appsettings.json")) << bare.Output().toStdString();
}

}  // namespace sitetest
