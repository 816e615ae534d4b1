/*
 * Turns relationships into boxes and links on a diagram, lets the user change them, and turns the
 * diagram back into relationships. Edit runs the whole path: it names the dialog's table, draws
 * the current relationships through AddLink, shows the dialog and, after OK, collects the links
 * with GetRelationships. The diagram model holds the state in between; the constructor gives it
 * callbacks that decide which drops and links are allowed, and its signals keep the Delete and
 * Clear actions up to date. A relationship's flags travel as data on its links, so they come back
 * out with them.
 */
#include "program/editors/tfrmrelationships.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDrag>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "libs/canvas/tcanvasscene.h"
#include "libs/platform/text/listroutines.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/ticontable.h"
#include "program/core/approutines.h"
#include "program/core/loadedobjects.h"
#include "program/core/objectkinds.h"
#include "program/core/tappstate.h"

namespace {

// The flags a link carries: those of the relationship it was drawn from (none when drawn by hand).
struct TLinkFlags {
  bool Integrity = false, Update = false, Delete = false;
};

// The order (integrity, update, delete) must match the order Flags reads: a relationship with only
// Update set travels as [false, true, false].
QVariant FlagsData(const TRelationship& ARel) { return QVariantList{ARel.Integrity, ARel.Update, ARel.Delete}; }
TLinkFlags Flags(const QVariant& AData) {
  const QVariantList L = AData.toList();
  // A link without flag data gives an empty list here, so its three flags come out off.
  if (L.size() != 3) return {};
  return {L[0].toBool(), L[1].toBool(), L[2].toBool()};
}

// Quotes inside the name are doubled, so a"b becomes "a""b", and a comma in a name stays apart
// from the commas GetRelationships puts between fields.
QString Quoted(const QString& AName) { return '"' + QString(AName).replace('"', "\"\"") + '"'; }

bool OneToMany(const TCanvasLink& L) { return L.BeginEnd == TLinkEnd::One && L.EndEnd == TLinkEnd::Many; }

// The object list: drags carry the object's name for the diagram.
class TObjectList : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;

 protected:
  // Only the first dragged item counts. Its column 0 must stay the plain object name, because the
  // drop looks that text up among the project's objects.
  QMimeData* mimeData(const QList<QTreeWidgetItem*>& AItems) const override {
    auto* M = new QMimeData;
    if (!AItems.isEmpty()) M->setData(TCanvasScene::MimeType(), AItems.first()->text(0).toUtf8());
    return M;
  }
};

}  // namespace

TfrmRelationships::TfrmRelationships(TAppState& AState, QWidget* AParent) : QDialog(AParent), FState(AState) {
  setWindowTitle(tr("Master/Detail"));
  FTables = new TObjectList(this);
  FTables->setObjectName("tvTables");
  FTables->setHeaderHidden(true);
  FTables->setRootIsDecorated(false);
  FTables->setDragEnabled(true);
  FTables->setDragDropMode(QAbstractItemView::DragOnly);
  FScene = new TCanvasScene(&FModel, this);
  FView = new TCanvasView(FScene, this);
  FView->setObjectName("diagRelationships");

  auto* Bar = new QToolBar(tr("Main"), this);
  FDelete = Bar->addAction(tr("&Delete"));
  FDelete->setToolTip(tr("Delete selected link or table"));
  FDelete->setShortcut(QKeySequence(Qt::Key_Delete));
  FDelete->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  FClear = Bar->addAction(tr("&Clear"));
  FDelete->setEnabled(false);
  FClear->setEnabled(false);
  // With this shortcut context the key works only while the focus is in a widget that holds the
  // action or in a child of it. Adding it to the dialog makes it work from the list and the
  // diagram too, not just from the toolbar.
  addAction(FDelete);
  connect(FDelete, &QAction::triggered, this, Guarded([this] { DeleteSelected(); }));
  connect(FClear, &QAction::triggered, this, Guarded([this] { ClearDiagram(); }));
  connect(FScene, &TCanvasScene::ContextMenuRequested, this, [this](const QPoint& APos) {
    QMenu Menu(this);
    Menu.addAction(FDelete);
    Menu.exec(APos);
  });

  auto* Split = new QSplitter(this);
  Split->addWidget(FTables);
  Split->addWidget(FView);
  Split->setStretchFactor(0, 28);
  Split->setStretchFactor(1, 72);
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  Buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
  Buttons->button(QDialogButtonBox::Ok)->setDefault(false);
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(Buttons, &QDialogButtonBox::helpRequested, this,
          Guarded([this] { OpenHelpFile(FState.BaseFolder, QStringLiteral("tablesetup.htm")); }));
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(Bar);
  Layout->addWidget(Split, 1);
  Layout->addWidget(Buttons);
  resize(900, 600);

  FModel.AcceptDrop = [this](const QString& AName) { return CanDropObject(AName); };
  FModel.OnDrop = [this](const QString& AName, const QPointF& APos) {
    // When the table's first box is already on the diagram, the drop is for its second one. An
    // unknown name gives 0, and then there is no box to place.
    const int Box = AddTable(AName, FindTable(AName, itOriginal) ? itDuplicate : itOriginal);
    if (Box) FModel.PlaceBox(Box, APos);
  };
  FModel.AcceptLink = [this](int B, int BL, int E, int EL) { return CanDrawLink(B, BL, E, EL); };
  connect(&FModel, &TCanvasModel::SelectionChanged, this, &TfrmRelationships::UpdateActions);
  connect(&FModel, &TCanvasModel::Changed, this, &TfrmRelationships::UpdateActions);
  FillTables();
}

