/*
 * Runs the report wizard on the values inherited from TRptWizValues, which its four tabs edit in
 * turn. FPage names the page whose widgets are live: leaving a tab copies its widgets into the
 * inherited lists through StorePage, and entering one rebuilds its widgets from those lists
 * through LoadPage. FLoading is set during a load so that the widgets' own signals do not write
 * half-built state back. The caller fills the values before Execute, and done stores the open page
 * and checks the input before the dialog may close. Page switches store at once, so the values may
 * have changed even after Cancel, and they count only when Execute answers true.
 */
#include "program/dialogs/tfrmrptwiz.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "libs/platform/text/listroutines.h"
#include "libs/platform/text/textroutines.h"
#include "libs/ui/tdialogservice.h"
#include "program/core/approutines.h"
#include "program/core/fieldpredicates.h"
#include "program/core/tappstate.h"
#include "program/core/ttablegridrows.h"
#include "program/dialogs/tfielddraglist.h"
#include "program/dialogs/treportboxes.h"

namespace {

// Signals are blocked while the items are replaced. A current text that is not in the list gives
// -1 from findText, which max turns into 0, the blank entry that the callers put first.
void FillBox(QComboBox* ABox, const QStringList& AItems, const QString& ACurrent = {}) {
  QSignalBlocker block(ABox);
  ABox->clear();
  ABox->addItems(AItems);
  ABox->setCurrentIndex(std::max(0, ABox->findText(ACurrent)));
}

// The field type travels in Qt::UserRole of the item, so it survives moves between the two lists
// and ListNames can rebuild the name and type pairs.
void FillList(QListWidget* AList, const TTypedNames& ANames) {
  AList->clear();
  for (const TTypedName& N : ANames) {
    auto* item = new QListWidgetItem(N.Name, AList);
    item->setData(Qt::UserRole, N.Type);
  }
}

TTypedNames ListNames(const QListWidget* AList) {
  TTypedNames names;
  for (int i = 0; i < AList->count(); ++i) names << TTypedName{AList->item(i)->text(), AList->item(i)->data(Qt::UserRole).toInt()};
  return names;
}

const char* const kSummaryColumns[] = {"Field", "Sum", "Avg", "Min", "Max", "Count", "Skip null/0"};
// Runs parallel to kSummaryColumns: the flag at index c belongs to the grid column c. Column 0
// holds the field name and has no flag, so the loops over the flags start at 1.
const int kSummaryFlags[] = {0, sfSum, sfAvg, sfMin, sfMax, sfCount, sfSkipNull};

}  // namespace

