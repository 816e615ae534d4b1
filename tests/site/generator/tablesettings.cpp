// The generator on a table's multi-page and search settings, each on and off, and its warnings
// for the settings it cannot honour for the object.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "site/sitesupport.h"
#include "support/testsupport.h"

using namespace sitetest;

namespace {

// The demo site generated with the customers' options changed (the object gets a search page;
// its first three fields are on page 1, the others on page 2, all on the search page) and the
// project's options changed. Answers the run; the site is in Dir/site.
struct Demo {
  QTemporaryDir Dir;
  Outcome Run;
  Demo(const QJsonObject& options, const QJsonObject& projectOptions = {}) {
    QJsonObject script = DemoScript(Dir.path());
    QJsonArray objects = script["objects"].toArray();
    for (int i = 0; i < objects.size(); ++i) {
      QJsonObject o = objects[i].toObject();
      if (o["TableName"].toString() != "customers") continue;
      QJsonArray files = o["Files"].toArray();
      files.append(QJsonObject{{"FileId", "search"}, {"Name", "Search.cshtml"}, {"Flags", 1}});
      o["Files"] = files;
      QJsonArray fields = o["Fields"].toArray();
      for (int j = 0; j < fields.size(); ++j) {
        QJsonObject f = fields[j].toObject();
        f["PageNo"] = j < 3 ? 1 : 2;
        f["Search"] = true;
        fields[j] = f;
      }
      o["Fields"] = fields;
      o["MultiPageLabels"] = "First Second";
      for (auto it = options.begin(); it != options.end(); ++it) o[it.key()] = it.value();
      objects[i] = o;
    }
    script["objects"] = objects;
    QJsonObject project = script["project"].toObject();
    for (auto it = projectOptions.begin(); it != projectOptions.end(); ++it) project[it.key()] = it.value();
    script["project"] = project;
    const QString file = Dir.path() + "/script.json";
    testsupport::WriteAll(file, QJsonDocument(script).toJson());
    Run = Generate(file);
  }
  QString Page(const QString& name) const {
    return QString::fromUtf8(testsupport::ReadAll(Dir.path() + "/site/Pages/Customers/" + name));
  }
};

// The add, edit and view pages and the search page show their pages as the type says: the
// table's type, else the project's, tabs by default; the search page is multi-page only with
// MultiPageSearch, and a type of no known name keeps the tabs with a warning.
TEST(GeneratorTableSettings, MultiPagePagesTakeTheTypeOfTheTableElseOfTheProject) {
  const QJsonObject all{{"MultiPageAdd", true}, {"MultiPageEdit", true}, {"MultiPageView", true}, {"MultiPageSearch", true}};
  struct Case {
    const char* table;
    const char* project;
    const char* shown;
  } cases[] = {{"", "", "tabs"}, {"Pills", "Accordion", "pills"}, {"", "Accordion", "accordion"}, {"accordion", "Tabs", "accordion"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + "/" + c.project);
    QJsonObject options = all;
    options["MultiPageType"] = c.table;
    const Demo demo(options, {{"MultiPageType", c.project}});
    ASSERT_EQ(demo.Run.exitCode, 0) << demo.Run.err.toStdString();
    for (const char* page : {"Create.cshtml", "Edit.cshtml", "Details.cshtml", "Search.cshtml"}) {
      SCOPED_TRACE(page);
      const QString html = demo.Page(page);
      EXPECT_TRUE(html.contains(QString("data-multi-page=\"%1\"").arg(c.shown))) << html.toStdString();
      EXPECT_EQ(html.count("data-multi-page="), 1);
      EXPECT_TRUE(html.contains("@(\"Second\")"));
      if (QString(c.shown) == "accordion") {
        EXPECT_EQ(html.count("<details class=\"accordion-item\""), 2);
        EXPECT_FALSE(html.contains("nav-link"));
      } else {
        EXPECT_TRUE(html.contains(QString("class=\"nav nav-%1 multi-page\"").arg(c.shown)));
        EXPECT_EQ(html.count("class=\"tab-pane"), 2);
      }
    }
  }
  // Off: one page each, and no warning of the type.
  const Demo off({{"MultiPageType", "Pills"}});
  ASSERT_EQ(off.Run.exitCode, 0) << off.Run.err.toStdString();
  for (const char* page : {"Create.cshtml", "Edit.cshtml", "Details.cshtml", "Search.cshtml"})
    EXPECT_FALSE(off.Page(page).contains("data-multi-page")) << page;
  // The search page alone off: the others stay multi-page.
  QJsonObject noSearch = all;
  noSearch["MultiPageSearch"] = false;
  const Demo forms(noSearch);
  EXPECT_FALSE(forms.Page("Search.cshtml").contains("data-multi-page"));
  EXPECT_TRUE(forms.Page("Create.cshtml").contains("data-multi-page=\"tabs\""));

  const Demo unknown(QJsonObject{{"MultiPageAdd", true}, {"MultiPageType", "Cards"}});
  EXPECT_TRUE(unknown.Run.out.contains("Warning: customers: MultiPageType \"Cards\" is none of Tabs, Pills and Accordion; "
                                       "the pages show as tabs."))
      << unknown.Run.out.toStdString();
  EXPECT_TRUE(unknown.Page("Create.cshtml").contains("data-multi-page=\"tabs\""));
}

// The pager's pages and the page sizes open from one button each with PagerBtnDropdown, the
// table's own while it keeps its own options, else the project's; the list draws its records as
// cards in MultiColumn columns (the project's RecPerRow while the table uses the global options).
TEST(GeneratorTableSettings, ThePagerDropdownAndTheCardsFollowTheTableElseTheProject) {
  struct Case {
    QJsonObject table, project;
    bool dropdown;
    int columns;
  } cases[] = {
      {{}, {}, false, 0},
      {{{"PagerBtnDropdown", true}, {"MultiColumn", 3}}, {}, false, 0},
      {{}, {{"PagerBtnDropdown", true}, {"RecPerRow", 4}}, true, 4},
      {{{"UseGlobalTableOptions", false}, {"PagerBtnDropdown", true}, {"MultiColumn", 3}}, {{"RecPerRow", 4}}, true, 3},
      {{{"UseGlobalTableOptions", false}, {"PagerBtnDropdown", false}, {"MultiColumn", 0}}, {{"PagerBtnDropdown", true}, {"RecPerRow", 2}}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QJsonDocument(c.table).toJson(QJsonDocument::Compact).toStdString() + " / " +
                 QJsonDocument(c.project).toJson(QJsonDocument::Compact).toStdString());
    QJsonObject table = c.table, project = c.project;
    table["PageSizes"] = project["PageSizes"] = "5,10";
    const Demo demo(table, project);
    ASSERT_EQ(demo.Run.exitCode, 0) << demo.Run.err.toStdString();
    const QString list = demo.Page("Index.cshtml");
    // The pager is the site's one partial (Pages/Shared/_ListPager.cshtml): the list passes it
    // whether the pages open from one button.
    EXPECT_TRUE(list.contains(QString("new ListPager(Model, \"top\", true, %1)").arg(c.dropdown ? "true" : "false")))
        << list.toStdString();
    EXPECT_EQ(list.contains("<details class=\"dropdown page-size\">"), c.dropdown);
    EXPECT_EQ(list.contains("<select id=\"ps\" name=\"ps\">"), !c.dropdown);
    EXPECT_EQ(list.contains(QString("<div class=\"cards\" data-columns=\"%1\"").arg(c.columns)), c.columns > 0);
    EXPECT_EQ(list.contains("<table class=\"grid\">"), c.columns == 0);
  }
}

// The search page's fields in rows of SearchFieldsPerRow (7 fields by 3: 3, 3, 1), in one row
// without it; the quick search's default text is the list's search until the visitor gives one.
TEST(GeneratorTableSettings, SearchFieldsPerRowAndTheQuickSearchsDefault) {
  const Demo rows({{"SearchFieldsPerRow", 3}, {"SearchDefault", "Ber\"lin"}});
  ASSERT_EQ(rows.Run.exitCode, 0) << rows.Run.err.toStdString();
  const QString search = rows.Page("Search.cshtml");
  EXPECT_EQ(search.count("<div class=\"search-row\" data-fields-per-row=\"3\">"), 3) << search.toStdString();
  const int last = search.lastIndexOf("search-row");
  EXPECT_EQ(search.mid(last).count("class=\"search-field\""), 1);
  EXPECT_TRUE(rows.Page("Index.cshtml.cs").contains(R"(Values.Count == 0) Search = "Ber\"lin";)"));

  const Demo none({{"SearchFieldsPerRow", 0}, {"SearchDefault", ""}});
  ASSERT_EQ(none.Run.exitCode, 0) << none.Run.err.toStdString();
  EXPECT_FALSE(none.Page("Search.cshtml").contains("search-row"));
  EXPECT_EQ(none.Page("Search.cshtml").count("class=\"search-field\""), 7);
  EXPECT_FALSE(none.Page("Index.cshtml.cs").contains("Values.Count == 0) Search ="));
  // Without a quick search there is no default to search by.
  const Demo noQuick({{"QuickSearch", false}, {"SearchDefault", "Ber"}});
  EXPECT_FALSE(noQuick.Page("Index.cshtml.cs").contains("Search = \"Ber\""));
}

// What the generator cannot honour for the object is named with the object and the setting.
TEST(GeneratorTableSettings, WarnsOfTheSettingsItCannotHonourForTheObject) {
  const Demo set({{"ShowGroupHeaderAsRow", true},
                  {"ShowCompactSummaryFooter", true},
                  {"MultiColumn", 5},
                  {"UseGlobalTableOptions", false},
                  {"PagerBtnDropdown", true}});
  ASSERT_EQ(set.Run.exitCode, 0) << set.Run.err.toStdString();
  for (const char* line :
       {"Warning: customers: ShowGroupHeaderAsRow is set, which applies to summary and crosstab reports only; it is left out.",
        "Warning: customers: ShowCompactSummaryFooter is set, which applies to summary and crosstab reports only; it is left out.",
        "Warning: customers: MultiColumn 5 is none of 1, 2, 3, 4, 6 and 12; the list shows one record per row."})
    EXPECT_TRUE(set.Run.out.contains(line)) << line << "\n" << set.Run.out.toStdString();
  EXPECT_FALSE(set.Page("Index.cshtml").contains("class=\"cards\""));
  EXPECT_FALSE(set.Run.out.contains("PagerBtnDropdown")) << "the pager honours it";

  const Demo clear({{"ShowReport", true}, {"MultiColumn", 0}});
  EXPECT_FALSE(clear.Run.out.contains("customers: Show")) << clear.Run.out.toStdString();
  EXPECT_FALSE(clear.Run.out.contains("MultiColumn"));

  // A search page multi-page without a search page.
  QTemporaryDir dir;
  QJsonObject script = DemoScript(dir.path());
  QJsonArray objects = script["objects"].toArray();
  for (int i = 0; i < objects.size(); ++i) {
    QJsonObject o = objects[i].toObject();
    if (o["TableName"].toString() == "customers") o["MultiPageSearch"] = true;
    objects[i] = o;
  }
  script["objects"] = objects;
  testsupport::WriteAll(dir.path() + "/script.json", QJsonDocument(script).toJson());
  const Outcome r = Generate(dir.path() + "/script.json");
  EXPECT_TRUE(r.out.contains("Warning: customers: MultiPageSearch is on, but the object has no search page; the setting is left out."))
      << r.out.toStdString();
}

}  // namespace

namespace {

// The report field settings the report page cannot offer for a field are named with the report
// and the field; on another kind of object they apply to nothing. At their defaults nothing is
// said.
TEST(GeneratorTableSettings, WarnsOfReportSettingsItDoesNotHonour) {
  const auto run = [](const QJsonObject& reportOptions, const QJsonObject& fieldOptions) {
    QTemporaryDir dir;
    QJsonObject script = DemoScript(dir.path());
    QJsonArray objects = script["objects"].toArray();
    QJsonObject report = objects[2].toObject();  // the products, as a summary report's source
    EXPECT_EQ(report["TableName"].toString().toLower(), "products");
    QJsonArray fields;
    for (const QJsonValue& v : report["Fields"].toArray()) {
      QJsonObject f = v.toObject();
      if (f["FieldName"].toString() == "product_name")
        for (auto it = fieldOptions.begin(); it != fieldOptions.end(); ++it) f[it.key()] = it.value();
      fields << f;
    }
    report = QJsonObject{{"TableName", "Stock"}, {"Kind", "report"}, {"TableType", "REPORT"}, {"ReportType", "summary"},
                         {"SourceTable", "PRODUCTS"}, {"Fields", fields},
                         {"Files", QJsonArray{QJsonObject{{"FileId", "report"}, {"Name", "Report.cshtml"}, {"Flags", 1}}}}};
    for (auto it = reportOptions.begin(); it != reportOptions.end(); ++it) report[it.key()] = it.value();
    objects << report;
    // The same field settings on the customers' company, a table's field.
    QJsonObject customers = objects[1].toObject();
    EXPECT_EQ(customers["TableName"].toString(), "customers");
    QJsonArray cf = customers["Fields"].toArray();
    QJsonObject company = cf[1].toObject();
    for (auto it = fieldOptions.begin(); it != fieldOptions.end(); ++it) company[it.key()] = it.value();
    cf[1] = company;
    customers["Fields"] = cf;
    objects[1] = customers;
    script["objects"] = objects;
    testsupport::WriteAll(dir.path() + "/script.json", QJsonDocument(script).toJson());
    return Generate(dir.path() + "/script.json");
  };
  Outcome r = run({{"ShowGroupHeaderAsRow", true}, {"SearchFieldsPerRow", 2}},
                  {{"DateFilters", "\"Past / Future\",\"Relative Days\""}, {"DateInterval", "Month"}, {"DefaultYear", "2024"},
                   {"DelimiterSeparatedValues", true}});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  for (const char* line :
       {"Warning: Stock: product_name: DelimiterSeparatedValues needs the field's Search or ExtendedSearch; left out.",
        "Warning: Stock: product_name: DateFilters, DateInterval, DefaultYear apply to a date field the report searches by; left out.",
        "Warning: customers: company: DelimiterSeparatedValues, DateFilters, DateInterval, DefaultYear apply to summary and "
        "crosstab reports only; left out.",
        "Warning: Stock: the search settings of the table (MultiPageSearch, SearchFieldsPerRow, SearchDefault) apply to lists only; "
        "they are left out."})
    EXPECT_TRUE(r.out.contains(line)) << line << "\n" << r.out.toStdString();
  // The report page honours its grouping levels as rows.
  EXPECT_FALSE(r.out.contains("ShowGroupHeaderAsRow")) << r.out.toStdString();

  r = run({{"ShowReport", true}, {"ShowGroupHeaderAsRow", false}}, {{"DateFilters", ""}, {"DelimiterSeparatedValues", false}});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  for (const char* part : {"does not honour", "apply to summary", "apply to lists", "apply to a date field", "needs the field's"})
    EXPECT_FALSE(r.out.contains(part)) << part << "\n" << r.out.toStdString();
}

}  // namespace

namespace {

// A summary and a crosstab report of the products with ShowReport off show no table (the
// charts and downloads stay); on, the table is there. Off without a shown chart is named.
TEST(GeneratorTableSettings, ShowReportOffLeavesTheReportsTableOut) {
  for (const char* type : {"summary", "crosstab"}) {
    for (const bool show : {true, false}) {
      SCOPED_TRACE(std::string(type) + (show ? " shown" : " hidden"));
      QTemporaryDir dir;
      QJsonObject script = DemoScript(dir.path());
      QJsonArray objects = script["objects"].toArray();
      QJsonArray fields;
      for (const QJsonValue& v : objects[2].toObject()["Fields"].toArray()) {
        QJsonObject f = v.toObject();
        const QString name = f["FieldName"].toString();
        if (name == "product_name") f[QString(type) == "summary" ? "GroupSeq" : "CrosstabRowId"] = 1;
        if (name == "category_id" && QString(type) == "crosstab") f["CrosstabColumnId"] = 1;
        if (name == "in_stock" && QString(type) == "summary") f["SummarySum"] = true;
        fields << f;
      }
      objects << QJsonObject{{"TableName", "Stock"}, {"Kind", "report"}, {"TableType", "REPORT"}, {"ReportType", type},
                             {"SourceTable", "PRODUCTS"}, {"Fields", fields}, {"ShowReport", show},
                             {"CrosstabValueFields", "in_stock"}, {"CrosstabSummaryFunctions", "SUM"},
                             {"Files", QJsonArray{QJsonObject{{"FileId", "report"}, {"Name", "Report.cshtml"}, {"Flags", 1}}}}};
      script["objects"] = objects;
      testsupport::WriteAll(dir.path() + "/script.json", QJsonDocument(script).toJson());
      const Outcome r = Generate(dir.path() + "/script.json");
      ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
      const QString page = QString::fromUtf8(testsupport::ReadAll(dir.path() + "/site/Pages/Stock/Report.cshtml"));
      ASSERT_FALSE(page.isEmpty()) << r.out.toStdString();
      EXPECT_EQ(page.contains(QString("<table class=\"grid report %1\">").arg(type)), show) << page.toStdString();
      EXPECT_EQ(page.contains("Texts.Phrase(\"NoRecord\")"), show);
      EXPECT_EQ(r.out.contains("Warning: Stock: ShowReport is off and no chart of the report is shown on its page"), !show)
          << r.out.toStdString();
      EXPECT_FALSE(r.out.contains("ShowReport is off, which")) << "honoured, not named as left out";
    }
  }
}

}  // namespace
