// The generator's code points on the demo script: placeholders, and what the Scripts &
// Stylesheets list may link.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/testsupport.h"
#include "site/sitesupport.h"

using namespace sitetest;

namespace {

// Each test edits the demo's generation script as JSON, has Run write and generate it, and then
// checks the exit code, the messages and the text of the generated files. Googletest builds a new
// fixture for each test, so tests never share a folder, but the runs within one test share both
// run.json and the site folder. A test that expects something to be gone after a later run
// therefore clears the site folder itself.
class CodePointsGenerator : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
  QString Out() const { return Dir.path() + "/site"; }
  QJsonObject Demo() { return DemoScript(Dir.path()); }
  // Overwrites the same run.json at each call and does not clear the site folder, so what an
  // earlier run of the test wrote may still lie there.
  Outcome Run(const QJsonObject& script) {
    const QString file = Dir.path() + "/run.json";
    testsupport::WriteAll(file, QJsonDocument(script).toJson());
    return Generate(file);
  }
  // An entry of codeBase, which declares a code point; Stored gives the code for one. The tests
  // pair the two by the same type, section, id and name. Mind the order of arguments: here the id
  // comes before the name, in Stored the name and language come first, and since all are plain
  // texts a swap still compiles.
  static QJsonObject Point(const char* type, const char* section, const char* id, const char* name) {
    return {{"ScriptType", type}, {"SectionType", section}, {"ScriptId", id}, {"ScriptName", name}, {"Defaults", QJsonObject{}}};
  }
  static QJsonObject Stored(const char* type, const char* section, const char* name, const char* lang, const char* id,
                            const char* table, const QString& code) {
    return {{"ScriptType", type}, {"SectionType", section}, {"ScriptName", name}, {"Language", lang},
            {"ScriptId", id},     {"TableName", table},     {"FieldName", ""},    {"Code", code}};
  }
  QString Written(const QString& rel) const { return QString::fromUtf8(testsupport::ReadAll(Out() + "/" + rel)); }
};

TEST_F(CodePointsGenerator, PlaceholdersBecomeTheSitesIdentifiersAndAnUnknownOneIsAnError) {
  QJsonObject script = Demo();
  script["codeBase"] = QJsonArray{Point("Server", "Table", "table", "Row_Inserting")};
  // Replaces the stored scripts at each call, so the second run holds only the code with the
  // unknown placeholder.
  const auto run = [&](const QString& code) {
    script["scripts"] = QJsonArray{Stored("Server", "Table", "Row_Inserting", "C#", "table", "CATEGORIES", code)};
    return Run(script);
  };
  // A field by its code identifier (letter case ignored), the object by its own.
  Outcome r = run("public bool Row_Inserting(Record? o, Record n) { n.{{{Category_Name}}} = nameof({{{categories}}}); return true; }");
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // Category_Name loses its underscore and becomes CategoryName, while categories becomes
  // Categories; the code around them stays as stored.
  EXPECT_TRUE(Written("Pages/Categories/Create.cshtml.cs")
                  .contains("{ n.CategoryName = nameof(Categories); return true; }"));
  EXPECT_FALSE(Written("Pages/Products/Create.cshtml.cs").contains("Row_Inserting")) << "only its own object's pages";
  r = run("public bool Row_Inserting(Record? o, Record n) { n.{{{nosuch}}} = 1; return true; }");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains("unknown placeholder {{{nosuch}}}")) << r.err.toStdString();
}

TEST_F(CodePointsGenerator, LinksOnlyHttpAddressesAndFilesOfTheProjectOrExtensionsFolder) {
  QJsonObject script = Demo();
  QJsonObject project = script["project"].toObject();
  // The generator has not run yet, so the folder must be made before own.js can be put in it.
  QDir().mkpath(Out());
  testsupport::WriteAll(Out() + "/own.js", "// own");
  // Entries are separated by "|". The test writes only own.js; datetimepicker.js has to be found
  // by the generator. The web address carries an ampersand and quotes to show how it is escaped,
  // and the last three entries must be refused.
  project["CustomScript"] = "own.js|datetimepicker.js|https://cdn.example/x.js?a=1&b=\"2\"|../demo.db|javascript:alert(1)|/etc/passwd";
  script["project"] = project;
  const Outcome r = Run(script);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QString layout = Written("Pages/Shared/_Layout.cshtml");
  EXPECT_TRUE(layout.contains(R"x(<script src="@Url.Content("~/own.js")"></script>)x")) << layout.toStdString();
  EXPECT_TRUE(layout.contains(R"x(<script src="@Url.Content("~/datetimepicker.js")"></script>)x"));
  // The address stands as a C# text inside a Razor expression: its quotes are escaped with
  // backslashes, and the ampersand stays bare because Razor encodes it when the page is rendered.
  EXPECT_TRUE(layout.contains(R"x(<script src="@("https://cdn.example/x.js?a=1&b=\"2\"")"></script>)x"));
  EXPECT_EQ(Written("wwwroot/own.js"), "// own");
  // A refused entry is left out with a message on the normal output; the run still ends with 0, as
  // asserted above.
  for (const char* refused : {"../demo.db", "javascript:alert(1)", "/etc/passwd"}) {
    EXPECT_FALSE(layout.contains(refused)) << refused;
    EXPECT_TRUE(r.out.contains(QString("the script \"%1\" is neither").arg(refused))) << r.out.toStdString();
  }
}

