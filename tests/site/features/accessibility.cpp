// The shared sites' pages against an automatic WCAG 2.1 A and AA audit: axe-core in headless
// Chromium over a page of every kind the sites have, each as loaded and with its links, buttons,
// fields and rows in each state a visitor puts them in.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <iostream>

#include "site/sitefixture.h"
#include "support/testsupport.h"

namespace sitetest {

namespace {

struct Page {
  const char* name;
  const char* path;
  int status = 200;
  const char* user = nullptr;
  const char* password = nullptr;
  // Markup of the project's own on the page, left out of the audit.
  const char* exclude = nullptr;
};

// A page of every kind: the SQLite site's own objects (its search page, the form with a control
// of every kind) where the servers' sites have none.
QList<Page> Pages(const QString& kind) {
  const bool sqlite = kind == "sqlite";
  QList<Page> pages = {
      {"home", "/"},
      {"list with a search, a sort and its second page", "/ListTasks?q=Task&sort=Title&dir=desc&p=2"},
      {"view", "/ListTasks/Details?k0=3"},
      // The controls' custom edit tag is the project's markup, not the template's.
      {"add", sqlite ? "/SiteControls/Create" : "/ListTasks/Create", 200, nullptr, nullptr, sqlite ? ".custom-edit" : nullptr},
      {"edit", "/ListTasks/Edit?k0=3"},
      {"delete", "/ListTasks/Delete?k0=3"},
      {"login", "/Login"},
      {"report", "/SalesSummary/Report"},
      {"chart", "/SalesSummary/SalesBars"},
      {"dashboard", "/SalesBoard/Report"},
      {"master/detail", "/MdTeams/Details?k0=L1&k1=A"},
      {"list of a logged-in user", "/SecNotes", 200, "alice", "Alice-Pw1"},
      {"403", "/SecNotes/Edit?k0=2", 403, "bob", "Bob-Pw2"},
  };
  if (sqlite) pages.insert(7, {"search", "/SrItems/Search"});
  return pages;
}

// The figures axe gives for one element, as "name: value" pairs.
QString Figures(const QJsonArray& data) {
  QStringList all;
  for (const QJsonValue& d : data) {
    if (!d.isObject()) {
      all << d.toVariant().toString();
      continue;
    }
    QStringList one;
    const QJsonObject o = d.toObject();
    for (auto i = o.begin(); i != o.end(); ++i)
      if (!i.value().isNull()) one << i.key() + ": " + i.value().toVariant().toString();
    all << one.join(", ");
  }
  return all.join("; ");
}

void PassesTheAudit(const QString& kind, const QString& site) {
  const QList<Page> pages = Pages(kind);
  QJsonArray asked;
  for (const Page& p : pages) {
    QJsonObject o{{"name", p.name}, {"path", p.path}};
    // The user's sessions of the other tests are ended: the site lets him have two at a time.
    if (p.user) Exec(kind, QString("UPDATE sec_users SET prof = NULL WHERE login = '%1'").arg(p.user));
    if (p.user) o["login"] = QJsonArray{p.user, p.password};
    if (p.exclude) o["exclude"] = QJsonArray{p.exclude};
    asked << o;
  }
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const Outcome r = RunProgram("node", {testsupport::SourceDir() + "/tests/fixtures/site/browser/axe-audit.js", site,
                                        dir.path() + "/profile", QString::fromUtf8(QJsonDocument(asked).toJson(QJsonDocument::Compact))},
                               {}, {}, 480000);
  ASSERT_TRUE(r.finished) << "the audit did not finish";
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonArray audited = QJsonDocument::fromJson(r.out.toUtf8()).array();
  ASSERT_EQ(audited.size(), pages.size()) << r.out.toStdString();
  for (qsizetype i = 0; i < pages.size(); ++i) {
    const Page& p = pages[i];
    const QJsonObject a = audited[i].toObject();
    SCOPED_TRACE(std::string(p.name) + " " + p.path);
    // The page itself was audited, not the login page it may have sent the browser to.
    EXPECT_EQ(a["status"].toInt(), p.status);
    EXPECT_EQ(a["url"].toString(), QString::fromUtf8(p.path));
    // Every page, the 403 answer too, is a page of the site's own that the audit reads.
    ASSERT_TRUE(a["ownPage"].toBool()) << a["status"].toInt() << " without a page of the site's own";
    const QJsonArray violations = a["violations"].toArray();
    int elements = 0;
    for (const QJsonValue& v : violations) elements += int(v["nodes"].toArray().size());
    std::cout << kind.toStdString() << " " << p.name << " (" << p.path << "): " << a["rules"].toInt() << " rules, "
              << a["applied"].toInt() << " applying, " << a["passed"].toArray().size() << " passed, "
              << a["incomplete"].toArray().size() << " for review, " << violations.size() << " violations on " << elements
              << " elements\n";
    // axe-core's WCAG A and AA rules, of which a page of text, links and a form meets a good part.
    EXPECT_GT(a["rules"].toInt(), 50);
    EXPECT_GE(a["passed"].toArray().size(), 10);
    for (const QJsonValue& v : violations) {
      QString text = QString("%1 (%2, %3): %4").arg(v["id"].toString(), v["impact"].toString(), v["state"].toString(), v["help"].toString());
      for (const QJsonValue& n : v["nodes"].toArray())
        text += "\n  " + n["target"].toString() + "  " + n["html"].toString().left(160) + "\n    " + Figures(n["data"].toArray()) +
                "\n    " + n["summary"].toString().replace('\n', ' ');
      ADD_FAILURE() << text.toStdString();
    }
  }
}

}  // namespace

TEST_F(SiteSqlite, PagesPassTheWcagAudit) { PassesTheAudit("sqlite", Url("")); }
TEST_F(SitePostgreSQL, PagesPassTheWcagAudit) { PassesTheAudit(Kind, Url("")); }
TEST_F(SiteMariaDB, PagesPassTheWcagAudit) { PassesTheAudit(Kind, Url("")); }

}  // namespace sitetest
