/*
 * Builds a fixed-size dialog with two stacked pages, a check list and a plain list, above OK and
 * Cancel. AddItem and AddHeading append rows to the same check list and answer row numbers, which
 * Checked, SetChecked and Caption take. Headings therefore use up numbers too, and a data role
 * tells them from items. The plain list is filled directly through ItemList2 and comes to the
 * front with ShowList.
 */
#include "libs/ui/tfrmchecklist.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>

#include "libs/ui/tdialogservice.h"
#include "libs/ui/ticontable.h"

TfrmCheckList* frmCheckList = nullptr;

namespace {
// True on heading rows. Other rows hold nothing here, which toBool() reads as false. Qt::UserRole
// itself is taken by an item's picture number.
constexpr int kHeadingRole = Qt::UserRole + 1;
}

TfrmCheckList::TfrmCheckList(QWidget* AParent) : QDialog(AParent ? AParent : DialogParent()) {
  setObjectName("frmCheckList");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(394, 426);

  PageControl = new QStackedWidget(this);
  PageControl->setObjectName("PageControl");
  PageControl->setGeometry(8, 8, 378, 370);

  tsCheckList = new QWidget(PageControl);
  tsCheckList->setObjectName("tsCheckList");
  ItemList = new QListWidget(tsCheckList);
  ItemList->setObjectName("ItemList");
  ItemList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ItemList->setGeometry(0, 0, 378, 370);
  ItemList->setContextMenuPolicy(Qt::CustomContextMenu);
  PageControl->addWidget(tsCheckList);

  tsList = new QWidget(PageControl);
  tsList->setObjectName("tsList");
  ItemList2 = new QListWidget(tsList);
  ItemList2->setObjectName("ItemList2");
  ItemList2->setGeometry(0, 0, 378, 370);
  PageControl->addWidget(tsList);
  PageControl->setCurrentWidget(tsCheckList);

  CheckListPopupMenu = new QMenu(this);
  CheckListPopupMenu->setObjectName("CheckListPopupMenu");
  QAction* selectAll = CheckListPopupMenu->addAction(tr("Select &All"));
  selectAll->setObjectName("miSelectAll");
  QAction* unselectAll = CheckListPopupMenu->addAction(tr("&Unselect All"));
  unselectAll->setObjectName("miUnselectAll");
  connect(selectAll, &QAction::triggered, this, [this] { SetAllChecked(true); });
  connect(unselectAll, &QAction::triggered, this, [this] { SetAllChecked(false); });
  // A scroll area reports this position in viewport coordinates, so the viewport does the mapping,
  // not the list.
  connect(ItemList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    CheckListPopupMenu->popup(ItemList->viewport()->mapToGlobal(pos));
  });

  btnOK = new QPushButton(tr("OK"), this);
  btnOK->setObjectName("btnOK");
  // With no default and no auto-default button, Enter in a list does not close the dialog; Escape
  // still rejects it.
  btnOK->setAutoDefault(false);
  btnOK->setDefault(false);
  btnOK->setGeometry(226, 390, 75, 25);
  btnCancel = new QPushButton(tr("Cancel"), this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setAutoDefault(false);
  btnCancel->setGeometry(310, 390, 75, 25);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmCheckList::~TfrmCheckList() {
  // Another picker may have been put in the global since, so it is cleared only when it still
  // points here.
  if (frmCheckList == this) frmCheckList = nullptr;
}

bool TfrmCheckList::Execute() { return DialogService().ExecDialog(*this) == QDialog::Accepted; }

int TfrmCheckList::AddItem(const QString& ACaption, bool AChecked, int AImageIndex, bool AEnabled) {
  auto* item = new QListWidgetItem(ACaption, ItemList);
  Qt::ItemFlags flags = Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
  if (AEnabled) flags |= Qt::ItemIsEnabled;
  item->setFlags(flags);
  item->setCheckState(AChecked ? Qt::Checked : Qt::Unchecked);
  item->setSizeHint(QSize(0, 17));
  if (AImageIndex >= 0) {
    item->setData(Qt::UserRole, AImageIndex);
    item->setIcon(ProgramIcon(AImageIndex));
  }
  return ItemList->count() - 1;
}

// The heading takes a row number like an item: after one heading in an empty list, the first
// AddItem answers 1.
int TfrmCheckList::AddHeading(const QString& ACaption) {
  auto* item = new QListWidgetItem(ACaption, ItemList);
  item->setFlags(Qt::ItemIsEnabled);
  item->setData(kHeadingRole, true);
  QFont font = item->font();
  font.setBold(true);
  item->setFont(font);
  item->setForeground(palette().brush(QPalette::Highlight));
  item->setSizeHint(QSize(0, 17));
  return ItemList->count() - 1;
}

int TfrmCheckList::Count() const { return ItemList->count(); }

// False for an index outside the list. A heading has no check state, which reads as unchecked, so
// it answers false too.
bool TfrmCheckList::Checked(int AIndex) const {
  QListWidgetItem* item = ItemList->item(AIndex);
  return item && item->checkState() == Qt::Checked;
}

// A check state would give a heading a check box, so headings are passed over. Unlike
// SetAllChecked, this also changes a disabled item.
void TfrmCheckList::SetChecked(int AIndex, bool AChecked) {
  if (QListWidgetItem* item = ItemList->item(AIndex))
    if (!item->data(kHeadingRole).toBool()) item->setCheckState(AChecked ? Qt::Checked : Qt::Unchecked);
}

// The match is exact and case-sensitive, and the first one wins. Headings are searched too, so a
// heading with the same text further up is found before the item.
int TfrmCheckList::IndexOf(const QString& ACaption) const {
  for (int i = 0; i < ItemList->count(); ++i)
    if (ItemList->item(i)->text() == ACaption) return i;
  return -1;
}

QString TfrmCheckList::Caption(int AIndex) const {
  QListWidgetItem* item = ItemList->item(AIndex);
  return item ? item->text() : QString();
}

void TfrmCheckList::SetAllChecked(bool AChecked) {
  for (int i = 0; i < ItemList->count(); ++i) {
    QListWidgetItem* item = ItemList->item(i);
    if (item->data(kHeadingRole).toBool() || !(item->flags() & Qt::ItemIsEnabled)) continue;
    item->setCheckState(AChecked ? Qt::Checked : Qt::Unchecked);
  }
}

void TfrmCheckList::ShowList() { PageControl->setCurrentWidget(tsList); }

int TfrmCheckList::SelectedLine() const { return ItemList2->currentRow(); }

void TfrmCheckList::showEvent(QShowEvent* AEvent) {
  QDialog::showEvent(AEvent);
  // Centred again at each show. rect().center() is half the dialog's size: with the parent's
  // centre at x = 1000 and a width of 394, the left edge goes to 1000 - 196 = 804.
  if (QWidget* p = parentWidget()) move(p->window()->frameGeometry().center() - rect().center());
}