// An extension's field settings go to the fields the script names as served (the component
// decides which fields a picker serves), on the tables and fields its conditions admit; a
// condition is data, never run.
TEST_F(CodePointsGenerator, ExtensionSettingsOnlyWhereThePickerAndTheConditionsAdmitThem) {
  QJsonObject script = Demo();
  // Every field is served but the order's customer, which the picker passes over.
  QJsonObject served;
  for (const QJsonValue& o : script["objects"].toArray()) {
    QJsonArray names;
    for (const QJsonValue& f : o.toObject()["Fields"].toArray())
      if (f.toObject()["FieldName"] != "customer_id") names << f.toObject()["FieldName"];
    // The names are keyed by the table's name in upper case, whatever its case in the script.
    served[o.toObject()["TableName"].toString().toUpper()] = names;
  }
  // Only the two conditions change between runs; the extension, its one setting and the served
  // fields stay the same.
  const auto run = [&](const QString& tableCond, const QString& fieldCond) {
    // The default is given as text but declared INTEGER, so the page must show the number 5
    // without quotes. Values is empty below, which leaves the default as the only source.
    const QJsonObject declared{{"Name", "step"}, {"Type", "INTEGER"}, {"Default", "5"}};
    const QJsonObject settings{{"project", QJsonArray{}}, {"table", QJsonArray{}}, {"field", QJsonArray{declared}},
                               {"tableCond", tableCond}, {"fieldCond", fieldCond}};
    script["extensions"] = QJsonArray{QJsonObject{{"Name", "Picker"}, {"Type", "Date/Time Picker"}, {"Folder", Dir.path()},
                                                  {"Settings", settings}, {"ServedFields", served}, {"Values", QJsonArray{}}}};
    return Run(script);
  };
  // "|" separates alternatives and ";" joins conditions that must all hold. Shipped and Notes are
  // served, so only the field condition can keep them out; the customer is not served in the first
  // place.
  Outcome r = run("TableName=orders|customers", "FieldType!=135; EditTag=TEXT|HIDDEN");
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QString orders = Written("Pages/Orders/Index.cshtml");
  // The backslashes belong to the expected text, since the settings are JSON inside a quoted text
  // of the page.
  EXPECT_TRUE(orders.contains(R"(\"OrderDate\":{\"step\":5})")) << orders.toStdString();
  for (const char* left : {R"(\"Shipped\")", R"(\"CustomerId\")", R"(\"Notes\")"}) EXPECT_FALSE(orders.contains(left)) << left;
  EXPECT_TRUE(Written("Pages/Customers/Index.cshtml").contains(R"(\"Company\":{\"step\":5})"));
  EXPECT_FALSE(Written("Pages/Products/Index.cshtml").contains(R"(\"Picker\")")) << "a table the condition refuses";
  // An operator outside the grammar and a piece of script are refused alike: the run ends with 1
  // and the message quotes the condition as given.
  for (const char* bad : {"FieldType>3", "x'); alert(1); ('"}) {
    r = run("", bad);
    EXPECT_EQ(r.exitCode, 1) << bad;
    EXPECT_TRUE(r.err.contains(QString("\"%1\" is no condition").arg(bad))) << r.err.toStdString();
  }
}

