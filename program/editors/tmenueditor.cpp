/*
 * Moves the site menu between the project and an editable table of rows. The menu command loads
 * the items into tblMenu, runs the tree dialog on it and saves the rows only when the dialog is
 * accepted; until then the edits stay in the copied rows. For items that point to a project table,
 * the anonymous access is read from that table and written back to it. ReadObjectTexts must have
 * run before ShownText can give captions, which both ways of loading see to.
 */
#include "program/editors/tmenueditor.h"

#include <QScopeGuard>

#include "program/core/tappstate.h"
#include "program/editors/tfrmdbtree.h"
#include "libs/platform/text/ecorvaneerror.h"
#include "libs/ui/tcursorguard.h"

namespace {

// The anonymous bits of a table: 8 and 64.
constexpr int kTableAnonymousBits = 72;

// Raises the component's error when an operation of it failed.
void Check(const TAppState& AState, bool AOk) {
  // Throwing ends the save at the first failed operation, so the steps after it do not run.
  if (!AOk) throw ECorvaneError(AState.Model().LastError());
}

}  // namespace

// Type is the one field not copied; it stays empty in the row.
TMenuRow MenuRowOf(const TZKMenuItem& AItem) {
  TMenuRow row;
  row.Id = AItem.Id();
  row.Text = AItem.Text();
  row.ParentId = AItem.ParentId();
  row.Url = AItem.Url();
  row.CustomUrl = AItem.CustomUrl();
  row.Level = AItem.Level();
  row.Show = AItem.Show();
  row.DisplayOrder = AItem.DisplayOrder();
  row.ExtUrl = AItem.ExtUrl();
  row.Source = AItem.Source();
  row.Anonymous = AItem.Anonymous();
  row.Security = AItem.Security();
  row.Group = AItem.Group();
  row.IconClass = AItem.IconClass();
  row.Navbar = AItem.Navbar();
  return row;
}

// The table keeps a reference to the state's id counter, so adding or clearing rows moves that
// counter, and the state must outlive the editor.
TMenuEditor::TMenuEditor(TAppState& AState) : tblMenu(AState.NewId), FState(AState) {}

TZKTable TMenuEditor::TableNamed(const QString& AName) const {
  if (AName.isEmpty()) return {};
  const TZKDatabase db = FState.LoadedDatabase();
  // By name only: a URL such as "2" is not the second table.
  return db ? db.Tables().Item(AName) : TZKTable();
}

QString TMenuEditor::ShownText(const TMenuRow& ARow) const {
  if (!ARow.Text.isEmpty() || ARow.CustomUrl || ARow.Url.isEmpty()) return ARow.Text;
  // The captions are stored under lower-case keys, so a URL "Orders" is looked up as "orders";
  // without an entry the URL itself is shown.
  return FObjectTexts.value(ARow.Url.toLower(), ARow.Url);
}

void TMenuEditor::ReadObjectTexts() {
  // By index: fetching an object or chart by name would make it the current one.
  FObjectTexts.clear();
  const TZKDatabase db = FState.LoadedDatabase();
  const TZKTables tables = db ? db.Tables() : TZKTables();
  const auto captionOr = [](const QString& ACaption, const QString& AName) {
    return ACaption.trimmed().isEmpty() ? AName : ACaption;
  };
  // The component's indexes run from 1 to the count; a null collection counts as 0, so the loop is
  // skipped.
  for (int i = 1, n = tables ? tables.Count() : 0; i <= n; ++i) {
    const TZKTable table = tables.ItemByIndex(i);
    FObjectTexts.insert(table.TableName().toLower(), captionOr(table.Caption(), table.TableName()));
    const TZKCharts charts = table.Charts();
    for (int c = 1, m = charts ? charts.Count() : 0; c <= m; ++c) {
      const TZKChart chart = charts.ItemByIndex(c);
      // A chart's key is its table's name, a bar and its own name: chart Sales of table Orders is
      // found under "orders|sales".
      FObjectTexts.insert((table.TableName() + '|' + chart.Name()).toLower(), captionOr(chart.Caption(), chart.Name()));
    }
  }
}

