// Exports, print, import, e-mail and the audit trail on the shared sites: the setup step and the tests.
#include <QDir>
#include <QElapsedTimer>
#include <functional>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include "site/sitefixture.h"
#include "support/testsupport.h"

namespace sitetest {

namespace {

const char* kItems = "export_items";
const char* kAudit = "audit_trail";
const char* kChosen = "export_chosen";
const char* kPython = "/usr/bin/python3";

QString Fixture(const QString& name) { return testsupport::SourceDir() + "/tests/fixtures/site/exports/" + name; }

// The items: a formula, a comma and quotes, a line break, a leading "@" and a letter beyond ASCII.
const char* kRows =
    "(1, 'Apple', 1.5, '=1+1', 's1'), (2, 'Apricot, dried', 2.25, 'say \"hi\"', 's2'), "
    "(3, 'Banana', 3, 'line1' || char(10) || 'line2', 's3'), (4, 'Grape', -4, '@home', 's4'), (5, 'Kiwi', 5, 'plain', 's5')";

}  // namespace

QStringList ExportsTables(const QString& kind) {
  QString rows = kRows;
  if (kind == "sqlite") {
    Exec(kind, "CREATE TABLE export_items (id INT NOT NULL PRIMARY KEY, name TEXT NOT NULL, amount REAL, note TEXT, secret TEXT)");
    Exec(kind, R"(CREATE TABLE audit_trail (Id INTEGER PRIMARY KEY AUTOINCREMENT, DateTime TEXT NOT NULL, Script TEXT, User TEXT,
                  Action TEXT, "Table" TEXT, Field TEXT, KeyValue TEXT, OldValue TEXT, NewValue TEXT))");
  } else {
    rows.replace("'line1' || char(10) || 'line2'", kind == "postgresql" ? "E'line1\\nline2'" : "'line1\\nline2'");
    if (kind == "mysql") rows.replace("'say \"hi\"'", "'say \\\"hi\\\"'");
    Exec(kind, "DROP TABLE IF EXISTS export_items");
    Exec(kind, "DROP TABLE IF EXISTS audit_trail");
    Exec(kind, "CREATE TABLE export_items (id INTEGER PRIMARY KEY, name VARCHAR(100) NOT NULL, amount NUMERIC(10,2), note TEXT, secret TEXT)");
    // As the program creates it: PostgreSQL's names in lower case.
    if (kind == "postgresql")
      Exec(kind, R"(CREATE TABLE audit_trail (id SERIAL PRIMARY KEY, datetime TIMESTAMP NOT NULL, script VARCHAR(255),
                    "user" VARCHAR(255), action VARCHAR(255), "table" VARCHAR(255), field VARCHAR(255), keyvalue TEXT,
                    oldvalue TEXT, newvalue TEXT))");
    else
      // Two columns under names of the user's own, which the project's settings give.
      Exec(kind, R"(CREATE TABLE audit_trail (Id INT AUTO_INCREMENT PRIMARY KEY, WhenDone DATETIME NOT NULL, PageName VARCHAR(255),
                    User VARCHAR(255), Action VARCHAR(255), `Table` VARCHAR(255), Field VARCHAR(255), KeyValue TEXT,
                    OldValue TEXT, NewValue TEXT))");
  }
  Exec(kind, QString("INSERT INTO export_items VALUES ") + rows);
  if (kind != "sqlite") Exec(kind, "DROP TABLE IF EXISTS export_chosen");
  Exec(kind, "CREATE TABLE export_chosen (id INTEGER PRIMARY KEY, name VARCHAR(40) NOT NULL)");
  Exec(kind, "INSERT INTO export_chosen VALUES (1, 'one'), (2, 'two'), (3, 'three'), (4, 'four'), (5, 'five')");
  // A date and a looked-up shelf (export_chosen's names).
  if (kind != "sqlite") Exec(kind, "DROP TABLE IF EXISTS export_dated");
  Exec(kind, "CREATE TABLE export_dated (id INTEGER PRIMARY KEY, made DATE, shelf INTEGER)");
  Exec(kind, "INSERT INTO export_dated VALUES (1, '1996-07-04', 3), (2, '2001-12-25', 2), (3, NULL, NULL)");
  return {kItems, kAudit, kChosen, "export_dated"};
}

