/*
 * Shows the project's objects as a tree of three levels, kind folders, then objects, then fields,
 * and turns a selection in it into the project's current object. BrowseData fills the tree and
 * FState.ObjectNames in one pass, and TreeView1Change later reads a node's depth and text to find
 * the object again, so the node texts must stay the plain names. Both end by calling
 * FState.CurrentObjectMoved.
 */
#include "database/tobjecttreedock.h"

#include <QApplication>
#include <QCursor>
#include <QMap>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/core/fieldpredicates.h"
#include "app/core/tappstate.h"
#include "database/objectkinds.h"
#include "ui/thandlerguard.h"
#include "ui/ticontable.h"

TObjectTreeDock::TObjectTreeDock(TAppState& AState, QWidget* AParent)
    : TPanelDock("dpDatabase", tr("Database"), AParent),
      FState(AState),
      tvDatabase(new QTreeWidget(widget())),
      TreePopupMenu(new QMenu(this)) {
  tvDatabase->setObjectName("tvDatabase");
  tvDatabase->setHeaderHidden(true);
  auto* layout = new QVBoxLayout(widget());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tvDatabase);
  connect(tvDatabase, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* ANode) { RunHandler([&] { TreeView1Change(ANode); }); });
  TreePopupMenu->setObjectName("TreePopupMenu");
  // A QTimer repeats by default, so the handler stops it first: one start gives one popup, 50 ms
  // later, at the pointer's position by then.
  Timer2.setInterval(50);
  connect(&Timer2, &QTimer::timeout, this, Guarded([this] {
            Timer2.stop();
            if (!TreePopupMenu->isEmpty()) TreePopupMenu->popup(QCursor::pos());
          }));
}

// A first object tree: the project's objects by kind with their fields, without states or
// options.
void TObjectTreeDock::BrowseData() {
  // Tree and name list are emptied together, before the check for a database, so that without one
  // neither keeps objects of an earlier project.
  tvDatabase->clear();
  FState.ObjectNames.Clear();
  TZKDatabase db = FState.Project ? FState.Project.Database() : TZKDatabase();
  if (!db) return;
  struct TFolder {
    const char* Type;
    const char* Caption;
    int Kind;
    int Picture;
    int ObjectPicture;
  };
  static const TFolder folders[] = {{"TABLE", "Tables", 1, picTablesFolder, picTable},
                                    {"VIEW", "Views", 2, picViewsFolder, picView},
                                    {"CUSTOMVIEW", "Custom Views", 3, picCustomViewsFolder, picCustomView},
                                    {"REPORT", "Reports", 4, picReportsFolder, picReport},
                                    {"LINKTABLE", "Linked Tables", 6, picLinkedTablesFolder, picLinkedTable}};
  QMap<QString, QTreeWidgetItem*> nodes;
  TZKTables tables = db.Tables();
  const int count = tables ? tables.Count() : 0;
  for (int i = 1; i <= count; ++i) {
    TZKTable table = db.TableByIndex(i);
    if (!table) continue;
    const QString name = table.TableName();
    const QString type = table.TableType();
    // A type that matches no row stays with the first: "view" lands in Views with kind 2, an
    // unknown type in Tables with kind 1.
    const TFolder* folder = &folders[0];
    for (const TFolder& f : folders)
      if (type.compare(QLatin1String(f.Type), Qt::CaseInsensitive) == 0) folder = &f;
    // The map yields a null pointer for a new caption, so a folder is made with its first object;
    // kinds without objects get none, and folders stand in the order their first objects come.
    QTreeWidgetItem*& node = nodes[QLatin1String(folder->Caption)];
    if (!node) {
      node = new QTreeWidgetItem(tvDatabase, {QLatin1String(folder->Caption)});
      SetItemPicture(node, folder->Picture);
      node->setExpanded(true);
    }
    auto* object = new QTreeWidgetItem(node, {name});
    int picture = folder->ObjectPicture;
    if (folder->Kind == 3 && !table.StatusText().isEmpty()) picture = picInvalidCustomView;
    if (folder->Kind == 4) picture = GetReportImageIndex(table);
    SetItemPicture(object, picture);
    if (TZKFields fields = table.Fields()) {
      for (int f = 1; f <= fields.Count(); ++f) {
        const TZKField field = fields.Item(f);
        if (!field || !field.Available()) continue;
        auto* child = new QTreeWidgetItem(object, {field.FieldName()});
        SetItemPicture(child, IsPrimaryKeyField(FieldFacts(field), nullptr) ? picKeyField : picField);
      }
    }
    FState.ObjectNames.Add(name, folder->Kind);
  }
  FState.DatabaseName = db.DbName();
  FState.CurrentObjectMoved();
}

void TObjectTreeDock::TreeView1Change(QTreeWidgetItem* ANode) {
  // An object node makes its object current, a field node its object and field, so the
  // status bar shows them; the pages a selection shows come with the tree's selection
  // handling.
  if (!ANode || !ANode->parent()) return;
  // Folders have no parent and were left above; a node with a grandparent is a field, and its
  // parent carries the object's name.
  const bool field = ANode->parent()->parent() != nullptr;
  const QString name = field ? ANode->parent()->text(0) : ANode->text(0);
  TZKDatabase db = FState.LoadedDatabase();
  if (!db || FState.ObjectNames.IndexOf(name) < 0) return;
  // Fetching the object by name makes it current.
  TZKTable table = db.Table(name);
  if (!table) return;
  // The field is set after its table was fetched, since it is chosen within that table's fields.
  if (field)
    if (TZKFields fields = table.Fields()) fields.SetCurrent(ANode->text(0));
  FState.CurrentObjectMoved();
}

void TObjectTreeDock::Clear() { tvDatabase->clear(); }

// The first top-level node is a folder, which TreeView1Change ignores, so this moves the selection
// without changing the current object.
void TObjectTreeDock::SelectFirst() {
  if (tvDatabase->topLevelItemCount() > 0) tvDatabase->setCurrentItem(tvDatabase->topLevelItem(0));
}

bool TObjectTreeDock::HasFocus() const {
  QWidget* focus = QApplication::focusWidget();
  return focus && (focus == tvDatabase || tvDatabase->isAncestorOf(focus));
}

void TObjectTreeDock::ObjectProperties() {
  // The properties dialog of the selected object comes with the object commands.
}
