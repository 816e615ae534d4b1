// The generator's check of the menu's typed addresses on the demo script.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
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

// The menu of a script with these items (and the project and database settings given): the
// generator's output, the side menu's markup and Data/Menu.cs.
struct MenuRun {
  Outcome g;
  QString menu, conditions;
};
MenuRun RunMenu(const QString& dir, const QJsonArray& items, const QJsonObject& project = {}, const QJsonObject& database = {}) {
  QJsonObject script = DemoScript(dir);
  script["menu"] = items;
  const auto merge = [&](const char* key, const QJsonObject& values) {
    QJsonObject o = script[key].toObject();
    for (auto i = values.begin(); i != values.end(); ++i) o[i.key()] = i.value();
    script[key] = o;
  };
  merge("project", project);
  merge("database", database);
  const QString file = dir + "/run.json";
  testsupport::WriteAll(file, QJsonDocument(script).toJson());
  MenuRun r{Generate(file), {}, {}};
  r.menu = QString::fromUtf8(testsupport::ReadAll(dir + "/site/Pages/Shared/_Menu.cshtml"));
  r.conditions = QString::fromUtf8(testsupport::ReadAll(dir + "/site/Data/Menu.cs"));
  return r;
}

QJsonObject Item(int id, const char* text, int parent, const QJsonObject& settings = {}) {
  QJsonObject item{{"Id", QString::number(id)}, {"ParentId", parent}, {"Text", text}, {"Show", true}, {"DisplayOrder", id}};
  for (auto i = settings.begin(); i != settings.end(); ++i) item[i.key()] = i.value();
  return item;
}

// A group item is a heading over its children, a level deeper per level, never a link, though
// it names an address (which is said); an item without the flag that points to an object is a link.
TEST(MenuGenerator, GroupItemsAreHeadingsOverTheirChildren) {
  QTemporaryDir dir;
  const MenuRun r = RunMenu(dir.path(), {Item(1, "Shop", -1, {{"Group", true}, {"Url", "products"}}),
                                         Item(2, "Goods", 1, {{"Group", true}}),
                                         Item(3, "Products", 2, {{"Url", "products"}}),
                                         Item(4, "Customers", -1, {{"Url", "customers"}}),
                                         Item(5, "Empty heading", -1, {{"Group", true}})});
  ASSERT_EQ(r.g.exitCode, 0) << r.g.err.toStdString();
  EXPECT_TRUE(r.menu.contains(QRegularExpression(
      R"re(<li><h2 class="menu-group">@Texts.Caption\("m:1"\)</h2>\s*<ul>\s*<li><h3 class="menu-group">@Texts.Caption\("m:2"\)</h3>\s*)re"
      R"re(<ul>\s*<li><a href="~/Products">@Texts.Caption\("m:3"\)</a></li>\s*</ul>\s*</li>\s*</ul>\s*</li>)re")))
      << r.menu.toStdString();
  EXPECT_TRUE(r.menu.contains(R"(<li><a href="~/Customers">)")) << r.menu.toStdString();
  EXPECT_TRUE(r.menu.contains(R"(<li><h2 class="menu-group">@Texts.Caption("m:5")</h2></li>)")) << r.menu.toStdString();
  EXPECT_TRUE(r.g.out.contains(R"(Warning: the menu item "Shop" is a group title; its address "products" is not linked (a group title is no link).)"))
      << r.g.out.toStdString();
  EXPECT_FALSE(r.g.out.contains(R"("Goods")")) << r.g.out.toStdString();
}

// Items stand under their parent in the display order, whatever their order in the list (a child
// listed before its parent included); items whose parents form a loop that no root item reaches,
// and items under a parent id no item has, are not in the menu.
TEST(MenuGenerator, ItemsStandUnderTheirParentsInTheDisplayOrderAndUnreachedOnesAreLeftOut) {
  QTemporaryDir dir;
  const MenuRun r = RunMenu(dir.path(), {Item(6, "Products", 1, {{"Url", "products"}}),
                                         Item(7, "Loop A", 8, {{"Url", "products"}}),
                                         Item(8, "Loop B", 7, {{"Url", "customers"}}),
                                         Item(9, "Orphan", 42, {{"Url", "customers"}}),
                                         Item(1, "Shop", -1, {{"Group", true}}),
                                         Item(2, "Customers", 1, {{"Url", "customers"}})});
  ASSERT_EQ(r.g.exitCode, 0) << r.g.err.toStdString();
  EXPECT_TRUE(r.menu.contains(QRegularExpression(
      R"re(<h2 class="menu-group">@Texts.Caption\("m:1"\)</h2>\s*<ul>\s*<li><a href="~/Customers">@Texts.Caption\("m:2"\)</a></li>\s*)re"
      R"re(<li><a href="~/Products">@Texts.Caption\("m:6"\)</a></li>\s*</ul>)re")))
      << r.menu.toStdString();
  for (const char* left : {"m:7", "m:8", "m:9"}) EXPECT_FALSE(r.menu.contains(left)) << left << "\n" << r.menu.toStdString();
}

