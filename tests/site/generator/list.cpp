// The generator on the list's options: what it refuses and warns of, and which columns its page reads.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "site/sitesupport.h"
#include "support/testsupport.h"

namespace sitetest {
namespace {

// Generates the demo fixture into Folder with the customers' options and some of their fields'
// options changed and extensions given.
Outcome GenerateCustomers(const QString& Folder, const QJsonObject& options, const QMap<QString, QJsonObject>& fields = {},
                          const QJsonArray& extensions = {}) {
  // The caller owns Folder and keeps it alive for as long as it reads the site. The fixture is
  // expanded into script.json, read back, changed and written over the same file before
  // generating.
  const QString script = Folder + "/script.json";
  WriteScript("sqlite-demo.json",
              {{"OUT", Folder + "/site"}, {"DB", Folder + "/demo.db"}, {"TEMPLATE", TemplateFolder()},
               {"BASE", testsupport::SourceDir() + "/basefolder"}},
              script);
  QJsonObject root = QJsonDocument::fromJson(testsupport::ReadAll(script)).object();
  QJsonArray objects = root["objects"].toArray();
  for (int i = 0; i < objects.size(); ++i) {
    QJsonObject o = objects[i].toObject();
    // The other tables stay as the fixture has them, so differences in the output come from the
    // customers' changes or the extensions.
    if (o["TableName"].toString() != "customers") continue;
    for (auto it = options.begin(); it != options.end(); ++it) o[it.key()] = it.value();
    if (!fields.isEmpty()) {
      QJsonArray list = o["Fields"].toArray();
      for (int j = 0; j < list.size(); ++j) {
        QJsonObject f = list[j].toObject();
        // value() gives an empty object for a field the caller did not name, and the loop below
        // then changes nothing. A name in the map that matches no field is ignored without an
        // error, so a misspelt one leaves the fixture's settings in place.
        const QJsonObject changed = fields.value(f["FieldName"].toString());
        for (auto it = changed.begin(); it != changed.end(); ++it) f[it.key()] = it.value();
        list[j] = f;
      }
      o["Fields"] = list;
    }
    // o and the field list are copies, so each level is stored back into its parent; without that
    // the script would be written unchanged.
    objects[i] = o;
  }
  root["objects"] = objects;
  // This replaces the fixture's extensions, with none by default, which the CAPTCHA warning below
  // relies on.
  root["extensions"] = extensions;
  testsupport::WriteAll(script, QJsonDocument(root).toJson());
  return Generate(script);
}

// The demo fixture with the customers' options changed and extensions given.
Outcome GenerateDemo(const QJsonObject& options, const QJsonArray& extensions = {}) {
  // The folder is deleted on return, so callers can check the exit code and messages but not the
  // generated files.
  QTemporaryDir dir;
  return GenerateCustomers(dir.path(), options, {}, extensions);
}

TEST(GeneratorList, WarnsOfACaptchaNoExtensionProvidesAndOfAReturnPageOutsideTheSite) {
  const QString captcha = "customers: the edit page asks for a CAPTCHA, which no extension of the project provides; "
                          "the page is generated without it.";
  Outcome run = GenerateDemo({{"EditCaptcha", true}});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains("Warning: " + captcha)) << run.out.toStdString();
  // An enabled extension of this name is enough to silence the warning; the entry carries no other
  // settings.
  run = GenerateDemo({{"EditCaptcha", true}}, QJsonArray{QJsonObject{{"Name", "Captcha"}, {"Enabled", true}}});
  EXPECT_FALSE(run.out.contains(captcha)) << "an extension provides it";

