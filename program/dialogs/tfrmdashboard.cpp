/*
 * Runs the dashboard report dialog and applies its result to the project, either as a new report
 * or as a change to the current one. Both commands set ReportName and the type text before
 * Execute, which remembers the old name, fills the name box and builds the grid. A grid row
 * consists of cell widgets, and FEntries is the shared list that turns a box's choice back into an
 * item. On OK, done() checks the name and type; the commands then read the dialog and write to the
 * model, which the dialog class itself only reads.
 */
#include "program/dialogs/tfrmdashboard.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include "libs/ui/tdialogservice.h"
#include "libs/ui/ticontable.h"
#include "libs/ui/thandlerguard.h"
#include "program/core/approutines.h"
#include "program/core/tappstate.h"

TfrmDashboard::TfrmDashboard(TAppState& AState, QWidget* AParent) : QDialog(AParent), FState(AState) {
  edName = new QLineEdit(this);
  edName->setObjectName("edName");
  cbType = new QComboBox(this);
  cbType->setObjectName("cbType");
  // Being editable, the box also accepts a type outside the three listed, typed by the user or
  // loaded from a report.
  cbType->setEditable(true);
  cbType->addItems({"Vertical", "Horizontal", "Custom"});
  grid = new QTableWidget(0, 3, this);
  grid->setObjectName("grid");
  grid->setHorizontalHeaderLabels({tr("Item"), tr("Width (px)"), tr("Height (px)")});
  // Row order is item order: LoadRows fills the rows from the stored list and Items() reads them
  // back top to bottom.
  grid->setSortingEnabled(false);
  grid->horizontalHeader()->setStretchLastSection(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::helpRequested, this, Guarded([this] { OpenHelpFile(FState.BaseFolder, HelpPage); }));
  connect(edName, &QLineEdit::textChanged, this, [this] { UpdateCaption(); });
  auto* form = new QFormLayout;
  form->addRow(tr("Name"), edName);
  form->addRow(tr("Type"), cbType);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(grid);
  layout->addWidget(buttons);
  UpdateCaption();
}

// Keeps ReportName equal to the name box at every edit. The constructor's call therefore empties
// it, so a caller sets ReportName after construction and before Execute.
void TfrmDashboard::UpdateCaption() {
  ReportName = edName->text();
  setWindowTitle(ReportName.isEmpty() ? tr("Dashboard") : tr("Dashboard") + QStringLiteral(" - ") + ReportName);
}

void TfrmDashboard::SetTypeText(const QString& AText) { cbType->setCurrentText(AText); }
QString TfrmDashboard::TypeText() const { return cbType->currentText(); }
QString TfrmDashboard::NameText() const { return edName->text(); }

// Builds one row fewer than there are entries, because entry 0 stands for no item: with four
// entries there are three rows, enough to place each real entry once.
void TfrmDashboard::LoadRows() {
  FEntries = DashboardEntries(FState);
  grid->setRowCount(0);
  // A new dashboard gets its rows whatever object is current; an edited one needs its own.
  const TZKTable current = FState.Current.GetCurrentTable();
  // Leaves the grid without rows, so Items() then returns an empty list.
  if (!current && !IsAdd) return;
  const QList<TDashboardItemData> stored = IsAdd ? QList<TDashboardItemData>() : DashboardItems(current);
  const int rows = int(FEntries.size()) - 1;
  grid->setRowCount(rows);
  // Digits or nothing: a sign or a decimal point cannot be typed, and an empty size is allowed.
  const QRegularExpression digits(QStringLiteral("\\d*"));
  for (int r = 0; r < rows; ++r) {
    auto* box = new QComboBox(grid);
    // The entry's data is its position in the list, so a name holding "|" is never split.
    for (int e = 0; e < FEntries.size(); ++e)
      box->addItem(FEntries[e].Picture >= 0 ? ProgramIcon(FEntries[e].Picture) : QIcon(), FEntries[e].Text, e);
    grid->setCellWidget(r, colItem, box);
    for (int c : {colWidth, colHeight}) {
      auto* edit = new QLineEdit(grid);
      edit->setValidator(new QRegularExpressionValidator(digits, edit));
      grid->setCellWidget(r, c, edit);
    }
    if (r >= stored.size()) continue;
    const TDashboardItemData& item = stored[r];
    // The search starts at 1 and stops at the first entry with the same table and chart. A stored
    // item without a match stays at 0, so its sizes are shown but Items() skips the row.
    int entry = 0;
    for (int e = 1; e < FEntries.size() && entry == 0; ++e)
      if (FEntries[e].Item.TableName == item.TableName && FEntries[e].Item.ChartName == item.ChartName) entry = e;
    box->setCurrentIndex(entry);
    qobject_cast<QLineEdit*>(grid->cellWidget(r, colWidth))->setText(QString::number(item.Width));
    qobject_cast<QLineEdit*>(grid->cellWidget(r, colHeight))->setText(QString::number(item.Height));
  }
}

