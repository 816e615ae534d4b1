// The field and lookup settings of the add and edit forms: a password box's strength meter and
// generated password, a text box's date or time picker; auto-fill only while its flag is on, a
// parent slot only when its parent is a field of the same form, an add link only to a lookup
// table that takes added options.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include "site/sitesupport.h"
#include "support/testsupport.h"

using namespace sitetest;

namespace {

// The add page of the demo script after AChange to one field of one table.
QString AddPage(const QString& ATable, const QString& AField, const std::function<void(QJsonObject&)>& AChange,
                const QString& APage) {
  QTemporaryDir dir;
  QJsonObject script = DemoScript(dir.path());
  ChangeField(script, ATable, AField, AChange);
  const QString path = dir.path() + "/script.json";
  testsupport::WriteAll(path, QJsonDocument(script).toJson());
  const Outcome r = Generate(path);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  return QString::fromUtf8(testsupport::ReadAll(dir.path() + "/site/Pages/" + APage + "/Create.cshtml"));
}

}  // namespace

// customers.contact (up to 60 characters) as a password box; the meter and the button each by
// its own setting, never on a box that is no password.
TEST(GeneratorFieldSettings, APasswordBoxHasItsStrengthMeterAndGeneratorEachByItsSetting) {
  struct Case {
    const char* tag;
    bool strength, generate;
  } cases[] = {{"PASSWORD", false, false}, {"PASSWORD", true, false}, {"PASSWORD", false, true},
               {"PASSWORD", true, true},   {"TEXT", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.strength ? " strength" : "") + (c.generate ? " generate" : ""));
    const QString page = AddPage("customers", "contact", [&](QJsonObject& f) {
      f["EditTag"] = c.tag;
      f["CheckPwdStrength"] = c.strength;
      f["GenPwd"] = c.generate;
    }, "Customers");
    const bool password = QString(c.tag) == "PASSWORD";
    ASSERT_EQ(page.contains(R"(<input type="password" id="Item_Contact")"), password) << page.toStdString();
    EXPECT_EQ(page.contains(R"(data-strength="Item_Contact_Strength")"), password && c.strength);
    EXPECT_EQ(page.contains(R"(<meter id="Item_Contact_Strength" class="password-strength")"), password && c.strength);
    EXPECT_EQ(page.contains(R"(<button type="button" class="password-generate" data-generate="Item_Contact" data-length="16">)"),
              password && c.generate)
        << page.toStdString();
  }
}

// orders.notes (a text column) with the picker on or off, by its check and date format: the view
// tag's named format, else the one set by its key (DtFormat).
TEST(GeneratorFieldSettings, ATextBoxUsesTheBrowsersDateOrTimePickerOnlyWhenItsSettingIsOn) {
  struct Case {
    bool picker;
    const char* validate;
    int format, keyed;
    const char* type;  // nullptr: a plain text box
  } cases[] = {
      {false, "DATE", 0, 0, nullptr}, {true, "DATE", 0, 0, "date"},    {true, "", 5, 0, "date"},
      {true, "", 9, 0, "datetime-local"}, {true, "TIME", 0, 0, "time"}, {true, "", 4, 0, "time"},
      {true, "", 8, 0, nullptr},          {true, "", 0, 9, "datetime-local"}, {true, "", 0, 4, "time"},
      {true, "", 5, 9, "date"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.picker ? "on " : "off ") + c.validate + " " + std::to_string(c.format) + " " +
                 std::to_string(c.keyed));
    const QString page = AddPage("orders", "notes", [&](QJsonObject& f) {
      f["EditTag"] = "TEXT";
      f["PopupCalendar"] = c.picker;
      f["Validate"] = c.validate;
      f["DTNamedFormat"] = c.format;
      f["DtFormat"] = c.keyed;
    }, "Orders");
    const qsizetype at = page.indexOf(R"(@Html.FieldInput("Item.Notes")");
    ASSERT_GE(at, 0) << page.toStdString();
    const QString input = page.mid(at, page.indexOf('\n', at) - at);
    if (c.type) {
      EXPECT_TRUE(input.contains(QString(R"(("type", "%1"))").arg(c.type))) << input.toStdString();
    } else {
      EXPECT_FALSE(input.contains(R"(("type", )")) << input.toStdString();
    }
  }
}

