// The generator's custom fields and custom files on the demo script: the computed column in each
// kind's statement, what a custom field is never part of, and the custom file's page.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "site/sitesupport.h"
#include "support/testsupport.h"

using namespace sitetest;

namespace {

class CustomFilesGenerator : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
  QString Out() const { return Dir.path() + "/site"; }
  Outcome Run(const QJsonObject& script) {
    QDir(Out()).removeRecursively();
    const QString file = Dir.path() + "/run.json";
    testsupport::WriteAll(file, QJsonDocument(script).toJson());
    return Generate(file);
  }
  QString Written(const QString& rel) const { return QString::fromUtf8(testsupport::ReadAll(Out() + "/" + rel)); }
  // The demo in a kind's dialect with a field added to an object.
  QJsonObject WithField(const QString& kind, const QString& table, const QJsonObject& field) {
    QJsonObject script = DemoScript(Dir.path());
    QJsonObject database = script["database"].toObject();
    database["Kind"] = kind;
    database.remove("QuoteStart");
    database.remove("QuoteEnd");
    script["database"] = database;
    QJsonArray objects = script["objects"].toArray();
    for (QJsonValueRef o : objects) {
      QJsonObject object = o.toObject();
      if (object["TableName"] == table) {
        QJsonArray fields = object["Fields"].toArray();
        fields << field;
        object["Fields"] = fields;
        if (object["Kind"] == "report") object["SourceTable"] = "customers";
      }
      o = object;
    }
    script["objects"] = objects;
    return script;
  }
};

TEST_F(CustomFilesGenerator, ACustomFieldIsAComputedColumnOfTheStatementOnEveryKind) {
  const QJsonObject label{{"FieldName", "label"}, {"IsExpression", true}, {"Expression", "category_name || ' #'; "},
                          {"Caption", "Label"}};
  struct Case {
    const char* kind;
    const char* column;
  } cases[] = {
      {"sqlite", R"x(CAST((category_name || ' #') AS TEXT) AS \"Label\")x"},
      {"postgresql", R"x(CAST((category_name || ' #') AS TEXT) AS \"Label\")x"},
      {"mysql", R"x(CAST((category_name || ' #') AS CHAR) AS `Label`)x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const Outcome r = Run(WithField(c.kind, "categories", label));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString table = Written("Data/CategoriesTable.cs");
    EXPECT_TRUE(table.contains(c.column)) << table.toStdString();
    // Never written, sorted or searched: no INSERT or UPDATE names it, no sort column is it.
    EXPECT_FALSE(table.contains("label\\\" = @")) << table.toStdString();
    EXPECT_FALSE(table.contains("[\"Label\"] =")) << "no sort column";
    EXPECT_FALSE(Written("Pages/Categories/Create.cshtml").contains("Item.Label"));
    EXPECT_TRUE(Written("Pages/Categories/Edit.cshtml").contains("<span class=\"readonly\">@Conv.Show(Model.Item.Label)"));
    EXPECT_TRUE(Written("Pages/Categories/Index.cshtml").contains("Label"));
  }
  // Off: a field without an expression is no column at all, and a report's custom field is left
  // out with a warning.
  QJsonObject empty = label;
  empty["Expression"] = "  ";
  Outcome r = Run(WithField("sqlite", "categories", empty));
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_FALSE(Written("Data/CategoriesTable.cs").contains("Label"));
  r = Run(WithField("sqlite", "Sales by customer", label));
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("Warning: Sales by customer: the custom field label is left out: a report reads the columns of its source."))
      << r.out.toStdString();
  EXPECT_FALSE(Written("Data/SalesByCustomerTable.cs").contains("category_name || ' #'"));
}

}  // namespace
