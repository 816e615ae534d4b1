// The generator on its own: errors, progress lines, the log of written files, C# names made
// from database names, the output flags of the file lists, and the template zip.
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

#include "support/testsupport.h"
#include "template/sitesupport.h"

using namespace sitetest;

namespace {

// Every test gets a temporary directory of its own, so a script, database or site of one test
// never meets those of another. A test takes Demo(), changes the JSON object, passes it to
// GenerateJson and checks the Outcome and the files under Out().
class Generator : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
  QString Out() const { return Dir.path() + "/site"; }
  QString ScriptPath() const { return Dir.path() + "/script.json"; }

  // The demo fixture as a JSON object, its paths filled in.
  QJsonObject Demo() {
    WriteScript("sqlite-demo.json",
                {{"OUT", Out()}, {"DB", Dir.path() + "/demo.db"}, {"TEMPLATE", TemplateFolder()},
                 {"BASE", testsupport::SourceDir() + "/basefolder"}},
                ScriptPath());
    // The returned object is a copy in memory, so GenerateJson may overwrite the same script file
    // afterwards.
    return QJsonDocument::fromJson(testsupport::ReadAll(ScriptPath())).object();
  }
  Outcome GenerateJson(const QJsonObject& script) {
    testsupport::WriteAll(ScriptPath(), QJsonDocument(script).toJson());
    return Generate(ScriptPath());
  }
  // Takes the object by value and returns the changed copy; the caller's object stays as it was.
  // Calls can therefore nest: With(demo, "database", With(db, "Kind", "odbc")) changes one inner
  // key and keeps the rest of both objects.
  static QJsonObject With(QJsonObject o, const QString& key, const QJsonValue& v) {
    o[key] = v;
    return o;
  }
  // ReadAll gives no bytes for a file that cannot be read, so a page that was not written shows up
  // as a failed contains check.
  QString Written(const QString& rel) const {
    return QString::fromUtf8(testsupport::ReadAll(Out() + "/" + rel));
  }
};

TEST_F(Generator, FailsWithAnErrorLineAndANonZeroExit) {
  const QJsonObject demo = Demo();
  const QJsonObject db = demo["database"].toObject();
  const QJsonObject project = demo["project"].toObject();
  // Each case spoils one part of the demo script, which is otherwise complete, so the error can
  // only come from that part.
  struct Case {
    const char* what;
    QJsonObject script;
    const char* error;
  } cases[] = {
      {"odbc", With(demo, "database", With(db, "Kind", "odbc")), "ODBC databases cannot be generated"},
      {"oracle", With(demo, "database", With(db, "Kind", "oracle")), "Oracle databases cannot be generated"},
      {"no kind", With(demo, "database", With(db, "Kind", "")), "The script names no database kind."},
      {"unknown kind", With(demo, "database", With(db, "Kind", "dbase")), "Unknown database kind \"dbase\"."},
      {"later format", With(demo, "format", 2), "this generator reads format 1"},
      {"no template", With(demo, "project", With(project, "TemplateFolder", Dir.path() + "/none")),
       "holds no manifest.json"},
      {"no output folder", With(demo, "project", With(With(project, "OutputFolder", ""), "ProjectFolder", "")),
       "The generation script names no output folder."},
  };
  // All cases use the same output folder, so a Program.cs written by one of them would fail the
  // cases after it too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome r = GenerateJson(c.script);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith("Error: ")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(c.error)) << r.err.toStdString();
    // 100% is what a successful run prints last, so a failed run must not show it.
    EXPECT_FALSE(r.out.contains("100%"));
    EXPECT_FALSE(QFile::exists(Out() + "/Program.cs"));
  }
  // A script that is not JSON at all, and one that is missing.
  testsupport::WriteAll(ScriptPath(), "{ \"format\": 1, ");
  // The text breaks off after a comma, which makes it invalid JSON although it begins like a real
  // script.
  Outcome r = Generate(ScriptPath());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.startsWith("Error: The generation script " + ScriptPath() + " is not valid JSON")) << r.err.toStdString();
  r = Generate(Dir.path() + "/missing.json");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.startsWith("Error: Cannot read the generation script")) << r.err.toStdString();
}