TfrmRptWiz::TfrmRptWiz(TAppState& AState, QWidget* AParent) : QDialog(AParent), S(AState) {
  setWindowTitle(tr("Report"));
  pcWizard = new QTabWidget(this);

  auto* general = new QWidget;
  edName = new QLineEdit(general);
  edName->setObjectName("edName");
  cbTable = new QComboBox(general);
  cbTable->setObjectName("cbTable");
  lbAvailable = new TFieldDragList(general);
  lbSelected = new TFieldDragList(general);
  // The callback given to a list moves fields towards that list: the one of lbAvailable takes them
  // out of lbSelected, and the other way round.
  lbAvailable->SetPartner(lbSelected, [this] { MoveSelected(false); });
  lbSelected->SetPartner(lbAvailable, [this] { MoveSelected(true); });
  for (QListWidget* list : {lbAvailable, lbSelected})
    connect(list, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  lbAvailable->installEventFilter(this);
  btnAdd = new QPushButton(">", general);
  btnRemove = new QPushButton("<", general);
  btnAddAll = new QPushButton(">>", general);
  btnRemoveAll = new QPushButton("<<", general);
  connect(btnAdd, &QPushButton::clicked, this, [this] { MoveSelected(true); });
  connect(btnRemove, &QPushButton::clicked, this, [this] { MoveSelected(false); });
  connect(btnAddAll, &QPushButton::clicked, this, [this] { MoveAll(true); });
  connect(btnRemoveAll, &QPushButton::clicked, this, [this] { MoveAll(false); });
  connect(edName, &QLineEdit::textChanged, this, [this] { UpdateCaption(); });
  // LoadGeneral clears and refills this box, which changes its text. Without the FLoading test
  // those changes would reach ChooseTable and wipe the chosen fields.
  connect(cbTable, &QComboBox::currentTextChanged, this, [this](const QString& AText) {
    if (!FLoading) ChooseTable(AText);
  });
  auto* g = new QGridLayout(general);
  g->addWidget(new QLabel(tr("Report name"), general), 0, 0);
  g->addWidget(edName, 0, 1, 1, 3);
  g->addWidget(new QLabel(tr("Table/View"), general), 1, 0);
  g->addWidget(cbTable, 1, 1, 1, 3);
  g->addWidget(lbAvailable, 2, 0, 4, 2);
  g->addWidget(btnAdd, 2, 2);
  g->addWidget(btnAddAll, 3, 2);
  g->addWidget(btnRemove, 4, 2);
  g->addWidget(btnRemoveAll, 5, 2);
  g->addWidget(lbSelected, 2, 3, 4, 1);
  // The tabs must be added in the order of TPage, because a tab index is used directly as a page
  // number.
  pcWizard->addTab(general, tr("General"));

  const auto orderButton = [this](QWidget* AParent) { return NewOrderButton(AParent, tr("ascending"), tr("descending")); };
  auto* grouping = new QWidget;
  auto* gl = new QGridLayout(grouping);
  lbGroupLevels = new QLabel(tr("You can add up to %1 grouping levels:").arg("6"), grouping);
  gl->addWidget(lbGroupLevels, 0, 0, 1, 3);
  auto* sorting = new QWidget;
  auto* sl = new QGridLayout(sorting);
  for (int i = 0; i < 6; ++i) {
    auto* group = new TFieldBox(grouping);
    group->Items = [this] { return FreeFieldItems(); };
    cbGroup[i] = group;
    btnGroupOrder[i] = orderButton(grouping);
    chkGroupSummary[i] = new QCheckBox(tr("Show summary"), grouping);
    gl->addWidget(cbGroup[i], i + 1, 0);
    gl->addWidget(btnGroupOrder[i], i + 1, 1);
    gl->addWidget(chkGroupSummary[i], i + 1, 2);
    auto* sort = new TFieldBox(sorting);
    sort->Items = [this] { return FreeFieldItems(); };
    cbSort[i] = sort;
    btnSortOrder[i] = orderButton(sorting);
    sl->addWidget(cbSort[i], i, 0);
    sl->addWidget(btnSortOrder[i], i, 1);
  }
  pcWizard->addTab(grouping, tr("Grouping Levels"));
  pcWizard->addTab(sorting, tr("Sort Order"));

  auto* summary = new QWidget;
  grdSummary = new QTableWidget(0, 7, summary);
  QStringList headers;
  for (const char* c : kSummaryColumns) headers << tr(c);
  grdSummary->setHorizontalHeaderLabels(headers);
  grdSummary->verticalHeader()->hide();
  // Filling the grid raises itemChanged too. StoreSummaryGrid starts by clearing SummaryFields, so
  // running it during LoadSummary would lose the entries of rows not yet built.
  connect(grdSummary, &QTableWidget::itemChanged, this, [this] {
    if (!FLoading) StoreSummaryGrid();
  });
  rbDetailSummary = new QRadioButton(tr("Detail and summary"), summary);
  rbSummaryOnly = new QRadioButton(tr("Summary only"), summary);
  chkGrandSummary = new QCheckBox(tr("Show grand summary"), summary);
  chkPageSummary = new QCheckBox(tr("Show page summary"), summary);
  chkSummaryView = new QCheckBox(tr("Show compact summary view"), summary);
  connect(rbSummaryOnly, &QRadioButton::toggled, chkSummaryView, &QWidget::setEnabled);
  auto* ml = new QVBoxLayout(summary);
  for (QWidget* w : std::initializer_list<QWidget*>{grdSummary, rbDetailSummary, rbSummaryOnly, chkGrandSummary,
                                                    chkPageSummary, chkSummaryView})
    ml->addWidget(w);
  pcWizard->addTab(summary, tr("Summary Values"));
  // Connected after the tabs are added, because the first addTab already changes the current index
  // from -1 to 0. FPage therefore stays -1 until ShowPage runs for the first time.
  connect(pcWizard, &QTabWidget::currentChanged, this, [this](int AIndex) {
    if (FLoading) return;
    StorePage(FPage);
    FPage = AIndex;
    LoadPage(AIndex);
  });

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  btnHelp = buttons->addButton(QDialogButtonBox::Help);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(btnHelp, &QPushButton::clicked, this, [this] { OpenHelpFile(S.BaseFolder, "reportsetup.htm"); });
  auto* l = new QVBoxLayout(this);
  l->addWidget(pcWizard);
  l->addWidget(buttons);
}

// Reads the stored list, not the boxes: choices on an open grouping page arrive here after the
// next StorePage.
QString TfrmRptWiz::GroupFieldsText() const { return CommaText(GroupFields); }
QString TfrmRptWiz::SortFieldsText() const { return CommaText(SortFields); }
QString TfrmRptWiz::SummaryFieldsText() const { return CommaText(SummaryFields); }
// Replaces the list without touching the boxes; a page shows the new entries when it is next
// loaded.
void TfrmRptWiz::SetGroupFieldsText(const QString& AText) { GroupFields = FromCommaText(AText); }
void TfrmRptWiz::SetSortFieldsText(const QString& AText) { SortFields = FromCommaText(AText); }
void TfrmRptWiz::SetSummaryFieldsText(const QString& AText) { SummaryFields = FromCommaText(AText); }

void TfrmRptWiz::SetSortOnly(bool AOn) {
  FSortOnly = AOn;
  setWindowTitle(tr("Sort"));
  // With the tab bar hidden the user stays on the sort page, and done skips the checks on report
  // name, table and fields. On a fresh dialog ShowPage goes from tab 0 to tab 2, so the change
  // signal stores page -1, which does nothing, and loads the sort page. The sort fields should be
  // set before this call.
  pcWizard->tabBar()->setVisible(!AOn);
  btnHelp->setVisible(!AOn);
  if (AOn) ShowPage(pgSort);
}

void TfrmRptWiz::SetGroupLevelOnly(bool AOn) {
  FGroupLevelOnly = AOn;
  setWindowTitle(tr("Grouping Levels"));
  pcWizard->tabBar()->setVisible(!AOn);
  if (AOn) ShowPage(pgGrouping);
}

void TfrmRptWiz::UpdateCaption() {
  if (!FSortOnly && !FGroupLevelOnly) setWindowTitle(tr("Report - ") + edName->text());
}

bool TfrmRptWiz::Execute() {
  // The name at the start is kept so that done can accept an existing report under its own name.
  FStartName = ReportName;
  edName->setText(ReportName);
  // setText emits no signal when the text stays the same, for example when both are empty, so the
  // caption is set here as well.
  UpdateCaption();
  if (FPage < 0) ShowPage(pgGeneral);
  else LoadPage(FPage);
  if (!FSortOnly && !FGroupLevelOnly && FPage == pgGeneral && TableName.isEmpty()) {
    edName->selectAll();
    edName->setFocus();
  }
  setResult(Rejected);
  return DialogService().ExecDialog(*this) == Accepted;
}

void TfrmRptWiz::ShowPage(TPage APage) {
  // Reloading the current page rebuilds its widgets from the stored values and drops what was not
  // stored. Refuse relies on StorePage having run earlier in done.
  if (FPage == APage) return LoadPage(APage);
  if (pcWizard->currentIndex() == APage) {
    // The tab is already in front (a fresh dialog): no change signal comes.
    StorePage(FPage);
    FPage = APage;
    return LoadPage(APage);
  }
  // The currentChanged handler does the rest: it stores the page left, updates FPage and loads the
  // new one.
  pcWizard->setCurrentIndex(APage);
}

void TfrmRptWiz::LoadPage(int APage) {
  FLoading = true;
  // The guard resets FLoading even if a loader throws; otherwise the dialog would ignore tab
  // changes and table choices from then on.
  auto done = qScopeGuard([this] { FLoading = false; });
  switch (APage) {
    case pgGeneral: LoadGeneral(); break;
    case pgGrouping: LoadGrouping(); break;
    case pgSort: LoadSort(); break;
    case pgSummary: LoadSummary(); break;
    default: break;
  }
}

void TfrmRptWiz::LoadGeneral() {
  edName->setText(ReportName);
  cbTable->clear();
  cbTable->addItem(QString(), 0);
  if (const TZKDatabase db = S.LoadedDatabase()) {
    // The scan of the tables is wrapped in a bookmark of S.Current, and the guard returns to it
    // however the block is left.
    S.Current.SetBookmark();
    auto back = qScopeGuard([this] { S.Current.GotoBookmark(); });
    const int count = db.TableCount();
    for (int i = 1; i <= count; ++i) {
      const TZKTable table = db.TableByIndex(i);
      if (!table || !table.Loaded() || !table.StatusText().isEmpty()) continue;
      const QString type = table.TableType();
      // A table type outside these four gets kind 0 and is not offered. The kind is kept as item
      // data because TableItemName needs it to get the plain name back from the item text.
      const int kind = type == "TABLE" ? 1 : type == "VIEW" ? 2 : type == "CUSTOMVIEW" ? 3 : type == "LINKTABLE" ? 6 : 0;
      if (kind) cbTable->addItem(TableItemText(table.TableName(), kind), kind);
    }
  }
  // The search starts at 1 to pass over the blank entry. If nothing matches TableName, -1 leaves
  // the box without a choice.
  int chosen = -1;
  for (int i = 1; i < cbTable->count() && chosen < 0; ++i)
    if (SameName(TableItemName(cbTable->itemText(i), cbTable->itemData(i).toInt()), TableName))
      chosen = i;
  cbTable->setCurrentIndex(chosen);
  FillList(lbAvailable, AvailableFields);
  FillList(lbSelected, SelectedFields);
  UpdateButtons();
}

void TfrmRptWiz::ChooseTable(const QString& AItemText) {
  const int index = cbTable->findText(AItemText);
  const QString name = AItemText.isEmpty() || index < 0 ? QString() : TableItemName(AItemText, cbTable->itemData(index).toInt());
  // Choosing the current table again must change nothing, because a real change below discards the
  // fields, grouping, sorting and summaries, which belong to the old table.
  if (name == TableName) return;
  TableName.clear();
  AvailableFields.clear();
  SelectedFields.clear();
  GroupFields.clear();
  SortFields.clear();
  SummaryFields.clear();
  lbAvailable->clear();
  lbSelected->clear();
  ShowDetailSummary = ShowGrandSummary = true;
  ShowPageSummary = ShowSummaryView = false;
  // The name is taken over only if TableList holds it. Otherwise TableName stays empty and done
  // refuses to close with OK.
  for (const QString& entry : TableList)
    if (SameName(entry, name) && !name.isEmpty()) {
      TableName = entry;
      AvailableFields = ObjectFields(S, entry);
      FillList(lbAvailable, AvailableFields);
      if (lbAvailable->count() > 0) lbAvailable->setCurrentRow(0);
      break;
    }
  UpdateButtons();
}

void TfrmRptWiz::MoveSelected(bool AToSelected) {
  QListWidget* from = AToSelected ? lbAvailable : lbSelected;
  QListWidget* to = AToSelected ? lbSelected : lbAvailable;
  // Taking an item shifts the following ones down, so i advances only past rows that stay. With A
  // and B selected in A, B, C, index 0 takes A, then B, and then steps over C. takeItem hands
  // ownership over and addItem gives it to the other list, where the fields are appended in their
  // old order.
  for (int i = 0; i < from->count();) {
    if (from->item(i)->isSelected()) {
      QListWidgetItem* item = from->takeItem(i);
      item->setSelected(false);
      to->addItem(item);
    } else {
      ++i;
    }
  }
  UpdateButtons();
}

void TfrmRptWiz::MoveAll(bool AToSelected) {
  QListWidget* from = AToSelected ? lbAvailable : lbSelected;
  for (int i = 0; i < from->count(); ++i) from->item(i)->setSelected(true);
  MoveSelected(AToSelected);
}

bool TfrmRptWiz::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched == lbAvailable && AEvent->type() == QEvent::KeyPress && !lbAvailable->isSortingEnabled()) {
    const auto* key = static_cast<QKeyEvent*>(AEvent);
    const int row = lbAvailable->currentRow();
    const int to = key->key() == Qt::Key_Up ? row - 1 : key->key() == Qt::Key_Down ? row + 1 : -1;
    // The key is consumed even when the field cannot move, such as Ctrl+Up on row 0, where the
    // target is -1. Otherwise the list would handle the key itself.
    if (key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
      if (row >= 0 && to >= 0 && to < lbAvailable->count()) {
        // The item is removed before it is inserted, so the target is its final index. In A, B, C,
        // Ctrl+Down on row 1 takes B, leaves A, C and inserts at 2, giving A, C, B. StorePage
        // later keeps this order in AvailableFields.
        lbAvailable->insertItem(to, lbAvailable->takeItem(row));
        lbAvailable->setCurrentRow(to);
      }
      return true;
    }
  }
  return QDialog::eventFilter(AWatched, AEvent);
}

