// The menu on the shared sites: the setup step and the tests.
#include "site/sitefixture.h"

namespace sitetest {

QStringList MenuTables(const QString&) { return {}; }

void SetUpMenu(const QString& kind, TModel& model) {
  if (kind != "sqlite") return;
  // The menu: an object, a group with one, a safe and an unsafe custom address, a hidden item.
  const auto menu = [&](int id, const char* text, int parent, const char* url, bool custom, bool group = false,
                        bool show = true) {
    TModelMenuItemValues v;
    v.Id = id;
    v.Text = text;
    v.ParentId = parent;
    v.Url = url;
    v.CustomUrl = custom;
    v.Group = group;
    v.Show = show;
    v.DisplayOrder = id;
    ASSERT_TRUE(model.Project()->AddMenuItem(v)) << model.LastError().toStdString();
  };
  menu(1, "Our customers", -1, "customers", false);
  menu(2, "Shop", -1, "", false, true);
  menu(3, "Products", 2, "products", false);
  menu(4, "Help", -1, "https://example.com/help?a=1&b=2", true);
  menu(5, "Script", -1, "javascript:alert(1)", true);
  menu(7, "Elsewhere", -1, "//evil.example/x", true);
  menu(6, "Hidden", -1, "orders", false, false, false);
}

}  // namespace sitetest
