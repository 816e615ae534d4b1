// The generator's check of the menu's typed addresses on the demo script.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/testsupport.h"
#include "site/sitesupport.h"

using namespace sitetest;

namespace {

// A typed address that names one of the site's own pages which the site does not have gives a
// warning with the page it probably means; addresses of pages it has, of other sites and of
// files are left alone, and so is an item that points to an object.
TEST(MenuGenerator, WarnsOfATypedAddressOfAPageTheSiteDoesNotHave) {
  QTemporaryDir dir;
  const QJsonObject demo = DemoScript(dir.path());
  struct Case {
    const char* url;
    bool custom;
    const char* meant;  // nullptr: no warning
  } cases[] = {
      {"CustomersList", true, "/Customers"},
      {"/order_details_list.php", true, "/OrderDetails"},
      {"~/products/Add", true, "/Products/Create"},
      {"/Categories/Nosuch", true, "/Categories"},
      {"Customers", true, nullptr},
      {"/Customers/Edit?k0=1", true, nullptr},
      {"https://example.com/CustomersList", true, nullptr},
      {"customers.png", true, nullptr},
      {"Weather", true, nullptr},
      {"CustomersList", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    QJsonObject script = demo;
    script["menu"] = QJsonArray{QJsonObject{{"Id", "7"}, {"ParentId", -1}, {"Text", "Our customers"}, {"Url", c.url},
                                            {"CustomUrl", c.custom}, {"Show", true}, {"DisplayOrder", 1}}};
    const QString file = dir.path() + "/run.json";
    testsupport::WriteAll(file, QJsonDocument(script).toJson());
    const Outcome r = Generate(file);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString warning = QString("Warning: the menu item \"Our customers\" links to \"%1\", which is no page of the site").arg(c.url);
    if (c.meant) {
      EXPECT_TRUE(r.out.contains(warning + QString("; it probably means \"%1\".").arg(c.meant))) << r.out.toStdString();
    } else {
      EXPECT_FALSE(r.out.contains("Warning: the menu item")) << r.out.toStdString();
    }
  }
}

}  // namespace