TEST_F(Generator, PrintsGreenPercentagesAndLogsEveryWrittenFile) {
  const Outcome r = GenerateJson(Demo());
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
  // The number must stand between the escape codes for green and for reset: ESC[32m45%ESC[0m
  // captures 45, while a plain 45% is not counted.
  static const QRegularExpression green("\x1b\\[32m(\\d+)%\x1b\\[0m");
  QList<int> percents;
  for (auto m = green.globalMatch(r.out); m.hasNext();) percents << m.next().captured(1).toInt();
  // An assertion, because last() below may not be called on an empty list.
  ASSERT_GE(percents.size(), 10);
  EXPECT_EQ(percents.last(), 100);
  // Strictly rising: 40 followed by 40 fails just as 40 followed by 30 does.
  for (qsizetype i = 1; i < percents.size(); ++i) EXPECT_GT(percents[i], percents[i - 1]);

  // The log: a byte-order mark, then one full path per line, exactly the files in the folder.
  const QByteArray log = testsupport::ReadAll(Out() + "/Corvane.log");
  ASSERT_TRUE(log.startsWith("\xEF\xBB\xBF"));
  QSet<QString> logged;
  // The first three bytes are the byte-order mark, and without skipping them the first path would
  // not count as absolute. SkipEmptyParts drops the empty piece behind the last line break.
  for (const QString& line : QString::fromUtf8(log.mid(3)).split('\n', Qt::SkipEmptyParts)) {
    EXPECT_TRUE(QFileInfo(line).isAbsolute()) << line.toStdString();
    EXPECT_TRUE(line.startsWith(Out() + "/")) << line.toStdString();
    logged << line;
  }
  QSet<QString> present;
  for (QDirIterator it(Out(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) present << it.next();
  // The log does not list itself, so it has to leave the set found on disk before the two are
  // compared.
  present.remove(Out() + "/Corvane.log");
  // Equality of the sets works both ways: it catches a file written without being logged and a
  // logged path that does not exist.
  EXPECT_EQ(logged, present);
  EXPECT_TRUE(logged.contains(Out() + "/Demo.csproj"));
  EXPECT_TRUE(logged.contains(Out() + "/Pages/OrderDetails/Edit.cshtml.cs"));
}

TEST_F(Generator, WritesTheProviderOfTheKindAndNoPassword) {
  QJsonObject demo = Demo();
  struct Case {
    const char* kind;
    const char* package;
  } cases[] = {{"sqlite", R"(Include="Microsoft.Data.Sqlite" Version="10.0.15")"},
               {"postgresql", R"(Include="Npgsql" Version="10.0.3")"},
               {"mysql", R"(Include="MySqlConnector" Version="2.6.2")"},
               {"sqlserver", R"(Include="Microsoft.Data.SqlClient" Version="7.1.0")"}};
  // Each pass generates over the site of the pass before, so the project file is also shown to be
  // replaced: the second kind must find Npgsql where the first wrote its Sqlite package.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    QJsonObject db = demo["database"].toObject();
    db["Kind"] = c.kind;
    db["ConnectionString"] = "Server=db.example;Database=shop;User ID=ann";
    db["PasswordVariable"] = "SHOP_DB_PASSWORD";
    const Outcome r = GenerateJson(With(demo, "database", db));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString csproj = Written("Demo.csproj");
    // Package and version are compared as one text, so a new version in the template needs the
    // same change in the table above.
    EXPECT_TRUE(csproj.contains(c.package)) << csproj.toStdString();
    EXPECT_TRUE(csproj.contains(R"(Include="Dapper" Version="2.1.86")"));
    EXPECT_TRUE(csproj.contains("<TargetFramework>net10.0</TargetFramework>"));
    const QJsonObject settings = QJsonDocument::fromJson(Written("appsettings.json").toUtf8()).object();
    // The whole string is compared, so anything the generator added to it, such as a password,
    // would fail here. Only the name of the variable goes into the settings and the README.
    EXPECT_EQ(settings["ConnectionStrings"].toObject()["Default"].toString(), "Server=db.example;Database=shop;User ID=ann");
    EXPECT_EQ(settings["Database"].toObject()["PasswordVariable"].toString(), "SHOP_DB_PASSWORD");
    EXPECT_TRUE(Written("README.md").contains("`SHOP_DB_PASSWORD`"));
  }
}

// The C# names of the fields of one object, in order, from the record class written for it.
QStringList Properties(const QString& record, const QString& cls) {
  // The search is limited to the text between the class header and its FromRow method, so
  // properties declared outside that stretch are not picked up.
  const qsizetype at = record.indexOf("public sealed class " + cls + "Record");
  const qsizetype end = record.indexOf("public static " + cls + "Record FromRow", at);
  // Matches nullable properties only: "public string? AB_2 { get; set; }" gives AB_2. The name is
  // matched by \S+ because \w covers just ASCII letters by default and would miss a name like
  // Größe.
  static const QRegularExpression prop(R"(public \w+\? (\S+) \{ get; set; \})");
  QStringList names;
  for (auto m = prop.globalMatch(record.mid(at, end - at)); m.hasNext();) names << m.next().captured(1);
  return names;
}

TEST_F(Generator, MakesValidDistinctIdentifiersOfAnyName) {
  QJsonObject demo = Demo();
  const QJsonObject table = demo["objects"].toArray()[0].toObject();
  // Copies the demo's first object under a new name. Each field is a copy of that object's second
  // field with only FieldName changed, and the first name given becomes the key, so the list must
  // not be empty.
  auto object = [&](const QString& name, const QStringList& fields) {
    QJsonObject o = table;
    o["TableName"] = name;
    o["KeyFields"] = QJsonArray{fields[0]};
    QJsonArray list;
    const QJsonObject field = table["Fields"].toArray()[1].toObject();
    for (const QString& f : fields) list << With(field, "FieldName", f);
    o["Fields"] = list;
    return o;
  };
  demo["objects"] = QJsonArray{
      object("order details", {"a b", "A_B", "a-b", "class", "größe", "1st", "x\"y'z", "", "FromRow", "order detailsRecord"}),
      object("Order_Details", {"id"}),
      object("Db", {"id"}),
      object("Demo", {"id"}),
      object("静态", {"id"}),
  };
  const Outcome r = GenerateJson(demo);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // "a b", "A_B" and "a-b" all come down to AB, so the later ones are numbered in field order. A
  // leading digit gets an underscore, as a C# identifier cannot start with one. FromRow is taken
  // by the record's own method, and OrderDetailsRecord by the class itself, whose name C# allows
  // no member to have.
  EXPECT_EQ(Properties(Written("Data/OrderDetails.cs"), "OrderDetails"),
            (QStringList{"AB", "AB_2", "AB_3", "Class", "Größe", "_1st", "XYZ", "X", "FromRow_2", "OrderDetailsRecord_2"}));
  // Objects: told apart, and kept off the site's own names and its namespace.
  for (const char* page : {"Pages/OrderDetails/Index.cshtml", "Pages/OrderDetails_2/Index.cshtml",
                           "Pages/Db_2/Index.cshtml", "Pages/Demo_2/Index.cshtml", "Pages/静态/Index.cshtml"})
    EXPECT_TRUE(QFile::exists(Out() + "/" + page)) << page;
  // The SQL keeps the database's own names, quoted.
  const QString record = Written("Data/OrderDetails.cs");
  // Two layers of quoting: SQL puts the name in double quotes, and the C# literal puts a backslash
  // before each of them.
  EXPECT_TRUE(record.contains(R"(const string From = "\"order details\"";)")) << record.toStdString();
  // The name x"y'z becomes "x""y'z" in SQL and then \"x\"\"y'z\" in the C# source; the single
  // quote needs no change.
  EXPECT_TRUE(record.contains(R"(\"x\"\"y'z\")")) << "a quote inside a name is doubled";
}

TEST_F(Generator, HonoursTheOutputFlagsOfTheFileList) {
  QJsonObject demo = Demo();
  QJsonArray objects = demo["objects"].toArray();
  QJsonObject customers = objects[1].toObject();
  // Flags 3 lets the page be written while 2 and 0 do not, so the bit of value 1 makes the
  // difference. Name does not decide the file name: customerslist.cshtml still comes out as
  // Index.cshtml.
  customers["Files"] = QJsonArray{QJsonObject{{"FileId", "list"}, {"Name", "customerslist.cshtml"}, {"Flags", 3}},
                                  QJsonObject{{"FileId", "delete"}, {"Name", "customersdelete.cshtml"}, {"Flags", 0}},
                                  QJsonObject{{"FileId", "edit"}, {"Name", "customersedit.cshtml"}, {"Flags", 2}}};
  // toArray and toObject return copies, so the change has to be put back level by level, first
  // into the array and then into the script.
  objects[1] = customers;
  demo["objects"] = objects;
  const Outcome r = GenerateJson(demo);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(QFile::exists(Out() + "/Pages/Customers/Index.cshtml"));
  EXPECT_TRUE(QFile::exists(Out() + "/Pages/Customers/Create.cshtml"));  // not in the list: written
  EXPECT_FALSE(QFile::exists(Out() + "/Pages/Customers/Delete.cshtml"));
  EXPECT_FALSE(QFile::exists(Out() + "/Pages/Customers/Edit.cshtml"));
  // The list belongs to one object only: Products keeps the page that Customers lost.
  EXPECT_TRUE(QFile::exists(Out() + "/Pages/Products/Delete.cshtml"));
}

TEST_F(Generator, ReadOnlyObjectsGetNoEditingPages) {
  QJsonObject demo = Demo();
  QJsonArray objects = demo["objects"].toArray();
  // The view keeps the key of the object it is copied from. That is why it still gets a Details
  // page below, though it cannot be updated.
  QJsonObject view = objects[0].toObject();
  view["TableName"] = "category_view";
  view["TableType"] = "VIEW";
  view["Kind"] = "view";
  view["Updatable"] = false;
  QJsonObject keyless = objects[1].toObject();
  // The script states the key twice, in KeyFields and in the PrimaryKey mark of each field, and
  // both have to go for the object to be without one.
  keyless.remove("KeyFields");
  QJsonArray fields = keyless["Fields"].toArray();
  for (qsizetype i = 0; i < fields.size(); ++i) fields[i] = With(fields[i].toObject(), "PrimaryKey", false);
  keyless["Fields"] = fields;
  demo["objects"] = QJsonArray{view, keyless};
  const Outcome r = GenerateJson(demo);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  for (const char* page : {"CategoryView", "Customers"}) {
    SCOPED_TRACE(page);
    EXPECT_TRUE(QFile::exists(Out() + "/Pages/" + page + "/Index.cshtml"));
    EXPECT_FALSE(QFile::exists(Out() + "/Pages/" + page + "/Create.cshtml"));
    EXPECT_FALSE(QFile::exists(Out() + "/Pages/" + page + "/Edit.cshtml"));
    EXPECT_FALSE(QFile::exists(Out() + "/Pages/" + page + "/Delete.cshtml"));
  }
  EXPECT_TRUE(QFile::exists(Out() + "/Pages/CategoryView/Details.cshtml"));
  EXPECT_FALSE(QFile::exists(Out() + "/Pages/Customers/Details.cshtml")) << "no key, no record page";
}

TEST(TemplateZip, HoldsTheTemplateWithItsVersionAsComment) {
  int error = 0;
  zip_t* z = zip_open(TemplateZip().toUtf8().constData(), ZIP_RDONLY, &error);
  // Stops the test when the archive does not open, since every call below needs the handle.
  ASSERT_NE(z, nullptr) << TemplateZip().toStdString();
  int length = 0;
  // The raw flag returns the comment's bytes without any conversion; the length comes back
  // separately and bounds the comparison.
  const char* comment = zip_get_archive_comment(z, &length, ZIP_FL_ENC_RAW);
  EXPECT_EQ(QByteArray(comment, length), "2020.0.9.0");
  QSet<QString> entries;
  // The names belong to the archive and end with zip_close, so they are turned into strings of our
  // own before it.
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) entries << QString::fromUtf8(zip_get_name(z, i, 0));
  zip_close(z);
  QSet<QString> sources;
  const QDir top(TemplateFolder());
  for (QDirIterator it(TemplateFolder(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    const QString rel = top.relativeFilePath(it.next());
    // Only the CMakeLists.txt at the top and the pack folder stay out of the zip; a CMakeLists.txt
    // in a subfolder would be expected in it.
    if (rel != "CMakeLists.txt" && !rel.startsWith("pack/")) sources << rel;
  }
  EXPECT_EQ(entries, sources);
  const QJsonObject manifest = QJsonDocument::fromJson(testsupport::ReadAll(TemplateFolder() + "/manifest.json")).object();
  // The version stands in the manifest and in the zip comment, and both must change together with
  // this test.
  EXPECT_EQ(manifest["version"].toString(), "2020.0.9.0");
}

}  // namespace
