/*
 * Carries out the commands on a project's objects: showing properties, deleting objects and custom
 * fields, adding and renaming reports. A deletion runs in a fixed order: the user confirms, the
 * model loses the object, and ObjectsGone rebuilds the tree from the model and selects a folder.
 * The commands take their target from the selected node or the current object, and a missing
 * target ends them without a message. Custom field changes do not rebuild the tree but go through
 * the SyncTable hook.
 */
#include "program/panels/database/tobjectcommands.h"

#include "program/core/tappstate.h"
#include "program/dialogs/tfrmdashboard.h"
#include "program/core/objectkinds.h"
#include "program/panels/database/tfrmproperties.h"
#include "program/panels/database/tobjecttreedock.h"
#include "libs/ui/ttreegridmodel.h"
#include "program/core/ttablegridrows.h"

// Four report kinds share one folder, so 8 gives "Reports". The 0 that RemoveObject answers for an
// unlisted name falls through to "Tables".
QString ObjectKindFolder(int AKind) {
  switch (AKind) {
    case 2: return QStringLiteral("Views");
    case 3: return QStringLiteral("Custom Views");
    case 4:
    case 7:
    case 8:
    case 9: return QStringLiteral("Reports");
    case 5: return QStringLiteral("Custom Files");
    case 6: return QStringLiteral("Linked Tables");
    default: return QStringLiteral("Tables");
  }
}

// The selected node only decides whether the command runs; the object shown is the current one.
// SQL and error stay empty for types without a branch below, such as a plain table.
void TObjectCommands::dxBarBtnPropertiesClick() {
  if (!FTree.IsObjectNodeSelected()) return;
  const TZKTable table = S.Current.GetCurrentTable();
  if (!table) return;
  QString sql, error;
  const QString type = table.TableType().toUpper();
  if (type == "VIEW") {
    QString name = table.TableName();
    // If the view's statement cannot be fetched, no dialog opens.
    if (!Hooks.DoView("SHOW", name, sql)) return;
  } else if (type == "CUSTOMVIEW") {
    sql = table.CustomViewStatement();
    error = table.StatusText();
  } else if (type == "REPORT" || type == "LINKTABLE") {
    error = table.StatusText();
  }
  TfrmProperties dialog(S);
  dialog.FSQL = sql;
  dialog.FError = error;
  dialog.Execute();
}

bool TObjectCommands::ConfirmDelete(const QString& AName) const {
  return MessageDlg("Are you sure you want to delete '" + AName + "'?", mtConfirmation, mbYes | mbNo) != mrNo;
}

int TObjectCommands::RemoveObject(const QString& AName) {
  if (TZKDatabase db = S.LoadedDatabase())
    if (TZKTables tables = db.Tables()) tables.Remove(AName);
  int kind = 0;
  const int index = S.ObjectNames.IndexOf(AName);
  if (index >= 0) {
    // Read before the entry is deleted: callers choose the folder to select and the picture
    // refresh by this code.
    kind = S.ObjectNames.Kind(index);
    S.ObjectNames.Delete(index);
  }
  // Counted down so that a deletion only shifts relationships already visited: with 3 of 5
  // deleted, the old 4 and 5 move down and 2 comes next.
  if (S.Project)
    for (int i = S.Project.RelationshipCount(); i >= 1; --i) {
      const TZKRelationship relationship = S.Project.Relationship(i);
      if (!relationship) continue;
      const QString master = relationship.MasterTable(), detail = relationship.DetailTable();
      if (master == AName || detail == AName) S.Model().DeleteRelationship(master, detail);
    }
  return kind;
}

// The tree, its grid rows and ObjectNames are rebuilt from the model rather than pruned node
// by node: the rebuild is the one place that keeps the three and the folder rows agreeing.
void TObjectCommands::ObjectsGone(const QString& AFolder, bool AReportPictures) {
  // Must come first: it replaces the nodes, so the lookups below have to work on the new ones.
  FTree.BrowseData();
  if (AReportPictures) RefreshOrphanReportPictures();
  if (TTreeGridNode* folder = FTree.FolderNode(AFolder)) FTree.SelectNode(folder);
  else if (TTreeGridNode* root = FTree.RootNode()) FTree.SelectNode(root);
  if (Hooks.ObjectsRemoved) Hooks.ObjectsRemoved();
}