// An external address is the item's link, opened in a tab of its own, when it is an http(s)
// address or a path of the site; anything else is refused with a warning, as is a custom URL of
// another scheme.
TEST(MenuGenerator, ExternalAddressesOfASafeFormOpenInATabOfTheirOwn) {
  QTemporaryDir dir;
  struct Case {
    const char* ext;
    const char* url;
    bool custom;
    const char* link;  // nullptr: refused
  } cases[] = {
      {"https://example.com/a?b=1&c=2", "customers", false, "https://example.com/a?b=1&c=2"},
      {"/docs/guide", "", true, "/docs/guide"},
      {"HTTP://Example.com", "", true, "HTTP://Example.com"},
      {"javascript:alert(1)", "customers", false, nullptr},
      {"//evil.example/x", "", true, nullptr},
      {"data:text/html,<b>x</b>", "", true, nullptr},
      {"", "vbscript:msgbox", true, nullptr},
  };
  QJsonArray items;
  int id = 0;
  for (const Case& c : cases) {
    ++id;
    items << Item(id, qPrintable(QString("item %1").arg(id)), -1, {{"ExtUrl", c.ext}, {"Url", c.url}, {"CustomUrl", c.custom}});
  }
  // Without an external address: its own page, in the same tab.
  items << Item(++id, "Own", -1, {{"Url", "customers"}});
  const MenuRun r = RunMenu(dir.path(), items);
  ASSERT_EQ(r.g.exitCode, 0) << r.g.err.toStdString();
  id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext);
    const QString caption = QString(R"(@Texts.Caption("m:%1"))").arg(++id);
    const QString address = *c.ext ? c.ext : c.url;
    if (c.link) {
      EXPECT_TRUE(r.menu.contains(QString(R"x(<li><a href="@("%1")" target="_blank" rel="noopener noreferrer">%2</a></li>)x").arg(c.link, caption)))
          << r.menu.toStdString();
    } else {
      EXPECT_FALSE(r.menu.contains(caption)) << r.menu.toStdString();
      EXPECT_FALSE(r.menu.contains(address)) << r.menu.toStdString();
      EXPECT_TRUE(r.g.out.contains(QString("Warning: the menu item \"item %1\" links to \"%2\", which is neither an http(s) address nor a path of "
                                           "the site; it is no link.").arg(id).arg(address)))
          << r.g.out.toStdString();
    }
  }
  EXPECT_TRUE(r.menu.contains(QString(R"(<li><a href="~/Customers">@Texts.Caption("m:%1")</a></li>)").arg(id + 1))) << r.menu.toStdString();
}

// An item's Security text: the levels (by id or name) that see it besides the administrator, on
// top of its target's own condition; entries that are no level are said and not read; a text of
// none leaves the item to the administrator; without security the text is not used.
TEST(MenuGenerator, SecurityTextsShowItemsToTheirLevels) {
  const QJsonObject secured{{"SecurityType", "Hard Code"}, {"AdminLogin", "admin"}, {"AdminPasswordHash", "AQAAAAIAAYagAAAAEA=="}};
  const QJsonObject levels{{"DefaultUserLevels", R"(0,"Default",41;1,"Editors",47;2,"Viewers",41)"}};
  QTemporaryDir dir;
  const MenuRun r = RunMenu(dir.path(),
                            {Item(1, "Editors only", -1, {{"Url", "/ed"}, {"CustomUrl", true}, {"Anonymous", 8}, {"Security", "editors"}}),
                             Item(2, "Several", -1, {{"Url", "customers"}, {"Security", " 2; Default, -2, nosuch,1x "}}),
                             Item(3, "Nobody", -1, {{"Url", "/n"}, {"CustomUrl", true}, {"Anonymous", 8}, {"Security", "nosuch"}}),
                             Item(4, "Everyone", -1, {{"Url", "/e"}, {"CustomUrl", true}, {"Anonymous", 8}})},
                            secured, levels);
  ASSERT_EQ(r.g.exitCode, 0) << r.g.err.toStdString();
  for (const char* condition : {"(menuRights.IsAdmin || menuRights.Level == 1) ? '1' : '0',",
                                "(menuRights.IsAdmin || menuRights.Level == 2 || menuRights.Level == 0 || menuRights.Level == -2) && "
                                "(menuRights.Can(\"customers\", Right.List)) ? '1' : '0',",
                                "(menuRights.IsAdmin) ? '1' : '0',"})
    EXPECT_TRUE(r.conditions.contains(condition)) << condition << "\n" << r.conditions.toStdString();
  EXPECT_TRUE(r.menu.contains(QRegularExpression(R"re(@if \(\(menuRights.IsAdmin \|\| menuRights.Level == 1\)\)\s*\{\s*<li><a href="@\("/ed"\)">)re")))
      << r.menu.toStdString();
  EXPECT_TRUE(r.menu.contains(QRegularExpression(R"re(\}\s*<li><a href="@\("/e"\)">)re"))) << "an item without a text shows to all" << r.menu.toStdString();
  for (const char* warning : {R"(the menu item "Several" names "nosuch" in its Security text, which is no user level; it is not read.)",
                              R"(the menu item "Several" names "1x" in its Security text, which is no user level)",
                              R"(the menu item "Nobody" names no user level in its Security text "nosuch"; only the administrator sees it.)"})
    EXPECT_TRUE(r.g.out.contains(warning)) << warning << "\n" << r.g.out.toStdString();
  EXPECT_FALSE(r.g.out.contains(R"("Editors only")")) << r.g.out.toStdString();

  // Without security: shown as without the text, which is said.
  QTemporaryDir open;
  const MenuRun o = RunMenu(open.path(), {Item(1, "Editors only", -1, {{"Url", "/ed"}, {"CustomUrl", true}, {"Security", "Editors"}})});
  ASSERT_EQ(o.g.exitCode, 0) << o.g.err.toStdString();
  EXPECT_TRUE(o.menu.contains(R"x(<li><a href="@("/ed")">)x")) << o.menu.toStdString();
  EXPECT_FALSE(o.menu.contains("menuRights")) << o.menu.toStdString();
  EXPECT_TRUE(o.g.out.contains(R"(the menu item "Editors only" has the Security text "Editors", but the site has no security; it shows as if it had none.)"))
      << o.g.out.toStdString();
}

}  // namespace
