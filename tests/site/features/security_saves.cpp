// One save path on the shared sites: the edit page, the list's inline edit and its grid edit
// refuse a record changed since their form was read, and run the events before and after a save
// (sec_edits: the event before marks the body or cancels the save, the one after logs it).
#include <QRegularExpression>
#include <QUrl>
#include <functional>

#include "projectmodel/core/tpasswordhash.h"
#include "site/features/securitysupport.h"
#include "site/sitefixture.h"
#include "support/testsupport.h"

namespace sitetest {

namespace {

using Fields = QList<QPair<QString, QString>>;

QStringList Versions(const QString& html) {
  static const QRegularExpression version(R"re(name="(?:Version|EditVersions\[\d+\])" value="([0-9A-F]*)")re");
  QStringList found;
  for (auto m = version.globalMatch(html); m.hasNext();) found << m.next().captured(1);
  return found;
}

void SavesInlineAndInTheGridAsTheEditPageSaves(const QString& kind, const std::function<QString(const QString&)>& url,
                                               const std::function<QString()>& output) {
  Exec(kind, "UPDATE sec_edits SET body = CASE id WHEN 1 THEN 'one' ELSE 'two' END");
  const auto body = [&](int id) { return Value(kind, QString("SELECT body FROM sec_edits WHERE id = %1").arg(id)); };
  Http http;

  // The edit page, the inline edit and the grid edit: a form read before someone else's change
  // is refused with the edit page's words, the record left as the other change made it.
  const QString inlinePage = url("/SecEdits?handler=Edit&edit=" + QUrl::toPercentEncoding("k0=1"));
  struct Form {
    const char* name;
    QString page;
    std::function<Fields(const QString& body, const QStringList& versions)> fields;
  } forms[] = {
      {"edit page", url("/SecEdits/Edit?k0=1"),
       [](const QString& b, const QStringList& v) { return Fields{{"Item.Id", "1"}, {"Item.Body", b}, {"Version", v.value(0)}}; }},
      {"inline edit", inlinePage,
       [](const QString& b, const QStringList& v) {
         return Fields{{"edit", "k0=1"}, {"Item.Id", "1"}, {"Item.Body", b}, {"Version", v.value(0)}};
       }},
      {"grid edit", url("/SecEdits?handler=GridEdit"),
       [](const QString& b, const QStringList& v) {
         return Fields{{"EditKeys[0]", "k0=1"}, {"EditRows[0].Id", "1"}, {"EditRows[0].Body", b}, {"EditVersions[0]", v.value(0)},
                       {"EditKeys[1]", "k0=2"}, {"EditRows[1].Id", "2"}, {"EditRows[1].Body", "two by grid"}, {"EditVersions[1]", v.value(1)}};
       }},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.name);
    Exec(kind, "UPDATE sec_edits SET body = CASE id WHEN 1 THEN 'one' ELSE 'two' END");
    Response r = http.Get(f.page);
    ASSERT_EQ(r.status, 200) << r.body.left(2000).toStdString();
    const QStringList read = Versions(r.body);
    ASSERT_FALSE(read.isEmpty() || read[0].isEmpty()) << r.body.left(4000).toStdString();
    Exec(kind, "UPDATE sec_edits SET body = 'one by someone' WHERE id = 1");
    r = http.Post(f.page, f.fields("mine", read));
    ASSERT_EQ(r.status, 200) << r.body.left(2000).toStdString();
    EXPECT_TRUE(r.body.contains("was changed by someone else")) << r.body.left(4000).toStdString();
    EXPECT_EQ(body(1), "one by someone");
    EXPECT_EQ(body(2), "two") << "the grid's other row is not saved either";
    // The event before the save cancels it with its own message, whatever path posts it.
    const QStringList now = Versions(r.body);
    ASSERT_FALSE(now.isEmpty());
    EXPECT_NE(now[0], read[0]) << "the form is read again with the values now";
    r = http.Post(f.page, f.fields("refused", now));
    ASSERT_EQ(r.status, 200) << r.body.left(2000).toStdString();
    EXPECT_TRUE(r.body.contains("No body may say refused.")) << r.body.left(4000).toStdString();
    EXPECT_EQ(body(1), "one by someone");
    // Saved against the values now: the event before changes what is written, the one after runs.
    r = http.Post(f.page, f.fields("mine", now));
    ASSERT_EQ(r.status, 302) << r.body.left(4000).toStdString();
    EXPECT_EQ(body(1), "mine (was one by someone)");
    QString log;
    for (int i = 0; i < 20 && !log.contains("sec_edits saved: one by someone => mine (was one by someone)"); ++i) log = output();
    EXPECT_TRUE(log.contains("sec_edits saved: one by someone => mine (was one by someone)")) << log.right(2000).toStdString();
    if (QString(f.name) == "grid edit") {
      EXPECT_EQ(body(2), "two by grid (was two)");
    }
  }
  // A form without the version it was read with is refused too.
  http.Get(inlinePage);
  Response r = http.Post(inlinePage, {{"edit", "k0=1"}, {"Item.Id", "1"}, {"Item.Body", "unversioned"}});
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(r.body.contains("was changed by someone else"));
  EXPECT_EQ(body(1), "mine (was one by someone)");

