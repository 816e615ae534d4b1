// The generator's chart settings on the demo script: the custom sort sequence and the project's
// own Chart.js options, typed by their declarations, and the values it refuses with a warning.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "site/sitesupport.h"
#include "support/testsupport.h"

using namespace sitetest;

namespace {

class ChartsGenerator : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
  QString Out() const { return Dir.path() + "/site"; }
  QString Written(const QString& rel) const { return QString::fromUtf8(testsupport::ReadAll(Out() + "/" + rel)); }

  // The demo with a summary report of the products holding the charts, and the declarations.
  Outcome Run(const QJsonArray& charts, const QJsonArray& declarations) {
    QJsonObject script = DemoScript(Dir.path());
    QJsonArray objects = script["objects"].toArray();
    QJsonObject report = objects[2].toObject();
    report["TableName"] = "Stock";
    report["Kind"] = "report";
    report["TableType"] = "REPORT";
    report["SourceTable"] = "PRODUCTS";
    report["ReportType"] = "summary";
    report["Charts"] = charts;
    QJsonArray files{QJsonObject{{"FileId", "report"}, {"Name", "Report.cshtml"}, {"Flags", 1}}};
    for (const QJsonValue& c : charts)
      files << QJsonObject{{"FileId", "rptchart"}, {"Name", c["Name"].toString() + ".cshtml"}, {"Flags", 1}, {"Chart", c["Name"]}};
    report["Files"] = files;
    objects << report;
    script["objects"] = objects;
    script["chartSettings"] = declarations;
    const QString path = Dir.path() + "/run.json";
    testsupport::WriteAll(path, QJsonDocument(script).toJson());
    return Generate(path);
  }
  static QJsonObject Chart(const char* name, const QJsonObject& settings, const char* sequence = "") {
    return {{"Name", name}, {"Type", 1001}, {"XFieldName", "product_name"}, {"YFieldName", "unit_price"},
            {"SortSeq", sequence}, {"Settings", settings}};
  }
};

// One declaration of each kind the base folder's chartjs.xml has, and one whose name would reach
// an object's prototype in the browser.
QJsonArray Declarations() {
  const auto d = [](const char* name, const char* type, const char* option = "", QJsonValue min = {}, QJsonValue max = {}) {
    return QJsonObject{{"Name", name}, {"Type", type}, {"Option", option}, {"Min", min}, {"Max", max}};
  };
  return {d("options.responsive", "BOOLEAN"),
          d("options.indexAxis", "", "x,y"),
          d("options.plugins.title.color", "COLOR"),
          d("options.plugins.title.font.size", "INTEGER", "", 6, 72),
          d("options.layout.padding", "INTEGER", "", 0, 200),
          d("options.__proto__.polluted", "BOOLEAN")};
}

TEST_F(ChartsGenerator, StoredSettingsReachThePageAsTypedJsonAndValuesThatDoNotFitAreRefused) {
  const QJsonArray charts{
      Chart("Set", {{"options.responsive", "1"}, {"OPTIONS.INDEXAXIS", "Y"}, {"options.plugins.title.color", "00ff10"},
                    {"options.plugins.title.font.size", 30}, {"options.layout.padding", "12"}}),
      Chart("Other", {{"options.responsive", false}, {"options.plugins.title.color", "#a0B1c2"}, {"options.layout.padding", 0}}),
      Chart("Refused", {{"options.responsive", "maybe"}, {"options.indexAxis", "z"}, {"options.plugins.title.color", "red"},
                        {"options.plugins.title.font.size", 100}, {"options.layout.padding", "wide"}, {"options.nosuch", 1},
                        {"options.__proto__.polluted", true}}),
      Chart("Plain", {}),
  };
  const Outcome g = Run(charts, Declarations());
  ASSERT_EQ(g.exitCode, 0) << g.err.toStdString();
  // Typed as declared, each under its declared name (in the order stored), as a C# text Razor
  // encodes into the attribute.
  EXPECT_TRUE(Written("Pages/Stock/Set.cshtml")
                  .contains(R"x(data-settings="@("{\"options.indexAxis\":\"y\",\"options.layout.padding\":12,\"options.plugins.title.color\":\"#00FF10\",)x"
                            R"x(\"options.plugins.title.font.size\":30,\"options.responsive\":true}")")x"))
      << Written("Pages/Stock/Set.cshtml").toStdString();
  EXPECT_TRUE(Written("Pages/Stock/Other.cshtml")
                  .contains(R"x(data-settings="@("{\"options.layout.padding\":0,\"options.plugins.title.color\":\"#A0B1C2\",\"options.responsive\":false}")")x"))
      << Written("Pages/Stock/Other.cshtml").toStdString();
  // Nothing stored: no settings of the project's, the template's own configuration.
  EXPECT_FALSE(Written("Pages/Stock/Plain.cshtml").contains("data-settings")) << Written("Pages/Stock/Plain.cshtml").toStdString();
  EXPECT_FALSE(Written("Pages/Stock/Refused.cshtml").contains("data-settings")) << Written("Pages/Stock/Refused.cshtml").toStdString();
  for (const char* warning : {
           R"(Warning: the chart setting "options.__proto__.polluted" is no option name of Chart.js; charts leave it out.)",
           R"(chart Refused: its setting "options.responsive" holds "maybe", which is not a check box value; it is left out.)",
           R"(chart Refused: its setting "options.indexAxis" holds "z", which is not one of x, y; it is left out.)",
           R"(chart Refused: its setting "options.plugins.title.color" holds "red", which is not a colour; it is left out.)",
           R"(chart Refused: its setting "options.plugins.title.font.size" holds "100", which is not a number from 6 to 72; it is left out.)",
           R"(chart Refused: its setting "options.layout.padding" holds "wide", which is not a number from 0 to 200; it is left out.)",
           R"(chart Refused: its setting "options.nosuch" is no chart setting of the base folder's extensions/chartjs.xml; it is left out.)",
           R"(chart Refused: its setting "options.__proto__.polluted" is no chart setting)"})
    EXPECT_TRUE(g.out.contains(warning)) << warning << "\n" << g.out.toStdString();
  EXPECT_EQ(g.out.count("options.__proto__.polluted\" is no option name"), 1) << "said once, not per chart";
  EXPECT_FALSE(g.out.contains("chart Set:")) << g.out.toStdString();
}

// The custom sort sequence reaches the chart's definition as texts, entries separated by "," or
// "|"; a chart without one has none.
TEST_F(ChartsGenerator, TheCustomSortSequenceIsTheChartsCategoriesInOrder) {
  const Outcome g = Run({Chart("Ordered", {}, R"(Tofu, "Chai"|| Ikura)"), Chart("Plain", {})}, {});
  ASSERT_EQ(g.exitCode, 0) << g.err.toStdString();
  const QString table = Written("Data/StockTable.cs");
  EXPECT_TRUE(table.contains(R"(Sequence = new[] { "Tofu", "\"Chai\"", "Ikura" },)")) << table.toStdString();
  EXPECT_EQ(table.count("Sequence = "), 1) << table.toStdString();
}

}  // namespace