void TfrmRptWiz::UpdateButtons() {
  btnAdd->setEnabled(lbAvailable->count() > 0 && !lbAvailable->selectedItems().isEmpty());
  btnAddAll->setEnabled(lbAvailable->count() > 0);
  btnRemove->setEnabled(lbSelected->count() > 0 && !lbSelected->selectedItems().isEmpty());
  btnRemoveAll->setEnabled(lbSelected->count() > 0);
}

QStringList TfrmRptWiz::FreeFieldItems() const {
  QStringList used;
  // A field is meant to be used once across all twelve boxes, so grouping and sorting boxes are
  // read together, including the box that is asking. The blank entry comes first so that a choice
  // can be undone.
  for (int i = 0; i < 6; ++i) used << cbGroup[i]->currentText() << cbSort[i]->currentText();
  QStringList items{QString()};
  for (const TTypedName& N : SelectedFields)
    if (!used.contains(N.Name)) items << N.Name;
  return items;
}

void TfrmRptWiz::LoadGrouping() {
  QStringList names{QString()};
  for (const TTypedName& N : SelectedFields) names << N.Name;
  for (int i = 0; i < 6; ++i) {
    // The boxes are filled with all selected fields, not just the free ones, so that findText
    // below can find the stored names.
    FillBox(cbGroup[i], names);
    SetOrderCode(btnGroupOrder[i], 1);
    chkGroupSummary[i]->setChecked(false);
  }
  int row = 0;
  for (const QString& entry : GroupFields) {
    if (row >= 6) break;
    const QString name = ReportEntryName(entry);
    // A stored field that is no longer selected uses up no row, so the levels close up: with A, B,
    // C stored and B deselected, A takes row 0 and C row 1.
    if (!IsSelected(name)) continue;
    const int value = ReportEntryValue(entry);
    cbGroup[row]->setCurrentIndex(cbGroup[row]->findText(name));
    if (GroupOrder(value) == 2) SetOrderCode(btnGroupOrder[row], 2);
    chkGroupSummary[row]->setChecked(GroupSummary(value));
    ++row;
  }
}

