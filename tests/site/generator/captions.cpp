// The generator's captions on the demo script: texts per language that are no captions.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/testsupport.h"
#include "site/sitesupport.h"

using namespace sitetest;

namespace {

// A lookup shows the display field the project sets for the visitor's language; a language that
// names no field of the lookup table keeps the field set, with a warning.
TEST(CaptionsGenerator, ALookupsDisplayFieldPerLanguageIsAColumnOfItsTable) {
  QTemporaryDir dir;
  const QString out = dir.path() + "/site", file = dir.path() + "/script.json";
  QJsonObject script = DemoScript(dir.path());
  QJsonObject project = script["project"].toObject();
  project["MultiLanguage"] = true;
  script["project"] = project;
  const auto language = [](const char* id, bool isDefault, const char* display) {
    const QJsonObject field{{"FldTagLnkDisplay", display}};
    return QJsonObject{{"Id", QString(id) + ".xml"}, {"LanguageId", id}, {"Default", isDefault},
                       {"Captions", QJsonObject{{"fields", QJsonObject{{"PRODUCTS", QJsonObject{{"Category_ID", field}}}}}}}};
  };
  script["languages"] = QJsonArray{language("en-US", true, "description"), language("de-DE", false, "no such\" column")};
  testsupport::WriteAll(file, QJsonDocument(script).toJson());
  const Outcome r = Generate(file);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("the display field no such\" column of field category_id in a language is not a field of categories; "
                             "category_name is shown."))
      << r.out.toStdString();
  const QString data = QString::fromUtf8(testsupport::ReadAll(out + "/Data/ProductsTable.cs"));
  // The statement per language, the lookup table's scope and the order after it.
  EXPECT_TRUE(data.contains(R"(Texts.ByLanguage("SELECT \"category_id\" AS v, \"description\" AS t1 FROM \"categories\"", )"
                            R"("SELECT \"category_id\" AS v, \"category_name\" AS t1 FROM \"categories\"") + where + )"
                            R"(Texts.ByLanguage(" ORDER BY t1", " ORDER BY t1"))"))
      << data.toStdString();
  EXPECT_FALSE(data.contains("no such"));
}

}  // namespace
