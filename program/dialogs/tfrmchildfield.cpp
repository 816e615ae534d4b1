/*
 * Shows the child fields of a lookup field in a grid turned on its side: each column is a record,
 * each row one of its values. The table kGridRows fixes the rows, and GridRow and DataRow
 * translate between grid rows and TRow values. Edits from the drop-down cells and the Del key pass
 * through SetValue, which checks them against FItems, while loading and removing write the cells
 * directly. The six field lists in FItems belong to the focused column, so they are refilled when
 * that column or its table changes. LinkFields should be set before SetRecords, which focuses the
 * first record and asks for its lists.
 */
#include "program/dialogs/tfrmchildfield.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <iterator>

#include "libs/ui/tdialogservice.h"

namespace {

// The grid's rows in their order: data rows by their row, category rows (-1) by their caption
// and depth.
struct TGridRow {
  int Row;
  // Kept untranslated, since QT_TRANSLATE_NOOP just marks the text; the constructor's tr call
  // translates it when the header is built.
  const char* Caption;
  int Depth;
};
// Each TRow value needs an entry here. Without one GridRow answers -1 and the remove methods would
// dereference a null item. The category rows shift the numbers: rDisplayField1 is 4 as a TRow but
// stands in grid row 6.
const TGridRow kGridRows[] = {
    {TfrmChildField::rField, QT_TRANSLATE_NOOP("TfrmChildField", "Child field"), 0},
    {TfrmChildField::rEditTag, QT_TRANSLATE_NOOP("TfrmChildField", "Edit tag"), 0},
    {-1, QT_TRANSLATE_NOOP("TfrmChildField", "Lookup Table"), 0},
    {TfrmChildField::rLookupTable, QT_TRANSLATE_NOOP("TfrmChildField", "Table name"), 1},
    {TfrmChildField::rLinkField, QT_TRANSLATE_NOOP("TfrmChildField", "Link field"), 1},
    {-1, QT_TRANSLATE_NOOP("TfrmChildField", "Display Fields"), 1},
    {TfrmChildField::rDisplayField1, QT_TRANSLATE_NOOP("TfrmChildField", "Display field #1"), 2},
    {TfrmChildField::rDisplayField1 + 1, QT_TRANSLATE_NOOP("TfrmChildField", "Display field #2"), 2},
    {TfrmChildField::rDisplayField1 + 2, QT_TRANSLATE_NOOP("TfrmChildField", "Display field #3"), 2},
    {TfrmChildField::rDisplayField4, QT_TRANSLATE_NOOP("TfrmChildField", "Display field #4"), 2},
    {TfrmChildField::rFilterField, QT_TRANSLATE_NOOP("TfrmChildField", "Filter field"), 1},
};
constexpr int kGridRowCount = int(std::size(kGridRows));

// Every cell is a drop-down of its row's list for the focused record, posted at once.
class TChoiceCell : public QStyledItemDelegate {
 public:
  explicit TChoiceCell(TfrmChildField* ADialog) : QStyledItemDelegate(ADialog), FDialog(ADialog) {}
  QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem&, const QModelIndex& AIndex) const override {
    const int Row = TfrmChildField::DataRow(AIndex.row());
    // A category row gets no editor, so setModelData is reached with a real TRow.
    if (Row < 0) return nullptr;
    auto* Combo = new QComboBox(AParent);
    Combo->addItems(FDialog->Items(TfrmChildField::TRow(Row)));
    // The activated signal comes from a user's pick and not from setCurrentText, so filling the
    // editor does not commit it. The cast is needed because createEditor is const and the signal
    // is not.
    connect(Combo, &QComboBox::activated, this, [this, Combo] { emit const_cast<TChoiceCell*>(this)->commitData(Combo); });
    return Combo;
  }
  void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override {
    static_cast<QComboBox*>(AEditor)->setCurrentText(AIndex.data().toString());
  }
  void setModelData(QWidget* AEditor, QAbstractItemModel*, const QModelIndex& AIndex) const override {
    // Goes through the dialog and not the model, so that the list check and the refill after a
    // table change take place.
    FDialog->SetValue(AIndex.column(), TfrmChildField::TRow(TfrmChildField::DataRow(AIndex.row())),
                      static_cast<QComboBox*>(AEditor)->currentText());
  }

