// Two instances of the shared SQLite site on one database: the running site and a copy of it in
// a folder of its own, run with a HOME of its own and the first one's data folder. A login made
// on one is accepted by the other, failed logins and the mail an address asked for count across
// both, an upload made through one is served by the other, and a logout on one ends the session on
// both.
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include "projectmodel/core/tpasswordhash.h"
#include "site/features/securitysupport.h"
#include "site/sitefixture.h"
#include "support/testsupport.h"

namespace sitetest {

TEST_F(SiteSqlite, SecuritySharesLoginsLockoutMailCountsUploadsAndLogoutsBetweenTwoInstances) {
  QTemporaryDir dir;
  const QString copy = dir.filePath("second");
  const Outcome copied = RunProgram("cp", {"-a", SiteDir("sqlite"), copy});
  ASSERT_EQ(copied.exitCode, 0) << copied.err.toStdString();
  QDir(copy + "/App_Data").removeRecursively();
  QDir().mkpath(dir.filePath("home"));
  Site second(copy, {{"HOME", dir.filePath("home")}, {"DataFolder", SiteDir("sqlite") + "/App_Data"}});
  ASSERT_TRUE(second.Started()) << second.Problem().toStdString();
  const auto one = [](const QString& p) { return Url(p); };
  const auto two = [&](const QString& p) { return second.Url(p); };
  Exec("sqlite", "UPDATE sec_users SET prof = NULL WHERE id IN (1, 2)");
  Exec("sqlite", "DELETE FROM sec_users WHERE id = 33");
  Exec("sqlite", "INSERT INTO sec_users (id, login, pwd, lvl, email, active) VALUES (33, 'pia', '" + passwordhash::Hash("Pia-Pw33") +
                     "', 0, 'pia@example.com', 1)");

  // A login on one is a login on the other (the jar sends the cookie to both ports of the host).
  Http alice;
  ASSERT_EQ(LogIn(alice, one("/Login"), "alice", "Alice-Pw1").status, 302);
  EXPECT_EQ(alice.Get(two("/SecNotes")).status, 200);
  EXPECT_TRUE(QDir(SiteDir("sqlite") + "/App_Data/keys").exists());
  EXPECT_TRUE(QDir(dir.filePath("home")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).filter("aspnet").isEmpty())
      << "no key of the second instance is kept in its HOME";

  // Failed logins count across both: three on one and two on the other lock pia on both.
  for (int i = 0; i < 5; ++i) {
    Http http;
    LogIn(http, i < 3 ? one("/Login") : two("/Login"), "pia", "wrong");
  }
  for (const QString& login : {one("/Login"), two("/Login")}) {
    Http http;
    EXPECT_TRUE(HtmlText(LogIn(http, login, "pia", "Pia-Pw33").body).contains("this account is locked")) << login.toStdString();
  }

  // The mail an address may have the site send is counted across both: two recoveries asked of
  // one and one of the other use up the three, and the next is refused by either.
  const auto recover = [](const QString& page) {
    Http http;
    return Submit(http, page, {{"Email", "Twice@Example.com"}}).status;
  };
  EXPECT_EQ(recover(one("/ForgotPassword")), 200);
  EXPECT_EQ(recover(one("/ForgotPassword")), 200);
  EXPECT_EQ(recover(two("/ForgotPassword")), 200);
  EXPECT_EQ(recover(two("/ForgotPassword")), 429);
  EXPECT_EQ(recover(one("/ForgotPassword")), 429);
  EXPECT_EQ(Value("sqlite", "SELECT COUNT(*) FROM qz_site_state WHERE kind = 'throttle' AND name LIKE '%twice%'"), "0")
      << "the address is kept only as a hash";

  // An upload made through one is served by the other.
  alice.Get(one("/SecNotes/Create"));
  Response r = alice.PostFiles(one("/SecNotes/Create"), {{"Item.Body", "with a file of alice"}}, {{"Att_Upload", "shared.txt", "for both"}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  const QString id = Value("sqlite", "SELECT id FROM sec_notes WHERE body = 'with a file of alice'");
  const QString stored = Value("sqlite", "SELECT att FROM sec_notes WHERE id = " + id);
  r = alice.Get(two("/Files?o=SecNotes&f=Att&k0=" + id + "&n=" + stored));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "for both");

  // A logout on one ends the session on the other (once it reads the session again, within seconds).
  Http thief;
  thief.AddCookies(alice.Cookies());
  ASSERT_EQ(thief.Get(two("/SecNotes")).status, 200);
  alice.Get(one("/Logout"));
  ASSERT_EQ(alice.Post(one("/Logout"), {}).status, 302);
  QElapsedTimer t;
  t.start();
  long status = 200;
  while (status == 200 && t.elapsed() < 8000) {
    status = thief.Get(two("/SecNotes")).status;
    if (status == 200) QThread::msleep(400);
  }
  EXPECT_EQ(status, 302);
  Exec("sqlite", "DELETE FROM sec_notes WHERE body = 'with a file of alice'");
  Exec("sqlite", "DELETE FROM sec_users WHERE id = 33");
}

}  // namespace sitetest