  // Multi-update saves each chosen row the same way, all in one transaction: the event before
  // cancels them all or marks each, the one after runs for each.
  Exec(kind, "UPDATE sec_edits SET body = CASE id WHEN 1 THEN 'one' ELSE 'two' END");
  const Fields chosen = {{"sel", "k0=1"}, {"sel", "k0=2"}};
  const QString update = url("/SecEdits?handler=UpdateSelected");
  ASSERT_EQ(Submit(http, update, chosen).status, 200);
  r = http.Post(update, chosen + Fields{{"update", "1"}, {"chg", "Body"}, {"Item.Body", "refused"}});
  ASSERT_EQ(r.status, 200) << r.body.left(2000).toStdString();
  EXPECT_TRUE(r.body.contains("No body may say refused.")) << r.body.left(4000).toStdString();
  EXPECT_EQ(body(1), "one");
  EXPECT_EQ(body(2), "two");
  r = http.Post(update, chosen + Fields{{"update", "1"}, {"chg", "Body"}, {"Item.Body", "many"}});
  ASSERT_EQ(r.status, 302) << r.body.left(4000).toStdString();
  EXPECT_EQ(body(1), "many (was one)");
  EXPECT_EQ(body(2), "many (was two)");
  QString log;
  for (int i = 0; i < 20 && !log.contains("sec_edits saved: two => many (was two)"); ++i) log = output();
  EXPECT_TRUE(log.contains("sec_edits saved: one => many (was one)")) << log.right(2000).toStdString();
  EXPECT_TRUE(log.contains("sec_edits saved: two => many (was two)")) << log.right(2000).toStdString();
}

// A multi-update checks each chosen row as the edit page checks its record: a value another
// row holds (or one given to several rows) of a field that takes no value twice is refused with
// the edit page's words, every row left as it was; a kept change sets each row's auto-update value.
void MultiUpdatesThroughTheEditPagesCheck(const QString& kind, const std::function<QString(const QString&)>& url) {
  Exec(kind, "DELETE FROM sec_edits WHERE id NOT IN (1, 2)");
  Exec(kind, "UPDATE sec_edits SET body = CASE id WHEN 1 THEN 'one' ELSE 'two' END, code = CASE id WHEN 1 THEN 'A1' ELSE NULL END, touched = NULL");
  Exec(kind, "INSERT INTO sec_edits (id, body, code) VALUES (3, 'three', 'C3')");
  const auto rows = [&] { return Value(kind, "SELECT " + QString(kind == "sqlite" ? "group_concat(x, ';')" : "string_agg(x, ';')") +
                                             " FROM (SELECT id || ':' || body || ':' || COALESCE(code, '-') || ':' || COALESCE(touched, '-') AS x "
                                             "FROM sec_edits ORDER BY id) r"); };
  const QString before = rows();
  ASSERT_EQ(before, "1:one:A1:-;2:two:-:-;3:three:C3:-");
  const QString duplicate = "Another record already holds this code.";
  Http http;
  const QString update = url("/SecEdits?handler=UpdateSelected");
  // The edit page's own refusal, the words the multi-update must show.
  Response r = http.Get(url("/SecEdits/Edit?k0=2"));
  r = http.Post(url("/SecEdits/Edit?k0=2"), {{"Item.Id", "2"}, {"Item.Body", "two"}, {"Item.Code", "C3"}, {"Version", Versions(r.body).value(0)}});
  ASSERT_EQ(r.status, 200);
  ASSERT_TRUE(r.body.contains(duplicate)) << r.body.left(4000).toStdString();
  struct Case {
    const char* what;
    Fields selected;
    const char* code;
  } refused[] = {{"a code another row holds", {{"sel", "k0=1"}, {"sel", "k0=2"}}, "C3"},
                 {"the code of a row not chosen, to one row", {{"sel", "k0=2"}}, "A1"},
                 {"one new code for two rows", {{"sel", "k0=1"}, {"sel", "k0=2"}}, "Z9"}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Submit(http, update, c.selected).status, 200);
    r = http.Post(update, c.selected + Fields{{"update", "1"}, {"chg", "Code"}, {"Item.Code", c.code}, {"Item.Body", "ignored"}});
    ASSERT_EQ(r.status, 200) << r.body.left(2000).toStdString();
    EXPECT_TRUE(r.body.contains(duplicate)) << r.body.left(4000).toStdString();
    EXPECT_EQ(rows(), before);
  }
  // A code of its own for one row: taken, the row's auto-update value set, the other rows as they were.
  ASSERT_EQ(Submit(http, update, {{"sel", "k0=2"}}).status, 200);
  r = http.Post(update, {{"sel", "k0=2"}, {"update", "1"}, {"chg", "Code"}, {"Item.Code", "B2"}, {"Item.Body", "ignored"}});
  ASSERT_EQ(r.status, 302) << r.body.left(4000).toStdString();
  EXPECT_EQ(rows(), "1:one:A1:-;2:two (was two):B2:by a save;3:three:C3:-");
  // A field that may repeat, for both rows: each row saved and stamped, its code kept.
  ASSERT_EQ(Submit(http, update, {{"sel", "k0=1"}, {"sel", "k0=2"}}).status, 200);
  r = http.Post(update, {{"sel", "k0=1"}, {"sel", "k0=2"}, {"update", "1"}, {"chg", "Body"}, {"Item.Body", "both"}, {"Item.Code", "C3"}});
  ASSERT_EQ(r.status, 302) << r.body.left(4000).toStdString();
  EXPECT_EQ(rows(), "1:both (was one):A1:by a save;2:both (was two (was two)):B2:by a save;3:three:C3:-");
  Exec(kind, "DELETE FROM sec_edits WHERE id = 3");
  Exec(kind, "UPDATE sec_edits SET code = NULL, touched = NULL");
}

