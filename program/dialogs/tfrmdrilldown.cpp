/*
 * Lets the user link a field to a detail report and pair source fields with target fields, then
 * stores the link. Execute fills the report box and LoadGrid makes one row per usable source
 * field, preselected from the two joined lists. Choosing another report saves the cells into those
 * lists and rebuilds the grid. SourceFields and TargetFields read the grid back, and
 * EditFieldDrillDown wraps the whole sequence for one field, writing to the project after OK.
 */
#include "program/dialogs/tfrmdrilldown.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "libs/platform/text/textroutines.h"
#include "libs/ui/tdialogservice.h"
#include "program/core/objectkinds.h"
#include "program/core/tappstate.h"

namespace {
const QString kSeparator = QStringLiteral("||");

// Returns the first match or -1. In the lists used here, index 0 is the blank item.
int IndexIgnoringCase(const QStringList& AList, const QString& AName) {
  for (int i = 0; i < AList.size(); ++i)
    if (SameName(AList.at(i), AName)) return i;
  return -1;
}
}  // namespace

TfrmDrillDown::TfrmDrillDown(TAppState& AState, QWidget* AParent) : QDialog(AParent), S(AState) {
  setWindowTitle(tr("Drill Down"));
  auto* bar = new QToolBar(tr("Detail Report"), this);
  bar->addWidget(new QLabel(tr("Detail report"), bar));
  cbDetailReport = new QComboBox(bar);
  bar->addWidget(cbDetailReport);
  connect(cbDetailReport, &QComboBox::currentTextChanged, this, [this](const QString& AText) {
    // Filling the box in Execute also fires this signal; unguarded, the blank first item would
    // overwrite DetailReport before its name is looked up.
    if (!FLoading) ChooseDetailReport(AText);
  });
  grdFields = new QTableWidget(0, 2, this);
  grdFields->setHorizontalHeaderLabels({tr("Source Field (Current Report)"), tr("Target Field (Detail Report)")});
  grdFields->verticalHeader()->hide();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
  buttons->button(QDialogButtonBox::Ok)->setDefault(false);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* l = new QVBoxLayout(this);
  l->addWidget(bar);
  l->addWidget(grdFields);
  l->addWidget(buttons);
}

// LoadGrid puts a box into both cells of every row, which is why callers looping over the rows use
// the result unchecked.
QComboBox* TfrmDrillDown::CellBox(int ARow, int AColumn) const {
  return qobject_cast<QComboBox*>(grdFields->cellWidget(ARow, AColumn));
}

bool TfrmDrillDown::Execute() {
  FLoading = true;
  cbDetailReport->clear();
  cbDetailReport->addItem(QString());
  for (int i = 0; i < S.ObjectNames.Count(); ++i) cbDetailReport->addItem(S.ObjectNames.Name(i));
  // 0 is the blank item and doubles as "not found yet", so the search begins at 1 and ends at the
  // first match. Without a match the box shows blank while DetailReport keeps its text.
  int chosen = 0;
  if (!DetailReport.isEmpty())
    for (int i = 1; i < cbDetailReport->count() && !chosen; ++i)
      if (SameName(cbDetailReport->itemText(i), DetailReport)) chosen = i;
  cbDetailReport->setCurrentIndex(chosen);
  // The name as the project writes it.
  if (chosen > 0) DetailReport = cbDetailReport->itemText(chosen);
  FLoading = false;
  LoadGrid();
  setResult(Rejected);
  return DialogService().ExecDialog(*this) == Accepted;
}

void TfrmDrillDown::ChooseDetailReport(const QString& AName) {
  // The cells chosen so far are what the lists hold until the grid is made again.
  if (grdFields->rowCount() > 0) {
    // Blank cells are saved too, so each choice returns to its own row: A, blank, B becomes
    // "A||||B", which splits into three entries again.
    QStringList sources, targets;
    for (int row = 0; row < grdFields->rowCount(); ++row) {
      sources << CellBox(row, 0)->currentText();
      targets << CellBox(row, 1)->currentText();
    }
    FSourceFields = sources.join(kSeparator);
    FTargetFields = targets.join(kSeparator);
  }
  DetailReport = AName;
  LoadGrid();
}