  struct Case {
    const char* page;
    // Refused are absolute and scheme-relative addresses, paths climbing out with "..",
    // backslashes and script schemes. A relative page with a query passes, and so does _VIEW.
    bool refused;
  } cases[] = {{"https://example.invalid/", true}, {"//example.invalid/x", true}, {"../../etc/passwd", true},
               {"Orders\\x", true}, {"javascript:alert(1)", true}, {"Orders?k0=1", false}, {"_VIEW", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    run = GenerateDemo({{"ReturnOnEdit", c.page}});
    // A refused return page is reported on the standard output, and the run still succeeds.
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.contains(QString("the return page \"%1\" is no relative path of the site").arg(c.page)), c.refused)
        << run.out.toStdString();
  }
}

TEST(GeneratorList, WarnsOfAMultiUpdateWithoutFieldsAndRefusesAGridEditsReturnPageOutsideTheSite) {
  // GridEdit is on so that the return page of the grid edit is in use; MultiUpdate is on while no
  // field is marked for it here. Both messages must come from the same run.
  Outcome run = GenerateDemo({{"MultiUpdate", true}, {"ReturnOnGridEdit", "//example.invalid/"}, {"GridEdit", true}});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains("Warning: customers: multi-update is on, but no field the edit page writes is marked for it; "
                               "the list offers no multi-update."))
      << run.out.toStdString();
  EXPECT_TRUE(run.out.contains("the return page \"//example.invalid/\" is no relative path of the site")) << run.out.toStdString();
}

// The record file of the customers generated from the demo fixture with their options and some
// of their fields' options changed.
QString CustomersRecord(const QJsonObject& options, const QMap<QString, QJsonObject>& fields) {
  QTemporaryDir dir;
  const Outcome run = GenerateCustomers(dir.path(), options, fields);
  // EXPECT is used because gtest's ASSERT macros return without a value, which does not compile in
  // a function returning a QString. A failed run is still reported, and the caller goes on with
  // whatever text could be read.
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  return QString::fromUtf8(testsupport::ReadAll(dir.path() + "/site/Data/CustomersTable.cs"));
}