// A grid edit takes a file for each row under the row's own name, with the edit page's checks:
// a file on the second row lands on it alone, the first keeps its own, and /Files serves each
// with its row's rights.
void TakesAFileForEachRowOfTheGrid(const QString& kind, const std::function<QString(const QString&)>& url) {
  Exec(kind, "DELETE FROM sec_edits WHERE id NOT IN (1, 2)");
  Exec(kind, "UPDATE sec_edits SET body = CASE id WHEN 1 THEN 'one' ELSE 'two' END, code = NULL, att = NULL");
  const auto att = [&](int id) { return Value(kind, QString("SELECT att FROM sec_edits WHERE id = %1").arg(id)); };
  Http http;
  Response r = http.Get(url("/SecEdits/Edit?k0=1"));
  r = http.PostFiles(url("/SecEdits/Edit?k0=1"), {{"Item.Id", "1"}, {"Item.Body", "one"}, {"Version", Versions(r.body).value(0)}},
                     {{"Att_Upload", "first.txt", "the first row's file"}});
  ASSERT_EQ(r.status, 302) << r.body.left(4000).toStdString();
  const QString first = att(1);
  ASSERT_TRUE(first.endsWith("-first.txt")) << first.toStdString();
  const auto grid = [&](const QList<Http::Upload>& files) {
    const Response page = http.Get(url("/SecEdits?handler=GridEdit"));
    EXPECT_TRUE(page.body.contains(R"(name="EditRows[0].Att_Upload")") && page.body.contains(R"(name="EditRows[1].Att_Upload")") &&
                page.body.contains(R"(enctype="multipart/form-data")"))
        << page.body.left(6000).toStdString();
    const QStringList v = Versions(page.body);
    return http.PostFiles(url("/SecEdits?handler=GridEdit"),
                          {{"EditKeys[0]", "k0=1"}, {"EditRows[0].Id", "1"}, {"EditRows[0].Body", "one"}, {"EditVersions[0]", v.value(0)},
                           {"EditKeys[1]", "k0=2"}, {"EditRows[1].Id", "2"}, {"EditRows[1].Body", "two"}, {"EditVersions[1]", v.value(1)}},
                          files);
  };
  // A type the field does not take is refused with the edit page's words, no row changed.
  r = grid({{"EditRows[1].Att_Upload", "second.exe", "MZ"}});
  ASSERT_EQ(r.status, 200);
  EXPECT_TRUE(r.body.contains("takes only files of the types txt.")) << r.body.left(4000).toStdString();
  EXPECT_EQ(att(1), first);
  EXPECT_EQ(att(2), "");
  r = grid({{"EditRows[1].Att_Upload", "second.txt", "the second row's file"}});
  ASSERT_EQ(r.status, 302) << r.body.left(4000).toStdString();
  EXPECT_EQ(att(1), first);
  const QString second = att(2);
  ASSERT_TRUE(second.endsWith("-second.txt") && second != first) << second.toStdString();
  const auto file = [&](Http& h, int row, const QString& name) {
    return h.Get(url(QString("/Files?o=SecEdits&f=Att&k0=%1&n=").arg(row) + QUrl::toPercentEncoding(name)));
  };
  EXPECT_EQ(file(http, 1, first).body, "the first row's file");
  EXPECT_EQ(file(http, 2, second).body, "the second row's file");
  // Each file through its own row only, and to those who may view the rows.
  EXPECT_EQ(file(http, 1, second).status, 404);
  EXPECT_EQ(file(http, 2, first).status, 404);
  Exec(kind, "DELETE FROM sec_users WHERE id = 36");
  Exec(kind, "INSERT INTO sec_users (id, login, pwd, lvl, email, active) VALUES (36, 'gus', '" + passwordhash::Hash("Gus-Pw36") +
                 "', 6, 'gus@example.com', 1)");
  Http lister;
  ASSERT_EQ(LogIn(lister, url("/Login"), "gus", "Gus-Pw36").status, 302);
  EXPECT_EQ(file(lister, 2, second).status, 403);
  lister.Post(url("/Logout"), {});
  Exec(kind, "DELETE FROM sec_users WHERE id = 36");
  Exec(kind, "UPDATE sec_edits SET att = NULL");
}

}  // namespace

