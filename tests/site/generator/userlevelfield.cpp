// The user table's level field as the advanced security dialog leaves it: with dynamic user
// levels a lookup on the level table, with static ones the levels as the field's values; the
// user table's add and edit forms offer the levels by name in a select either way.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "site/sitesupport.h"
#include "support/testsupport.h"

using namespace sitetest;

namespace {

// The demo script with a user-table login on customers and an integer level field "lvl" set
// as the dialog's OK sets it.
QJsonObject UserLevelScript(const QString& ADir, bool ADynamic) {
  QJsonObject script = DemoScript(ADir);
  QJsonObject project = script["project"].toObject();
  for (const auto& [key, value] : {std::pair{"SecurityType", "Use Table"}, std::pair{"SecurityTable", "customers"},
                                   std::pair{"LoginNameField", "contact"}, std::pair{"LoginPasswordField", "email"}})
    project[key] = value;
  script["project"] = project;
  QJsonObject database = script["database"].toObject();
  database["UserLevelField"] = "lvl";
  database["DefaultUserLevels"] = R"(0,"Default",8;1,"Clerk",40)";
  database["UseDynamicUserLevel"] = ADynamic;
  if (ADynamic)
    for (const auto& [key, value] : {std::pair{"UserLevelTable", "categories"}, std::pair{"UserLevelIDFld", "category_id"},
                                     std::pair{"UserLevelNameFld", "category_name"}, std::pair{"UserLevelPrivTable", "order_details"},
                                     std::pair{"TableNameFld", "product_id"}, std::pair{"UserLevelFld", "order_id"},
                                     std::pair{"UserLevelPrivFld", "quantity"}})
      database[key] = value;
  script["database"] = database;
  QJsonObject level{{"FieldName", "lvl"},  {"FieldType", 3},     {"Size", 0},          {"Flags", 0},         {"NotNull", false},
                    {"PrimaryKey", false}, {"Caption", "Level"}, {"List", true},       {"View", true},       {"Add", true},
                    {"Edit", true},        {"EditTag", "SELECT"}, {"QuickSearch", false}, {"AutoIncrement", false},
                    {"ReadOnly", false},   {"DbFilled", false}};
  if (ADynamic) {
    level["LookupSource"] = "Table";
    level["LinkTable"] = "categories";
    level["LinkFld"] = "category_id";
    level["LinkDispFld"] = "category_name";
  } else {
    level["LookupSource"] = "Values";
    level["UserValues"] = "\"-2\",\"Anonymous\"\r\n\"-1\",\"Administrator\"\r\n\"0\",\"Default\"\r\n\"1\",\"Clerk\"\r\n";
  }
  QJsonArray objects = script["objects"].toArray();
  for (QJsonValueRef o : objects) {
    QJsonObject object = o.toObject();
    if (object["TableName"].toString() != "customers") continue;
    QJsonArray fields = object["Fields"].toArray();
    fields.append(level);
    object["Fields"] = fields;
    o = object;
  }
  script["objects"] = objects;
  return script;
}

}  // namespace

TEST(GeneratorUserLevelField, TheUserFormsOfferTheLevelsByNameFromTheLevelTableOrTheStaticLevels) {
  for (const bool dynamic : {true, false}) {
    SCOPED_TRACE(dynamic ? "dynamic levels" : "static levels");
    QTemporaryDir dir;
    const QString out = dir.path() + "/site", path = dir.path() + "/script.json";
    testsupport::WriteAll(path, QJsonDocument(UserLevelScript(dir.path(), dynamic)).toJson());
    const Outcome r = Generate(path);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains("lvl")) << "no warning on the level field: " << r.out.toStdString();
    for (const char* form : {"Create", "Edit"}) {
      SCOPED_TRACE(form);
      const QString page = QString::fromUtf8(testsupport::ReadAll(out + "/Pages/Customers/" + form + ".cshtml"));
      EXPECT_TRUE(page.contains(R"(<select asp-for="Item.Lvl")")) << page.toStdString();
    }
    const QString table = QString::fromUtf8(testsupport::ReadAll(out + "/Data/CustomersTable.cs"));
    const QString texts = QString::fromUtf8(testsupport::ReadAll(out + "/Data/Texts.cs"));
    // The options: the level table's ids by their names, or the static levels with their ids.
    EXPECT_EQ(table.contains(R"(SELECT \"category_id\" AS v, \"category_name\" AS t1 FROM \"categories\")"), dynamic)
        << table.toStdString();
    EXPECT_EQ(table.contains(R"(new(Texts.Caption("u:Customers.Lvl.1"), "-2"))"), !dynamic);
    EXPECT_EQ(table.contains(R"(new(Texts.Caption("u:Customers.Lvl.4"), "1"))"), !dynamic);
    EXPECT_EQ(texts.contains(R"(["u:Customers.Lvl.4"] = new[] { "Clerk" })"), !dynamic);
  }
}
