#include "database/tobjecttreedock.h"

#include <QApplication>
#include <QCursor>
#include <QMap>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/core/tappstate.h"
#include "ui/thandlerguard.h"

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
  TreePopupMenu->setObjectName("TreePopupMenu");
  Timer2.setInterval(50);
  connect(&Timer2, &QTimer::timeout, this, Guarded([this] {
            Timer2.stop();
            if (!TreePopupMenu->isEmpty()) TreePopupMenu->popup(QCursor::pos());
          }));
}

// A first object tree: the project's objects by kind, without states or options.
void TObjectTreeDock::BrowseData() {
  tvDatabase->clear();
  FState.ObjectNames.Clear();
  TZKDatabase db = FState.Project ? FState.Project.Database() : TZKDatabase();
  if (!db) return;
  struct TFolder {
    const char* Type;
    const char* Caption;
    int Kind;
  };
  static const TFolder folders[] = {{"TABLE", "Tables", 1},         {"VIEW", "Views", 2},
                                    {"CUSTOMVIEW", "Custom Views", 3}, {"REPORT", "Reports", 4},
                                    {"LINKTABLE", "Linked Tables", 6}};
  QMap<QString, QTreeWidgetItem*> nodes;
  TZKTables tables = db.Tables();
  const int count = tables ? tables.Count() : 0;
  for (int i = 1; i <= count; ++i) {
    TZKTable table = db.TableByIndex(i);
    if (!table) continue;
    const QString name = table.TableName();
    const QString type = table.TableType();
    const TFolder* folder = &folders[0];
    for (const TFolder& f : folders)
      if (type.compare(QLatin1String(f.Type), Qt::CaseInsensitive) == 0) folder = &f;
    QTreeWidgetItem*& node = nodes[QLatin1String(folder->Caption)];
    if (!node) {
      node = new QTreeWidgetItem(tvDatabase, {QLatin1String(folder->Caption)});
      node->setExpanded(true);
    }
    new QTreeWidgetItem(node, {name});
    FState.ObjectNames.Add(name, folder->Kind);
  }
  FState.DatabaseName = db.DbName();
  FState.CurrentObjectMoved();
}

void TObjectTreeDock::Clear() { tvDatabase->clear(); }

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