void SetUpExports(const QString& kind, TModel& model) {
  // The name may not be NULL and its validation demands a value: an import row without one is refused.
  Set(model, "export_items", "name", FldP_ValidateRequired, true);
  const auto project = model.Project();
  project->Store(PrjP_AuditTrailToDb, true);
  project->Store(PrjP_AuditTrailTable, kAudit);
  if (kind == "mysql") {
    model.SetSetting("AuditTrailDateTime", "WhenDone");
    model.SetSetting("audittrailscript", "PageName");
  }
  ASSERT_TRUE(model.AddExtension("PDF Export", "pdfexport.js", "pdfexport.xml")) << model.LastError().toStdString();
  project->Extensions().Find("PDF Export")->Store(ExtP_Enabled, true);
  for (int p : {TblP_ExportPrint, TblP_ExportCSV, TblP_ExportHTML, TblP_ExportExcel, TblP_ExportWord, TblP_ExportXML,
                TblP_ExportPDF, TblP_ExportEmail, TblP_ViewPageExport, TblP_Import, TblP_AuditTrail})
    SetObject(model, kItems, p, true);
  SetObject(model, kItems, TblP_UseGlobalTableOptions, false);
  // Rows chosen in the list are what this table exports.
  SetObject(model, kChosen, TblP_UseGlobalTableOptions, false);
  SetObject(model, kChosen, TblP_ExportCSV, true);
  SetObject(model, kChosen, TblP_ListPageExport, true);
  SetObject(model, kChosen, TblP_ExportType, "SELECTED");
  SetObject(model, kItems, TblP_ExportType, "ALL");
  Set(model, kItems, "secret", FldP_Export, false);
  SetObject(model, "export_dated", TblP_UseGlobalTableOptions, false);
  for (int p : {TblP_ExportCSV, TblP_ExportXML, TblP_ExportExcel, TblP_ExportHTML, TblP_ExportWord, TblP_ExportPDF})
    SetObject(model, "export_dated", p, true);
  for (const auto& [field, caption] : {std::pair{"id", "No"}, {"made", "Made"}, {"shelf", "Shelf"}}) Set(model, "export_dated", field, FldP_Caption, caption);
  Set(model, "export_dated", "shelf", FldP_EditTag, "SELECT");
  Set(model, "export_dated", "shelf", FldP_LookupSource, "Table");
  Set(model, "export_dated", "shelf", FldP_LinkTable, "export_chosen");
  Set(model, "export_dated", "shelf", FldP_LinkFld, "id");
  Set(model, "export_dated", "shelf", FldP_LinkDispFld, "name");
  for (const auto& [field, caption] : {std::pair{"id", "Id"}, {"name", "Item name"}, {"amount", "Amount"}, {"note", "Note"}})
    Set(model, kItems, field, FldP_Caption, caption);
  if (kind != "sqlite") return;
  // Mail on the SQLite site: to a listener the tests start on this port.
  project->Store(PrjP_SMTPServer, "127.0.0.1");
  project->Store(PrjP_SMTPServerPort, qint64(FreePort()));
  project->Store(PrjP_FromEmail, "site@example.com");
  project->Store(PrjP_ToEmail, "office@example.com");
  for (int p : {TblP_EmailOnAdd, TblP_EmailOnEdit, TblP_EmailOnDelete}) SetObject(model, kItems, p, true);
}

