/*
 * Edits the settings of a crosstab report on four tabs and exchanges them with the caller as one
 * TCrosstabValues. Choosing a table clears the choices and loads its fields into FAvailable, from
 * which the field lists, function lists and enabled states follow, so the table must be set before
 * SetValues. User choices run through ChooseField, which keeps a heading field from being used
 * twice. FLoading and blocked signals hold those handlers off while code fills the controls. On
 * OK, done checks the values and keeps the dialog open on a problem.
 */
#include "program/dialogs/tfrmcrosstab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "libs/ui/tdialogservice.h"
#include "program/core/approutines.h"
#include "program/core/fieldpredicates.h"
#include "program/core/tappstate.h"
#include "program/dialogs/treportboxes.h"

namespace {

// With the box's signals blocked, its handlers do not take a text set by code for a user's choice.
void SetBoxText(QComboBox* ABox, const QString& AText) {
  QSignalBlocker block(ABox);
  ABox->setCurrentText(AText);
}

}  // namespace

TfrmCrosstab::TfrmCrosstab(TAppState& AState, QWidget* AParent) : QDialog(AParent), S(AState) {
  setWindowTitle(tr("Crosstab"));
  pcCrosstab = new QTabWidget(this);
  // All four tabs stand in view: the dialog opens as wide as they need, not with scroll arrows.
  pcCrosstab->setUsesScrollButtons(false);
  // One array holds all field boxes: 0 to 5 are the row headings, kColumnBox the column heading,
  // and the four from kFirstValueBox the values. They are made without a parent and get one when
  // their page is built.
  for (int i = 0; i < kBoxCount; ++i) {
    auto* box = new TFieldBox;
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // Passed as a function, because the free fields depend on what the boxes hold at the time of
    // asking.
    box->Items = [this] { return FreeFieldItems(); };
    cbField[i] = box;
    connect(box, &QComboBox::textActivated, this, [this, i](const QString& AText) { ChooseField(i, AText); });
    // Typed text arrives this way, and picked text may arrive again when the box loses the focus,
    // so ChooseField must bear being run twice with the same text.
    connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, i] {
      if (!FLoading) ChooseField(i, cbField[i]->currentText());
    });
  }
  const auto orderButton = [this](QWidget* AParent) { return NewOrderButton(AParent, tr("Ascending"), tr("Descending")); };

  auto* general = new QWidget;
  edName = new QLineEdit(general);
  cbTable = new QComboBox(general);
  connect(edName, &QLineEdit::textChanged, this, [this](const QString& AText) { setWindowTitle(tr("Crosstab - ") + AText); });
  connect(cbTable, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
    if (!FLoading) TableChanged(AIndex);
  });
  auto* gl = new QGridLayout(general);
  gl->addWidget(new QLabel(tr("Report name"), general), 0, 0);
  gl->addWidget(edName, 0, 1);
  gl->addWidget(new QLabel(tr("Table/View"), general), 1, 0);
  gl->addWidget(cbTable, 1, 1);
  pcCrosstab->addTab(general, tr("General"));

  auto* rows = new QWidget;
  auto* rl = new QGridLayout(rows);
  for (int i = 0; i < 6; ++i) {
    cbField[i]->setParent(rows);
    btnRowOrder[i] = orderButton(rows);
    chkRowSummary[i] = new QCheckBox(tr("Show summary"), rows);
    rl->addWidget(cbField[i], i, 0);
    rl->addWidget(btnRowOrder[i], i, 1);
    rl->addWidget(chkRowSummary[i], i, 2);
  }
  chkShowEmptyRows = new QCheckBox(tr("Show empty rows"), rows);
  // Hidden, but it still carries ShowEmptyRows from SetValues to Values, so the setting is not
  // lost by editing.
  chkShowEmptyRows->hide();
  pcCrosstab->addTab(rows, tr("Row Headings"));

  auto* column = new QWidget;
  auto* cl = new QGridLayout(column);
  cbField[kColumnBox]->setParent(column);
  btnColumnOrder = orderButton(column);
  lbInterval = new QLabel(tr("Interval"), column);
  cbInterval = new QComboBox(column);
  cbInterval->setEditable(true);
  cbInterval->setInsertPolicy(QComboBox::NoInsert);
  // The blank entry stands for no interval.
  cbInterval->addItems({QString(), "Year", "Quarter", "Month", "Date", "Date/Time"});
  connect(cbInterval, &QComboBox::currentTextChanged, this, [this] { UpdateColumnPage(); });
  chkYearFilter = new QCheckBox(tr("Year filter"), column);
  cl->addWidget(cbField[kColumnBox], 0, 0);
  cl->addWidget(btnColumnOrder, 0, 1);
  cl->addWidget(lbInterval, 1, 0);
  cl->addWidget(cbInterval, 1, 1);
  cl->addWidget(chkYearFilter, 2, 0);
  pcCrosstab->addTab(column, tr("Column Headings"));

  auto* value = new QWidget;
  auto* vl = new QGridLayout(value);
  for (int n = 0; n < 4; ++n) {
    cbField[kFirstValueBox + n]->setParent(value);
    cbFunction[n] = new QComboBox(value);
    connect(cbFunction[n], &QComboBox::currentTextChanged, this, [this] {
      if (!FLoading) UpdateOptions();
    });
    vl->addWidget(cbField[kFirstValueBox + n], n, 0);
    vl->addWidget(new QLabel(tr("Summary value"), value), n, 1);
    vl->addWidget(cbFunction[n], n, 2);
  }
  chkRowSums = new QCheckBox(tr("Include row sums"), value);
  chkGrandSummary = new QCheckBox(tr("Show grand summary"), value);
  chkPageSummary = new QCheckBox(tr("Show page summary"), value);
  vl->addWidget(chkRowSums, 4, 0);
  vl->addWidget(chkGrandSummary, 5, 0);
  vl->addWidget(chkPageSummary, 6, 0);
  pcCrosstab->addTab(value, tr("Value"));
  // Enabled states are worked out again on entering a page, since they depend on choices made
  // elsewhere.
  connect(pcCrosstab, &QTabWidget::currentChanged, this, [this](int AIndex) {
    if (AIndex == pgColumn) UpdateColumnPage();
    if (AIndex == pgValue) UpdateOptions();
  });

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { OpenHelpFile(S.BaseFolder, "crosstabsetup.htm"); });
  auto* l = new QVBoxLayout(this);
  l->addWidget(pcCrosstab);
  l->addWidget(buttons);

  // The table box: the project's loaded tables, views, custom views and linked tables.
  FLoading = true;
  if (const TZKDatabase db = S.LoadedDatabase()) {
    S.Current.SetBookmark();
    // The guard restores the bookmarked position however the block is left, including by an
    // exception.
    auto back = qScopeGuard([this] { S.Current.GotoBookmark(); });
    const TZKTables tables = db.Tables();
    // The collection counts from 1, and a null collection skips the loop.
    for (int i = 1; tables && i <= tables.Count(); ++i) {
      const TZKTable table = tables.ItemByIndex(i);
      if (!table || !table.Loaded() || table.TableType() == "REPORT" || !table.StatusText().isEmpty()) continue;
      const int index = S.ObjectNames.IndexOf(table.TableName());
      // A table missing from ObjectNames gets kind 0 and is not listed. The kind is stored as item
      // data because TableItemName needs it to get the name back from the item's text.
      const int kind = index < 0 ? 0 : S.ObjectNames.Kind(index);
      if (kind == 1 || kind == 2 || kind == 3 || kind == 6) cbTable->addItem(TableItemText(table.TableName(), kind), kind);
    }
  }
  // Adding the first item makes it current, so the choice is taken back while FLoading still holds
  // TableChanged off.
  cbTable->setCurrentIndex(-1);
  FLoading = false;
  UpdateColumnPage();
}

