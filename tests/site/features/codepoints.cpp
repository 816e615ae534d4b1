// Code, extensions and scripts on the shared sites: the setup step and the tests.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "libs/descriptors/descriptorroutines.h"
#include "projectmodel/core/tmodelextension.h"
#include "projectmodel/core/tmodelscript.h"
#include "support/testsupport.h"
#include "site/sitefixture.h"
#include "site/features/securitysupport.h"

namespace sitetest {

QStringList CodePointsTables(const QString& kind) {
  if (kind != "sqlite") return {};
  Exec("sqlite", "CREATE TABLE code_notes (id INTEGER PRIMARY KEY, title TEXT NOT NULL, stamp TEXT, due DATE, meet DATETIME)");
  return {"code_notes"};
}

namespace {

void StoreCode(TModel& model, const QStringList& key, const QString& code) {
  ASSERT_TRUE(model.Project()->AddCustomScript(key)) << model.LastError().toStdString();
  model.Project()->CustomScriptItem(key)->Store(ScrP_Code, code);
}

// A shipped snippet of the base folder by its name; kind 0 server, 1 client.
TCodeSnippet Snippet(int kind, const QString& name) {
  for (const TCodeSnippet& s : ListCodeSnippets(testsupport::SourceDir() + "/basefolder", kind))
    if (s.Name == name) return s;
  ADD_FAILURE() << "no snippet " << name.toStdString();
  return {};
}

// A server event's default code of the base folder's code base with a snippet's code on the
// first line of its body, where the Code tab puts the cursor.
QString InBody(const QString& name, const QString& code) {
  const QString dflt = DefaultScriptCode(LoadPellumcodebase(testsupport::SourceDir() + "/basefolder/src/aspnetcodebase.xml"),
                                         "Server", "Table", name, "C#");
  const qsizetype brace = dflt.indexOf("{\n");
  EXPECT_GT(brace, 0) << name.toStdString();
  return QString(dflt).insert(brace + 2, "    " + code + "\n");
}

}  // namespace

void SetUpCodePoints(const QString& kind, TModel& model) {
  if (kind != "sqlite") return;
  // A before-insert event that sets a field by its placeholder and calls the global code; both
  // hold what Razor, Eta and C# literals would read as their own ("@", quotes, "<%").
  // A field without a code identifier of its own is named by its name.
  QString stamp = Field(model, "code_notes", "stamp")->Text(FldP_FieldVar);
  if (stamp.isEmpty()) stamp = "STAMP";
  StoreCode(model, {"Server", "Table", "Row_Inserting", "C#", "table", "code_notes", ""},
            "public bool Row_Inserting(Record? rsold, Record rsnew) {\n"
            "    rsnew.{{{" + stamp + "}}} = \"set by \" + Who(rsnew.{{{" + stamp + "}}});\n"
            "    return true;\n}");
  // The shipped snippets where they are offered, as the repository adds them: the code into
  // the event (the server one into the body of a page's Page_Load), the global code appended to
  // the family's Global Code.
  const TCodeSnippet log = Snippet(0, "Log request"), leave = Snippet(1, "Confirm leaving a changed form");
  StoreCode(model, {"Server", "Table", "Page_Load", "C#", "common", "code_notes", ""}, InBody("Page_Load", log.Code));
  StoreCode(model, {"Server", "Global", "Global Code", "C#", "global", "", ""},
            "public static string Who(string? was) => \"code @ \\\"server\\\" <%= x %> \" + (was ?? \"-\");\r\n\r\n" +
                log.GlobalCode.trimmed());
  StoreCode(model, {"Client", "Table", "Startup Script", "JavaScript", "list", "code_notes", ""},
            "document.body.dataset.code = \"ran \" + (1 < 2) + \" @x </b>\";");
  StoreCode(model, {"Client", "Table", "Startup Script", "JavaScript", "edit", "code_notes", ""}, leave.Code);
  StoreCode(model, {"Client", "Global", "Global Code", "JavaScript", "global", "", ""}, leave.GlobalCode.trimmed());
  // The date and time picker with a project and a field setting of its own, on the field whose
  // input has a popup calendar.
  for (const char* f : {"due", "meet"}) Set(model, "code_notes", f, FldP_PopupCalendar, true);
  ASSERT_TRUE(model.AddExtension("DateTimePicker", "datetimepicker.js", "datetimepicker.xml")) << model.LastError().toStdString();
  model.Project()->Extensions().Find("DateTimePicker")->Store(ExtP_Enabled, true);
  ASSERT_TRUE(model.SetExtensionProperty("DateTimePicker", "stepping", 15));
  for (const char* f : {"due", "meet"}) ASSERT_TRUE(model.SetExtensionFieldProperty("DateTimePicker", "code_notes", f, "minuteStep", 10));
  // A package of the project's own (Tools > NuGet Packages).
  model.Project()->Store(PrjP_NuGetPackages, QString(R"({"AngleSharp.Css":"1.3.1"})"));
  // A summary report of the notes whose Page_Filtering leaves out the hidden ones and whose
  // common Page_Load marks the answer.
  ASSERT_TRUE(model.AddReport("code_notes_sums", "code_notes")) << model.LastError().toStdString();
  SetObject(model, "code_notes_sums", TblP_ReportType, "summary");
  StoreCode(model, {"Server", "Table", "Page_Filtering", "C#", "summary", "code_notes_sums", ""},
            "public void Page_Filtering(ref string filter) {\n    filter = \"title NOT LIKE 'hidden%'\";\n}");
  StoreCode(model, {"Server", "Table", "Page_Load", "C#", "common", "code_notes_sums", ""},
            "public void Page_Load() => Response.Headers[\"X-Report-Load\"] = \"ran\";");
}

namespace {

TEST_F(SiteSqlite, AStoredBeforeInsertEventSetsAFieldOfTheAddedRow) {
  Http http;
  const Response r = Submit(http, Url("/CodeNotes/Create"), {{"Item.Title", "first"}, {"Item.Stamp", "typed"}});
  ASSERT_EQ(r.status, 302) << r.body.left(3000).toStdString();
  EXPECT_EQ(Db("SELECT stamp FROM code_notes WHERE title = 'first'"), R"(set by code @ "server" <%= x %> typed)");
}

TEST_F(SiteSqlite, TheListPagesClientScriptRunsInTheBrowser) {
  const QString profile = SitesDir() + "/sqlite/chromium-code";
  QDir(profile).removeRecursively();
  const Outcome r = RunProgram("chromium", {"--headless", "--no-sandbox", "--disable-gpu", "--user-data-dir=" + profile,
                                            "--dump-dom", Url("/CodeNotes")},
                               {}, {}, 120000);
  ASSERT_TRUE(r.finished) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(R"(data-code="ran true @x &lt;/b&gt;")")) << r.out.left(3000).toStdString();
  // Only that object's pages carry it.
  EXPECT_FALSE(Http().Get(Url("/Customers")).body.contains("dataset.code"));
}

// The Log request snippet in the list's Page_Load: a line in the site's log for each request,
// with the page and the user signed in.
TEST_F(SiteSqlite, TheLogRequestSnippetLogsThePageAndTheUser) {
  Http http;
  ASSERT_EQ(http.Get(Url("/CodeNotes")).status, 200);
  ASSERT_EQ(http.Get(Url("/CodeNotes/Create")).status, 200);
  // The administrator (of the security tests), who may list every object; logged out after.
  const Response in = Submit(http, Url("/Login"), {{"UserName", "chief"}, {"Password", "Top-Secret-7781"}});
  ASSERT_EQ(in.status, 302) << in.body.left(2000).toStdString();
  EXPECT_EQ(http.Get(Url("/CodeNotes")).status, 200);
  http.Get(Url("/Logout"));
  EXPECT_EQ(http.Post(Url("/Logout"), {}).status, 302);
  QString log;
  for (int i = 0; i < 20 && !log.contains("/CodeNotes/Index requested by chief"); ++i) log = Output();
  EXPECT_TRUE(log.contains("/CodeNotes/Index requested by an anonymous visitor")) << log.right(3000).toStdString();
  EXPECT_TRUE(log.contains("/CodeNotes/Create requested by an anonymous visitor"));
  EXPECT_TRUE(log.contains("/CodeNotes/Index requested by chief"));
  EXPECT_FALSE(log.contains("/Customers/Index requested")) << "only the object whose event has it";
}

// The Confirm leave snippet in the edit page's startup script: leaving the generated form asks
// only once something was typed into it, and saving it does not ask.
TEST_F(SiteSqlite, TheConfirmLeaveSnippetAsksBeforeAChangedFormIsLeft) {
  Exec("sqlite", "INSERT INTO code_notes (id, title) VALUES (900, 'to leave')");
  const QString profile = SitesDir() + "/sqlite/chromium-leave";
  QDir(profile).removeRecursively();
  const Outcome r = RunProgram("node", {testsupport::SourceDir() + "/tests/fixtures/site/browser/confirm-leave.js",
                                        Url("/CodeNotes/Edit?k0=900"), profile},
                               {}, {}, 120000);
  ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
  const QJsonObject result = QJsonDocument::fromJson(r.out.trimmed().toUtf8()).object();
  EXPECT_EQ(result["read"].toObject()["script"].toString(), "function") << r.out.toStdString();
  EXPECT_EQ(result["read"].toObject()["dialogs"].toArray(), QJsonArray{}) << r.out.toStdString();
  EXPECT_EQ(result["typed"].toObject()["dialogs"].toArray(), QJsonArray{"beforeunload"}) << r.out.toStdString();
  EXPECT_EQ(result["saved"].toObject()["dialogs"].toArray(), QJsonArray{}) << r.out.toStdString();
  EXPECT_EQ(Db("SELECT title FROM code_notes WHERE id = 900"), "to leave changed");
}

// A report's own Page_Filtering narrows its rows (never widening them: the search still holds),
// and the common Page_Load runs on its page; the other reports run neither.
TEST_F(SiteSqlite, TheReportsPageFilteringAndPageLoadRunOnItsPage) {
  Exec("sqlite", "INSERT INTO code_notes (id, title) VALUES (910, 'shown note'), (911, 'hidden note')");
  Http http;
  Answer a = GetAs(http, Url("/CodeNotesSums/Report"));
  ASSERT_EQ(a.status, "200") << a.body.left(3000).toStdString();
  EXPECT_EQ(a.headers.value("x-report-load"), "ran");
  EXPECT_TRUE(a.body.contains("shown note")) << a.body.left(3000).toStdString();
  EXPECT_FALSE(a.body.contains("hidden note"));
  a = GetAs(http, Url("/CodeNotesSums/Report?q=zzz-none"));
  EXPECT_FALSE(a.body.contains("shown note")) << "the visitor's search holds beside the event's condition";
  a = GetAs(http, Url("/SalesByCustomer/Report"));
  ASSERT_EQ(a.status, "200");
  EXPECT_FALSE(a.headers.contains("x-report-load"));
}

// The date-time picker's script runs on the pages of the fields it serves and acts as its
// settings say: the field's minute step on a date-time input, else the project's stepping; the
// present moment in an empty input only with useCurrent.
TEST_F(SiteSqlite, TheDateTimePickerActsOnItsFieldsAsItsSettingsSay) {
  const QString profile = SitesDir() + "/sqlite/chromium-picker";
  QDir(profile).removeRecursively();
  const Outcome r = RunProgram("node", {testsupport::SourceDir() + "/tests/fixtures/site/browser/datetime-picker.js",
                                        Url("/CodeNotes/Create"), profile},
                               {}, {}, 120000);
  ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
  const QJsonObject result = QJsonDocument::fromJson(r.out.trimmed().toUtf8()).object();
  const auto input = [&](const char* state, const char* field) { return result[state].toObject()[field].toObject(); };
  EXPECT_EQ(result["errors"].toArray(), QJsonArray{}) << r.out.toStdString();
  // As served: useCurrent off, the field's minute step 10 on the date-time input.
  EXPECT_EQ(input("served", "Item.Meet")["type"].toString(), "datetime-local") << r.out.toStdString();
  EXPECT_EQ(input("served", "Item.Meet")["step"].toString(), "600");
  EXPECT_TRUE(input("served", "Item.Meet")["picker"].toBool());
  EXPECT_EQ(input("served", "Item.Due")["type"].toString(), "date");
  EXPECT_EQ(input("served", "Item.Due")["value"].toString(), "");
  EXPECT_FALSE(input("served", "Item.Title")["picker"].toBool()) << "a field it does not serve";
  // useCurrent on, the field's minute step off: today's date, the project's stepping (15).
  EXPECT_EQ(input("changed", "Item.Due")["value"].toString(), result["today"].toString()) << r.out.toStdString();
  EXPECT_EQ(input("changed", "Item.Meet")["step"].toString(), "900");
  EXPECT_TRUE(input("changed", "Item.Meet")["value"].toString().startsWith(result["today"].toString()));
}

TEST_F(SiteSqlite, AnEnabledExtensionBringsItsPackageItsScriptAndItsSettings) {
  const QString site = SiteDir("sqlite");
  const QString project = QString::fromUtf8(testsupport::ReadAll(site + "/Demo.csproj"));
  EXPECT_TRUE(project.contains(R"(<PackageReference Include="Humanizer.Core" Version="3.0.10" />)")) << project.toStdString();
  const QString assets = QString::fromUtf8(testsupport::ReadAll(site + "/obj/project.assets.json"));
  EXPECT_TRUE(assets.contains("Humanizer.Core/3.0.10")) << "restored";
  // The project's own package, a reference of the project restored with it.
  EXPECT_TRUE(project.contains(R"(<PackageReference Include="AngleSharp.Css" Version="1.3.1" />)")) << project.toStdString();
  EXPECT_TRUE(assets.contains(R"("AngleSharp.Css >= 1.3.1")")) << "a dependency of the project itself";
  Http http;
  const Response page = http.Get(Url("/CodeNotes"));
  EXPECT_TRUE(page.body.contains(R"(<script src="/lib/extensions/datetimepicker.js"></script>)")) << page.body.toStdString();
  EXPECT_EQ(http.Get(Url("/lib/extensions/datetimepicker.js")).status, 200);
  // Typed, with the defaults where the project stores nothing.
  EXPECT_TRUE(page.body.contains(R"("DateTimePicker":{"useCurrent":false,"stepping":15,"theme":"auto","buttonColor":null})"))
      << page.body.toStdString();
  // Field settings only on the field a date picker serves.
  EXPECT_TRUE(page.body.contains(R"("Due":{"format":null,"minuteStep":10})")) << page.body.toStdString();
  EXPECT_FALSE(page.body.contains(R"("Title":{)"));
}

}  // namespace

}  // namespace sitetest
