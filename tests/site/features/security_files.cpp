// Uploaded files on the shared sites: kept under App_Data under names no one guesses, and served
// only by /Files, to those who may view the row that holds the file.
#include <QFile>
#include <QRegularExpression>
#include <functional>

#include "projectmodel/core/tpasswordhash.h"
#include "site/features/securitysupport.h"
#include "site/sitefixture.h"
#include "support/testsupport.h"

namespace sitetest {

namespace {

void ServesFilesOnlyToThoseWhoMayViewTheirRow(const QString& kind, const std::function<QString(const QString&)>& url) {
  Exec(kind, "DELETE FROM sec_notes WHERE body LIKE 'with a file%'");
  Exec(kind, "DELETE FROM sec_users WHERE id = 32");
  Exec(kind, "INSERT INTO sec_users (id, login, pwd, lvl, email, active) VALUES (32, 'otto', '" + passwordhash::Hash("Otto-Pw32") +
                 "', 0, 'otto@example.com', 1)");
  // The sessions other tests left open count against the users' limit of two.
  Exec(kind, "UPDATE sec_users SET prof = NULL WHERE id IN (1, 2, 8)");
  Http bob, alice, otto, kim, anonymous;
  ASSERT_EQ(LogIn(bob, url("/Login"), "bob", "Bob-Pw2").status, 302);
  ASSERT_EQ(LogIn(alice, url("/Login"), "alice", "Alice-Pw1").status, 302);
  ASSERT_EQ(LogIn(otto, url("/Login"), "otto", "Otto-Pw32").status, 302);
  ASSERT_EQ(LogIn(kim, url("/Login"), "kim", "Kim-Pw8").status, 302);

  bob.Get(url("/SecNotes/Create"));
  Response r = bob.PostFiles(url("/SecNotes/Create"), {{"Item.Body", "with a file of bob"}}, {{"Att_Upload", "mine.txt", "bob's own words"}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  bob.Get(url("/SecNotes/Create"));
  r = bob.PostFiles(url("/SecNotes/Create"), {{"Item.Body", "with a file of bob, as a page"}},
                    {{"Att_Upload", "page.html", "<script>document.title = 'ran'</script>"}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  const QString id = Value(kind, "SELECT id FROM sec_notes WHERE body = 'with a file of bob'");
  const QString stored = Value(kind, "SELECT att FROM sec_notes WHERE id = " + id);
  ASSERT_TRUE(QRegularExpression("^[0-9a-f]{16}-mine\\.txt$").match(stored).hasMatch()) << stored.toStdString();
  // Kept under App_Data, in the project's upload folder, and not under wwwroot.
  EXPECT_EQ(testsupport::ReadAll(SiteDir(kind) + "/App_Data/uploads/" + stored), QByteArray("bob's own words"));
  EXPECT_FALSE(QFile::exists(SiteDir(kind) + "/wwwroot/uploads/" + stored));
  EXPECT_EQ(GetAs(anonymous, url("/uploads/" + stored)).status, "404");
  EXPECT_EQ(GetAs(anonymous, url("/App_Data/uploads/" + stored)).status, "404");

  // The view page links the file through /Files.
  const QString file = "/Files?o=SecNotes&f=Att&k0=" + id + "&n=" + stored;
  r = bob.Get(url("/SecNotes/Details?k0=" + id));
  EXPECT_TRUE(r.body.contains("href=\"" + QString(file).replace("&", "&amp;") + "\"")) << r.body.toStdString();
  EXPECT_TRUE(r.body.contains(">mine.txt</a>")) << "shown by its posted name";

  // bob, and alice above him, get it as an attachment of its type; otto (Default, not its owner)
  // finds no such file, kim (no right on the notes) is refused, a visitor is sent to log in.
  for (Http* who : {&bob, &alice}) {
    const Answer a = GetAs(*who, url(file));
    EXPECT_EQ(a.status, "200");
    EXPECT_EQ(a.body, QByteArray("bob's own words"));
    EXPECT_TRUE(a.headers.value("content-type").startsWith("text/plain")) << a.headers.value("content-type").toStdString();
    EXPECT_TRUE(a.headers.value("content-disposition").startsWith("attachment; filename=mine.txt"))
        << a.headers.value("content-disposition").toStdString();
    EXPECT_EQ(a.headers.value("x-content-type-options"), "nosniff");
  }
  EXPECT_EQ(GetAs(otto, url(file)).status, "404");
  EXPECT_EQ(GetAs(kim, url(file)).status, "403");
  const Answer visitor = GetAs(anonymous, url(file));
  EXPECT_EQ(visitor.status, "302");
  EXPECT_TRUE(visitor.headers.value("location").contains("/Login")) << visitor.headers.value("location").toStdString();

  // Only a file the row names, from its own folder.
  const QString page = Value(kind, "SELECT att FROM sec_notes WHERE body = 'with a file of bob, as a page'");
  for (const QString& other : {"/Files?o=SecNotes&f=Att&k0=" + id + "&n=" + page, "/Files?o=SecNotes&f=Att&k0=" + id + "&n=..%2F..%2FProgram.cs",
                               "/Files?o=SecNotes&f=Body&k0=" + id + "&n=" + stored, "/Files?o=SecUsers&f=Att&k0=" + id + "&n=" + stored}) {
    SCOPED_TRACE(other.toStdString());
    EXPECT_EQ(GetAs(bob, url(other)).status, "404");
  }
  // A page among the files is never run as one of the site.
  const QString pageId = Value(kind, "SELECT id FROM sec_notes WHERE body = 'with a file of bob, as a page'");
  const Answer html = GetAs(bob, url("/Files?o=SecNotes&f=Att&k0=" + pageId + "&n=" + page));
  EXPECT_EQ(html.status, "200");
  EXPECT_TRUE(html.headers.value("content-disposition").startsWith("attachment"));
  EXPECT_TRUE(html.headers.value("content-security-policy").contains("sandbox")) << html.headers.value("content-security-policy").toStdString();
  Exec(kind, "DELETE FROM sec_notes WHERE body LIKE 'with a file%'");
}

}  // namespace

TEST_F(SiteSqlite, SecurityServesAnUploadedFileOnlyToThoseWhoMayViewItsRow) {
  ServesFilesOnlyToThoseWhoMayViewTheirRow("sqlite", [](const QString& p) { return Url(p); });
}
TEST_F(SitePostgreSQL, SecurityServesAnUploadedFileOnlyToThoseWhoMayViewItsRow) {
  ServesFilesOnlyToThoseWhoMayViewTheirRow("postgresql", [](const QString& p) { return Url(p); });
}

}  // namespace sitetest
