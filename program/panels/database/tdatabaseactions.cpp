/*
 * Builds the list that ties each Database panel action to its item name, caption, icon and
 * handler. Nothing runs while the list is built: each handler is a small lambda that forwards to
 * one of the panel's command objects when its action is triggered. Some actions share a handler
 * that works out the object's kind itself, so a change to such a handler reaches several menu
 * items.
 */
#include "program/panels/database/tdatabaseactions.h"

#include "libs/ui/ticontable.h"
#include "program/panels/database/tcustomitems.h"
#include "program/panels/database/tcustomviewcommands.h"
#include "program/panels/database/tdatabasesync.h"
#include "program/panels/database/tdatabasetab.h"
#include "program/panels/database/tfrmlinktable.h"
#include "program/panels/database/tobjectcommands.h"
#include "program/panels/database/tobjecttreedock.h"

// The targets must outlive the returned rows, because the handlers keep references to them. The
// TDatabaseActionTargets struct itself may go once the call returns, since no handler refers to
// it.
TActionRowList DatabaseActionRows(const TDatabaseActionTargets& T) {
  // These locals are references, so a lambda capturing one by reference is bound to the command
  // object and not to this function's frame. Turning one into a plain value would leave its
  // handlers dangling after the return.
  TObjectCommands& objects = T.Objects;
  TCustomViewCommands& views = T.Views;
  TCustomItems& items = T.Items;
  TDatabaseSync& sync = T.Sync;
  TAppState& state = T.State;
  TObjectTreeDock& tree = T.Tree;
  TDatabaseTab& tab = T.Tab;
  // Copied, unlike the references above: the function belongs to the struct, which may be gone
  // when the action runs. The handler holds its own copy and passes an empty list when no function
  // was given.
  const auto selected = T.SelectedFieldNames;
  // A default key combination means no shortcut; the rows here share it.
  const QKeyCombination none{};
  // The summary and crosstab report commands are the report panel's rows; the dashboard's
  // has no handler yet, so its item is shown but never enabled.
  // clang-format off
  return {
    {actSyncTable, "dxBarBtnSyncTable", "S&ynchronize Table/View", "", none, picSync, false, [&sync] { sync.dxBarBtnSyncTableClick(true); }},
    {actAddCustomField, "dxBarBtnAddCustomField", "Add Cu&stom Field", "", none, picNone, false, [&items] { items.dxBarBtnAddCustomFieldClick(); }},
    {actDeleteCustomField, "dxBarBtnDeleteCustomField", "Delete Custo&m Field", "", none, picNone, false, [&objects] { objects.dxBarBtnDeleteCustomFieldClick(); }},
    {actEditCustomField, "dxBarBtnEditCustomField", "Edi&t Custom Field", "", none, picNone, false, [&items] { items.dxBarBtnEditCustomFieldClick(); }},
    {actDeleteCustomFields, "dxBarBtnDeleteCustomFields", "Delete Custom Field(s)", "", none, picNone, false, [&objects, selected] { objects.dxBarBtnDeleteCustomFieldsClick(selected ? selected() : QStringList()); }},
    {actAddLinkTable, "dxBarBtnAddLinkTable", "Add Lin&ked Tables", "", none, picNone, false, [&state, &tree, &tab] { TfrmLinkTable::AddLinkTables(state, tree, tab.DbTypes()); }},
    {actDeleteLinkTable, "dxBarBtnDeleteLinkTable", "Delete &Linked Table", "", none, picNone, false, [&objects] { objects.dxBarBtnDeleteCustomViewClick(); }},
    {actAddView, "dxBarBtnAddView", "Create Vie&w", "", none, picNone, false, [&views] { views.dxBarBtnAddViewClick(); }},
    {actAlterView, "dxBarBtnAlterView", "Alte&r View", "", none, picNone, false, [&views] { views.dxBarBtnEditCustomViewClick(); }},
    {actDeleteView, "dxBarBtnDeleteView", "Dr&op View", "", none, picNone, false, [&objects] { objects.dxBarBtnDeleteCustomViewClick(); }},
    {actAddCustomView, "dxBarBtnAddCustomView", "Add Custom &View", "", none, picNone, false, [&views] { views.dxBarBtnAddCustomViewClick(); }},
    {actDeleteCustomView, "dxBarBtnDeleteCustomView", "Delete C&ustom View", "", none, picNone, false, [&objects] { objects.dxBarBtnDeleteCustomViewClick(); }},
    {actEditCustomView, "dxBarBtnEditCustomView", "Edit &Custom View", "", none, picNone, false, [&views] { views.dxBarBtnEditCustomViewClick(); }},
    {actConvertCustomView, "dxBarBtnConvertCustomView", "Co&nvert Custom View to View", "", none, picNone, false, [&views] { views.dxBarBtnConvertCustomViewClick(); }},
    {actAddReportD, "dxBarBtnAddReportD", "Add Dashboard Report", "", none, picNone, false, [&objects] { objects.dxBarBtnAddReportDClick(); }},
    {actDeleteReport, "dxBarBtnDeleteReport", "&Delete Report", "", none, picNone, false, [&objects] { objects.dxBarBtnDeleteCustomViewClick(); }},
    {actAddFile, "dxBarBtnAddFile", "Add &File", "", none, picNone, false, [&items] { items.dxBarBtnAddFileClick(); }},
    {actDeleteFile, "dxBarBtnDeleteFile", "Delete F&ile", "", none, picNone, false, [&objects] { objects.dxBarBtnDeleteFileClick(); }},
    {actEditFile, "dxBarBtnEditFile", "&Edit File", "", none, picNone, false, [&items] { items.dxBarBtnEditFileClick(); }},
    {actProperties, "dxBarBtnProperties", "O&bject Properties", "", none, picNone, false, [&objects] { objects.dxBarBtnPropertiesClick(); }},
    {actDeleteInvalidObjects, "dxBarBtnDeleteInvalidObjects", "Delete Invalid Ob&jects", "", none, picNone, false, [&objects] { objects.dxBarBtnDeleteInvalidObjectsClick(); }},
    {actSortTables, "dxBarBtnSortTables", "Sort &Tables Alphabetically", "", none, picNone, false, [&tree] { tree.dxBarBtnSortTablesClick(); }},
  };
  // clang-format on
}
