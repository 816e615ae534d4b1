/*
 * Runs the generic settings dialog on a small XML form to add or edit a calculated field or a page
 * without a table. Each command makes its own dialog and model, has Prepare load the rows, fills
 * in current values where it edits, and goes on only when Execute returns true. After the field
 * commands the field is looked up by the entered name and the object synchronised through a hook.
 * The file commands change the model themselves and then bring the object tree and the table grid
 * into line with it.
 */
#include "program/panels/database/tcustomitems.h"

#include <QScopeGuard>

#include "program/core/tappstate.h"
#include "program/dialogs/tfrmsetting.h"
#include "program/dialogs/tzksettingdialogmodel.h"
#include "program/core/objectkinds.h"
#include "program/panels/database/tobjecttreedock.h"
#include "program/core/ttablegridrows.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/tpropertygrid.h"
#include "libs/ui/tpropgridrow.h"
#include "libs/ui/ttreegridmodel.h"

namespace {

// The ids are the keys RowByName and RowValue look rows up by, so an id changed here must change
// in the field commands too.
const char* const kCustomFieldDocument =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><qz-setting><section>"
    "<setting name=\"Field Name\" id=\"FldName\"/>"
    "<setting name=\"Caption\" id=\"FldCaption\"/>"
    "<setting name=\"Expression\" id=\"FldSQL\" type=\"Memo\"/>"
    "</section></qz-setting>";

// The section has no name, so the value given for IncludeFiles does not reach the row by itself;
// dxBarBtnAddFileClick sets it.
const char* const kCustomFileDocument =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><qz-setting><section>"
    "<setting name=\"File Name (without extension)\" id=\"FileName\"/>"
    "<setting name=\"Caption\" id=\"Caption\"/>"
    "<setting name=\"Use layout\" id=\"IncludeFiles\" type=\"Boolean\" value=\"1\"/>"
    "</section></qz-setting>";

// The trimmed text of a row of the dialog.
QString RowValue(TfrmSetting& ADialog, const char* AName) {
  // A missing row reads as an empty string, just like a blank one.
  const TPropertyRow* row = ADialog.vgSetting()->RowByName(QLatin1String(AName));
  return row ? row->Text().trimmed() : QString();
}

// The global the dialog's checks read, cleared however the command ends.
struct TGlobalDialog {
  // Declare it after the dialog: locals are destroyed in reverse order, so the global is cleared
  // while the dialog still exists.
  explicit TGlobalDialog(TfrmSetting* ADialog) { frmSetting = ADialog; }
  ~TGlobalDialog() { frmSetting = nullptr; }
};

}  // namespace

// Must run before a command touches a row, because the rows come from the document loaded here.
// LoadFromFile is given the XML text itself, not a path.
void TCustomItems::Prepare(TfrmSetting& ADialog, const QString& ACaption, bool AFile) {
  ADialog.setWindowTitle(ACaption);
  ADialog.Help = AFile ? QStringLiteral("customfiles.htm") : QStringLiteral("customfields.htm");
  if (Hooks.OpenHelp) ADialog.OnHelp = Hooks.OpenHelp;
  ADialog.LoadFromFile(QLatin1String(AFile ? kCustomFileDocument : kCustomFieldDocument), false);
  ADialog.resize(600, 250);
  ADialog.vgSetting()->SetHeaderWidth(AFile ? 250 : 150);
}

// The command does not create the field: it expects to find it under the entered name once the
// dialog has been accepted, then only adds the caption.
void TCustomItems::dxBarBtnAddCustomFieldClick() {
  const TZKTable table = S.Current.GetCurrentTable();
  if (!table) return;
  TZKSettingDialogModel model(S.Model());
  TfrmSetting dialog;
  TGlobalDialog global(&dialog);
  dialog.SetModel(&model);
  Prepare(dialog, QStringLiteral("Add Custom Field"), false);
  if (!dialog.Execute()) return;
  // The field list is taken after Execute so that it can hold the field just added. If the name is
  // not found, neither the caption nor the synchronising step follows.
  const TZKFields fields = table.Fields();
  TZKField field = fields ? fields.Item(RowValue(dialog, "FldName")) : TZKField();
  if (!field) return;
  field.SetCaption(RowValue(dialog, "FldCaption"));
  if (Hooks.SyncTable) Hooks.SyncTable();
}

// Only the expression is open to change: the name row is locked and the caption row is hidden,
// though both are filled from the current field.
void TCustomItems::dxBarBtnEditCustomFieldClick() {
  const TZKTable table = S.Current.GetCurrentTable();
  const TZKField current = S.Current.GetCurrentField();
  if (!table || !current) return;
  TZKSettingDialogModel model(S.Model());
  TfrmSetting dialog;
  TGlobalDialog global(&dialog);
  dialog.SetModel(&model);
  Prepare(dialog, QStringLiteral("Edit Custom Field"), false);
  TPropertyGrid* grid = dialog.vgSetting();
  if (TPropertyRow* name = grid->RowByName("FldName")) {
    name->SetValue(current.FieldName());
    name->SetReadOnly(true);
    name->SetEnabled(false);  // drawn grey: the name cannot change here
  }
  if (TPropertyRow* sql = grid->RowByName("FldSQL")) sql->SetValue(current.Expression());
  if (TPropertyRow* caption = grid->RowByName("FldCaption")) {
    caption->SetValue(current.Caption());
    caption->SetVisible(false);
  }
  if (!dialog.Execute()) return;
  const TZKFields fields = table.Fields();
  // Nothing is written to the field here; the lookup only decides whether the object needs
  // synchronising.
  if (fields && fields.Item(RowValue(dialog, "FldName")) && Hooks.SyncTable) Hooks.SyncTable();
}