TEST_F(SiteSqlite, SecurityMultiUpdatesThroughTheEditPagesCheck) {
  MultiUpdatesThroughTheEditPagesCheck("sqlite", [](const QString& p) { return Url(p); });
}
TEST_F(SitePostgreSQL, SecurityMultiUpdatesThroughTheEditPagesCheck) {
  MultiUpdatesThroughTheEditPagesCheck("postgresql", [](const QString& p) { return Url(p); });
}
TEST_F(SiteSqlite, SecurityTakesAFileForEachRowOfTheGrid) {
  TakesAFileForEachRowOfTheGrid("sqlite", [](const QString& p) { return Url(p); });
}
TEST_F(SitePostgreSQL, SecurityTakesAFileForEachRowOfTheGrid) {
  TakesAFileForEachRowOfTheGrid("postgresql", [](const QString& p) { return Url(p); });
}

TEST_F(SiteSqlite, SecuritySavesInlineAndInTheGridAsTheEditPageSaves) {
  SavesInlineAndInTheGridAsTheEditPageSaves("sqlite", [](const QString& p) { return Url(p); }, [] { return Output(); });
}
TEST_F(SitePostgreSQL, SecuritySavesInlineAndInTheGridAsTheEditPageSaves) {
  SavesInlineAndInTheGridAsTheEditPageSaves("postgresql", [](const QString& p) { return Url(p); }, [] { return Output(); });
}

}  // namespace sitetest
