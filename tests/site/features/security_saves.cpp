// One save path on the shared sites: the edit page, the list's inline edit and its grid edit
// refuse a record changed since their form was read, and run the events before and after a save
// (sec_edits: the event before marks the body or cancels the save, the one after logs it).
#include <QRegularExpression>
#include <QUrl>
#include <functional>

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

}  // namespace

TEST_F(SiteSqlite, SecuritySavesInlineAndInTheGridAsTheEditPageSaves) {
  SavesInlineAndInTheGridAsTheEditPageSaves("sqlite", [](const QString& p) { return Url(p); }, [] { return Output(); });
}
TEST_F(SitePostgreSQL, SecuritySavesInlineAndInTheGridAsTheEditPageSaves) {
  SavesInlineAndInTheGridAsTheEditPageSaves("postgresql", [](const QString& p) { return Url(p); }, [] { return Output(); });
}

}  // namespace sitetest
