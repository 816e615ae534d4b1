// The menu on the shared sites: the setup step and the tests.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "site/sitefixture.h"
#include "support/testsupport.h"

namespace sitetest {

QStringList MenuTables(const QString&) { return {}; }

void SetUpMenu(const QString& kind, TModel& model) {
  if (kind != "sqlite") return;
  // The menu: an object, a group with one, a safe and an unsafe custom address, a hidden item.
  // Addresses are open to anonymous visitors, as the menu editor makes new items, unless said.
  const auto menu = [&](int id, const char* text, int parent, const char* url, bool custom, bool group = false,
                        bool show = true, int anonymous = 8) {
    TModelMenuItemValues v;
    v.Id = id;
    v.Text = text;
    v.ParentId = parent;
    v.Url = url;
    v.CustomUrl = custom;
    v.Group = group;
    v.Show = show;
    v.DisplayOrder = id;
    v.Anonymous = custom ? anonymous : 0;
    ASSERT_TRUE(model.Project()->AddMenuItem(v)) << model.LastError().toStdString();
  };
  menu(1, "Our customers", -1, "customers", false);
  menu(2, "Shop", -1, "", false, true);
  menu(3, "Products", 2, "products", false);
  menu(4, "Help", -1, "https://example.com/help?a=1&b=2", true);
  menu(5, "Script", -1, "javascript:alert(1)", true);
  menu(7, "Elsewhere", -1, "//evil.example/x", true);
  menu(6, "Hidden", -1, "orders", false, false, false);
  // For logged-in visitors only: an address without the anonymous bit, a group holding nothing
  // else, and an object that anonymous visitors may not list.
  menu(11, "Members", -1, "/members", true, false, true, 0);
  menu(12, "Private", -1, "", false, true);
  menu(13, "Inside", 12, "https://example.com/inside", true, false, true, 0);
  menu(14, "Secured notes", -1, "sec_notes", false);
  // Addresses open to anonymous visitors with a level text (Editors: alice's level), and two
  // external addresses, one of another scheme.
  const auto item = [&](int id, const char* text, const char* url, const char* ext, const char* security) {
    TModelMenuItemValues v;
    v.Id = id;
    v.Text = text;
    v.Url = url;
    v.CustomUrl = true;
    v.ExtUrl = ext;
    v.Security = security;
    v.DisplayOrder = id;
    v.Anonymous = 8;
    ASSERT_TRUE(model.Project()->AddMenuItem(v)) << model.LastError().toStdString();
  };
  item(15, "Editors corner", "/editors", "", "Editors");
  item(16, "Guests", "/guests", "", "anonymous");
  item(17, "Partner site", "", "https://example.com/partner?x=1", "");
  item(18, "Bad partner", "/fine", "javascript:alert(2)", "");
  // The top bar: a dropdown of two items, one with icon classes and one whose classes would
  // leave the attribute.
  const auto navbar = [&](int id, const char* text, int parent, const char* url, const char* icon) {
    TModelMenuItemValues v;
    v.Id = id;
    v.Text = text;
    v.ParentId = parent;
    v.Url = url;
    v.IconClass = icon;
    v.Navbar = parent == -1;
    v.Group = parent == -1;
    v.DisplayOrder = id;
    ASSERT_TRUE(model.Project()->AddMenuItem(v)) << model.LastError().toStdString();
  };
  navbar(8, "Tools", -1, "", "bi bi-tools");
  navbar(9, "Notes", 8, "code_notes", "bi bi-journal");
  navbar(10, "Guests", 8, "guestbook", "x\" onmouseover=\"alert(1)");
}

namespace {

TEST_F(SiteSqlite, NavbarItemsStandInTheTopBarWithTheirChildrenAsADropdown) {
  const QString home = Http().Get(Url("/")).body;
  const qsizetype header = home.indexOf("<header");
  const QString top = home.mid(header, home.indexOf("</header>") - header);
  EXPECT_TRUE(top.contains(QRegularExpression(
      R"re(<li class="dropdown">\s*<details>\s*<summary><i class="bi bi-tools" aria-hidden="true"></i> Tools</summary>\s*)re"
      R"re(<ul class="dropdown-menu">\s*<li><a href="/CodeNotes"><i class="bi bi-journal" aria-hidden="true"></i> Notes</a></li>\s*)re"
      R"re(<li><a href="/Guestbook">Guests</a></li>\s*</ul>)re")))
      << top.toStdString();
  EXPECT_FALSE(home.contains("onmouseover")) << "icon classes are class characters only";
  // A menu address of another scheme is linked nowhere on the page.
  EXPECT_FALSE(home.contains("javascript:"));
  EXPECT_FALSE(home.contains("//evil.example"));
}

TEST_F(SiteSqlite, ItemsForLoggedInVisitorsShowOnlyToThem) {
  const auto items = [](const QString& html) {
    const qsizetype start = html.indexOf("<nav class=\"site-menu\">");
    return html.mid(start, html.indexOf("</nav>", start) - start);
  };
  const QStringList guarded = {">Members</a>", R"(<h2 class="menu-group">Private</h2>)", ">Inside</a>",
                               R"(<a href="/SecNotes">Secured notes</a>)"};
  // The home page's own list of the objects, below the menu.
  const auto objects = [](const QString& html) { return html.mid(html.indexOf("<main")); };
  Http http;
  const QString anonymousHome = http.Get(Url("/")).body;
  const QString anonymous = items(anonymousHome);
  for (const QString& item : guarded) EXPECT_FALSE(anonymous.contains(item)) << item.toStdString();
  EXPECT_TRUE(anonymous.contains(">Help</a>")) << "an address open to anonymous visitors";
  EXPECT_FALSE(objects(anonymousHome).contains(R"(href="/SecNotes")")) << "the home page lists only what the visitor may list";
  EXPECT_TRUE(objects(anonymousHome).contains(R"(href="/Customers")"));
  ASSERT_EQ(Submit(http, Url("/Login"), {{"UserName", "bob"}, {"Password", "Bob-Pw2"}}).status, 302);
  const QString memberHome = http.Get(Url("/")).body;
  const QString member = items(memberHome);
  for (const QString& item : guarded) EXPECT_TRUE(member.contains(item)) << item.toStdString() << member.toStdString();
  EXPECT_FALSE(member.contains(">Our customers</a>")) << "his level may not list the customers";
  EXPECT_TRUE(objects(memberHome).contains(R"(href="/SecNotes")"));
  EXPECT_FALSE(objects(memberHome).contains(R"(href="/Customers")"));
  http.Get(Url("/Logout"));
  EXPECT_EQ(http.Post(Url("/Logout"), {}).status, 302);
}

// The Security text: an item shows only to the levels it names (and the administrator), here
// anonymous visitors and the level Editors; the others do not see it.
TEST_F(SiteSqlite, MenuItemsShowOnlyToTheLevelsTheirSecurityTextNames) {
  const auto nav = [](const QString& html) { return html.section("<nav class=\"site-menu\">", 1).section("</nav>", 0, 0); };
  struct Case {
    const char* user;  // nullptr: anonymous
    const char* password;
    bool editors, guests;
  } cases[] = {{nullptr, nullptr, false, true}, {"bob", "Bob-Pw2", false, false}, {"alice", "Alice-Pw1", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user ? c.user : "anonymous");
    Http http;
    if (c.user) ASSERT_EQ(Submit(http, Url("/Login"), {{"UserName", c.user}, {"Password", c.password}}).status, 302);
    const QString menu = nav(http.Get(Url("/")).body);
    EXPECT_EQ(menu.contains(R"(<li><a href="/editors">Editors corner</a></li>)"), c.editors) << menu.toStdString();
    EXPECT_EQ(menu.contains(R"(<li><a href="/guests">Guests</a></li>)"), c.guests) << menu.toStdString();
    // An item without a text shows as before.
    EXPECT_TRUE(menu.contains(">Help</a>")) << menu.toStdString();
  }
}

// An external address opens in a tab of its own; one of another scheme is linked nowhere, and
// its item, which has no children, is left out.
TEST_F(SiteSqlite, AnExternalMenuAddressOpensInATabOfItsOwn) {
  const QString home = Http().Get(Url("/")).body;
  EXPECT_TRUE(home.contains(R"(<li><a href="https://example.com/partner?x=1" target="_blank" rel="noopener noreferrer">Partner site</a></li>)"))
      << home.toStdString();
  EXPECT_FALSE(home.contains("alert(2)"));
  EXPECT_FALSE(home.contains("Bad partner"));
  EXPECT_FALSE(home.contains(R"(href="/fine")")) << "the external address wins over the item's own";
}

// A group item is a heading over its children, in the markup and in what Chromium makes of the
// page: a heading of level 2, no link, followed by its items.
TEST_F(SiteSqlite, AGroupMenuItemIsDrawnAsAHeading) {
  const QString home = Http().Get(Url("/")).body;
  EXPECT_TRUE(home.contains(QRegularExpression(R"re(<li><h2 class="menu-group">Shop</h2>\s*<ul>\s*<li><a href="/Products">Products</a></li>\s*</ul>)re")))
      << home.toStdString();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const Outcome r = RunProgram("node", {testsupport::SourceDir() + "/tests/fixtures/site/browser/menu-headings.js", Url("/"),
                                        dir.path() + "/profile"},
                               {}, {}, 120000);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonArray nodes = QJsonDocument::fromJson(r.out.toUtf8()).array();
  QStringList shown;
  for (const QJsonValue& n : nodes) shown << n["role"].toString() + ":" + n["name"].toString() + (n["level"].toInt() ? QString(":%1").arg(n["level"].toInt()) : "");
  // Its text as drawn: the stylesheet sets group titles in capitals.
  const qsizetype shop = shown.indexOf("heading:SHOP:2");
  ASSERT_GE(shop, 0) << shown.join(", ").toStdString();
  EXPECT_EQ(shown.value(shop + 1), "link:Products") << shown.join(", ").toStdString();
  EXPECT_FALSE(shown.contains("link:SHOP") || shown.contains("link:Shop")) << shown.join(", ").toStdString();
}

}  // namespace


}  // namespace sitetest