void TfrmRptWiz::LoadSort() {
  QStringList candidates{QString()};
  // Fields that are already grouping levels are not offered for sorting.
  for (const TTypedName& N : SelectedFields)
    if (!IsGroupField(N.Name)) candidates << N.Name;
  for (int i = 0; i < 6; ++i) {
    FillBox(cbSort[i], candidates);
    SetOrderCode(btnSortOrder[i], 1);
  }
  int row = 0;
  for (const QString& entry : SortFields) {
    if (row >= 6) break;
    const QString name = ReportEntryName(entry);
    // The blank name has to be tested separately, because the candidates contain the blank entry
    // and would accept it.
    if (name.isEmpty() || !candidates.contains(name)) continue;
    cbSort[row]->setCurrentIndex(cbSort[row]->findText(name));
    // Only a stored value of 1 is ascending here; any other value gives code 2.
    SetOrderCode(btnSortOrder[row], ReportEntryValue(entry) == 1 ? 1 : 2);
    ++row;
  }
}

void TfrmRptWiz::LoadSummary() {
  grdSummary->setRowCount(0);
  for (const TTypedName& N : SelectedFields) {
    if (IsGroupField(N.Name)) continue;
    const int row = grdSummary->rowCount();
    grdSummary->insertRow(row);
    auto* name = new QTableWidgetItem(N.Name);
    name->setFlags(Qt::ItemIsEnabled);
    grdSummary->setItem(row, 0, name);
    int flags = 0;
    // If a field has several entries, the last one sets the flags. A field without an entry keeps
    // 0 and shows no ticks.
    for (const QString& entry : SummaryFields)
      if (ReportEntryName(entry) == N.Name) flags = ReportEntryValue(entry);
    for (int c = 1; c <= 6; ++c) {
      auto* cell = new QTableWidgetItem;
      // Sum, Avg, Min and Max only for numbers: other fields show no box there.
      if (c <= 4 && !InNumericTypes(N.Type)) {
        cell->setFlags(Qt::NoItemFlags);
      } else {
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        cell->setCheckState(flags & kSummaryFlags[c] ? Qt::Checked : Qt::Unchecked);
      }
      grdSummary->setItem(row, c, cell);
    }
  }
  grdSummary->resizeColumnsToContents();
  (ShowDetailSummary ? rbDetailSummary : rbSummaryOnly)->setChecked(true);
  chkGrandSummary->setChecked(ShowGrandSummary);
  chkPageSummary->setChecked(ShowPageSummary);
  chkSummaryView->setChecked(ShowSummaryView);
  // Set directly because the toggled signal does not come when the radio button already had this
  // state.
  chkSummaryView->setEnabled(rbSummaryOnly->isChecked());
}

