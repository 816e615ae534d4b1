// Code, extensions and scripts on the shared sites: the setup step and the tests.
#include <QDir>
#include <QFile>

#include "projectmodel/core/tmodelextension.h"
#include "projectmodel/core/tmodelscript.h"
#include "support/testsupport.h"
#include "site/sitefixture.h"

namespace sitetest {

QStringList CodePointsTables(const QString& kind) {
  if (kind != "sqlite") return {};
  Exec("sqlite", "CREATE TABLE code_notes (id INTEGER PRIMARY KEY, title TEXT NOT NULL, stamp TEXT, due DATE)");
  return {"code_notes"};
}

namespace {

void StoreCode(TModel& model, const QStringList& key, const QString& code) {
  ASSERT_TRUE(model.Project()->AddCustomScript(key)) << model.LastError().toStdString();
  model.Project()->CustomScriptItem(key)->Store(ScrP_Code, code);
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
  StoreCode(model, {"Server", "Global", "Global Code", "C#", "global", "", ""},
            "public static string Who(string? was) => \"code @ \\\"server\\\" <%= x %> \" + (was ?? \"-\");");
  StoreCode(model, {"Client", "Table", "Startup Script", "JavaScript", "list", "code_notes", ""},
            "document.body.dataset.code = \"ran \" + (1 < 2) + \" @x </b>\";");
  // The date and time picker with a project and a field setting of its own, on the field whose
  // input has a popup calendar.
  Set(model, "code_notes", "due", FldP_PopupCalendar, true);
  ASSERT_TRUE(model.AddExtension("DateTimePicker", "datetimepicker.js", "datetimepicker.xml")) << model.LastError().toStdString();
  model.Project()->Extensions().Find("DateTimePicker")->Store(ExtP_Enabled, true);
  ASSERT_TRUE(model.SetExtensionProperty("DateTimePicker", "stepping", 15));
  ASSERT_TRUE(model.SetExtensionFieldProperty("DateTimePicker", "code_notes", "due", "minuteStep", 10));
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

TEST_F(SiteSqlite, AnEnabledExtensionBringsItsPackageItsScriptAndItsSettings) {
  const QString site = SiteDir("sqlite");
  const QString project = QString::fromUtf8(testsupport::ReadAll(site + "/Demo.csproj"));
  EXPECT_TRUE(project.contains(R"(<PackageReference Include="Humanizer.Core" Version="3.0.10" />)")) << project.toStdString();
  EXPECT_TRUE(QString::fromUtf8(testsupport::ReadAll(site + "/obj/project.assets.json")).contains("Humanizer.Core/3.0.10"))
      << "restored";
  Http http;
  const Response page = http.Get(Url("/CodeNotes"));
  EXPECT_TRUE(page.body.contains(R"(<script src="/lib/extensions/datetimepicker.js"></script>)")) << page.body.toStdString();
  EXPECT_EQ(http.Get(Url("/lib/extensions/datetimepicker.js")).status, 200);
  // Typed, with the defaults where the project stores nothing.
  EXPECT_TRUE(page.body.contains(R"("DateTimePicker":{"useCurrent":false,"stepping":15,"theme":"auto","buttonColor":null})"))
      << page.body.toStdString();
  // Field settings only on the field a date picker serves.
  EXPECT_TRUE(page.body.contains(R"("Due":{"format":null,"sideBySide":false,"minuteStep":10})")) << page.body.toStdString();
  EXPECT_FALSE(page.body.contains(R"("Title":{)"));
}

}  // namespace

}  // namespace sitetest
