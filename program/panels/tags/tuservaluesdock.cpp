/*
 * Edits the current field's user values as a flat two-column list and keeps their translated
 * captions in step when rows are added, removed or moved. The buttons read the tree with Rows,
 * change that list, show it with ShowRows and write it with Store; an edit in a cell goes straight
 * to Store. FPlaces runs parallel to the tree's items and holds the place each row has in the
 * stored list. LoadUserValues sets these places and FStoredCount for a field, and Store renews
 * them after each write.
 */
#include "program/panels/tags/tuservaluesdock.h"

#include <QHeaderView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "libs/ui/tmadeonuse.h"
#include "libs/ui/thandlerguard.h"
#include "program/core/tappstate.h"
#include "program/dialogs/tlanguages.h"
#include "projectmodel/api/tzkfield.h"
#include "projectmodel/api/tzklanguage.h"
#include "projectmodel/api/tzkproject.h"
#include "projectmodel/api/tzktable.h"

namespace {
// The multi-language property editor's node of the fields' user values.
constexpr int kFieldUserValues = 6;
}  // namespace

TUserValuesDock::TUserValuesDock(TAppState& AState, QWidget* AParent)
    : TMadeOnUse("dpUserValues", tr("User Values"), AParent), FState(AState) {}

void TUserValuesDock::MakeContent() {
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QToolBar(tr("Value"), body);
  bar->setObjectName("Value");
  // The handler is captured by value because the action fires long after this helper's parameters
  // are gone.
  const auto action = [&](const char* AName, const QString& ACaption, void (TUserValuesDock::*AHandler)()) {
    QAction* a = bar->addAction(ACaption);
    a->setObjectName(AName);
    connect(a, &QAction::triggered, this, Guarded([this, AHandler] { (this->*AHandler)(); }));
  };
  action("dxBarBtnAdd", tr("Add"), &TUserValuesDock::dxBarBtnAddClick);
  action("dxBarBtnRemove", tr("Remove"), &TUserValuesDock::dxBarBtnRemoveClick);
  action("dxBarBtnUp", tr("Up"), &TUserValuesDock::dxBarBtnUpClick);
  action("dxBarDown", tr("Down"), &TUserValuesDock::dxBarDownClick);
  bar->addSeparator();
  action("dxBarBtnTranslate", tr("Translate"), &TUserValuesDock::dxBarBtnTranslateClick);
  tlUserValues = new QTreeWidget(body);
  tlUserValues->setObjectName("tlUserValues");
  tlUserValues->setHeaderLabels({tr("Value"), tr("Label")});
  tlUserValues->setRootIsDecorated(false);
  tlUserValues->setEditTriggers(QAbstractItemView::AllEditTriggers);
  connect(tlUserValues, &QTreeWidget::itemChanged, this, Guarded([this] {
            // The signal also comes from changes made by code, so FLoading keeps ShowRows from
            // storing a half-filled list.
            if (!FLoading) UpdateUserValues();
          }));
  layout->addWidget(bar);
  layout->addWidget(tlUserValues);
  setWidget(body);
  ShowMadeContent(this, {body});
}

void TUserValuesDock::LoadUserValues() {
  // The tree does not exist until the content is made, so each entry point calls Made before using
  // it.
  Made();
  const TZKField field = FState.Current.GetCurrentField();
  if (!field) return;
  const QList<TUserValue> rows = ParseUserValues(field.UserValues());
  FStoredCount = 0;
  // This is the highest place, not the number of rows: places 1, 2 and 5 give 5.
  for (const TUserValue& r : rows) FStoredCount = std::max(FStoredCount, r.Place);
  ShowRows(rows, -1);
}

QList<TUserValue> TUserValuesDock::Rows() const {
  QList<TUserValue> rows;
  for (int i = 0; i < tlUserValues->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = tlUserValues->topLevelItem(i);
    rows << TUserValue{item->text(0), item->text(1), FPlaces.value(i)};
  }
  return rows;
}