void TMenuEditor::LoadMenuItems() {
  TCursorGuard cursor;
  FState.Current.SetBookmark();
  auto restore = qScopeGuard([this] { FState.Current.GotoBookmark(); });
  tblMenu.SetFiltered(false);
  // Clearing sets the next id back to 1, and each Append then moves it past the loaded id, so new
  // rows do not reuse an id from the menu.
  tblMenu.Clear();
  ReadObjectTexts();
  const TZKProject& project = FState.Project;
  const int count = project.MenuItemCount();
  for (int i = 1; i <= count; ++i) {
    TMenuRow row = MenuRowOf(project.MenuItem(i));
    // Only bit 8 is kept, to match the editor's check box: a stored 72 becomes 8 and a stored 64
    // becomes 0.
    if (row.CustomUrl || !row.Source.isEmpty()) row.Anonymous &= TMenuTable::AnonymousChecked;
    else if (const TZKTable table = TableNamed(row.Url))
      row.Anonymous = table.AnonymousUserLevel() & TMenuTable::AnonymousChecked;
    else row.Anonymous = 0;
    row.Type.clear();
    tblMenu.Append(row);
  }
}

void TMenuEditor::ReloadMenuItems() {
  tblMenu.Clear();
  ReadObjectTexts();
  const TZKMenus menus = FState.Model().Menus();
  const int count = menus.Count();
  for (int i = 1; i <= count; ++i) {
    TMenuRow row = MenuRowOf(menus.Item(i));
    row.Type.clear();
    tblMenu.Append(row);
  }
}

void TMenuEditor::SaveMenuItems() {
  TCursorGuard cursor;
  FState.Current.SetBookmark();
  auto restore = qScopeGuard([this] { FState.Current.GotoBookmark(); });
  const TZK& model = FState.Model();
  const TZKProject& project = FState.Project;

  const TZKMenus menus = model.Menus();
  const bool chartsInMenu = project.ChartsInMenu();
  // Runs from the last item down, because a removal shifts the items behind it. Going up, removing
  // item 2 would turn item 3 into the new item 2 and the loop would miss it.
  for (int i = menus.Count(); i >= 1; --i) {
    const TZKMenuItem item = menus.Item(i);
    if (tblMenu.Contains(item.Id())) continue;
    // While charts are not in the menu the editor does not list them, so they stay.
    if (!chartsInMenu && item.Type().compare("Chart", Qt::CaseInsensitive) == 0) continue;
    Check(FState, menus.Remove(item.Id()));
  }

  for (const TMenuRow& row : tblMenu.Rows()) {
    TZKMenuItemValues values;
    values.Id = row.Id;
    values.Text = row.Text;
    values.ParentId = row.ParentId;
    values.Group = row.Group;
    values.Source = row.Source;
    values.ExtUrl = row.ExtUrl;
    values.Anonymous = row.Anonymous;
    values.Security = row.Security;
    values.Url = row.Url;
    values.CustomUrl = row.CustomUrl;
    values.Level = row.Level;
    values.Show = row.Show;
    values.DisplayOrder = row.DisplayOrder;
    values.IconClass = row.IconClass;
    values.Navbar = row.Navbar;
    // The id decides: one the project already has is updated, another is added.
    Check(FState, project.HasMenuItem(row.Id) ? project.UpdateMenuItem(values) : project.AddMenuItem(values));
  }

  for (const TMenuRow& row : tblMenu.Rows()) {
    // The same test as in LoadMenuItems, so only rows whose access came from a table write it back
    // to one. When several rows point to the same table, the last one decides.
    if (row.CustomUrl || !row.Source.isEmpty()) continue;
    const TZKTable table = TableNamed(row.Url);
    if (!table) continue;
    // The table's other bits are kept: a level of 1 becomes 73 with the box on (1 + 72), and 73
    // becomes 1 again with it off.
    const int level = table.AnonymousUserLevel();
    // The box shows bit 8, so the bit decides (a reloaded item may hold more bits).
    table.SetAnonymousUserLevel((row.Anonymous & TMenuTable::AnonymousChecked) ? level | kTableAnonymousBits
                                                                               : level & ~kTableAnonymousBits);
  }
}

bool TMenuEditor::dxBarBtnMenuEditorClick(QWidget* AParent, const std::function<void(int)>& AShowPropertyEditor) {
  if (!FState.ProjectModel || FState.ProjectModel.DatabaseCount() <= 0) return false;
  TfrmDbTree dlg(*this, AParent);
  LoadMenuItems();
  dlg.setWindowTitle("Menu Editor");
  dlg.OnShowPropertyEditor = AShowPropertyEditor;
  dlg.ItemDescription = "Menu Item";
  dlg.RelatedProject = FState.Project.MenuImportSource();
  // Takes the filter off on each way out from here, OK, Cancel or an exception, so the shared
  // table is not left filtered.
  auto close = qScopeGuard([this] { tblMenu.SetFiltered(false); });
  if (!dlg.Execute()) return false;
  SaveMenuItems();
  return true;
}