 private:
  TfrmChildField* FDialog;
};

}  // namespace

TfrmChildField::TfrmChildField(QWidget* AParent) : QDialog(AParent) {
  setWindowTitle(tr("Child Fields "));
  auto* Layout = new QVBoxLayout(this);
  FGrid = new QTableWidget(kGridRowCount, 0, this);
  FGrid->setObjectName("vgChildField");
  for (int g = 0; g < kGridRowCount; ++g) {
    // A row's depth under its categories shows as the indent of its caption.
    auto* Header = new QTableWidgetItem(QString(kGridRows[g].Depth * 3, ' ') + tr(kGridRows[g].Caption));
    if (kGridRows[g].Row < 0) {
      QFont Bold = Header->font();
      Bold.setBold(true);
      Header->setFont(Bold);
    }
    FGrid->setVerticalHeaderItem(g, Header);
  }
  FGrid->verticalHeader()->setFixedWidth(168);
  // A view does not take ownership of its delegate; the dialog frees it as its parent.
  FGrid->setItemDelegate(new TChoiceCell(this));
  FGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
  FGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* RemoveOne = new QAction(tr("Remove &current field"), FGrid);
  auto* RemoveAll = new QAction(tr("Remove &all fields"), FGrid);
  connect(RemoveOne, &QAction::triggered, this, &TfrmChildField::RemoveCurrentField);
  connect(RemoveAll, &QAction::triggered, this, &TfrmChildField::btnClearClick);
  FGrid->addActions({RemoveOne, RemoveAll});
  // Del clears the focused cell.
  auto* Clear = new QAction(FGrid);
  Clear->setShortcut(QKeySequence::Delete);
  // With the widget context Del works while the grid itself has the focus, so an open cell editor
  // keeps the key for itself.
  Clear->setShortcutContext(Qt::WidgetShortcut);
  connect(Clear, &QAction::triggered, this, [this] {
    // A category row gives -1 here and must not reach SetValue, which uses the row as an index
    // into FItems.
    const int Row = FGrid->currentRow() >= 0 ? DataRow(FGrid->currentRow()) : -1;
    if (FGrid->currentColumn() >= 0 && Row >= 0) SetValue(FGrid->currentColumn(), TRow(Row), QString());
  });
  FGrid->addAction(Clear);
  // Moving up or down stays in the same record, whose lists are already loaded; a change of column
  // needs new ones.
  connect(FGrid, &QTableWidget::currentCellChanged, this, [this](int, int AColumn, int, int APrevious) {
    if (AColumn != APrevious) LoadLookupTableFields();
  });
  Layout->addWidget(FGrid);
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  Layout->addWidget(Buttons);
}

void TfrmChildField::SetRecords(const QList<TChildField>& ARecords) {
  FGrid->setColumnCount(int(ARecords.size()));
  for (int c = 0; c < ARecords.size(); ++c) {
    const TChildField& R = ARecords.at(c);
    // The values must stand in TRow order, because the loop below uses the index as the TRow.
    const QString Values[rCount] = {R.Field,           R.EditTag,         R.LookupTable,     R.LinkField,    R.DisplayFields[0],
                                    R.DisplayFields[1], R.DisplayFields[2], R.DisplayFields[3], R.FilterField};
    // setItem takes ownership and deletes the item it replaces, so records can be set again over
    // old ones.
    for (int r = 0; r < rCount; ++r) FGrid->setItem(GridRow(TRow(r)), c, new QTableWidgetItem(Values[r]));
    for (int g = 0; g < kGridRowCount; ++g)
      if (kGridRows[g].Row < 0) {
        // A category row holds no value and takes no edit.
        auto* Category = new QTableWidgetItem();
        Category->setFlags(Qt::ItemIsEnabled);
        Category->setBackground(FGrid->palette().alternateBase());
        FGrid->setItem(g, c, Category);
      }
  }
  if (!ARecords.isEmpty()) FocusRecord(0);
}

int TfrmChildField::GridRow(TRow ARow) {
  for (int g = 0; g < kGridRowCount; ++g)
    if (kGridRows[g].Row == ARow) return g;
  return -1;
}