void TUserValuesDock::ShowRows(const QList<TUserValue>& ARows, int AFocus) {
  FLoading = true;
  tlUserValues->clear();
  FPlaces.clear();
  for (const TUserValue& r : ARows) {
    auto* item = new QTreeWidgetItem(tlUserValues, {r.Value, r.Label});
    // Setting the flags of an item already in the tree emits itemChanged, which is why FLoading is
    // set around this loop.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    FPlaces << r.Place;
  }
  FLoading = false;
  // An AFocus of -1 leaves no row selected, as on loading or when the last remaining row is
  // removed.
  if (AFocus >= 0 && AFocus < tlUserValues->topLevelItemCount())
    tlUserValues->setCurrentItem(tlUserValues->topLevelItem(AFocus), 0);
}

void TUserValuesDock::Store(QList<TUserValue> ARows) {
  const TZKField field = FState.Current.GetCurrentField();
  const TZKTable table = FState.Current.GetCurrentTable();
  if (!field || !table) return;
  field.SetUserValues(FormatUserValues(ARows));
  // Every language the base folder has: a translation is kept whether or not the project uses it now.
  QStringList languages;
  TLanguages files(FState);
  for (const TLanguages::TLanguageFile& file : files.UsableFiles(files.GetLanguageFiles())) languages << file.Prop.Id;
  // FStoredCount must still be the count from before this change. After removing one of three
  // values, the call gets two rows and a count of 3, and only then does the count become 2. The
  // places are read back from ARows afterwards, so FPlaces matches the list just stored.
  MoveUserValueCaptions(FState.Project.Language(), languages, table.TableName(), field.FieldName(), ARows, FStoredCount);
  FStoredCount = int(ARows.size());
  FPlaces.clear();
  for (const TUserValue& r : ARows) FPlaces << r.Place;
}

void TUserValuesDock::UpdateUserValues() { Made(); Store(Rows()); }

int TUserValuesDock::FocusedRow() const {
  const QTreeWidgetItem* item = tlUserValues->currentItem();
  return item ? tlUserValues->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : -1;
}

void TUserValuesDock::dxBarBtnAddClick() {
  Made();
  QList<TUserValue> rows = Rows();
  rows.append(TUserValue{});
  // ShowRows must come before Store, here and in the other buttons. It fills FPlaces from this
  // list's old places, and Store then replaces them with the new ones; the other way round, the
  // old places would stay and the next change would move captions from the wrong rows.
  ShowRows(rows, int(rows.size()) - 1);
  Store(rows);
  tlUserValues->setFocus();
}

void TUserValuesDock::dxBarBtnRemoveClick() {
  Made();
  QList<TUserValue> rows = Rows();
  const int i = FocusedRow();
  if (i < 0) return;
  rows.removeAt(i);
  // The focus stays at the same position, or moves to the new last row: removing row 2 of rows 0
  // to 2 gives min(2, 1) = 1, and removing a lone row gives -1.
  ShowRows(rows, std::min(i, int(rows.size()) - 1));
  Store(rows);
  tlUserValues->setFocus();
}

void TUserValuesDock::dxBarBtnUpClick() {
  Made();
  QList<TUserValue> rows = Rows();
  const int i = FocusedRow();
  // With no focused row, i is -1 and is passed on as it is. A false answer leaves the list and the
  // field untouched.
  if (!MoveUserValueUp(rows, i)) return;
  ShowRows(rows, i - 1);
  Store(rows);
  tlUserValues->setFocus();
}

void TUserValuesDock::dxBarDownClick() {
  Made();
  QList<TUserValue> rows = Rows();
  const int i = FocusedRow();
  if (!MoveUserValueDown(rows, i)) return;
  ShowRows(rows, i + 1);
  Store(rows);
  tlUserValues->setFocus();
}

void TUserValuesDock::dxBarBtnTranslateClick() {
  Made();
  // The rows are stored first, so the property editor opens on values and captions that match what
  // the list shows.
  UpdateUserValues();
  if (OnShowPropertyEditor) OnShowPropertyEditor(kFieldUserValues);
}