void TfrmDrillDown::LoadGrid() {
  grdFields->setRowCount(0);
  const TZKTable current = S.Current.GetCurrentTable();
  if (!current) return;
  // Without a detail report there is nothing to pair with, so both lists are dropped.
  if (DetailReport.isEmpty()) FSourceFields.clear(), FTargetFields.clear();
  QStringList sourceList{QString()}, targetList{QString()};
  {
    S.Current.SetBookmark();
    // Returns to the bookmark when this block ends, before the boxes are built.
    auto back = qScopeGuard([this] { S.Current.GotoBookmark(); });
    const TZKFields fields = current.Fields();
    for (int i = 1; fields && i <= fields.Count(); ++i)
      if (const TZKField f = fields.ItemByIndex(i); f && (IsDetailSummaryField(current, f) || IsCrosstabField(current, f)))
        sourceList << f.FieldName();
    if (!DetailReport.isEmpty())
      if (const TZKDatabase db = S.LoadedDatabase())
        if (const TZKTable detail = db.Tables().Item(DetailReport)) {
          const TZKFields targets = detail.Fields();
          for (int i = 1; targets && i <= targets.Count(); ++i)
            if (const TZKField f = targets.ItemByIndex(i)) targetList << f.FieldName();
        }
  }
  // The blank first item is not a field, hence one row fewer than the list has items.
  const int rows = int(sourceList.size()) - 1;
  grdFields->setRowCount(rows);
  const QStringList stored[2] = {FSourceFields.split(kSeparator), FTargetFields.split(kSeparator)};
  const QStringList* lists[2] = {&sourceList, &targetList};
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < 2; ++column) {
      auto* box = new QComboBox(grdFields);
      box->addItems(*lists[column]);
      // A row beyond the stored list, or a name the new list lacks, gives -1 and so selects the
      // blank item.
      const int index = row < stored[column].size() ? IndexIgnoringCase(*lists[column], stored[column].at(row)) : -1;
      box->setCurrentIndex(std::max(0, index));
      grdFields->setCellWidget(row, column, box);
    }
  grdFields->resizeColumnsToContents();
}

// A row counts only when both cells are filled, so entry i of both results comes from the same
// row: rows A/X, B/blank and C/Y give "A||C" for column 0 and "X||Y" for column 1.
QString TfrmDrillDown::Pairs(int AColumn) {
  QStringList texts;
  for (int row = 0; row < grdFields->rowCount(); ++row) {
    const QString source = CellBox(row, 0)->currentText(), target = CellBox(row, 1)->currentText();
    if (!source.isEmpty() && !target.isEmpty()) texts << (AColumn == 0 ? source : target);
  }
  return texts.join(kSeparator).trimmed();
}

QString TfrmDrillDown::SourceFields() {
  // With a detail report set but no rows in the grid, the stored text is returned unchanged
  // instead of being replaced by an empty list.
  if (grdFields->rowCount() > 0 || DetailReport.isEmpty()) FSourceFields = Pairs(0);
  return FSourceFields;
}

QString TfrmDrillDown::TargetFields() {
  if (grdFields->rowCount() > 0 || DetailReport.isEmpty()) FTargetFields = Pairs(1);
  return FTargetFields;
}

bool TfrmDrillDown::EditFieldDrillDown(TAppState& AState, const TZKField& AField, QWidget* AParent, QString* ADetail) {
  if (!AField) return false;
  AState.Current.SetBookmark();
  // Declared before the dialog, so the bookmark is restored last, on every return below.
  auto back = qScopeGuard([&AState] { AState.Current.GotoBookmark(); });
  TfrmDrillDown dialog(AState, AParent);
  dialog.DetailReport = AField.DetailReport();
  dialog.SetSourceFields(AField.DrilldownSourceFields());
  dialog.SetTargetFields(AField.DrilldownTargetFields());
  if (!dialog.Execute()) return false;
  AField.SetDetailReport(dialog.DetailReport);
  // Both stay empty when no detail report is chosen, which clears the field's earlier pairs.
  QString sources, targets;
  if (!dialog.DetailReport.isEmpty()) {
    sources = dialog.SourceFields();
    targets = dialog.TargetFields();
    if (const TZKDatabase db = AState.LoadedDatabase())
      if (const TZKTable detail = db.Tables().Item(dialog.DetailReport)) {
        detail.SetGenerate(true);
        const TZKFields fields = detail.Fields();
        // Splitting an empty target list yields no names here, and a name the detail report does
        // not have is skipped.
        for (const QString& name : targets.split(kSeparator, Qt::SkipEmptyParts))
          if (const TZKField f = fields ? fields.Item(name) : TZKField()) f.SetDrilldownParameter(true);
      }
  }
  AField.SetDrilldownSourceFields(sources);
  AField.SetDrilldownTargetFields(targets);
  if (ADetail) *ADetail = dialog.DetailReport;
  return true;
}