// order_details.product_id looks up products; its stored auto-fill pair (unit_price) and its
// parent slot (quantity against in_stock) vary.
TEST(GeneratorLookupSettings, AutoFillFollowsItsFlagAndAParentIsAFieldOfTheSameForm) {
  struct Case {
    bool autoFill;
    const char* parentTable;
    bool fills, child;
    const char* warning;
  } cases[] = {
      {true, "", true, true, nullptr},
      {false, "", false, true, nullptr},
      {false, "order_details", false, true, nullptr},
      {true, "orders", true, false,
       "Warning: order_details: ParentTbl1 of field product_id names orders, which is neither order_details nor a master "
       "table of it; parent quantity is left out."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.autoFill ? "auto-fill on, " : "auto-fill off, ") + "parent table '" + c.parentTable + "'");
    QTemporaryDir dir;
    QJsonObject script = DemoScript(dir.path());
    const QString out = dir.path() + "/site", path = dir.path() + "/script.json";
    ChangeField(script, "order_details", "product_id", [&](QJsonObject& f) {
      f["EditTag"] = "SELECT";
      f["LookupSource"] = "Table";
      f["LinkTable"] = "products";
      f["LinkFld"] = "product_id";
      f["LinkDispFld"] = "product_name";
      f["AutoFill"] = c.autoFill;
      f["AutoFillTargetFields"] = "unit_price";
      f["AutoFillSourceFields"] = "unit_price";
      f["ParentTbl1"] = c.parentTable;
      f["ParentFld1"] = "quantity";
      f["FilterFld1"] = "in_stock";
    });
    testsupport::WriteAll(path, QJsonDocument(script).toJson());
    const Outcome r = Generate(path);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString table = QString::fromUtf8(testsupport::ReadAll(out + "/Data/OrderDetailsTable.cs"));
    const QString page = QString::fromUtf8(testsupport::ReadAll(out + "/Pages/OrderDetails/Create.cshtml"));
    EXPECT_EQ(table.contains(R"(\"unit_price\" AS a0)"), c.fills) << table.toStdString();
    EXPECT_EQ(page.contains(R"(data-fill="Item_ProductId")"), c.fills) << page.toStdString();
    EXPECT_EQ(page.contains(R"(data-child="Item_ProductId")"), c.child);
    EXPECT_EQ(page.contains(R"(data-parents="Item_Quantity")"), c.child);
    EXPECT_EQ(table.contains(R"(\"in_stock\" = @p0)"), c.child);
    if (c.warning) {
      EXPECT_TRUE(r.out.contains(c.warning)) << r.out.toStdString();
    } else {
      EXPECT_FALSE(r.out.contains("ParentTbl")) << r.out.toStdString();
    }
  }
}