QString TfrmCrosstab::ReportName() const { return edName->text(); }
void TfrmCrosstab::SetReportName(const QString& AName) { edName->setText(AName); }

void TfrmCrosstab::SetTableName(const QString& AName) {
  if (AName == FTableName) return;
  FTableName = AName;
  // With the table box disabled the name is just recorded, and no choices are reset or fields
  // loaded.
  if (!cbTable->isEnabled()) return;
  for (int i = 0; i < cbTable->count(); ++i)
    if (TableItemName(cbTable->itemText(i), cbTable->itemData(i).toInt()) == AName) {
      // Setting the index that is already current sends no signal, so the change is handled
      // directly in that case.
      if (cbTable->currentIndex() == i) TableChanged(i);
      else cbTable->setCurrentIndex(i);
      return;
    }
}

void TfrmCrosstab::TableChanged(int AIndex) {
  if (AIndex < 0) return ResetChoices();
  const QString name = TableItemName(cbTable->itemText(AIndex), cbTable->itemData(AIndex).toInt());
  const int index = S.ObjectNames.IndexOf(name);
  // A name not found in ObjectNames leaves the earlier table and choices as they were.
  if (index < 0) return;
  // Must come before the two assignments, because it clears both the table name and the field
  // list.
  ResetChoices();
  FTableName = S.ObjectNames.Name(index);
  FAvailable = ObjectFields(S, FTableName);
}