TEST(GeneratorList, AListPageReadsTheColumnsItShowsAndAllWhereItsRowsMayBeReadWhole) {
  // Taking a field off the list is not enough to leave its column unread: the cases show that a
  // tooltip, a link target or the grid edit form brings it back.
  const QJsonObject unlisted{{"List", false}};
  struct Case {
    const char* what;
    QJsonObject options;
    QMap<QString, QJsonObject> fields;
    bool readsEmail, readsContact;
  } cases[] = {
      {"the e-mail is not listed", {}, {}, false, true},
      {"nor is the contact", {}, {{"contact", unlisted}}, false, false},
      {"a listed field's tooltip is the e-mail", {}, {{"company", {{"TooltipFld", "email"}}}}, true, true},
      {"a listed field links to the e-mail", {}, {{"city", {{"ViewTag", "FORMATTED TEXT"}, {"HrefFld", "email"}}}}, true, true},
      {"the grid edit form edits every row whole", {{"GridEdit", true}}, {{"contact", unlisted}}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString record = CustomersRecord(c.options, c.fields);
    // The columns the statement of a page of the list names.
    const qsizetype page = record.indexOf("var sql = Db.Page(\"SELECT \" + ");
    // Stops here when the statement is missing, since the text taken from position -1 below would
    // be meaningless.
    ASSERT_GE(page, 0) << record.toStdString();
    // The searched text is 30 characters long, so the 60 taken here leave 30 after it, enough to
    // hold the name of the constant that follows. ListColumns means the page reads a narrowed
    // list, otherwise it reads Columns.
    const bool own = record.mid(page, 60).contains("ListColumns");
    // Keeps the first line from the constant's declaration on, so the generator must write the
    // whole column list on one line for these checks to see it.
    const QString read = record.mid(record.indexOf(own ? "const string ListColumns = " : "const string Columns = ")).section('\n', 0, 0);
    // The backslashes are part of the searched text: the generated C# holds the SQL in a string
    // literal, where its quotes are escaped.
    EXPECT_EQ(read.contains(R"(\"email\" AS)"), c.readsEmail) << read.toStdString();
    EXPECT_EQ(read.contains(R"(\"contact\" AS)"), c.readsContact) << read.toStdString();
    // These columns are listed in each case, so narrowing the list must not drop them, whichever
    // constant is read.
    for (const char* shown : {"customer_id", "company", "city", "country", "active"})
      EXPECT_TRUE(read.contains(QString(R"(\"%1\" AS)").arg(shown))) << shown << " " << read.toStdString();
  }
}


// A column's width and no-wrap land on its header and its cells; a width that is no CSS length is
// left out with a warning. The footer row holds the aggregates of the columns that ask for one; a
// total or average of a text column, or an aggregate of no known name, is left out with a warning.
TEST(GeneratorList, ColumnWidthsWrapAndTheFootersAggregates) {
  QTemporaryDir dir;
  // Four fields cover the outcomes: a bare number and a number with a unit as width, a width
  // carrying extra CSS, and aggregates that are valid, unfit for a text column or unknown.
  Outcome run = GenerateCustomers(dir.path(), {},
                                  {{"customer_id", {{"Aggregate", "TOTAL"}, {"ColumnWidth", "80"}}},
                                   {"company", {{"Aggregate", "COUNT"}, {"ColumnWidth", "12.5em"}, {"Wrap", false}}},
                                   {"contact", {{"Aggregate", "total"}, {"ColumnWidth", "10px;background:url(x)"}}},
                                   {"city", {{"Aggregate", "MEDIAN"}}}});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QString list = QString::fromUtf8(testsupport::ReadAll(dir.path() + "/site/Pages/Customers/Index.cshtml"));
  // A bare number is taken as pixels, so 80 becomes 80px, while 12.5em keeps its unit.
  EXPECT_TRUE(list.contains(R"(<th style="width:80px">)")) << list.toStdString();
  EXPECT_TRUE(list.contains(R"(<td style="width:80px">)"));
  EXPECT_TRUE(list.contains(R"(<th style="width:12.5em;white-space:nowrap">)"));
  EXPECT_TRUE(list.contains(R"(<td style="width:12.5em;white-space:nowrap">)"));
  // The bad width is dropped as a whole; its valid start, 10px, is not used either.
  EXPECT_FALSE(list.contains("url(x)"));
  // The two are customer_id and company. The contact's width was refused and the city asks for
  // none.
  EXPECT_EQ(list.count("<th style="), 2) << "the other columns keep their own width and wrap";
  // The contact asks for "total" in lower case and the warning says TOTAL: the name is recognised
  // in either case, and the aggregate is turned down because the column is text.
  for (const char* line :
       {"Warning: customers: field contact: the width \"10px;background:url(x)\" is no number of pixels nor a number with a CSS unit "
        "(px, %, em, rem, ch, pt); the column takes its own width.",
        "Warning: customers: field contact: the aggregate TOTAL needs a number, which the field is not; the list shows none for it.",
        "Warning: customers: field city: the aggregate \"MEDIAN\" is none of TOTAL, COUNT and AVERAGE; the list shows none for the field."})
    EXPECT_TRUE(run.out.contains(line)) << line << "\n" << run.out.toStdString();
  EXPECT_TRUE(list.contains("<tfoot>"));
  // The searched text stops after the opening bracket of Total, so the arguments passed to it are
  // not checked here.
  EXPECT_TRUE(list.contains(R"(data-aggregate="TOTAL">@Texts.Phrase("RptTotal"): @(Controls.Text(CustomersTags.CustomerId, ListAggregate.Total()"));
  // Counting works on a text column such as company, as it needs no number.
  EXPECT_TRUE(list.contains(R"(data-aggregate="COUNT">@Texts.Phrase("RptCnt"): @(ListAggregate.Count(Model.Rows.Select(r => (object?)r.Company)))"));
  // Both refused aggregates, the contact's and the city's, must leave no cell behind.
  EXPECT_EQ(list.count("data-aggregate="), 2);

  // Off: no footer, no style.
  QTemporaryDir plainDir;
  // A second folder keeps this page apart from the first one. The company's three settings are
  // written out as off, so the result does not depend on what the fixture gives that field.
  run = GenerateCustomers(plainDir.path(), {}, {{"company", {{"Aggregate", ""}, {"ColumnWidth", ""}, {"Wrap", true}}}});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QString plain = QString::fromUtf8(testsupport::ReadAll(plainDir.path() + "/site/Pages/Customers/Index.cshtml"));
  EXPECT_FALSE(plain.contains("<tfoot>"));
  EXPECT_FALSE(plain.contains("style=\"width"));
  EXPECT_FALSE(plain.contains("nowrap"));
}

}  // namespace
}  // namespace sitetest
