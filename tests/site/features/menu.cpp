// The menu on the shared sites: the setup step and the tests.
#include <QRegularExpression>

#include "site/sitefixture.h"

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
  const QStringList guarded = {">Members</a>", R"(<span class="menu-group">Private</span>)", ">Inside</a>",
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

}  // namespace


}  // namespace sitetest
