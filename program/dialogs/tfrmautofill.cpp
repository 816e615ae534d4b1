/*
 * Shows a two-column list in which each target field is given a source field from a drop-down.
 * TSourceColumn edits the second column and writes the choice into the tree's items, which hold
 * the only copy of the assignments; Pairs reads them back from there. The source list has to be
 * set before rows are added, because AddRow passes its source through SetSource, which refuses a
 * name the list lacks.
 */
#include "program/dialogs/tfrmautofill.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "libs/ui/tdialogservice.h"

namespace {

// The source column: a drop-down of the dialog's list, posted as soon as one is picked; the
// target column is only shown.
class TSourceColumn : public QStyledItemDelegate {
 public:
  // Keeps a pointer to the dialog's list, not a copy, so editors opened after a later
  // SetSourceItems offer the new entries.
  TSourceColumn(const QStringList* AItems, QObject* AParent) : QStyledItemDelegate(AParent), FItems(AItems) {}
  QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem&, const QModelIndex& AIndex) const override {
    // The editable flag holds for a whole row, so the target column is kept read-only by giving it
    // no editor.
    if (AIndex.column() != 1) return nullptr;
    auto* Combo = new QComboBox(AParent);
    Combo->addItems(*FItems);
    // activated fires only on a user's pick, so filling the box in setEditorData commits nothing.
    // The cast is needed because commitData is a non-const signal and this method is const.
    connect(Combo, &QComboBox::activated, this, [this, Combo] { emit const_cast<TSourceColumn*>(this)->commitData(Combo); });
    return Combo;
  }
  void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override {
    static_cast<QComboBox*>(AEditor)->setCurrentText(AIndex.data().toString());
  }
  void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override {
    AModel->setData(AIndex, static_cast<QComboBox*>(AEditor)->currentText());
  }

 private:
  const QStringList* FItems;
};

}  // namespace

TfrmAutoFill::TfrmAutoFill(QWidget* AParent) : QDialog(AParent) {
  setWindowTitle(tr("Select Fields to Auto-Fill"));
  auto* Layout = new QVBoxLayout(this);
  FRows = new QTreeWidget(this);
  FRows->setObjectName("tlAutoFill");
  FRows->setRootIsDecorated(false);
  FRows->setHeaderLabels({tr("Target field"), tr("Source field")});
  FRows->setEditTriggers(QAbstractItemView::AllEditTriggers);
  FRows->setItemDelegate(new TSourceColumn(&FSources, FRows));
  Layout->addWidget(FRows);
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  Layout->addWidget(Buttons);
}

void TfrmAutoFill::SetColumnCaptions(const QString& ATarget, const QString& ASource) { FRows->setHeaderLabels({ATarget, ASource}); }

// Rows already present keep their source even when the new list no longer has it.
void TfrmAutoFill::SetSourceItems(const QStringList& AItems) { FSources = AItems; }

void TfrmAutoFill::AddRow(const QString& ATarget, const QString& ASource) {
  // Constructing the item with the tree as parent appends it, so its row is RowCount() - 1 below.
  auto* Item = new QTreeWidgetItem(FRows, {ATarget, QString()});
  Item->setFlags(Item->flags() | Qt::ItemIsEditable);
  SetSource(RowCount() - 1, ASource);
}

int TfrmAutoFill::RowCount() const { return FRows->topLevelItemCount(); }

void TfrmAutoFill::SetSource(int ARow, const QString& ASource) {
  // An empty source is accepted whatever the list holds and clears the row; a row number out of
  // range does nothing.
  if (QTreeWidgetItem* Item = FRows->topLevelItem(ARow); Item && (ASource.isEmpty() || FSources.contains(ASource)))
    Item->setText(1, ASource);
}

QList<TAutoFillPair> TfrmAutoFill::Pairs() const {
  QList<TAutoFillPair> R;
  for (int i = 0; i < RowCount(); ++i) {
    const QTreeWidgetItem* Item = FRows->topLevelItem(i);
    if (!Item->text(0).isEmpty() && !Item->text(1).isEmpty()) R << TAutoFillPair{Item->text(0), Item->text(1)};
  }
  return R;
}

bool TfrmAutoFill::Execute() { return DialogService().ExecDialog(*this) == QDialog::Accepted; }
