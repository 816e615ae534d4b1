#include "program/panels/masterdetail/tmasterdetaildock.h"

#include <QAction>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "libs/ui/thandlerguard.h"
#include "program/core/tappstate.h"
#include "program/core/tdatabasekind.h"

namespace {
enum { colMaster, colDetail, colIntegrity, colDelete, colUpdate };
}

TMasterDetailDock::TMasterDetailDock(TAppState& AState, QWidget* AParent)
    : TPanelDock("dpMasterDetail", tr("Master/Detail"), AParent), FState(AState) {
  auto* Host = new QWidget(this);
  // The "Relationships" bar: a row of tool buttons inside the dock (the main window's own
  // toolbars are the QToolBars).
  auto* Bar = new QHBoxLayout;
  Bar->setContentsMargins(2, 2, 2, 2);
  const auto Button = [&](const QString& ACaption) {
    auto* A = new QAction(ACaption, this);
    auto* B = new QToolButton(Host);
    B->setDefaultAction(A);
    B->setAutoRaise(true);
    Bar->addWidget(B);
    return A;
  };
  FUp = Button(tr("Move up"));
  FDown = Button(tr("Move down"));
  Bar->addSpacing(12);
  FModify = Button(tr("Modify..."));
  Bar->addStretch(1);
  FGrid = new QTreeWidget(Host);
  FGrid->setObjectName("tvRelationship");
  FGrid->setHeaderLabels({tr("Master Table"), tr("Detail Table"), tr("Referential Integrity"), tr("Cascade Delete"),
                          tr("Cascade Update")});
  FGrid->header()->setSectionsMovable(false);
  FGrid->setSortingEnabled(false);
  FGrid->setRootIsDecorated(false);
  FGrid->setItemsExpandable(false);
  auto* Layout = new QVBoxLayout(Host);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addLayout(Bar);
  Layout->addWidget(FGrid);
  FHint = new QLabel(Host);
  FHint->setObjectName("lblDetailHint");
  FHint->setWordWrap(true);
  FHint->setTextFormat(Qt::PlainText);
  Layout->addWidget(FHint);
  setWidget(Host);

  connect(FUp, &QAction::triggered, this, Guarded([this] { MoveRow(-1); }));
  connect(FDown, &QAction::triggered, this, Guarded([this] { MoveRow(+1); }));
  connect(FModify, &QAction::triggered, this, Guarded([this] { Modify(); }));
  connect(FGrid, &QTreeWidget::itemChanged, this,
          [this](QTreeWidgetItem* AItem, int AColumn) { RunHandler([&] { ItemChanged(AItem, AColumn); }); });
  connect(FGrid, &QTreeWidget::currentItemChanged, this, &TMasterDetailDock::UpdateActions);
  connect(&FState, &TAppState::CurrentObjectChanged, this, [this] { RunHandler([this] { Load(); }); });
  connect(&FState, &TAppState::ProjectChanged, this, [this] { RunHandler([this] { Load(); }); });
  UpdateActions();
}

void TMasterDetailDock::Load() {
  const TZKTable Table = FState.Project ? FState.Current.GetCurrentTable() : TZKTable();
  const QString Name = Table ? Table.TableName() : QString();
  TRelationshipRows Rows;
  if (!Name.isEmpty()) Rows.Load(FState.Project, Name);
  // The Table tab loads the list again after each change of the table's options: it is drawn
  // again only when what it shows changed, so that a table in hundreds of relationships does not
  // rebuild its items (and the list keeps its focus and scroll position).
  const bool Same = FFilled && Name == FTable && Quotes() == FQuotes && Rows.Rows() == FRows.Rows();
  FTable = Name;
  FRows = std::move(Rows);
  if (!Same) Fill(0);
  UpdateHint();
}

// Which settings of the detail table show it in the site (the dialog and the master table's
// settings do not), and the detail tables of this one that are not shown yet.
void TMasterDetailDock::UpdateHint() {
  QString Text = tr("The site shows a detail table on its master's pages by the detail table's own settings on "
                    "its Table tab: \"Master/Detail View (as Detail)\" on the view page, \"Master/Detail Add (as "
                    "Detail)\" and \"Master/Detail Edit (as Detail)\" on the add and edit pages, with \"Multiple "
                    "detail tables\" and \"Detail record count\". The master table's settings change nothing.");
  QStringList Hidden;
  const TZKDatabase Db = FState.Project ? FState.Project.Database() : TZKDatabase();
  for (const TRelationshipRow& R : FRows.Rows()) {
    if (!Db || R.Rel.MasterTbl.compare(FTable, Qt::CaseInsensitive) != 0 || Hidden.contains(R.Rel.DetailTbl)) continue;
    const TZKTable Detail = Db.Tables().Item(R.Rel.DetailTbl);
    if (Detail && !Detail.DetailView()) Hidden << R.Rel.DetailTbl;
  }
  if (!Hidden.isEmpty())
    Text += "\n" + tr("Not shown yet (\"Master/Detail View (as Detail)\" is off): %1.").arg(Hidden.join(", "));
  FHint->setText(Text);
  FHint->setVisible(!FTable.isEmpty());
}