void TfrmCrosstab::ResetChoices() {
  FTableName.clear();
  FAvailable.clear();
  for (QComboBox* box : cbField) {
    QSignalBlocker block(box);
    box->clear();
    box->setCurrentText(QString());
  }
  SetBoxText(cbInterval, QString());
  for (QComboBox* box : cbFunction) {
    QSignalBlocker block(box);
    box->clear();
  }
  for (QCheckBox* box : {chkYearFilter, chkRowSums, chkGrandSummary, chkPageSummary}) box->setChecked(false);
  // The boxes were cleared with their signals blocked, so the enabled states are updated by hand.
  UpdateColumnPage();
  UpdateOptions();
}

// Answers -1 for a name that is not a field of the table, which typed text can be.
int TfrmCrosstab::FieldType(const QString& AName) const {
  const int i = IndexOfName(FAvailable, AName);
  return i < 0 ? -1 : FAvailable.at(i).Type;
}

// Leaves out the fields used as row or column headings, the asking box's own included, but not
// those used as values. The leading blank lets a choice be taken back.
QStringList TfrmCrosstab::FreeFieldItems() const {
  QStringList used;
  for (int i = 0; i <= kColumnBox; ++i) used << cbField[i]->currentText();
  QStringList items{QString()};
  for (const TTypedName& N : FAvailable)
    if (!used.contains(N.Name)) items << N.Name;
  return items;
}

// Takes the text first, then refuses it if another box already uses the field in a way that
// clashes. A value box is compared with the headings but not with other value boxes, so one field
// can be summarised in two ways.
void TfrmCrosstab::ChooseField(int ABox, const QString& AText) {
  SetBoxText(cbField[ABox], AText);
  if (!AText.isEmpty()) {
    QString refusal;
    for (int i = 0; i <= kColumnBox && refusal.isEmpty(); ++i) {
      if (i == ABox || cbField[i]->currentText() != AText) continue;
      refusal = i < kColumnBox ? QStringLiteral("The field \"%1\" has already been selected as row heading.")
                               : QStringLiteral("The field \"%1\" has already been selected as column heading.");
    }
    if (refusal.isEmpty() && ABox <= kColumnBox)
      for (int n = 0; n < 4 && refusal.isEmpty(); ++n)
        if (cbField[kFirstValueBox + n]->currentText() == AText)
          refusal = QStringLiteral("The field \"%1\" has already been selected as value field.");
    if (!refusal.isEmpty()) {
      // Emptied before the message appears: the message takes the focus, which can end the editing
      // and call this method again. It then finds an empty text and gives no second message.
      SetBoxText(cbField[ABox], QString());
      DialogService().MessageDlg(refusal.arg(AText), mtError, mbOK);
    }
  }
  // Runs after a refusal too, so that the function list and the options follow the emptied box.
  if (ABox >= kFirstValueBox) {
    RefillFunctions(ABox - kFirstValueBox);
    UpdateOptions();
  } else if (ABox == kColumnBox) {
    // A date column without an interval starts with Quarter; an interval already set is kept. The
    // box is set silently, hence the update below.
    if (InDateTimeTypes(FieldType(cbField[kColumnBox]->currentText())) && cbInterval->currentText().isEmpty())
      SetBoxText(cbInterval, "Quarter");
    UpdateColumnPage();
  }
}

// Rebuilds the function list for the type of the field in that value box. Its signals are blocked,
// so the callers run UpdateOptions themselves.
void TfrmCrosstab::RefillFunctions(int AValue) {
  QComboBox* box = cbFunction[AValue];
  const QString kept = box->currentText();
  QSignalBlocker block(box);
  box->clear();
  const QString field = cbField[kFirstValueBox + AValue]->currentText().trimmed();
  // Without a field the function box stays empty.
  if (field.isEmpty()) return;
  const int type = FieldType(field);
  box->addItems(CrosstabFunctions(type));
  const int index = box->findText(kept);
  // The earlier function is kept if the new list has it. Otherwise a numeric field gets SUM and
  // another type MAX.
  box->setCurrentIndex(index >= 0 ? index : box->findText(InNumericTypes(type) ? "SUM" : "MAX"));
}

void TfrmCrosstab::UpdateOptions() {
  const bool on = CrosstabOptionsApply(Values(), FAvailable);
  // Disabling leaves the check marks in place, and Values still reports them.
  for (QCheckBox* box : {chkRowSums, chkGrandSummary, chkPageSummary}) box->setEnabled(on);
}

void TfrmCrosstab::UpdateColumnPage() {
  const TCrosstabValues values = Values();
  const bool interval = CrosstabIntervalApplies(values, FAvailable);
  lbInterval->setEnabled(interval);
  cbInterval->setEnabled(interval);
  chkYearFilter->setEnabled(CrosstabYearFilterApplies(values, FAvailable));
}

