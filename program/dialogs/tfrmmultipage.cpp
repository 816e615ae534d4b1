/*
 * Builds a two-column list of page numbers and captions and runs it as an OK/Cancel dialog. The
 * tree widget itself holds the data, with no separate model behind it. AddPage appends a row, the
 * user edits captions in place, and Captions reads column 1 back in the order of the rows.
 */
#include "program/dialogs/tfrmmultipage.h"

#include <QDialogButtonBox>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "libs/ui/tdialogservice.h"

namespace {
// The page number column: shown, never edited.
class TReadOnlyColumn : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
};
}  // namespace

TfrmMultiPage::TfrmMultiPage(QWidget* AParent) : QDialog(AParent) {
  setWindowTitle(tr("Multi-Page"));
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
  auto* layout = new QVBoxLayout(this);
  FCaptions = new QTreeWidget(this);
  FCaptions->setObjectName("tlCaption");
  FCaptions->setRootIsDecorated(false);
  FCaptions->setHeaderLabels({tr("Page"), tr("Caption")});
  FCaptions->setEditTriggers(QAbstractItemView::AllEditTriggers);
  // The editable flag that AddPage sets covers the whole row, so column 0 needs a delegate whose
  // createEditor returns null. Without it a click on a page number would open an editor.
  FCaptions->setItemDelegateForColumn(0, new TReadOnlyColumn(FCaptions));
  layout->addWidget(FCaptions);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void TfrmMultiPage::AddPage(int ANumber, const QString& ACaption) {
  auto* item = new QTreeWidgetItem(FCaptions, {QString::number(ANumber), ACaption});
  item->setFlags(item->flags() | Qt::ItemIsEditable);
}

QStringList TfrmMultiPage::Captions() const {
  QStringList captions;
  for (int i = 0; i < FCaptions->topLevelItemCount(); ++i) captions << FCaptions->topLevelItem(i)->text(1);
  return captions;
}

bool TfrmMultiPage::Execute() { return DialogService().ExecDialog(*this) == QDialog::Accepted; }