void TfrmDashboard::SetRow(int ARow, const QString& AItemText, const QString& AWidth, const QString& AHeight) {
  auto* box = qobject_cast<QComboBox*>(grid->cellWidget(ARow, colItem));
  if (!box) return;
  // findText gives -1 for an unknown text, which becomes entry 0, the row without an item.
  box->setCurrentIndex(std::max(0, box->findText(AItemText)));
  qobject_cast<QLineEdit*>(grid->cellWidget(ARow, colWidth))->setText(AWidth);
  qobject_cast<QLineEdit*>(grid->cellWidget(ARow, colHeight))->setText(AHeight);
}

QList<TDashboardItemData> TfrmDashboard::Items() const {
  QList<TDashboardItemData> items;
  for (int r = 0; r < grid->rowCount(); ++r) {
    const auto* box = qobject_cast<QComboBox*>(grid->cellWidget(r, colItem));
    // The box's data is the index into FEntries; 0, or a missing box, means the row has no item
    // and is passed over.
    const int entry = box ? box->currentData().toInt() : 0;
    if (entry <= 0 || entry >= FEntries.size()) continue;
    TDashboardItemData item = FEntries[entry].Item;
    // toInt gives 0 for an empty text and also for a number too large for an int.
    item.Width = qobject_cast<QLineEdit*>(grid->cellWidget(r, colWidth))->text().toInt();
    item.Height = qobject_cast<QLineEdit*>(grid->cellWidget(r, colHeight))->text().toInt();
    items << item;
  }
  return items;
}

bool TfrmDashboard::Execute() {
  // Taken before the user can type, since typing overwrites ReportName; done() and the edit
  // command compare against it to detect a rename.
  OldReportName = ReportName;
  edName->setText(ReportName);
  // Needed as well as the signal, because setText emits no textChanged when the text stays the
  // same.
  UpdateCaption();
  LoadRows();
  return DialogService().ExecDialog(*this) == QDialog::Accepted;
}

// Both OK and Cancel arrive here. Returning without calling the base method keeps the dialog open,
// and a result other than Accepted skips the checks.
void TfrmDashboard::done(int AResult) {
  if (AResult == Accepted) {
    if (edName->text().trimmed().isEmpty()) {
      MessageDlg(tr("Please enter report name."), mtWarning, mbOK);
      return;
    }
    // Just a changed name is looked up, so an edited dashboard can keep its own.
    if (ReportName != OldReportName && FState.ObjectNames.IndexOf(ReportName) >= 0) {
      MessageDlg(u'"' + ReportName + QStringLiteral("\" already exists."), mtError, mbOK);
      edName->setFocus();
      return;
    }
    if (cbType->currentText().trimmed().isEmpty()) {
      MessageDlg(tr("Please select Dashboard type."), mtWarning, mbOK);
      cbType->setFocus();
      return;
    }
  }
  QDialog::done(AResult);
}

bool AddDashboardReport(TAppState& S, const QString& AProposedName, const std::function<void(const TZKTable&)>& AAddNode) {
  TfrmDashboard dialog(S);
  dialog.ReportName = AProposedName;
  dialog.IsAdd = true;
  dialog.SetTypeText(QStringLiteral("Vertical"));
  if (!dialog.Execute()) return false;
  // Everything the dialog holds is read before the model changes.
  const QString name = dialog.NameText();
  const QString type = dialog.TypeText().toLower();
  const QList<TDashboardItemData> items = dialog.Items();
  // The report must exist before its type and items can be set; a refusal ends the command with
  // nothing further written.
  if (!S.Model().AddReport(name, QString())) {
    MessageDlg(S.Project.LastError(), mtError, mbOK);
    return false;
  }
  const TZKTable report = S.LoadedDatabase().Table(name);
  report.SetReportType(QStringLiteral("dashboard"));
  report.SetType(type);
  // A failed item write is reported, yet the report already exists by now, so its node is still
  // added and the result is true.
  if (!WriteDashboardItems(report, items)) MessageDlg(S.Project.LastError(), mtError, mbOK);
  if (AAddNode) AAddNode(report);
  return true;
}

bool EditDashboardReport(TAppState& S, const std::function<bool(const QString&, const QString&)>& ARename) {
  const TZKTable report = S.Current.GetCurrentTable();
  if (!report) return false;
  TfrmDashboard dialog(S);
  dialog.ReportName = report.TableName();
  QString type = report.Type();
  // Types are stored in lower case and shown with a capital: "vertical" is loaded as "Vertical"
  // and lowered again on saving.
  if (!type.isEmpty()) type[0] = type[0].toUpper();
  dialog.SetTypeText(type);
  if (!dialog.Execute()) return false;
  const QList<TDashboardItemData> items = dialog.Items();
  const QString name = dialog.NameText();
  // The rename comes first because the table is then fetched by its new name; a refused rename
  // stops before the type or items are touched.
  if (name != dialog.OldReportName && ARename && !ARename(dialog.OldReportName, name)) return false;
  const TZKTable edited = S.LoadedDatabase().Tables().Item(name);
  edited.SetType(dialog.TypeText().toLower());
  if (!WriteDashboardItems(edited, items)) {
    MessageDlg(S.Project.LastError(), mtError, mbOK);
    return false;
  }
  return true;
}
