// Custom files and custom fields on the shared sites: the setup step and the tests.
#include "projectmodel/core/tmodelscript.h"
#include "support/testsupport.h"
#include "site/sitefixture.h"
#include "site/features/securitysupport.h"

namespace sitetest {

namespace {

// The custom fields of cf_items in each kind's own SQL.
QString LabelExpression(const QString& kind) {
  return kind == "mysql" ? "CONCAT(item_name, ' x', qty)" : "item_name || ' x' || qty";
}

void StoreCode(TModel& model, const QStringList& key, const QString& code) {
  ASSERT_TRUE(model.Project()->AddCustomScript(key)) << model.LastError().toStdString();
  model.Project()->CustomScriptItem(key)->Store(ScrP_Code, code);
}

// The pages' contents: HTML with what Razor, Eta and C# literals would read as their own.
const char kAbout[] = R"(<section id="cf-about"><p>About @Model "us" <%= x %> &amp; {0}</p></section>)";
const char kBare[] = "<!DOCTYPE html>\n<html><body><p id=\"cf-bare\">bare @ page</p></body></html>";

}  // namespace

QStringList CustomFilesTables(const QString& kind) {
  const QString key = kind == "sqlite" ? "INTEGER PRIMARY KEY" : "INT PRIMARY KEY";
  if (kind != "sqlite") Exec(kind, "DROP TABLE IF EXISTS cf_items");
  Exec(kind, "CREATE TABLE cf_items (id " + key + ", item_name VARCHAR(40) NOT NULL, price INT, qty INT)");
  Exec(kind, "INSERT INTO cf_items (id, item_name, price, qty) VALUES (1, 'pen', 3, 4), (2, 'ink', 7, 2)");
  return {"cf_items"};
}

void SetUpCustomFiles(const QString& kind, TModel& model) {
  // Two computed columns of the object's statement, one of the kind's own SQL.
  ASSERT_TRUE(model.AddCustomField("cf_items", "total", "price * qty")) << model.LastError().toStdString();
  ASSERT_TRUE(model.AddCustomField("cf_items", "label", LabelExpression(kind))) << model.LastError().toStdString();
  Set(model, "cf_items", "label", FldP_Caption, "Item label");
  if (kind != "sqlite") return;
  // Custom files: one inside the layout, one without it, one whose own level keeps anonymous
  // visitors out.
  const auto file = [&](const QString& name, bool layout, const QString& content) {
    ASSERT_TRUE(model.AddReport(name, "")) << model.LastError().toStdString();
    SetObject(model, name, TblP_ReportType, "custom");
    SetObject(model, name, TblP_Caption, "Page " + name);
    SetObject(model, name, TblP_IncludeCommonFiles, layout);
    StoreCode(model, {"Template", "Table", "Content", "Template", "custom", name, ""}, content);
  };
  file("cf_about", true, kAbout);
  file("cf_bare", false, kBare);
  file("cf_staff", true, "<p id=\"cf-staff\">staff only</p>");
  // Level 1: the add right alone, no list right.
  SetObject(model, "cf_staff", TblP_AnonymousUserLevel, 1);
  StoreCode(model, {"Server", "Table", "Page_Load", "C#", "custom", "cf_about", ""},
            "public void Page_Load() => Response.Headers[\"X-Custom-Load\"] = \"ran\";");
}

namespace {

// A custom file is a page of the site: inside the layout with "Use layout", else its content is
// the whole answer; its own Page_Load runs there.
TEST_F(SiteSqlite, ACustomFileIsAPageInsideTheLayoutOnlyWithUseLayout) {
  Http http;
  Answer a = GetAs(http, Url("/CfAbout"));
  ASSERT_EQ(a.status, "200") << a.body.left(3000).toStdString();
  EXPECT_TRUE(a.body.contains(kAbout)) << a.body.toStdString();
  EXPECT_TRUE(a.body.contains("css/layout.css")) << "inside the layout";
  EXPECT_TRUE(a.body.contains("<title>Page cf_about")) << a.body.left(1000).toStdString();
  EXPECT_EQ(a.headers.value("x-custom-load"), "ran");
  a = GetAs(http, Url("/CfBare"));
  ASSERT_EQ(a.status, "200") << a.body.left(3000).toStdString();
  EXPECT_EQ(a.body.trimmed(), QByteArray(kBare)) << "the content alone, no layout";
  EXPECT_FALSE(a.headers.contains("x-custom-load"));
}

// Its right is its own object's: the list right of the visitor's level.
TEST_F(SiteSqlite, ACustomFilesRightIsItsOwnObjects) {
  Http anonymous;
  Response r = anonymous.Get(Url("/CfStaff"));
  EXPECT_EQ(r.status, 302);
  EXPECT_TRUE(r.location.contains("/Login?ReturnUrl=")) << r.location.toStdString();
  EXPECT_EQ(anonymous.Get(Url("/CfAbout")).status, 200);
  Http chief;
  ASSERT_EQ(Submit(chief, Url("/Login"), {{"UserName", "chief"}, {"Password", "Top-Secret-7781"}}).status, 302);
  r = chief.Get(Url("/CfStaff"));
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(r.body.contains("staff only"));
}

// Custom fields: computed by the database from the row, shown on list and view, read-only on the
// edit form; what a visitor posts or asks for never reaches the expression.
void CustomFieldsAreComputedColumnsShownButNeverWritten(const QString& kind, const std::function<QString(const QString&)>& url,
                                                       const std::function<QString(const QString&)>& db) {
  Http http;
  Response r = http.Get(url("/CfItems"));
  ASSERT_EQ(r.status, 200) << r.body.left(3000).toStdString();
  const auto row = [&](const QString& id) {
    for (const QStringList& cells : TableRows(http.Get(url("/CfItems")).body))
      if (cells.contains(id)) return cells;
    return QStringList();
  };
  EXPECT_TRUE(row("1").contains("12")) << row("1").join("|").toStdString();
  EXPECT_TRUE(row("1").contains("pen x4")) << row("1").join("|").toStdString();
  EXPECT_TRUE(row("2").contains("14"));
  EXPECT_TRUE(r.body.contains("Item label"));
  r = http.Get(url("/CfItems/Details?k0=2"));
  EXPECT_TRUE(r.body.contains("ink x2")) << r.body.left(3000).toStdString();
  // Read-only on the edit form, absent from the add form.
  r = http.Get(url("/CfItems/Edit?k0=1"));
  ASSERT_EQ(r.status, 200);
  EXPECT_TRUE(r.body.contains("<span class=\"readonly\">pen x4</span>")) << r.body.toStdString();
  EXPECT_FALSE(r.body.contains("name=\"Item.Label\""));
  EXPECT_FALSE(r.body.contains("name=\"Item.Total\""));
  EXPECT_FALSE(http.Get(url("/CfItems/Create")).body.contains("Item.Label"));
  // Posted values for them are ignored; the row's own values are saved and the columns follow.
  r = http.Post(url("/CfItems/Edit?k0=1"), {{"Item.Id", "1"}, {"Item.ItemName", "pencil"}, {"Item.Price", "3"}, {"Item.Qty", "5"},
                                            {"Item.Total", "999"}, {"Item.Label", "x'); DROP TABLE cf_items; --"}});
  ASSERT_EQ(r.status, 302) << r.body.left(3000).toStdString();
  EXPECT_EQ(db("SELECT item_name FROM cf_items WHERE id = 1"), "pencil");
  EXPECT_TRUE(row("1").contains("15"));
  EXPECT_TRUE(row("1").contains("pencil x5"));
  // Neither sorted nor searched by what a visitor asks: the list answers as without.
  EXPECT_EQ(http.Get(url("/CfItems?sort=Label&dir=desc")).status, 200);
  EXPECT_EQ(http.Get(url("/CfItems?sort=label")).status, 200);
  r = http.Get(url("/CfItems?q=x5"));
  EXPECT_EQ(r.status, 200);
  EXPECT_FALSE(r.body.contains("pencil x5")) << "the quick search reads the table's columns only";
  Exec(kind, "UPDATE cf_items SET item_name = 'pen', qty = 4 WHERE id = 1");
}

TEST_F(SiteSqlite, CustomFieldsAreComputedColumnsShownButNeverWritten) {
  CustomFieldsAreComputedColumnsShownButNeverWritten("sqlite", Url, [&](const QString& sql) { return Db(sql); });
}
TEST_F(SitePostgreSQL, CustomFieldsAreComputedColumnsShownButNeverWritten) {
  CustomFieldsAreComputedColumnsShownButNeverWritten(Kind, Url, [&](const QString& sql) { return Db(sql); });
}
TEST_F(SiteMariaDB, CustomFieldsAreComputedColumnsShownButNeverWritten) {
  CustomFieldsAreComputedColumnsShownButNeverWritten(Kind, Url, [&](const QString& sql) { return Db(sql); });
}

}  // namespace

}  // namespace sitetest