void TObjectCommands::dxBarBtnDeleteCustomViewClick() {
  const TTreeGridNode* node = FTree.SelectedNode();
  if (!node || node->Level() != 2) return;
  // Name and folder caption are copied now because the rebuild in ObjectsGone destroys the node.
  QString name = node->Text(0);
  const QString folder = node->Parent()->Text(0);
  if (!ConfirmDelete(name)) return;
  // A view is dropped through the hook first; if that fails, the model still holds it and nothing
  // else changes.
  if (folder == "Views") {
    QString sql;
    if (!Hooks.DoView("DROP", name, sql)) return;
  }
  const int kind = RemoveObject(name);
  // Views, custom views and linked tables (2, 3, 6) can be the source of a report, whose picture
  // then has to be worked out again.
  ObjectsGone(folder, kind == 2 || kind == 3 || kind == 6);
}

void TObjectCommands::dxBarBtnDeleteFileClick() {
  const TTreeGridNode* node = FTree.SelectedNode();
  if (!node || node->Level() != 2) return;
  const QString name = node->Text(0);
  if (!ConfirmDelete(name)) return;
  // ObjectNames is not touched here; the rebuild in ObjectsGone clears and refills it.
  if (TZKDatabase db = S.LoadedDatabase())
    if (TZKTables tables = db.Tables()) tables.Remove(name);
  ObjectsGone(QStringLiteral("Custom Files"), false);
}

void TObjectCommands::dxBarBtnDeleteCustomFieldClick() {
  const TTreeGridNode* node = FTree.SelectedNode();
  if (!node || node->Level() != 3) return;
  S.Model().DeleteCustomField(node->Parent()->Text(0), node->Text(0));
  if (Hooks.SyncTable) Hooks.SyncTable();
}

void TObjectCommands::dxBarBtnDeleteCustomFieldsClick(const QStringList& AFieldNames) {
  const TZKTable table = S.Current.GetCurrentTable();
  if (!table) return;
  // One question covers the whole selection, and the hook below runs once after the last field.
  if (MessageDlg("Delete selected Custom Field(s)?", mtConfirmation, mbOK | mbCancel) == mrCancel) return;
  const QString tableName = table.TableName();
  for (const QString& field : AFieldNames) S.Model().DeleteCustomField(tableName, field);
  if (Hooks.SyncTable) Hooks.SyncTable();
}

void TObjectCommands::dxBarBtnDeleteInvalidObjectsClick() {
  QStringList names;
  {
    // The bookmark is returned to when this block ends, so the user's current object is back
    // before the first question appears.
    S.Current.SetBookmark();
    struct TRestore {
      TCurrentObjects& C;
      ~TRestore() { C.GotoBookmark(); }
    } restore{S.Current};
    if (TZKDatabase db = S.LoadedDatabase()) {
      const int count = db.Tables() ? db.Tables().Count() : 0;
      for (int i = 1; i <= count; ++i)
        if (const TZKTable table = db.TableByIndex(i); table && !table.StatusText().isEmpty())
          names << table.TableName();
    }
  }
  if (names.isEmpty()) return;
  // The flag gathers over all removals while the folder is that of the last one: a view (2) and
  // then a report (4) select "Reports" and still refresh the pictures.
  bool pictures = false;
  int removed = 0;
  QString folder;
  for (const QString& name : names) {
    // Unlike ConfirmDelete, any answer but Yes keeps the object.
    if (MessageDlg("Are you sure you want to delete '" + name + "'?", mtConfirmation, mbYes | mbNo) != mrYes)
      continue;
    const int kind = RemoveObject(name);
    pictures = pictures || kind == 2 || kind == 3 || kind == 6;
    folder = ObjectKindFolder(kind);
    ++removed;
  }
  if (removed > 0) ObjectsGone(folder, pictures);
}

