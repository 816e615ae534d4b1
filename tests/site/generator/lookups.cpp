// The generator's lookups on the demo script: lookups that name what the project lacks are
// dropped with a warning, never written into the site's SQL.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "site/sitesupport.h"
#include "support/testsupport.h"

using namespace sitetest;

// Breaks three lookups in one script, each in another way, and generates once. The run must still
// end with exit code 0: a lookup that cannot work costs the field its lookup, not the project its
// site.
TEST(GeneratorLookups, LookupsNamingMissingColumnsOrFieldsAreDroppedWithAWarning) {
  QTemporaryDir dir;
  QJsonObject script = DemoScript(dir.path());
  const QString out = dir.path() + "/site", path = dir.path() + "/script.json";
  // The returned closure copies both pointers, as it runs after this lambda has returned;
  // capturing by reference would leave it reading dead parameters.
  const auto lookup = [](const char* table, const char* display) {
    return [=](QJsonObject& f) {
      f["EditTag"] = "SELECT";
      f["LookupSource"] = "Table";
      f["LinkTable"] = table;
      // The QString makes this a comparison of text; two char pointers would be compared by
      // address. Any table but categories, "nowhere" included, gets customer_id.
      f["LinkFld"] = table == QString("categories") ? "category_id" : "customer_id";
      f["LinkDispFld"] = display;
    };
  };
  ChangeField(script, "products", "category_id", lookup("categories", "gone_name"));
  ChangeField(script, "orders", "customer_id", lookup("nowhere", "company"));
  // This field is made its own parent and filter. The expected warning words that as a parent
  // which is no field of order_details.
  ChangeField(script, "order_details", "product_id", [](QJsonObject& f) {
    f["ParentFld1"] = "product_id";
    f["FilterFld1"] = "product_id";
  });
  testsupport::WriteAll(path, QJsonDocument(script).toJson());
  const Outcome r = Generate(path);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("Warning: products: field category_id looks up gone_name, which categories does not have; "
                             "the field is shown without its lookup."))
      << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("Warning: orders: the lookup table nowhere of field customer_id is not in the project; "
                             "the field is shown without its lookup."));
  EXPECT_TRUE(r.out.contains("Warning: order_details: the parent field product_id of field product_id is not a field of "
                             "order_details; the field is shown without its lookup."));
  // A warning does not prove that the name stayed out of the SQL, so the written table classes are
  // searched as well.
  EXPECT_FALSE(QString::fromUtf8(testsupport::ReadAll(out + "/Data/ProductsTable.cs")).contains("gone_name"));
  EXPECT_FALSE(QString::fromUtf8(testsupport::ReadAll(out + "/Data/OrdersTable.cs")).contains("nowhere"));
}

// A TEXT field that looks up a table: without "Force selection" a text box that suggests (its
// posted text not checked against the lookup), with it a select checked on the server; a TEXT
// field without a lookup table, or with user values, stays a plain text box.
TEST(GeneratorLookups, ATextFieldSuggestsItsLookupUnlessItForcesAChoice) {
  // The first two members go into the script, the other three are what the Create page must show.
  // A select and the server's check come together, and a suggesting box excludes both.
  struct Case {
    const char* source;
    bool forced;
    bool suggests, select, checked;
  } cases[] = {
      {"Table", false, true, false, false},
      {"Table", true, false, true, true},
      {"Values", false, false, false, false},
      {"", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + (c.forced ? " forced" : ""));
    // A new folder for each case, so that no page of the case before can satisfy the checks.
    QTemporaryDir dir;
    QJsonObject script = DemoScript(dir.path());
    const QString out = dir.path() + "/site", path = dir.path() + "/script.json";
    ChangeField(script, "orders", "customer_id", [&](QJsonObject& f) {
      f["EditTag"] = "TEXT";
      f["LookupSource"] = c.source;
      f["ForceSelection"] = c.forced;
      // User values are set in all four cases, so LookupSource and ForceSelection alone make the
      // difference between them.
      f["UserValues"] = R"("1","One")";
    });
    testsupport::WriteAll(path, QJsonDocument(script).toJson());
    const Outcome r = Generate(path);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString page = QString::fromUtf8(testsupport::ReadAll(out + "/Pages/Orders/Create.cshtml"));
    const QString code = QString::fromUtf8(testsupport::ReadAll(out + "/Pages/Orders/Create.cshtml.cs"));
    // The field must be on the page in one form or the other. Without this, the cases that expect
    // false throughout would also pass on an empty page.
    ASSERT_TRUE(page.contains(R"(@Html.FieldInput("Item.CustomerId", )") || page.contains(R"(asp-for="Item.CustomerId")"))
        << page.toStdString();
    EXPECT_EQ(page.contains(R"(@Html.FieldInput("Item.CustomerId", null, ("data-suggest", "CustomerId"))"), c.suggests)
        << page.toStdString();
    EXPECT_EQ(page.contains(R"(<select asp-for="Item.CustomerId")"), c.select);
    EXPECT_EQ(code.contains("await Table.CustomerIdListedAsync(item)"), c.checked) << code.toStdString();
  }
}