// Answers -1 both for a category row and for a row outside the grid: row 5 gives -1, row 6 gives
// rDisplayField1.
int TfrmChildField::DataRow(int AGridRow) { return AGridRow >= 0 && AGridRow < kGridRowCount ? kGridRows[AGridRow].Row : -1; }

QList<TChildField> TfrmChildField::Records() const {
  QList<TChildField> R;
  for (int c = 0; c < RecordCount(); ++c) {
    TChildField F;
    F.Field = Value(c, rField);
    F.EditTag = Value(c, rEditTag);
    F.LookupTable = Value(c, rLookupTable);
    F.LinkField = Value(c, rLinkField);
    // Relies on the four display field rows being consecutive in TRow.
    for (int d = 0; d < 4; ++d) F.DisplayFields[d] = Value(c, TRow(rDisplayField1 + d));
    F.FilterField = Value(c, rFilterField);
    R << F;
  }
  return R;
}

int TfrmChildField::RecordCount() const { return FGrid->columnCount(); }

// A list set for rLinkField or a later row lasts until the next LoadLookupTableFields, which
// overwrites it.
void TfrmChildField::SetItems(TRow ARow, const QStringList& AItems) { FItems[ARow] = AItems; }

QStringList TfrmChildField::Items(TRow ARow) const { return FItems[ARow]; }

void TfrmChildField::LoadLookupTableFields() {
  const int Record = FocusedRecord();
  const QString Table = Record >= 0 ? Value(Record, rLookupTable) : QString();
  // Calling an empty std::function throws, so a dialog without LinkFields gets empty lists
  // instead.
  const QStringList Fields = Table.isEmpty() || !LinkFields ? QStringList() : LinkFields(Table);
  for (int r = rLinkField; r <= rFilterField; ++r) FItems[r] = Fields;
}

QString TfrmChildField::Value(int ARecord, TRow ARow) const {
  const QTableWidgetItem* Item = FGrid->item(GridRow(ARow), ARecord);
  return Item ? Item->text() : QString();
}

void TfrmChildField::SetValue(int ARecord, TRow ARow, const QString& AValue) {
  QTableWidgetItem* Item = FGrid->item(GridRow(ARow), ARecord);
  // An empty value passes without being in the list, which is how a cell is cleared. Other values
  // must match a list entry exactly, including case.
  if (!Item || (!AValue.isEmpty() && !FItems[ARow].contains(AValue))) return;
  Item->setText(AValue);
  // Another record's table needs no refill here, because its lists are loaded when it gets the
  // focus.
  if (ARow == rLookupTable && ARecord == FocusedRecord()) LoadLookupTableFields();
}

void TfrmChildField::FocusRecord(int ARecord) {
  // Keeps the current row while changing the record; before any cell is current the row is -1 and
  // becomes 0.
  FGrid->setCurrentCell(qMax(0, FGrid->currentRow()), ARecord);
  // Called directly because the grid sends no change signal when the column was already current,
  // as after its cells were replaced or blanked.
  LoadLookupTableFields();
}

int TfrmChildField::FocusedRecord() const { return FGrid->currentColumn(); }

void TfrmChildField::RemoveCurrentField() {
  const int Record = FocusedRecord();
  if (Record < 0 || Record >= RecordCount()) return;
  // Writes past SetValue, so the lists are refilled once, after the table name is gone, and end up
  // empty.
  for (int r = 0; r < rCount; ++r) FGrid->item(GridRow(TRow(r)), Record)->setText(QString());
  LoadLookupTableFields();
}

void TfrmChildField::btnClearClick() {
  // Holds back repainting while every cell is blanked.
  FGrid->setUpdatesEnabled(false);
  for (int c = 0; c < RecordCount(); ++c)
    for (int r = 0; r < rCount; ++r) FGrid->item(GridRow(TRow(r)), c)->setText(QString());
  FGrid->setUpdatesEnabled(true);
  if (RecordCount() > 0) FocusRecord(0);
}

bool TfrmChildField::Execute() {
  FGrid->setFocus();
  return DialogService().ExecDialog(*this) == QDialog::Accepted;
}