TfrmRelationships::~TfrmRelationships() = default;

// The objects kind by kind (tables, views, custom views, reports, linked tables), each kind in
// name order, only those loaded; custom files and custom reports have no fields to link.
void TfrmRelationships::FillTables() {
  struct TEntry {
    QString Name;
    int Kind;
  };
  QList<TEntry> Entries;
  for (int I = 0; I < FState.ObjectNames.Count(); ++I) Entries.append({FState.ObjectNames.Name(I), FState.ObjectNames.Kind(I)});
  // Sorted by name alone, ignoring case; the outer loop over the kinds below does the grouping, so
  // the names stay in order within each kind.
  std::stable_sort(Entries.begin(), Entries.end(), [](const TEntry& A, const TEntry& B) {
    return A.Name.compare(B.Name, Qt::CaseInsensitive) < 0;
  });
  const TZKDatabase Db = FState.LoadedDatabase();
  // Looking up a report by name below can change the current object, so the place is kept here and
  // restored after the loop. The loop must not return early.
  FState.Current.SetBookmark();
  for (int Kind = 1; Kind <= 7; ++Kind)
    for (const TEntry& E : Entries) {
      if (E.Kind != Kind || Kind == 5 || !IsLoaded(FState, E.Name)) continue;
      // The last value, 122, stays only for kind 6: kind 5 is skipped above, and kinds 4 and 7 get
      // a picture from their report below.
      int Picture = Kind == 1 ? 20 : Kind == 2 ? 27 : Kind == 3 ? 71 : 122;
      if (Kind == 4 || Kind == 7) {
        const TZKTable Report = Db ? Db.Table(E.Name) : TZKTable();
        if (!Report || Report.ReportType().compare(QLatin1String("custom"), Qt::CaseInsensitive) == 0) continue;
        Picture = GetReportImageIndex(Report);
      }
      auto* Item = new QTreeWidgetItem(FTables, {E.Name});
      Item->setIcon(0, ProgramIcon(Picture));
    }
  FState.Current.GotoBookmark();
}

void TfrmRelationships::SetCaption(const QString& AName) {
  // More than a title: CanDropObject compares against this name to decide which table may have a
  // second box.
  FTable = AName;
  setWindowTitle(AName.isEmpty() ? tr("Master/Detail") : tr("Master/Detail - %1").arg(AName));
}

int TfrmRelationships::FindTable(const QString& AName, TItemType AItemType) const {
  return FModel.FindBox(AName, AItemType);
}

int TfrmRelationships::AddTable(const QString& AName, TItemType AItemType) {
  if (const int Box = FindTable(AName, AItemType)) return Box;
  if (FState.ObjectNames.IndexOf(AName) < 0) return 0;
  QStringList Fields;
  FState.Current.GetFld(AName, Fields, nullptr);
  if (!Fields.isEmpty()) Fields.removeFirst();
  return FModel.AddBox(AName, AItemType, Fields);
}

int TfrmRelationships::AddLink(const TRelationship& ARel) {
  const int M = AddTable(ARel.MasterTbl, itOriginal);
  // A table related to itself needs two boxes: Staff to Staff runs from its original box to its
  // duplicate. On a single box the link would be lost, as GetRelationships skips pairs of a box
  // with itself.
  const int D = AddTable(ARel.DetailTbl, ARel.DetailTbl == ARel.MasterTbl ? itDuplicate : itOriginal);
  if (!M || !D) return 0;
  const QStringList MF = FromCommaText(ARel.MasterFlds), DF = FromCommaText(ARel.DetailFlds);
  int Last = 0;
  // Fields pair up by position and the shorter list sets the end: masters A,B with detail X draw
  // only A to X. A pair whose field is not in its box is passed over and the next one is tried.
  for (int I = 0; I < MF.size() && I < DF.size(); ++I) {
    const int ML = FModel.LineOf(M, MF[I]), DL = FModel.LineOf(D, DF[I]);
    if (ML < 0 || DL < 0) continue;
    const int Existing = FModel.FindLink(M, ML, D, DL);
    if (Existing && OneToMany(*FModel.Link(Existing))) break;
    // Each link gets the flags, so they are still there when the user deletes some of the
    // relationship's links.
    Last = FModel.AddLink(M, ML, D, DL, TLinkEnd::One, TLinkEnd::Many, FlagsData(ARel));
  }
  return Last;
}