// Rebuilds the list from the visible rows, so grouped fields, which have no row, and fields
// without a tick leave no entry. The flags are added up per row and LoadSummary tests them with a
// bit mask, which requires them to be distinct bits.
void TfrmRptWiz::StoreSummaryGrid() {
  SummaryFields.clear();
  for (int row = 0; row < grdSummary->rowCount(); ++row) {
    int total = 0;
    for (int c = 1; c <= 6; ++c)
      if (const QTableWidgetItem* cell = grdSummary->item(row, c);
          cell && (cell->flags() & Qt::ItemIsUserCheckable) && cell->checkState() == Qt::Checked)
        total += kSummaryFlags[c];
    if (total > 0) SummaryFields << ReportListEntry(grdSummary->item(row, 0)->text(), total);
  }
}

// Page -1, the state before a page was shown, falls through to default and stores nothing.
void TfrmRptWiz::StorePage(int APage) {
  switch (APage) {
    case pgGeneral:
      ReportName = edName->text();
      AvailableFields = ListNames(lbAvailable);
      SelectedFields = ListNames(lbSelected);
      KeepSelectedEntries();
      break;
    case pgGrouping:
      GroupFields.clear();
      // Blank boxes are skipped, so gaps close: choices in rows 0 and 2 are stored as two entries
      // and come back in rows 0 and 1. The order and the summary tick share one number, which
      // LoadGrouping takes apart again.
      for (int i = 0; i < 6; ++i)
        if (!cbGroup[i]->currentText().isEmpty())
          GroupFields << ReportListEntry(cbGroup[i]->currentText(),
                                         GroupValue(OrderCode(btnGroupOrder[i]), chkGroupSummary[i]->isChecked()));
      DropGroupedSortFields();
      break;
    case pgSort:
      SortFields.clear();
      for (int i = 0; i < 6; ++i)
        if (!cbSort[i]->currentText().isEmpty())
          SortFields << ReportListEntry(cbSort[i]->currentText(), OrderCode(btnSortOrder[i]));
      break;
    case pgSummary:
      StoreSummaryGrid();
      ShowDetailSummary = rbDetailSummary->isChecked();
      ShowGrandSummary = chkGrandSummary->isChecked();
      ShowPageSummary = chkPageSummary->isChecked();
      ShowSummaryView = chkSummaryView->isChecked();
      break;
    default: break;
  }
}

