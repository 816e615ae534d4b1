// What the pages of the shared sites show a user by his rights: only the links and buttons his
// level allows, a refusal as a page of the site with a way back, and no code of a page before
// its right and its row's owner have passed.
#include <functional>

#include "site/features/securitysupport.h"
#include "site/sitefixture.h"
#include "support/testsupport.h"

namespace sitetest {

namespace {

void ShowsOnlyWhatTheRightsAllow(const QString& kind, const std::function<QString(const QString&)>& url) {
  // The sessions other tests left open count against the users' limit of two.
  Exec(kind, "UPDATE sec_users SET prof = NULL WHERE id IN (1, 2, 8)");
  Http bob, alice, kim;
  ASSERT_EQ(LogIn(bob, url("/Login"), "bob", "Bob-Pw2").status, 302);
  ASSERT_EQ(LogIn(alice, url("/Login"), "alice", "Alice-Pw1").status, 302);
  ASSERT_EQ(LogIn(kim, url("/Login"), "kim", "Kim-Pw8").status, 302);
  const auto offers = [](const QString& html, const char* page) { return html.contains(QString("href=\"/%1").arg(page)); };
  // bob (Default) may list, view and add his notes; alice (Editors) also edit and delete them.
  struct Case {
    Http* who;
    const char* name;
    const char* list;
    QMap<QString, bool> links;
  } cases[] = {
      {&bob, "bob", "/SecNotes", {{"SecNotes/Create", true}, {"SecNotes/Details?", true}, {"SecNotes/Edit?", false}, {"SecNotes/Delete?", false}}},
      {&alice, "alice", "/SecNotes", {{"SecNotes/Create", true}, {"SecNotes/Details?", true}, {"SecNotes/Edit?", true}, {"SecNotes/Delete?", true}}},
      // kim (Viewers) may only list the users.
      {&kim, "kim", "/SecUsers", {{"SecUsers/Create", false}, {"SecUsers/Details?", false}, {"SecUsers/Edit?", false}, {"SecUsers/Delete?", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Response r = c.who->Get(url(c.list));
    ASSERT_EQ(r.status, 200);
    ASSERT_FALSE(TableRows(r.body).isEmpty());
    for (auto it = c.links.begin(); it != c.links.end(); ++it)
      EXPECT_EQ(offers(r.body, it.key().toUtf8().constData()), it.value()) << it.key().toStdString();
  }

  // A refusal is a page of the site's layout, 403, with a way back to the page the user came from.
  const Response refused = bob.Get(url("/SecNotes/Edit?k0=2"));
  EXPECT_EQ(refused.status, 403);
  EXPECT_TRUE(HtmlText(refused.body).contains("Your account may not do this here.")) << refused.body.toStdString();
  EXPECT_TRUE(refused.body.contains("class=\"login-status\"")) << "in the site's layout";
  EXPECT_TRUE(refused.body.contains("href=\"/\"")) << "a way home";
  const Response posted = bob.Post(url("/SecNotes/Delete?k0=2"), {});
  EXPECT_EQ(posted.status, 403);
  EXPECT_TRUE(HtmlText(posted.body).contains("Your account may not do this here."));
  const Outcome own = RunProgram("curl", {"-s", "-H", "Referer: " + url("/SecNotes?p=1"), url("/Forbidden")});
  EXPECT_TRUE(own.out.contains("href=\"/SecNotes?p=1\"")) << own.out.toStdString();
  const Outcome foreign = RunProgram("curl", {"-s", "-H", "Referer: http://evil.test/SecNotes", url("/Forbidden")});
  EXPECT_FALSE(foreign.out.contains("evil.test"));

  // The page's server event runs only where its right and its row's owner have passed.
  struct Load {
    Http* who;
    const char* page;
    const char* status;
    bool runs;
  } loads[] = {
      {&bob, "/SecNotes/Edit?k0=2", "403", false},    // no edit right
      {&alice, "/SecNotes/Edit?k0=3", "404", false},  // carol's row is out of her reach
      {&alice, "/SecNotes/Edit?k0=1", "200", true},
      {&bob, "/SecNotes/Details?k0=1", "404", false},  // alice's row
      {&bob, "/SecNotes/Details?k0=2", "200", true},
  };
  for (const Load& l : loads) {
    SCOPED_TRACE(l.page);
    const Answer a = GetAs(*l.who, url(l.page));
    EXPECT_EQ(a.status, l.status);
    EXPECT_EQ(a.headers.value("x-page-load") == "ran", l.runs);
  }
  Http anonymous;
  EXPECT_FALSE(GetAs(anonymous, url("/SecNotes")).headers.contains("x-page-load"));
}

}  // namespace

TEST_F(SiteSqlite, SecurityShowsOnlyWhatTheRightsAllowAndRefusesInTheSitesLayoutBeforeAnyCodeRuns) {
  ShowsOnlyWhatTheRightsAllow("sqlite", [](const QString& p) { return Url(p); });
}
TEST_F(SiteMariaDB, SecurityShowsOnlyWhatTheRightsAllowAndRefusesInTheSitesLayoutBeforeAnyCodeRuns) {
  ShowsOnlyWhatTheRightsAllow("mysql", [](const QString& p) { return Url(p); });
}

}  // namespace sitetest