// Visits the box pairs in both directions, so links from A to B and links from B to A become two
// relationships. Links ID to OrderID and Year to Year from one box to another become one, with
// master fields "ID","Year" and detail fields "OrderID","Year".
void TfrmRelationships::GetRelationships(QList<TRelationship>& AList) const {
  AList.clear();
  for (int A : FModel.BoxIds())
    for (int B : FModel.BoxIds()) {
      if (A == B) continue;
      TRelationship Rel;
      bool Any = false;
      for (int Id : FModel.LinksFrom(A, B)) {
        const TCanvasLink& L = *FModel.Link(Id);
        if (!OneToMany(L)) continue;
        const QString MasterField = Quoted(FModel.Box(A)->Lines[L.BeginLine]);
        const QString DetailField = Quoted(FModel.Box(B)->Lines[L.EndLine]);
        // The first link of the pair sets the tables and the flags; later ones add only their
        // fields, and their own flags are not read.
        if (!Any) {
          const TLinkFlags F = Flags(L.Data);
          Rel.MasterTbl = FModel.Box(A)->Caption;
          Rel.DetailTbl = FModel.Box(B)->Caption;
          Rel.MasterFlds = MasterField;
          Rel.DetailFlds = DetailField;
          Rel.Integrity = F.Integrity;
          Rel.Update = F.Update;
          Rel.Delete = F.Delete;
          Any = true;
        } else {
          // Both lists must grow together, since the position in the list is what ties a master
          // field to its detail field.
          Rel.MasterFlds += ',' + MasterField;
          Rel.DetailFlds += ',' + DetailField;
        }
      }
      if (Any) AList.append(Rel);
    }
}

bool TfrmRelationships::Execute() { return DialogService().ExecDialog(*this) == QDialog::Accepted; }

// On Cancel AResult is left as it was. ACurrent is no longer read once the dialog runs, while
// AResult is cleared and filled only after OK.
bool TfrmRelationships::Edit(TAppState& AState, const QString& ATable, const QList<TRelationship>& ACurrent,
                             QList<TRelationship>& AResult, QWidget* AParent) {
  TfrmRelationships Dialog(AState, AParent);
  Dialog.SetCaption(ATable);
  for (const TRelationship& R : ACurrent) Dialog.AddLink(R);
  if (ACurrent.isEmpty()) Dialog.AddTable(ATable, itOriginal);
  if (!Dialog.Execute()) return false;
  Dialog.GetRelationships(AResult);
  return true;
}

bool TfrmRelationships::CanDropObject(const QString& AName) const {
  if (FState.ObjectNames.IndexOf(AName) < 0) return false;
  if (!FindTable(AName, itOriginal)) return true;
  // With Orders as the dialog's table, Orders can be dropped twice and Items once; the names must
  // match exactly, case included.
  return AName == FTable && !FindTable(AName, itDuplicate);
}

// Another table's box (the two boxes of one table are not linked by hand), only one-to-many
// links between the two so far, and not a pair of lines that is linked already.
bool TfrmRelationships::CanDrawLink(int ABeginBox, int ABeginLine, int AEndBox, int AEndLine) const {
  const TCanvasBox* B = FModel.Box(ABeginBox);
  const TCanvasBox* E = FModel.Box(AEndBox);
  // Comparing captions as well as ids is what rules out the original and duplicate boxes of one
  // table, whose ids differ.
  if (!B || !E || ABeginBox == AEndBox || B->Caption == E->Caption) return false;
  for (int Id : FModel.LinksFrom(ABeginBox, AEndBox))
    if (!OneToMany(*FModel.Link(Id))) return false;
  return !FModel.FindLink(ABeginBox, ABeginLine, AEndBox, AEndLine);
}

void TfrmRelationships::DeleteSelected() {
  FModel.DeleteSelected();
  UpdateActions();
}

void TfrmRelationships::ClearDiagram() {
  FModel.Clear();
  UpdateActions();
}

void TfrmRelationships::UpdateActions() {
  // Both selections are ids with 0 for none, so either one being set turns Delete on.
  FDelete->setEnabled(FModel.SelectedBox() || FModel.SelectedLink());
  FClear->setEnabled(FModel.BoxCount() > 0);
}