void TfrmRptWiz::Refuse(const QString& AMessage, bool AError, QWidget* AFocus) {
  // The page is switched first so that the message appears over the field it speaks of. done
  // returns right after this call without reaching QDialog::done, which keeps the dialog open.
  ShowPage(pgGeneral);
  DialogService().MessageDlg(AMessage, AError ? mtError : mtWarning, mbOK);
  if (AFocus && AFocus->isEnabled()) AFocus->setFocus();
}

void TfrmRptWiz::done(int AResult) {
  if (AResult == Accepted) {
    // The checks below read the stored values, so the open page must be stored first. Cancel skips
    // both the storing and the checks.
    StorePage(FPage);
    if (!FSortOnly && !FGroupLevelOnly) {
      if (ReportName.isEmpty()) return Refuse(tr("Please enter report name."), false, edName);
      // An unchanged name is not compared, since an existing report may be in TableList itself.
      if (ReportName != FStartName)
        for (const QString& entry : TableList)
          if (SameName(entry, ReportName)) return Refuse('"' + ReportName + "\" already exists.", true, edName);
      if (TableName.isEmpty()) return Refuse(tr("Please select table or view."), false, cbTable);
      if (SelectedFields.isEmpty()) return Refuse(tr("Please select fields."), false, lbAvailable);
    }
  }
  QDialog::done(AResult);
}

bool TfrmRptWiz::EditTableSort(TAppState& AState, const TZKTable& ATable, QWidget* AParent, QString* AClause) {
  if (!ATable) return false;
  AState.Current.SetBookmark();
  // Declared before the wizard and therefore run after the wizard is destroyed, on every way out
  // of the function.
  auto back = qScopeGuard([&AState] { AState.Current.GotoBookmark(); });
  TfrmRptWiz wizard(AState, AParent);
  // The sort fields must be loaded before SetSortOnly, which shows the sort page at once.
  LoadTableSort(ATable, wizard);
  wizard.SetSortOnly(true);
  if (!wizard.Execute()) return false;
  // The fields are written to the table first, because the clause below is built from the table
  // and not from the wizard. On Cancel neither the table nor AClause is touched.
  StoreTableSort(ATable, wizard.SortFields);
  if (AClause) {
    QString quoteStart, quoteEnd;
    AState.DbKind.GetSQLQuote(quoteStart, quoteEnd);
    *AClause = GetTableSortClause(ATable, quoteStart, quoteEnd);
  }
  return true;
}