QString TMasterDetailDock::Quotes() const {
  const TZKDatabase Db = FState.Project ? FState.LoadedDatabase() : TZKDatabase();
  return Db ? Db.QuoteStart() + '\n' + Db.QuoteEnd() : QString();
}

// One item per row with its preview under it; the check boxes post at once.
void TMasterDetailDock::Fill(int AFocus) {
  FFilling = true;
  FGrid->setUpdatesEnabled(false);
  FGrid->clear();
  // The database's quotes once for all previews; the items built first and added together, so
  // that a table in hundreds of relationships loads at once.
  const TZKDatabase Db = FState.Project ? FState.LoadedDatabase() : TZKDatabase();
  const QString QuoteStart = Db ? Db.QuoteStart() : QString(), QuoteEnd = Db ? Db.QuoteEnd() : QString();
  const auto Quoted = [&](const QString& N) { return ::QuotedName(N, QuoteStart, QuoteEnd); };
  QList<QTreeWidgetItem*> Items;
  for (const TRelationshipRow& Row : FRows.Rows()) {
    auto* Item = new QTreeWidgetItem(QStringList{Row.Rel.MasterTbl, Row.Rel.DetailTbl});
    Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
    Item->setCheckState(colIntegrity, Row.Rel.Integrity ? Qt::Checked : Qt::Unchecked);
    Item->setCheckState(colDelete, Row.Rel.Delete ? Qt::Checked : Qt::Unchecked);
    Item->setCheckState(colUpdate, Row.Rel.Update ? Qt::Checked : Qt::Unchecked);
    if (Db) {
      auto* Join = new QTreeWidgetItem(Item, {TRelationshipRows::Preview(Row.Rel, Quoted)});
      Join->setFlags(Qt::ItemIsEnabled);
    }
    Items << Item;
  }
  FGrid->addTopLevelItems(Items);
  for (QTreeWidgetItem* Item : Items)
    for (int I = 0; I < Item->childCount(); ++I) Item->child(I)->setFirstColumnSpanned(true);
  // An empty list has nothing to open (and its header need not be measured again for it).
  if (!Items.isEmpty()) FGrid->expandAll();
  FGrid->setUpdatesEnabled(true);
  FQuotes = Quotes();
  FFilled = true;
  if (AFocus >= 0 && AFocus < FGrid->topLevelItemCount()) FGrid->setCurrentItem(FGrid->topLevelItem(AFocus));
  FFilling = false;
  UpdateActions();
}

int TMasterDetailDock::FocusedRow() const {
  QTreeWidgetItem* Item = FGrid->currentItem();
  if (Item && Item->parent()) Item = Item->parent();
  return Item ? FGrid->indexOfTopLevelItem(Item) : -1;
}

void TMasterDetailDock::ItemChanged(QTreeWidgetItem* AItem, int AColumn) {
  if (FFilling || AItem->parent() || AColumn < colIntegrity) return;
  const int Row = FGrid->indexOfTopLevelItem(AItem);
  if (Row < 0 || Row >= FRows.Rows().size()) return;
  TRelationship Rel = FRows.Rows()[Row].Rel;
  const bool On = AItem->checkState(AColumn) == Qt::Checked;
  (AColumn == colIntegrity ? Rel.Integrity : AColumn == colDelete ? Rel.Delete : Rel.Update) = On;
  FRows.Post(FState.Project, Row, Rel);
}

void TMasterDetailDock::MoveRow(int ADelta) {
  const int Row = FocusedRow();
  if (ADelta < 0 ? !FRows.CanMoveUp(Row) : !FRows.CanMoveDown(Row)) return;
  FGrid->setEnabled(false);
  int Focus = Row;
  try {
    Focus = FRows.Move(FState.Project, Row, ADelta);
  } catch (...) {
    FGrid->setEnabled(true);
    Fill(Row);
    throw;
  }
  FGrid->setEnabled(true);
  Fill(Focus);
}

void TMasterDetailDock::Modify() {
  if (FTable.isEmpty() || !EditRelationships) return;
  QList<TRelationship> Current, Drawn;
  for (const TRelationshipRow& Row : FRows.Rows()) Current << Row.Rel;
  if (!EditRelationships(FTable, Current, Drawn)) return;
  FGrid->setEnabled(false);
  try {
    FRows.Replace(FState.Project, FTable, Drawn);
  } catch (...) {
    FGrid->setEnabled(true);
    Load();
    throw;
  }
  FGrid->setEnabled(true);
  Fill(0);
}

void TMasterDetailDock::UpdateActions() {
  const int Row = FocusedRow();
  FUp->setEnabled(FRows.CanMoveUp(Row));
  FDown->setEnabled(FRows.CanMoveDown(Row));
  FModify->setEnabled(!FTable.isEmpty());
}