// Tools > NuGet Packages: each package a PackageReference of the site's project with its version;
// an id or a version outside NuGet's grammar ends the run with an error naming it, and nothing of
// it reaches the project file.
TEST_F(CodePointsGenerator, TheProjectsNuGetPackagesAreReferencedAndBadNamesAreRefused) {
  QJsonObject script = Demo();
  const auto run = [&](const QString& packages) {
    QJsonObject project = script["project"].toObject();
    project["NuGetPackages"] = packages;
    script["project"] = project;
    // Without this, Demo.csproj from an earlier run would still exist and the check that a refused
    // run writes none would fail.
    QDir(Out()).removeRecursively();
    return Run(script);
  };
  // An exact version, a version range, and a package the site already references, spelled here in
  // lower case.
  Outcome r = run(R"x({"AngleSharp.Css":"1.3.1","Humanizer.Core":"[3.0.1, 4.0)","dapper":"1.0.0"})x");
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  QString csproj = Written("Demo.csproj");
  EXPECT_TRUE(csproj.contains(R"x(<PackageReference Include="AngleSharp.Css" Version="1.3.1" />)x")) << csproj.toStdString();
  EXPECT_TRUE(csproj.contains(R"x(<PackageReference Include="Humanizer.Core" Version="[3.0.1, 4.0)" />)x"));
  // One the site references already keeps the site's version, and is said so.
  EXPECT_EQ(csproj.count("Include=\"Dapper\""), 1);
  // Searches the whole project file, so no other version in it may contain this text, not even as
  // part of a longer one such as 11.0.0.
  EXPECT_FALSE(csproj.contains("1.0.0"));
  EXPECT_TRUE(r.out.contains("Warning: the NuGet package dapper 1.0.0 of the project is one the site references already"))
      << r.out.toStdString();
  // Off: none of them.
  r = run("");
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_FALSE(Written("Demo.csproj").contains("AngleSharp"));
  // Pairs a setting with a part of its error: two bad ids, three bad versions (one a number
  // instead of a text) and an array in place of the object. The raw strings need their x delimiter
  // because some texts contain a closing parenthesis followed by a quote.
  struct Bad {
    const char* packages;
    const char* error;
  } bad[] = {
      {R"x({"x\" Version=\"9":"1.0"})x", R"x("x\" Version=\"9" is no NuGet package id)x"},
      {R"x({"a..b":"1.0"})x", R"x("a..b" is no NuGet package id)x"},
      {R"x({"Good.Name":"1.0\" /><Target Name=\"x"})x", R"x(the package Good.Name has no NuGet version ("1.0\" /><Target Name=\"x"))x"},
      {R"x({"Good.Name":"$(Evil)"})x", R"x(the package Good.Name has no NuGet version ("$(Evil)"))x"},
      {R"x({"Good.Name":2})x", R"x(the package Good.Name has no NuGet version (2))x"},
      {R"x(["Good.Name"])x", "is no JSON object of packages and versions"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.packages);
    r = run(b.packages);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(b.error)) << r.err.toStdString();
    // The message also names the setting, so the user knows where to correct it.
    EXPECT_TRUE(r.err.contains("project.NuGetPackages")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(Out() + "/Demo.csproj"));
  }
}

// The report sets' code points run on the report pages of their kind, the common Page_Load and
// Page_Render on every report page; stored code that no page runs is said with a warning.
TEST_F(CodePointsGenerator, ReportCodePointsRunOnTheirReportsPageAndCodeWithoutAPageIsSaid) {
  QJsonObject script = Demo();
  QJsonArray objects = script["objects"].toArray();
  // The loop variable refers to the array's element, but toObject gives a copy, so the changed
  // object must be assigned back to take effect.
  for (QJsonValueRef o : objects) {
    QJsonObject object = o.toObject();
    if (object["TableName"] == "Sales by customer") object["SourceTable"] = "customers";
    o = object;
  }
  script["objects"] = objects;
  // All five points are declared in both runs. Page_Render never gets stored code, and no warning
  // is expected for it.
  script["codeBase"] = QJsonArray{Point("Server", "Table", "common", "Page_Load"), Point("Server", "Table", "common", "Page_Render"),
                                  Point("Server", "Table", "summary", "Page_Filtering"),
                                  Point("Server", "Table", "crosstab", "Page_Filtering"),
                                  Point("Server", "Table", "dashboard", "Page_Load")};
  const auto run = [&](const QJsonArray& stored) {
    script["scripts"] = stored;
    QDir(Out()).removeRecursively();
    return Run(script);
  };
  const QString filtering = "public void Page_Filtering(ref string filter) { filter = \"1 = 1\"; }";
  // The first two must run on the report's page. The others belong to a kind of page their object
  // does not have: a crosstab's code on this summary report, a dashboard's on a table. Their code
  // is only marker text to search for.
  Outcome r = run({Stored("Server", "Table", "Page_Filtering", "C#", "summary", "Sales by customer", filtering),
                   Stored("Server", "Table", "Page_Load", "C#", "common", "Sales by customer", "public void Page_Load() { }"),
                   Stored("Server", "Table", "Page_Filtering", "C#", "crosstab", "Sales by customer", "crosstab's own"),
                   Stored("Server", "Table", "Page_Load", "C#", "dashboard", "categories", "dashboard's own")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QString page = Written("Pages/SalesByCustomer/Report.cshtml.cs");
  EXPECT_TRUE(page.contains(filtering)) << page.toStdString();
  EXPECT_TRUE(page.contains("        filter = Filtering(filter.Value);")) << "the handler takes the event's condition";
  // The indent and the semicolon tell the call apart from the stored declaration of Page_Load,
  // which is also in the page.
  EXPECT_TRUE(page.contains("        Page_Load();")) << "the common Page_Load runs on the report page";
  EXPECT_FALSE(page.contains("crosstab's own"));
  for (const char* said : {"Warning: Sales by customer: the code point Server / Table / crosstab / Page_Filtering runs on no page",
                           "Warning: categories: the code point Server / Table / dashboard / Page_Load runs on no page"})
    EXPECT_TRUE(r.out.contains(said)) << said << "\n" << r.out.toStdString();
  EXPECT_FALSE(Written("Pages/Categories/Index.cshtml.cs").contains("dashboard's own"));
  // Off: without the report's code its handlers read the report's own filter only.
  r = run({});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // Neither the event nor the call through Filtering may remain once no code is stored.
  EXPECT_FALSE(Written("Pages/SalesByCustomer/Report.cshtml.cs").contains("Filtering"));
  // The warning depends on stored code: points that are merely declared give none.
  EXPECT_FALSE(r.out.contains("runs on no page"));
}

}  // namespace
