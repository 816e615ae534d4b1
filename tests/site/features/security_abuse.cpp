// Files and loads meant to sink the site, on the shared SQLite site: imports that would inflate,
// widen or malform, answered by the import report; exports beyond the site's bound, answered 429
// while every other page keeps answering.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

#include "site/sitefixture.h"
#include "support/testsupport.h"

namespace sitetest {

namespace {

// A zip made by Python's zipfile: each part a name and a Python expression of its bytes.
QByteArray Zip(const QTemporaryDir& dir, const QList<QPair<QString, QString>>& parts) {
  QString script = "import zipfile, sys\nz = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n";
  for (const auto& [name, bytes] : parts) script += "z.writestr('" + name + "', " + bytes + ")\n";
  script += "z.close()\n";
  const QString file = dir.filePath("made.zip");
  const Outcome o = RunProgram("python3", {"-c", script, file});
  EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
  return testsupport::ReadAll(file);
}

}  // namespace

TEST_F(SiteSqlite, SecurityAnswersEveryMalformedOrInflatedImportWithTheImportReport) {
  QTemporaryDir dir;
  const QString wide = QString("id") + QString(",c").repeated(200000) + "\n1" + QString(",x").repeated(200000) + "\n";
  struct Case {
    const char* what;
    QString file;
    QByteArray bytes;
    QString reason;
  } cases[] = {
      {"200,000 columns", "items.csv", wide.toUtf8(), "it has more than 1000 columns."},
      {"a row shorter than its header", "items.csv", "id,Item name\n300,Pear\n301\n", "row 3 has 1 values, its header 2."},
      {"a row longer than its header", "items.csv", "id,Item name\n300,Pear,extra\n", "row 2 has 3 values, its header 2."},
      {"a value of 10 MB", "items.csv", "id,Item name\n300," + QByteArray(10 * 1024 * 1024 - 64, 'x') + "\n",
       "row 2 holds a value longer than 32767 characters."},
      {"a quote left open", "items.csv", "id,Item name\n300,\"Pear\n", "a quote opened in row 2 is not closed."},
      {"no zip", "items.xlsx", "id,Item name\n300,Pear\n", "it is no Excel workbook (.xlsx)."},
      {"a sheet that unpacks to 200 MB", "items.xlsx",
       Zip(dir, {{"[Content_Types].xml", "b'<?xml version=\"1.0\"?><Types/>'"}, {"xl/worksheets/sheet1.xml", "b'<c>' + b'9' * (200 * 1024 * 1024)"}}),
       "it unpacks to more than 50 MB."},
      {"a document type", "items.xlsx",
       Zip(dir, {{"[Content_Types].xml", "b'<?xml version=\"1.0\"?><!DOCTYPE t [<!ENTITY a \"aaaa\">]><Types/>'"}}),
       "it holds a document type declaration."},
      {"a sheet that is no XML", "items.xlsx",
       Zip(dir, {{"[Content_Types].xml", "b'not xml at all <<<'"}, {"xl/workbook.xml", "b'\\x00\\x01 no xml'"}}), "items.xlsx"},
  };
  const QString count = "SELECT COUNT(*) FROM export_items WHERE id BETWEEN 300 AND 399";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Http http;
    http.Get(Url("/ExportItems"));
    QElapsedTimer t;
    t.start();
    const Response r = http.PostFiles(Url("/ExportItems?handler=Import"), {}, {{"upload", c.file, c.bytes}});
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_EQ(r.status, 200);
    const QString text = HtmlText(r.body);
    EXPECT_TRUE(text.contains("Nothing was imported:")) << text.left(3000).toStdString();
    EXPECT_TRUE(text.contains("The file cannot be read: " + c.reason)) << text.left(3000).toStdString();
    EXPECT_EQ(Value("sqlite", count), "0");
  }
  // A file within every bound is imported.
  Http http;
  http.Get(Url("/ExportItems"));
  const Response r = http.PostFiles(Url("/ExportItems?handler=Import"), {},
                                    {{"upload", "items.csv", "id,Item name,note\n300,Pear,\"a, \"\"b\"\"\"\n301,Plum,\n"}});
  EXPECT_TRUE(HtmlText(r.body).contains("2 record(s) imported.")) << HtmlText(r.body).left(3000).toStdString();
  EXPECT_EQ(Value("sqlite", "SELECT note FROM export_items WHERE id = 300"), "a, \"b\"");
  Exec("sqlite", "DELETE FROM export_items WHERE id BETWEEN 300 AND 399");
}

// Many exports of a long list at once: a few run, a few wait, the rest are answered 429 with
// Retry-After, and the login page keeps answering all the while.
TEST_F(SiteSqlite, SecurityBoundsConcurrentExportsAndKeepsOtherPagesAnswering) {
  Exec("sqlite", "WITH RECURSIVE n(i) AS (SELECT 10000 UNION ALL SELECT i + 1 FROM n WHERE i < 29999) "
                 "INSERT INTO export_items (id, name, amount, note) SELECT i, 'bulk ' || i, i / 10.0, 'a note of some length' FROM n");
  std::atomic<int> ok{0}, busy{0}, other{0}, retryAfter{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < 40; ++c)
    clients.emplace_back([&] {
      const Outcome o = RunProgram("curl", {"-s", "-o", "/dev/null", "-D", "-", "--max-time", "120", Url("/ExportItems?handler=Export&format=excel")});
      const QString status = o.out.section(' ', 1, 1);
      if (status == "200") ++ok;
      else if (status == "429") {
        ++busy;
        if (o.out.contains("Retry-After: 5")) ++retryAfter;
      } else ++other;
    });
  // While they run, the login page answers at once.
  QThread::msleep(300);
  long slowest = 0;
  for (int i = 0; i < 5; ++i) {
    QElapsedTimer t;
    t.start();
    Http http;
    EXPECT_EQ(http.Get(Url("/Login")).status, 200);
    slowest = std::max<long>(slowest, t.elapsed());
  }
  for (auto& t : clients) t.join();
  Exec("sqlite", "DELETE FROM export_items WHERE id BETWEEN 10000 AND 29999");
  EXPECT_LT(slowest, 3000);
  EXPECT_EQ(other.load(), 0);
  EXPECT_GE(ok.load(), 12) << "four running and eight waiting are served";
  EXPECT_GT(busy.load(), 0);
  EXPECT_EQ(retryAfter.load(), busy.load());
}

}  // namespace sitetest