namespace {

// The rows of a query, each cell as text.
QList<QStringList> Rows(const QString& kind, const QString& sql) {
  QSqlQuery q(Connect(kind));
  EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
  QList<QStringList> rows;
  while (q.next()) {
    QStringList row;
    for (int i = 0; i < q.record().count(); ++i) row << q.value(i).toString();
    rows << row;
  }
  return rows;
}

// A file of the site downloaded as it comes (curl keeps its bytes).
QByteArray Download(const QString& url, const QString& file, long* status = nullptr) {
  const Outcome o = RunProgram("curl", {"-s", "-o", file, "-w", "%{http_code}", url}, {}, {}, 120000);
  if (status) *status = o.out.toLong();
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The rows a real reader finds in an exported file, the captions first.
QList<QStringList> ReadBack(const QString& format, const QString& file) {
  const Outcome o = RunProgram(kPython, {Fixture("read_export.py"), format, file}, {}, {}, 120000);
  EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
  QList<QStringList> rows;
  for (const QJsonValue& r : QJsonDocument::fromJson(o.out.toUtf8()).array()) {
    QStringList row;
    for (const QJsonValue& c : r.toArray()) row << (c.isArray() ? c.toArray()[0].toString() : c.toString());
    rows << row;
  }
  return rows;
}

// An item's values as the site shows them, in the export's columns.
QList<QStringList> Items(const QString& kind, const QString& where, const QString& order = "id") {
  QList<QStringList> rows = Rows(kind, "SELECT id, name, amount, note FROM export_items " + where + " ORDER BY " + order);
  for (QStringList& r : rows) r[2] = QString::number(r[2].toDouble());
  return rows;
}
QList<QStringList> Normalised(QList<QStringList> rows) {
  for (int i = 1; i < rows.size(); ++i)
    if (rows[i].size() > 2) rows[i][2] = QString::number(rows[i][2].toDouble());
  return rows;
}

const QStringList kCaptions = {"Id", "Item name", "Amount", "Note"};

// The edit of an item leaves its old and new name in the audit-trail table, with the key; the
// delete one row per field with its old value.
void ExpectsAuditTrail(const QString& kind, const std::function<QString(const QString&)>& url, const QString& quote) {
  const auto col = [&](const char* name) {
    const QString n = kind == "postgresql" ? QString(name).toLower() : QString(name);
    return quote + n + quote;
  };
  Exec(kind, "INSERT INTO export_items (id, name, amount, note) VALUES (70, 'Before', 1, 'n')");
  Http http;
  Response r = Submit(http, url("/ExportItems/Edit?k0=70"),
                      {{"Item.Id", "70"}, {"Item.Name", "After"}, {"Item.Amount", "1"}, {"Item.Note", "n"}, {"Item.Secret", ""}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  const QString edit = QString("SELECT %1, %2, %3, %4, %5 FROM audit_trail WHERE %6 = 'edit' AND %7 = '70'")
                           .arg(col("Field"), col("OldValue"), col("NewValue"), col("Table"), col("User"), col("Action"), col("KeyValue"));
  EXPECT_EQ(Rows(kind, edit), (QList<QStringList>{{"name", "Before", "After", "export_items", "-1"}}));
  http.Get(url("/ExportItems/Delete?k0=70"));
  r = http.Post(url("/ExportItems/Delete?k0=70"), {});
  ASSERT_EQ(r.status, 302);
  const QList<QStringList> deleted =
      Rows(kind, QString("SELECT %1, %2 FROM audit_trail WHERE %3 = 'delete' AND %4 = '70' AND %1 <> 'amount' ORDER BY %1")
                     .arg(col("Field"), col("OldValue"), col("Action"), col("KeyValue")));
  EXPECT_EQ(deleted, (QList<QStringList>{{"id", "70"}, {"name", "After"}, {"note", "n"}}));
}


}  // namespace

// Each format read back by a real reader holds the captions and the rows of the list's search,
// without the field that is not exported; a formula stays text in the CSV and the .xlsx.
TEST_F(SiteSqlite, ExportsReadBackAsTheListsSearchFindsThem) {
  QTemporaryDir dir;
  const QString search = "/ExportItems?handler=Export&q=ap&format=";
  const QList<QStringList> found = Items("sqlite", "WHERE id IN (1, 2, 4)");
  ASSERT_EQ(found.size(), 3);
  // The CSV keeps a text a spreadsheet would run behind an apostrophe.
  QList<QStringList> guarded = found;
  guarded[0][3] = "'=1+1";
  guarded[2][3] = "'@home";
  for (const auto& [format, file] : {std::pair{"csv", "x.csv"}, {"excel", "x.xlsx"}, {"word", "x.docx"}, {"xml", "x.xml"}, {"html", "x.html"}}) {
    SCOPED_TRACE(format);
    long status = 0;
    Download(Url(search + format), dir.filePath(file), &status);
    ASSERT_EQ(status, 200);
    EXPECT_EQ(Normalised(ReadBack(format, dir.filePath(file))), QList<QStringList>{kCaptions} + (QString(format) == "csv" ? guarded : found));
  }
  const QByteArray csv = Download(Url(search + "csv"), dir.filePath("raw.csv"));
  EXPECT_TRUE(csv.contains("\r\n1,Apple,1.5,\"'=1+1\"\r\n")) << csv.toStdString();
  EXPECT_TRUE(csv.contains("\"Apricot, dried\",2.25,\"say \"\"hi\"\"\"\r\n")) << csv.toStdString();
  EXPECT_FALSE(csv.contains("s1"));
  const Outcome xlsx = RunProgram(kPython, {Fixture("read_export.py"), "excel", dir.filePath("x.xlsx")});
  EXPECT_TRUE(xlsx.out.contains(R"(["=1+1", "s"])")) << xlsx.out.toStdString();

  Download(Url(search + "pdf"), dir.filePath("pdf"));
  const Outcome pdf = RunProgram("pdftotext", {"-layout", dir.filePath("pdf"), "-"});
  ASSERT_EQ(pdf.exitCode, 0) << pdf.err.toStdString();
  for (const char* shown : {"Item name", "Apple", "Apricot, dried", "Grape", "@home"}) EXPECT_TRUE(pdf.out.contains(shown)) << shown;
  for (const char* left : {"Banana", "Kiwi", "s1"}) EXPECT_FALSE(pdf.out.contains(left)) << left;

  // The list's sort, and one record from its view page.
  Download(Url("/ExportItems?handler=Export&format=csv&sort=Name&dir=desc"), dir.filePath("sorted"));
  QList<QStringList> sorted = Normalised(ReadBack("csv", dir.filePath("sorted")));
  sorted.removeFirst();
  const QStringList mine = {"Kiwi", "Grape", "Banana", "Apricot, dried", "Apple"};
  QStringList names;
  for (const QStringList& r : sorted)
    if (mine.contains(r[1])) names << r[1];
  EXPECT_EQ(names, mine);
  Download(Url("/ExportItems/Details?handler=Export&format=xml&k0=3"), dir.filePath("one.xml"));
  EXPECT_EQ(Normalised(ReadBack("xml", dir.filePath("one.xml"))), QList<QStringList>{kCaptions} + Items("sqlite", "WHERE id = 3"));

  long status = 0;
  Download(Url("/ExportItems?handler=Export&format=docx"), dir.filePath("none"), &status);
  EXPECT_EQ(status, 404);
  const QString print = Http().Get(Url("/ExportItems?handler=Export&format=print&q=say")).body;
  EXPECT_TRUE(print.contains("<td>say &quot;hi&quot;</td>") || print.contains("<td>say &#x22;hi&#x22;</td>")) << print.toStdString();
  EXPECT_FALSE(print.contains("site-menu"));
}

// Two thousand rows, more than the writers hold before they write: every row of the CSV and the
// .xlsx reads back as the database holds it, texts with XML's special characters, a space at
// either end, a tab and letters beyond ASCII among them.
TEST_F(SiteSqlite, LargeExportsReadBackRowForRow) {
  Exec("sqlite", "INSERT INTO export_items (id, name, amount, note) WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 2999) "
                 "SELECT i, 'Bulk ' || i, i * 0.5, CASE i % 5 WHEN 0 THEN ' a & b <c> ''d'' \"e\"' WHEN 1 THEN 'trailing ' WHEN 2 THEN 'tab' || char(9) || 'in' "
                 "WHEN 3 THEN 'ünï ß €' ELSE NULL END FROM n");
  struct Cleanup {
    ~Cleanup() { Exec("sqlite", "DELETE FROM export_items WHERE id BETWEEN 1000 AND 2999"); }
  } cleanup;
  const QList<QStringList> stored = Items("sqlite", "WHERE id BETWEEN 1000 AND 2999");
  ASSERT_EQ(stored.size(), 2000);
  QTemporaryDir dir;
  for (const auto& [format, file] : {std::pair{"csv", "bulk.csv"}, {"excel", "bulk.xlsx"}}) {
    SCOPED_TRACE(format);
    long status = 0;
    Download(Url(QString("/ExportItems?handler=Export&q=Bulk&sort=Id&format=") + format), dir.filePath(file), &status);
    ASSERT_EQ(status, 200);
    EXPECT_EQ(Normalised(ReadBack(format, dir.filePath(file))), QList<QStringList>{kCaptions} + stored);
  }
}

// A SQLite column holds each cell in a storage class of its own, whatever the column's type: a
// cell is written as its own value reads, a real in its shortest round-trip form (not SQLite's
// text of it), a text as its characters (a formula guarded, one that is no valid UTF-8 with the
// replacement character where its bad bytes were), in any language of the request; a date
// column's text as a date where it reads as one, a looked-up column's values by their display
// texts where they have one.
TEST_F(SiteSqlite, CsvExportHoldsEachCellAsItsStorageClassGivesIt) {
  Exec("sqlite", "INSERT INTO export_items (id, name, amount, note) VALUES (9001, 'Mixed 1', 0.1 + 0.2, 'a' || char(0) || 'b'), "
                 "(9002.5, 'Mixed 2', 1e20, CAST(X'41C328' AS TEXT)), (9003, 'Mixed 3', 9e999, '€ \"q\"'), "
                 "(9004, 'Mixed 4', '-5 apples', '+1'), (9005, 'Mixed 5', 3.0, ''), ('k9', 'Mixed 6', NULL, NULL)");
  Exec("sqlite", "INSERT INTO export_dated VALUES (9101, 20200101, 2.5), (9102, 'soon', 'x'), (9103, '2001-12-25 13:45:07', 2)");
  struct Cleanup {
    ~Cleanup() {
      Exec("sqlite", "DELETE FROM export_items WHERE name LIKE 'Mixed %'");
      Exec("sqlite", "DELETE FROM export_dated WHERE id > 9000");
    }
  } cleanup;
  const QByteArray items = QByteArray("\xEF\xBB\xBFId,Item name,Amount,Note\r\n9001,Mixed 1,0.30000000000000004,a") + '\0' +
                           "b\r\n"
                           "9002.5,Mixed 2,1E+20,A\xEF\xBF\xBD(\r\n"
                           "9003,Mixed 3,Infinity,\"\xE2\x82\xAC \"\"q\"\"\"\r\n"
                           "9004,Mixed 4,\"'-5 apples\",\"'+1\"\r\n"
                           "9005,Mixed 5,3,\r\n"
                           "k9,Mixed 6,,\r\n";
  const QByteArray dated = "\r\n9101,20200101,2.5\r\n9102,soon,x\r\n9103,2001-12-25,two\r\n";
  QTemporaryDir dir;
  for (const char* lang : {"", "&lang=de-DE"}) {
    SCOPED_TRACE(lang);
    long status = 0;
    const QByteArray csv = Download(Url(QString("/ExportItems?handler=Export&format=csv&q=Mixed&sort=Id") + lang), dir.filePath("mixed.csv"), &status);
    ASSERT_EQ(status, 200);
    EXPECT_EQ(csv, items);
    const QByteArray shelves = Download(Url(QString("/ExportDated?handler=Export&format=csv&sort=Id") + lang), dir.filePath("dated.csv"), &status);
    ASSERT_EQ(status, 200);
    EXPECT_TRUE(shelves.endsWith(dated)) << shelves.toStdString();
  }
}

// An export holds what the list shows: a looked-up value by its display text. Dates: ISO 8601 in
// CSV and XML, date cells in the .xlsx, the culture of the request in HTML, Word and PDF.
void ExpectsExportsAsTheListShows(const QString& kind, const std::function<QString(const QString&)>& url) {
  const Response list = Http().Get(url("/ExportDated"));
  ASSERT_EQ(list.status, 200);
  EXPECT_TRUE(list.body.contains(">three<")) << "the list shows the shelf by its name";
  QTemporaryDir dir;
  const QStringList captions = {"No", "Made", "Shelf"};
  const auto rows = [&](const QString& first, const QString& second) {
    return QList<QStringList>{captions, {"1", first, "three"}, {"2", second, "two"}, {"3", "", ""}};
  };
  // The SQLite site speaks German too.
  const bool german = kind == "sqlite";
  const char* lang = german ? "&lang=de-DE" : "";
  const QString first = german ? "04.07.1996" : "7/4/1996", second = german ? "25.12.2001" : "12/25/2001";
  const struct {
    const char *format, *query;
    QList<QStringList> read;
  } cases[] = {
      {"csv", "", rows("1996-07-04", "2001-12-25")},
      {"xml", "", rows("1996-07-04", "2001-12-25")},
      {"html", "", rows("7/4/1996", "12/25/2001")},
      {"html", lang, rows(first, second)},
      {"word", lang, rows(first, second)},
      {"excel", "", rows("1996-07-04 00:00:00", "2001-12-25 00:00:00")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + c.query);
    // The readers know a file by its extension.
    const QString file = dir.filePath(QString("dated.") + (QString(c.format) == "excel" ? "xlsx" : QString(c.format) == "word" ? "docx" : c.format));
    long status = 0;
    Download(url(QString("/ExportDated?handler=Export&sort=Id&format=") + c.format + c.query), file, &status);
    ASSERT_EQ(status, 200);
    EXPECT_EQ(ReadBack(c.format, file), c.read);
  }
  // Real date cells in the .xlsx, the name a text cell.
  const Outcome xlsx = RunProgram(kPython, {Fixture("read_export.py"), "excel", dir.filePath("dated.xlsx")});
  EXPECT_TRUE(xlsx.out.contains(R"(["1996-07-04 00:00:00", "d"])")) << xlsx.out.toStdString();
  EXPECT_TRUE(xlsx.out.contains(R"(["three", "s"])")) << xlsx.out.toStdString();
  Download(url(QString("/ExportDated?handler=Export&format=pdf") + lang), dir.filePath("dated.pdf"));
  const Outcome pdf = RunProgram("pdftotext", {"-layout", dir.filePath("dated.pdf"), "-"});
  ASSERT_EQ(pdf.exitCode, 0) << pdf.err.toStdString();
  for (const QString& shown : {first, second, QString("three")}) EXPECT_TRUE(pdf.out.contains(shown)) << shown.toStdString() << "\n" << pdf.out.toStdString();
  EXPECT_FALSE(pdf.out.contains("1996-07-04"));
}

TEST_F(SiteSqlite, ExportsHoldWhatTheListShows) { ExpectsExportsAsTheListShows(Kind, [](const QString& p) { return Url(p); }); }
TEST_F(SitePostgreSQL, ExportsHoldWhatTheListShows) { ExpectsExportsAsTheListShows(Kind, [](const QString& p) { return Url(p); }); }
TEST_F(SiteMariaDB, ExportsHoldWhatTheListShows) { ExpectsExportsAsTheListShows(Kind, [](const QString& p) { return Url(p); }); }

// A CSV with one bad row stores nothing and names the row; without it every row is stored.
// "Selected records": the list's boxes choose the rows, the export takes those alone in the
// list's order; a forged or missing choice exports nothing.
void ExpectsChosenRowsExported(const std::function<QString(const QString&)>& url) {
  Http http;
  const Response list = http.Get(url("/ExportChosen"));
  ASSERT_EQ(list.status, 200);
  EXPECT_EQ(list.body.count("name=\"sel\""), 5);
  static const QRegularExpression button(R"re(<button type="submit" form="selection"[^>]*data-export="csv"[^>]*formaction="/ExportChosen\?[^"]*handler=ExportSelected)re");
  EXPECT_TRUE(button.match(list.body).hasMatch()) << list.body.toStdString();
  const Response csv = http.Post(url("/ExportChosen?handler=ExportSelected&format=csv"), {{"sel", "k0=4"}, {"sel", "k0=2"}, {"sel", "k0=4"}});
  ASSERT_EQ(csv.status, 200);
  QStringList lines = csv.body.split("\r\n", Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3) << csv.body.toStdString();
  EXPECT_EQ(lines.mid(1), (QStringList{"2,two", "4,four"}));
  for (const QList<QPair<QString, QString>>& forged : {QList<QPair<QString, QString>>{{"sel", "k0=1 OR 1=1"}}, {{"sel", "k0=1) OR (1=1"}}, {}}) {
    http.Get(url("/ExportChosen"));
    const Response r = http.Post(url("/ExportChosen?handler=ExportSelected&format=csv"), forged);
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.body.contains("No records selected.")) << r.body.left(400).toStdString();
    EXPECT_FALSE(r.body.contains("1,one")) << r.body.left(400).toStdString();
  }
  // Without its token the post is refused.
  EXPECT_EQ(http.Post(url("/ExportChosen?handler=ExportSelected&format=csv"), {{"sel", "k0=1"}}, false).status, 400);
}

TEST_F(SiteSqlite, SelectedRecordsExportTheRowsChosenInTheList) {
  ExpectsChosenRowsExported([](const QString& p) { return Url(p); });
}
TEST_F(SitePostgreSQL, SelectedRecordsExportTheRowsChosenInTheList) {
  ExpectsChosenRowsExported([](const QString& p) { return Url(p); });
}

TEST_F(SiteSqlite, ImportStoresEveryRowOrNone) {
  QTemporaryDir dir;
  const auto import = [&](const QByteArray& csv) {
    const QString file = dir.filePath("items.csv");
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(csv);
    f.close();
    const QString cookies = dir.filePath("cookies");
    // The form's token and its cookie, then the upload as the browser sends it.
    RunProgram("curl", {"-s", "-c", cookies, "-o", dir.filePath("page"), Url("/ExportItems")});
    QFile page(dir.filePath("page"));
    page.open(QIODevice::ReadOnly);
    const QString html = QString::fromUtf8(page.readAll());
    const QRegularExpression token(R"re(name="__RequestVerificationToken" type="hidden" value="([^"]+)")re");
    const QString value = token.match(html).captured(1);
    EXPECT_FALSE(value.isEmpty());
    return RunProgram("curl", {"-s", "-b", cookies, "-F", "upload=@" + file + ";type=text/csv", "-F", "__RequestVerificationToken=" + value,
                               Url("/ExportItems?handler=Import")})
        .out;
  };
  const QString count = "SELECT COUNT(*) FROM export_items WHERE id BETWEEN 100 AND 199";
  QString report = HtmlText(import("id,Item name,amount,note\n100,Pear,1.5,fresh\n101,Plum,many,ripe\n102,,2,\"a, b\"\n"));
  EXPECT_EQ(Value("sqlite", count), "0");
  EXPECT_TRUE(report.contains("Row 3: Amount: \"many\" is not a valid value.")) << report.toStdString();
  EXPECT_TRUE(report.contains("Row 4: Item name: Item name is required.")) << report.toStdString();
  EXPECT_FALSE(report.contains("Row 2"));

  report = HtmlText(import("id,Item name,amount,note\n100,Pear,1.5,fresh\n102,Quince,2,\"a, b\"\n"));
  EXPECT_TRUE(report.contains("2 record(s) imported.")) << report.toStdString();
  EXPECT_EQ(Rows("sqlite", "SELECT id, name, amount, note FROM export_items WHERE id BETWEEN 100 AND 199 ORDER BY id"),
            (QList<QStringList>{{"100", "Pear", "1.5", "fresh"}, {"102", "Quince", "2", "a, b"}}));

  // A key taken already: the database refuses the row, and the rows before it go too.
  report = HtmlText(import("id,Item name\n103,Fig\n100,Again\n"));
  EXPECT_TRUE(report.contains("Row 3")) << report.toStdString();
  EXPECT_EQ(Value("sqlite", count), "2");
  report = HtmlText(import("id,Item name,colour\n104,Lime,green\n"));
  EXPECT_TRUE(report.contains("The column \"colour\" names no field.")) << report.toStdString();
  Exec("sqlite", "DELETE FROM export_items WHERE id BETWEEN 100 AND 199");
}

// The listener receives the add, edit and delete messages; with the port closed the change is
// stored all the same.
TEST_F(SiteSqlite, MailOnChangesNeverHoldsThemBack) {
  const QJsonObject settings = QJsonDocument::fromJson(testsupport::ReadAll(SiteDir("sqlite") + "/appsettings.json")).object();
  const int port = settings["Smtp"].toObject()["Port"].toInt();
  ASSERT_GT(port, 0);
  // The password only by the variable the component names after the project.
  EXPECT_FALSE(settings["Smtp"].toObject().contains("Password"));
  EXPECT_EQ(settings["Smtp"].toObject()["PasswordVariable"].toString(), "DEMO_SMTP_PASSWORD");
  Http http;
  Response r = Submit(http, Url("/ExportItems/Create"), {{"Item.Id", "80"}, {"Item.Name", "Unsent"}, {"Item.Amount", "1"}});
  ASSERT_EQ(r.status, 302) << r.body.toStdString();
  EXPECT_EQ(Value("sqlite", "SELECT name FROM export_items WHERE id = 80"), "Unsent");

  QTemporaryDir dir;
  SmtpListener listener(port, dir.path());
  r = Submit(http, Url("/ExportItems/Create"), {{"Item.Id", "81"}, {"Item.Name", "Mailed"}, {"Item.Amount", "2"}});
  ASSERT_EQ(r.status, 302);
  r = Submit(http, Url("/ExportItems/Edit?k0=81"), {{"Item.Id", "81"}, {"Item.Name", "Remailed"}, {"Item.Amount", "2"}});
  ASSERT_EQ(r.status, 302);
  http.Get(Url("/ExportItems/Delete?k0=81"));
  ASSERT_EQ(http.Post(Url("/ExportItems/Delete?k0=81"), {}).status, 302);
  const QStringList messages = listener.Messages(3);
  ASSERT_EQ(messages.size(), 3);
  EXPECT_TRUE(messages[0].contains("Subject: export_items: a record was added")) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains("name: Mailed"));
  EXPECT_TRUE(messages[1].contains("Subject: export_items: a record was changed"));
  EXPECT_TRUE(messages[1].contains("name: Mailed -> Remailed")) << messages[1].toStdString();
  EXPECT_TRUE(messages[2].contains("Subject: export_items: a record was deleted"));
  for (const QString& m : messages) EXPECT_TRUE(m.contains("To: office@example.com"));

  // An export by e-mail: the CSV attached.
  http.Get(Url("/ExportItems?q=kiwi"));
  r = http.Post(Url("/ExportItems?handler=Email&q=kiwi"), {{"format", "csv"}});
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(HtmlText(r.body).contains("The file is being sent by e-mail."));
  const QStringList all = listener.Messages(4);
  ASSERT_EQ(all.size(), 4);
  EXPECT_TRUE(all[3].contains("ExportItems.csv")) << all[3].toStdString();
  Exec("sqlite", "DELETE FROM export_items WHERE id = 80");
}

TEST_F(SiteSqlite, AuditTrailHoldsAnEditsOldAndNewValues) {
  ExpectsAuditTrail("sqlite", [](const QString& p) { return Url(p); }, "\"");
}
TEST_F(SitePostgreSQL, AuditTrailHoldsAnEditsOldAndNewValues) {
  ExpectsAuditTrail(Kind, [](const QString& p) { return Url(p); }, "\"");
}
TEST_F(SiteMariaDB, AuditTrailHoldsAnEditsOldAndNewValues) {
  ExpectsAuditTrail(Kind, [](const QString& p) { return Url(p); }, "`");
}

}  // namespace sitetest
