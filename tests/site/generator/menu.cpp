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
  // All in one menu, one item each.
  QJsonArray menu;
  int id = 0;
  for (const Case& c : cases)
    menu << QJsonObject{{"Id", QString::number(++id)}, {"ParentId", -1}, {"Text", QString("item %1").arg(id)}, {"Url", c.url},
                        {"CustomUrl", c.custom}, {"Show", true}, {"DisplayOrder", id}};
  QJsonObject script = demo;
  script["menu"] = menu;
  const QString file = dir.path() + "/run.json";
  testsupport::WriteAll(file, QJsonDocument(script).toJson());
  const Outcome r = Generate(file);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  id = 0;
  int warned = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const QString warning = QString("Warning: the menu item \"item %1\" links to \"%2\", which is no page of the site").arg(++id).arg(c.url);
    if (c.meant) {
      ++warned;
      EXPECT_TRUE(r.out.contains(warning + QString("; it probably means \"%1\".\n").arg(c.meant))) << r.out.toStdString();
    } else {
      EXPECT_FALSE(r.out.contains(QString("\"item %1\"").arg(id))) << r.out.toStdString();
    }
  }
  EXPECT_EQ(r.out.count("Warning: the menu item"), warned);
}

}  // namespace