// Relies on ObjectNames being up to date: a report is an orphan when its source table is not
// listed there. Other reports keep their picture.
void TObjectCommands::RefreshOrphanReportPictures() {
  TZKDatabase db = S.LoadedDatabase();
  TTreeGridNode* reports = FTree.FolderNode(QStringLiteral("Reports"));
  if (!db || !reports || reports->Text(0) != "Reports") return;
  S.Current.SetBookmark();
  // Looking a report up by name makes it current, so the destructor returns to the bookmark on
  // leaving.
  struct TRestore {
    TCurrentObjects& C;
    ~TRestore() { C.GotoBookmark(); }
  } restore{S.Current};
  TTreeGridModel* tree = FTree.TreeModel();
  tree->BeginUpdate();
  for (int i = 0; i < reports->ChildCount(); ++i) {
    TTreeGridNode* node = reports->Child(i);
    const TZKTable report = db.Table(node->Text(0));
    if (report && S.ObjectNames.IndexOf(report.SourceTable()) < 0) tree->SetPicture(node, GetReportImageIndex(report));
  }
  tree->EndUpdate();
}

void TObjectCommands::ShowReport(const QString& AOld, const QString& AName) {
  const TZKDatabase db = S.LoadedDatabase();
  const TZKTable report = db ? db.Table(AName) : TZKTable();
  TTreeGridNode* folder = FTree.FolderNode(QStringLiteral("Reports"));
  TTreeGridNode* folderRow = FindFolderRow(FTree.TableGridModel(), QStringLiteral("Reports"));
  if (!report || !folder || !folderRow) return;
  TTreeGridModel* tree = FTree.TreeModel();
  TTreeGridModel* grid = FTree.TableGridModel();
  // An empty AOld, or an old name missing from tree or grid, leads to the branch that adds the
  // report.
  TTreeGridNode* node = AOld.isEmpty() ? nullptr : tree->FindChild(folder, AOld, Qt::CaseSensitive);
  TTreeGridNode* row = AOld.isEmpty() ? nullptr : grid->FindChild(folderRow, AOld, Qt::CaseSensitive);
  if (!node || !row) {
    FTree.AddObjectNode(report);
  } else {
    // The list has to follow the rename, since TreeView1Change ignores a node whose name
    // ObjectNames does not hold.
    if (const int index = S.ObjectNames.IndexOf(AOld); index >= 0) S.ObjectNames.SetName(index, AName);
    tree->SetCell(node, 0, AName);
    grid->SetCell(row, colTableName, AName);
    tree->SetPicture(node, GetReportImageIndex(report));
    grid->SetPicture(row, GetReportImageIndex(report));
    FTree.RefreshObjectRow(report, node, row);
  }
  folderRow->Expanded = true;
  UpdateAllFolderRows(grid);
  // An edited report is often the selected node already: its pages are loaded again all the same.
  if (TTreeGridNode* shown = tree->FindChild(folder, AName, Qt::CaseSensitive)) {
    if (FTree.SelectedNode() == shown) FTree.TreeView1Change(shown);
    else FTree.SelectNode(shown);
  }
}

// With Dashboard1 and Dashboard2 taken, the answer is Dashboard3.
QString TObjectCommands::GetNewName(const QString& ABaseName) const {
  for (int i = 1;; ++i) {
    const QString name = ABaseName + QString::number(i);
    if (S.ObjectNames.IndexOf(name) < 0) return name;
  }
}

void TObjectCommands::dxBarBtnAddReportDClick() {
  QString name;
  // The name is taken from the report handed to the callback, not from the proposed one, so the
  // search below looks for what was really added.
  if (!AddDashboardReport(S, GetNewName(QStringLiteral("Dashboard")), [&](const TZKTable& AReport) {
        name = AReport.TableName();
        FTree.AddObjectNode(AReport);
      }))
    return;
  TTreeGridNode* folder = FTree.FolderNode(QStringLiteral("Reports"));
  if (TTreeGridNode* node = folder ? FTree.TreeModel()->FindChild(folder, name.trimmed(), Qt::CaseInsensitive) : nullptr)
    FTree.SelectNode(node);
}

void TObjectCommands::EditDashboardReport() {
  QString renamed;
  // The leading :: reaches the free function; without it the name would find this method. A
  // refused rename answers false and leaves renamed empty, so only a real rename rebuilds the
  // tree.
  const bool done = ::EditDashboardReport(S, [&](const QString& AOld, const QString& ANew) {
    if (!S.LoadedDatabase().Tables().Rename(AOld, ANew)) return false;
    renamed = ANew;
    return true;
  });
  if (done && !renamed.isEmpty()) ObjectsGone(QStringLiteral("Reports"), false);
}
