#include "program/dialogs/tfrmchildfield.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "libs/ui/tdialogservice.h"

namespace {

// Every cell is a drop-down of its row's list for the focused record, posted at once.
class TChoiceCell : public QStyledItemDelegate {
 public:
  explicit TChoiceCell(TfrmChildField* ADialog) : QStyledItemDelegate(ADialog), FDialog(ADialog) {}
  QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem&, const QModelIndex& AIndex) const override {
    auto* Combo = new QComboBox(AParent);
    Combo->addItems(FDialog->Items(TfrmChildField::TRow(AIndex.row())));
    connect(Combo, &QComboBox::activated, this, [this, Combo] { emit const_cast<TChoiceCell*>(this)->commitData(Combo); });
    return Combo;
  }
  void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override {
    static_cast<QComboBox*>(AEditor)->setCurrentText(AIndex.data().toString());
  }
  void setModelData(QWidget* AEditor, QAbstractItemModel*, const QModelIndex& AIndex) const override {
    FDialog->SetValue(AIndex.column(), TfrmChildField::TRow(AIndex.row()), static_cast<QComboBox*>(AEditor)->currentText());
  }

 private:
  TfrmChildField* FDialog;
};

}  // namespace

TfrmChildField::TfrmChildField(QWidget* AParent) : QDialog(AParent) {
  setWindowTitle(tr("Child Fields "));
  auto* Layout = new QVBoxLayout(this);
  FGrid = new QTableWidget(rCount, 0, this);
  FGrid->setObjectName("vgChildField");
  FGrid->setVerticalHeaderLabels({tr("Child field"), tr("Edit tag"), tr("Table name"), tr("Link field"), tr("Display field #1"),
                                  tr("Display field #2"), tr("Display field #3"), tr("Display field #4"), tr("Filter field")});
  FGrid->verticalHeader()->setFixedWidth(168);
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
  Clear->setShortcutContext(Qt::WidgetShortcut);
  connect(Clear, &QAction::triggered, this, [this] {
    if (FGrid->currentColumn() >= 0 && FGrid->currentRow() >= 0) SetValue(FGrid->currentColumn(), TRow(FGrid->currentRow()), QString());
  });
  FGrid->addAction(Clear);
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
    const QString Values[rCount] = {R.Field,           R.EditTag,         R.LookupTable,     R.LinkField,    R.DisplayFields[0],
                                    R.DisplayFields[1], R.DisplayFields[2], R.DisplayFields[3], R.FilterField};
    for (int r = 0; r < rCount; ++r) FGrid->setItem(r, c, new QTableWidgetItem(Values[r]));
  }
  if (!ARecords.isEmpty()) FocusRecord(0);
}

QList<TChildField> TfrmChildField::Records() const {
  QList<TChildField> R;
  for (int c = 0; c < RecordCount(); ++c) {
    TChildField F;
    F.Field = Value(c, rField);
    F.EditTag = Value(c, rEditTag);
    F.LookupTable = Value(c, rLookupTable);
    F.LinkField = Value(c, rLinkField);
    for (int d = 0; d < 4; ++d) F.DisplayFields[d] = Value(c, TRow(rDisplayField1 + d));
    F.FilterField = Value(c, rFilterField);
    R << F;
  }
  return R;
}

int TfrmChildField::RecordCount() const { return FGrid->columnCount(); }

void TfrmChildField::SetItems(TRow ARow, const QStringList& AItems) { FItems[ARow] = AItems; }

QStringList TfrmChildField::Items(TRow ARow) const { return FItems[ARow]; }

void TfrmChildField::LoadLookupTableFields() {
  const int Record = FocusedRecord();
  const QString Table = Record >= 0 ? Value(Record, rLookupTable) : QString();
  const QStringList Fields = Table.isEmpty() || !LinkFields ? QStringList() : LinkFields(Table);
  for (int r = rLinkField; r <= rFilterField; ++r) FItems[r] = Fields;
}

QString TfrmChildField::Value(int ARecord, TRow ARow) const {
  const QTableWidgetItem* Item = FGrid->item(ARow, ARecord);
  return Item ? Item->text() : QString();
}

void TfrmChildField::SetValue(int ARecord, TRow ARow, const QString& AValue) {
  QTableWidgetItem* Item = FGrid->item(ARow, ARecord);
  if (!Item || (!AValue.isEmpty() && !FItems[ARow].contains(AValue))) return;
  Item->setText(AValue);
  if (ARow == rLookupTable && ARecord == FocusedRecord()) LoadLookupTableFields();
}

void TfrmChildField::FocusRecord(int ARecord) {
  FGrid->setCurrentCell(qMax(0, FGrid->currentRow()), ARecord);
  LoadLookupTableFields();
}

int TfrmChildField::FocusedRecord() const { return FGrid->currentColumn(); }

void TfrmChildField::RemoveCurrentField() {
  const int Record = FocusedRecord();
  if (Record < 0 || Record >= RecordCount()) return;
  for (int r = 0; r < rCount; ++r) FGrid->item(r, Record)->setText(QString());
  LoadLookupTableFields();
}

void TfrmChildField::btnClearClick() {
  FGrid->setUpdatesEnabled(false);
  for (int c = 0; c < RecordCount(); ++c)
    for (int r = 0; r < rCount; ++r) FGrid->item(r, c)->setText(QString());
  FGrid->setUpdatesEnabled(true);
  if (RecordCount() > 0) FocusRecord(0);
}

bool TfrmChildField::Execute() {
  FGrid->setFocus();
  return DialogService().ExecDialog(*this) == QDialog::Accepted;
}