// Reads the controls as they stand, without checking them, so it also serves the handlers while
// the settings are incomplete.
TCrosstabValues TfrmCrosstab::Values() const {
  TCrosstabValues V;
  V.ReportName = edName->text();
  V.TableName = FTableName;
  for (int i = 0; i < 6; ++i)
    V.Rows[i] = {cbField[i]->currentText(), OrderCode(btnRowOrder[i]), chkRowSummary[i]->isChecked()};
  V.ShowEmptyRows = chkShowEmptyRows->isChecked();
  V.ColumnField = cbField[kColumnBox]->currentText();
  V.ColumnOrder = OrderCode(btnColumnOrder);
  V.Interval = cbInterval->currentText();
  V.YearFilter = chkYearFilter->isChecked();
  for (int n = 0; n < 4; ++n) V.Values[n] = {cbField[kFirstValueBox + n]->currentText(), cbFunction[n]->currentText()};
  V.IncludeRowSums = chkRowSums->isChecked();
  V.GrandSummary = chkGrandSummary->isChecked();
  V.PageSummary = chkPageSummary->isChecked();
  return V;
}

// The fields are put in without ChooseField, so stored settings meet neither the clash test nor
// the Quarter default. The table must be set first, because the function lists depend on the field
// types in FAvailable.
void TfrmCrosstab::SetValues(const TCrosstabValues& V) {
  FLoading = true;
  auto done = qScopeGuard([this] { FLoading = false; });
  for (int i = 0; i < 6; ++i) {
    SetBoxText(cbField[i], V.Rows[i].Field);
    SetOrderCode(btnRowOrder[i], V.Rows[i].Order);
    chkRowSummary[i]->setChecked(V.Rows[i].ShowSummary);
  }
  chkShowEmptyRows->setChecked(V.ShowEmptyRows);
  SetBoxText(cbField[kColumnBox], V.ColumnField);
  SetOrderCode(btnColumnOrder, V.ColumnOrder);
  SetBoxText(cbInterval, V.Interval);
  chkYearFilter->setChecked(V.YearFilter);
  for (int n = 0; n < 4; ++n) {
    SetBoxText(cbField[kFirstValueBox + n], V.Values[n].Field);
    // The summary box is set as a choice is, so that its items follow the field.
    RefillFunctions(n);
    // A stored function that the field's list lacks leaves the default chosen by RefillFunctions.
    if (const int index = cbFunction[n]->findText(V.Values[n].Function); index >= 0) cbFunction[n]->setCurrentIndex(index);
  }
  chkRowSums->setChecked(V.IncludeRowSums);
  chkGrandSummary->setChecked(V.GrandSummary);
  chkPageSummary->setChecked(V.PageSummary);
  // Done once at the end, since the handlers were held off while the controls were filled.
  UpdateColumnPage();
  UpdateOptions();
}

bool TfrmCrosstab::Execute() {
  // Remembered so that done can tell a kept name from one that belongs to another object.
  FStartName = ReportName();
  setWindowTitle(tr("Crosstab - ") + FStartName);
  // With no table chosen yet the report name is selected, so that typing replaces it.
  if (pcCrosstab->currentIndex() == pgGeneral && FTableName.isEmpty()) {
    edName->selectAll();
    edName->setFocus();
  }
  setResult(Rejected);
  return DialogService().ExecDialog(*this) == Accepted;
}

// CrosstabProblem names the control at fault as an enum value; this turns it into the widget to
// focus. A value outside the cases falls back to the report name.
QWidget* TfrmCrosstab::FocusOf(TCrosstabControl AControl) const {
  switch (AControl) {
    case TCrosstabControl::Name: return edName;
    case TCrosstabControl::Table: return cbTable;
    case TCrosstabControl::FirstRow: return cbField[0];
    case TCrosstabControl::Column: return cbField[kColumnBox];
    case TCrosstabControl::FirstValue: return cbField[kFirstValueBox];
    case TCrosstabControl::FirstFunction: return cbFunction[0];
  }
  return edName;
}

void TfrmCrosstab::done(int AResult) {
  if (AResult == Accepted) {
    const TCrosstabValues values = Values();
    // The name the dialog opened with does not count as taken: opened as Sales, Sales passes
    // although it is listed, while changing it to an existing Costs does not.
    const bool taken = values.ReportName != FStartName && S.ObjectNames.IndexOf(values.ReportName) >= 0;
    const TCrosstabProblem problem = CrosstabProblem(values, taken);
    if (!problem.Message.isEmpty()) {
      // The page is switched first, because a control on a hidden page cannot show its focus.
      pcCrosstab->setCurrentIndex(problem.Page);
      DialogService().MessageDlg(problem.Message, problem.Error ? mtError : mtWarning, mbOK);
      if (QWidget* focus = FocusOf(problem.Focus); focus->isEnabled()) focus->setFocus();
      // Leaves without the base class call, so the dialog stays open with the user's entries;
      // Cancel skips the whole check.
      return;
    }
  }
  QDialog::done(AResult);
}