void TCustomItems::dxBarBtnAddFileClick() {
  TZKSettingDialogModel model(S.Model());
  TfrmSetting dialog;
  TGlobalDialog global(&dialog);
  dialog.SetModel(&model);
  Prepare(dialog, QStringLiteral("Custom File"), true);
  // The dialog applies initial values to the rows of its named sections only; a new file
  // uses the layout unless the user unticks it.
  if (TPropertyRow* include = dialog.vgSetting()->RowByName("IncludeFiles"); include && include->IsNull())
    include->SetValue(QStringLiteral("True"));
  if (!dialog.Execute()) return;
  const QString name = RowValue(dialog, "FileName");
  S.Model().AddReport(name, QString());
  // The new object is fetched by name, and a null table ends the command before the tree or the
  // grid is touched.
  TZKDatabase db = S.LoadedDatabase();
  TZKTable table = db ? db.Table(name) : TZKTable();
  if (!table) return;
  // Type, caption and layout flag are set before AddObjectNode, so the node is made from an object
  // already marked as a custom file.
  table.SetReportType("custom");
  table.SetCaption(RowValue(dialog, "Caption"));
  const TPropertyRow* include = dialog.vgSetting()->RowByName("IncludeFiles");
  // A missing or null row counts as unticked; the null test comes before IsChecked.
  table.SetIncludeCommonFiles(include && !include->IsNull() && include->IsChecked());
  FTree.AddObjectNode(table);
  TTreeGridModel* grid = FTree.TableGridModel();
  // The new row is put in its place first; only then is the folder row opened and are the folder
  // rows updated.
  ApplyTableGridOrder(grid, db);
  if (TTreeGridNode* folder = FTree.FolderNode(QStringLiteral("Custom Files")))
    if (TTreeGridNode* node = FTree.TreeModel()->FindChild(folder, name, Qt::CaseInsensitive)) FTree.SelectNode(node);
  if (TTreeGridNode* row = FindFolderRow(grid, QStringLiteral("Custom Files"))) row->Expanded = true;
  UpdateAllFolderRows(grid);
}

void TCustomItems::dxBarBtnEditFileClick() {
  TZKDatabase db = S.LoadedDatabase();
  TZKTable table = S.Current.GetCurrentTable();
  if (!db || !table || GetReportType(table) != okCustomFile) return;
  const QString oldName = table.TableName();
  TZKSettingDialogModel model(S.Model());
  TfrmSetting dialog;
  dialog.SetModel(&model);
  dialog.Tag = 1;  // editing: the file's own name passes the uniqueness check, in any letter case
  Prepare(dialog, QStringLiteral("Custom File"), true);
  TPropertyGrid* grid = dialog.vgSetting();
  if (TPropertyRow* row = grid->RowByName("FileName")) row->SetValue(oldName);
  if (TPropertyRow* row = grid->RowByName("Caption")) row->SetValue(table.Caption());
  if (TPropertyRow* row = grid->RowByName("IncludeFiles"))
    row->SetValue(table.IncludeCommonFiles() ? QStringLiteral("True") : QStringLiteral("False"));
  bool accepted = false;
  {
    // The current table and field come back whether or not the dialog was confirmed; the
    // changes below are made on the object itself, after that.
    S.Current.SetBookmark();
    // The guard belongs to the inner block, so the bookmark is also restored when Execute throws.
    auto restore = qScopeGuard([this] { S.Current.GotoBookmark(); });
    accepted = dialog.Execute();
  }
  if (!accepted) return;
  const QString newName = RowValue(dialog, "FileName");
  table.SetCaption(RowValue(dialog, "Caption"));
  const TPropertyRow* include = grid->RowByName("IncludeFiles");
  table.SetIncludeCommonFiles(include && !include->IsNull() && include->IsChecked());
  const QString folder = QStringLiteral("Custom Files");
  if (newName != oldName) {
    // A rename that changes only the letter case is a rename too.
    TZKTables tables = db.Tables();
    // A refused rename shows the component's error and leaves before the tree is rebuilt.
    if (!tables || !tables.Rename(oldName, newName)) return ErrorBox(S.Model().LastError());
    // The tree, the grid rows and ObjectNames take the new name together.
    FTree.BrowseData();
  }
  // Looked up by the new name, which equals the old one when nothing was renamed, so one path
  // serves both cases. BrowseData may have rebuilt the nodes, so the node is searched for only
  // now.
  const TZKTable renamed = db.Tables().Item(newName);
  TTreeGridNode* folderNode = FTree.FolderNode(folder);
  TTreeGridNode* node = folderNode ? FTree.TreeModel()->FindChild(folderNode, newName, Qt::CaseSensitive) : nullptr;
  if (!renamed || !node) return;
  FTree.RefreshObjectRow(renamed, node, FindObjectRow(FTree.TableGridModel(), folder, newName));
  // Selecting runs the selection handling; the node selected already runs it directly.
  if (FTree.SelectedNode() != node) FTree.SelectNode(node);
  else FTree.TreeView1Change(node);
}