// A lookup allowing adds links to its table's add page only when that table takes added options.
TEST(GeneratorLookupSettings, TheAddLinkNeedsTheLookupTablesAddOption) {
  for (const bool addOption : {true, false}) {
    SCOPED_TRACE(addOption ? "AddOption on" : "AddOption off");
    QTemporaryDir dir;
    QJsonObject script = DemoScript(dir.path());
    const QString out = dir.path() + "/site", path = dir.path() + "/script.json";
    ChangeField(script, "order_details", "product_id", [&](QJsonObject& f) {
      f["EditTag"] = "SELECT";
      f["LookupSource"] = "Table";
      f["LinkTable"] = "products";
      f["LinkFld"] = "product_id";
      f["LinkDispFld"] = "product_name";
      f["AllowAdd"] = true;
    });
    QJsonArray objects = script["objects"].toArray();
    for (QJsonValueRef o : objects) {
      QJsonObject object = o.toObject();
      if (object["TableName"].toString() == "products") object["AddOption"] = addOption;
      o = object;
    }
    script["objects"] = objects;
    testsupport::WriteAll(path, QJsonDocument(script).toJson());
    const Outcome r = Generate(path);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString page = QString::fromUtf8(testsupport::ReadAll(out + "/Pages/OrderDetails/Create.cshtml"));
    EXPECT_EQ(page.contains(R"(<p class="lookup-add"><a href="~/Products/)"), addOption) << page.toStdString();
    EXPECT_EQ(r.out.contains("Warning: order_details: field product_id allows adding options to products, whose AddOption "
                             "is off; the form shows no link to add one."),
              !addOption)
        << r.out.toStdString();
  }
}

namespace {

// The size limit a file field's upload rule holds: its own, else the project's largest file (its
// database's MaxFileSize, 2,000,000 bytes by default), none when both are 0.
TEST(GeneratorFieldSettings, AnUploadsLimitIsTheFieldsOwnElseTheProjects) {
  struct Case {
    QJsonValue project;  // undefined: the project sets none
    qint64 own, limit;
  } cases[] = {{QJsonValue::Undefined, 0, 2000000}, {1234, 0, 1234}, {1234, 99, 99}, {0, 0, 0}, {0, 5000, 5000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("project %1, own %2").arg(c.project.toVariant().toString()).arg(c.own).toStdString());
    QTemporaryDir dir;
    QJsonObject script = DemoScript(dir.path());
    if (!c.project.isUndefined()) {
      QJsonObject database = script["database"].toObject();
      database["MaxFileSize"] = c.project;
      script["database"] = database;
    }
    ChangeField(script, "customers", "email", [&](QJsonObject& f) {
      f["EditTag"] = "FILE";
      f["MaxFileSize"] = c.own;
    });
    const QString path = dir.path() + "/script.json";
    testsupport::WriteAll(path, QJsonDocument(script).toJson());
    const Outcome r = Generate(path);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString tags = QString::fromUtf8(testsupport::ReadAll(dir.path() + "/site/Data/CustomersTags.cs"));
    EXPECT_TRUE(tags.contains(QString("MaxSize = %1,").arg(c.limit))) << tags.toStdString();
  }
}

}  // namespace

namespace {

// A select of one choice from a lookup table gets a text box narrowing its choices with
// AllowSearch, which needs AllowSort and no filter of the lookup table; otherwise the setting is
// named in a warning and the select shows without the box.
TEST(GeneratorLookupSettings, ASearchedLookupHasItsTextBoxWhereSearchingApplies) {
  struct Case {
    const char* what;
    bool search, sort;
    const char* editTag;
    const char* filter;
    const char* why;  // the warning's reason, null for none
  } cases[] = {
      {"on", true, true, "SELECT", "", nullptr},
      {"off", false, true, "SELECT", "", nullptr},
      {"without sorting", true, false, "SELECT", "", "but AllowSort is off, which searching needs"},
      {"with a filter", true, true, "SELECT", "in_stock > 0", "but the lookup table has a filter, which the search does not keep to"},
      {"on radio buttons", true, true, "RADIO", "", "which only a select of one choice offers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    QJsonObject script = DemoScript(dir.path());
    ChangeField(script, "order_details", "product_id", [&](QJsonObject& f) {
      f["EditTag"] = c.editTag;
      f["LookupSource"] = "Table";
      f["LinkTable"] = "products";
      f["LinkFld"] = "product_id";
      f["LinkDispFld"] = "product_name";
      f["LinkFilter"] = c.filter;
      f["AllowSearch"] = c.search;
      f["AllowSort"] = c.sort;
    });
    const QString path = dir.path() + "/script.json";
    testsupport::WriteAll(path, QJsonDocument(script).toJson());
    const Outcome r = Generate(path);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString page = QString::fromUtf8(testsupport::ReadAll(dir.path() + "/site/Pages/OrderDetails/Create.cshtml"));
    const bool shown = c.search && !c.why;
    EXPECT_EQ(page.contains(R"(<input type="search" class="lookup-search" data-search="Item_ProductId")"), shown) << page.toStdString();
    EXPECT_EQ(page.contains("js/lookups.js"), shown);
    const QString warning = QString("Warning: order_details: field product_id allows a text input for search, %1; the choices show without it.")
                                .arg(c.why ? c.why : "");
    EXPECT_EQ(r.out.contains(warning), c.why != nullptr) << r.out.toStdString();
    if (!c.why) EXPECT_FALSE(r.out.contains("text input for search"));
  }
}

}  // namespace

namespace {

// The lookup table's add page opened from a lookup allowing adds is its option form: the fields
// it marks (AllowAddEdit) shown, the others left out while "option" is asked; with none marked
// the link opens the whole add page, with a warning. The link asks for the add right.
TEST(GeneratorLookupSettings, TheOptionFormOffersTheFieldsMarkedForIt) {
  for (const bool marked : {true, false}) {
    SCOPED_TRACE(marked ? "product_name marked" : "none marked");
    QTemporaryDir dir;
    QJsonObject script = DemoScript(dir.path());
    const QString out = dir.path() + "/site", path = dir.path() + "/script.json";
    ChangeField(script, "order_details", "product_id", [&](QJsonObject& f) {
      f["EditTag"] = "SELECT";
      f["LookupSource"] = "Table";
      f["LinkTable"] = "products";
      f["LinkFld"] = "product_id";
      f["LinkDispFld"] = "product_name";
      f["AllowAdd"] = true;
    });
    ChangeField(script, "products", "product_name", [&](QJsonObject& f) { f["AllowAddEdit"] = marked; });
    QJsonArray objects = script["objects"].toArray();
    for (QJsonValueRef o : objects) {
      QJsonObject object = o.toObject();
      if (object["TableName"].toString() == "products") object["AddOption"] = true;
      o = object;
    }
    script["objects"] = objects;
    testsupport::WriteAll(path, QJsonDocument(script).toJson());
    const Outcome r = Generate(path);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString uses = QString::fromUtf8(testsupport::ReadAll(out + "/Pages/OrderDetails/Create.cshtml"));
    EXPECT_TRUE(uses.contains("@if (Rights.Of(HttpContext).Can(\"products\", Right.Add))")) << uses.toStdString();
    EXPECT_EQ(uses.contains(R"(<a href="~/Products/Create?option=true" target="_blank">)"), marked);
    EXPECT_EQ(uses.contains(R"(<a href="~/Products/Create" target="_blank">)"), !marked);
    const QString page = QString::fromUtf8(testsupport::ReadAll(out + "/Pages/Products/Create.cshtml"));
    const QString model = QString::fromUtf8(testsupport::ReadAll(out + "/Pages/Products/Create.cshtml.cs"));
    // Of the add page's fields (name, category, price, stock, discontinued) all but the name are left out.
    EXPECT_EQ(page.count("@if (!Model.OptionForm)"), marked ? 4 : 0) << page.toStdString();
    EXPECT_EQ(model.contains("if (OptionForm && !KeepOffered()) return BadRequest();"), marked);
    EXPECT_EQ(model.contains("Item.ProductName = posted.ProductName;"), marked) << model.toStdString();
    EXPECT_EQ(r.out.contains("Warning: products: lookups add options to it, but none of its fields is marked to be offered "
                             "(AllowAddEdit); the whole add page is the form of a new option."),
              !marked)
        << r.out.toStdString();
    // A table no lookup adds to has no option form.
    EXPECT_FALSE(QString::fromUtf8(testsupport::ReadAll(out + "/Pages/Customers/Create.cshtml.cs")).contains("OptionForm"));
  }
}

}  // namespace

namespace {

// A parent slot naming the master table of a relationship filters the choices by the master
// record the form's relationship fields name (read in the same statement); a master field the
// master does not have, or a table that is no master, is left out with a warning.
TEST(GeneratorLookupSettings, AParentSlotNamingTheMasterTableFiltersByTheMasterRecord) {
  struct Case {
    const char* parent;
    bool related, child;
    const char* why;
  } cases[] = {
      {"customer_id", true, true, nullptr},
      {"quantity", true, false, "which has no field quantity"},
      {"customer_id", false, false, "which is neither order_details nor a master table of it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.parent) + (c.related ? ", related" : ", no relationship"));
    QTemporaryDir dir;
    QJsonObject script = DemoScript(dir.path());
    const QString out = dir.path() + "/site", path = dir.path() + "/script.json";
    ChangeField(script, "order_details", "product_id", [&](QJsonObject& f) {
      f["EditTag"] = "SELECT";
      f["LookupSource"] = "Table";
      f["LinkTable"] = "products";
      f["LinkFld"] = "product_id";
      f["LinkDispFld"] = "product_name";
      f["ParentTbl1"] = "orders";
      f["ParentFld1"] = c.parent;
      f["FilterFld1"] = "in_stock";
    });
    if (c.related)
      script["relationships"] = QJsonArray{QJsonObject{{"MasterTable", "orders"}, {"DetailTable", "order_details"},
                                                       {"Fields", QJsonArray{QJsonObject{{"Master", "order_id"}, {"Detail", "order_id"}}}}}};
    testsupport::WriteAll(path, QJsonDocument(script).toJson());
    const Outcome r = Generate(path);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString table = QString::fromUtf8(testsupport::ReadAll(out + "/Data/OrderDetailsTable.cs"));
    const QString page = QString::fromUtf8(testsupport::ReadAll(out + "/Pages/OrderDetails/Create.cshtml"));
    EXPECT_EQ(table.contains(R"(\"in_stock\" = (SELECT \"customer_id\" FROM \"orders\" WHERE \"order_id\" = @p0_0))"), c.child)
        << table.toStdString();
    EXPECT_EQ(table.contains(R"(p.Add("p0_0", item.OrderId);)"), c.child);
    EXPECT_EQ(page.contains(R"(data-child="Item_ProductId" data-field="ProductId" data-parents="Item_OrderId")"), c.child) << page.toStdString();
    const QString warning = QString("Warning: order_details: ParentTbl1 of field product_id names orders, %1; parent %2 is left out.")
                                .arg(c.why ? c.why : "", c.parent);
    EXPECT_EQ(r.out.contains(warning), c.why != nullptr) << r.out.toStdString();
  }
}

}  // namespace
